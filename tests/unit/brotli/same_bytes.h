#pragma once
// Compares two byte buffers and, when they differ, says where, instead of
// printing both whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace slm::brotli {

inline ::testing::AssertionResult same_bytes(std::span<const std::uint8_t> actual,
                                             std::span<const std::uint8_t> expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << (a - actual.begin());
}

}  // namespace slm::brotli
