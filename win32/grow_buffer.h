#pragma once
// The loop of the Win32 calls that fill a caller's buffer and, when it is too
// small, answer the size they need (GetEnvironmentVariableW, GetTempPathW,
// GetWindowsDirectoryW, RegQueryValueExW, RegGetValueW, ...).

#include <algorithm>
#include <cstddef>
#include <optional>

namespace slm::win32 {

// Calls `fill(buffer)` until what it writes fits. `fill` answers the size the
// result has (at most buffer.size(): the buffer is cut to it and that is the
// end), or the size it needs (more than buffer.size(): the buffer grows to it
// and `fill` is called again, so no size is asked with twice), or nothing
// when the call failed (false, the buffer as it is; nothing is called after
// `fill`, so the thread's last error is the call's).
template <class Buffer, class Fill>
bool grow_until_fits(Buffer& buffer, Fill fill) {
  for (;;) {
    const std::optional<std::size_t> size = fill(buffer);
    if (!size) return false;
    if (*size <= buffer.size()) {
      buffer.resize(*size);
      return true;
    }
    buffer.resize(*size);
  }
}

// The answer of a call that returns the length of the text it wrote
// (terminator excluded) when `capacity` units were enough, else the size it
// needs (terminator included), and 0 when it failed: the answer for
// grow_until_fits. A length equal to `capacity`, which these calls never
// answer, asks for one unit more.
inline std::optional<std::size_t> text_length_answer(unsigned long length, std::size_t capacity) {
  if (length == 0) return std::nullopt;
  if (length < capacity) return length;
  return std::max<std::size_t>(length, capacity + 1);
}

}  // namespace slm::win32
