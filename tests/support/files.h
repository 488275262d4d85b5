#pragma once
// Reading and writing whole files in tests. Bytes come as a std::string or,
// asked for by type, as a std::vector<std::uint8_t>.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slm::test {

// A file's bytes, or nothing when it cannot be opened.
template <class Bytes = std::string>
std::optional<Bytes> try_read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file's bytes; none when it cannot be opened.
template <class Bytes = std::string>
Bytes read_file(const std::filesystem::path& path) {
  return try_read_file<Bytes>(path).value_or(Bytes());
}

// A file the test cannot do without: its bytes, and a failure of the test
// naming the file when it cannot be opened. For std::string and
// std::vector<std::uint8_t>.
template <class Bytes = std::string>
Bytes read_needed_file(const std::filesystem::path& path);

// Writes `bytes` as the whole file, replacing what it held.
inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace slm::test
