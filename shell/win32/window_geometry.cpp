#include "shell/win32/window_geometry.h"

namespace slm::shell {

namespace {

// Rounded to the nearest pixel, as the system scales sizes.
int scaled(int logical, unsigned dpi) {
  return static_cast<int>((static_cast<long long>(logical) * dpi + kDefaultDpi / 2) / kDefaultDpi);
}

}  // namespace

PixelRect centred_window(const PixelRect& monitor, int logical_width, int logical_height,
                         unsigned dpi) {
  int width = scaled(logical_width, dpi);
  int height = scaled(logical_height, dpi);
  int left = monitor.left + (monitor.width() - width) / 2;
  int top = monitor.top + (monitor.height() - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace slm::shell
