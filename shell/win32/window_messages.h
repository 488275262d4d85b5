#pragma once
// The main window's own messages. Other threads reach the window thread only
// through these, posted to the window.

#include <windows.h>

namespace slm::shell {

enum WindowMessage : UINT {
  kCreateWebView = WM_APP,  // the run loop is ready, or a failed creation is tried again
  kRunOnWindowThread,       // lParam: WindowTask* (an answer on its way), owned by the message
  kRestartWebView,          // the browser's process ended: make the web view anew
  kExitRequest,             // end the run loop with status 0
  kStartMove,               // a press on the page's drag region
};

}  // namespace slm::shell
