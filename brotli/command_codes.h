#pragma once
// Length codes: insert and copy lengths (RFC 7932 section 5) and block counts
// (section 6), each a base value plus a number of extra bits.

#include <array>
#include <cstdint>

#include "brotli/context.h"

namespace slm::brotli {

struct LengthCode {
  std::uint32_t base;
  std::uint8_t extra_bits;
};

template <std::size_t N>
constexpr bool ranges_are_contiguous(const std::array<LengthCode, N>& codes) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (codes[i].base + (1u << codes[i].extra_bits) != codes[i + 1].base) return false;
  }
  return true;
}

inline constexpr std::array<LengthCode, 24> kInsertLengthCodes = {{
    {0, 0},   {1, 0},   {2, 0},   {3, 0},   {4, 0},     {5, 0},     {6, 1},     {8, 1},
    {10, 2},  {14, 2},  {18, 3},  {26, 3},  {34, 4},    {50, 4},    {66, 5},    {98, 5},
    {130, 6}, {194, 7}, {322, 8}, {578, 9}, {1090, 10}, {2114, 12}, {6210, 14}, {22594, 24},
}};

inline constexpr std::array<LengthCode, 24> kCopyLengthCodes = {{
    {2, 0},  {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},     {9, 0},
    {10, 1}, {12, 1},  {14, 2},  {18, 2},  {22, 3},  {30, 3},  {38, 4},    {54, 4},
    {70, 5}, {102, 5}, {134, 6}, {198, 7}, {326, 8}, {582, 9}, {1094, 10}, {2118, 24},
}};

inline constexpr std::array<LengthCode, 26> kBlockCountCodes = {{
    {1, 2},     {5, 2},     {9, 2},     {13, 2},    {17, 3},     {25, 3},  {33, 3},
    {41, 3},    {49, 4},    {65, 4},    {81, 4},    {97, 4},     {113, 5}, {145, 5},
    {177, 5},   {209, 5},   {241, 6},   {305, 6},   {369, 7},    {497, 8}, {753, 9},
    {1265, 10}, {2289, 11}, {4337, 12}, {8433, 13}, {16625, 24},
}};

static_assert(ranges_are_contiguous(kInsertLengthCodes));
static_assert(ranges_are_contiguous(kCopyLengthCodes));
static_assert(ranges_are_contiguous(kBlockCountCodes));

// What one insert-and-copy length symbol stands for.
struct InsertCopyCode {
  LengthCode insert;
  LengthCode copy;
  bool reuses_last_distance;  // the distance symbol is an implicit 0
  std::uint8_t distance_context;
};

inline constexpr unsigned kInsertCopyAlphabetSize = 704;

// Symbols come in cells of 64: the cell gives the ranges of the insert and
// copy length codes, bits 3..5 and 0..2 of the symbol pick codes within them.
inline constexpr std::array<InsertCopyCode, kInsertCopyAlphabetSize> kInsertCopyCodes = [] {
  // clang-format off
  constexpr std::array<std::array<std::uint8_t, 2>, 11> kCellStarts = {{
      {0, 0}, {0, 8}, {0, 0}, {0, 8}, {8, 0}, {8, 8},
      {0, 16}, {16, 0}, {8, 16}, {16, 8}, {16, 16},
  }};
  // clang-format on
  std::array<InsertCopyCode, kInsertCopyAlphabetSize> codes{};
  for (unsigned symbol = 0; symbol < kInsertCopyAlphabetSize; ++symbol) {
    const auto& cell = kCellStarts[symbol >> 6];
    const unsigned insert_code = cell[0] + ((symbol >> 3) & 7);
    const unsigned copy_code = cell[1] + (symbol & 7);
    const LengthCode copy = kCopyLengthCodes[copy_code];
    codes[symbol] = {kInsertLengthCodes[insert_code], copy, symbol < 128,
                     static_cast<std::uint8_t>(distance_context(copy.base))};
  }
  return codes;
}();

}  // namespace slm::brotli
