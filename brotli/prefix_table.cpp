// Lookup tables for canonical prefix codes (RFC 7932 section 3.2).
#include <algorithm>
#include <array>
#include <memory>

#include "brotli/prefix_code.h"

namespace slm::brotli {

namespace {

constexpr unsigned kRootSize = 1u << kRootBits;

constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
  std::array<std::uint8_t, 256> reversed{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((byte >> bit) & 1)
        reversed[byte] = static_cast<std::uint8_t>(reversed[byte] | (0x80 >> bit));
    }
  }
  return reversed;
}();

// Codes are stored most significant bit first but read from the stream first
// bit lowest, so tables are indexed by the reversed code.
unsigned reverse_bits(unsigned code, unsigned length) {
  const unsigned reversed16 =
      (kReversedBytes[code & 0xff] << 8) | kReversedBytes[(code >> 8) & 0xff];
  return reversed16 >> (16 - length);
}

// Writes `entry` at every index of a 2^table_bits table whose low `length`
// bits are `reversed_code`.
void replicate(CodeEntry* table, unsigned table_bits, unsigned reversed_code, unsigned length,
               CodeEntry entry) {
  for (unsigned i = reversed_code; i < (1u << table_bits); i += 1u << length) table[i] = entry;
}

// The canonical code of a set of lengths, laid out as a root table followed
// by one second-level table for each group of codes longer than kRootBits
// that share their first kRootBits bits; a group's table is as deep as its
// longest code. In canonical order a group's codes are consecutive and its
// last code is its longest.
class CanonicalCode {
 public:
  explicit CanonicalCode(const CodeLengths& code) : used_(code.count) {
    if (used_ < 2) {
      single_symbol_ = used_ == 1 ? code.symbols[0] : 0;
      return;
    }
    // Sort by length; the symbols are in increasing order already, and stay
    // so within each length.
    std::array<unsigned, kMaxCodeLength + 2> next_index{};
    for (unsigned i = 0; i < used_; ++i) ++next_index[code.lengths[i] + 1];
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      next_index[length + 1] += next_index[length];
    }
    for (unsigned i = 0; i < used_; ++i) {
      codes_[next_index[code.lengths[i]]++] = {code.symbols[i], code.lengths[i], 0};
    }
    unsigned bits = 0;
    for (unsigned i = 0; i < used_; ++i) {
      if (i > 0) bits = (bits + 1) << (codes_[i].length - codes_[i - 1].length);
      codes_[i].bits = static_cast<std::uint16_t>(bits);
      if (codes_[i].length <= kRootBits) ++short_codes_;
    }
    group_codes();
  }

  std::size_t table_size() const { return table_size_; }

  void fill(CodeEntry* table) const {
    if (used_ < 2) {
      std::fill_n(table, kRootSize, CodeEntry{0, single_symbol_});
      return;
    }
    for (unsigned i = 0; i < short_codes_; ++i) {
      const Code& c = codes_[i];
      replicate(table, kRootBits, reverse_bits(c.bits, c.length), c.length, {c.length, c.symbol});
    }
    for (unsigned g = 0; g < group_count_; ++g) fill_group(table, groups_[g]);
  }

 private:
  struct Code {
    std::uint16_t symbol;
    std::uint8_t length;
    std::uint16_t bits;  // the code, most significant bit first
  };
  struct Group {
    std::uint16_t first;  // index in codes_
    std::uint16_t end;
    std::uint8_t table_bits;
    std::uint32_t offset;  // of its table from the root's start
  };

  static unsigned prefix_of(const Code& c) { return c.bits >> (c.length - kRootBits); }

  void group_codes() {
    table_size_ = kRootSize;
    for (unsigned first = short_codes_; first < used_;) {
      const unsigned prefix = prefix_of(codes_[first]);
      unsigned end = first + 1;
      while (end < used_ && prefix_of(codes_[end]) == prefix) ++end;
      const unsigned table_bits = codes_[end - 1].length - kRootBits;
      groups_[group_count_++] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end),
                                 static_cast<std::uint8_t>(table_bits),
                                 static_cast<std::uint32_t>(table_size_)};
      table_size_ += std::size_t{1} << table_bits;
      first = end;
    }
  }

  void fill_group(CodeEntry* table, const Group& group) const {
    table[reverse_bits(prefix_of(codes_[group.first]), kRootBits)] = {
        static_cast<std::uint16_t>(kRootBits + group.table_bits),
        static_cast<std::uint16_t>(group.offset)};
    for (unsigned i = group.first; i < group.end; ++i) {
      const unsigned length = codes_[i].length - kRootBits;
      const unsigned low_bits = codes_[i].bits & ((1u << length) - 1);
      replicate(table + group.offset, group.table_bits, reverse_bits(low_bits, length), length,
                {static_cast<std::uint16_t>(length), codes_[i].symbol});
    }
  }

  std::array<Code, kMaxAlphabetSize> codes_;
  std::array<Group, kRootSize> groups_;
  unsigned used_ = 0;
  unsigned short_codes_ = 0;
  unsigned group_count_ = 0;
  std::uint16_t single_symbol_ = 0;
  std::size_t table_size_ = kRootSize;
};

}  // namespace

void TablePool::grow(std::size_t needed) {
  const std::size_t capacity = std::max(needed, 2 * capacity_);
  auto storage = std::make_unique_for_overwrite<CodeEntry[]>(capacity);
  std::copy_n(storage_.get(), used_, storage.get());
  storage_ = std::move(storage);
  capacity_ = capacity;
}

std::uint32_t build_prefix_table(const CodeLengths& lengths, TablePool& pool) {
  const CanonicalCode code(lengths);
  const std::uint32_t offset = pool.allocate(code.table_size());
  code.fill(pool.at(offset));
  return offset;
}

void build_root_table(const CodeLengths& lengths, RootTable& table) {
  const CanonicalCode code(lengths);
  code.fill(table.data());
}

}  // namespace slm::brotli
