/*
 * Sets up a category's block switching from the header; the type code goes in before the count
 * code, as switch_block() uses them as tables 0 and 1.
 */
#include "brotli/block_switch.h"

namespace slm::brotli {

namespace {

constexpr unsigned kBlockCountAlphabetSize = 26;

}  // namespace

unsigned read_small_count(BitReader& in) {
  if (in.read(1) == 0) return 1;
  const unsigned extra_bits = in.read(3);
  if (extra_bits == 0) return 2;
  // With extra_bits 3 this gives 9..16, with 7 it gives 129..256.
  return (1u << extra_bits) + 1 + in.read(extra_bits);
}

void BlockSwitch::read(BitReader& in) {
  type_count_ = read_small_count(in);
  type_ = 0;
  previous_type_ = 1;
  if (type_count_ < 2) {
    remaining = std::numeric_limits<std::uint32_t>::max();
    return;
  }
  codes_.clear();
  codes_.add(in, type_count_ + 2);
  codes_.add(in, kBlockCountAlphabetSize);
  remaining = read_count(in);
}

}  // namespace slm::brotli
