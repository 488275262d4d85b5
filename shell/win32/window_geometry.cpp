#include "shell/win32/window_geometry.h"

#include <algorithm>

namespace slm::shell {

int scaled_pixels(int logical, unsigned dpi) {
  return static_cast<int>((static_cast<long long>(logical) * dpi + kDefaultDpi / 2) / kDefaultDpi);
}

Placement placed_window(const PixelRect& work_area, int logical_width, int logical_height,
                        unsigned dpi) {
  // The largest scale at which each side fits, rounded down: its size, rounded
  // to the nearest pixel, then fits too.
  auto fitting = [](int room, int logical) {
    return static_cast<unsigned>(std::max(room, 0) * static_cast<long long>(kDefaultDpi) /
                                 std::max(logical, 1));
  };
  const unsigned used = std::max(1u, std::min({dpi, fitting(work_area.width(), logical_width),
                                               fitting(work_area.height(), logical_height)}));
  const int width = scaled_pixels(logical_width, used);
  const int height = scaled_pixels(logical_height, used);
  const int left = work_area.left + (work_area.width() - width) / 2;
  const int top = work_area.top + (work_area.height() - height) / 2;
  return {{left, top, left + width, top + height}, used};
}

}  // namespace slm::shell
