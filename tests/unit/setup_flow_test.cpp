/*
 * Drives the setup flow without a real window or back end. The flow gets three callbacks, for
 * making a call, posting work to the window thread and redrawing, and the Window fixture records
 * what comes through them. A test starts the flow, presses or answers something, then reads the
 * screen and the recorded calls. An answer takes effect in two steps: the responder posts a task,
 * and run_window_thread runs it. The cases follow the stages from ready through busy to done or
 * error, and back to busy on a retry.
 */
#include "shell/setup_flow.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/case_name.h"

namespace slm::shell {
namespace {

using nlohmann::json;

// Three different folders, so a check on the folder also tells where it came from: the default_dir
// answer, the existing install, or the folder picked or already being installed into.
constexpr char kDefaultDir[] = "C:\\Program Files\\salt marsh";
constexpr char kOldDir[] = "E:\\Studio\\salt marsh";
constexpr char kPicked[] = "D:\\Apps\\salt marsh";

// The defaulted comparison lets tests compare whole lists of calls, order and arguments included.
// A command without arguments carries JSON null.
struct Call {
  std::string command;
  json args;
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << call.command << " " << call.args.dump();
}

// A native window around the flow: the calls it makes are recorded with their
// responders, answers reach the flow only when the test runs the window
// thread, and every redraw is counted.
class Window {
 public:
  // The callbacks capture this, while calls, responders and the task list are declared after flow
  // and so constructed after it. They may be used from start() on, but not from the flow's own
  // constructor.
  Window()
      : flow(
            [this](const std::string& command, const json& args, Responder respond) {
              // Both vectors grow together, so responders[i] belongs to calls[i]; answer() depends
              // on that.
              calls.push_back({command, args});
              responders.push_back(std::move(respond));
            },
            [this](std::function<void()> task) {
              // An answer may come from another thread, so the task list is locked.
              std::lock_guard lock(tasks_mutex_);
              tasks_.push_back(std::move(task));
            },
            [this] { ++redraws; }) {}

