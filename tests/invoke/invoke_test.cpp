// slm-invoke and slm-invoke-fake as processes: requests on standard input,
// answers on standard output, one JSON object per line; and installing while
// a program runs from the install folder.
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/invoke/child_process.h"
#include "tests/support/posix.h"
#include "tests/support/scratch_folder.h"

namespace slm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// An upper bound for a hung program, not an expected duration. It has to stay above the longest
// install a test waits for, the 3000 set as SLM_FAKE_SLEEP_MS.
constexpr auto kAnswerTimeout = 30s;

class InvokeTest : public ::testing::Test {
 protected:
  // The empty values remove those variables from the child's environment, so settings of the
  // surrounding shell cannot change a result. A test that wants one set changes env_ before it
  // constructs its ChildProcess.
  void SetUp() override {
    fs::create_directories(base_ / "tmp");
    env_ = {{"TMPDIR", (base_ / "tmp").string()},
            {"SLM_FAKE_RECORD", record_file().string()},
            {"ProgramW6432", (base_ / "programs").string()},
            {"SLM_FAKE_EXIT", ""},
            {"SLM_FAKE_SLEEP_MS", ""},
            {"SLM_FAKE_RAISE", ""}};
  }

  fs::path record_file() const { return base_ / "record.txt"; }

  static json next_answer(test::ChildProcess& process) {
    std::optional<std::string> line = process.read_line(kAnswerTimeout);
    if (!line) {
      ADD_FAILURE() << "no answer";
      return nullptr;
    }
    return json::parse(*line);
  }

  test::ScratchFolder folder_{"slm-invoke-test-"};
  fs::path base_ = folder_.path();
  std::map<std::string, std::string> env_;
};

// Sends every request, then collects one answer per request by its id.
std::map<int, json> answers_by_id(test::ChildProcess& process, const std::vector<json>& requests) {
  for (const json& request : requests) process.write_line(request.dump());
  process.close_input();
  std::map<int, json> answers;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    std::optional<std::string> line = process.read_line(kAnswerTimeout);
    if (!line) break;
    json answer = json::parse(*line);
    answers[answer["id"].get<int>()] = answer;
  }
  return answers;
}

using test::described;

TEST_F(InvokeTest, AnswersEveryCommandAndRejection) {
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  const std::string dir = (base_ / "target dir").string();
  struct Case {
    json request;
    json answer;
  };
  const std::vector<Case> cases = {
      {{{"cmd", "app_version"}}, {{"ok", "0.18.0"}}},
      {{{"cmd", "default_dir"}}, {{"ok", (base_ / "programs" / "salt marsh").string()}}},
      {{{"cmd", "existing_install"}, {"args", nullptr}}, {{"ok", nullptr}}},
      {{{"cmd", "pick_dir"}, {"args", {{"current", dir}}}}, {{"ok", nullptr}}},
      {{{"cmd", "install"}, {"args", {{"dir", dir}, {"current", "ignored"}}}}, {{"ok", nullptr}}},
      {{{"cmd", "install"}, {"args", {{"dir", 5}}}},
       {{"err",
         "invalid args `dir` for command `install`: invalid type: integer `5`, expected a "
         "string"}}},
      {{{"cmd", "pick_dir"}},
       {{"err",
         "invalid args `current` for command `pick_dir`: command pick_dir missing required key "
         "current"}}},
      {{{"cmd", "launch_and_exit"}, {"args", {{"dir", nullptr}}}},
       {{"err",
         "invalid args `dir` for command `launch_and_exit`: invalid type: null, expected a "
         "string"}}},
      {{{"cmd", "Quit"}}, {{"err", "Command Quit not found"}}},
  };
  std::vector<json> requests;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    requests.push_back(cases[i].request);
    requests.back()["id"] = i;
  }
  std::map<int, json> answers = answers_by_id(invoke, requests);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    json expected = cases[i].answer;
    expected["id"] = i;
    EXPECT_EQ(answers[static_cast<int>(i)], expected) << cases[i].request.dump();
  }
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0) << "rejected launch_and_exit must not end it early";

  std::ifstream record(record_file());
  std::string program, silent, folder;
  std::getline(record, program);
  std::getline(record, silent);
  std::getline(record, folder);
  EXPECT_EQ(fs::path(program).filename(), "slm-inner-setup.exe");
  EXPECT_EQ(fs::path(program).parent_path().parent_path(), base_ / "tmp" / "slm-setup");
  EXPECT_EQ(silent, "/S");
  EXPECT_EQ(folder, "/D=" + dir);
}

