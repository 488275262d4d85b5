#pragma once
// The account the process runs as, and the one whose desktop shell runs, as an
// elevated process without extra privileges can learn them.

#include <optional>
#include <string>

#include "shell/webview_rules/profile_location.h"

namespace slm::shell {

// The process's own account's SID; nothing when the token cannot be read.
std::optional<std::string> process_account_sid();

// The account of the desktop's shell process and its local application-data
// folder; nothing when there is no shell or its token cannot be read.
std::optional<DesktopAccount> desktop_account();

}  // namespace slm::shell
