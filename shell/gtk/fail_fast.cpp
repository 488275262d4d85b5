/*
 * Prints the message, flushed by endl before abort ends the process.
 */
#include <cstdlib>
#include <iostream>
#include <string>

#include "shell/fatal.h"

namespace slm::shell {

void fail_fast(std::string_view message) {
  std::cerr << message << std::endl;
  std::abort();
}

}  // namespace slm::shell
