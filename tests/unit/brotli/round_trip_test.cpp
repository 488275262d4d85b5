// Streams libbrotli makes from inputs of every kind, at every quality and a
// spread of window sizes, decode to the input.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "brotli/decode.h"
#include "tests/unit/brotli/oracle.h"
#include "tests/unit/brotli/same_bytes.h"
#include "tests/unit/brotli/test_inputs.h"

namespace slm::brotli {
namespace {

struct Input {
  const char* name;
  std::function<std::optional<std::vector<std::uint8_t>>()> make;
};

void PrintTo(const Input& input, std::ostream* os) { *os << input.name; }

const Input kInputs[] = {
    {"IndexHtml", [] { return inputs::read_file(SLM_INDEX_HTML_PATH); }},
    {"FontsCss", [] { return inputs::read_file(SLM_FONTS_CSS_PATH); }},
    {"EnglishText", [] { return inputs::english_text(96 << 10, 1); }},
    {"BinaryNoise", [] { return inputs::binary_noise(32 << 10, 2); }},
    {"LongRuns", [] { return inputs::long_runs(96 << 10, 3); }},
    {"NumberTable", [] { return inputs::number_table(64 << 10, 4); }},
    {"Empty", [] { return std::vector<std::uint8_t>{}; }},
    {"OneByte", [] { return std::vector<std::uint8_t>{'x'}; }},
};

// Three windows per quality; over all qualities every size from 10 to 24.
std::vector<int> windows_for(int quality) {
  return {10 + quality % 5, 15 + quality % 5, 20 + quality % 5};
}

void expect_round_trip(const std::vector<std::uint8_t>& data, int quality, int window) {
  SCOPED_TRACE("quality " + std::to_string(quality) + ", window " + std::to_string(window));
  const std::vector<std::uint8_t> stream = oracle::compress(data, quality, window);
  const DecodeResult result = decode(stream, data.size());
  ASSERT_TRUE(result.ok()) << describe(result.error) << ": " << result.detail;
  EXPECT_TRUE(same_bytes(result.bytes, data));
}

class BrotliRoundTrip : public ::testing::TestWithParam<std::tuple<Input, int>> {};

TEST_P(BrotliRoundTrip, DecodesWhatLibbrotliEncoded) {
  const auto& [input, quality] = GetParam();
  const std::optional<std::vector<std::uint8_t>> data = input.make();
  if (!data) GTEST_SKIP() << input.name << " has not been built";
  for (int window : windows_for(quality)) expect_round_trip(*data, quality, window);
}

INSTANTIATE_TEST_SUITE_P(
    AllQualities, BrotliRoundTrip,
    ::testing::Combine(::testing::ValuesIn(kInputs), ::testing::Range(0, 12)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "Quality" +
             std::to_string(std::get<1>(info.param));
    });

// A few MiB of mixed data: many meta-blocks, and copies from far back.
// libbrotli's two slowest qualities encode well under 1 MB/s, so they get the
// first MiB only, which keeps the run short.
class BrotliLargeRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(BrotliLargeRoundTrip, DecodesWhatLibbrotliEncoded) {
  static const std::vector<std::uint8_t> data = inputs::mixed(3 << 20, 5);
  const int quality = GetParam();
  const std::size_t size = quality >= 10 ? 1 << 20 : data.size();
  expect_round_trip({data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)}, quality, 24);
}

INSTANTIATE_TEST_SUITE_P(AllQualities, BrotliLargeRoundTrip, ::testing::Range(0, 12));

}  // namespace
}  // namespace slm::brotli
