#pragma once
// The setup's flow in native controls, for when the page cannot be shown: a
// thin view over SetupFlow inside the program's one window, which becomes an
// ordinary captioned window in system colours and the system's font at its
// monitor's scale. The window's procedure hands it the messages it names.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/setup_flow.h"
#include "win32/handles.h"

namespace slm::shell {

class NativeSetupWindow {
 public:
  // `window` is the program's window, already without its web view;
  // `changed` runs after each change the window shows.
  NativeSetupWindow(HWND window, CallHandler call, std::function<void()> changed);
  ~NativeSetupWindow();
  NativeSetupWindow(const NativeSetupWindow&) = delete;
  NativeSetupWindow& operator=(const NativeSetupWindow&) = delete;

  // Makes the controls and starts the flow (SetupFlow::start). False when the
  // controls cannot be made.
  bool open(std::string reason, std::optional<std::string> install_running);

  // A message of the window's: its answer when this view handles it.
  std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);
  // A message of the run loop: true when it was the dialog keys' (Tab, Enter,
  // Esc, mnemonics) and is done.
  bool dialog_message(MSG& message);
  bool install_running() const { return !flow_.screen().can_close; }
  void take_focus();

 private:
  void lay_out();
  void render();
  void make_fonts();

  HWND window_;
  std::function<void()> changed_;
  SetupFlow flow_;
  std::optional<SetupStage> shown_stage_;
  HWND last_focus_ = nullptr;  // the control that had the focus when the window was left
  unsigned dpi_ = 0;
  win32::UniqueGdiObject<HFONT> font_;
  win32::UniqueGdiObject<HFONT> heading_font_;
};

}  // namespace slm::shell
