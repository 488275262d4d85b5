#pragma once
// Standard base64 (RFC 4648, with padding) for the test tool's answers.

#include <cstdint>
#include <span>
#include <string>

namespace slm {

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace slm
