// Damaged streams, from fixed seeds: cut short, with flipped bits, changed,
// appended or inserted bytes. The decoder and libbrotli must agree on which
// decode, and on what they decode to.
#include <gtest/gtest.h>

#include <optional>
#include <random>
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

// An input, its compressed form, and a name that tells source, quality and window in a failure
// message.
struct BaseStream {
  std::string name;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> stream;
};

// Built on the first call and then shared by the tests of the process, as compressing each source
// at each setting is the costly part.
const std::vector<BaseStream>& base_streams() {
  static const std::vector<BaseStream> streams = [] {
    struct Source {
      const char* name;
      std::vector<std::uint8_t> data;
    };
    std::vector<Source> sources = {
        {"text", inputs::english_text(8 << 10, 11)}, {"noise", inputs::binary_noise(1 << 10, 12)},
        {"runs", inputs::long_runs(8 << 10, 13)},    {"numbers", inputs::number_table(8 << 10, 14)},
        {"mixed", inputs::mixed(24 << 10, 15)},      {"tiny", {'a', 'b', 'a', 'b', 'a'}},
    };
    // Without the page file there are 6 sources at 7 settings, 42 streams; with it there are 49.
    // The same seed then picks other streams, so a failing case is repeated only with the same set
    // of sources.
    if (auto page = try_read_file<std::vector<std::uint8_t>>(SLM_INDEX_HTML_PATH))
      sources.push_back({"index.html", *page});
    // Pairs of quality and window bits.
    const int settings[][2] = {{0, 16}, {1, 10}, {3, 22}, {5, 12}, {7, 18}, {9, 24}, {11, 22}};
    std::vector<BaseStream> result;
    for (const Source& source : sources) {
      for (const auto& [quality, window] : settings) {
        result.push_back({std::string(source.name) + " q" + std::to_string(quality) + " w" +
                              std::to_string(window),
                          source.data, oracle::compress(source.data, quality, window)});
      }
    }
    return result;
  }();
  return streams;
}

enum class Damage { cut, bit_flips, changed_byte, appended_bytes, inserted_byte };

// Each kind of damage has its own seed, so its cases do not depend on which other tests run.
struct DamageCase {
  const char* name;
  Damage damage;
  std::uint32_t seed;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

// Damages a copy of `stream` and says how, for the failure message.
std::vector<std::uint8_t> damage(const std::vector<std::uint8_t>& stream, Damage kind,
                                 std::mt19937& rng, std::string& how) {
  std::vector<std::uint8_t> out = stream;
  // Gives 0 to size - 1. The size must not be zero, and a compressed stream has at least one byte.
  auto position = [&](std::size_t size) { return static_cast<std::size_t>(rng() % size); };
  switch (kind) {
    case Damage::cut: {
      // The new size is below the old one, so at least one byte is lost, and the result may be
      // empty.
      out.resize(position(out.size()));
      how = "cut to " + std::to_string(out.size()) + " bytes";
      break;
    }
    case Damage::bit_flips: {
      // One to three flips. The same bit can be drawn twice and so be turned back, which leaves a
      // stream that still decodes.
      const unsigned flips = 1 + rng() % 3;
      for (unsigned i = 0; i < flips; ++i) {
        const std::size_t bit = position(out.size() * 8);
        // Bit 19, for example, is in byte 2 under the mask 1 << 3.
        out[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        how += "bit " + std::to_string(bit) + " flipped; ";
      }
      break;
    }
    case Damage::changed_byte: {
      const std::size_t at = position(out.size());
      // The drawn value may equal the old one, so this too can leave the stream as it was.
      out[at] = static_cast<std::uint8_t>(rng());
      how = "byte " + std::to_string(at) + " set to " + std::to_string(out[at]);
      break;
    }
    case Damage::appended_bytes: {
      const unsigned count = 1 + rng() % 8;
      for (unsigned i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
      how = std::to_string(count) + " bytes appended";
      break;
    }
    case Damage::inserted_byte: {
      // One more place than there are bytes, so that the end can be drawn as well.
      const std::size_t at = position(out.size() + 1);
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
      how = "byte inserted at " + std::to_string(at);
      break;
    }
  }
  return out;
}

class BrotliDifferential : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BrotliDifferential, AgreesWithLibbrotli) {
  constexpr int kCases = 800;
  const DamageCase& c = GetParam();
  const std::vector<BaseStream>& bases = base_streams();
  // The standard fixes this generator's output, and the draws use % instead of a library
  // distribution, whose results may differ between implementations. The draws of all cases come
  // from this one sequence, so an added or removed draw changes every case after it.
  std::mt19937 rng(c.seed);
  int decoded = 0;
  for (int i = 0; i < kCases; ++i) {
    const BaseStream& base = bases[rng() % bases.size()];
    std::string how;
    const std::vector<std::uint8_t> stream = damage(base.stream, c.damage, rng, how);
    SCOPED_TRACE(base.name + ": " + how);
    // Leaves room for damaged streams that decode to more than the original; the 5-byte input gets
    // 1034 bytes. Both decoders must have the same limit, or they could disagree on size alone.
    const std::size_t limit = 2 * base.data.size() + 1024;

    const DecodeResult ours = decode(stream, limit);
    const std::optional<std::vector<std::uint8_t>> theirs = oracle::decompress(stream, limit);
    // Only success or failure is compared, because the oracle gives no reason for a failure. An
    // ASSERT ends the run at the first disagreement, with the trace naming the stream and its
    // damage.
    ASSERT_EQ(ours.ok(), theirs.has_value())
        << "ours: " << describe(ours.error) << " " << ours.detail;
    if (theirs) {
      ASSERT_TRUE(same_bytes(ours.bytes, *theirs));
      ++decoded;
    }
    if (c.damage == Damage::cut) {
      // A stream cut anywhere must be reported as incomplete and not as malformed, even when
      // nothing is left of it.
      ASSERT_EQ(ours.error, DecodeError::truncated);
    }
  }
  // Appended bytes are ignored, so those streams all still decode.
  if (c.damage == Damage::appended_bytes) {
    EXPECT_EQ(decoded, kCases);
  }
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, BrotliDifferential,
                         ::testing::Values(DamageCase{"Cut", Damage::cut, 101},
                                           DamageCase{"BitFlips", Damage::bit_flips, 102},
                                           DamageCase{"ChangedByte", Damage::changed_byte, 103},
                                           DamageCase{"AppendedBytes", Damage::appended_bytes, 104},
                                           DamageCase{"InsertedByte", Damage::inserted_byte, 105}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrotliOutputLimit, AgreesWithLibbrotliAtTheBoundary) {
  for (const BaseStream& base : base_streams()) {
    SCOPED_TRACE(base.name);
    const std::size_t size = base.data.size();
    // The 5-byte input gives the limits 0, 2, 4 and 5, and only the last one fits. An input must
    // not be empty here, since size - 1 would wrap to a huge limit.
    for (std::size_t limit : {std::size_t{0}, size / 2, size - 1, size}) {
      const bool fits = limit >= size;
      const DecodeResult ours = decode(base.stream, limit);
      EXPECT_EQ(ours.ok(), fits) << "limit " << limit;
      if (!fits) {
        // The stream itself is whole, so the limit is the only reason it may fail for.
        EXPECT_EQ(ours.error, DecodeError::output_limit) << "limit " << limit;
      }
      EXPECT_EQ(oracle::decompress(base.stream, limit).has_value(), fits) << "limit " << limit;
    }
  }
}

}  // namespace
}  // namespace slm::brotli
