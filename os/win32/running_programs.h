#pragma once
// The programs other processes run: a snapshot of the processes (Toolhelp)
// and each one's executable (QueryFullProcessImageNameW, Win32 form), but for
// this process, those it started, and those it may not open for a limited
// query (protected and system processes).

#include <string>

namespace slm::win32 {

// Each path followed by a NUL.
std::string other_program_images();

}  // namespace slm::win32
