// Finding bytes of the program's own image in the program's file.
#include <gnu/libc-version.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "installer/payload.h"
#include "os/posix/image_file.h"

namespace slm::posix {
namespace {

// Gives fewer than `size` bytes, possibly none, when the file ends early or a read fails, so
// callers have to check the length.
std::vector<std::uint8_t> read_at(int fd, off_t offset, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t got = 0;
  while (got < size) {
    // pread() may return less than was asked for, so each round goes on at offset + got. It leaves
    // the descriptor's own file position alone.
    const ssize_t n = ::pread(fd, bytes.data() + got, size - got, offset + got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the zeros that were never filled, so a short read shows up as a wrong length and not
  // as wrong bytes.
  bytes.resize(got);
  return bytes;
}

// Written by the test, so it lies in a writable mapping of the program's file.
std::uint8_t writable_image_bytes[4096] = {1};

// Asks for the file range of several parts of the payload, then reads the file there and compares
// it with memory. The parts start at offset 0, at an odd offset, across the 4096-byte mark (bytes
// 4095 and 4096) and at the last byte.
TEST(ImageFile, FindsThePayloadWhereItLiesInTheProgramsFile) {
  const std::span<const std::uint8_t> whole = payload();
  for (const std::span<const std::uint8_t> bytes :
       {whole, whole.subspan(1), whole.subspan(4095, 2), whole.last(1)}) {
    std::optional<ImageFileRange> found = find_in_image_file(bytes);
    ASSERT_TRUE(found) << "at +" << bytes.data() - whole.data() << " for " << bytes.size();
    const std::vector<std::uint8_t> in_file =
        read_at(found->file.get(), found->offset, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), in_file.begin(), in_file.end()))
        << "at +" << bytes.data() - whole.data() << " for " << bytes.size();
  }
}

TEST(ImageFile, FindsNothingOutsideTheProgramsReadOnlyImage) {
  const std::vector<std::uint8_t> heap(64, 7);
  const std::array<std::uint8_t, 64> stack{};
  // The array starts with a non-zero byte, and this write makes memory hold 2 where the file holds
  // 0. The file could therefore not stand in for these bytes.
  writable_image_bytes[1] = 2;
  // This string belongs to the C library, so as a shared library it is file-backed too, but by
  // another file than the program's.
  const auto* library = reinterpret_cast<const std::uint8_t*>(::gnu_get_libc_version());
  const std::span<const std::uint8_t> whole = payload();
  struct Case {
    const char* what;
    std::span<const std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"heap", heap},
      {"stack", stack},
      {"writable data", writable_image_bytes},
      {"a library's image", {library, 4}},
      {"nothing", whole.first(0)},
      // Never read: the range only has to reach past the mapping's end.
      {"past the mapping's end", {whole.data(), whole.size() + (std::size_t{1} << 40)}},
  };
  for (const Case& c : cases) EXPECT_FALSE(find_in_image_file(c.bytes)) << c.what;
}

// Folds the three outcomes into one text, so a failed expectation shows the error code, such as
// "error 5", next to the two plain answers.
std::string match(ExpectedBytes& expected, std::span<const std::uint8_t> piece) {
  Result<bool> equal = expected.match_next(piece);
  if (!equal) return "error " + std::to_string(equal.error().code);
  return *equal ? "equal" : "different";
}

// The payload read back from the program's file, and a copy of it on the heap
// compared in memory, answer alike.
TEST(ImageFile, ExpectsTheImagePieceByPiece) {
  const std::span<const std::uint8_t> image = payload();
  const std::vector<std::uint8_t> heap(image.begin(), image.end());
  // Rounds up so that the last piece is shorter than the others: an image of 10 bytes gives pieces
  // of 4, 4 and 2.
  const std::size_t piece = image.size() / 3 + 1;
  std::optional<ImageFileRange> in_file = find_in_image_file(image);
  ASSERT_TRUE(in_file);
  // Reads the one byte behind the image. The test needs the file to go on there, which the next
  // assertion checks.
  const std::vector<std::uint8_t> next =
      read_at(in_file->file.get(), in_file->offset + image.size(), 1);
  ASSERT_EQ(next.size(), 1u);
  const std::uint8_t after_image = next[0];
  for (const std::span<const std::uint8_t> bytes : {image, std::span<const std::uint8_t>(heap)}) {
    const char* where = bytes.data() == image.data() ? "image" : "heap";
    // match_next() moves on through the expected bytes, so every scenario below starts with a
    // fresh object.
    std::unique_ptr<ExpectedBytes> whole = expect_image(bytes);
    for (std::size_t at = 0; at < heap.size(); at += piece) {
      // used_up() has to stay false until the last piece has been matched; a caller can thus tell
      // a file that ended early from a complete one.
      EXPECT_FALSE(whole->used_up()) << where;
      const std::size_t size = std::min(piece, heap.size() - at);
      EXPECT_EQ(match(*whole, std::span(heap).subspan(at, size)), "equal") << where;
    }
    EXPECT_TRUE(whole->used_up()) << where;

    std::vector<std::uint8_t> changed = heap;
    // Flips one bit at index 5 of the second piece, so the first piece still matches and the
    // difference shows in the second.
    changed[piece + 5] ^= 1;
    std::unique_ptr<ExpectedBytes> differing = expect_image(bytes);
    EXPECT_EQ(match(*differing, std::span(changed).first(piece)), "equal") << where;
    EXPECT_EQ(match(*differing, std::span(changed).subspan(piece, piece)), "different") << where;

    // One byte more, the one that follows the image in the program's file.
    std::vector<std::uint8_t> longer = heap;
    // The extra byte equals what the file holds there, so a comparison that ran on past the image
    // would find no difference. The answer has to come from the length.
    longer.push_back(after_image);
    EXPECT_EQ(match(*expect_image(bytes), longer), "different") << where;
  }
}

}  // namespace
}  // namespace slm::posix
