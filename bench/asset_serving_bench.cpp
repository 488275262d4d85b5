// slm-bench-serving [google benchmark flags]
// Serving each page file as the shell does (key lookup and decompression into
// a new buffer), beside libbrotli decoding the same stored stream into a
// buffer of the known size. tools/bench runs it with repetitions interleaved
// at random, so that both see the same machine, and reads its JSON.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/asset_bundle.h"

namespace {

constexpr const char* kKeys[] = {"/fonts.css", "/index.html"};

void serve(benchmark::State& state, const std::string& key, std::size_t size) {
  for (auto _ : state) {
    std::optional<slm::ServedAsset> served = slm::serve_asset(key);
    if (!served || served->body.size() != size) state.SkipWithError("served with another size");
    benchmark::DoNotOptimize(served);
  }
}

void decode_with_libbrotli(benchmark::State& state, std::span<const std::uint8_t> stream,
                           std::size_t size) {
  for (auto _ : state) {
    std::vector<std::uint8_t> body(size);
    std::size_t decoded = body.size();
    if (BrotliDecoderDecompress(stream.size(), stream.data(), &decoded, body.data()) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != size)
      state.SkipWithError("libbrotli cannot decode the stream");
    benchmark::DoNotOptimize(body);
  }
}

// Registers both series of each file; false when the bundle lacks one.
bool register_series() {
  for (const std::string key : kKeys) {
    std::optional<slm::ServedAsset> served = slm::serve_asset(key);
    std::optional<std::span<const std::uint8_t>> stream = slm::lookup_asset(key);
    if (!served || !stream) {
      std::fprintf(stderr, "slm-bench-serving: %s is not in the bundle\n", key.c_str());
      return false;
    }
    const std::size_t size = served->body.size();
    benchmark::RegisterBenchmark(("serve " + key).c_str(), serve, key, size)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("libbrotli " + key).c_str(), decode_with_libbrotli, *stream, size)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv) || !register_series()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
