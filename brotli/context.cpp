/*
 * Builds the tables that turn the two previous bytes into a literal context ID, and reads the
 * context maps that turn context IDs into prefix code indexes. The tables are computed from three
 * lookup arrays into one layout for all modes, so the literal loop does two loads and an OR
 * whatever the mode. A context map is read as symbols of its own prefix code, with runs of zeros
 * expanded on the way, and only the completed map can go through the inverse move-to-front step.
 */
#include "brotli/context.h"

#include <algorithm>

#include "brotli/prefix_code.h"

namespace slm::brotli {

namespace {

// clang-format off
constexpr std::array<std::uint8_t, 256> kLut0 = {
     0,  0,  0,  0,  0,  0,  0,  0,  0,  4,  4,  0,  0,  4,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
     8, 12, 16, 12, 12, 20, 12, 16, 24, 28, 12, 12, 32, 12, 36, 12,
    44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 32, 32, 24, 40, 28, 12,
    12, 48, 52, 52, 52, 48, 52, 52, 52, 48, 52, 52, 52, 52, 52, 48,
    52, 52, 52, 52, 52, 48, 52, 52, 52, 52, 52, 24, 12, 28, 12, 12,
    12, 56, 60, 60, 60, 56, 60, 60, 60, 56, 60, 60, 60, 60, 60, 56,
    60, 60, 60, 60, 60, 56, 60, 60, 60, 60, 60, 24, 12, 28, 12,  0,
     0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,
     0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,
     0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,
     0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,
     2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,
     2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,
     2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,
     2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,  2,  3,
};

constexpr std::array<std::uint8_t, 256> kLut1 = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1,
    1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
};

constexpr std::array<std::uint8_t, 256> kLut2 = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7,
};
// clang-format on

// LSB6: p1 & 0x3f; MSB6: p1 >> 2; UTF8: Lut0[p1] | Lut1[p2];
// Signed: (Lut2[p1] << 3) | Lut2[p2].
constexpr std::array<LiteralContextTable, kContextModes> make_literal_context_tables() {
  // Zero-initialised, which the first two modes rely on: their second half stays 0, so the byte
  // before last has no effect on the OR.
  std::array<LiteralContextTable, kContextModes> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    tables[0][byte] = static_cast<std::uint8_t>(byte & 0x3f);
    tables[1][byte] = static_cast<std::uint8_t>(byte >> 2);
    tables[2][byte] = kLut0[byte];
    tables[2][256 + byte] = kLut1[byte];
    // Entries of kLut2 are 0..7, so the shifted half uses bits 3..5 and the other half bits 0..2.
    // A last byte of 255 after a byte of 1 gives 56 | 1 = 57.
    tables[3][byte] = static_cast<std::uint8_t>(kLut2[byte] << 3);
    tables[3][256 + byte] = kLut2[byte];
  }
  return tables;
}

// Each value is a position in a list of byte values, and the value found there moves to the front.
// For example 1, 1, 0 becomes 1, 0, 0: the first step puts 1 ahead of 0, the second brings 0 back.
// Positions below the tree count only reorder that many leading entries, so the results stay below
// it too.
void inverse_move_to_front(std::span<std::uint8_t> values) {
  std::array<std::uint8_t, 256> order;
  for (unsigned i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i);
  for (std::uint8_t& value : values) {
    const std::uint8_t index = value;
    value = order[index];
    // Shifts the entries before the found one up by one place; the ranges overlap, so the copy has
    // to run from the back.
    std::copy_backward(order.begin(), order.begin() + index, order.begin() + index + 1);
    order[0] = value;
  }
}

}  // namespace

// These const objects have external linkage only because the header declares them extern first.
const std::array<std::uint8_t, 256> kUtf8ContextOfLast = kLut0;
const std::array<std::uint8_t, 256> kUtf8ContextOfSecondLast = kLut1;
const std::array<std::uint8_t, 256> kSignedContextGroup = kLut2;
const std::array<LiteralContextTable, kContextModes> kLiteralContextTables =
    make_literal_context_tables();

void read_context_map(BitReader& in, unsigned tree_count, std::span<std::uint8_t> map) {
  // Symbols 1..max_run_prefix stand for runs of zeros, larger ones for values.
  unsigned max_run_prefix = 0;
  // Gives 1..16 when run symbols are in use; 0 means the map has none.
  if (in.read(1) == 1) max_run_prefix = in.read(4) + 1;
  TablePool pool;
  // The alphabet holds 0, the run symbols and the values 1..tree_count - 1. With 5 trees and
  // max_run_prefix 3 it has 8 symbols, and 4..7 stand for the values 1..4.
  const CodeEntry* table = pool.at(read_prefix_code(in, tree_count + max_run_prefix, pool));
  std::size_t filled = 0;
  while (filled < map.size()) {
    const unsigned symbol = read_symbol(table, in);
    if (symbol == 0 || symbol > max_run_prefix) {
      map[filled++] = static_cast<std::uint8_t>(symbol == 0 ? 0 : symbol - max_run_prefix);
      continue;
    }
    // Symbol 2 covers runs of 4..7 zeros, symbol 3 runs of 8..15.
    const std::uint32_t run = (1u << symbol) + in.read(symbol);
    // The loop condition keeps filled below the map's size, so the subtraction cannot wrap, and
    // the check keeps fill_n inside the map.
    if (run > map.size() - filled) in.reject("context map run of zeros is too long");
    std::fill_n(map.begin() + filled, run, 0);
    filled += run;
  }
  // The flag follows the last map symbol in the stream, so it can only be read once the map is
  // full.
  if (in.read(1) == 1) inverse_move_to_front(map);
}

}  // namespace slm::brotli
