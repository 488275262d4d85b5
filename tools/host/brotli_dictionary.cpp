// slm-brotli-dictionary OUT
// Writes the Brotli static dictionary (RFC 7932 appendix A, 122,784 bytes) to
// OUT, taken from the copy that libbrotlicommon exports. The bytes are checked
// against the sizes and the CRC-32 the RFC gives, so a different library
// build cannot slip a different table into the program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

// libbrotlicommon's exported dictionary, as its ABI lays it out.
struct BrotliDictionary {
  std::uint8_t size_bits_by_length[32];
  std::uint32_t offsets_by_length[32];
  std::size_t data_size;
  const std::uint8_t* data;
};
extern "C" const BrotliDictionary* BrotliGetDictionary();

namespace {

constexpr std::size_t kDictionarySize = 122784;
constexpr std::uint32_t kDictionaryCrc32 = 0x5136cb04;
// NDBITS of RFC 7932 section 8, for word lengths 0..24.
constexpr std::array<std::uint8_t, 25> kWordIndexBits = {
    0, 0, 0, 0, 10, 10, 11, 11, 10, 10, 10, 10, 10, 9, 9, 8, 7, 7, 8, 7, 7, 6, 6, 5, 5};

// CRC-32 as RFC 7932 appendix C defines it.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = 0xffffffff;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint32_t c = (crc ^ bytes[i]) & 0xff;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320 ^ (c >> 1) : c >> 1;
    crc = c ^ (crc >> 8);
  }
  return crc ^ 0xffffffff;
}

void check_layout(const BrotliDictionary& dictionary) {
  std::uint32_t offset = 0;
  for (unsigned length = 0; length < kWordIndexBits.size(); ++length) {
    if (length < 4) continue;
    if (dictionary.size_bits_by_length[length] != kWordIndexBits[length] ||
        dictionary.offsets_by_length[length] != offset) {
      throw std::runtime_error("word table of length " + std::to_string(length) +
                               " differs from RFC 7932");
    }
    offset += length << kWordIndexBits[length];
  }
  if (dictionary.data_size != kDictionarySize || offset != kDictionarySize) {
    throw std::runtime_error("dictionary size differs from RFC 7932");
  }
  if (crc32(dictionary.data, dictionary.data_size) != kDictionaryCrc32) {
    throw std::runtime_error("dictionary CRC-32 differs from RFC 7932");
  }
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 2) {
    std::fprintf(stderr, "usage: slm-brotli-dictionary OUT\n");
    return 2;
  }
  const BrotliDictionary* dictionary = BrotliGetDictionary();
  if (dictionary == nullptr || dictionary->data == nullptr) {
    throw std::runtime_error("libbrotlicommon has no dictionary data");
  }
  check_layout(*dictionary);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(dictionary->data),
            static_cast<std::streamsize>(dictionary->data_size));
  if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "slm-brotli-dictionary: %s\n", e.what());
  return 1;
}
