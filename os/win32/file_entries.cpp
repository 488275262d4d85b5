#include "os/win32/system_calls.h"
#include "win32/folders.h"

namespace slm::win32 {

std::optional<DWORD> followed_attributes(const NativePath& path) {
  return followed_attributes_at(path.c_str());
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
