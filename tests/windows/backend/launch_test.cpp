// `launch_and_exit` on the Win32 back end: the command line that explorer.exe
// receives, from a stand-in that records it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "installer/launch.h"
#include "os/face_system.h"
#include "tests/support/scratch_folder.h"
#include "tests/windows/backend/stand_in_explorer.h"
#include "tests/windows/backend/support.h"

namespace slm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts requests instead of ending anything, so the test process outlives launch_and_exit and can
// check that exactly one exit was asked for.
class CountedExit final : public ExitRequester {
 public:
  void request_exit() override { ++requests; }
  int requests = 0;
};

class LaunchTest : public ::testing::Test {
 protected:
  // What the stand-in explorer received; empty when it did not run in time.
  std::string explorer_command_line() {
    if (!wait_for_file(record_, 20s)) return {};
    std::string line = read_file(record_);
    // Without this, the next case of a test that launches several times would find the old record
    // at once and compare the wrong command line.
    fs::remove(record_);
    return line;
  }

  // Both paths are always in quotes, as in "C:\windows\explorer.exe" "Z:\t\salt
  // marsh\desktop.exe".
  std::string expected(const fs::path& chosen) const {
    return "\"" + path_text(explorer_.path()) + "\" \"" + path_text(chosen) + "\"";
  }

  // The order of these members matters: each is built from those above it. Destruction runs
  // backwards, so explorer.exe is put back and the variable restored before the scratch folder
  // goes.
  ScratchFolder scratch_;
  const fs::path record_ = scratch_.path() / L"explorer.txt";
  ScopedVariable record_variable_{L"SLM_FAKE_RECORD", record_.native()};
  StandInExplorer explorer_{build_file(SLM_RECORDER)};
};

// A folder named desktop.exe is still chosen over the file salt marsh.exe, so existing is enough.
// With neither present, desktop.exe is the fallback.
TEST_F(LaunchTest, ExplorerGetsTheFirstProductFileThatExists) {
  const struct {
    const char* name;
    std::vector<const wchar_t*> files;
    std::vector<const wchar_t*> folders;
    const wchar_t* chosen;
  } cases[] = {
      {"both", {L"desktop.exe", L"salt marsh.exe"}, {}, L"desktop.exe"},
      {"only salt marsh.exe", {L"salt marsh.exe"}, {}, L"salt marsh.exe"},
      {"neither", {}, {}, L"desktop.exe"},
      {"a folder named desktop.exe", {L"salt marsh.exe"}, {L"desktop.exe"}, L"desktop.exe"},
  };
  std::unique_ptr<System> system = make_face_system();
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a numbered parent, "case 1", "case 2" and so on, so files of an earlier case
    // cannot affect the choice.
    const fs::path dir = scratch_.path() / (L"case " + std::to_wstring(++number)) / L"salt marsh";
    fs::create_directories(dir);
    for (const wchar_t* file : c.files) write_file(dir / file, "MZ");
    for (const wchar_t* folder : c.folders) fs::create_directories(dir / folder);
    CountedExit exit;
    launch_and_exit(*system, exit, path_text(dir));
    EXPECT_EQ(explorer_command_line(), expected(dir / c.chosen));
    EXPECT_EQ(exit.requests, 1);
  }
}

TEST_F(LaunchTest, FolderEndingInABackslashGetsNoSecondOne) {
  const fs::path dir = scratch_.path() / L"salt marsh";
  fs::create_directories(dir);
  std::unique_ptr<System> system = make_face_system();
  CountedExit exit;
  launch_and_exit(*system, exit, path_text(dir) + "\\");
  EXPECT_EQ(explorer_command_line(), expected(dir / L"desktop.exe"));
}

// The whole program: it answers, hands the product over and ends with 0.
TEST_F(LaunchTest, ProgramAnswersThenEndsWithStatusZero) {
  // The folder is never created, so the expected desktop.exe is the fallback. The app_version
  // request sent after the launch must get no answer: one line of output is all that is accepted.
  const fs::path dir = scratch_.path() / L"salt marsh";
  const nlohmann::json launch = {{"cmd", "launch_and_exit"}, {"args", {{"dir", path_text(dir)}}}};
  const nlohmann::json after = {{"cmd", "app_version"}};
  ProgramRun run = run_program(build_file(SLM_INVOKE), launch.dump() + "\n" + after.dump() + "\n");
  EXPECT_EQ(run.lines, std::vector<std::string>{"{\"ok\":null}"});
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(explorer_command_line(), expected(dir / L"desktop.exe"));
}

}  // namespace
}  // namespace slm::test
