/*
 * Generates test data from a seeded std::mt19937, whose sequence the standard fixes, and reduces
 * it with plain arithmetic rather than library distributions, so the bytes do not depend on the
 * standard library. The generators that build their output in steps overshoot the requested size
 * and then cut it, which can split a sentence, run or number. The mixed generator joins pieces
 * from the other four.
 */
#include "tests/unit/brotli/test_inputs.h"

#include <array>
#include <iterator>
#include <random>
#include <string_view>

namespace slm::brotli::inputs {

namespace {

// Words must start with a lower-case ASCII letter, because the capital at the start of a sentence
// is made by arithmetic on that byte.
constexpr std::array<std::string_view, 64> kWords = {
    "the",   "of",      "and",    "to",      "in",      "a",       "is",     "that",
    "for",   "it",      "as",     "was",     "with",    "be",      "by",     "on",
    "not",   "he",      "this",   "are",     "or",      "his",     "from",   "at",
    "which", "but",     "have",   "an",      "had",     "they",    "you",    "were",
    "their", "one",     "all",    "we",      "can",     "her",     "has",    "there",
    "been",  "if",      "more",   "when",    "will",    "would",   "who",    "so",
    "marsh", "salt",    "tide",   "heron",   "reed",    "channel", "mud",    "water",
    "setup", "install", "folder", "program", "version", "window",  "change", "morning"};

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<std::uint8_t> english_text(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  while (out.size() < size) {
    const unsigned words = 4 + rng() % 12;
    for (unsigned i = 0; i < words; ++i) {
      std::string_view word = kWords[rng() % kWords.size()];
      // Remembers where the word begins, as the capital is set in the output and not in the shared
      // table.
      const std::size_t start = out.size();
      append(out, word);
      if (i == 0) out[start] = static_cast<std::uint8_t>(out[start] - 'a' + 'A');
      if (i + 1 < words) append(out, rng() % 9 == 0 ? ", " : " ");
    }
    append(out, rng() % 5 == 0 ? ".\n\n" : ". ");
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> binary_noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(size);
  for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>(rng());
  return out;
}

std::vector<std::uint8_t> long_runs(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  while (out.size() < size) {
    // About one run in eight has 1000 to 5999 bytes, the others 1 to 60.
    const std::size_t length = rng() % 8 == 0 ? 1000 + rng() % 5000 : 1 + rng() % 60;
    // Period 1 repeats a single byte; the maximum of 5 must not exceed the size of the pattern
    // array.
    const std::size_t period = 1 + rng() % 5;
    std::array<std::uint8_t, 5> pattern;
    for (std::uint8_t& byte : pattern) byte = static_cast<std::uint8_t>(rng());
    for (std::size_t i = 0; i < length; ++i) out.push_back(pattern[i % period]);
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> number_table(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  std::int32_t value = 0;
  while (out.size() < size) {
    // Each step is between -100 and 100, so the upper bytes of neighbouring numbers mostly agree.
    value += static_cast<std::int32_t>(rng() % 201) - 100;
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> mixed(std::size_t size, std::uint32_t seed) {
  constexpr std::size_t kPiece = 16 << 10;
  std::vector<std::uint8_t> out;
  // One round of five pieces is 16 + 4 + 16 + 16 + 8 = 60 KiB. Adding the piece number to the seed
  // makes the first four kinds differ from round to round.
  for (std::uint32_t piece = 0; out.size() < size; ++piece) {
    std::vector<std::uint8_t> next;
    switch (piece % 5) {
      case 0:
        next = english_text(kPiece, seed + piece);
        break;
      case 1:
        next = binary_noise(kPiece / 4, seed + piece);
        break;
      case 2:
        next = long_runs(kPiece, seed + piece);
        break;
      case 3:
        next = number_table(kPiece, seed + piece);
        break;
      default:
        // The bare seed gives the same text every round, equal to the first half of piece 0. Its
        // first copy lies 52 KiB after the original and later ones 60 KiB apart, so a window must
        // reach that far to use them.
        next = english_text(kPiece / 2, seed);
        break;  // a repeat from far back
    }
    out.insert(out.end(), next.begin(), next.end());
  }
  out.resize(size);
  return out;
}

}  // namespace slm::brotli::inputs
