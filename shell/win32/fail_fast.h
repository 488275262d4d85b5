#pragma once
// Fatal failures: the message goes to standard error, then the process ends at
// once through the system's fail-fast service, without clean-up.

#include <windows.h>

#include <string>
#include <string_view>

namespace slm::shell {

[[noreturn]] void fail_fast(std::string_view message);

// "<system message> (0x80070002)".
std::string describe_hresult(HRESULT result);
std::string describe_last_error();

// Fails fast with "Failed to setup app: <step>: <description>" unless `result`
// succeeded: the window or its web view could not be created.
void check_setup(HRESULT result, std::string_view step);

}  // namespace slm::shell
