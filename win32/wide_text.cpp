#include "win32/wide_text.h"

#include "base/unicode.h"

namespace slm::win32 {

// The cast in units_of keeps the element count, which holds only while both types have one size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

std::u16string_view units_of(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<std::string> utf8_from_wide(std::wstring_view text) {
  return utf8_from_utf16(units_of(text));
}

std::wstring wide_from_utf8_lossy(std::string_view text) {
  const std::u16string units = utf16_from_utf8(text);
  return std::wstring(units.begin(), units.end());
}

std::string utf8_from_wide_lossy(std::wstring_view text) {
  return utf8_from_utf16_lossy(units_of(text));
}

}  // namespace slm::win32
