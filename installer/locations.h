#pragma once
// Where to install: the proposed folder under Program Files, and an earlier
// installation recorded in the uninstall registry.

#include <optional>
#include <string>

#include "installer/system.h"

namespace slm {

struct Existing {
  std::string dir;
  std::string version;
};

// "ProgramW6432", else "ProgramFiles", else the system's fallback; a variable
// counts only when set and well-formed, and an empty value counts.
std::string program_files_dir(System& system);

// The Program Files folder, one separator and "salt marsh", as plain text.
std::string default_dir(System& system);

// The first uninstall entry, of the machine's 64-bit view, its 32-bit view and
// the user's, whose cleaned install location names an existing folder (a
// location with a NUL names none).
std::optional<Existing> existing_install(System& system);

}  // namespace slm
