#pragma once
// Where the window goes: its fixed logical size scaled to the monitor's DPI,
// inside the monitor's work area (without the taskbar) and centred there; on a
// work area too small for that, at the largest scale that fits.

namespace slm::shell {

struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

inline constexpr unsigned kDefaultDpi = 96;  // 100 % scaling

struct Placement {
  PixelRect window;  // in physical pixels
  unsigned dpi;      // the scale it has: the monitor's, or less where that did not fit
  bool operator==(const Placement&) const = default;
};

// The window of `logical_width` × `logical_height` logical pixels on a
// monitor whose scaling is `dpi` and whose work area is `work_area`.
Placement placed_window(const PixelRect& work_area, int logical_width, int logical_height,
                        unsigned dpi);

// `logical` pixels at `dpi`, rounded to the nearest, as the system scales sizes.
int scaled_pixels(int logical, unsigned dpi);

}  // namespace slm::shell
