/*
 * Formats errno values and manages a temporary folder for the length of a test.
 */
#include "tests/support/posix.h"

#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <system_error>

namespace slm::testing_support {

namespace fs = std::filesystem;

std::string described(int code) {
  return std::string(::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  // mkdtemp overwrites the six X in place, so name holds the real path afterwards.
  std::string name = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
  path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
  // With an error_code remove_all reports failures without throwing filesystem_error out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace slm::testing_support
