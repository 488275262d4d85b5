#include "tests/support/scratch_folder.h"

#include <random>
#include <string>
#include <system_error>

namespace slm::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
  const fs::path temporary = fs::temp_directory_path();
  // A name another process (a test run beside this one) has taken is passed
  // over: create_directory makes only a folder that was not there.
  for (int tries = 0; tries < 100; ++tries) {
    std::string name(prefix);
    for (int n = 0; n < 8; ++n) name += kLetters[letter(random)];
    if (fs::create_directory(temporary / name)) {
      path_ = temporary / name;
      return;
    }
  }
  throw fs::filesystem_error("no new scratch folder", temporary,
                             std::make_error_code(std::errc::file_exists));
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace slm::test
