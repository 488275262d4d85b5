#pragma once
// The program's text (UTF-8) as the Windows API's (UTF-16), and back, written
// over the portable conversions of base/unicode.h. wchar_t and char16_t
// are both UTF-16 code units on Windows.
//
// Text read back from the system is converted strictly: ill-formed text gives
// nothing. The lossy variants put U+FFFD in place of what is ill-formed; they
// are for text that is shown or handed on whatever it holds (messages, the
// page's strings, names the program itself wrote). UTF-8 reaches the system
// only through the lossy one: the program's UTF-8 is well-formed already (the
// JSON reader and the system readers check it).

#include <optional>
#include <string>
#include <string_view>

namespace slm::win32 {

// Nothing when `text` holds an unpaired surrogate.
std::optional<std::string> utf8_from_wide(std::wstring_view text);

// Each ill-formed UTF-8 sequence becomes U+FFFD.
std::wstring wide_from_utf8_lossy(std::string_view text);

// Each unpaired surrogate becomes U+FFFD.
std::string utf8_from_wide_lossy(std::wstring_view text);

}  // namespace slm::win32
