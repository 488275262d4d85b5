#include "shell/win32/dll_search_guard.h"

#include "shell/win32/fail_fast.h"

namespace slm::shell {

namespace {

// LOAD BEARING: this must run before anything of the program can load a DLL,
// so it is a constructor of the lowest priority open to programs (101): before
// every other static initialiser and before main. From here on whatever is
// loaded without a full path, also by the system on the program's behalf,
// comes from System32, never from the folder the program was started from
// (a download folder, where a DLL of a system name may have been planted).
// Move nothing that loads a DLL ahead of it, and keep it in this object, which
// the program links whole.
[[gnu::constructor(101)]] void restrict_dll_search() {
  require_restricted_dll_search(SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

// Before main only the C runtime and the system are ready: the message is
// joined from constants (a plain string on the C runtime's heap) and printed;
// nothing is loaded and no other object is constructed.
void require_restricted_dll_search(BOOL restricted) {
  if (!restricted)
    fail_fast_without_box(
        setup_failure("the DLL search could not be restricted to the system folder"));
}

}  // namespace slm::shell
