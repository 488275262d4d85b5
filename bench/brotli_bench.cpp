// slm-bench-brotli [--reps N] [FILE...]
// Decodes the asset bundle's entries (quality 11, window 22, as the bundle
// holds them), a few MiB of generated text and any FILEs given, with the
// program's decoder and with libbrotli, alternating run by run, and prints
// the throughput of each and their ratio.
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/asset_bundle.h"
#include "brotli/decode.h"
#include "tests/support/files.h"
#include "tests/unit/brotli/oracle.h"
#include "tests/unit/brotli/test_inputs.h"

namespace {

namespace inputs = slm::brotli::inputs;
namespace oracle = slm::brotli::oracle;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// One row of the table; `size` must be the exact decoded length, because both decoders are checked
// against it.
struct Case {
  std::string name;
  Bytes stream;
  std::size_t size = 0;  // decoded
};

// libbrotli decodes into a buffer allocated once, while the program's
// decoder allocates its result each time: the comparison errs in libbrotli's
// favour.
void decode_with_libbrotli(const Case& c, Bytes& out) {
  // The spare byte keeps the buffer non-empty when the decoded size is 0. libbrotli is still told
  // the exact size, so a stream that decodes to more fails instead of using the extra byte.
  out.resize(c.size + 1);
  std::size_t size = c.size;
  if (BrotliDecoderDecompress(c.stream.size(), c.stream.data(), &size, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != c.size) {
    throw std::runtime_error(c.name + ": libbrotli cannot decode it");
  }
}

// Decodes `c` `batch` times and returns the time of one decode.
template <class Decode>
double seconds_per_decode(const Case& c, Decode decode, int batch) {
  const auto start = Clock::now();
  for (int i = 0; i < batch; ++i) decode(c);
  // Averaging over the batch spreads the cost of the two clock readings over all its decodes.
  return std::chrono::duration<double>(Clock::now() - start).count() / batch;
}

// Takes a copy, so sorting leaves the caller's timings in run order. 31 values give index 15, the
// middle one; an even count gives the upper of the middle two. The list must not be empty, which
// the minimum of one repetition ensures.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// Checks that both decoders produce the same bytes before timing either, then prints one row.
void run(const Case& c, int reps) {
  auto ours = [](const Case& k) {
    const slm::brotli::DecodeResult r = slm::brotli::decode(k.stream, k.size);
    if (!r.ok() || r.bytes.size() != k.size) throw std::runtime_error(k.name + ": decode failed");
  };
  Bytes buffer;
  auto theirs = [&](const Case& k) { decode_with_libbrotli(k, buffer); };
  // This untimed call also allocates the buffer, so the timed runs reuse it.
  theirs(c);
  // Drops the spare byte, since the comparison below covers the length too. The capacity remains,
  // so growing the buffer again allocates nothing.
  buffer.resize(c.size);
  if (slm::brotli::decode(c.stream, c.size).bytes != buffer) {
    throw std::runtime_error(c.name + ": the decoders disagree");
  }
  // Batches of about 5 ms.
  const int batch = std::max(1, static_cast<int>(5e-3 / seconds_per_decode(c, theirs, 1)));
  // A decode of 0.4 ms gives batches of 12; one of 20 ms gives 0.25, cut to 0 and raised to 1.
  std::vector<double> our_times, their_times;
  for (int i = 0; i < reps; ++i) {
    our_times.push_back(seconds_per_decode(c, ours, batch));
    their_times.push_back(seconds_per_decode(c, theirs, batch));
  }
  const auto rate = [&](double seconds) { return static_cast<double>(c.size) / seconds / 1e6; };
  // The ratio divides times the other way round from the rates: 4 ms for ours against 2 ms for
  // libbrotli gives 0.50, half its speed.
  std::printf("%-26s %8zu %8zu %8.1f %8.1f %6.2f %8.1f %8.1f %6.2f\n", c.name.c_str(),
              c.stream.size(), c.size, rate(median(our_times)), rate(median(their_times)),
              median(their_times) / median(our_times), rate(fastest(our_times)),
              rate(fastest(their_times)), fastest(their_times) / fastest(our_times));
}

}  // namespace

int main(int argc, char** argv) try {
  int reps = 31;
  std::vector<Case> cases;
  for (const slm::AssetEntry& entry : slm::asset_entries()) {
    Case c{"bundle " + std::string(entry.key), {entry.data.begin(), entry.data.end()}, 0};
    c.size = slm::brotli::decode(c.stream, std::size_t{1} << 30).bytes.size();
    cases.push_back(std::move(c));
  }
  const Bytes text = inputs::english_text(std::size_t{4} << 20, 7);
  for (int quality : {5, 11}) {
    cases.push_back({"text 4 MiB q" + std::to_string(quality) + " w22",
                     oracle::compress(text, quality, 22), text.size()});
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    const std::optional<Bytes> data = slm::test::try_read_file<Bytes>(argv[i]);
    if (!data) throw std::runtime_error(std::string("cannot read ") + argv[i]);
    cases.push_back(
        {std::string(argv[i]) + " q11 w22", oracle::compress(*data, 11, 22), data->size()});
  }

  std::printf(
      "%d runs each, alternating; MB/s of decoded data, as the median and the fastest run\n"
      "(the fastest is steadier on a busy machine); ratio = ours / libbrotli. libbrotli\n"
      "writes into a buffer allocated once, the program's decoder allocates its result.\n\n",
      reps);
  std::printf("%-26s %8s %8s %8s %8s %6s %8s %8s %6s\n", "", "", "", "median", "", "", "fastest",
              "", "");
  std::printf("%-26s %8s %8s %8s %8s %6s %8s %8s %6s\n", "input", "stream", "decoded", "ours",
              "libbr.", "ratio", "ours", "libbr.", "ratio");
  for (const Case& c : cases) run(c, reps);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "slm-bench-brotli: %s\n", e.what());
  return 1;
}
