// The program is started from wherever the person keeps downloads, a folder
// that every unelevated program of theirs can write. Nothing may be looked up
// there, neither a program started by a bare name (by the system or the web
// view's runtime on the program's behalf) nor a file named without a folder:
// from before main on, the current folder is the system folder. Only the
// program links this; tests that read files by paths relative to their drive
// keep theirs.
#include <windows.h>

#include "shell/win32/fail_fast.h"

namespace slm::shell {

namespace {

// Right after the DLL search's restriction (dll_search_guard.cpp, 101), before
// every other static initialiser of the program. Only the C runtime and the
// system are ready: the buffer is fixed, and the message built from constants.
[[gnu::constructor(102)]] void leave_the_start_folder() {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || !SetCurrentDirectoryW(system))
    fail_fast_without_box(
        setup_failure("the current folder could not be moved to the system folder"));
}

}  // namespace

}  // namespace slm::shell
