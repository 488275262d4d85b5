#pragma once
// The programs other processes run, from /proc: each process's executable
// (/proc/PID/exe), but for this process and its children (the parent in
// /proc/PID/stat), and those whose link this user may not read (other users'
// processes) or that have none (kernel threads, ended ones).

#include <string>

namespace slm::posix {

// Each path followed by a NUL.
std::string other_program_images();

}  // namespace slm::posix
