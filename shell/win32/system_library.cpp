#include "shell/win32/system_library.h"

namespace slm::shell {

namespace {

// Runs before any other static initialiser of the program (the lowest priority
// open to programs) and thus before main. Whatever is loaded later without a
// full path, also by the system on the program's behalf, comes from System32.
[[gnu::constructor(101)]] void restrict_dll_search() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

HMODULE load_system_library(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace slm::shell
