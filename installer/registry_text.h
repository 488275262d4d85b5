#pragma once
// How the uninstall entry's values become text: the registry-string decoding
// and the cleaning of the recorded install location.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace slm {

// Registry value types, by the system's numbers.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// The text of a string value: only REG_SZ, REG_EXPAND_SZ (never expanded) and
// REG_MULTI_SZ are text. The data is UTF-16LE: an odd last byte is ignored,
// ill-formed units become U+FFFD, trailing NULs go, and in a multi-string the
// NULs between the strings become line feeds.
std::optional<std::string> decode_registry_string(std::uint32_t type,
                                                  std::span<const std::uint8_t> data);

// Unicode White_Space.
bool is_white_space(char32_t code_point);

std::string_view trim_white_space(std::string_view text);

// White space off both ends, then every double quote at either end, then white
// space again. Quotes and spaces inside, a trailing backslash and letter case
// stay.
std::string_view clean_install_location(std::string_view text);

}  // namespace slm
