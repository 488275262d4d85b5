#pragma once
// UTF-8 (the program's text) to UTF-16 (the Windows API's) and back.

#include <windows.h>

#include <string>
#include <string_view>

namespace slm::shell {

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// Converts a string the callee allocated with CoTaskMemAlloc, and frees it.
std::string take_co_string(LPWSTR text);

}  // namespace slm::shell
