#pragma once
// The program's UTF-8 text as the Windows API's UTF-16, and back.

#include <optional>
#include <string>
#include <string_view>

namespace slm::win32 {

// Each ill-formed UTF-8 sequence becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// Nothing when `text` holds an unpaired surrogate.
std::optional<std::string> utf8_from_wide(std::wstring_view text);

}  // namespace slm::win32
