// The dispatcher's answers and rejections, over the real command bodies on the
// in-memory system.
#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "app/command_args.h"
#include "installer/registry_text.h"
#include "tests/case_name.h"
#include "tests/support/text.h"
#include "tests/unit/fake_system.h"

namespace slm {
namespace {

using nlohmann::json;
using test::FakeDialog;
using test::FakeExit;
using test::FakeSystem;

// The installer bytes every test hands to Commands. InstallReportsTheProcedureFailure compares the
// fake's payload file with them byte for byte, so they only need to be recognisable.
constexpr std::uint8_t kPayload[] = {'M', 'Z', 1, 2, 3};

// Sends one call and waits for its answer, which must come exactly once.
class Caller {
 public:
  // Holds a reference, so the dispatcher must outlive the caller. The fixture declares caller_
  // last for that reason.
  explicit Caller(const Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

  // Nothing when dispatch did not know the name.
  std::optional<CallAnswer> call(const std::string& name, const json& args) {
    // The promise and the counter are held through shared pointers because the callback may run on
    // a job thread and must own what it touches, whatever this stack frame does meanwhile.
    auto answered = std::make_shared<std::promise<CallAnswer>>();
    auto future = answered->get_future();
    auto calls = std::make_shared<int>(0);
    const bool handled = dispatcher_.dispatch(name, args, [answered, calls](CallAnswer answer) {
      // A second set_value would throw std::future_error on whichever thread answered. Counting
      // first turns a double answer into an ordinary test failure.
      if (++*calls == 1)
        answered->set_value(std::move(answer));
      else
        ADD_FAILURE() << "answered twice";
    });
    // An unknown name returns before the wait below, since its callback is not expected to run and
    // the future would never become ready.
    if (!handled) {
      EXPECT_EQ(*calls, 0) << "an unknown name is not answered by dispatch";
      return std::nullopt;
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return.
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
  }

 private:
  const Dispatcher& dispatcher_;
};

// Members are built top to bottom and destroyed in reverse, and the order matters: commands_ takes
// the fakes, dispatcher_ takes commands_ and jobs_, and caller_ takes dispatcher_. GoogleTest
// builds a new fixture for each test, so what the fakes record starts afresh every time.
class DispatcherTest : public ::testing::Test {
 protected:
  FakeSystem system_;
  FakeDialog dialog_;
  FakeExit exit_;
  Commands commands_{system_, dialog_, exit_, kPayload, "0.18.0"};
  JobThreads jobs_;
  Dispatcher dispatcher_{commands_, jobs_};
  Caller caller_{dispatcher_};
};

// One row of the table. Besides the two kinds named below there is a third, "not found", for names
// that dispatch refuses; expected is then the text of command_not_found_text.
struct CallCase {
  const char* name;
  const char* args;  // JSON text
  // The answer: "ok" with its JSON text, or "err" with the rejection text.
  const char* kind;
  // For "ok" this is compared with dump(), which writes compact JSON: a string answer keeps its
  // quotes and doubled backslashes, and a command with nothing to return gives null.
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CallCase.
void PrintTo(const CallCase& c, std::ostream* out) {
  *out << c.name << ' ' << c.args;
}

// Takes the parameter through WithParamInterface, because TestWithParam would bring in
// ::testing::Test a second time beside the one from DispatcherTest.
class DispatchTable : public DispatcherTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(DispatchTable, AnswersOrRejects) {
  const CallCase& c = GetParam();
  // Set for every row, though only pick_dir asks the dialog. Its rows expect D:\Apps\salt marsh,
  // so the body adds the application's folder to the one picked.
  dialog_.answer = "D:\\Apps";
  std::optional<CallAnswer> answer = caller_.call(c.name, json::parse(c.args));
  if (!answer) {
    // Wrapped in std::string so that the characters are compared; two const char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(c.kind), "not found");
    EXPECT_EQ(command_not_found_text(c.name), c.expected);
    return;
  }
  if (std::string(c.kind) == "ok") {
    ASSERT_TRUE(answer->ok) << answer->rejection;
    EXPECT_EQ(answer->value.dump(), c.expected);
  } else {
    ASSERT_FALSE(answer->ok) << answer->value.dump();
    EXPECT_EQ(answer->rejection, c.expected);
  }
  // A rejected call runs no body.
  if (!answer->ok) {
    // The fakes record what a body would do: system events, a desktop opened, a dialog shown, an
    // exit requested. The "err" rows here are all argument errors, so each of these records must
    // still be empty. A row whose body runs and then fails does not belong in this table.
    EXPECT_TRUE(system_.events.empty());
    EXPECT_TRUE(system_.desktop_opened.empty());
    EXPECT_TRUE(dialog_.start_folders.empty());
    EXPECT_EQ(exit_.requests, 0);
  }
}

// Builds the expected rejection. Key dir, command install and the reason "invalid type: null,
// expected a string" give: invalid args `dir` for command `install`: invalid type: null, expected
// a string.
std::string invalid(const char* key, const char* command, const std::string& reason) {
  return std::string("invalid args `") + key + "` for command `" + command + "`: " + reason;
}

// The reason names the command and key again, so both appear twice: invalid args `dir` for command
// `install`: command install missing required key dir.
std::string missing(const char* key, const char* command) {
  return invalid(key, command, std::string("command ") + command + " missing required key " + key);
}

// The rows fix several rules. Arguments a command does not take are ignored, even an array. Null
// or an array passed to a command that needs a key counts as a missing key, not as a wrong type.
// Keys and command names match exactly, so "Dir", "Quit" and "install " with its space all fail.
// An empty folder string is still a string and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Calls, DispatchTable,
    ::testing::Values(
        CallCase{"default_dir", "null", "ok", "\"C:\\\\Program Files\\\\salt marsh\""},
        CallCase{"default_dir", "{\"x\": 1}", "ok", "\"C:\\\\Program Files\\\\salt marsh\""},
        CallCase{"existing_install", "null", "ok", "null"},
        CallCase{"app_version", "null", "ok", "\"0.18.0\""},
        CallCase{"app_version", "[1]", "ok", "\"0.18.0\""}, CallCase{"quit", "{}", "ok", "null"},
        CallCase{"install", "{\"dir\": \"C:\\\\a b\"}", "ok", "null"},
        CallCase{"install", "{\"dir\": \"\"}", "ok", "null"},
        CallCase{"install", "{\"dir\": \"C:\\\\x\", \"current\": \"y\"}", "ok", "null"},
        CallCase{"install", "null", "err", missing("dir", "install")},
        CallCase{"install", "{}", "err", missing("dir", "install")},
        CallCase{"install", "[\"C:\\\\x\"]", "err", missing("dir", "install")},
        CallCase{"install", "{\"Dir\": \"C:\\\\x\"}", "err", missing("dir", "install")},
        CallCase{"install", "{\"dir\": 5}", "err",
                 invalid("dir", "install", "invalid type: integer `5`, expected a string")},
        CallCase{"install", "{\"dir\": -3}", "err",
                 invalid("dir", "install", "invalid type: integer `-3`, expected a string")},
        CallCase{
            "install", "{\"dir\": 1.5}", "err",
            invalid("dir", "install", "invalid type: floating point `1.5`, expected a string")},
        CallCase{"install", "{\"dir\": null}", "err",
                 invalid("dir", "install", "invalid type: null, expected a string")},
        CallCase{"install", "{\"dir\": true}", "err",
                 invalid("dir", "install", "invalid type: boolean `true`, expected a string")},
        CallCase{"install", "{\"dir\": [\"C:\\\\x\"]}", "err",
                 invalid("dir", "install", "invalid type: sequence, expected a string")},
        CallCase{"install", "{\"dir\": {}}", "err",
                 invalid("dir", "install", "invalid type: map, expected a string")},
        CallCase{"pick_dir", "{\"current\": \"C:\\\\Program Files\\\\salt marsh\"}", "ok",
                 "\"D:\\\\Apps\\\\salt marsh\""},
        CallCase{"pick_dir", "{\"current\": \"\"}", "ok", "\"D:\\\\Apps\\\\salt marsh\""},
        CallCase{"pick_dir", "null", "err", missing("current", "pick_dir")},
        CallCase{"pick_dir", "{\"dir\": \"C:\\\\x\"}", "err", missing("current", "pick_dir")},
        CallCase{"pick_dir", "{\"current\": 5}", "err",
                 invalid("current", "pick_dir", "invalid type: integer `5`, expected a string")},
        CallCase{"launch_and_exit", "{\"dir\": \"C:\\\\sm\"}", "ok", "null"},
        CallCase{"launch_and_exit", "null", "err", missing("dir", "launch_and_exit")},
        CallCase{
            "launch_and_exit", "{\"dir\": false}", "err",
            invalid("dir", "launch_and_exit", "invalid type: boolean `false`, expected a string")},
        CallCase{"Quit", "null", "not found", "Command Quit not found"},
        CallCase{"foo", "{}", "not found", "Command foo not found"},
        CallCase{"install ", "{\"dir\": \"x\"}", "not found", "Command install  not found"},
        CallCase{"", "null", "not found", "Command  not found"}),
    slm::test::CaseName());

TEST_F(DispatcherTest, ExistingInstallIsAnObjectWithDirThenVersion) {
  const std::vector<std::uint8_t> location = test::utf16le("C:\\sm");
  // Only InstallLocation is set, so the version comes back as an empty string rather than making
  // the answer null.
  system_.registry[{RegistryRoot::current_user,
                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\salt marsh"}] = {
      {"InstallLocation", {kRegSz, location}}};
  system_.folders = {"C:\\sm"};
  std::optional<CallAnswer> answer = caller_.call("existing_install", nullptr);
  ASSERT_TRUE(answer && answer->ok);
  EXPECT_EQ(answer->value.dump(), "{\"dir\":\"C:\\\\sm\",\"version\":\"\"}");
}

TEST_F(DispatcherTest, QuitAndLaunchRequestTheExit) {
  caller_.call("quit", nullptr);
  EXPECT_EQ(exit_.requests, 1);
  // The nested braces become the JSON object {"dir": "C:\\sm"}, because nlohmann::json reads a
  // list of pairs that begin with strings as an object.
  caller_.call("launch_and_exit", {{"dir", "C:\\sm"}});
  // The fake adds up requests over the whole test, so 2 means that the launch asked for exactly
  // one more exit.
  EXPECT_EQ(exit_.requests, 2);
  EXPECT_EQ(system_.desktop_opened, std::vector<std::string>{"C:\\sm\\desktop.exe"});
}

TEST_F(DispatcherTest, InstallReportsTheProcedureFailure) {
  system_.exit_code = 2;
  std::optional<CallAnswer> answer = caller_.call("install", {{"dir", "C:\\x"}});
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->rejection, "installer exit code 2");
  // The payload must have been written whole even though the run that followed reported failure.
  EXPECT_EQ(system_.payload_file,
            std::vector<std::uint8_t>(std::begin(kPayload), std::end(kPayload)));
}

TEST_F(DispatcherTest, AJobEndedByAnExceptionStillAnswers) {
  // The hook throws inside the install job. An exception that left a thread's function would end
  // the process, so it has to be caught and turned into an answer.
  system_.during_wait = [] { throw std::runtime_error("the installer broke"); };
  std::optional<CallAnswer> install = caller_.call("install", {{"dir", "C:\\x"}});
  ASSERT_TRUE(install);
  EXPECT_FALSE(install->ok);
  EXPECT_EQ(install->rejection, "join: blocking job ended by an exception: the installer broke");

  // The two commands differ here: a broken install is a rejection carrying the exception's text,
  // while a throwing dialog gives an ok answer holding null.
  dialog_.throws = true;
  std::optional<CallAnswer> pick = caller_.call("pick_dir", {{"current", "C:\\x"}});
  ASSERT_TRUE(pick && pick->ok);
  EXPECT_EQ(pick->value, nullptr);
}

TEST_F(DispatcherTest, AnswersOnTheCallingThreadOnlyWhatRunsThere) {
  struct ThreadCase {
    const char* name;
    const char* args;  // JSON text
    bool on_calling_thread;
  };
  // The third field says whether the callback must run on the thread that called dispatch.
  // pick_dir and install appear twice, since good arguments send them to a job and bad ones do
  // not.
  const ThreadCase cases[] = {
      {"default_dir", "null", true},
      {"existing_install", "null", true},
      {"pick_dir", "{\"current\": \"C:\\\\x\"}", false},
      {"install", "{\"dir\": \"C:\\\\x\"}", false},
      {"launch_and_exit", "{\"dir\": \"C:\\\\sm\"}", true},
      {"app_version", "null", true},
      {"quit", "null", true},
      // A blocking command's argument is rejected before any job starts.
      {"pick_dir", "null", true},
      {"install", "{}", true},
  };
  for (const ThreadCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    auto answered = std::make_shared<std::promise<std::thread::id>>();
    auto future = answered->get_future();
    ASSERT_TRUE(dispatcher_.dispatch(c.name, json::parse(c.args), [answered](CallAnswer) {
      // The id is taken inside the callback, as the answering thread is what is being tested. The
      // calling thread is still alive at the comparison, so a job cannot share its id.
      answered->set_value(std::this_thread::get_id());
    }));
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(future.get() == std::this_thread::get_id(), c.on_calling_thread);
  }
}

// An inner installer that runs until the test lets it end, or the test ends.
struct HeldInstaller {
  // Opened from inside the job's wait. A test waits on it to know that the installer is really
  // running before it makes further calls.
  test::Gate started;
  test::Gate may_end;

  // The hook captures this, so the object must stay where it is while an install can still call
  // it.
  explicit HeldInstaller(FakeSystem& system) {
    system.during_wait = [this] {
      started.open();
      may_end.wait();
    };
  }
  // A failed ASSERT leaves the test early, and without this the job would wait for ever. On the
  // normal path the gate has already been opened, so opening it twice has to be harmless.
  ~HeldInstaller() { may_end.open(); }
};

TEST_F(DispatcherTest, QuickCallsAreAnsweredWhileAnInstallRuns) {
  HeldInstaller installer(system_);
  // Dispatched directly, because Caller::call would block on an answer that cannot come while the
  // gate is shut.
  auto install_answer = std::make_shared<std::promise<CallAnswer>>();
  auto pending = install_answer->get_future();
  ASSERT_TRUE(dispatcher_.dispatch("install", {{"dir", "C:\\x"}}, [install_answer](CallAnswer a) {
    install_answer->set_value(std::move(a));
  }));
  // Without this wait the quick calls might be answered before the install had begun, and the test
  // would show nothing.
  installer.started.wait();

  std::optional<CallAnswer> version = caller_.call("app_version", nullptr);
  ASSERT_TRUE(version && version->ok);
  EXPECT_EQ(version->value, "0.18.0");
  std::optional<CallAnswer> dir = caller_.call("default_dir", nullptr);
  ASSERT_TRUE(dir && dir->ok);

  // A wait of zero only asks for the state: timeout means the install is still unanswered after
  // both quick calls.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  installer.may_end.open();
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  CallAnswer answer = pending.get();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, nullptr);
}

TEST_F(DispatcherTest, AnInstallCalledWhileOneRunsJoinsItAndGetsItsOutcome) {
  HeldInstaller installer(system_);
  // A failure code makes the shared outcome easy to tell from a plain success.
  system_.exit_code = 2;
  std::vector<std::future<CallAnswer>> answers;
  auto call_install = [&](const char* dir) {
    auto answered = std::make_shared<std::promise<CallAnswer>>();
    answers.push_back(answered->get_future());
    ASSERT_TRUE(dispatcher_.dispatch("install", {{"dir", dir}}, [answered](CallAnswer answer) {
      answered->set_value(std::move(answer));
    }));
  };
  call_install("C:\\x");
  installer.started.wait();
  // Joined whatever its folder; a call that cannot be decoded is still rejected at once.
  call_install("C:\\x");
  call_install("D:\\elsewhere");
  // This returns while the installer is still held, which shows that the bad call was answered at
  // once and did not join the running install.
  std::optional<CallAnswer> undecoded = caller_.call("install", {{"dir", 5}});
  ASSERT_TRUE(undecoded);
  EXPECT_FALSE(undecoded->ok);
  for (auto& answer : answers)
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  installer.may_end.open();
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    CallAnswer outcome = answer.get();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.rejection, "installer exit code 2");
  }
  // A lambda, so that each use counts the recorded events anew: 1 after the joined calls, 2 after
  // the later one.
  auto starts = [&] { return std::count(system_.events.begin(), system_.events.end(), "start"); };
  EXPECT_EQ(starts(), 1) << "one inner installer for the three calls";
  // The running install keeps the first caller's folder; the D:\elsewhere of the joined call is
  // not used.
  EXPECT_EQ(system_.started_args.back(), "/D=C:\\x");

