// The commands of a compressed meta-block: literals to insert, then a copy
// from earlier output or from the static dictionary (RFC 7932 sections 9.3
// and 10).
//
// The functions here have internal linkage and one caller each, so they are
// inlined into decode(), and the reader they are given is decode()'s local
// copy, which no call takes the address of: the compiler can then keep the
// bit buffer in registers even though every literal is a store through a
// byte pointer, which could alias anything else.
#include <algorithm>
#include <cstring>

#include "brotli/command_codes.h"
#include "brotli/compressed_block.h"
#include "brotli/context.h"
#include "brotli/dictionary.h"
#include "brotli/transforms.h"

namespace slm::brotli {

namespace {

static_assert(OutputBuffer::kSlack >= kMaxTransformedWordLength);

using LiteralCoding = CompressedBlockDecoder::LiteralCoding;
using DistanceCoding = CompressedBlockDecoder::DistanceCoding;

// Copies `length` bytes from `distance` bytes back; the source may overlap
// the destination, which then repeats the last `distance` bytes. The copy
// goes in 16-byte chunks, which may write up to 15 bytes past the end, into
// the slack. A chunk must not overlap its source, so a shorter distance is
// first widened: the output repeats with the period `distance`, and so with
// any multiple of it.
void copy_match(std::uint8_t* out, std::size_t pos, std::size_t distance, std::size_t length) {
  std::uint8_t* dst = out + pos;
  const std::uint8_t* src = dst - distance;
  while (dst - src < 16) {
    const std::size_t period = static_cast<std::size_t>(dst - src);
    if (length <= period) {
      for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
      return;
    }
    for (std::size_t i = 0; i < period; ++i) dst[i] = src[i];
    dst += period;
    length -= period;
  }
  for (std::size_t i = 0; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
}

// Decodes `count` literals to out[pos...] and returns the new position.
std::size_t decode_literals(LiteralCoding& literals, BitReader& in, std::uint8_t* out,
                            std::size_t pos, std::uint32_t count) {
  while (count > 0) {
    if (literals.blocks.remaining == 0) literals.blocks.switch_block(in);
    const std::uint32_t run = std::min(count, literals.blocks.remaining);
    literals.blocks.remaining -= run;
    count -= run;
    const unsigned type = literals.blocks.type();
    const std::size_t run_end = pos + run;

    if (const CodeEntry* table = literals.table_of_type[type]) {
      while (pos < run_end) {
        in.refill();
        out[pos++] = static_cast<std::uint8_t>(decode_symbol(table, in));
      }
      continue;
    }
    const LiteralContextTable& contexts = kLiteralContextTables[literals.modes[type]];
    const CodeEntry* const* tables = literals.context_tables.data() + type * kLiteralContexts;
    std::uint8_t last = pos > 0 ? out[pos - 1] : 0;
    std::uint8_t second_last = pos > 1 ? out[pos - 2] : 0;
    while (pos < run_end) {
      in.refill();
      const CodeEntry* table = tables[literal_context(contexts, last, second_last)];
      second_last = last;
      last = static_cast<std::uint8_t>(decode_symbol(table, in));
      out[pos++] = last;
    }
  }
  return pos;
}

// Decodes the command's distance and keeps it among the recent distances
// unless it repeats the last one (symbol 0) or is a dictionary reference.
std::uint32_t decode_distance(DistanceCoding& distances, BitReader& in,
                              const InsertCopyCode& command, std::size_t max_distance) {
  unsigned symbol = 0;
  if (!command.reuses_last_distance) {
    if (distances.blocks.remaining == 0) distances.blocks.switch_block(in);
    --distances.blocks.remaining;
    const unsigned code =
        distances.map[distances.blocks.type() * kDistanceContexts + command.distance_context];
    symbol = read_symbol(distances.codes.table(code), in);
  }
  std::uint32_t distance;
  if (symbol < kSpecialDistanceSymbols) {
    const std::int64_t resolved = distances.recent.resolve(symbol);
    if (resolved <= 0) in.reject("distance resolves to zero or less");
    distance = static_cast<std::uint32_t>(resolved);
  } else {
    const DistanceCodes::Code& code = distances.symbols.code(symbol);
    distance = code.base + (in.read(code.extra_bits) << distances.symbols.postfix_bits());
  }
  if (symbol != 0 && distance <= max_distance) distances.recent.push(distance);
  return distance;
}

// Writes a transformed dictionary word; returns the new position.
std::size_t copy_dictionary_word(BitReader& in, std::uint8_t* out, std::size_t pos, std::size_t end,
                                 std::uint32_t length, std::size_t word_id) {
  if (length < kMinWordLength || length > kMaxWordLength) {
    in.reject("dictionary reference with a word length outside 4..24");
  }
  const unsigned index_bits = kWordIndexBits[length];
  const std::size_t transform = word_id >> index_bits;
  if (transform >= kWordTransformCount) in.reject("dictionary reference with no such transform");
  const auto index = static_cast<std::uint32_t>(word_id & ((std::size_t{1} << index_bits) - 1));
  // Written in place: a word too long for the meta-block only reaches into
  // the slack before it is refused.
  const std::size_t size =
      transform_word(static_cast<unsigned>(transform), dictionary_word(length, index), out + pos);
  if (size > end - pos) in.reject("dictionary word runs past the meta-block");
  return pos + size;
}

}  // namespace

void CompressedBlockDecoder::decode(BitReader& stream, OutputBuffer& output, std::size_t length) {
  read_codes(stream);
  BitReader in = stream;
  std::uint8_t* const out = output.data();
  std::size_t pos = output.size();
  const std::size_t end = pos + length;
  while (pos < end) {
    in.check_not_overrun();
    BlockSwitch& blocks = insert_copies_.blocks;
    if (blocks.remaining == 0) blocks.switch_block(in);
    --blocks.remaining;
    const InsertCopyCode& command =
        kInsertCopyCodes[read_symbol(insert_copies_.codes.table(blocks.type()), in)];
    const std::uint32_t insert_length = command.insert.base + in.read(command.insert.extra_bits);
    const std::uint32_t copy_length = command.copy.base + in.read(command.copy.extra_bits);

    if (insert_length > end - pos) in.reject("literals run past the meta-block");
    pos = decode_literals(literals_, in, out, pos, insert_length);
    if (pos == end) break;  // the last command's copy length is ignored

    const std::size_t max_distance = std::min(window_size_, pos);
    const std::uint32_t distance = decode_distance(distances_, in, command, max_distance);
    if (distance > max_distance) {
      pos = copy_dictionary_word(in, out, pos, end, copy_length, distance - max_distance - 1);
      continue;
    }
    if (copy_length > end - pos) in.reject("copy runs past the meta-block");
    copy_match(out, pos, distance, copy_length);
    pos += copy_length;
  }
  stream = in;
  output.set_size(pos);
}

}  // namespace slm::brotli
