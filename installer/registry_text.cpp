#include "installer/registry_text.h"

#include "base/unicode.h"

namespace slm {

namespace {

// The code point that ends `text` (not empty, well-formed UTF-8) and its length.
DecodedCodePoint last_code_point(std::string_view text) {
  // Steps back over at most three continuation bytes to find the lead byte, then decodes forwards
  // from there.
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  DecodedCodePoint decoded = decode_utf8(text.substr(start));
  // The decoded length must reach the end exactly: "a" followed by a stray 0x80 decodes as "a"
  // with length 1 of 2, and is reported ill-formed.
  if (start + decoded.length != text.size()) return {0xFFFD, 1, false};
  return decoded;
}

}  // namespace

std::optional<std::string> decode_registry_string(std::uint32_t type,
                                                  std::span<const std::uint8_t> data) {
  if (type != kRegSz && type != kRegExpandSz && type != kRegMultiSz) return std::nullopt;
  std::u16string units(data.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  std::string text = utf8_from_utf16_lossy(units);
  // Trailing NULs are already gone, so the terminators leave no line feeds: "a", NUL, "b", NUL,
  // NUL becomes "a", line feed, "b". In the other types an inner NUL stays.
  if (type == kRegMultiSz)
    for (char& c : text)
      if (c == '\0') c = '\n';
  return text;
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    DecodedCodePoint first = decode_utf8(text);
    if (!first.well_formed || !is_white_space(first.code_point)) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    DecodedCodePoint last = last_code_point(text);
    if (!last.well_formed || !is_white_space(last.code_point)) break;
    text.remove_suffix(last.length);
  }
  return text;
}

std::string_view clean_install_location(std::string_view text) {
  // Outer white space goes first, as it would hide the quotes; the second trim removes what stood
  // just inside them.
  text = trim_white_space(text);
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return trim_white_space(text);
}

}  // namespace slm
