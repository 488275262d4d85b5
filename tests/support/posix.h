#pragma once
// Helpers of the tests that run on the POSIX face only.

#include <string>

namespace slm::test {

// What the page gets for an errno value: strerror's text, then " (os error N)".
std::string described(int code);

}  // namespace slm::test
