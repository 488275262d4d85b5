#pragma once
// Compressed meta-blocks (RFC 7932 sections 9.2 and 9.3): the codes in the
// rest of their header, then the commands that produce their data. One
// decoder serves all meta-blocks of a stream, since the last distances carry
// over from one to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brotli/bit_reader.h"
#include "brotli/block_switch.h"
#include "brotli/distance.h"
#include "brotli/output_buffer.h"
#include "brotli/prefix_code.h"

namespace slm::brotli {

class CompressedBlockDecoder {
 public:
  explicit CompressedBlockDecoder(std::size_t window_size) : window_size_(window_size) {}

  // Decodes a meta-block of `length` bytes onto the end of `out`, which has
  // room for them.
  void decode(BitReader& in, OutputBuffer& out, std::size_t length);

  // How each category of symbols is coded in the current meta-block.
  struct LiteralCoding {
    BlockSwitch blocks;
    std::vector<std::uint8_t> modes;  // context mode of each block type
    std::vector<std::uint8_t> map;    // kLiteralContexts code indexes per block type
    PrefixCodes codes;
    // The table of each (block type, context ID), as the map says: one load
    // fewer per literal than going through the map.
    std::vector<const CodeEntry*> context_tables;
    // Per block type: the one table all its contexts use, or null when the
    // context decides.
    std::vector<const CodeEntry*> table_of_type;
  };
  struct InsertCopyCoding {
    BlockSwitch blocks;
    PrefixCodes codes;  // one per block type
  };
  struct DistanceCoding {
    BlockSwitch blocks;
    std::vector<std::uint8_t> map;  // kDistanceContexts code indexes per block type
    PrefixCodes codes;
    DistanceCodes symbols;
    RecentDistances recent;  // carries over from meta-block to meta-block
  };

 private:
  // compressed_block_header.cpp
  void read_codes(BitReader& in);

  std::size_t window_size_;
  LiteralCoding literals_;
  InsertCopyCoding insert_copies_;
  DistanceCoding distances_;
};

}  // namespace slm::brotli
