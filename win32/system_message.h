#pragma once
// The system's text for an error code: FormatMessageW, the one lookup of the
// Windows face's messages, for the back end's error texts and the shell's
// fatal messages alike.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/error_description.h"

namespace slm::win32 {

// FormatMessageW's text for `code` from the system's table (language 0,
// inserts left as they are), as the system wrote it (a line break at its
// end). Nothing when the system has no text for it; the thread's last error
// then says why, as FormatMessageW left it.
std::optional<std::wstring> system_message_text(DWORD code);

// The message as base/error_description.h shapes it: the text in UTF-8, or
// why there is none (FormatMessageW's error, or text that is not well-formed
// UTF-16).
SystemMessage system_message(std::int32_t code);

}  // namespace slm::win32
