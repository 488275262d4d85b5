/*
 * Splits text into lines and turns UTF-16 units into bytes, low byte first.
 */
#include "tests/support/text.h"

namespace slm::test {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // For "a\r\n", end is 2 and the length 2 - 0 - 1 = 1. The end > start check keeps an empty line
  // from looking back past its own start.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start - (end > start && text[end - 1] == '\r')));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::uint8_t> utf16le(std::u16string_view units) {
  std::vector<std::uint8_t> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

std::vector<std::uint8_t> utf16le(std::string_view ascii) {
  std::u16string units;
  for (char c : ascii) units.push_back(static_cast<unsigned char>(c));
  return utf16le(units);
}

}  // namespace slm::test
