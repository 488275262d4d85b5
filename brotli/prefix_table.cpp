// Lookup tables for canonical prefix codes (RFC 7932 section 3.2).
#include <array>

#include "brotli/prefix_code.h"

namespace slm::brotli {

namespace {

constexpr unsigned kMaxSymbols = 704;
constexpr unsigned kRootSize = 1u << kRootBits;

// Codes are stored most significant bit first but read from the stream first
// bit lowest, so tables are indexed by the reversed code.
unsigned reverse_bits(unsigned value, unsigned count) {
  unsigned reversed = 0;
  for (unsigned i = 0; i < count; ++i, value >>= 1) reversed = (reversed << 1) | (value & 1);
  return reversed;
}

struct Code {
  std::uint16_t symbol;
  std::uint8_t length;
  std::uint16_t bits;  // the code, most significant bit first
};

// Writes `entry` at every index of a 2^table_bits table whose low `code_length`
// bits equal `reversed_code`.
void replicate(CodeEntry* table, unsigned table_bits, unsigned reversed_code,
               unsigned code_length, CodeEntry entry) {
  for (unsigned i = reversed_code; i < (1u << table_bits); i += 1u << code_length) table[i] = entry;
}

// Codes longer than the root bits, grouped by their first kRootBits bits: each
// group gets a second-level table as deep as the group's longest code. In
// canonical order a group's codes are consecutive and its last code is longest.
void add_second_level_tables(const Code* codes, unsigned count, std::uint32_t root,
                             std::vector<CodeEntry>& pool) {
  auto prefix_of = [](const Code& c) { return c.bits >> (c.length - kRootBits); };
  unsigned first = 0;
  while (first < count) {
    const unsigned prefix = prefix_of(codes[first]);
    unsigned end = first;
    while (end < count && prefix_of(codes[end]) == prefix) ++end;
    const unsigned table_bits = codes[end - 1].length - kRootBits;
    const auto table_offset = static_cast<std::uint32_t>(pool.size() - root);
    pool.resize(pool.size() + (1u << table_bits));
    pool[root + reverse_bits(prefix, kRootBits)] = {
        static_cast<std::uint16_t>(kRootBits + table_bits),
        static_cast<std::uint16_t>(table_offset)};
    for (unsigned i = first; i < end; ++i) {
      const unsigned length = codes[i].length - kRootBits;
      const unsigned low_bits = codes[i].bits & ((1u << length) - 1);
      replicate(pool.data() + root + table_offset, table_bits, reverse_bits(low_bits, length),
                length, {static_cast<std::uint16_t>(length), codes[i].symbol});
    }
    first = end;
  }
}

}  // namespace

std::uint32_t build_prefix_table(std::span<const std::uint8_t> lengths,
                                 std::vector<CodeEntry>& pool) {
  const auto root = static_cast<std::uint32_t>(pool.size());
  std::array<unsigned, kMaxCodeLength + 2> next_index{};
  unsigned used = 0;
  unsigned last_used = 0;
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] == 0) continue;
    ++next_index[lengths[symbol] + 1];
    ++used;
    last_used = symbol;
  }
  if (used == 1) {
    pool.resize(root + kRootSize, {0, static_cast<std::uint16_t>(last_used)});
    return root;
  }

  // Sort the used symbols by (length, symbol) and give them consecutive codes.
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    next_index[length + 1] += next_index[length];
  }
  std::array<Code, kMaxSymbols> codes;
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length != 0) {
      codes[next_index[length]++] = {static_cast<std::uint16_t>(symbol),
                                     static_cast<std::uint8_t>(length), 0};
    }
  }
  unsigned code = 0;
  for (unsigned i = 0; i < used; ++i) {
    if (i > 0) code = (code + 1) << (codes[i].length - codes[i - 1].length);
    codes[i].bits = static_cast<std::uint16_t>(code);
  }

  pool.resize(root + kRootSize);
  unsigned short_codes = 0;
  for (; short_codes < used && codes[short_codes].length <= kRootBits; ++short_codes) {
    const Code& c = codes[short_codes];
    replicate(pool.data() + root, kRootBits, reverse_bits(c.bits, c.length), c.length,
              {c.length, c.symbol});
  }
  add_second_level_tables(codes.data() + short_codes, used - short_codes, root, pool);
  return root;
}

}  // namespace slm::brotli
