/*
 * Tells links from plain entries by asking the open handle first and then the path; a yes from
 * either is enough.
 */
#include "os/win32/system_calls.h"

namespace slm::win32 {

bool is_reparse_point(HANDLE handle, const NativePath& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return true;
  // Also reached when the handle query fails; if both queries fail, the answer is false.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace slm::win32
