// Hand-made streams with the outcome RFC 7932 gives them: the parts of the
// format an encoder rarely or never writes, and every rule a stream can break.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "brotli/decode.h"
#include "tests/unit/brotli/stream_writer.h"

namespace slm::brotli {
namespace {

using craft::BitWriter;
using craft::CompressedHeader;
using craft::PrefixCode;
using craft::write_distance;

// Builds small Brotli streams by hand and checks the result the decoder gives for them, be it the
// output bytes or the kind of error. The table-driven cases pair a function that builds a stream
// with the expected outcome, and one test body decodes them all. The first table covers the stream
// header and meta-blocks without commands, the second prefix codes, commands and context maps.
// Small builders share the valid parts of a stream, so that a case differs from a good stream in
// the one thing it is about. A separate test checks the edge of the window for a range of window
// sizes.
constexpr std::size_t kLimit = 1 << 20;
constexpr unsigned kLiterals = 256;
constexpr unsigned kInsertCopy = 704;
constexpr unsigned kDistances = 64;  // NPOSTFIX = NDIRECT = 0

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// The stream is kept as a function, so it is built inside the test that uses it and not while the
// table is set up. Cases that expect an error leave the output empty, since the test doesn't
// compare it for them.
struct StreamCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> stream;
  DecodeError error;             // none when the stream decodes
  std::string_view output = {};  // what it decodes to
  std::size_t limit = kLimit;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class BrotliCraftedStream : public ::testing::TestWithParam<StreamCase> {};

// A failed decode has to return no partial output and has to explain itself in the detail text,
// whichever error it reports.
TEST_P(BrotliCraftedStream, DecodesAsTheFormatSays) {
  const StreamCase& c = GetParam();
  const std::vector<std::uint8_t> stream = c.stream();
  const DecodeResult result = decode(stream, c.limit);
  EXPECT_EQ(result.error, c.error) << result.detail;
  if (c.error == DecodeError::none) {
    EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), c.output);
  } else {
    EXPECT_TRUE(result.bytes.empty());
    EXPECT_FALSE(result.detail.empty());
  }
}

// The name becomes part of the test's name, so it must be unique within its table and made of
// letters and digits.
std::string case_name(const ::testing::TestParamInfo<StreamCase>& info) {
  return info.param.name;
}

// Stream header and the meta-blocks that hold no commands.
std::vector<std::uint8_t> metadata_then_abc(std::function<void(BitWriter&)> metadata) {
  // The block under test starts right after the window bits, in the middle of a byte. The "abc"
  // behind it shows that the decoder picks up at the right place once the block is skipped.
  BitWriter w;
  craft::write_window_bits(w, 16);
  metadata(w);
  craft::write_uncompressed(w, bytes_of("abc"));
  craft::write_last_empty(w);
  return w.finish();
}

std::vector<std::uint8_t> uncompressed_abc(unsigned fill_bits) {
  BitWriter w;
  craft::write_window_bits(w, 16);
  craft::write_length_header(w, false, 3, true);
  // Window size, last flag, nibble count, length and uncompressed flag take 1 + 1 + 2 + 16 + 1 =
  // 21 bits, which leaves three fill bits before the byte boundary. A value of 4 sets the highest
  // of them, and 0 gives a valid stream.
  w.bits(fill_bits, 3).align().bytes("abc");
  craft::write_last_empty(w);
  return w.finish();
}

