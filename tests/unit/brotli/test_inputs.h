#pragma once
// Inputs of different character for the decoder's round trips, each the same
// for a given size and seed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace slm::brotli::inputs {

// Sentences from a small English vocabulary, with capitals and punctuation.
std::vector<std::uint8_t> english_text(std::size_t size, std::uint32_t seed);
// Uniformly random bytes, which no encoder can shrink.
std::vector<std::uint8_t> binary_noise(std::size_t size, std::uint32_t seed);
// Runs of one byte and of short repeated patterns, a few up to thousands long.
std::vector<std::uint8_t> long_runs(std::size_t size, std::uint32_t seed);
// A table of slowly changing little-endian 32-bit numbers.
std::vector<std::uint8_t> number_table(std::size_t size, std::uint32_t seed);
// 16 KiB pieces of all of the above in turn.
std::vector<std::uint8_t> mixed(std::size_t size, std::uint32_t seed);

}  // namespace slm::brotli::inputs
