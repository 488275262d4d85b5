#pragma once
// The stream header and the first fields of each meta-block header (RFC 7932
// sections 9.1 and 9.2), up to where a compressed meta-block's codes begin.

#include <cstddef>

#include "brotli/bit_reader.h"

namespace slm::brotli {

// Reads WBITS (10..24).
unsigned read_window_bits(BitReader& in);

struct MetaBlockHeader {
  enum class Kind {
    last_empty,    // ISLAST and ISLASTEMPTY: the stream ends here
    metadata,      // `length` bytes to skip, at a byte boundary
    uncompressed,  // `length` raw bytes, at a byte boundary
    compressed,    // `length` bytes of commands
  };
  Kind kind = Kind::last_empty;
  bool is_last = false;
  std::size_t length = 0;
};

MetaBlockHeader read_meta_block_header(BitReader& in);

}  // namespace slm::brotli
