#pragma once
// DLL loading for a program that runs elevated from a download folder, where a
// planted DLL of a system name would otherwise be loaded: the search is
// restricted to the system folder before main runs, and every DLL that is not
// imported at load time comes from the system folder by name.

#include <windows.h>

namespace slm::shell {

// Ends the program at once, without a window, unless the DLL search was
// restricted (`restricted` is what SetDefaultDllDirectories answered): a
// program that would load planted DLLs must not go on.
void require_restricted_dll_search(BOOL restricted);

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

}  // namespace slm::shell
