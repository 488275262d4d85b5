/*
 * Turns a file that cannot be opened into a non-fatal test failure plus an empty value, and
 * instantiates that template for two byte types only.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

namespace slm::test {

template <class Bytes>
Bytes read_needed_file(const std::filesystem::path& path) {
  std::optional<Bytes> bytes = try_read_file<Bytes>(path);
  EXPECT_TRUE(bytes) << path.string();
  return bytes.value_or(Bytes());
}

template std::string read_needed_file<std::string>(const std::filesystem::path& path);
template std::vector<std::uint8_t> read_needed_file<std::vector<std::uint8_t>>(
    const std::filesystem::path& path);

}  // namespace slm::test
