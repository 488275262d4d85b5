#include "os/win32/system_calls.h"
#include "os/win32/unique_handle.h"

namespace slm::win32 {

std::optional<DWORD> followed_attributes(const NativePath& path) {
  // No access asked for, so that files in use by others can be asked about
  // too; backup semantics let folders be opened.
  UniqueHandle entry(CreateFileW(path.c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry.get(), &info)) return std::nullopt;
  return info.dwFileAttributes;
}

bool is_reparse_point(HANDLE handle, const NativePath& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return true;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace slm::win32
