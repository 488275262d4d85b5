#include "shell/win32/dpi.h"

#include <shellscalingapi.h>

#include "base/result.h"
#include "shell/win32/window_geometry.h"
#include "win32/system_library.h"

namespace slm::shell {

unsigned monitor_dpi(HMONITOR monitor) {
  using GetDpi = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
  auto get_dpi = win32::system_function<GetDpi>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = kDefaultDpi;
  UINT y = kDefaultDpi;
  if (get_dpi == nullptr || FAILED(get_dpi(monitor, MDT_EFFECTIVE_DPI, &x, &y))) return kDefaultDpi;
  return x;
}

unsigned window_dpi(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  auto get_dpi = win32::system_function<GetDpi>(L"user32.dll", "GetDpiForWindow");
  UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
  return dpi != 0 ? dpi : monitor_dpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

void take_suggested_rect(HWND window, LPARAM suggested) {
  const RECT* rect = reinterpret_cast<const RECT*>(suggested);
  tolerate(SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left,
                        rect->bottom - rect->top, SWP_NOZORDER | SWP_NOACTIVATE),
           "the window then keeps its size until the next change of scaling");
}

LOGFONTW message_font(unsigned dpi) {
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  auto for_dpi = win32::system_function<ForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (for_dpi != nullptr && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
    return metrics.lfMessageFont;
  // The system's metrics are those of the primary monitor's scaling at sign-in.
  // Without them, the font stays all zeros: the system's default font.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
  HDC screen = GetDC(nullptr);
  int system_dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDefaultDpi;
  if (screen != nullptr)
    tolerate(ReleaseDC(nullptr, screen), "the screen's context is the system's own");
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), system_dpi);
  return metrics.lfMessageFont;
}

}  // namespace slm::shell
