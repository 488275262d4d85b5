#pragma once
// The inner installer the build embeds, and the product version it installs.
// Each payload library (the program's, the fake installer's) defines both.

#include <cstdint>
#include <span>
#include <string_view>

namespace slm {

// The inner installer's file, byte for byte, in the program's read-only image;
// its length is fixed when the program is built.
std::span<const std::uint8_t> payload();

// The product version the payload installs, e.g. "0.18.0".
std::string_view product_version();

}  // namespace slm
