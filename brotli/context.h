#pragma once
// Context modelling (RFC 7932 section 7): the context ID of a literal from the
// two bytes before it, the context ID of a distance from its copy length, and
// the context maps that turn (block type, context ID) into a prefix code index.

#include <array>
#include <cstdint>
#include <span>

#include "brotli/bit_reader.h"

namespace slm::brotli {

inline constexpr unsigned kLiteralContexts = 64;
inline constexpr unsigned kDistanceContexts = 4;
inline constexpr unsigned kContextModes = 4;  // LSB6, MSB6, UTF8, Signed

// The lookup tables Lut0, Lut1 and Lut2 of section 7.1.
extern const std::array<std::uint8_t, 256> kUtf8ContextOfLast;
extern const std::array<std::uint8_t, 256> kUtf8ContextOfSecondLast;
extern const std::array<std::uint8_t, 256> kSignedContextGroup;

// For each context mode, a table whose first half is indexed by the last byte
// and second half by the byte before it; the context ID is the OR of both.
using LiteralContextTable = std::array<std::uint8_t, 512>;
extern const std::array<LiteralContextTable, kContextModes> kLiteralContextTables;

inline unsigned literal_context(const LiteralContextTable& table, std::uint8_t last,
                                std::uint8_t second_last) {
  return table[last] | table[256 + second_last];
}

// Distance context ID: 0, 1, 2 for copy lengths 2, 3, 4 and 3 for longer ones.
constexpr unsigned distance_context(std::uint32_t copy_length) {
  return copy_length > 4 ? 3 : copy_length - 2;
}

// Reads a context map whose values index `tree_count` >= 2 prefix codes.
void read_context_map(BitReader& in, unsigned tree_count, std::span<std::uint8_t> map);

}  // namespace slm::brotli
