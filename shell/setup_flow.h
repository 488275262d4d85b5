#pragma once
// The setup's flow as a native window offers it when the page cannot be
// shown: the page's stages, words and calls (ui/index.html), with no window in
// it. Each face's native window draws screen() and forwards presses; the
// calls go to the same handler the page's calls reach.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_call.h"

namespace slm::shell {

enum class SetupStage { ready, busy, done, error };

// Runs a task later on the window thread; callable from any thread.
using PostToWindowThread = std::function<void(std::function<void()>)>;

// What a native setup window shows. The words are the page's own (without the
// ▸ glyphs and the pixel type's upper case).
struct SetupScreen {
  SetupStage stage = SetupStage::ready;
  bool update_mode = false;
  std::string note;         // "the setup page could not be shown" line, with the reason when known
  std::string heading;      // the stage's heading, plain text
  std::string lead;         // the stage's lead line(s), plain text
  std::string folder;       // the proposed install directory, shown read-only (ready stage)
  std::string folder_note;  // the line below the folder in update mode, else ""
  std::string failure;      // install's failure line exactly as answered (error stage)
  std::string version;      // "V" + app_version; "" until known
  std::string primary;  // the stage's button: Install / Update / Try again / Play; "" while busy
  bool can_change = false;  // "Change…" offered (ready stage, not in update mode)
  bool can_close = true;    // false while an install runs
};

// The words of the button that offers pick_dir.
inline constexpr std::string_view kChangeLabel = "Change…";

// `label` with `marker` before its first character, the face's mnemonic mark
// ('_' for GTK, '&' for Win32), and any marker already in it doubled.
std::string mnemonic_label(std::string_view label, char marker);

class SetupFlow {
 public:
  // `call` is the same handler the page's calls reach (Application::on_call);
  // answers may come on any thread and are taken to the window thread through
  // `post`; `changed` runs on the window thread after every change of
  // screen(). The flow must outlive the tasks `post` runs (a window's run loop
  // that is gone drops them).
  SetupFlow(CallHandler call, PostToWindowThread post, std::function<void()> changed);

  // The page's load calls, in its order: app_version, default_dir,
  // existing_install. `reason` is the plain-words reason for the note ("" when
  // unknown). When `install_running` holds a directory, an install the page
  // started is still running: the flow shows busy and calls `install` with
  // that directory, which joins the running one and answers its outcome.
  void start(std::string reason, std::optional<std::string> install_running);
  void press_primary();  // ready/error: install with the folder; done: launch_and_exit
  void press_change();   // pick_dir with the folder as `current`; a string answer replaces it
  void close();          // quit, unless an install runs (then nothing)
  const SetupScreen& screen() const { return screen_; }

 private:
  // Calls `command`; its answer reaches `then` on the window thread.
  void ask(const char* command, nlohmann::json args, void (SetupFlow::*then)(const CallAnswer&));
  void install();
  void on_version(const CallAnswer& answer);
  void on_default_dir(const CallAnswer& answer);
  void on_existing(const CallAnswer& answer);
  void on_picked(const CallAnswer& answer);
  void on_installed(const CallAnswer& answer);
  // Sets the words of the stage and mode, then tells the window.
  void show(SetupStage stage);

  CallHandler call_;
  PostToWindowThread post_;
  std::function<void()> changed_;
  SetupScreen screen_;
  std::string existing_version_;  // the installed version in update mode, "" when unknown
  bool folder_fixed_ = false;     // a running install's folder stays the folder
};

}  // namespace slm::shell