// Bits are read from the lowest up, so 0x06 is a zero for a 16-bit window, then a one for the last
// block and a one for its being empty. 0x0e sets one more bit, which falls in the fill. The two
// limit cases put limits of 2 and 3 around an output of three bytes.
INSTANTIATE_TEST_SUITE_P(
    Headers, BrotliCraftedStream,
    ::testing::Values(
        StreamCase{"OnlyAnEmptyLastMetaBlock", [] { return std::vector<std::uint8_t>{0x06}; },
                   DecodeError::none, ""},
        StreamCase{"NonzeroFillBitsAfterTheEnd", [] { return std::vector<std::uint8_t>{0x0e}; },
                   DecodeError::malformed},
        StreamCase{"BytesAfterTheEndAreIgnored",
                   [] {
                     return std::vector<std::uint8_t>{0x06, 0xff, 0x00};
                   },
                   DecodeError::none, ""},
        StreamCase{"EmptyInput", [] { return std::vector<std::uint8_t>{}; },
                   DecodeError::truncated},
        StreamCase{"ReservedWindowCode",
                   [] {
                     BitWriter w;
                     // A one followed by three zero bits leads to the long window codes, and a 1
                     // in the three bits after that is the value the format reserves.
                     w.bits(1, 1).bits(0, 3).bits(1, 3);
                     craft::write_last_empty(w);
                     return w.finish();
                   },
                   DecodeError::malformed},
        StreamCase{"MetadataIsSkipped",
                   [] {
                     return metadata_then_abc(
                         [](BitWriter& w) { craft::write_metadata(w, bytes_of("hello")); });
                   },
                   DecodeError::none, "abc"},
        StreamCase{
            "EmptyMetadata",
            [] { return metadata_then_abc([](BitWriter& w) { craft::write_metadata(w, {}); }); },
            DecodeError::none, "abc"},
        StreamCase{"MetadataEndsTheStream",
                   [] {
                     BitWriter w;
                     craft::write_window_bits(w, 16);
                     craft::write_uncompressed(w, bytes_of("abc"));
                     // No empty last meta-block follows, so the metadata block itself has to close
                     // the stream.
                     craft::write_metadata(w, bytes_of("tail"), true);
                     return w.finish();
                   },
                   DecodeError::none, "abc"},
        StreamCase{"MetadataReservedBitSet",
                   [] {
                     return metadata_then_abc([](BitWriter& w) {
                       // Not last, then 3 in the nibble count, which marks metadata, then the
                       // reserved bit as a one. The zero skip length after it keeps the rest of
                       // the header valid.
                       w.bits(0, 1).bits(3, 2).bits(1, 1).bits(0, 2).align();
                     });
                   },
                   DecodeError::malformed},
        StreamCase{"MetadataLengthWithAZeroHighByte",
                   [] {
                     return metadata_then_abc([](BitWriter& w) {
                       // The length is stored minus one, so 4 stands for the five bytes of
                       // "hello". It fits in one byte, and spending two leaves the high one zero,
                       // which the format forbids.
                       w.bits(0, 1).bits(3, 2).bits(0, 1).bits(2, 2).bits(0x0004, 16).align();
                       w.bytes("hello");
                     });
                   },
                   DecodeError::malformed},
        StreamCase{"MetadataFillBitsNotZero",
                   [] {
                     return metadata_then_abc([](BitWriter& w) {
                       // The window bit and these fields fill seven bits of the first byte, so the
                       // final one lands in its single fill bit.
                       w.bits(0, 1).bits(3, 2).bits(0, 1).bits(0, 2).bits(1, 1);
                     });
                   },
                   DecodeError::malformed},
        StreamCase{"MetadataLongerThanTheStream",
                   [] {
                     BitWriter w;
                     craft::write_window_bits(w, 16);
                     // One length byte holding 9 promises ten bytes of metadata, but three follow.
                     w.bits(0, 1).bits(3, 2).bits(0, 1).bits(1, 2).bits(9, 8).align().bytes("abc");
                     return w.finish();
                   },
                   DecodeError::truncated},
        StreamCase{"UncompressedData", [] { return uncompressed_abc(0); }, DecodeError::none,
                   "abc"},
        StreamCase{"UncompressedFillBitsNotZero", [] { return uncompressed_abc(4); },
                   DecodeError::malformed},
        StreamCase{"UncompressedDataCutShort",
                   [] {
                     std::vector<std::uint8_t> stream = uncompressed_abc(0);
                     // The last byte holds the closing empty meta-block and the one before it is
                     // the "c", so the data itself ends one byte early.
                     stream.erase(stream.end() - 2, stream.end());
                     return stream;
                   },
                   DecodeError::truncated},
        StreamCase{"NoLastMetaBlock",
                   [] {
                     BitWriter w;
                     craft::write_window_bits(w, 16);
                     craft::write_uncompressed(w, bytes_of("abc"));
                     return w.finish();
                   },
                   DecodeError::truncated},
        StreamCase{"LengthWithAZeroHighNibble",
                   [] {
                     BitWriter w;
                     craft::write_window_bits(w, 16);
                     // A nibble count of 1 means five nibbles. The stored length 2, for three
                     // bytes, would fit in four, so the fifth is zero and the header is invalid.
                     w.bits(0, 1).bits(1, 2).bits(2, 20).bits(1, 1).align().bytes("abc");
                     craft::write_last_empty(w);
                     return w.finish();
                   },
                   DecodeError::malformed},
        StreamCase{"OutputOverTheLimit", [] { return uncompressed_abc(0); },
                   DecodeError::output_limit, "", 2},
        StreamCase{"OutputExactlyAtTheLimit", [] { return uncompressed_abc(0); }, DecodeError::none,
                   "abc", 3}),
    case_name);

