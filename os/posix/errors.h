#pragma once
// errno as the back end's error type.

#include <cerrno>

#include "base/result.h"

namespace slm::posix {

inline OsError os_error(int code) {
  return OsError{code, code == EINTR};
}
inline OsError last_os_error() {
  return os_error(errno);
}

}  // namespace slm::posix