  // Swaps the list out under the lock and runs the tasks after releasing it. A task that posts
  // another would otherwise lock the same mutex twice; the new task waits for the next run
  // instead.
  void run_window_thread() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(tasks_mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

  // Answers the latest call of `command` and runs the window thread.
  void answer(const std::string& command, CallAnswer answer) {
    // Searches from the end, so after a retry the second install is answered and not the first.
    // The test i-- > 0 stops at index 0 without wrapping the unsigned counter.
    for (std::size_t i = calls.size(); i-- > 0;) {
      if (calls[i].command != command) continue;
      responders[i](std::move(answer));
      run_window_thread();
      return;
    }
    // Records a failure and lets the test go on, so a call that was never made shows up by name.
    ADD_FAILURE() << "no call of " << command;
  }

  // Started, with the load calls answered as on a machine with nothing installed.
  void load(CallAnswer existing = CallAnswer::resolve(nullptr)) {
    // The first argument is the reason the page could not be shown, the second the folder of an
    // install already running; here there is neither.
    flow.start("", std::nullopt);
    answer("app_version", CallAnswer::resolve("0.18.0"));
    answer("default_dir", CallAnswer::resolve(kDefaultDir));
    answer("existing_install", std::move(existing));
  }

  // Copies the calls from index first to the end. first must not exceed calls.size(); tests take
  // it from an earlier size, and calls never shrinks.
  std::vector<Call> calls_since(std::size_t first) const {
    return {calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end()};
  }

  SetupFlow flow;
  std::vector<Call> calls;
  std::vector<Responder> responders;
  int redraws = 0;

 private:
  std::mutex tasks_mutex_;
  std::vector<std::function<void()>> tasks_;
};

// The order matters: tests compare the list as a whole, and the start test answers by index, 0 for
// app_version and 1 for default_dir.
const std::vector<Call> kLoadCalls = {
    {"app_version", nullptr}, {"default_dir", nullptr}, {"existing_install", nullptr}};

TEST(SetupFlowStart, MakesThePagesLoadCallsInItsOrderAndTakesAnswersOnlyOnTheWindowThread) {
  Window window;
  window.flow.start("", std::nullopt);
  EXPECT_EQ(window.calls, kLoadCalls);
  // A reference, not a copy, so the same name shows the state after each later step.
  const SetupScreen& screen = window.flow.screen();
  EXPECT_EQ(screen.stage, SetupStage::ready);
  EXPECT_EQ(screen.version, "");
  EXPECT_EQ(screen.folder, "");

  // Answered on another thread: nothing changes until the window thread runs.
  std::thread job([&] {
    window.responders[0](CallAnswer::resolve("0.18.0"));
    window.responders[1](CallAnswer::resolve(kDefaultDir));
  });
  // After the join both answers have surely been given, so an unchanged screen proves that they
  // wait for the window thread and are not merely late.
  job.join();
  // Counted after the answers and before the tasks run: the two extra redraws below are one for
  // each answer applied.
  const int redraws = window.redraws;
  EXPECT_EQ(screen.version, "");
  EXPECT_EQ(screen.folder, "");
  window.run_window_thread();
  EXPECT_EQ(screen.version, "V0.18.0");
  EXPECT_EQ(screen.folder, kDefaultDir);
  EXPECT_EQ(window.redraws, redraws + 2);
}

struct NoteCase {
  std::string reason;
  std::string note;
};

void PrintTo(const NoteCase& c, std::ostream* out) {
  *out << (c.reason.empty() ? "no reason" : c.reason);
}

class SetupFlowNote : public testing::TestWithParam<NoteCase> {};

TEST_P(SetupFlowNote, SaysThePageCouldNotBeShownWithTheReasonWhenKnown) {
  Window window;
  window.flow.start(GetParam().reason, std::nullopt);
  EXPECT_EQ(window.flow.screen().note, GetParam().note);
}

// Without a reason the sentence ends at once. A reason follows a colon and gets a full stop,
// unless it brings its own, as "its process kept ending." does.
INSTANTIATE_TEST_SUITE_P(
    Reasons, SetupFlowNote,
    testing::Values(NoteCase{"", "The setup page could not be shown."},
                    NoteCase{"the WebView2 Runtime is not installed for all users of this "
                             "computer, or is too old",
                             "The setup page could not be shown: the WebView2 Runtime is not "
                             "installed for all users of this computer, or is too old."},
                    NoteCase{"its process kept ending.",
                             "The setup page could not be shown: its process kept ending."}),
    test::CaseName());

// What the ready stage shows once the load calls are answered.
struct LoadCase {
  const char* name;
  CallAnswer existing;
  bool existing_first;  // existing_install answered before default_dir
  std::string folder;
  bool update_mode;
  std::string heading;
  std::string lead;
  std::string folder_note;
  std::string primary;
  std::string done_lead;  // after a successful install
};

void PrintTo(const LoadCase& c, std::ostream* out) {
  *out << c.name;
}

const char kInstallHeading[] = "Your backing band moves in tonight.";
const char kInstallLead[] = "One click. The band settles into";
const char kInstalledLead[] =
    "Installed. First gig: capture your computer audio or choose a file, mute your instrument, "
    "play along.";
const char kUpdateHeading[] = "The band is already in town.";
const char kSongsStay[] = "Your songs, takes and license stay right where they are.";
const char kUpdatedLead[] = "Updated. Same stage, same songs, new tricks. See you out there.";

class SetupFlowLoad : public testing::TestWithParam<LoadCase> {};

// Goes on past the load to a finished install, because the mode chosen by the answers also decides
// the words of the done stage.
TEST_P(SetupFlowLoad, TheLoadAnswersChooseTheFolderAndTheMode) {
  const LoadCase& c = GetParam();
  Window window;
  window.flow.start("", std::nullopt);
  window.answer("app_version", CallAnswer::resolve("0.18.0"));
  // The answer is copied rather than moved, as the case is shared and const.
  if (c.existing_first) window.answer("existing_install", c.existing);
  window.answer("default_dir", CallAnswer::resolve(kDefaultDir));
  if (!c.existing_first) window.answer("existing_install", c.existing);

  const SetupScreen& screen = window.flow.screen();
  EXPECT_EQ(screen.stage, SetupStage::ready);
  EXPECT_EQ(screen.folder, c.folder);
  EXPECT_EQ(screen.update_mode, c.update_mode);
  EXPECT_EQ(screen.heading, c.heading);
  EXPECT_EQ(screen.lead, c.lead);
  EXPECT_EQ(screen.folder_note, c.folder_note);
  EXPECT_EQ(screen.primary, c.primary);
  // Update mode takes the change button away: an update goes to the folder shown.
  EXPECT_EQ(screen.can_change, !c.update_mode);
  EXPECT_TRUE(screen.can_close);
  EXPECT_EQ(screen.version, "V0.18.0");

  window.flow.press_primary();
  window.answer("install", CallAnswer::resolve(nullptr));
  EXPECT_EQ(screen.stage, SetupStage::done);
  EXPECT_EQ(screen.heading, "The band is ready.");
  EXPECT_EQ(screen.lead, c.done_lead);
  EXPECT_EQ(screen.primary, "Play");
}

// An install counts when its dir is not empty; an empty dir or a rejected call leaves plain
// install mode. An empty version still means update mode, with "It lives in" as the lead. Answers
// apply in the order they arrive, so when default_dir comes last it sets the folder while update
// mode stays.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetupFlowLoad,
    testing::Values(
        LoadCase{"nothing_installed", CallAnswer::resolve(nullptr), false, kDefaultDir, false,
                 kInstallHeading, kInstallLead, "", "Install", kInstalledLead},
        LoadCase{"installed_with_version",
                 CallAnswer::resolve({{"dir", kOldDir}, {"version", "0.17.2"}}), false, kOldDir,
                 true, kUpdateHeading, "Version 0.17.2 lives in", kSongsStay, "Update",
                 kUpdatedLead},
        LoadCase{"installed_without_version",
                 CallAnswer::resolve({{"dir", kOldDir}, {"version", ""}}), false, kOldDir, true,
                 kUpdateHeading, "It lives in", kSongsStay, "Update", kUpdatedLead},
        LoadCase{"installed_answered_first",
                 CallAnswer::resolve({{"dir", kOldDir}, {"version", "0.17.2"}}), true, kDefaultDir,
                 true, kUpdateHeading, "Version 0.17.2 lives in", kSongsStay, "Update",
                 kUpdatedLead},
        LoadCase{"installed_in_an_empty_folder",
                 CallAnswer::resolve({{"dir", ""}, {"version", "0.17.2"}}), false, kDefaultDir,
                 false, kInstallHeading, kInstallLead, "", "Install", kInstalledLead},
        LoadCase{"existing_install_rejected", CallAnswer::reject("no"), false, kDefaultDir, false,
                 kInstallHeading, kInstallLead, "", "Install", kInstalledLead}),
    test::CaseName());

// The call each press makes in each stage.
enum class Press { primary, change, close };

// An empty list of calls means the press must do nothing in that stage.
struct PressCase {
  const char* name;
  bool update_mode;
  // Answers to the installs before the press: none for ready, one pending for
  // busy, then done or error.
  std::vector<std::optional<CallAnswer>> installs;
  Press press;
  std::vector<Call> calls;
};

void PrintTo(const PressCase& c, std::ostream* out) {
  *out << c.name;
}

class SetupFlowPress : public testing::TestWithParam<PressCase> {};

TEST_P(SetupFlowPress, CallsTheStagesCommandWithItsArguments) {
  const PressCase& c = GetParam();
  Window window;
  window.load(c.update_mode ? CallAnswer::resolve({{"dir", kOldDir}, {"version", "0.17.2"}})
                            : CallAnswer::resolve(nullptr));
  // Each round presses the primary button, which starts an install from ready and again from
  // error. For {kFailed, kRunning} the first install is rejected, the second press starts another,
  // and that one stays unanswered, so the flow is busy.
  for (const std::optional<CallAnswer>& outcome : c.installs) {
    window.flow.press_primary();
    if (outcome) window.answer("install", *outcome);
  }
  // Taken after the setup, so the load calls and earlier installs are left out of the comparison.
  const std::size_t before = window.calls.size();
  switch (c.press) {
    case Press::primary:
      window.flow.press_primary();
      break;
    case Press::change:
      window.flow.press_change();
      break;
    case Press::close:
      window.flow.close();
      break;
  }
  EXPECT_EQ(window.calls_since(before), c.calls);
}

// An empty optional: the install is never answered, which keeps the flow busy.
const std::optional<CallAnswer> kRunning;
const std::optional<CallAnswer> kSucceeded = CallAnswer::resolve(nullptr);
const std::optional<CallAnswer> kFailed = CallAnswer::reject("installer exit code 2");
// A braced pair whose first part is a string becomes a JSON object, here with the single key dir.
const json kDefaultDirArgs = {{"dir", kDefaultDir}};
const json kOldDirArgs = {{"dir", kOldDir}};

// While busy, all three presses are ignored. Change works in the ready stage of a first install,
// and not in update mode or after an error. Play takes the folder that was installed into, the old
// one after an update.
INSTANTIATE_TEST_SUITE_P(
    Stages, SetupFlowPress,
    testing::Values(
        PressCase{"ready_install", false, {}, Press::primary, {{"install", kDefaultDirArgs}}},
        PressCase{
            "ready_change", false, {}, Press::change, {{"pick_dir", {{"current", kDefaultDir}}}}},
        PressCase{"ready_close", false, {}, Press::close, {{"quit", nullptr}}},
        PressCase{"update_ready_update", true, {}, Press::primary, {{"install", kOldDirArgs}}},
        PressCase{"update_ready_no_change", true, {}, Press::change, {}},
        PressCase{"busy_no_second_install", false, {kRunning}, Press::primary, {}},
        PressCase{"busy_no_change", false, {kRunning}, Press::change, {}},
        PressCase{"busy_no_close", false, {kRunning}, Press::close, {}},
        PressCase{"done_play",
                  false,
                  {kSucceeded},
                  Press::primary,
                  {{"launch_and_exit", kDefaultDirArgs}}},
        PressCase{"update_done_play",
                  true,
                  {kSucceeded},
                  Press::primary,
                  {{"launch_and_exit", kOldDirArgs}}},
        PressCase{"done_close", false, {kSucceeded}, Press::close, {{"quit", nullptr}}},
        PressCase{
            "error_try_again", false, {kFailed}, Press::primary, {{"install", kDefaultDirArgs}}},
        PressCase{"error_no_change", false, {kFailed}, Press::change, {}},
        PressCase{"error_close", false, {kFailed}, Press::close, {{"quit", nullptr}}},
        PressCase{"try_again_busy", false, {kFailed, kRunning}, Press::primary, {}}),
    test::CaseName());

TEST(SetupFlowInstall, ShowsBusyWithNoCloseThenTheFailureExactlyAsRejected) {
  Window window;
  window.load();
  window.flow.press_primary();
  const SetupScreen& screen = window.flow.screen();
  EXPECT_EQ(screen.stage, SetupStage::busy);
  EXPECT_EQ(screen.heading, "Setting up the stage...");
  EXPECT_EQ(screen.lead, "Takes under a minute. Don't unplug the amps.");
  EXPECT_EQ(screen.primary, "");
  EXPECT_FALSE(screen.can_change);
  EXPECT_FALSE(screen.can_close);

  // Holds non-ASCII text, quotes and backslashes, so any trimming, escaping or rewording on the
  // way to the screen would show.
  const std::string failure =
      "write payload: Zugriff verweigert \xe2\x80\x94 \"C:\\Temp\\slm-setup\" (os error 5)";
  window.answer("install", CallAnswer::reject(failure));
  EXPECT_EQ(screen.stage, SetupStage::error);
  EXPECT_EQ(screen.heading, "Something went off-key.");
  EXPECT_EQ(screen.lead, "Write help@saltmarsh.app, a human reads it and fixes it fast.");
  EXPECT_EQ(screen.failure, failure);
  EXPECT_EQ(screen.primary, "Try again");
  EXPECT_TRUE(screen.can_close);

  // Try again: busy once more, and its success leaves no failure line.
  window.flow.press_primary();
  EXPECT_EQ(screen.stage, SetupStage::busy);
  window.answer("install", CallAnswer::resolve(nullptr));
  EXPECT_EQ(screen.stage, SetupStage::done);
  EXPECT_EQ(screen.failure, "");
}

// folder is what the screen shows after the answer and also what the next install is given.
struct PickCase {
  const char* name;
  CallAnswer answer;
  std::string folder;
};

void PrintTo(const PickCase& c, std::ostream* out) {
  *out << c.name;
}

class SetupFlowPick : public testing::TestWithParam<PickCase> {};

TEST_P(SetupFlowPick, OnlyAChosenFolderReplacesTheFolderAndTheNextInstallTakesIt) {
  Window window;
  window.load();
  window.flow.press_change();
  window.answer("pick_dir", GetParam().answer);
  EXPECT_EQ(window.flow.screen().folder, GetParam().folder);
  EXPECT_EQ(window.flow.screen().stage, SetupStage::ready);
  window.flow.press_primary();
  // The parentheses keep the macro from splitting the braced Call at its commas.
  EXPECT_EQ(window.calls.back(), (Call{"install", {{"dir", GetParam().folder}}}));
}

// A cancelled dialog answers null. That, an empty string and a rejection all leave the default
// folder in place.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetupFlowPick,
    testing::Values(PickCase{"chosen", CallAnswer::resolve(kPicked), kPicked},
                    PickCase{"cancelled", CallAnswer::resolve(nullptr), kDefaultDir},
                    PickCase{"empty", CallAnswer::resolve(""), kDefaultDir},
                    PickCase{"rejected", CallAnswer::reject("invalid args"), kDefaultDir}),
    test::CaseName());

// Covers a flow that starts while an install is already under way, so it begins in busy and skips
// ready.
TEST(SetupFlowStartRunning, ShowsBusyJoinsTheRunningInstallAndKeepsItsFolder) {
  Window window;
  window.flow.start("", std::string(kPicked));
  std::vector<Call> expected = kLoadCalls;
  // The flow makes the install call itself, after the load calls and with the running folder; the
  // answer to it is how the flow learns the outcome.
  expected.push_back({"install", {{"dir", kPicked}}});
  EXPECT_EQ(window.calls, expected);
  const SetupScreen& screen = window.flow.screen();
  EXPECT_EQ(screen.stage, SetupStage::busy);
  EXPECT_FALSE(screen.can_close);
  // Both presses are ignored in busy, so the number of calls must not move.
  window.flow.close();
  window.flow.press_primary();
  EXPECT_EQ(window.calls.size(), expected.size()) << "no quit, no second install";

  // The load answers give the words of update mode but not their folder.
  window.answer("default_dir", CallAnswer::resolve(kDefaultDir));
  // In the ready stage this answer would set the folder to kOldDir. Here the folder belongs to the
  // running install and must stay kPicked, or the screen would name a place nothing is being
  // written to.
  window.answer("existing_install", CallAnswer::resolve({{"dir", kOldDir}, {"version", "1"}}));
  EXPECT_EQ(screen.stage, SetupStage::busy);
  EXPECT_EQ(screen.folder, kPicked);
  EXPECT_TRUE(screen.update_mode);

  window.answer("install", CallAnswer::reject("installer exit code 2"));
  EXPECT_EQ(screen.stage, SetupStage::error);
  EXPECT_EQ(screen.failure, "installer exit code 2");
  window.flow.press_primary();
  // The retry goes to the folder of the failed install, not to the one existing_install named.
  EXPECT_EQ(window.calls.back(), (Call{"install", {{"dir", kPicked}}}));
}

// The marker is put before the first character, and a marker already in the text is doubled so
// that it shows as itself: "Rock & roll" becomes "&Rock && roll". Windows labels use & for this
// and GTK labels use _, so the marker is a parameter.
TEST(MnemonicLabel, MarksTheFirstCharacterAndDoublesMarkersInTheText) {
  EXPECT_EQ(mnemonic_label("Try again", '_'), "_Try again");
  EXPECT_EQ(mnemonic_label("Rock & roll", '&'), "&Rock && roll");
  EXPECT_EQ(mnemonic_label(kChangeLabel, '&'), "&Change…");
}

}  // namespace
}  // namespace slm::shell
