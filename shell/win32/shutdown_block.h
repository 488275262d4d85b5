#pragma once
// While an install runs, a log-off or shutdown is asked to wait: the window
// names the install as its reason (ShutdownBlockReasonCreate), and answers
// WM_QUERYENDSESSION with FALSE. Called on the window's own thread.

#include <windows.h>

namespace slm::shell {

class ShutdownBlock {
 public:
  // Creates or removes the window's reason to match `install_running`.
  void hold(HWND window, bool install_running);

 private:
  bool held_ = false;
};

}  // namespace slm::shell
