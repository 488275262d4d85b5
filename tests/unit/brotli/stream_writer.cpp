/*
 * Builds Brotli streams field by field on top of one bit writer, which keeps the bytes so far and
 * the fill of the last one. The free functions append headers, lengths and distances in the order
 * they are called, so the caller must follow the order of the format. A prefix code is first
 * described in a header and later used to write symbols, both from the same stored lengths, which
 * keeps the two in agreement. Values that have no encoding here mostly throw std::logic_error,
 * while several header fields are written unchecked so that tests can break rules.
 */
#include "tests/unit/brotli/stream_writer.h"

#include <array>
#include <bit>
#include <stdexcept>

#include "brotli/command_codes.h"

namespace slm::brotli::craft {

namespace {

// The code length code of every complex code written here: symbols 0..13, 16
// and 17 with 4-bit codes, so that lengths up to 13 and both repeats work.
constexpr std::array<std::uint8_t, 18> kCodeLengthOrder = {1, 2, 3, 4,  0,  5,  17, 6,  16,
                                                           7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr unsigned kLargestLength = 13;

// Sixteen symbols of equal length get the canonical codes 0 to 15 in symbol order, so 0..13 stand
// for themselves, 16 becomes 14 and 17 becomes 15.
unsigned code_length_code_of(unsigned symbol) {
  if (symbol <= kLargestLength) return symbol;
  return symbol == 16 ? 14 : 15;
}

// The sixteen 4-bit lengths fill the code exactly at symbol 13, where a decoder stops reading, so
// nothing may follow for 14 and 15.
void write_code_length_code(BitWriter& w) {
  w.bits(0, 2);  // HSKIP 0: a complex code
  for (std::uint8_t symbol : kCodeLengthOrder) {
    if (symbol == 14) break;  // 14 and 15 are unused, and trailing zeros are left out
    // Length 4 has the 2-bit code 01 (read as 1 then 0), length 0 the code 00.
    w.bits(symbol <= kLargestLength || symbol >= 16 ? 1 : 0, 2);
  }
}

// Canonical codes for the lengths (RFC 7932 section 3.2).
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint32_t, 16> count{};
  for (std::uint8_t length : lengths) ++count[length];
  // Symbols without a code must not push up the first code of length 1.
  count[0] = 0;
  std::array<std::uint32_t, 16> next{};
  std::uint32_t code = 0;
  for (unsigned bits = 1; bits < 16; ++bits) {
    // The first code of a length follows the last one of the length before, with a bit added.
    // Lengths {2, 1, 2} give first codes 0 and 10 in binary, so the symbols get 10, 0 and 11.
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size());
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0) codes[symbol] = next[lengths[symbol]]++;
  }
  return codes;
}

}  // namespace

// A byte is added only when a bit needs it, so the output never ends in an unused byte. On an
// empty writer, bits(1, 2) and then bits(3, 2) leave 0x0D.
BitWriter& BitWriter::bits(std::uint64_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    if (used_bits_ == 0) out_.push_back(0);
    out_.back() = static_cast<std::uint8_t>(out_.back() | (((value >> i) & 1) << used_bits_));
    used_bits_ = (used_bits_ + 1) % 8;
  }
  return *this;
}

// Reversed against bits() because a decoder walks a prefix code from its top bit: code(2, 2) puts
// down 1, then 0.
BitWriter& BitWriter::code(std::uint32_t code, unsigned length) {
  for (unsigned i = length; i-- > 0;) bits((code >> i) & 1, 1);
  return *this;
}

// The rest of the last byte is already zero, so moving the position is enough; at a boundary this
// changes nothing.
BitWriter& BitWriter::align() {
  used_bits_ = 0;
  return *this;
}

// Whole bytes leave used_bits_ at 0, so the next bits() call starts a fresh byte.
BitWriter& BitWriter::bytes(std::span<const std::uint8_t> data) {
  if (used_bits_ != 0) throw std::logic_error("bytes() needs a byte boundary");
  out_.insert(out_.end(), data.begin(), data.end());
  return *this;
}

