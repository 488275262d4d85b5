#pragma once
// Fatal failures on Windows: fail_fast (shell/fatal.h) writes the message to
// standard error, which nobody sees of a program without a console, and shows
// it to the person in a message box; once that is dismissed the process ends
// at once through the system's fail-fast service, without clean-up.

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/fatal.h"

namespace slm::shell {

// The same without the message box, for a failure before the DLL search is
// safe: the box would load theme and other DLLs through that search.
[[noreturn]] void fail_fast_without_box(std::string_view message);

// The window that owns the message box of a fatal failure while it exists;
// null when there is none.
void set_fatal_message_owner(HWND window);

// "<system message> (0x80070002)".
std::string describe_hresult(HRESULT result);
std::string describe_last_error();

// The calling thread's last error as an HRESULT. A failed call that left no
// error gives E_FAIL: a failure never reads as success.
HRESULT last_error_result();

// Fails fast with "Failed to setup app: <step>: <description>" unless `result`
// succeeded: the window or its web view could not be created.
void check_setup(HRESULT result, std::string_view step);

}  // namespace slm::shell
