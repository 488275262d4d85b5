#pragma once
// Prefix codes (RFC 7932 section 3): reading their description from the
// stream, turning code lengths into lookup tables, and decoding symbols.
//
// A table starts with 2^kRootBits entries indexed by the next kRootBits bits.
// An entry either gives a symbol and its code length, or, for codes longer
// than kRootBits, links to a second-level table indexed by the bits after the
// root bits. All tables of one kind live in one pool (PrefixCodes).

#include <cstdint>
#include <span>
#include <vector>

#include "brotli/bit_reader.h"

namespace slm::brotli {

inline constexpr unsigned kRootBits = 8;
inline constexpr unsigned kMaxCodeLength = 15;

struct CodeEntry {
  // Root entry: code length, or kRootBits + the linked table's index bits.
  // Second-level entry: code length minus kRootBits.
  std::uint16_t bits;
  // The symbol, or the linked table's offset from the root table's start.
  std::uint16_t value;
};

// Appends the table of the canonical code with these lengths (0 = unused) to
// `pool` and returns its offset. The lengths must describe a complete code, or
// a single symbol, which then decodes from zero bits.
std::uint32_t build_prefix_table(std::span<const std::uint8_t> lengths,
                                 std::vector<CodeEntry>& pool);

// Reads a simple or complex prefix code over `alphabet_size` symbols and
// appends its table to `pool`; returns the table's offset.
std::uint32_t read_prefix_code(BitReader& in, unsigned alphabet_size,
                               std::vector<CodeEntry>& pool);

// Decodes one symbol; needs a refill() since the last kRefilledBits - 15 bits.
inline unsigned decode_symbol(const CodeEntry* table, BitReader& in) {
  const std::uint64_t bits = in.window();
  CodeEntry entry = table[bits & ((1u << kRootBits) - 1)];
  if (entry.bits > kRootBits) {
    const unsigned index_bits = entry.bits - kRootBits;
    in.skip(kRootBits);
    entry = table[entry.value + ((bits >> kRootBits) & ((1u << index_bits) - 1))];
  }
  in.skip(entry.bits);
  return entry.value;
}

// Refills and decodes one symbol.
inline unsigned read_symbol(const CodeEntry* table, BitReader& in) {
  in.refill();
  return decode_symbol(table, in);
}

// The prefix codes of one kind in a meta-block (e.g. all literal codes).
class PrefixCodes {
 public:
  // Replaces the codes with `count` codes read from the stream.
  void read(BitReader& in, unsigned alphabet_size, unsigned count);
  const CodeEntry* table(unsigned index) const { return pool_.data() + offsets_[index]; }
  unsigned size() const { return static_cast<unsigned>(offsets_.size()); }

 private:
  std::vector<CodeEntry> pool_;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace slm::brotli
