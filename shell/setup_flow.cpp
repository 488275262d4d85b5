/*
 * Runs the setup as a small state machine whose visible state is screen_. Commands sent through
 * ask get their answers wrapped by PostAnswer, posted to the window thread as a TakeAnswer and
 * handled there by an on_ method, so screen_ needs no lock as long as start and the presses come
 * on that thread too. The launch and quit calls ignore their answers. Whatever alters the screen
 * ends in changed_, the view's cue to redraw.
 */
#include "shell/setup_flow.h"

#include <utility>

namespace slm::shell {

namespace {

constexpr char kNote[] = "The setup page could not be shown";

std::string note_for(const std::string& reason) {
  // A reason "no display" gives "The setup page could not be shown: no display."; one that already
  // ends in a full stop gets no second.
  if (reason.empty()) return std::string(kNote) + ".";
  std::string note = std::string(kNote) + ": " + reason;
  if (note.back() != '.') note += '.';
  return note;
}

// A string answer's text; null for another answer.
const std::string* text_of(const CallAnswer& answer) {
  return answer.ok ? answer.value.get_ptr<const std::string*>() : nullptr;
}

using AnswerHandler = void (SetupFlow::*)(const CallAnswer&);

// A call's answer on the window thread, handed to the flow. (Named types, not
// lambdas: the names std::function keeps of them are short.)
struct TakeAnswer {
  SetupFlow* flow;
  AnswerHandler then;
  CallAnswer answer;

  void operator()() const { (flow->*then)(answer); }
};

// A call's answer, from any thread, taken to the window thread.
struct PostAnswer {
  // Bare pointers, `post` being the flow's own post_: the flow must stay alive and at the same
  // address until its last answer has run.
  SetupFlow* flow;
  AnswerHandler then;
  const PostToWindowThread* post;

  void operator()(CallAnswer answer) const { (*post)(TakeAnswer{flow, then, std::move(answer)}); }
};

}  // namespace

// The leading marker makes the first letter the mnemonic, and markers inside the label are doubled
// to show as themselves: "a_b" with '_' becomes "_a__b".
std::string mnemonic_label(std::string_view label, char marker) {
  std::string marked(1, marker);
  for (char c : label) {
    if (c == marker) marked += marker;
    marked += c;
  }
  return marked;
}

SetupFlow::SetupFlow(CallHandler call, PostToWindowThread post, std::function<void()> changed)
    : call_(std::move(call)), post_(std::move(post)), changed_(std::move(changed)) {}

void SetupFlow::ask(const char* command, nlohmann::json args,
                    void (SetupFlow::*then)(const CallAnswer&)) {
  call_(command, args, PostAnswer{this, then, &post_});
}

void SetupFlow::start(std::string reason, std::optional<std::string> install_running) {
  screen_.note = note_for(reason);
  if (install_running) {
    // Set before the questions below, so that the answers about the default or an existing folder
    // cannot replace the one being installed to.
    screen_.folder = *install_running;
    folder_fixed_ = true;
  }
  show(SetupStage::ready);
  ask("app_version", nullptr, &SetupFlow::on_version);
  ask("default_dir", nullptr, &SetupFlow::on_default_dir);
  ask("existing_install", nullptr, &SetupFlow::on_existing);
  // Asks for the install again to learn its outcome: the handler from
  // PageCallRoute::handler_without_page gives out a kept outcome instead of running the install
  // twice.
  if (install_running) install();
}

void SetupFlow::press_primary() {
  switch (screen_.stage) {
    case SetupStage::ready:
    case SetupStage::error:
      install();
      return;
    case SetupStage::done:
      call_("launch_and_exit", {{"dir", screen_.folder}}, [](CallAnswer) {});
      return;
    case SetupStage::busy:
      return;  // one install at a time
  }
}

void SetupFlow::press_change() {
  if (screen_.stage != SetupStage::ready || !screen_.can_change) return;
  ask("pick_dir", {{"current", screen_.folder}}, &SetupFlow::on_picked);
}

void SetupFlow::close() {
  if (!screen_.can_close) return;
  call_("quit", nullptr, [](CallAnswer) {});
}

void SetupFlow::install() {
  if (screen_.stage == SetupStage::busy) return;
  // Busy comes before the call, so a second press, a folder change or a close is turned away from
  // here on.
  show(SetupStage::busy);
  ask("install", {{"dir", screen_.folder}}, &SetupFlow::on_installed);
}

void SetupFlow::on_version(const CallAnswer& answer) {
  const std::string* version = text_of(answer);
  if (version == nullptr) return;
  screen_.version = "V" + *version;
  changed_();
}

void SetupFlow::on_default_dir(const CallAnswer& answer) {
  const std::string* dir = text_of(answer);
  if (dir == nullptr || folder_fixed_) return;
  screen_.folder = *dir;
  changed_();
}

void SetupFlow::on_existing(const CallAnswer& answer) {
  if (!answer.ok) return;
  const std::string* dir = string_member(answer.value, "dir");
  if (dir == nullptr || dir->empty()) return;
  if (!folder_fixed_) screen_.folder = *dir;
  const std::string* version = string_member(answer.value, "version");
  if (version != nullptr) existing_version_ = *version;
  screen_.update_mode = true;
  // The stage stays the same, but its texts and can_change depend on update_mode and must be
  // derived anew.
  show(screen_.stage);
}

void SetupFlow::on_picked(const CallAnswer& answer) {
  const std::string* picked = text_of(answer);
  if (picked == nullptr || picked->empty()) return;  // null: the choice was cancelled
  screen_.folder = *picked;
  changed_();
}

void SetupFlow::on_installed(const CallAnswer& answer) {
  folder_fixed_ = false;
  // A success clears the text of an earlier failed try.
  screen_.failure = answer.ok ? std::string() : answer.rejection;
  show(answer.ok ? SetupStage::done : SetupStage::error);
}

// Derives the stage's fields afresh, so nothing of the previous stage lingers. Heading and lead
// need no clearing since each case sets both; primary stays empty in busy, where a press does
// nothing. The folder, version, note and failure are left alone. changed_ comes last, when the
// fields agree with each other.
void SetupFlow::show(SetupStage stage) {
  const bool update = screen_.update_mode;
  screen_.stage = stage;
  screen_.folder_note.clear();
  screen_.primary.clear();
  screen_.can_change = false;
  screen_.can_close = stage != SetupStage::busy;
  switch (stage) {
    case SetupStage::ready:
      if (update) {
        screen_.heading = "The band is already in town.";
        screen_.lead = existing_version_.empty() ? "It lives in"
                                                 : "Version " + existing_version_ + " lives in";
        screen_.folder_note = "Your songs, takes and license stay right where they are.";
        screen_.primary = "Update";
      } else {
        screen_.heading = "Your backing band moves in tonight.";
        screen_.lead = "One click. The band settles into";
        screen_.primary = "Install";
        screen_.can_change = true;
      }
      break;
    case SetupStage::busy:
      screen_.heading = "Setting up the stage...";
      screen_.lead = "Takes under a minute. Don't unplug the amps.";
      break;
    case SetupStage::done:
      screen_.heading = "The band is ready.";
      screen_.lead = update ? "Updated. Same stage, same songs, new tricks. See you out there."
                            : "Installed. First gig: capture your computer audio or choose a "
                              "file, mute your instrument, play along.";
      screen_.primary = "Play";
      break;
    case SetupStage::error:
      screen_.heading = "Something went off-key.";
      screen_.lead = "Write help@saltmarsh.app, a human reads it and fixes it fast.";
      screen_.primary = "Try again";
      break;
  }
  changed_();
}

}  // namespace slm::shell
