#pragma once
// Fatal failures: the two beginnings of their messages (fatal.cpp), and the
// way every face ends the process with one (each face implements fail_fast).

#include <string>
#include <string_view>

namespace slm::shell {

// The window or its web view could not be created once the run loop is ready
// (the profile folder among them): "Failed to setup app: <error>".
std::string setup_failure(std::string_view error);

// Building or running the application failed (COM, the window class, the
// display, the run loop itself): "error while running installer: <error>".
std::string run_failure(std::string_view error);

// Writes `message` to standard error (and on Windows shows it to the person)
// and ends the process at once, without clean-up.
[[noreturn]] void fail_fast(std::string_view message);

}  // namespace slm::shell
