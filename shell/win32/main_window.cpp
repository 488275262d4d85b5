#include "shell/win32/main_window.h"

#include <dwmapi.h>
#include <windowsx.h>

#include "base/result.h"
#include "common/config.h"
#include "shell/webview_rules/profile_location.h"
#include "shell/win32/desktop_account.h"
#include "shell/win32/dpi.h"
#include "shell/win32/fail_fast.h"
#include "shell/win32/resource_ids.h"
#include "shell/win32/window_geometry.h"
#include "shell/win32/window_messages.h"
#include "win32/system_library.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

constexpr wchar_t kClassName[] = L"slm-main-window";

// A caption and a system menu give the window the system's shadow, a taskbar
// button that minimises and restores it, and the system's close command; the
// caption itself is removed in WM_NCCALCSIZE. No sizing frame and no maximise
// box: the window keeps its size.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = WS_EX_APPWINDOW;  // in the taskbar
constexpr const config::WindowDefinition& kDefinition = config::kMainWindow;
// WM_SYSCOMMAND's wParam names the command in all but its low four bits, which
// the system uses internally.
constexpr WPARAM kSystemCommandBits = 0xFFF0;
// The page's top bar, in logical pixels: its mark, its drag region and its ✕.
constexpr int kTopStripHeight = 44;
// How often it is looked again, while a log-off or shutdown waits, whether the
// install has ended.
constexpr UINT kInstallEndCheckMs = 1000;
static_assert(!kDefinition.resizable && !kDefinition.decorations && !kDefinition.skip_taskbar,
              "the styles above are those of this window definition");

HICON load_icon(HINSTANCE instance, int size) {
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(SLM_ICON_GROUP), IMAGE_ICON, size, size, LR_SHARED));
}

void register_class(HINSTANCE instance, HBRUSH background, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = kClassName;
  // The window's own icon is the 16-pixel image; the taskbar and the task
  // switcher take the large one from the same icon group.
  window_class.hIconSm = load_icon(instance, 16);
  window_class.hIcon = load_icon(instance, GetSystemMetrics(SM_CXICON));
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    // Building the application failed, not the window itself: a run failure.
    fail_fast(run_failure("cannot register the window class: " + describe_last_error()));
}

// The frame removed in WM_NCCALCSIZE stays with the compositor, which keeps
// drawing the shadow as long as a sliver of it reaches into the client area.
void keep_shadow(HWND window) {
  using ExtendFrame = HRESULT(WINAPI*)(HWND, const MARGINS*);
  auto extend = win32::system_function<ExtendFrame>(L"dwmapi.dll", "DwmExtendFrameIntoClientArea");
  MARGINS sliver{0, 0, 1, 0};
  if (extend != nullptr)
    tolerate(extend(window, &sliver), "without composition (Wine) there is no shadow to keep");
}

// A press on the page's drag region becomes a move of the window by the
// system, as if the press had been on a caption. The page reports the press
// asynchronously: a button that is up again by now starts nothing.
void start_move(HWND window) {
  int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if ((GetAsyncKeyState(primary) & 0x8000) == 0) return;
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return;  // nowhere to start a move from
  tolerate(ReleaseCapture(), "the view may hold no capture to release");
  SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace

MainWindow::MainWindow(Application& app, std::string key) : app_(app), key_(std::move(key)) {}

// The window goes first, then its class, which holds the brush, then the
// brush (main_window.h declares them in the reverse order).
MainWindow::~MainWindow() = default;

void MainWindow::open() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const config::Rgba& colour = kDefinition.background;
  background_.reset(CreateSolidBrush(RGB(colour.red, colour.green, colour.blue)));
  register_class(instance, background_.get(), procedure);
  class_.reset(kClassName);

  std::wstring title = win32::wide_from_utf8_lossy(config::kProductName);
  // The procedure learns of `this` and sets `window_` while the window is created.
  if (CreateWindowExW(kExtendedStyle, kClassName, title.c_str(), kStyle, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                      this) == nullptr)
    // The window itself could not be created: a setup failure, unlike the class above.
    fail_fast(setup_failure("cannot create the window: " + describe_last_error()));
  keep_shadow(window_.get());
  place_on_monitor();
  ShowWindow(window_.get(), SW_SHOW);  // answers whether it was visible before, not a failure
  tolerate(SetForegroundWindow(window_.get()),
           "the system may keep the foreground for the program in use, and then flashes the "
           "window's taskbar button instead");
  tolerate(UpdateWindow(window_.get()), "it only paints early; WM_PAINT comes anyway");
  if (const std::optional<std::string> sid = process_account_sid(); sid && is_local_system(*sid)) {
    post_web_view_unavailable(window_.get(),
                              "the Microsoft Edge WebView2 Runtime does not run under the "
                              "LocalSystem account, which this setup runs as");
    return;
  }
  // Without this message no web view would ever be made.
  if (!PostMessageW(window_.get(), kCreateWebView, 0, 0))
    check_setup(last_error_result(), "cannot create the web view");
}

bool MainWindow::dialog_message(MSG& message) {
  return native_ && native_->dialog_message(message);
}

bool MainWindow::install_running() const {
  return native_ ? native_->install_running() : web_view_->install_running().has_value();
}

