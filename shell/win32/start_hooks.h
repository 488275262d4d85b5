#pragma once
// What the Windows face gives the shell's start-up (shell/shell_start.h): the
// system's random source, and the profile folder in the local application-data
// folder of the account the browser's processes run as.

#include "shell/shell_start.h"

namespace slm::shell {

extern const StartHooks kStartHooks;

}  // namespace slm::shell
