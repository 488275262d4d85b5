#pragma once
// The scaling of a monitor or window, and the system's font at a scaling. The
// functions that answer them per monitor are missing before Windows 10 1607
// (and some in Wine): each falls back to what older systems answer.

#include <windows.h>

namespace slm::shell {

unsigned monitor_dpi(HMONITOR monitor);
unsigned window_dpi(HWND window);

// Gives `window` the place and size that WM_DPICHANGED suggests (its lParam)
// for the new scaling.
void take_suggested_rect(HWND window, LPARAM suggested);

// The font the system uses for messages and dialogs, at `dpi`.
LOGFONTW message_font(unsigned dpi);

}  // namespace slm::shell
