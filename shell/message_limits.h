#pragma once
// Limits on a JSON message that another program or a page's script may send:
// checked on the raw text, before it is parsed or copied, so that neither its
// size nor its nesting can exhaust memory or the stack. (Copying or writing a
// JSON value recurses once per level, on a window thread whose stack is small
// on Windows.)

#include <cstddef>
#include <string_view>

namespace slm::shell {

inline constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;
inline constexpr int kMaxMessageDepth = 64;

// Whether `text` is at most kMaxMessageBytes long and nests arrays and objects
// at most kMaxMessageDepth deep (brackets inside strings do not count). Says
// nothing about whether it is valid JSON.
bool within_message_limits(std::string_view text);

}  // namespace slm::shell
