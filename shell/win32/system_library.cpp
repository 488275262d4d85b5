#include "shell/win32/system_library.h"

#include "shell/win32/fail_fast.h"

namespace slm::shell {

namespace {

// Runs before any other static initialiser of the program (the lowest priority
// open to programs) and thus before main. Whatever is loaded later without a
// full path, also by the system on the program's behalf, comes from System32.
[[gnu::constructor(101)]] void restrict_dll_search() {
  require_restricted_dll_search(SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

// Before main only the C runtime and the system are ready: the message is
// built from constants and printed, nothing else is loaded or constructed.
void require_restricted_dll_search(BOOL restricted) {
  if (!restricted)
    fail_fast_without_box("Failed to setup app: the DLL search could not be restricted to the "
                          "system folder");
}

}  // namespace slm::shell
