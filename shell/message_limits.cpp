/*
 * Scans the raw bytes once, tracking only bracket depth and string state, and stops at the first
 * excess.
 */
#include "shell/message_limits.h"

namespace slm::shell {

bool within_message_limits(std::string_view text) {
  if (text.size() > kMaxMessageBytes) return false;
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Depth 64 passes; a 65th open bracket fails.
      if (++depth > kMaxMessageDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace slm::shell
