#pragma once
// Expected bytes that lie in memory, compared where they are.

#include <algorithm>

#include "installer/system.h"

namespace slm {

class ExpectedMemory final : public ExpectedBytes {
 public:
  explicit ExpectedMemory(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  Result<bool> match_next(std::span<const std::uint8_t> piece) override {
    if (piece.size() > rest_.size() || !std::equal(piece.begin(), piece.end(), rest_.begin()))
      return false;
    rest_ = rest_.subspan(piece.size());
    return true;
  }

  bool used_up() const override { return rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
};

}  // namespace slm
