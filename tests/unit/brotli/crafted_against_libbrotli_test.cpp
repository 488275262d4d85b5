// Valid streams libbrotli's encoder seldom writes, made by hand and decoded by
// both decoders: every word transform on every word length, and every
// distance symbol under every kind of distance parameters.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brotli/decode.h"
#include "brotli/dictionary.h"
#include "brotli/transforms.h"
#include "tests/unit/brotli/oracle.h"
#include "tests/unit/brotli/same_bytes.h"
#include "tests/unit/brotli/stream_writer.h"
#include "tests/unit/brotli/test_inputs.h"

namespace slm::brotli {
namespace {

using craft::BitWriter;
using craft::CompressedHeader;
using craft::PrefixCode;
using craft::write_distance;

// Writes valid Brotli streams bit by bit and checks that this decoder and libbrotli turn them into
// the same bytes. One test runs through the transforms of dictionary words, the other through the
// distance symbols under several postfix and direct-code settings. Both work out what their
// commands produce before writing the block that holds them, because a block's length precedes its
// commands and the meaning of a distance depends on the output so far. The finished stream goes to
// expect_both_decode_alike with the total output size, which serves as the limit for both
// decoders.
constexpr unsigned kInsertCopy = 704;

std::vector<unsigned> all_symbols(unsigned alphabet_size) {
  std::vector<unsigned> symbols(alphabet_size);
  for (unsigned i = 0; i < alphabet_size; ++i) symbols[i] = i;
  return symbols;
}

// libbrotli goes first, so a stream that was built wrongly fails with its own message and isn't
// blamed on this decoder.
void expect_both_decode_alike(const std::vector<std::uint8_t>& stream, std::size_t size) {
  const std::optional<std::vector<std::uint8_t>> theirs = oracle::decompress(stream, size);
  ASSERT_TRUE(theirs.has_value()) << "libbrotli rejects the stream";
  const DecodeResult ours = decode(stream, size);
  ASSERT_TRUE(ours.ok()) << describe(ours.error) << ": " << ours.detail;
  EXPECT_TRUE(same_bytes(ours.bytes, *theirs));
}

// One meta-block per transform, each with a dictionary reference to a word
// of every length. The output stays below the window, so a reference is at
// distance (output so far) + 1 + word id.
TEST(BrotliAgainstLibbrotli, EveryWordTransformOfEveryWordLength) {
  // Neighbouring lengths can share a symbol and differ just in extra bits, as copy lengths 10 and
  // 11 do. Symbols rise with the length here, so comparing with the last one kept is enough to
  // avoid duplicates in the prefix code.
  std::vector<unsigned> insert_copy_symbols;
  for (unsigned length = kMinWordLength; length <= kMaxWordLength; ++length) {
    const unsigned symbol = craft::insert_copy(0, length, false).symbol;
    if (insert_copy_symbols.empty() || insert_copy_symbols.back() != symbol) {
      insert_copy_symbols.push_back(symbol);
    }
  }
  const CompressedHeader h = {0, 0, PrefixCode::simple({0}, 256),
                              PrefixCode::complete(insert_copy_symbols, kInsertCopy),
                              PrefixCode::complete(all_symbols(64), 64)};
  BitWriter w;
  craft::write_window_bits(w, 22);
  std::size_t pos = 0;
  for (unsigned transform = 0; transform < kWordTransformCount; ++transform) {
    struct Reference {
      unsigned length;
      std::uint32_t word_id;
      std::size_t output_size;
    };
    std::vector<Reference> references;
    std::size_t block_length = 0;
    for (unsigned length = kMinWordLength; length <= kMaxWordLength; ++length) {
      // Spreads the picks over the word list and wraps them to its size. For transform 3 and
      // length 4 the index is 21 + 52 = 73, below 1024, and the word id becomes (3 << 10) | 73 =
      // 3145.
      const std::uint32_t index = (transform * 7 + length * 13) % (1u << kWordIndexBits[length]);
      std::uint8_t word[kMaxTransformedWordLength];
      // A transform can add text or drop letters, so the size it returns, and not the copy length,
      // counts towards the block length and the position.
      const std::size_t size = transform_word(transform, dictionary_word(length, index), word);
      references.push_back({length, (transform << kWordIndexBits[length]) | index, size});
      block_length += size;
    }
    craft::write_length_header(w, transform + 1 == kWordTransformCount, block_length);
    craft::write_compressed_header(w, h);
    for (const Reference& r : references) {
      const craft::InsertCopy command = craft::insert_copy(0, r.length, false);
      h.insert_copy.write_symbol(w, command.symbol);
      w.bits(command.copy_extra, command.copy_extra_bits);
      // The position must include the output of earlier meta-blocks too. If it were off by one,
      // the decoder would read a neighbouring word id, or copy from the output for an id of 0.
      write_distance(w, h, static_cast<std::uint32_t>(pos + 1 + r.word_id));
      pos += r.output_size;
    }
  }
  expect_both_decode_alike(w.finish(), pos);
}

// After 20000 bytes of text, copies of four bytes: one per distance symbol
// whose distances reach back into the text, with random extra bits, each
// followed by one of the special symbols 4..9 (the last distance minus or
// plus 1..3) when the last distance is 4 or more, so that every distance
// stays positive.
class BrotliDistanceParameters : public ::testing::TestWithParam<std::pair<unsigned, unsigned>> {};

TEST_P(BrotliDistanceParameters, EveryDistanceSymbolAgreesWithLibbrotli) {
  const auto [postfix_bits, direct_codes] = GetParam();
  const unsigned alphabet_size = 16 + direct_codes + (48u << postfix_bits);
  const std::vector<std::uint8_t> text = inputs::english_text(20000, 21);
  const CompressedHeader h = {
      postfix_bits, direct_codes, PrefixCode::simple({0}, 256),
      PrefixCode::simple({craft::insert_copy_symbol(0, 4, false)}, kInsertCopy),
      PrefixCode::complete(all_symbols(alphabet_size), alphabet_size)};
  // Direct codes stay below 1000, so no two parameter pairs share a seed, and a failing pair can
  // be run again with the same stream.
  std::mt19937 rng(postfix_bits * 1000 + direct_codes);

  struct Copy {
    unsigned symbol;
    unsigned extra_bits;
    std::uint32_t extra;
  };
  std::vector<Copy> copies;
  std::size_t pos = text.size();
  std::array<std::uint32_t, 4> recent = {16, 15, 11, 4};  // oldest first
  // Special symbols: which recent distance (0 = last) and what to add to it.
  constexpr int kSpecial[10][2] = {{0, 0}, {1, 0},  {2, 0}, {3, 0},  {0, -1},
                                   {0, 1}, {0, -2}, {0, 2}, {0, -3}, {0, 3}};
  // Mirrors the decoder's memory of the last four distances. Symbol 0 reuses the last distance
  // without storing it again, so it must leave the list as it is.
  auto add = [&](Copy copy, std::uint32_t distance) {
    copies.push_back(copy);
    if (copy.symbol != 0) recent = {recent[1], recent[2], recent[3], distance};
    pos += 4;
  };
  auto add_special = [&](unsigned symbol) {
    const auto [back, delta] = kSpecial[symbol];
    add({symbol, 0, 0}, static_cast<std::uint32_t>(static_cast<int>(recent[3 - back]) + delta));
  };
  // From the starting distances these four resolve to 4, 11, 11 and 11: symbol 0 stores nothing,
  // and after that each stored 11 shifts the next one into reach.
  for (unsigned symbol = 0; symbol < 4; ++symbol) add_special(symbol);
  const unsigned first_coded = 16 + direct_codes;
  for (unsigned symbol = 16; symbol < alphabet_size; ++symbol) {
    if (symbol < first_coded) {
      add({symbol, 0, 0}, symbol - 15);
    } else {
      // RFC 7932 section 4.
      const unsigned relative = symbol - first_coded;
      // With 1 postfix bit and 6 direct codes, symbol 27 has relative 5, so 2 extra bits, offset
      // (2 << 2) - 4 = 4 and base 8 + 1 + 6 + 1 = 16. Its distances are 16, 18, 20 and 22.
      const unsigned extra_bits = 1 + (relative >> (postfix_bits + 1));
      const std::uint32_t offset = ((2u + ((relative >> postfix_bits) & 1)) << extra_bits) - 4;
      const std::uint64_t base = (std::uint64_t{offset} << postfix_bits) +
                                 (relative & ((1u << postfix_bits) - 1)) + direct_codes + 1;
      // A distance beyond the output would be a dictionary reference instead of a copy, so such
      // symbols are left out.
      if (base > pos) continue;
      // The largest extra value that still points into the output. It is capped by what the extra
      // bits can hold, and the + 1 makes that bound itself a possible pick.
      const std::uint64_t room = (pos - base) >> postfix_bits;
      const auto extra = static_cast<std::uint32_t>(
          rng() % (std::min<std::uint64_t>(room, (1u << extra_bits) - 1) + 1));
      add({symbol, extra_bits, extra}, static_cast<std::uint32_t>(base + (extra << postfix_bits)));
    }
    // The copy just added made the output four bytes longer, so even the last distance plus 3
    // still lies within it.
    if (recent[3] >= 4) add_special(4 + static_cast<unsigned>(rng() % 6));
  }

  BitWriter w;
  craft::write_window_bits(w, 16);
  craft::write_uncompressed(w, text);
  craft::write_length_header(w, true, 4 * copies.size());
  craft::write_compressed_header(w, h);
  // The insert-and-copy code has a single symbol, which takes no bits, so a command consists of
  // its distance alone.
  for (const Copy& copy : copies) {
    h.distance.write_symbol(w, copy.symbol);
    w.bits(copy.extra, copy.extra_bits);
  }
  expect_both_decode_alike(w.finish(), pos);
}

// Direct codes come in multiples of 2^postfix with a factor of 0 to 15. Factors 0, 3 and 15 give
// none, a few and the maximum, up to 15 << 3 = 120.
std::vector<std::pair<unsigned, unsigned>> distance_parameters() {
  std::vector<std::pair<unsigned, unsigned>> result;
  for (unsigned postfix_bits = 0; postfix_bits <= 3; ++postfix_bits) {
    for (unsigned direct_high : {0u, 3u, 15u})
      result.emplace_back(postfix_bits, direct_high << postfix_bits);
  }
  return result;
}

INSTANTIATE_TEST_SUITE_P(PostfixAndDirectCodes, BrotliDistanceParameters,
                         ::testing::ValuesIn(distance_parameters()), [](const auto& info) {
                           return "Postfix" + std::to_string(info.param.first) + "Direct" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace slm::brotli
