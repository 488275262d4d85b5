#pragma once
// A path in the system's own form: UTF-16 units with "\" between names on
// Windows, bytes with "/" on POSIX. Which one is the face's NativeChar and
// kNativePathStyle, chosen by base/CMakeLists.txt (native_form.h, made
// at configure time). Page text becomes a path through from_utf8, with the
// project's own conversions; the path only joins names and names its parent,
// by the rules of paths.h, and hands its units to the system calls.

#include <optional>
#include <string>
#include <string_view>

#include "base/native_form.h"
#include "base/paths.h"

namespace slm {

class NativePath {
 public:
  using value_type = NativeChar;
  using string_type = std::basic_string<NativeChar>;

  NativePath() = default;
  explicit NativePath(string_type native) : native_(std::move(native)) {}

  // UTF-8 text in the system's form. Windows: each ill-formed UTF-8 sequence
  // becomes U+FFFD (utf16_from_utf8). POSIX: the bytes unchanged.
  static NativePath from_utf8(std::string_view text);

  const string_type& native() const { return native_; }
  const NativeChar* c_str() const { return native_.c_str(); }
  bool empty() const { return native_.empty(); }

  // `name` as one more component: the separator goes between them unless this
  // path is empty or already ends in a separator (join_component).
  NativePath operator/(const NativePath& name) const;

  // The path without its last component (parent_path): nothing for a root, a
  // bare drive or the empty path.
  std::optional<NativePath> parent() const;

  friend bool operator==(const NativePath&, const NativePath&) = default;

 private:
  string_type native_;
};

}  // namespace slm
