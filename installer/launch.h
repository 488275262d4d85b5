#pragma once
// The `launch_and_exit` command's body.

#include <string>
#include <string_view>

#include "installer/exit_request.h"
#include "installer/system.h"

namespace slm {

// `dir` joined with the first launch candidate that exists there, else with
// the first candidate all the same.
std::string launch_path(System& system, std::string_view dir);

// Hands the product to the desktop (a failure is dropped; a `dir` with a NUL
// names nothing and starts nothing), then asks the program to exit.
void launch_and_exit(System& system, ExitRequester& exit, std::string_view dir);

}  // namespace slm
