#pragma once
// The account the process runs as, and the one signed in at the desktop, as an
// elevated process without extra privileges can learn them.

#include <optional>
#include <string>

#include "shell/profile_location.h"

namespace slm::shell {

// The process's own account's SID, "" when the token cannot be read.
std::string process_account_sid();

// The account signed in at this session's desktop and its profile folder
// from the machine's profile list; nothing when it cannot be found.
std::optional<DesktopAccount> desktop_account();

}  // namespace slm::shell
