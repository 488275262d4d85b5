#pragma once
// DLL loading for a program that runs elevated from a download folder, where a
// planted DLL of a system name would otherwise be loaded: the search is
// restricted to the system folder before main runs, and every DLL that is not
// imported at load time comes from the system folder by name
// (win32/system_library.h).

#include <windows.h>

namespace slm::shell {

// Ends the program at once, without a window, unless the DLL search was
// restricted (`restricted` is what SetDefaultDllDirectories answered): a
// program that would load planted DLLs must not go on.
void require_restricted_dll_search(BOOL restricted);

}  // namespace slm::shell