TEST_F(InvokeTest, AnswersQuickCallsWhileAnInstallRuns) {
  env_["SLM_FAKE_SLEEP_MS"] = "3000";
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  invoke.write_line(R"({"cmd": "install", "args": {"dir": "/opt/x"}, "id": "install"})");
  invoke.write_line(R"({"cmd": "app_version", "id": "version"})");
  EXPECT_EQ(next_answer(invoke), json({{"id", "version"}, {"ok", "0.18.0"}}));
  EXPECT_EQ(next_answer(invoke), json({{"id", "install"}, {"ok", nullptr}}));
  invoke.close_input();
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
}

TEST_F(InvokeTest, WaitsAtTheEndOfInputForTheRunningInstall) {
  env_["SLM_FAKE_SLEEP_MS"] = "500";
  env_["SLM_FAKE_EXIT"] = "2";
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  invoke.write_line(R"({"cmd": "install", "args": {"dir": "/opt/x"}})");
  invoke.close_input();
  EXPECT_EQ(next_answer(invoke), json({{"err", "installer exit code 2"}}));
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
}

TEST_F(InvokeTest, ReportsASystemFailureOfTheInstall) {
  std::ofstream(base_ / "tmp" / "slm-setup") << "in the way";
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  invoke.write_line(R"({"cmd": "install", "args": {"dir": "/opt/x"}})");
  EXPECT_EQ(next_answer(invoke), json({{"err", "temp dir: " + described(EEXIST)}}));
}

// The dynamic loader this test program was linked for (its PT_INTERP).
std::string dynamic_loader() {
  // Stays empty when the program has no PT_INTERP segment, as with a static link.
  std::string loader;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          // The segment's address is relative to where the program was loaded, so dlpi_addr is
          // added to reach the path, a NUL-terminated string in memory.
          if (header.p_type == PT_INTERP)
            *static_cast<std::string*>(out) =
                reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
        }
        return 1;  // the program itself comes first
      },
      &loader);
  return loader;
}

// Started by naming it to the loader, the program's own file is the loader's,
// not the one its payload is mapped from: the payload must still arrive whole.
TEST_F(InvokeTest, InstallsWhenStartedThroughTheDynamicLoader) {
  const std::string loader = dynamic_loader();
  ASSERT_FALSE(loader.empty());
  test::ChildProcess invoke(loader, env_, {SLM_INVOKE_FAKE});
  invoke.write_line(R"({"cmd": "install", "args": {"dir": "/opt/x"}})");
  EXPECT_EQ(next_answer(invoke), json({{"ok", nullptr}}));
  EXPECT_TRUE(fs::exists(record_file())) << "the installer ran";
}

TEST_F(InvokeTest, QuitEndsItRightAfterItsAnswer) {
  // The install still runs when quit comes; it does not hold up the end.
  env_["SLM_FAKE_SLEEP_MS"] = "20000";
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  invoke.write_line(R"({"cmd": "install", "args": {"dir": "/opt/x"}})");
  invoke.write_line(R"({"cmd": "quit", "id": 1})");
  invoke.write_line(R"({"cmd": "app_version", "id": 2})");
  EXPECT_EQ(next_answer(invoke), json({{"id", 1}, {"ok", nullptr}}));
  EXPECT_EQ(invoke.wait(10s), 0);
  EXPECT_EQ(invoke.read_line(200ms), std::nullopt) << "nothing is answered after quit";
}

TEST_F(InvokeTest, AnswersAnErrorForALineBeyondTheLimitsAndGoesOn) {
  const json limits_error = {{"err", "request is too large or nested too deeply"}};
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  const std::size_t depth = 100000;  // 200 kB of text
  invoke.write_line(R"({"cmd": "app_version", "args": )" + std::string(depth, '[') +
                    std::string(depth, ']') + "}");
  EXPECT_EQ(next_answer(invoke), limits_error);
  invoke.write_line(R"({"cmd": "app_version", "args": ")" + std::string(1 << 20, 'x') + "\"}");
  EXPECT_EQ(next_answer(invoke), limits_error);
  // A NUL ends nothing: what came before it is no request of its own.
  invoke.write_line(R"({"cmd": "app_version", "id": 2})" + std::string(1, '\0') + " garbage");
  EXPECT_EQ(next_answer(invoke), json({{"err", "request is not valid JSON"}}));
  invoke.write_line(R"({"cmd": "app_version", "id": 1})");
  EXPECT_EQ(next_answer(invoke), json({{"id", 1}, {"ok", "0.18.0"}}));
  invoke.close_input();
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
}

