#pragma once
// Where the window goes: its fixed logical size scaled to the monitor's DPI and
// centred on the monitor.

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

// `logical` pixels at `dpi`, rounded to the nearest pixel as the system scales sizes.
int scaled_pixels(int logical, unsigned dpi);

// The window's rectangle in physical pixels for `logical_width` ×
// `logical_height` logical pixels on `monitor`, whose scaling is `dpi`.
PixelRect centred_window(const PixelRect& monitor, int logical_width, int logical_height,
                         unsigned dpi);

}  // namespace slm::shell
