#pragma once
// UTF-8 and UTF-16 conversions for text that crosses the system boundary. The
// program keeps its text in UTF-8 (JSON's encoding); Windows speaks UTF-16. A
// wchar_t string on Windows can be viewed as char16_t units with
// reinterpret_cast, since both are 16-bit code units there.

#include <optional>
#include <string>
#include <string_view>

namespace slm {

bool is_well_formed_utf8(std::string_view text);

// Strict: nothing when `units` hold an unpaired surrogate.
std::optional<std::string> utf8_from_utf16(std::u16string_view units);

// Lossy: every ill-formed code unit becomes U+FFFD.
std::string utf8_from_utf16_lossy(std::u16string_view units);

// Each ill-formed UTF-8 sequence becomes U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);
std::string utf8_lossy(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

// Decodes the code point at the start of `text` (which must not be empty) and
// says how many bytes it took; an ill-formed sequence gives U+FFFD and length 1.
struct DecodedCodePoint {
  char32_t code_point;
  std::size_t length;
  bool well_formed;
};
DecodedCodePoint decode_utf8(std::string_view text);

}  // namespace slm
