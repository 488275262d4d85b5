// The part of a compressed meta-block's header after its length: block
// switches, distance parameters, context modes and maps, and prefix codes.
#include <algorithm>

#include "brotli/command_codes.h"
#include "brotli/compressed_block.h"
#include "brotli/context.h"

namespace slm::brotli {

namespace {

constexpr unsigned kLiteralAlphabetSize = 256;

// Reads NTREES and, for two or more, the context map; returns NTREES.
unsigned read_context_map_of(BitReader& in, std::size_t size, std::vector<std::uint8_t>& map) {
  const unsigned trees = read_small_count(in);
  // With a single tree no map is in the stream, and the zeros send every context to code 0.
  map.assign(size, 0);
  if (trees >= 2) read_context_map(in, trees, map);
  return trees;
}

// Resolves the literal map into table pointers, so it has to run after both the map and the
// literal codes of this meta-block have been read.
void index_literal_tables(CompressedBlockDecoder::LiteralCoding& literals) {
  literals.context_tables.resize(literals.map.size());
  for (std::size_t i = 0; i < literals.map.size(); ++i) {
    literals.context_tables[i] = literals.codes.table(literals.map[i]);
  }
  literals.table_of_type.resize(literals.blocks.type_count());
  for (unsigned type = 0; type < literals.blocks.type_count(); ++type) {
    const auto first = literals.map.begin() + type * kLiteralContexts;
    const bool one_code = std::all_of(first, first + kLiteralContexts,
                                      [&](std::uint8_t code) { return code == *first; });
    // A type whose 64 map entries agree gets its table here, which lets decode_literals() skip the
    // context lookup; null selects the loop that computes a context per byte.
    literals.table_of_type[type] = one_code ? literals.codes.table(*first) : nullptr;
  }
}

}  // namespace

void CompressedBlockDecoder::read_codes(BitReader& in) {
  literals_.blocks.read(in);
  insert_copies_.blocks.read(in);
  distances_.blocks.read(in);

  const unsigned postfix_bits = in.read(2);
  // With postfix_bits 2 and a field of 3 there are 12 direct codes.
  const unsigned direct_codes = in.read(4) << postfix_bits;
  distances_.symbols.configure(postfix_bits, direct_codes);

  literals_.modes.resize(literals_.blocks.type_count());
  // Two bits give 0..3, so a mode always indexes one of the four context tables.
  for (std::uint8_t& mode : literals_.modes) mode = static_cast<std::uint8_t>(in.read(2));

  const unsigned literal_codes =
      read_context_map_of(in, literals_.blocks.type_count() * kLiteralContexts, literals_.map);
  const unsigned distance_codes =
      read_context_map_of(in, distances_.blocks.type_count() * kDistanceContexts, distances_.map);

  // The prefix codes come last because their number and alphabet sizes depend on the tree counts,
  // block type counts and distance parameters read above.
  literals_.codes.read(in, kLiteralAlphabetSize, literal_codes);
  insert_copies_.codes.read(in, kInsertCopyAlphabetSize, insert_copies_.blocks.type_count());
  distances_.codes.read(in, distances_.symbols.alphabet_size(), distance_codes);
  index_literal_tables(literals_);
}

}  // namespace slm::brotli
