// slm-bench-pad IN OUT LENGTH
// Writes IN to OUT followed by pseudo-random bytes up to exactly LENGTH bytes.
// An executable padded at its end still runs, so the fake inner installer
// becomes a payload of the product's size. The padding is not zeros, so that
// no copy can skip it as a hole.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

namespace {

std::vector<char> read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_padding(std::ofstream& out, std::uint64_t count) {
  std::mt19937_64 random(96596176);
  std::vector<std::uint64_t> block(8192);
  while (count > 0) {
    for (std::uint64_t& word : block) word = random();
    const std::uint64_t bytes = std::min<std::uint64_t>(count, block.size() * sizeof block[0]);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(bytes));
    count -= bytes;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t length = 0;
  const std::string_view length_text = argc == 4 ? argv[3] : "";
  if (length_text.empty() ||
      std::from_chars(length_text.data(), length_text.data() + length_text.size(), length).ptr !=
          length_text.data() + length_text.size()) {
    std::cerr << "usage: slm-bench-pad IN OUT LENGTH\n";
    return 2;
  }
  const std::vector<char> head = read_whole(argv[1]);
  if (head.empty() || head.size() > length) {
    std::cerr << "slm-bench-pad: " << argv[1] << " is missing, empty or longer than " << length
              << " bytes\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  write_padding(out, length - head.size());
  out.close();
  if (!out) {
    std::cerr << "slm-bench-pad: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
