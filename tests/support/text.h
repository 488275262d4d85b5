#pragma once
// Text in tests: lines of a program's output or record, and the UTF-16LE
// bytes the registry holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slm::test {

// The lines of `text`, each ended by "\n" or "\r\n"; a last line without an
// end counts too.
std::vector<std::string> lines_of(const std::string& text);

// UTF-16LE bytes of `units`.
std::vector<std::uint8_t> utf16le(std::u16string_view units);
// UTF-16LE bytes of ASCII text, each char one code unit.
std::vector<std::uint8_t> utf16le(std::string_view ascii);

}  // namespace slm::test
