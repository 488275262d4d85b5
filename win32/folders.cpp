/*
 * Queries go through a handle to the entry, so a link answers for its target; creation tries the
 * deepest folder first and turns to parents only on ERROR_PATH_NOT_FOUND.
 */
#include "win32/folders.h"

#include "win32/errors.h"
#include "win32/handles.h"

namespace slm::win32 {

std::optional<DWORD> followed_attributes(const NativePath& path) {
  // Backup semantics let folders be opened.
  UniqueHandle entry(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry.get(), &info)) return std::nullopt;
  return info.dwFileAttributes;
}

bool is_folder(const NativePath& path) {
  const std::optional<DWORD> attributes = followed_attributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Result<void> make_folder_with_parents(const NativePath& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  DWORD error = GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::optional<NativePath> parent = path.parent();
    if (!parent || parent->empty()) return unexpected(os_error(error));
    // With only C:\a present, C:\a\b\c fails at first, this call makes C:\a\b, and the retry below
    // makes c.
    if (Result<void> made = make_folder_with_parents(*parent); !made) return made;
    if (CreateDirectoryW(path.c_str(), nullptr)) return {};
    error = GetLastError();
  }
  // A folder that another process made meanwhile counts as success. The code is already saved in
  // error, as is_folder's own calls may change the last error.
  if (is_folder(path)) return {};
  return unexpected(os_error(error));
}

}  // namespace slm::win32