// A compressed last meta-block of `length` bytes with these codes, followed
// by the commands `commands` writes.
std::vector<std::uint8_t> compressed(std::size_t length, const CompressedHeader& header,
                                     const std::function<void(BitWriter&)>& commands) {
  // The length is written as given and isn't compared with what the commands produce. Cases that
  // overrun the meta-block rely on this.
  BitWriter w;
  craft::write_window_bits(w, 16);
  craft::write_length_header(w, true, length);
  craft::write_compressed_header(w, header);
  commands(w);
  return w.finish();
}

// The insert-and-copy and distance symbols go into simple codes, which hold one to four distinct
// symbols. A code with one symbol spends no bits on it, so callers with a single command shape
// needn't write that symbol.
CompressedHeader codes(PrefixCode literal, std::vector<unsigned> insert_copy_symbols,
                       std::vector<unsigned> distance_symbols = {0}) {
  return {0, 0, std::move(literal), PrefixCode::simple(std::move(insert_copy_symbols), kInsertCopy),
          PrefixCode::simple(std::move(distance_symbols), kDistances)};
}

// One command: literals, then a copy of `copy` bytes at `distance`, with the
// insert-and-copy code holding just this command's symbol.
std::vector<std::uint8_t> one_command(std::size_t length, std::string_view literals, unsigned copy,
                                      std::uint32_t distance) {
  // Lengths must be ones whose symbols carry no extra bits, up to 5 literals and copies of 2 to 9
  // bytes, because none are written here. The literals can be just "a" and "b", at one bit apiece.
  // With "ab", a copy of 5 at distance 2 reads bytes it has itself produced and gives "abababa".
  const CompressedHeader h =
      codes(PrefixCode::simple({'a', 'b'}, kLiterals),
            {craft::insert_copy_symbol(static_cast<unsigned>(literals.size()), copy, false)},
            {craft::distance_code(distance).symbol});
  return compressed(length, h, [&](BitWriter& w) {
    for (char c : literals) h.literal.write_symbol(w, static_cast<unsigned char>(c));
    write_distance(w, h, distance);
  });
}

// The last distances start as 16, 15, 11, 4. "abcd", then copies at
// symbol 0 (the last distance, 4, not kept again), symbol 5 (last + 1 = 5,
// kept) and symbol 1 (now the second-to-last, 4).
std::vector<std::uint8_t> ring_buffer_walk() {
  const unsigned first = craft::insert_copy_symbol(4, 2, true);
  const unsigned next = craft::insert_copy_symbol(0, 2, false);
  const CompressedHeader h =
      codes(PrefixCode::simple({'a', 'b', 'c', 'd'}, kLiterals), {first, next}, {5, 1});
  // The first command writes "abcd" and copies "ab" from distance 4. Distance 5 from position 6
  // then gives "bc", and distance 4 from position 8 gives "ab", so the output is "abcdabbcab", the
  // ten bytes declared.
  return compressed(10, h, [&](BitWriter& w) {
    h.insert_copy.write_symbol(w, first);
    for (char c : std::string_view("abcd")) h.literal.write_symbol(w, c);
    for (unsigned symbol : {5, 1}) {
      h.insert_copy.write_symbol(w, next);
      h.distance.write_symbol(w, symbol);
    }
  });
}

// "a", then a copy at distance 1, then a copy at a special distance symbol.
std::vector<std::uint8_t> literals_then_copy_at_symbol(unsigned distance_symbol) {
  // After the first copy the last distance is 1, so symbol 4, one less than the last, resolves to
  // 0. The given symbol must differ from the one for distance 1, or the distance code would repeat
  // a symbol and fail before the copy is reached.
  const unsigned first = craft::insert_copy_symbol(1, 2, false);
  const unsigned second = craft::insert_copy_symbol(0, 2, false);
  const CompressedHeader h = codes(PrefixCode::simple({'a'}, kLiterals), {first, second},
                                   {craft::distance_code(1).symbol, distance_symbol});
  return compressed(5, h, [&](BitWriter& w) {
    h.insert_copy.write_symbol(w, first);
    write_distance(w, h, 1);
    h.insert_copy.write_symbol(w, second);
    h.distance.write_symbol(w, distance_symbol);
  });
}

// A meta-block whose header holds this literal code, and nothing after it:
// a decoder that got past the code would find the stream cut short.
std::vector<std::uint8_t> literal_code_only(PrefixCode literal) {
  // The insert-and-copy and distance codes passed along are valid, so a malformed result can come
  // from the literal code alone, while accepting it would end in a truncated error.
  return compressed(1, codes(std::move(literal), {craft::insert_copy_symbol(1, 2, true)}),
                    [](BitWriter&) {});
}

