#include "os/posix/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "installer/expected_memory.h"
#include "os/posix/errors.h"
#include "os/posix/file_mapping.h"

namespace slm::posix {

namespace {

// One line of /proc/self/maps.
struct Mapping {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  bool writable = false;
  off_t offset = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// Ranges are half-open: a mapping 1000-3000 holds 2fff but not 3000. A line that does not yield
// all seven fields is skipped, and a maps file that cannot be opened simply gives nothing.
std::optional<Mapping> mapping_holding(std::uintptr_t address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long begin = 0, end = 0;
    // Room for four permission letters, such as r-xp, and the terminating null; the letter at
    // index 1 tells whether the mapping is writable.
    char permissions[5] = {};
    unsigned long long offset = 0, inode = 0;
    unsigned major_number = 0, minor_number = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %llx %x:%x %llu", &begin, &end, permissions, &offset,
                    &major_number, &minor_number, &inode) != 7)
      continue;
    if (address < begin || address >= end) continue;
    return Mapping{begin,
                   end,
                   permissions[1] == 'w',
                   static_cast<off_t>(offset),
                   makedev(major_number, minor_number),
                   static_cast<ino_t>(inode)};
  }
  return std::nullopt;
}

// Whether `a` and `b` (of one size) are equal, compared in parts on a few
// threads at once: a large file's pages are compared in a fraction of the
// time one thread takes. Where no thread can be started, this one compares.
bool equal_in_parallel(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  constexpr std::size_t kMaxThreads = 4;
  constexpr std::size_t kMinPart = 4u << 20;
  const std::size_t threads = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), a.size() / kMinPart), 1,
      kMaxThreads);
  const std::size_t part = (a.size() + threads - 1) / threads;
  const auto part_equal = [&](std::size_t i) {
    const std::size_t begin = std::min(a.size(), i * part);
    const std::size_t size = std::min(part, a.size() - begin);
    return std::equal(a.begin() + begin, a.begin() + begin + size, b.begin() + begin);
  };
  std::array<std::optional<std::thread>, kMaxThreads> started;
  std::array<bool, kMaxThreads> equal = {};
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      started[i].emplace([&, i] { equal[i] = part_equal(i); });
    } catch (const std::system_error&) {
      equal[i] = part_equal(i);
    }
  }
  equal[0] = part_equal(0);
  for (std::optional<std::thread>& thread : started)
    if (thread) thread->join();
  return std::all_of(equal.begin(), equal.begin() + threads, [](bool e) { return e; });
}

// The image's bytes read back from the program's file: a large piece against
// the file's pages mapped, else into one reused buffer.
class ExpectedImageFile final : public ExpectedBytes {
 public:
  ExpectedImageFile(ImageFileRange range, std::size_t size)
      : range_(std::move(range)), rest_(size), buffer_(64 * 1024) {}

  Result<bool> match_next(std::span<const std::uint8_t> piece) override {
    if (piece.size() > rest_) return false;
    if (piece.size() > buffer_.size()) {
      if (std::optional<FileMapping> mapped =
              FileMapping::of(range_.file.get(), range_.offset, piece.size())) {
        if (!equal_in_parallel(piece, mapped->bytes())) return false;
        range_.offset += static_cast<off_t>(piece.size());
        rest_ -= piece.size();
        return true;
      }
    }
    while (!piece.empty()) {
      const std::size_t want = std::min(piece.size(), buffer_.size());
      const ssize_t got = ::pread(range_.file.get(), buffer_.data(), want, range_.offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return unexpected(last_os_error());
      if (got == 0) return false;  // the file ends before the image does
      const auto count = static_cast<std::size_t>(got);
      if (!std::equal(buffer_.begin(), buffer_.begin() + got, piece.begin())) return false;
      piece = piece.subspan(count);
      range_.offset += got;
      rest_ -= count;
    }
    return true;
  }

  // match_next also accepts a mere beginning of the image, so a full match needs this to be true
  // as well.
  bool used_up() const override { return rest_ == 0; }

 private:
  ImageFileRange range_;
  std::size_t rest_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image) {
  if (std::optional<ImageFileRange> found = find_in_image_file(image))
    return std::make_unique<ExpectedImageFile>(std::move(*found), image.size());
  return std::make_unique<ExpectedMemory>(image);
}

std::optional<ImageFileRange> find_in_image_file(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::optional<Mapping> mapping = mapping_holding(begin);
  // A writable mapping may hold bytes that differ from the file's.
  if (!mapping || mapping->writable || bytes.size() > mapping->end - begin) return std::nullopt;

  UniqueFd file(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!file || ::fstat(file.get(), &st) != 0) return std::nullopt;
  if (st.st_dev != mapping->device || st.st_ino != mapping->inode) return std::nullopt;
  // For a mapping at 0x5000 with file offset 0x2000, bytes at 0x5300 begin at 0x2300 in the file.
  return ImageFileRange{std::move(file),
                        mapping->offset + static_cast<off_t>(begin - mapping->begin)};
}

}  // namespace slm::posix
