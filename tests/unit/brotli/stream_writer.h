#pragma once
// Writes Brotli streams bit by bit, for tests that need streams no encoder
// makes: unusual headers, boundary distances, and broken rules.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace slm::brotli::craft {

class BitWriter {
 public:
  // An integer, least significant bit first.
  BitWriter& bits(std::uint64_t value, unsigned count);
  // A prefix code, most significant bit first.
  BitWriter& code(std::uint32_t code, unsigned length);
  // Zero bits up to the next byte boundary.
  BitWriter& align();
  // Whole bytes; the writer must be at a byte boundary.
  BitWriter& bytes(std::span<const std::uint8_t> data);
  BitWriter& bytes(std::string_view text);

  // The stream so far, its last byte filled up with zero bits.
  std::vector<std::uint8_t> finish() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
  unsigned used_bits_ = 0;  // in the last byte, 0 = the last byte is full
};

// Stream header and meta-block headers (RFC 7932 sections 9.1, 9.2).
void write_window_bits(BitWriter& w, unsigned window_bits);
void write_last_empty(BitWriter& w);
// ISLAST, MNIBBLES, MLEN - 1 and, unless it is the last, ISUNCOMPRESSED of a
// meta-block holding data.
void write_length_header(BitWriter& w, bool is_last, std::size_t length, bool uncompressed = false);
void write_uncompressed(BitWriter& w, std::span<const std::uint8_t> data);
void write_metadata(BitWriter& w, std::span<const std::uint8_t> data, bool is_last = false);
// NBLTYPES, NTREES and other counts in 1..256.
void write_small_count(BitWriter& w, unsigned count);

// A prefix code the test writes into the header and then encodes with.
class PrefixCode {
 public:
  // A simple code of 1..4 distinct symbols (RFC 7932 section 3.4).
  static PrefixCode simple(std::vector<unsigned> symbols, unsigned alphabet_size,
                           bool tree_select = false);
  // A complex code with these lengths (at most 13), one per symbol of the
  // alphabet. Lengths are written until the code is complete, or all of them
  // when it never is.
  static PrefixCode complex(std::vector<std::uint8_t> lengths);
  // A complex code whose code length symbols are written as given, each with
  // its extra bits (repeat codes 16 and 17 included); it encodes nothing.
  struct LengthSymbol {
    unsigned symbol;
    unsigned extra = 0;
  };
  static PrefixCode complex_raw(std::vector<LengthSymbol> length_symbols);
  // Some complete code over these distinct symbols: simple for up to four.
  static PrefixCode complete(std::vector<unsigned> symbols, unsigned alphabet_size);

  void write_description(BitWriter& w) const;
  void write_symbol(BitWriter& w, unsigned symbol) const;

 private:
  enum class Form { simple, complex, raw };
  Form form_ = Form::simple;
  unsigned alphabet_size_ = 0;
  bool tree_select_ = false;
  std::vector<unsigned> simple_symbols_;
  std::vector<std::uint8_t> lengths_;
  std::vector<LengthSymbol> raw_;
};

// The rest of a compressed meta-block's header for one block type per
// category, one prefix code each and literal context mode LSB6.
struct CompressedHeader {
  unsigned postfix_bits = 0;
  unsigned direct_codes = 0;  // a multiple of 1 << postfix_bits, at most 15 << postfix_bits
  PrefixCode literal;
  PrefixCode insert_copy;
  PrefixCode distance;
};
void write_compressed_header(BitWriter& w, const CompressedHeader& header);

// The insert-and-copy symbol for insert lengths 0..5 and copy lengths 2..9.
unsigned insert_copy_symbol(unsigned insert_length, unsigned copy_length, bool reuse_last_distance);

// The insert-and-copy symbol and copy extra bits for insert lengths 0..5 and
// any copy length (up to 69 when the last distance is reused).
struct InsertCopy {
  unsigned symbol;
  unsigned copy_extra_bits;
  std::uint32_t copy_extra;
};
InsertCopy insert_copy(unsigned insert_length, std::uint32_t copy_length, bool reuse_last_distance);

// The distance symbol and extra bits of a distance for NPOSTFIX = NDIRECT = 0.
struct DistanceCode {
  unsigned symbol;
  unsigned extra_bits;
  std::uint32_t extra;
};
DistanceCode distance_code(std::uint32_t distance);
// Writes `distance` in the header's distance code with its extra bits (NPOSTFIX =
// NDIRECT = 0).
void write_distance(BitWriter& w, const CompressedHeader& header, std::uint32_t distance);

}  // namespace slm::brotli::craft
