/*
 * Limits the DLL search to System32; each successful call adds a module reference.
 */
#include "win32/system_library.h"

namespace slm::win32 {

HMODULE load_system_library(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace slm::win32
