#pragma once
// Folders on the file system.

#include <windows.h>

#include <optional>
#include <string>

#include "base/native_path.h"
#include "base/result.h"

namespace slm::win32 {

// The attributes of the entry at `path`, links followed; nothing when it
// cannot be opened or queried. No access is asked for, so that entries in use
// by others can be asked about too.
std::optional<DWORD> followed_attributes(const NativePath& path);

// Whether `path` is a folder, links followed; a failed query counts as no.
bool is_folder(const NativePath& path);

// Whether `handle`, or the entry at `path` it was opened from, is a reparse
// point (a junction or a symbolic link). Both are asked: Wine opens through a
// link even when told not to, and shows the link only in the path's attributes.
bool is_reparse_point(HANDLE handle, const NativePath& path);

// Makes the folder `name` in the folder `parent`, or takes the plain folder
// there, through no link at either: `parent` is opened as itself and refused
// when it is a reparse point, and `name` is created or opened relative to that
// handle, never by a path that could be redirected in between, and refused
// when it is a reparse point (ERROR_CANT_ACCESS_FILE both) or no folder. No
// parent is made. Otherwise the system's error.
Result<void> make_folder_in(const NativePath& parent, const NativePath& name);

}  // namespace slm::win32
