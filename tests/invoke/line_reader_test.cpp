// Request lines with a bound on what is held.
#include "invoke/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace slm::invoke {
namespace {

// Every read of `input` with the limit 4, up to the end.
std::vector<std::pair<LineRead, std::string>> reads_of(const std::string& input) {
  std::stringbuf in(input);
  std::vector<std::pair<LineRead, std::string>> reads;
  std::string line;
  for (LineRead read; (read = read_line(in, line, 4)) != LineRead::end;) {
    reads.emplace_back(read, line);
    if (reads.size() > 10) break;
  }
  return reads;
}

TEST(ReadLine, HoldsNoMoreThanTheLimitAndOneByteOfALongerLine) {
  using Reads = std::vector<std::pair<LineRead, std::string>>;
  EXPECT_EQ(reads_of(""), Reads{});
  EXPECT_EQ(reads_of("abcd\n\nlast"),
            (Reads{{LineRead::line, "abcd"}, {LineRead::line, ""}, {LineRead::line, "last"}}));
  // The long line's rest is skipped up to its end; the next line is whole.
  EXPECT_EQ(reads_of("abcde\nxy\n"),
            (Reads{{LineRead::too_long, "abcde"}, {LineRead::line, "xy"}}));
  EXPECT_EQ(reads_of(std::string(10000, 'z') + "\nxy"),
            (Reads{{LineRead::too_long, "zzzzz"}, {LineRead::line, "xy"}}));
  EXPECT_EQ(reads_of("abcdefgh"), (Reads{{LineRead::too_long, "abcde"}}));
}

}  // namespace
}  // namespace slm::invoke
