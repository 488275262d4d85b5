#pragma once
// The main window's own messages. Other threads reach the window thread only
// through these, posted to the window.

#include <windows.h>

namespace slm::shell {

enum WindowMessage : UINT {
  kCreateWebView = WM_APP,  // the run loop is ready: create the web view
  kDeliverAnswer,           // lParam: std::string*, an answer's JSON text, owned by the message
  kExitRequest,             // end the run loop with status 0
  kStartMove,               // a press on the page's drag region
};

}  // namespace slm::shell
