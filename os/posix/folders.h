#pragma once
// Folders on the file system.

#include "base/native_path.h"
#include "base/result.h"

namespace slm::posix {

// Makes the folder `path` with mkdir (mode 0777 less the umask), its missing
// parents first (NativePath's parent rule, one call per folder made); a
// folder that is there already, links followed, is fine. Otherwise the error
// of the last mkdir, or ENOTDIR when something else than a folder stands
// there (links followed).
Result<void> make_folder_with_parents(const NativePath& path);

}  // namespace slm::posix
