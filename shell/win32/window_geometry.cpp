#include "shell/win32/window_geometry.h"

namespace slm::shell {

int scaled_pixels(int logical, unsigned dpi) {
  return static_cast<int>((static_cast<long long>(logical) * dpi + kDefaultDpi / 2) / kDefaultDpi);
}

PixelRect centred_window(const PixelRect& monitor, int logical_width, int logical_height,
                         unsigned dpi) {
  int width = scaled_pixels(logical_width, dpi);
  int height = scaled_pixels(logical_height, dpi);
  int left = monitor.left + (monitor.width() - width) / 2;
  int top = monitor.top + (monitor.height() - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace slm::shell
