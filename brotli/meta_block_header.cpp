/*
 * Turns the bits at the start of the stream and of each meta-block into a window size or a kind
 * and length. Metadata and uncompressed headers also consume the fill bits, so their bytes can be
 * taken directly afterwards.
 */
#include "brotli/meta_block_header.h"

namespace slm::brotli {

namespace {

constexpr unsigned kMetadataNibblesCode = 3;

MetaBlockHeader read_metadata_header(BitReader& in, MetaBlockHeader header) {
  header.kind = MetaBlockHeader::Kind::metadata;
  if (in.read(1) != 0) in.reject("reserved bit of a metadata block is set");
  const unsigned length_bytes = in.read(2);
  if (length_bytes > 0) {
    const std::uint32_t value = in.read(8 * length_bytes);
    // A single zero byte is valid and means length 1; no length bytes at all leave the length 0.
    if (length_bytes > 1 && (value >> (8 * (length_bytes - 1))) == 0) {
      in.reject("metadata length has a needless zero byte");
    }
    header.length = std::size_t{value} + 1;
  }
  if (in.read_fill_bits() != 0) in.reject("fill bits before metadata are not zero");
  return header;
}

}  // namespace

unsigned read_window_bits(BitReader& in) {
  if (in.read(1) == 0) return 16;
  const unsigned large = in.read(3);
  // Codes 1 to 7 give 18 to 24; zero leads to three more bits, which give 17 or 10 to 15.
  if (large != 0) return 17 + large;
  const unsigned small = in.read(3);
  if (small == 1) in.reject("window size code 0010001 is reserved");
  return small == 0 ? 17 : 8 + small;
}

MetaBlockHeader read_meta_block_header(BitReader& in) {
  MetaBlockHeader header;
  header.is_last = in.read(1) == 1;
  if (header.is_last && in.read(1) == 1) return header;
  const unsigned nibbles_code = in.read(2);
  if (nibbles_code == kMetadataNibblesCode) return read_metadata_header(in, header);

  const unsigned nibbles = 4 + nibbles_code;
  const std::uint32_t value = in.read(4 * nibbles);
  // Five nibbles holding 0x0ffff are refused because four could hold that value.
  if (nibbles > 4 && (value >> (4 * (nibbles - 1))) == 0) {
    in.reject("meta-block length has a needless zero nibble");
  }
  header.length = std::size_t{value} + 1;
  header.kind = MetaBlockHeader::Kind::compressed;
  // The last meta-block has no such bit, so it can't be uncompressed.
  if (!header.is_last && in.read(1) == 1) {
    header.kind = MetaBlockHeader::Kind::uncompressed;
    if (in.read_fill_bits() != 0) in.reject("fill bits before uncompressed data are not zero");
  }
  return header;
}

}  // namespace slm::brotli
