#pragma once
// Starting the inner installer from the descriptor of its checked file.

#include <memory>
#include <span>
#include <string>

#include "installer/system.h"

namespace slm::posix {

// Runs the file open at `program_fd` (fork, then fexecve of that descriptor),
// with `program_path` as argv[0] and `args` after it, in the folder
// `program_path` lies in (opened without following a link at its name). The
// descriptor must be close-on-exec, so the payload must be a native
// executable, not a script.
Result<std::unique_ptr<InstallerProcess>> start_from_descriptor(int program_fd,
                                                                const NativePath& program_path,
                                                                std::span<const std::string> args);

}  // namespace slm::posix
