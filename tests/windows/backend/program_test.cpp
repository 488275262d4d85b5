// The programs as a whole under Wine: slm-invoke with the face's default
// payload, slm-invoke-demo64 installing the real demo NSIS installer and then
// finding it as an earlier installation, and slm-invoke-unversioned with a
// publisher's installer that has no version resource.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_folder.h"
#include "tests/windows/backend/support.h"
#include "tests/windows/backend/uninstall_entries.h"

namespace slm::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string requests(std::initializer_list<json> lines) {
  std::string text;
  for (const json& line : lines) text += line.dump() + "\n";
  return text;
}

json answer(const std::string& line) {
  return json::parse(line, nullptr, false);
}

// The product version in a file's version resource, as Windows reads it.
std::string windows_product_version(const fs::path& file) {
  DWORD ignored = 0;
  std::vector<std::uint8_t> block(GetFileVersionInfoSizeW(file.c_str(), &ignored));
  if (block.empty() ||
      !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
    return {};
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &size) ||
      size < sizeof *translation)
    return {};
  wchar_t key[64];
  swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language,
           translation->code_page);
  wchar_t* version = nullptr;
  if (!VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&version), &size)) return {};
  return utf8(version);
}

TEST(ProgramTest, AppVersionIsTheEmbeddedInstallersOwn) {
  const std::string embedded = windows_product_version(build_file(SLM_PROGRAM_PAYLOAD));
  EXPECT_EQ(embedded, "0.18.0");
  ProgramRun run = run_program(build_file(SLM_INVOKE), requests({{{"cmd", "app_version"}}}));
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(answer(run.lines[0]), json({{"ok", embedded}}));
}

// The variables reach the program from the process that starts it, as from
// the desktop: set here, inherited there.
TEST(ProgramTest, AnswersFromItsOwnEnvironmentAndQuits) {
  UninstallEntries no_entries;
  ScopedVariable w6432{L"ProgramW6432", L"D:\\Launched Programs"};
  ProgramRun run = run_program(build_file(SLM_INVOKE), requests({{{"cmd", "default_dir"}},
                                                                 {{"cmd", "existing_install"}},
                                                                 {{"cmd", "quit"}},
                                                                 {{"cmd", "app_version"}}}));
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(answer(run.lines[0]), json({{"ok", "D:\\Launched Programs\\salt marsh"}}));
  EXPECT_EQ(answer(run.lines[1]), json({{"ok", nullptr}}));
  EXPECT_EQ(answer(run.lines[2]), json({{"ok", nullptr}}));
  EXPECT_EQ(run.exit_code, 0u);
}

TEST(ProgramTest, FakeInstallersCrashCodeReachesThePage) {
  ScratchFolder scratch;
  ScopedVariable tmp{L"TMP", scratch.path().native()};
  ScopedVariable exit{L"SLM_FAKE_EXIT", L"3221225477"};
  ProgramRun run = run_program(build_file(SLM_INVOKE_FAKE),
                               requests({{{"cmd", "install"}, {"args", {{"dir", "C:\\x"}}}}}));
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(answer(run.lines[0]), json({{"err", "installer exit code -1073741819"}}));
}

// The process ends while the install job still waits for the inner installer,
// which runs on to its end: a separate process that nothing stops.
TEST(ProgramTest, QuitWhileAnInstallRunsEndsTheProcessAndTheInstallerRunsOn) {
  ScratchFolder scratch;
  ScopedVariable tmp{L"TMP", scratch.path().native()};
  ScopedVariable sleep{L"SLM_FAKE_SLEEP_MS", L"3000"};
  const std::filesystem::path record = scratch.path() / L"record.txt";
  const std::filesystem::path done = scratch.path() / L"done";
  ScopedVariable record_file{L"SLM_FAKE_RECORD", record.native()};
  ScopedVariable done_file{L"SLM_FAKE_DONE", done.native()};
  ProgramRun run = run_program(
      build_file(SLM_INVOKE_FAKE), requests({{{"cmd", "install"}, {"args", {{"dir", "C:\\x"}}}}}),
      [&] { EXPECT_TRUE(wait_for_file(record, std::chrono::seconds(30))); },
      requests({{{"cmd", "quit"}}}));
  // Only quit is answered: the process ended before the install job did.
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(answer(run.lines[0]), json({{"ok", nullptr}}));
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(wait_for_file(done, std::chrono::seconds(30)));
}

// The whole update path: the real NSIS installer, built from the demo script
// for 64-bit, installs into a folder with spaces and records itself; the next
// start finds that installation.
TEST(ProgramTest, DemoInstallerInstallsAndIsFoundAfterwards) {
  UninstallEntries entries;
  ScratchFolder scratch;
  ScopedVariable tmp{L"TMP", (scratch.path() / L"temp").native()};
  const fs::path dir = scratch.path() / L"Program Files" / L"salt marsh";
  const fs::path invoke = build_file(SLM_INVOKE_DEMO64);

  ProgramRun installed =
      run_program(invoke, requests({{{"cmd", "install"}, {"args", {{"dir", path_text(dir)}}}}}));
  ASSERT_EQ(installed.lines.size(), 1u);
  EXPECT_EQ(answer(installed.lines[0]), json({{"ok", nullptr}}));
  EXPECT_TRUE(fs::is_regular_file(dir / L"desktop.exe"));
  EXPECT_FALSE(fs::exists(scratch.path() / L"temp")) << "nothing in the user's temporary folder";

  ProgramRun found = run_program(invoke, requests({{{"cmd", "existing_install"}}}));
  ASSERT_EQ(found.lines.size(), 1u);
  EXPECT_EQ(answer(found.lines[0]),
            json({{"ok", {{"dir", path_text(dir)}, {"version", "0.18.0"}}}}));
}

// A publisher's own NSIS installer without a version resource, embedded with
// the version the build was given: that version is answered, and it installs.
TEST(ProgramTest, InstallerWithoutAVersionResourceAnswersTheGivenVersionAndInstalls) {
  EXPECT_EQ(windows_product_version(build_file(SLM_UNVERSIONED_INSTALLER)), "")
      << "the test's installer must have no version resource";
  ScratchFolder scratch;
  ScopedVariable tmp{L"TMP", (scratch.path() / L"temp").native()};
  const fs::path dir = scratch.path() / L"Program Files" / L"Heron Works";
  ProgramRun run =
      run_program(build_file(SLM_INVOKE_UNVERSIONED),
                  requests({{{"cmd", "app_version"}},
                            {{"cmd", "install"}, {"args", {{"dir", path_text(dir)}}}}}));
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(answer(run.lines[0]), json({{"ok", "2.5.1"}}));
  EXPECT_EQ(answer(run.lines[1]), json({{"ok", nullptr}}));
  EXPECT_TRUE(fs::is_regular_file(dir / L"heron.txt"));
}

}  // namespace
}  // namespace slm::test
