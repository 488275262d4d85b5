#pragma once
// DLLs that are not imported at load time, and their optional exports. A
// program that runs elevated from a download folder would otherwise load a
// planted DLL of a system name: each comes from the system folder by name.

#include <windows.h>

namespace slm::win32 {

// The DLL from the system folder, or null.
HMODULE load_system_library(const wchar_t* name);

// A function of a system DLL, or null when the DLL or the function is missing
// (older Windows, or Wine).
template <class Function>
Function system_function(const wchar_t* library, const char* name) {
  HMODULE module = load_system_library(library);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace slm::win32
