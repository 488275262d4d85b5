// Streams libbrotli makes from inputs of every kind, at every quality and a
// spread of window sizes, decode to the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brotli/decode.h"
#include "tests/support/files.h"
#include "tests/unit/brotli/oracle.h"
#include "tests/unit/brotli/same_bytes.h"
#include "tests/unit/brotli/test_inputs.h"

namespace slm::brotli {
namespace {

using test::try_read_file;

struct Input {
  const char* name;
  std::function<std::optional<std::vector<std::uint8_t>>()> make;
};

const Input kInputs[] = {
    {"index.html", [] { return try_read_file<std::vector<std::uint8_t>>(SLM_INDEX_HTML_PATH); }},
    {"fonts.css", [] { return try_read_file<std::vector<std::uint8_t>>(SLM_FONTS_CSS_PATH); }},
    {"English text", [] { return inputs::english_text(96 << 10, 1); }},
    {"binary noise", [] { return inputs::binary_noise(32 << 10, 2); }},
    {"long runs", [] { return inputs::long_runs(96 << 10, 3); }},
    {"number table", [] { return inputs::number_table(64 << 10, 4); }},
    {"empty", [] { return std::vector<std::uint8_t>{}; }},
    {"one byte", [] { return std::vector<std::uint8_t>{'x'}; }},
};

// Three windows per quality; over all qualities every size from 10 to 24.
std::vector<int> windows_for(int quality) {
  return {10 + quality % 5, 15 + quality % 5, 20 + quality % 5};
}

void expect_round_trip(std::span<const std::uint8_t> data, int window, int quality) {
  SCOPED_TRACE("window " + std::to_string(window));
  const std::vector<std::uint8_t> stream = oracle::compress(data, quality, window);
  const DecodeResult result = decode(stream, data.size());
  ASSERT_TRUE(result.ok()) << describe(result.error) << ": " << result.detail;
  EXPECT_TRUE(same_bytes(result.bytes, data));
}

// One test per quality, each over all inputs; the page files join in once
// they are built.
class BrotliRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(BrotliRoundTrip, DecodesWhatLibbrotliEncoded) {
  const int quality = GetParam();
  for (const Input& input : kInputs) {
    SCOPED_TRACE(input.name);
    const std::optional<std::vector<std::uint8_t>> data = input.make();
    if (!data) {
      std::printf("note: %s is not built, so it is left out\n", input.name);
      continue;
    }
    for (int window : windows_for(quality)) expect_round_trip(*data, window, quality);
  }
}

// A few MiB of mixed data: many meta-blocks, and copies from far back.
// libbrotli's two slowest qualities encode well under 1 MB/s, so they get the
// first MiB only, which keeps the run short.
TEST_P(BrotliRoundTrip, DecodesAFewMebibytes) {
  static const std::vector<std::uint8_t> data = inputs::mixed(3 << 20, 5);
  const int quality = GetParam();
  const std::size_t size = quality >= 10 ? 1 << 20 : data.size();
  expect_round_trip(std::span(data).first(size), 24, quality);
}

INSTANTIATE_TEST_SUITE_P(AllQualities, BrotliRoundTrip, ::testing::Range(0, 12),
                         [](const auto& info) { return "Quality" + std::to_string(info.param); });

}  // namespace
}  // namespace slm::brotli
