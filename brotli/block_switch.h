#pragma once
// Block types and block counts of one category of symbols (RFC 7932
// section 6): literals, insert-and-copy lengths or distances.

#include <cstdint>
#include <limits>

#include "brotli/bit_reader.h"
#include "brotli/command_codes.h"
#include "brotli/prefix_code.h"

namespace slm::brotli {

// Reads a count in 1..256 (NBLTYPESx, NTREESx) in its variable-length code.
unsigned read_small_count(BitReader& in);

class BlockSwitch {
 public:
  // Reads the category's part of the meta-block header: the number of block
  // types and, for two or more, their codes and the first block's count.
  void read(BitReader& in);

  unsigned type_count() const { return type_count_; }
  unsigned type() const { return type_; }

  // Elements left in the current block. With a single block type it never
  // reaches zero within a meta-block.
  std::uint32_t remaining = 0;

  // Reads the next block's type and count; call when `remaining` is zero.
  // Symbol 0 means the type before the current one, 1 the next type
  // (wrapping around), n >= 2 type n - 2.
  void switch_block(BitReader& in) {
    const unsigned symbol = read_symbol(codes_.table(0), in);
    unsigned next = symbol == 0 ? previous_type_ : symbol == 1 ? type_ + 1 : symbol - 2;
    if (next >= type_count_) next = 0;
    previous_type_ = type_;
    type_ = next;
    remaining = read_count(in);
  }

 private:
  std::uint32_t read_count(BitReader& in) const {
    const LengthCode& code = kBlockCountCodes[read_symbol(codes_.table(1), in)];
    return code.base + in.read(code.extra_bits);
  }

  PrefixCodes codes_;  // table 0: block types, table 1: block counts
  unsigned type_count_ = 1;
  unsigned type_ = 0;
  unsigned previous_type_ = 1;
};

}  // namespace slm::brotli
