#include "base/native_path.h"

#include <cstdint>

#include "base/unicode.h"

namespace slm {

namespace {

// Both forms are compiled on every face; the face's NativeChar picks one
// (hence [[maybe_unused]]).
[[maybe_unused]] std::string native_from_utf8(std::string_view text, const char*) {
  return std::string(text);
}

[[maybe_unused]] std::wstring native_from_utf8(std::string_view text, const wchar_t*) {
  const std::u16string units = utf16_from_utf8(text);
  return std::wstring(units.begin(), units.end());
}

// The path rules of paths.h look only at ASCII characters (separators, ":",
// "?", ".", drive letters), and a parent is always a leading part of the path.
// So the rules are asked about the path with every other unit as "_", and the
// answer's length cut from the path itself.
[[maybe_unused]] std::string ascii_shape(const std::string& native) {
  return native;
}

[[maybe_unused]] std::string ascii_shape(const std::wstring& native) {
  std::string shape(native.size(), '_');
  for (std::size_t i = 0; i < native.size(); ++i)
    if (static_cast<std::uint32_t>(native[i]) < 0x80) shape[i] = static_cast<char>(native[i]);
  return shape;
}

}  // namespace

NativePath NativePath::from_utf8(std::string_view text) {
  return NativePath(native_from_utf8(text, static_cast<const NativeChar*>(nullptr)));
}

NativePath NativePath::operator/(const NativePath& name) const {
  const std::string shape = ascii_shape(native_);
  string_type joined = native_;
  if (!joined.empty() && !ends_with_separator(kNativePathStyle, shape))
    joined += static_cast<NativeChar>(preferred_separator(kNativePathStyle));
  joined += name.native_;
  return NativePath(std::move(joined));
}

std::optional<NativePath> NativePath::parent() const {
  const std::string shape = ascii_shape(native_);
  const std::optional<std::string_view> parent = parent_path(kNativePathStyle, shape);
  if (!parent) return std::nullopt;
  return NativePath(native_.substr(0, parent->size()));
}

}  // namespace slm