std::vector<std::uint8_t> literal_lengths(std::vector<std::pair<unsigned, std::uint8_t>> set) {
  // A length of 0 means that the symbol isn't in the code, so just the listed symbols take part.
  std::vector<std::uint8_t> lengths(kLiterals, 0);
  for (auto [symbol, length] : set) lengths[symbol] = length;
  return lengths;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BrotliCraftedStream,
    ::testing::Values(
        StreamCase{"LiteralsOfAnUnsortedSimpleCode",
                   [] {
                     const CompressedHeader h =
                         codes(PrefixCode::simple({'c', 'a', 'b'}, kLiterals),
                               {craft::insert_copy_symbol(3, 2, true)});
                     // The three literals fill the meta-block. It ends there, and the copy that is
                     // part of the command's symbol isn't carried out.
                     return compressed(3, h, [&](BitWriter& w) {
                       for (char c : std::string_view("cab")) h.literal.write_symbol(w, c);
                     });
                   },
                   DecodeError::none, "cab"},
        StreamCase{"LiteralsOfAComplexCode",
                   [] {
                     // The lengths 1, 2, 3 and 3 use up the code space exactly: 1/2 + 1/4 + 1/8 +
                     // 1/8 = 1. The next cases with complex codes miss that sum on either side.
                     const CompressedHeader h =
                         codes(PrefixCode::complex(
                                   literal_lengths({{'a', 1}, {'b', 2}, {'c', 3}, {'d', 3}})),
                               {craft::insert_copy_symbol(4, 2, true)});
                     return compressed(4, h, [&](BitWriter& w) {
                       for (char c : std::string_view("dcba")) h.literal.write_symbol(w, c);
                     });
                   },
                   DecodeError::none, "dcba"},
        StreamCase{"CopyOverlappingItsOwnOutput", [] { return one_command(7, "ab", 5, 2); },
                   DecodeError::none, "abababa"},
        StreamCase{"DictionaryWordBeforeAnyOutput", [] { return one_command(4, "", 4, 1); },
                   DecodeError::none, "time"},
        StreamCase{"DistanceSymbolsReadTheRingBuffer", ring_buffer_walk, DecodeError::none,
                   "abcdabbcab"},
        StreamCase{"DistanceResolvingToZero",
                   [] { return literals_then_copy_at_symbol(4); },  // last distance - 1
                   DecodeError::malformed},
        StreamCase{"SimpleCodeRepeatsASymbol",
                   [] {
                     return literal_code_only(PrefixCode::simple({'a', 'a'}, kLiterals));
                   },
                   DecodeError::malformed},
        StreamCase{"SimpleCodeSymbolOutsideTheAlphabet",
                   [] {
                     // The symbol field for an alphabet of 704 is ten bits wide and reaches 1023,
                     // so 1000 can be written although no such symbol exists.
                     const CompressedHeader h = codes(PrefixCode::simple({'a'}, kLiterals), {1000});
                     return compressed(1, h, [](BitWriter&) {});
                   },
                   DecodeError::malformed},
        StreamCase{
            "IncompleteComplexCode",
            [] {
              // 1/2 + 1/4 leaves a quarter of the code space without a symbol.
              return literal_code_only(PrefixCode::complex(literal_lengths({{'a', 1}, {'b', 2}})));
            },
            DecodeError::malformed},
        StreamCase{"OversubscribedComplexCode",
                   [] {
                     // 1/4 + 1/2 + 1/2 is more than the whole code space.
                     return literal_code_only(
                         PrefixCode::complex(literal_lengths({{'a', 2}, {'b', 1}, {'c', 1}})));
                   },
                   DecodeError::malformed},
        StreamCase{"CodeLengthRepeatPastTheAlphabet",
                   [] {
                     // Zeros 10 times, then 74, then 586 times: more than 256 symbols.
                     return literal_code_only(PrefixCode::complex_raw({{17, 7}, {17, 7}, {17, 7}}));
                   },
                   DecodeError::malformed},
        StreamCase{"LiteralsPastTheMetaBlock", [] { return one_command(2, "aba", 2, 1); },
                   DecodeError::malformed},
        StreamCase{"CopyPastTheMetaBlock", [] { return one_command(3, "a", 4, 1); },
                   DecodeError::malformed},
        StreamCase{"DictionaryWordShorterThanFour", [] { return one_command(3, "", 3, 1); },
                   DecodeError::malformed},
        StreamCase{"DictionaryTransformPast120",
                   [] { return one_command(4, "", 4, 1 + (121u << 10)); }, DecodeError::malformed},
        StreamCase{"DictionaryWordPastTheMetaBlock", [] { return one_command(3, "", 4, 1); },
                   DecodeError::malformed},
        StreamCase{"ContextMapRunPastItsEnd",
                   [] {
                     // Written field by field because the run has to be wrong inside the header.
                     // The three counts of 1 stand for the block types of literals, commands and
                     // distances, and the zero bits after them for the distance parameters and the
                     // literal context mode.
                     BitWriter w;
                     craft::write_window_bits(w, 16);
                     craft::write_length_header(w, true, 1);
                     for (int category = 0; category < 3; ++category)
                       craft::write_small_count(w, 1);
                     w.bits(0, 2).bits(0, 4).bits(0, 2);
                     craft::write_small_count(w, 2);  // two literal codes: a context map follows
                     w.bits(1, 1).bits(5, 4);         // runs of zeros up to symbol 6
                     // The map's alphabet has 2 code numbers and 6 run symbols, 8 in total. Symbol
                     // 6 is alone in its code and takes no bits, so the six extra bits of the run
                     // follow the description directly.
                     PrefixCode::simple({6}, 8).write_description(w);
                     w.bits(1, 6);  // 64 + 1 zeros for a map of 64 entries
                     return w.finish();
                   },
                   DecodeError::malformed},
        StreamCase{"CommandsCutShort",
                   [] {
                     // The same stream decodes in full in the overlapping copy case above, so the
                     // missing byte is the one cause of the error.
                     std::vector<std::uint8_t> stream = one_command(7, "ab", 5, 2);
                     stream.pop_back();
                     return stream;
                   },
                   DecodeError::truncated}),
    case_name);

