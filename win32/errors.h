#pragma once
// Windows error codes as the back end's error type.

#include <windows.h>

#include <cstdint>

#include "base/result.h"

namespace slm::win32 {

inline OsError os_error(DWORD code) {
  return OsError{static_cast<std::int32_t>(code)};
}
inline OsError last_os_error() {
  return os_error(GetLastError());
}

}  // namespace slm::win32
