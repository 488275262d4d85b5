/*
 * Wraps libbrotli's one-shot encoder and decoder in vectors: each call allocates a full-size
 * buffer up front, then shrinks it to the size the library reports.
 */
#include "tests/unit/brotli/oracle.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <stdexcept>

namespace slm::brotli::oracle {

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data, int quality,
                                   int window_bits) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 16);
  // Goes in as the capacity and comes back as the number of bytes written.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, window_bits, BROTLI_MODE_GENERIC, data.size(), data.data(),
                             &size, out.data())) {
    throw std::runtime_error("libbrotli could not compress");
  }
  out.resize(size);
  return out;
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream,
                                                    std::size_t limit) {
  // One spare byte, so that a buffer of zero bytes still has an address.
  std::vector<std::uint8_t> out(limit + 1);
  // The capacity offered leaves out the spare byte, so a stream that decodes to limit + 1 bytes
  // fails.
  std::size_t size = limit;
  if (BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data()) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace slm::brotli::oracle
