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
// so the definition has no fields for these. Nor for what only one face can
// say: on Windows the window can be minimised and closed but not maximised,
// and keeps the system's shadow (the styles of shell/win32/main_window.cpp);
// on Linux the window manager decides these for an undecorated window.
struct WindowDefinition {
  std::string_view page;
  int width;   // logical pixels, before the display's scaling
  int height;  // logical pixels
  bool resizable;
  bool decorations;
  Rgba background;
  bool skip_taskbar;
  bool zoom_hotkeys;
};

inline constexpr WindowDefinition kMainWindow{
    .page = "index.html",
    .width = 500,
    .height = 620,
    .resizable = false,
    .decorations = false,
    .background = {11, 11, 14, 255},
    .skip_taskbar = false,
    .zoom_hotkeys = false,
};

}  // namespace slm::config
