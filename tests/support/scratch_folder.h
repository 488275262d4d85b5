#pragma once
// A folder of a test's own, in both faces.

#include <filesystem>
#include <string_view>

namespace slm::test {

// A new empty folder in the system's temporary folder, named `prefix` and
// random characters, removed with everything in it at the end. Throws
// std::filesystem::filesystem_error when it cannot be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix = "slm-test-");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace slm::test
