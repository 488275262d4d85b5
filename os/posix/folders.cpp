/*
 * Tries the folder itself first and climbs to its parents only on ENOENT, then creates downwards
 * as the recursion returns.
 */
#include "os/posix/folders.h"

#include <sys/stat.h>

#include "os/posix/errors.h"

namespace slm::posix {

Result<void> make_folder_with_parents(const NativePath& path) {
  constexpr mode_t kFolderMode = S_IRWXU | S_IRWXG | S_IRWXO;
  if (::mkdir(path.c_str(), kFolderMode) == 0) return {};
  int error = errno;
  if (error == ENOENT) {
    const std::optional<NativePath> parent = path.parent();
    if (!parent || parent->empty()) return unexpected(os_error(error));
    if (Result<void> made = make_folder_with_parents(*parent); !made) return made;
    if (::mkdir(path.c_str(), kFolderMode) == 0) return {};
    error = errno;
  }
  // Reached for any mkdir error left over, not just EEXIST: a folder that exists counts as success
  // even where mkdir answered, say, EROFS.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    error = ENOTDIR;  // something else is in the way
  }
  return unexpected(os_error(error));
}

}  // namespace slm::posix
