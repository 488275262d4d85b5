#pragma once
// Prefix codes (RFC 7932 section 3): reading their description from the
// stream, turning code lengths into lookup tables, and decoding symbols.
//
// A table starts with 2^kRootBits entries indexed by the next kRootBits bits.
// An entry either gives a symbol and its code length, or, for codes longer
// than kRootBits, links to a second-level table indexed by the bits after the
// root bits. All tables of one kind live in one pool (PrefixCodes).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "brotli/bit_reader.h"

namespace slm::brotli {

inline constexpr unsigned kRootBits = 8;
inline constexpr unsigned kMaxCodeLength = 15;
inline constexpr unsigned kMaxAlphabetSize = 704;  // insert-and-copy lengths

struct CodeEntry {
  // Root entry: code length, or kRootBits + the linked table's index bits.
  // Second-level entry: code length minus kRootBits.
  std::uint16_t bits;
  // The symbol, or the linked table's offset from the root table's start.
  std::uint16_t value;
};

// The symbols a code uses, in increasing order, with their code lengths.
struct CodeLengths {
  std::array<std::uint16_t, kMaxAlphabetSize> symbols;
  std::array<std::uint8_t, kMaxAlphabetSize> lengths;
  unsigned count = 0;

  void add(unsigned symbol, unsigned length) {
    symbols[count] = static_cast<std::uint16_t>(symbol);
    lengths[count] = static_cast<std::uint8_t>(length);
    ++count;
  }
};

// Storage for the tables of one kind of code. It grows as needed and is used
// again for the next meta-block; entries are written before they are read,
// so growing never clears them.
class TablePool {
 public:
  void clear() { used_ = 0; }
  // Reserves `size` entries and returns their offset.
  std::uint32_t allocate(std::size_t size) {
    if (capacity_ - used_ < size) grow(used_ + size);
    const auto offset = static_cast<std::uint32_t>(used_);
    used_ += size;
    return offset;
  }
  CodeEntry* at(std::uint32_t offset) { return storage_.get() + offset; }
  const CodeEntry* at(std::uint32_t offset) const { return storage_.get() + offset; }

 private:
  void grow(std::size_t needed);

  std::unique_ptr<CodeEntry[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// Builds the table of the canonical code of these lengths in `pool` and
// returns its offset. The lengths must make a complete code, or name a single
// symbol, which then decodes from zero bits.
std::uint32_t build_prefix_table(const CodeLengths& code, TablePool& pool);

// The same for codes no longer than kRootBits, whose table is its root.
using RootTable = std::array<CodeEntry, 1u << kRootBits>;
void build_root_table(const CodeLengths& code, RootTable& table);

// Reads a simple or complex prefix code over `alphabet_size` symbols and
// builds its table in `pool`; returns the table's offset.
std::uint32_t read_prefix_code(BitReader& in, unsigned alphabet_size, TablePool& pool);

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
  void clear() {
    pool_.clear();
    offsets_.clear();
  }
  // Reads one more code from the stream.
  void add(BitReader& in, unsigned alphabet_size) {
    offsets_.push_back(read_prefix_code(in, alphabet_size, pool_));
  }
  // Replaces the codes with `count` codes over one alphabet read from the stream.
  void read(BitReader& in, unsigned alphabet_size, unsigned count) {
    clear();
    for (unsigned i = 0; i < count; ++i) add(in, alphabet_size);
  }
  const CodeEntry* table(unsigned index) const { return pool_.at(offsets_[index]); }
  unsigned size() const { return static_cast<unsigned>(offsets_.size()); }

 private:
  TablePool pool_;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace slm::brotli
