#include "win32/folders.h"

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

DWORD create_folder_with_parents(const NativePath& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return ERROR_SUCCESS;
  DWORD error = GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::optional<NativePath> parent = path.parent();
    if (!parent || parent->empty()) return error;
    if (const DWORD failed = create_folder_with_parents(*parent)) return failed;
    if (CreateDirectoryW(path.c_str(), nullptr)) return ERROR_SUCCESS;
    error = GetLastError();
  }
  return is_folder(path) ? ERROR_SUCCESS : error;
}

}  // namespace slm::win32