BitWriter& BitWriter::bytes(std::string_view text) {
  return bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The format defines sizes 10 to 24. A zero in the first 3-bit field leads to a second one, where
// 0 means 17 and 2..7 mean 10..15; so 24 is written as 1, 7 and 10 as 1, 0, 2.
void write_window_bits(BitWriter& w, unsigned window_bits) {
  if (window_bits == 16) {
    w.bits(0, 1);
  } else if (window_bits == 17) {
    w.bits(1, 1).bits(0, 3).bits(0, 3);
  } else if (window_bits > 17) {
    w.bits(1, 1).bits(window_bits - 17, 3);
  } else {
    w.bits(1, 1).bits(0, 3).bits(window_bits - 8, 3);
  }
}

void write_last_empty(BitWriter& w) {
  w.bits(1, 1).bits(1, 1);
}

// The length must be 1 to 2^24, since length - 1 is stored. The fewest nibbles are used because a
// zero top nibble is invalid beyond four: 65536 fits in 4, 65537 takes 5.
void write_length_header(BitWriter& w, bool is_last, std::size_t length, bool uncompressed) {
  w.bits(is_last ? 1 : 0, 1);
  // ISLASTEMPTY is present only after a set ISLAST, and 0 says that data follows.
  if (is_last) w.bits(0, 1);
  const std::size_t value = length - 1;
  const unsigned nibbles = value < (1u << 16) ? 4 : value < (1u << 20) ? 5 : 6;
  w.bits(nibbles - 4, 2).bits(value, 4 * nibbles);
  if (!is_last) w.bits(uncompressed ? 1 : 0, 1);
}

// The last meta-block has no ISUNCOMPRESSED bit, so this one is never the last and the stream
// needs another to end it.
void write_uncompressed(BitWriter& w, std::span<const std::uint8_t> data) {
  write_length_header(w, false, data.size(), true);
  w.align().bytes(data);
}

void write_metadata(BitWriter& w, std::span<const std::uint8_t> data, bool is_last) {
  w.bits(is_last ? 1 : 0, 1);
  if (is_last) w.bits(0, 1);
  // MNIBBLES 3 marks metadata, and the reserved bit after it must be 0.
  w.bits(3, 2).bits(0, 1);
  if (data.empty()) {
    w.bits(0, 2);
  } else {
    const std::size_t value = data.size() - 1;
    // As with nibbles, the shortest form is used: 300 bytes store 299 in two length bytes.
    const unsigned length_bytes = value < 256 ? 1 : value < 65536 ? 2 : 3;
    w.bits(length_bytes, 2).bits(value, 8 * length_bytes);
  }
  w.align().bytes(data);
}

void write_small_count(BitWriter& w, unsigned count) {
  if (count == 1) {
    w.bits(0, 1);
    return;
  }
  // The count less one is split into its top bit's position and the bits below it. For 6, 5 = 4 +
  // 1 gives 2 extra bits holding 1.
  const auto extra_bits = static_cast<unsigned>(std::bit_width(count - 1) - 1);
  w.bits(1, 1).bits(extra_bits, 3).bits(count - 1 - (1u << extra_bits), extra_bits);
}

PrefixCode PrefixCode::simple(std::vector<unsigned> symbols, unsigned alphabet_size,
                              bool tree_select) {
  PrefixCode code;
  code.form_ = Form::simple;
  code.alphabet_size_ = alphabet_size;
  code.tree_select_ = tree_select;
  code.simple_symbols_ = std::move(symbols);
  static constexpr std::array<std::array<std::uint8_t, 4>, 5> kLengths = {
      {{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 2, 0}, {2, 2, 2, 2}, {1, 2, 3, 3}}};
  const std::size_t n = code.simple_symbols_.size();
  // Rows go by symbol count, with the last one for four symbols under tree_select: three symbols
  // get lengths 1, 2, 2. A single symbol keeps length 0.
  const std::size_t shape = n == 4 && tree_select ? 4 : n - 1;
  code.lengths_.assign(alphabet_size, 0);
  for (std::size_t i = 0; i < n; ++i) {
    // A symbol outside the alphabet gets no length but stays in the list, so the description still
    // writes it.
    if (code.simple_symbols_[i] < alphabet_size) {
      code.lengths_[code.simple_symbols_[i]] = kLengths[shape][i];
    }
  }
  return code;
}

PrefixCode PrefixCode::complex(std::vector<std::uint8_t> lengths) {
  PrefixCode code;
  code.form_ = Form::complex;
  code.alphabet_size_ = static_cast<unsigned>(lengths.size());
  code.lengths_ = std::move(lengths);
  return code;
}

PrefixCode PrefixCode::complex_raw(std::vector<LengthSymbol> length_symbols) {
  PrefixCode code;
  code.form_ = Form::raw;
  code.raw_ = std::move(length_symbols);
  return code;
}

PrefixCode PrefixCode::complete(std::vector<unsigned> symbols, unsigned alphabet_size) {
  if (symbols.size() <= 4) return simple(std::move(symbols), alphabet_size);
  // With 2^(d-1) < n <= 2^d symbols, 2^d - n of them get d - 1 bits, the rest d.
  const auto n = static_cast<unsigned>(symbols.size());
  const auto d = static_cast<unsigned>(std::bit_width(n - 1));
  const unsigned shorter = (1u << d) - n;
  std::vector<std::uint8_t> lengths(alphabet_size, 0);
  // Five symbols give d = 3 and shorter = 3: three 2-bit codes and two 3-bit ones, which fill the
  // code exactly. Each symbol must be below alphabet_size, as it is used as an index.
  for (unsigned i = 0; i < n; ++i)
    lengths[symbols[i]] = static_cast<std::uint8_t>(i < shorter ? d - 1 : d);
  return complex(std::move(lengths));
}

void PrefixCode::write_description(BitWriter& w) const {
  if (form_ == Form::simple) {
    // Enough bits for the largest symbol of the alphabet: 8 for 256 symbols, 10 for 704.
    const auto symbol_bits = static_cast<unsigned>(std::bit_width(alphabet_size_ - 1));
    w.bits(1, 2).bits(simple_symbols_.size() - 1, 2);
    for (unsigned symbol : simple_symbols_) w.bits(symbol, symbol_bits);
    if (simple_symbols_.size() == 4) w.bits(tree_select_ ? 1 : 0, 1);
    return;
  }
  write_code_length_code(w);
  if (form_ == Form::raw) {
    for (const LengthSymbol& s : raw_) {
      w.code(code_length_code_of(s.symbol), 4);
      if (s.symbol >= 16) w.bits(s.extra, s.symbol == 16 ? 2 : 3);
    }
    return;
  }
  // Counts the code space used, in units of 2^-15, so length 1 takes 16384. A decoder stops once
  // 32768 is reached, and further lengths would be read as the next field.
  std::uint32_t space = 0;
  for (std::uint8_t length : lengths_) {
    if (length > kLargestLength) throw std::logic_error("code length above 13");
    w.code(code_length_code_of(length), 4);
    if (length != 0) space += 32768u >> length;
    if (space == 32768) break;
  }
}

void PrefixCode::write_symbol(BitWriter& w, unsigned symbol) const {
  // A lone symbol takes no bits, and the argument is not compared with it.
  if (form_ == Form::simple && simple_symbols_.size() == 1) return;
  const std::vector<std::uint32_t> codes = canonical_codes(lengths_);
  // Codes made by complex_raw() have no lengths, so they end here for every symbol.
  if (symbol >= lengths_.size() || lengths_[symbol] == 0) {
    throw std::logic_error("symbol has no code");
  }
  w.code(codes[symbol], lengths_[symbol]);
}

void write_compressed_header(BitWriter& w, const CompressedHeader& header) {
  for (int category = 0; category < 3; ++category) write_small_count(w, 1);
  // The direct count is stored in steps of 1 << postfix_bits: 12 with 2 postfix bits is written as
  // 3.
  w.bits(header.postfix_bits, 2).bits(header.direct_codes >> header.postfix_bits, 4);
  w.bits(0, 2);             // literal context mode LSB6
  // With one tree each, no context map follows and the prefix codes come next, in this fixed
  // order.
  write_small_count(w, 1);  // NTREESL
  write_small_count(w, 1);  // NTREESD
  header.literal.write_description(w);
  header.insert_copy.write_description(w);
  header.distance.write_description(w);
}

unsigned insert_copy_symbol(unsigned insert_length, unsigned copy_length,
                            bool reuse_last_distance) {
  if (insert_length > 5 || copy_length < 2 || copy_length > 9) {
    throw std::logic_error("length outside the short codes");
  }
  // Insert lengths 0..5 and copy lengths 2..9 are their own codes without extra bits: insert 2,
  // copy 5 is 128 + 16 + 3 = 147, or 19 with the last distance.
  return (reuse_last_distance ? 0 : 128) + insert_length * 8 + (copy_length - 2);
}

InsertCopy insert_copy(unsigned insert_length, std::uint32_t copy_length,
                       bool reuse_last_distance) {
  unsigned copy_code = 0;
  // Stops at the last code whose base is not above the length; lengths below 2 stay at code 0 and
  // are refused next.
  while (copy_code + 1 < kCopyLengthCodes.size() &&
         kCopyLengthCodes[copy_code + 1].base <= copy_length) {
    ++copy_code;
  }
  if (insert_length > 5 || copy_length < 2 || (reuse_last_distance && copy_code >= 16)) {
    throw std::logic_error("lengths outside what insert_copy() writes");
  }
  // Cells of 64 symbols: insert codes 0..7 with copy codes 0..7, 8..15 and
  // 16..23 start at 128, 192 and 384, or at 0 and 64 when reusing the distance.
  const unsigned cell = reuse_last_distance ? (copy_code < 8 ? 0 : 64)
                                            : (copy_code < 8    ? 128
                                               : copy_code < 16 ? 192
                                                                : 384);
  const LengthCode& code = kCopyLengthCodes[copy_code];
  // Copy length 11 has code 8 with base 10, so with insert 2 the symbol is 192 + 16 + 0 = 208 and
  // the extra bit is 1.
  return {cell + insert_length * 8 + (copy_code & 7), code.extra_bits, copy_length - code.base};
}

// Tries the ranges in turn, which follow each other without gaps. Distance 10 looks for 9, found
// in the range 8..11 of relative code 3: symbol 19 with 2 extra bits holding 1. Distance 0 wraps
// around to a huge value and throws. Symbols below 16, which refer to earlier distances, are never
// chosen.
DistanceCode distance_code(std::uint32_t distance) {
  for (unsigned relative = 0; relative < 48; ++relative) {
    const unsigned extra_bits = 1 + (relative >> 1);
    const std::uint32_t offset = ((2u + (relative & 1)) << extra_bits) - 4;
    if (distance - 1 >= offset && distance - 1 < offset + (1u << extra_bits)) {
      return {16 + relative, extra_bits, distance - 1 - offset};
    }
  }
  throw std::logic_error("distance out of range");
}

void write_distance(BitWriter& w, const CompressedHeader& header, std::uint32_t distance) {
  const DistanceCode d = distance_code(distance);
  header.distance.write_symbol(w, d.symbol);
  // The extra bits are a plain integer, so they go through bits() and not code().
  w.bits(d.extra, d.extra_bits);
}

}  // namespace slm::brotli::craft
