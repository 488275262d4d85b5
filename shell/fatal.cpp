/*
 * Each function puts a fixed beginning before the error, which it copies in unchanged.
 */
#include "shell/fatal.h"

namespace slm::shell {

std::string setup_failure(std::string_view error) {
  return "Failed to setup app: " + std::string(error);
}

std::string run_failure(std::string_view error) {
  return "error while running installer: " + std::string(error);
}

}  // namespace slm::shell
