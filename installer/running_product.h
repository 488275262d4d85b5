#pragma once
// Whether the product is running from the folder an install would replace:
// the programs that run from inside the install directory, at any depth,
// found by their executables' paths. An update that replaced the files of a
// running product would fail halfway (or ask behind the window), so `install`
// stops first and says which program to close. Nothing is ever ended here.

#include <string>
#include <string_view>

#include "base/paths.h"

namespace slm {

// Whether the file `image` (a full path) lies inside the folder `dir`, at any
// depth, by the style's rules. Windows: ASCII letters in either case, "\" and
// "/" alike, "\\?\C:\" read as "C:\", runs of separators and "." as one.
// POSIX: bytes as they are, runs of "/" and "." as one.
//
// Only the product's own folder is looked into: nothing lies inside an empty,
// relative or drive-relative `dir`, a root, a share, or one with a ".." (the
// system's image paths are resolved; a folder written with ".." is left alone
// rather than resolved by other rules than the system's).
bool lies_inside(PathStyle style, std::string_view image, std::string_view dir);

// The file name of the first of `images` (full paths, each followed by a
// NUL) that lies inside `dir`; empty when none does.
std::string_view program_running_in(PathStyle style, std::string_view images, std::string_view dir);

}  // namespace slm
