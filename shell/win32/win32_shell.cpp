// The shell on Win32 + WebView2: start-up, the run loop and the exit request.
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "base/result.h"
#include "common/config.h"
#include "shell/shell.h"
#include "shell/shell_start.h"
#include "shell/win32/fail_fast.h"
#include "shell/win32/main_window.h"
#include "shell/win32/start_hooks.h"
#include "shell/win32/window_messages.h"
#include "win32/com.h"
#include "win32/system_library.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

// The window the run loop serves while it runs; exit requests are posted to it.
std::atomic<HWND> g_run_loop_window{nullptr};

// The taskbar groups the window under the program's own identity from the
// start. Without one, the runtime gives the window a generated identity once
// the view exists, after the window is shown, and its taskbar button regroups.
void set_taskbar_identity() {
  using SetIdentity = HRESULT(WINAPI*)(PCWSTR);
  auto set = win32::system_function<SetIdentity>(L"shell32.dll",
                                                 "SetCurrentProcessExplicitAppUserModelID");
  const std::wstring identity = win32::wide_from_utf8_lossy(config::kIdentifier);
  if (set != nullptr) tolerate(set(identity.c_str()), "only the taskbar's grouping depends on it");
}

int run_message_loop(MainWindow& window) {
  MSG message{};
  while (BOOL got = GetMessageW(&message, nullptr, 0, 0)) {
    if (got == -1) fail_fast(run_failure(describe_last_error()));
    if (window.dialog_message(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int run(Application app) {
  std::string key = make_bridge_key(kStartHooks);
  const win32::ComApartment com(COINIT_APARTMENTTHREADED);
  if (!com) fail_fast(run_failure("cannot initialise COM: " + describe_hresult(com.result())));
  int status = 0;
  set_taskbar_identity();  // before the window exists
  {
    MainWindow window(app, std::move(key));
    window.open();
    g_run_loop_window = window.handle();
    status = run_message_loop(window);
    g_run_loop_window = nullptr;
  }
  return status;
}

void request_exit() {
  HWND window = g_run_loop_window.load();
  if (window == nullptr) std::exit(0);  // the run loop is gone: end here, through the exit routine
  tolerate(PostMessageW(window, kExitRequest, 0, 0),
           "fails only when the window is gone already, and then the run loop is ending anyway");
}

}  // namespace slm::shell
