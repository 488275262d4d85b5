#pragma once
// The process's current folder moved for a scope: a program started from
// another folder, as one is started from the person's downloads.

#include <filesystem>
#include <system_error>

namespace slm::test {

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ignored;  // the folder it was may be gone; the next test sets its own
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
};

}  // namespace slm::test
