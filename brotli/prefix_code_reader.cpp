// Reading prefix code descriptions (RFC 7932 sections 3.4 and 3.5).
#include <algorithm>
#include <array>
#include <bit>

#include "brotli/prefix_code.h"

namespace slm::brotli {

namespace {

constexpr unsigned kCodeLengthAlphabetSize = 18;
constexpr unsigned kRepeatPreviousLength = 16;
constexpr unsigned kInitialRepeatedLength = 8;
constexpr int kCodeSpace = 1 << kMaxCodeLength;

// The order in which the code length code's own lengths are stored.
constexpr std::array<std::uint8_t, kCodeLengthAlphabetSize> kCodeLengthOrder = {
    1, 2, 3, 4, 0, 5, 17, 6, 16, 7, 8, 9, 10, 11, 12, 13, 14, 15};

unsigned alphabet_bits(unsigned alphabet_size) {
  return static_cast<unsigned>(std::bit_width(alphabet_size - 1));
}

void read_simple_lengths(BitReader& in, unsigned alphabet_size, CodeLengths& code) {
  const unsigned count = in.read(2) + 1;
  std::array<unsigned, 4> symbols{};
  for (unsigned i = 0; i < count; ++i) {
    symbols[i] = in.read(alphabet_bits(alphabet_size));
    if (symbols[i] >= alphabet_size) in.reject("simple prefix code symbol outside the alphabet");
    if (std::find(symbols.begin(), symbols.begin() + i, symbols[i]) != symbols.begin() + i) {
      in.reject("simple prefix code repeats a symbol");
    }
  }
  static constexpr std::array<std::array<std::uint8_t, 4>, 5> kLengths = {{
      {1, 0, 0, 0},  // one symbol: decoded from no bits at all
      {1, 1, 0, 0},
      {1, 2, 2, 0},
      {2, 2, 2, 2},
      {1, 2, 3, 3},  // four symbols with the tree-select bit set
  }};
  unsigned shape = count - 1;
  if (count == 4 && in.read(1) == 1) shape = 4;
  // The lengths go with the symbols in the order given; the code wants them
  // in symbol order.
  std::array<unsigned, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.begin() + count,
            [&](unsigned a, unsigned b) { return symbols[a] < symbols[b]; });
  for (unsigned i = 0; i < count; ++i) code.add(symbols[order[i]], kLengths[shape][order[i]]);
}

// The fixed variable-length code of the code length code's lengths (0..5).
unsigned read_code_length_code_length(BitReader& in) {
  in.refill();
  const auto bits = static_cast<unsigned>(in.window() & 0xf);
  switch (bits & 3) {
    case 0:
      in.skip(2);
      return 0;
    case 1:
      in.skip(2);
      return 4;
    case 2:
      in.skip(2);
      return 3;
    default:
      if ((bits & 4) == 0) {
        in.skip(3);
        return 2;
      }
      in.skip(4);
      return (bits & 8) != 0 ? 5 : 1;
  }
}

// Reads the code length code, whose codes are at most 5 bits long.
void read_code_length_code(BitReader& in, unsigned skipped, RootTable& table) {
  std::array<std::uint8_t, kCodeLengthAlphabetSize> lengths{};
  int space = 32;
  unsigned used = 0;
  for (unsigned i = skipped; i < kCodeLengthAlphabetSize && space > 0; ++i) {
    const unsigned length = read_code_length_code_length(in);
    lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
    if (length != 0) {
      space -= 32 >> length;
      ++used;
    }
  }
  if (used != 1 && space != 0) in.reject("code length code is not a complete prefix code");
  CodeLengths code;
  for (unsigned symbol = 0; symbol < kCodeLengthAlphabetSize; ++symbol) {
    if (lengths[symbol] != 0) code.add(symbol, lengths[symbol]);
  }
  build_root_table(code, table);
}

void read_complex_lengths(BitReader& in, unsigned skipped, unsigned alphabet_size,
                          CodeLengths& code) {
  RootTable code_length_code;
  read_code_length_code(in, skipped, code_length_code);
  unsigned symbol = 0;
  unsigned previous_length = kInitialRepeatedLength;
  unsigned repeat = 0;
  unsigned repeat_code = 0;  // the repeat code just before, or 0
  int space = kCodeSpace;
  while (symbol < alphabet_size && space > 0) {
    const unsigned length_code = read_symbol(code_length_code.data(), in);
    if (length_code < kRepeatPreviousLength) {
      if (length_code != 0) {
        code.add(symbol, length_code);
        previous_length = length_code;
        space -= kCodeSpace >> length_code;
      }
      ++symbol;
      repeat_code = 0;
      continue;
    }
    // 16 repeats the previous length, 17 repeats zero; a repeat code right
    // after the same repeat code extends that repeat.
    const unsigned extra_bits = length_code == kRepeatPreviousLength ? 2 : 3;
    const unsigned length = length_code == kRepeatPreviousLength ? previous_length : 0;
    const unsigned before = repeat_code == length_code ? repeat : 0;
    repeat = before == 0 ? 0 : (repeat - 2) << extra_bits;
    repeat += in.read(extra_bits) + 3;
    const unsigned added = repeat - before;
    if (added > alphabet_size - symbol) in.reject("code length repeat runs past the alphabet");
    if (length != 0) {
      for (unsigned i = 0; i < added; ++i) code.add(symbol + i, length);
      space -= static_cast<int>(added) * (kCodeSpace >> length);
    }
    symbol += added;
    repeat_code = length_code;
  }
  if (space != 0) in.reject("prefix code is not complete");
}

}  // namespace

std::uint32_t read_prefix_code(BitReader& in, unsigned alphabet_size, TablePool& pool) {
  CodeLengths code;
  const unsigned skipped = in.read(2);
  if (skipped == 1) {
    read_simple_lengths(in, alphabet_size, code);
  } else {
    read_complex_lengths(in, skipped, alphabet_size, code);
  }
  return build_prefix_table(code, pool);
}

}  // namespace slm::brotli
