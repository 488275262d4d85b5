#pragma once
// The system's text for an error code.

#include <windows.h>

#include <optional>
#include <string>

namespace slm::win32 {

// FormatMessageW's text for `code` from the system's table (language 0,
// inserts left as they are), without the line break and spaces it ends with.
// Nothing when the system has no text for it; the thread's last error then
// says why, as FormatMessageW left it.
std::optional<std::wstring> system_message_text(DWORD code);

}  // namespace slm::win32