// The window changes its face once: an install the page started goes on, and
// the native window shows it running until its outcome comes.
void MainWindow::show_native_window(const std::string& reason) {
  if (native_) return;
  web_view_->close();
  native_ = std::make_unique<NativeSetupWindow>(
      window_.get(), web_view_->handler_without_page(),
      [this] { shutdown_block_.hold(window_.get(), install_running()); });
  if (!native_->open(reason, web_view_->install_running()))
    fail_fast(setup_failure(reason.empty() ? "cannot show the setup window" : reason));
}

// The system put the new window on the monitor it starts programs on; there it
// gets its size for that monitor's scaling, centred in the part the taskbar
// leaves free, and smaller where that part is too small, its page zoomed out
// to keep its layout.
void MainWindow::place_on_monitor() {
  HMONITOR monitor = MonitorFromWindow(window_.get(), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  tolerate(GetMonitorInfoW(monitor, &info),
           "the monitor MonitorFromWindow gives (the nearest, never none) has its information");
  const RECT& area = info.rcWork;
  const unsigned dpi = monitor_dpi(monitor);
  const Placement placed = placed_window({area.left, area.top, area.right, area.bottom},
                                         kDefinition.width, kDefinition.height, dpi);
  web_view_->set_zoom(static_cast<double>(placed.dpi) / dpi);
  top_strip_ = scaled_pixels(kTopStripHeight, placed.dpi);
  const PixelRect& window = placed.window;
  tolerate(SetWindowPos(window_.get(), nullptr, window.left, window.top, window.width(),
                        window.height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED),
           "the window then keeps the place and size it was created with");
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_.reset(window);
    set_fatal_message_owner(window);
    self->web_view_ = std::make_unique<WebView>(window, self->app_, self->key_);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (native_)
    if (std::optional<LRESULT> answer = native_->handle(message, wparam, lparam)) return *answer;
  switch (message) {
    case kWebViewUnavailable: {
      std::unique_ptr<std::string> reason(reinterpret_cast<std::string*>(lparam));
      show_native_window(*reason);
      return 0;
    }
    // Alt+F4 and the taskbar's Close; the page's own close is the quit command.
    case WM_CLOSE:
      if (install_running()) return 0;
      break;
    case WM_QUERYENDSESSION:
      if (!install_running()) return TRUE;
      shutdown_block_.hold(window_.get(), true);
      tolerate(SetTimer(window_.get(), kInstallEndTimer, kInstallEndCheckMs, nullptr),
               "without it the reason stays until the window goes");
      return FALSE;
    case WM_NCCALCSIZE:
      if (wparam == TRUE) return 0;  // the whole window is client area: no caption, no frame
      break;
    case WM_SYSCOMMAND:
      if ((wparam & kSystemCommandBits) == SC_MAXIMIZE || (wparam & kSystemCommandBits) == SC_SIZE)
        return 0;
      break;
    case WM_DPICHANGED:
      take_suggested_rect(window_.get(), lparam);
      return 0;
    case WM_SIZE: {
      web_view_->set_visible(wparam != SIZE_MINIMIZED);
      RECT client{};
      tolerate(GetClientRect(window_.get(), &client),
               "it fails only for a window that is gone, whose view is gone with it");
      web_view_->fit(client);
      return 0;
    }
    case WM_MOVE:
      web_view_->window_moved();
      return 0;
    case WM_SETFOCUS:
      web_view_->take_focus();
      return 0;
    // Coming back to an active window, the system gives the focus back to the
    // child that had it, not to this window: the view is told itself. Before
    // the view exists the system's handling gives the window the focus.
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0 && web_view_->take_focus()) return 0;
      break;
    case kCreateWebView:
      web_view_->start();
      return 0;
    case WM_TIMER:
      if (wparam == kInstallEndTimer) {
        if (install_running()) return 0;
        shutdown_block_.hold(window_.get(), false);
        tolerate(KillTimer(window_.get(), kInstallEndTimer), "the timer is this window's own");
        return 0;
      }
      if (web_view_->timer(wparam)) return 0;
      break;
    // Until the page has loaded, the window's top strip, where the page's bar
    // will be, moves it as a caption would. The native window has a caption.
    case WM_NCHITTEST:
      if (!native_ && !web_view_->page_shown()) {
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        RECT window{};
        if (GetWindowRect(window_.get(), &window) && point.y - window.top < top_strip_)
          return HTCAPTION;
      }
      break;
    case kRestartWebView:
      web_view_->restart();
      return 0;
    case kRunOnWindowThread: {
      std::unique_ptr<WindowTask> task(reinterpret_cast<WindowTask*>(lparam));
      (*task)();
      return 0;
    }
    case kStartMove:
      start_move(window_.get());
      return 0;
    case kExitRequest:
      tolerate(DestroyWindow(window_.get()),
               "only the window's own thread may destroy it, and this is it");
      return 0;
    case WM_DESTROY:
      web_view_->close();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND window = window_.release();  // gone: nothing left to destroy
      set_fatal_message_owner(nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wparam, lparam);
    }
  }
  return DefWindowProcW(window_.get(), message, wparam, lparam);
}

}  // namespace slm::shell
