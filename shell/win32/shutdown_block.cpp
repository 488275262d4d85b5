#include "shell/win32/shutdown_block.h"

#include <string>

#include "base/result.h"
#include "common/config.h"
#include "win32/wide_text.h"

namespace slm::shell {

void ShutdownBlock::hold(HWND window, bool install_running) {
  if (install_running == held_) return;
  if (install_running) {
    const std::wstring reason =
        win32::wide_from_utf8_lossy(std::string(config::kProductName) + " is installing.");
    held_ = ShutdownBlockReasonCreate(window, reason.c_str()) != FALSE;
  } else {
    tolerate(ShutdownBlockReasonDestroy(window),
             "it fails only for a window of another thread, and this is the window's own");
    held_ = false;
  }
}

}  // namespace slm::shell