// With a window of 2^bits - 16 bytes and more output than that, a distance of
// exactly the window size copies and one more is the dictionary's first word.
void expect_window_boundary(unsigned window_bits) {
  SCOPED_TRACE("window bits " + std::to_string(window_bits));
  // The data is eight bytes longer than the window, so the window and not the amount of output
  // limits how far back a copy can reach. For 10 bits that is 1008 and 1016 bytes.
  const std::size_t window = (std::size_t{1} << window_bits) - 16;
  std::vector<std::uint8_t> data(window + 8);
  // Neighbouring bytes differ by 7, so a copy that starts one byte off shows up. The shift adds
  // one more every 512 bytes, which keeps the pattern from repeating over the whole data.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));

  const auto at_window = static_cast<std::uint32_t>(window);
  // Both distances can fall under one symbol and differ in their extra bits. A simple code mustn't
  // list a symbol twice, so the second is added just when it is different.
  std::vector<unsigned> distance_symbols = {craft::distance_code(at_window).symbol};
  if (craft::distance_code(at_window + 1).symbol != distance_symbols[0]) {
    distance_symbols.push_back(craft::distance_code(at_window + 1).symbol);
  }
  const CompressedHeader h = codes(PrefixCode::simple({0}, kLiterals),
                                   {craft::insert_copy_symbol(0, 4, false)}, distance_symbols);
  BitWriter w;
  craft::write_window_bits(w, window_bits);
  craft::write_uncompressed(w, data);
  craft::write_length_header(w, true, 8);
  craft::write_compressed_header(w, h);
  // The two commands differ in distance alone, as their shared insert-and-copy symbol takes no
  // bits. One past the window is word id 0, which is word 0 of length four with transform 0.
  write_distance(w, h, at_window);
  write_distance(w, h, at_window + 1);

  const DecodeResult result = decode(w.finish(), data.size() + 8);
  ASSERT_TRUE(result.ok()) << result.detail;
  std::vector<std::uint8_t> expected = data;
  // The first copy starts when the output is data.size() long, so going back one window lands at
  // offset 8, whatever the window size.
  const std::size_t source = data.size() - window;
  expected.insert(expected.end(), data.begin() + source, data.begin() + source + 4);
  for (char c : std::string_view("time")) expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_TRUE(result.bytes == expected);
}

// Goes through the window sizes the format offers, up to 16 MiB less 16 bytes. A fatal failure
// leaves just the helper, so the remaining sizes still run.
TEST(BrotliWindowSize, CopiesUpToTheWindowAndReadsTheDictionaryBeyond) {
  for (unsigned window_bits = 10; window_bits <= 24; ++window_bits) {
    expect_window_boundary(window_bits);
  }
}

}  // namespace
}  // namespace slm::brotli
