#pragma once
// The program's constant configuration, fixed when the program is built.
// Nothing here can be changed at run time. The program's identity is written in
// common/product.json, which the Windows resources and tools/sign read too;
// CMake writes what the code reads of it (kProductName, kIdentifier) into
// common/product.h.

#include <cstdint>
#include <string_view>

#include "common/product.h"

namespace slm::config {

// The page's own origin: http://<kOriginHost>/ on Windows, slm://<kOriginHost>/
// on Linux (the GTK shell's own scheme).
inline constexpr std::string_view kOriginHost = "saltmarsh.localhost";

struct Rgba {
  std::uint8_t red, green, blue, alpha;
};

// The window always opens centred on its monitor, shown and in front, and its
// web view never has browser extensions: both shells do so unconditionally,
// so the definition has no fields for these.
struct WindowDefinition {
  std::string_view page;
  int width;   // logical pixels, before the display's scaling
  int height;  // logical pixels
  bool resizable;
  bool maximizable;
  bool minimizable;
  bool closable;
  bool decorations;
  bool shadow;
  Rgba background;
  bool skip_taskbar;
  bool zoom_hotkeys;
};

inline constexpr WindowDefinition kMainWindow{
    .page = "index.html",
    .width = 500,
    .height = 620,
    .resizable = false,
    .maximizable = false,
    .minimizable = true,
    .closable = true,
    .decorations = false,
    .shadow = true,
    .background = {11, 11, 14, 255},
    .skip_taskbar = false,
    .zoom_hotkeys = false,
};

}  // namespace slm::config
