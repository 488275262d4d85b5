#pragma once
// libbrotli, the reference the decoder's tests compare with (Linux face only).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace slm::brotli::oracle {

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data, int quality,
                                   int window_bits);

// libbrotli's one-shot decoder with an output buffer of `limit` bytes;
// nothing when it fails.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream,
                                                    std::size_t limit);

}  // namespace slm::brotli::oracle
