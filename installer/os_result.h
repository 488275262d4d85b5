#pragma once
// Results of system calls: a value, or the system's own error code.

#include <cstdint>
#include <utility>
#include <variant>

namespace slm {

struct OsError {
  std::int32_t code = 0;     // GetLastError() on Windows, errno on POSIX
  bool interrupted = false;  // the call was interrupted and may simply be made again
};

template <class T>
class OsResult {
 public:
  OsResult(T value) : state_(std::move(value)) {}
  OsResult(OsError error) : state_(error) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<T>(state_); }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  OsError error() const { return std::get<OsError>(state_); }

 private:
  std::variant<T, OsError> state_;
};

}  // namespace slm