TEST_F(InvokeTest, LaunchAndExitStartsNothingForAFolderWithANul) {
  // The text before the NUL names a program; started, it would leave a mark.
  const fs::path program = base_ / "program";
  std::ofstream(program) << "#!/bin/sh\ntouch '" << (base_ / "ran").string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  const std::string dir = program.string() + std::string(1, '\0') + "x";
  invoke.write_line(json({{"cmd", "launch_and_exit"}, {"args", {{"dir", dir}}}}).dump());
  EXPECT_EQ(next_answer(invoke), json({{"ok", nullptr}}));
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(fs::exists(base_ / "ran"));
}

TEST_F(InvokeTest, InstallsTheDemoProductAndLaunchesIt) {
  const fs::path dir = base_ / "programs" / "salt marsh";
  test::ChildProcess invoke(SLM_INVOKE, env_);
  invoke.write_line(json({{"cmd", "install"}, {"args", {{"dir", dir.string()}}}}).dump());
  EXPECT_EQ(next_answer(invoke), json({{"ok", nullptr}}));
  EXPECT_TRUE(fs::exists(dir / "desktop.exe"));
  EXPECT_TRUE(fs::is_empty(base_ / "tmp" / "slm-setup")) << "the run's folder is gone";

  invoke.write_line(json({{"cmd", "launch_and_exit"}, {"args", {{"dir", dir.string()}}}}).dump());
  EXPECT_EQ(next_answer(invoke), json({{"ok", nullptr}}));
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  while (!fs::exists(dir / "desktop.log") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fs::exists(dir / "desktop.log")) << "the demo product ran";
}

// Two copies with different payloads install at the same time, over and
// over: each runs its own installer every time, and neither fails because of
// the other (their work folders lie side by side, and each run clears what
// earlier runs left).
TEST_F(InvokeTest, TwoCopiesInstallingAtOnceEachRunTheirOwnInstaller) {
  const fs::path fake_dir = base_ / "fake target";
  const fs::path demo_dir = base_ / "demo target";
  test::ChildProcess fake(SLM_INVOKE_FAKE, env_);
  test::ChildProcess demo(SLM_INVOKE, env_);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    fs::remove(record_file());
    fs::remove_all(demo_dir);
    fake.write_line(json({{"cmd", "install"}, {"args", {{"dir", fake_dir.string()}}}}).dump());
    demo.write_line(json({{"cmd", "install"}, {"args", {{"dir", demo_dir.string()}}}}).dump());
    ASSERT_EQ(next_answer(fake), json({{"ok", nullptr}}));
    ASSERT_EQ(next_answer(demo), json({{"ok", nullptr}}));
    std::ifstream record(record_file());
    std::string program, silent, folder;
    std::getline(record, program);
    std::getline(record, silent);
    std::getline(record, folder);
    ASSERT_EQ(folder, "/D=" + fake_dir.string()) << "the fake installer ran for the fake copy";
    ASSERT_TRUE(fs::exists(demo_dir / "desktop.exe")) << "the demo installer ran for the demo copy";
  }
  fake.close_input();
  demo.close_input();
  EXPECT_EQ(fake.wait(kAnswerTimeout), 0);
  EXPECT_EQ(demo.wait(kAnswerTimeout), 0);
  EXPECT_TRUE(fs::is_empty(base_ / "tmp" / "slm-setup"));
}

