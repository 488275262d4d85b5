#pragma once
// Whose local application-data folder holds the web view's profile, and which
// account shows none.
//
// The program always runs elevated. A person who is not an administrator
// elevates it with an administrator's name and password, and the process then
// runs as that administrator, while the runtime starts its browser processes
// through the desktop's shell, as the person signed in there, who cannot open
// the administrator's folders. The profile therefore goes where that person's
// browser processes can use it.

#include <optional>
#include <string>
#include <string_view>

namespace slm::shell {

// The account of the desktop's shell, as the system names it.
struct DesktopAccount {
  std::string sid;             // "S-1-5-21-…"
  std::string local_app_data;  // its own, "C:\Users\name\AppData\Local" ("" when unknown)
};

// The local application-data folder of another account to use instead of the
// process's own, or nothing for the process's own: when the desktop's account
// is the process's (the usual elevation of an administrator), when none could
// be found (no shell runs), or when its folder is unknown.
std::optional<std::string> other_local_app_data(std::string_view process_sid,
                                                const std::optional<DesktopAccount>& desktop);

// The runtime does not support the LocalSystem account (S-1-5-18), under which
// deployment tools run installers: such a process shows no web view.
bool is_local_system(std::string_view process_sid);

}  // namespace slm::shell