  // Once it has ended, the next call starts an install of its own.
  std::optional<CallAnswer> again = caller_.call("install", {{"dir", "D:\\elsewhere"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rejection, "installer exit code 2");
  // The hook is still set, but its gate stays open, so this second install runs through without
  // being held.
  EXPECT_EQ(starts(), 2);
  EXPECT_EQ(system_.started_args.back(), "/D=D:\\elsewhere");
}

TEST(JobThreads, StartsEveryJobAtOnce) {
  // Each job waits until all have started: were any held back behind the
  // others, none would see all five.
  constexpr int kJobs = 5;
  std::mutex mutex;
  std::condition_variable changed;
  // The three counters are touched only under the mutex. The jobs capture them by reference, so
  // the test may not return before every job has finished with them.
  int started = 0;
  int saw_all = 0;
  int ended = 0;
  JobThreads jobs;
  for (int i = 0; i < kJobs; ++i) {
    jobs.start([&] {
      std::unique_lock lock(mutex);
      ++started;
      changed.notify_all();
      // Waiting releases the mutex, which lets the other jobs add themselves. The condition is
      // checked before sleeping, so the job that brings started to five passes straight through.
      if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == kJobs; }))
        ++saw_all;
      // Counted whether or not the job saw all five, so the test thread wakes on failure too and
      // can report saw_all.
      ++ended;
      // Notified with the mutex held, so the test thread cannot return and destroy the condition
      // variable during the call.
      changed.notify_all();
    });
  }
  // Every job ends within its ten seconds of waiting, so this wait ends too.
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return ended == kJobs; });
  EXPECT_EQ(saw_all, kJobs);
}

}  // namespace
}  // namespace slm
