#pragma once
// Helpers of the tests that run on the POSIX face only.

#include <filesystem>
#include <string>
#include <string_view>

namespace slm::testing_support {

// What the page gets for an errno value: strerror's text, then " (os error N)".
std::string described(int code);

// A new empty folder in the system's temporary folder, named `prefix` and six
// random characters, removed with everything in it at the end. Throws
// std::system_error when it cannot be made.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace slm::testing_support
