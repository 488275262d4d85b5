// libFuzzer target: decodes each input with the program's decoder and with
// libbrotli, and stops on the first input where they disagree on success or
// on the decoded bytes. The sanitizers catch what the comparison cannot.
#include <brotli/decode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brotli/decode.h"

namespace {

// Small enough that the limit is reached often, large enough for real data.
constexpr std::size_t kOutputLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const slm::brotli::DecodeResult ours = slm::brotli::decode({data, size}, kOutputLimit);

  static std::vector<std::uint8_t> theirs(kOutputLimit);
  std::size_t their_size = theirs.size();
  const bool their_ok = BrotliDecoderDecompress(size, data, &their_size, theirs.data()) ==
                        BROTLI_DECODER_RESULT_SUCCESS;

  if (ours.ok() != their_ok) {
    std::fprintf(stderr, "decoders disagree: ours %s (%.*s), libbrotli %s\n",
                 ours.ok() ? "succeeds" : "fails", static_cast<int>(ours.detail.size()),
                 ours.detail.data(), their_ok ? "succeeds" : "fails");
    std::abort();
  }
  if (their_ok &&
      (ours.bytes.size() != their_size ||
       (their_size > 0 && std::memcmp(ours.bytes.data(), theirs.data(), their_size) != 0))) {
    std::fprintf(stderr, "decoders disagree on the bytes: ours %zu, libbrotli %zu\n",
                 ours.bytes.size(), their_size);
    std::abort();
  }
  return 0;
}
