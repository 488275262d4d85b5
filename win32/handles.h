#pragma once
// One owner for each kind of handle the program holds: it closes or frees
// what it owns when it goes, and can be moved but not copied.

#include <objbase.h>
#include <windows.h>

#include <utility>

namespace slm::win32 {

// Owns a `Handle` that `Close` ends; `Handle()` (null) means none.
template <class Handle, auto Close>
class UniqueOwner {
 public:
  UniqueOwner() = default;
  explicit UniqueOwner(Handle handle) : handle_(handle) {}
  UniqueOwner(UniqueOwner&& other) noexcept : handle_(std::exchange(other.handle_, Handle())) {}
  UniqueOwner& operator=(UniqueOwner&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, Handle()));
    return *this;
  }
  ~UniqueOwner() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle(); }
  // For a call that hands out a new handle through a pointer: what was owned
  // before is closed.
  Handle* put() {
    reset();
    return &handle_;
  }
  void reset(Handle handle = Handle()) {
    if (handle_ != Handle()) Close(handle_);
    handle_ = handle;
  }
  // Gives up the handle without closing it.
  Handle release() { return std::exchange(handle_, Handle()); }

 private:
  Handle handle_ = Handle();
};

namespace detail {
inline void close_handle(HANDLE handle) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}
inline void close_key(HKEY key) {
  RegCloseKey(key);
}
inline void free_library(HMODULE module) {
  FreeLibrary(module);
}
inline void free_co_task_memory(LPWSTR text) {
  CoTaskMemFree(text);
}
inline void free_local_memory(LPWSTR text) {
  LocalFree(text);
}
inline void free_environment_strings(LPWCH block) {
  FreeEnvironmentStringsW(block);
}
inline void free_local_block(void* block) {
  LocalFree(block);
}
inline void close_find(HANDLE find) {
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}
}  // namespace detail

// A kernel handle; both null and INVALID_HANDLE_VALUE mean none.
class UniqueHandle : public UniqueOwner<HANDLE, detail::close_handle> {
 public:
  using UniqueOwner::UniqueOwner;
  explicit operator bool() const { return get() != nullptr && get() != INVALID_HANDLE_VALUE; }
};

// An open registry key.
using UniqueKey = UniqueOwner<HKEY, detail::close_key>;

// A loaded DLL; release() it to keep it loaded for the life of the process.
using UniqueModule = UniqueOwner<HMODULE, detail::free_library>;

// A string that a COM method or shell function allocated with CoTaskMemAlloc.
using UniqueCoTaskString = UniqueOwner<LPWSTR, detail::free_co_task_memory>;

// A string that the system allocated with LocalAlloc (FormatMessageW's).
using UniqueLocalMemory = UniqueOwner<LPWSTR, detail::free_local_memory>;

// A security descriptor that the system allocated with LocalAlloc.
using UniqueLocalDescriptor = UniqueOwner<PSECURITY_DESCRIPTOR, detail::free_local_block>;

// A folder listing begun with FindFirstFileW; INVALID_HANDLE_VALUE means none.
class UniqueFind : public UniqueOwner<HANDLE, detail::close_find> {
 public:
  using UniqueOwner::UniqueOwner;
  explicit operator bool() const { return get() != INVALID_HANDLE_VALUE; }
};

// The process's environment block as GetEnvironmentStringsW hands it out.
using UniqueEnvironmentBlock = UniqueOwner<LPWCH, detail::free_environment_strings>;

}  // namespace slm::win32
