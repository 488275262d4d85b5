#pragma once
// The program's one window: frameless with the system's drop shadow, fixed in
// size, centred in its monitor's work area, hosting the web view.

#include <windows.h>

#include <memory>
#include <string>

#include "shell/shell.h"
#include "shell/win32/web_view.h"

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
  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void place_on_monitor();

  Application& app_;
  std::string key_;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  int top_strip_ = 0;  // the height that moves the window until the page has loaded
  std::unique_ptr<WebView> web_view_;
};

}  // namespace slm::shell
