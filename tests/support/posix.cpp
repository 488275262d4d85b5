/*
 * Builds the error text tests expect; code 2 ends in "(os error 2)".
 */
#include "tests/support/posix.h"

#include <string.h>

namespace slm::test {

std::string described(int code) {
  return std::string(::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace slm::test
