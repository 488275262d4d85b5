#pragma once
// The main window's own messages. Other threads reach the window thread only
// through these, posted to the window.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace slm::shell {

enum WindowMessage : UINT {
  kCreateWebView = WM_APP,  // the run loop is ready, or a failed creation is tried again
  kRunOnWindowThread,       // lParam: WindowTask* (an answer on its way), owned by the message
  kRestartWebView,          // the browser's process ended: make the web view anew
  kExitRequest,             // end the run loop with status 0
  kStartMove,               // a press on the page's drag region
  // The web view gave up: lParam is a std::string* (owned by the message) with
  // the reason in plain words for the person, "" when none is known.
  kWebViewUnavailable,
};

// The web view's timers on the main window (WM_TIMER's wParam).
enum WindowTimer : UINT_PTR {
  kRetryCreationTimer = 1,  // the next try of a failed creation
  kPageLoadTimer,           // the bound on the page's first load
  kBrowserExitTimer,        // the bound on the wait for the ended browser's release
  kInstallEndTimer,         // while a log-off waits: whether the install has ended
};

// Hands `task` to the window thread through kRunOnWindowThread; dropped unrun
// when the window is gone.
inline void post_window_task(HWND window, std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  if (PostMessageW(window, kRunOnWindowThread, 0, reinterpret_cast<LPARAM>(owned.get())))
    owned.release();  // the window thread owns it now, or drops it unrun if it closes first
}

// post_window_task as a callable, for the page-call route and the native
// setup window. (A named type, not a lambda: the name std::function keeps of
// it is short.)
struct PostToWindow {
  HWND window;
  void operator()(std::function<void()> task) const { post_window_task(window, std::move(task)); }
};

// Tells the window that the web view cannot be had, for `reason`.
inline void post_web_view_unavailable(HWND window, std::string reason) {
  auto owned = std::make_unique<std::string>(std::move(reason));
  if (PostMessageW(window, kWebViewUnavailable, 0, reinterpret_cast<LPARAM>(owned.get())))
    owned.release();
}

}  // namespace slm::shell
