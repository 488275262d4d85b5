/*
 * Precomputes, for one pair of postfix bits and direct codes, the base distance and extra bit
 * count of each symbol from 16 on.
 */
#include "brotli/distance.h"

namespace slm::brotli {

void DistanceCodes::configure(unsigned postfix_bits, unsigned direct_codes) {
  // A zero alphabet size marks a table not yet built; without that test, a first call with 0 and 0
  // would match the defaults and return early.
  if (alphabet_size_ != 0 && postfix_bits == postfix_bits_ && direct_codes == direct_codes_) return;
  postfix_bits_ = postfix_bits;
  direct_codes_ = direct_codes;
  alphabet_size_ = kSpecialDistanceSymbols + direct_codes + (48u << postfix_bits);
  const unsigned first_coded = kSpecialDistanceSymbols + direct_codes;
  for (unsigned symbol = kSpecialDistanceSymbols; symbol < first_coded; ++symbol) {
    codes_[symbol] = {symbol - kSpecialDistanceSymbols + 1, 0};
  }
  const unsigned postfix_mask = (1u << postfix_bits) - 1;
  for (unsigned symbol = first_coded; symbol < alphabet_size_; ++symbol) {
    const unsigned relative = symbol - first_coded;
    const unsigned extra_bits = 1 + (relative >> (postfix_bits + 1));
    const unsigned high = relative >> postfix_bits;
    const unsigned low = relative & postfix_mask;
    // With 1 postfix bit and 2 direct codes, symbol 21 has relative 3, so high 1, low 1, 1 extra
    // bit and offset 2: base 8, reaching distances 8 and 10.
    const std::uint32_t offset = ((2u + (high & 1)) << extra_bits) - 4;
    codes_[symbol] = {(offset << postfix_bits) + low + direct_codes + 1,
                      static_cast<std::uint8_t>(extra_bits)};
  }
}

}  // namespace slm::brotli
