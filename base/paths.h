#pragma once
// Path rules on text. The Windows face follows Windows path rules (drive
// letters, UNC and "\\?\" prefixes, "\" and "/" as separators); the Linux face
// follows POSIX rules. Both are plain functions of the text, so either can be
// checked on any machine.

#include <optional>
#include <string>
#include <string_view>

namespace slm {

enum class PathStyle { windows, posix };

char preferred_separator(PathStyle style);

bool ends_with_separator(PathStyle style, std::string_view path);

// `base`, the preferred separator and `name`, joined as plain text with no look
// at what `base` ends in.
std::string join_plain(PathStyle style, std::string_view base, std::string_view name);

// `name` as one more component of `base`: a separator goes between them unless
// `base` is empty or already ends in one.
std::string join_component(PathStyle style, std::string_view base, std::string_view name);

// `path` without its last component, trailing separators ignored. A root, a
// bare drive ("C:") and the empty text have no parent; a single relative name
// has the empty parent.
std::optional<std::string_view> parent_path(PathStyle style, std::string_view path);

// The last component when it is a plain name: nothing for a root, a bare drive,
// the empty text or a path ending in "..".
std::optional<std::string_view> last_name(PathStyle style, std::string_view path);

// Whether `path` holds a NUL. The system reads a path only up to its first NUL,
// so such a text would name another entry than it says: it names none.
bool contains_nul(std::string_view path);

// Equal with ASCII letters compared without regard to case.
bool equals_ascii_ignoring_case(std::string_view a, std::string_view b);

}  // namespace slm
