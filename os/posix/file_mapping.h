#pragma once
// Bytes of a file mapped read-only (shared, so they are the page cache's own
// pages, never copied), unmapped when their owner goes. A file that somebody
// shortens while it is mapped ends the process with SIGBUS where the bytes
// are touched; only the user's own programs can do that to the files mapped
// here, and they may as well end the process.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace slm::posix {

class FileMapping {
 public:
  // `size` bytes from `offset` of the file open at `fd`; nothing when they
  // cannot be mapped (none to map, or the system refuses).
  static std::optional<FileMapping> of(int fd, off_t offset, std::size_t size);
  // The whole file open at `fd`.
  static std::optional<FileMapping> of(int fd);

  FileMapping(FileMapping&& other) noexcept
      : base_(std::exchange(other.base_, nullptr)),
        length_(std::exchange(other.length_, 0)),
        bytes_(std::exchange(other.bytes_, {})) {}
  FileMapping& operator=(FileMapping&& other) noexcept {
    std::swap(base_, other.base_);
    std::swap(length_, other.length_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~FileMapping();

  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  FileMapping(void* base, std::size_t length, std::span<const std::uint8_t> bytes)
      : base_(base), length_(length), bytes_(bytes) {}

  void* base_;
  std::size_t length_;
  std::span<const std::uint8_t> bytes_;
};

}  // namespace slm::posix
