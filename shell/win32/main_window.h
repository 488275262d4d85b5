#pragma once
// The program's one window: frameless with the system's drop shadow, fixed in
// size, centred in its monitor's work area, hosting the web view; or, when the
// web view cannot be had, the native setup window in its place. One window for
// both, so that the taskbar button, the run loop's window that exit requests
// and answers are posted to, and the owner of a fatal message stay the same.

#include <windows.h>

#include <memory>
#include <string>

#include "shell/shell.h"
#include "shell/win32/native_setup_window.h"
#include "shell/win32/shutdown_block.h"
#include "shell/win32/web_view.h"
#include "win32/handles.h"

namespace slm::shell {

class MainWindow {
 public:
  MainWindow(Application& app, std::string key);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window and queues the web view's creation for the run loop.
  // Fatal on failure.
  void open();
  HWND handle() const { return window_.get(); }
  // The run loop's dialog keys, for the native setup window only: true when
  // `message` was one and is done.
  bool dialog_message(MSG& message);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void place_on_monitor();
  void show_native_window(const std::string& reason);
  bool install_running() const;

  Application& app_;
  std::string key_;
  int top_strip_ = 0;  // the height that moves the window until the page has loaded
  std::unique_ptr<WebView> web_view_;
  std::unique_ptr<NativeSetupWindow> native_;
  ShutdownBlock shutdown_block_;
  // Last, so that they go first: the window while all above still serve its
  // last messages, then its class, then the brush the class paints with.
  win32::UniqueGdiObject<HBRUSH> background_;
  win32::UniqueWindowClass class_;
  win32::UniqueWindow window_;
};

}  // namespace slm::shell
