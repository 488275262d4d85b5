// The stream as a whole: the window size, then meta-blocks until the last one
// (RFC 7932 section 10).
#include "brotli/decode.h"

#include <cstring>

#include "brotli/bit_reader.h"
#include "brotli/compressed_block.h"
#include "brotli/meta_block_header.h"
#include "brotli/output_buffer.h"
#include "brotli/stream_error.h"

namespace slm::brotli {

namespace {

// The caller must have reserved `length` bytes with reserve_meta_block() first, because nothing
// here checks for room. The size moves only after the copy, since out.size() is also the write
// position.
void copy_uncompressed(BitReader& in, OutputBuffer& out, std::size_t length) {
  const std::span<const std::uint8_t> bytes = in.take_bytes(length);
  std::memcpy(out.data() + out.size(), bytes.data(), bytes.size());
  out.set_size(out.size() + bytes.size());
}

std::vector<std::uint8_t> decode_stream(std::span<const std::uint8_t> stream,
                                        std::size_t max_output) {
  BitReader in(stream);
  const unsigned window_bits = read_window_bits(in);
  // The largest backward distance is 16 less than the window: 16 window bits give 65536 - 16 =
  // 65520.
  CompressedBlockDecoder compressed((std::size_t{1} << window_bits) - 16);
  OutputBuffer out(max_output);
  for (bool last = false; !last;) {
    in.check_not_overrun();
    const MetaBlockHeader header = read_meta_block_header(in);
    last = header.is_last;
    switch (header.kind) {
      case MetaBlockHeader::Kind::last_empty:
        break;
      case MetaBlockHeader::Kind::metadata:
        // Metadata is taken only to move the reader past it; the output stays as it was.
        in.take_bytes(header.length);
        break;
      case MetaBlockHeader::Kind::uncompressed:
        // Reserving may move the buffer, so a pointer from data() must be fetched after this call,
        // as copy_uncompressed() does.
        out.reserve_meta_block(header.length);
        copy_uncompressed(in, out, header.length);
        break;
      case MetaBlockHeader::Kind::compressed:
        out.reserve_meta_block(header.length);
        compressed.decode(in, out, header.length);
        break;
    }
  }
  if (in.read_fill_bits() != 0) in.reject("fill bits after the last meta-block are not zero");
  // Checked once more before the output is released, as the loop's check runs only ahead of each
  // header.
  in.check_not_overrun();
  return out.release();
}

}  // namespace

DecodeResult decode(std::span<const std::uint8_t> stream, std::size_t max_output) {
  DecodeResult result;
  try {
    // If this throws, the assignment never happens and `bytes` stays empty, so a failure returns
    // no partial output. Exceptions other than StreamError, such as std::bad_alloc, pass through
    // to the caller.
    result.bytes = decode_stream(stream, max_output);
  } catch (const StreamError& e) {
    result.error = e.error;
    result.detail = e.detail;
  }
  return result;
}

std::string_view describe(DecodeError error) {
  switch (error) {
    case DecodeError::none:
      return "no error";
    case DecodeError::truncated:
      return "brotli stream is truncated";
    case DecodeError::malformed:
      return "brotli stream is malformed";
    case DecodeError::output_limit:
      return "brotli output exceeds the limit";
  }
  return "unknown brotli error";
}

}  // namespace slm::brotli
