#include "os/posix/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slm::posix {

std::optional<FileMapping> FileMapping::of(int fd, off_t offset, std::size_t size) {
  if (size == 0 || offset < 0) return std::nullopt;
  // A mapping begins on a page boundary.
  const off_t page = ::sysconf(_SC_PAGESIZE);
  const off_t start = offset - offset % page;
  const std::size_t length = size + static_cast<std::size_t>(offset - start);
  void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, start);
  if (base == MAP_FAILED) return std::nullopt;
  const auto* first = static_cast<const std::uint8_t*>(base) + (offset - start);
  return FileMapping(base, length, std::span(first, size));
}

std::optional<FileMapping> FileMapping::of(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return std::nullopt;
  return of(fd, 0, static_cast<std::size_t>(st.st_size));
}

FileMapping::~FileMapping() {
  if (base_ != nullptr) ::munmap(base_, length_);
}

}  // namespace slm::posix