// The peak resident memory of a running process in KiB (VmHWM), 0 when unknown.
long peak_memory_kib(pid_t pid) {
  // In a line such as "VmHWM:   5120 kB" the text after the six-character label goes to stol,
  // which skips the blanks and stops at the unit, giving 5120.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

// A line far beyond the limit is refused without being held: 300 MiB of it
// leave the program's peak memory far below the line's size.
TEST_F(InvokeTest, AHugeLineIsRefusedWithoutBeingHeld) {
  test::ChildProcess invoke(SLM_INVOKE_FAKE, env_);
  const std::string mebibyte(1 << 20, 'x');
  for (int i = 0; i < 300; ++i) invoke.write(mebibyte);
  invoke.write_line("");
  invoke.write_line(R"({"cmd": "app_version", "id": 1})");
  EXPECT_EQ(next_answer(invoke), json({{"err", "request is too large or nested too deeply"}}));
  EXPECT_EQ(next_answer(invoke), json({{"id", 1}, {"ok", "0.18.0"}}));
  const long peak = peak_memory_kib(invoke.pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 64 * 1024) << "KiB at most at any time";
  invoke.close_input();
  EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
}

TEST_F(InvokeTest, ReportsTheDemoInstallersFailure) {
  std::ofstream(base_ / "a file") << "not a folder";
  test::ChildProcess invoke(SLM_INVOKE, env_);
  invoke.write_line(
      json({{"cmd", "install"}, {"args", {{"dir", (base_ / "a file" / "salt marsh").string()}}}})
          .dump());
  EXPECT_EQ(next_answer(invoke), json({{"err", "installer exit code 1"}}));
}

// Where /proc/PID/exe points, or nothing.
std::string executable_of(pid_t pid) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// Installing into a folder that a program runs from: a copy of the fake
// installer stands in for the product, started by the test beside the setup,
// not by it.
class InUseTest : public InvokeTest {
 protected:
  fs::path dir() const { return base_ / "salt marsh"; }

  // A copy of `program` at `at`, made executable.
  static void copy_program(const fs::path& program, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::copy_file(program, at);
    fs::permissions(at, fs::perms::owner_all);
  }

  // The product stand-in running from `at` (it sleeps for a minute and
  // records nothing), once the system shows it there.
  std::unique_ptr<test::ChildProcess> start_stand_in(const fs::path& at) {
    copy_program(SLM_FAKE_INSTALLER, at);
    auto process = std::make_unique<test::ChildProcess>(
        at.string(), std::map<std::string, std::string>{{"SLM_FAKE_RECORD", ""},
                                                        {"SLM_FAKE_SLEEP_MS", "60000"}});
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (executable_of(process->pid()) != at.string() &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(executable_of(process->pid()), at.string());
    return process;
  }

  // The answer of one install into dir() by `setup`.
  json install(const std::string& setup = SLM_INVOKE_FAKE) {
    test::ChildProcess invoke(setup, env_);
    invoke.write_line(json({{"cmd", "install"}, {"args", {{"dir", dir().string()}}}}).dump());
    invoke.close_input();
    std::optional<std::string> line = invoke.read_line(kAnswerTimeout);
    EXPECT_EQ(invoke.wait(kAnswerTimeout), 0);
    if (!line) return "no answer";
    return json::parse(*line);
  }
};

// From the folder itself and from a folder inside it: nothing is started and
// the line names the program; once it has ended, the same install goes ahead.
TEST_F(InUseTest, ProductRunningFromTheFolderHoldsTheInstallUntilItEnds) {
  for (const fs::path& at : {dir() / "desktop.exe", dir() / "bin" / "tools" / "helper.exe"}) {
    SCOPED_TRACE(at);
    fs::remove_all(dir());
    fs::remove_all(base_ / "tmp");
    fs::create_directory(base_ / "tmp");
    std::unique_ptr<test::ChildProcess> product = start_stand_in(at);
    EXPECT_EQ(install(), json({{"err", "in use: salt marsh is running (" + at.filename().string() +
                                           "); close it, then try again"}}));
    EXPECT_FALSE(fs::exists(record_file())) << "no inner installer ran";
    EXPECT_TRUE(fs::is_empty(base_ / "tmp")) << "no work folder was made";

    ::kill(product->pid(), SIGKILL);
    EXPECT_EQ(product->wait(kAnswerTimeout), 128 + SIGKILL);
    EXPECT_EQ(install(), json({{"ok", nullptr}}));
    EXPECT_TRUE(fs::exists(record_file()));
    fs::remove(record_file());
  }
}

// A program in a folder whose name only begins like the install folder's is
// another folder's.
TEST_F(InUseTest, ProgramOfAFolderNamedAlikeDoesNotCount) {
  std::unique_ptr<test::ChildProcess> other = start_stand_in(base_ / "salt marsh 2" / "x.exe");
  EXPECT_EQ(install(), json({{"ok", nullptr}}));
}

// The setup itself may run from the folder it installs into.
TEST_F(InUseTest, SetupStartedFromInsideTheFolderStillInstalls) {
  const fs::path setup = dir() / "setup" / "slm-invoke-fake";
  copy_program(SLM_INVOKE_FAKE, setup);
  EXPECT_EQ(install(setup.string()), json({{"ok", nullptr}}));
  EXPECT_TRUE(fs::exists(record_file()));
}

}  // namespace
}  // namespace slm
