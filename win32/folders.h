#pragma once
// Folders on the file system.

#include <windows.h>

#include <optional>
#include <string>

#include "installer/native_path.h"
#include "installer/result.h"

namespace slm::win32 {

// The attributes of the entry at `path`, links followed; nothing when it
// cannot be opened or queried. No access is asked for, so that entries in use
// by others can be asked about too.
std::optional<DWORD> followed_attributes(const NativePath& path);

// Whether `path` is a folder, links followed; a failed query counts as no.
bool is_folder(const NativePath& path);

// Makes the folder `path` with CreateDirectoryW, its missing parents first
// (NativePath's parent rule, one call per folder made); a folder that is there
// already, links followed, is fine. Otherwise the error of the last
// CreateDirectoryW (ERROR_ALREADY_EXISTS when a file is in the way).
Result<void> make_folder_with_parents(const NativePath& path);

}  // namespace slm::win32
