#pragma once
// The decoded data. The whole output stays in memory, so it is also the
// sliding window that copies read from.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "brotli/stream_error.h"

namespace slm::brotli {

class OutputBuffer {
 public:
  // Room past the end of the meta-block: copies may write up to 15 bytes past
  // their end, a dictionary word is written before its length is checked.
  // Whatever lands there is overwritten later.
  static constexpr std::size_t kSlack = 64;

  explicit OutputBuffer(std::size_t limit) : limit_(limit) {}

  // Makes room for a meta-block of `length` bytes, refusing it when the
  // output would outgrow the caller's limit.
  void reserve_meta_block(std::size_t length) {
    if (length > limit_ - size_) {
      throw_stream_error(DecodeError::output_limit, "output exceeds the limit");
    }
    const std::size_t needed = size_ + length + kSlack;
    if (bytes_.size() < needed) bytes_.resize(needed);
  }

  std::uint8_t* data() { return bytes_.data(); }
  std::size_t size() const { return size_; }
  void set_size(std::size_t size) { size_ = size; }

  std::vector<std::uint8_t> release() {
    bytes_.resize(size_);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
  std::size_t limit_;
};

}  // namespace slm::brotli
