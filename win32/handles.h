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
inline void destroy_window(HWND window) {
  DestroyWindow(window);
}
// A class of the program's own module, named by its name.
inline void unregister_class(const wchar_t* name) {
  UnregisterClassW(name, GetModuleHandleW(nullptr));
}
template <class Object>
void delete_gdi_object(Object object) {
  DeleteObject(object);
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

// A window, destroyed when its owner goes unless it is gone already (then the
// call fails, and nothing is lost). Only its own thread may own it.
using UniqueWindow = UniqueOwner<HWND, detail::destroy_window>;

// A window class the program registered, by its name; unregistered when its
// owner goes, which fails while a window of it exists.
using UniqueWindowClass = UniqueOwner<const wchar_t*, detail::unregister_class>;

// A brush, font or other GDI object the program made.
template <class Object>
using UniqueGdiObject = UniqueOwner<Object, detail::delete_gdi_object<Object>>;

// The process's environment block as GetEnvironmentStringsW hands it out.
using UniqueEnvironmentBlock = UniqueOwner<LPWCH, detail::free_environment_strings>;

}  // namespace slm::win32
