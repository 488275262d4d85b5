/*
 * Checks what passes between the page and the shell: the script that defines the bridge, the
 * messages read back from the page, the origin test and the text of the answers. One key runs
 * through it: the first test derives it from bytes, the script must carry it, and the message
 * table puts it into its texts through key_field. Small helpers build those texts and fill in the
 * expected fields, so a row states little more than what is special about it.
 */
#include "shell/bridge.h"

#include <gtest/gtest.h>

namespace slm::shell {
namespace {

// Sixteen bytes as 32 hex digits. It must stay in step with the bytes in the key test and with two
// table rows: wrong_key differs from it in the last digit only, and key_prefix is its first eight
// digits.
constexpr char kKey[] = "00ff10a0b1c2d3e4f5061728394a5b6c";

TEST(BridgeKey, IsTheRandomBytesInLowerCaseHex) {
  // The bytes 0x00 and 0x06 show that leading zeros are kept: 0x06 must give "06", or the key
  // would come out shorter than 32 digits.
  KeyBytes bytes{0x00, 0xff, 0x10, 0xa0, 0xb1, 0xc2, 0xd3, 0xe4,
                 0xf5, 0x06, 0x17, 0x28, 0x39, 0x4a, 0x5b, 0x6c};
  EXPECT_EQ(bridge_key_from(bytes), kKey);
}

TEST(BridgeScript, CarriesTheKeyAndDefinesTheBridgeForEachTransport) {
  for (Transport transport : {Transport::webkit_reply, Transport::webview2_messages}) {
    std::string script = bridge_script(kKey, transport);
    EXPECT_NE(script.find(std::string("const key = \"") + kKey + "\""), std::string::npos);
    EXPECT_NE(script.find("\"__BRIDGE__\""), std::string::npos);
    // This holds for the whole script, so an '@' used in it for any other purpose fails the test
    // too.
    EXPECT_EQ(script.find('@'), std::string::npos) << "unfilled marker in\n" << script;
  }
}

TEST(BridgeScript, TellsTheDocumentOfARunningInstallAsAJavaScriptString) {
  EXPECT_NE(bridge_script(kKey, Transport::webkit_reply).find("installRunning: null }"),
            std::string::npos);
  // Quotes and backslashes escaped, a line separator kept (JavaScript takes it
  // in a string), a byte that is not UTF-8 replaced.
  std::string script =
      bridge_script(kKey, Transport::webview2_messages, "C:\\Apps\\\"band\" \u2028 \xff");
  EXPECT_NE(script.find(R"(installRunning: "C:\\Apps\\\"band\" )"
                        "\u2028 \ufffd\" }"),
            std::string::npos)
      << script;
}

// One text and what reading it must give. The fields from kind on are compared only when accepted
// is true.
struct MessageCase {
  // Also becomes the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // A std::string and not a char pointer, because some rows hold a NUL byte that would end a C
  // string early.
  std::string text;
  bool accepted;
  BridgeMessage::Kind kind;
  const char* command;
  nlohmann::json args;
  std::int64_t id;
  std::string page_token = "";
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadBridgeMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(ReadBridgeMessage, TakesOnlyMessagesOfTheProtocolWithThisRunsKey) {
  const MessageCase& c = GetParam();
  auto message = read_bridge_message(c.text, kKey);
  ASSERT_EQ(message.has_value(), c.accepted);
  // A message rightly dropped has nothing more to compare, and reading through the empty optional
  // below would be undefined.
  if (!message) return;
  EXPECT_EQ(message->kind, c.kind);
  EXPECT_EQ(message->command, c.command);
  EXPECT_EQ(message->args, c.args);
  EXPECT_EQ(message->id, c.id);
  EXPECT_EQ(message->page_token, c.page_token);
}

// Holds neither the brace before it nor the comma after it; each text adds its own.
const std::string key_field = std::string("\"key\":\"") + kKey + "\"";
using Kind = BridgeMessage::Kind;

// The args go in as raw JSON text, unescaped, so a row can pass deep nesting or a NUL byte.
std::string call_with_args(const std::string& args) {
  return "{" + key_field + R"(,"cmd":"quit","args":)" + args + "}";
}

// `depth` arrays, each inside the one before.
std::string nested_arrays(std::size_t depth) {
  // A depth of 2 gives "[[]]".
  return std::string(depth, '[') + std::string(depth, ']');
}

// A call whose whole text is exactly `size` bytes long.
std::string call_of_size(std::size_t size) {
  // The frame is the call with an empty string as its args, 65 bytes here. A size of 1048576
  // therefore leaves 1048511 letters to fill in. A size below the frame would wrap around in the
  // subtraction.
  const std::size_t frame = call_with_args("\"\"").size();
  return call_with_args("\"" + std::string(size - frame, 'x') + "\"");
}

// Expects the command "quit" and the id 0, which fits texts from call_with_args, as they carry no
// id.
MessageCase accepted_args(const char* name, std::string text, nlohmann::json args) {
  return {name, std::move(text), true, Kind::call, "quit", std::move(args), 0};
}

MessageCase dropped(const char* name, std::string text) {
  // Everything after false is filler the test does not look at.
  return {name, std::move(text), false, Kind::call, "", nullptr, 0};
}

// A missing args reads as null and a missing id as 0. Only the boolean true makes a drag: it wins
// over a command beside it, while false drops the message even with a good command. The id
// 9223372036854775808 is one past the largest signed 64-bit value. For depth, 63 arrays inside the
// message reach level 64 and 64 arrays reach 65. The row with brackets in strings has 200 of them
// around an escaped quote, so a depth count that took that quote for the string's end would go
// over the limit.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReadBridgeMessage,
    testing::Values(
        MessageCase{"call",
                    "{" + key_field + R"(,"cmd":"install","args":{"dir":"C:\\x"},"id":7})",
                    true,
                    Kind::call,
                    "install",
                    {{"dir", "C:\\x"}},
                    7},
        MessageCase{
            "call_of_a_document",
            "{" + key_field + R"(,"doc":"9f86d081884c7d659a2feaa0c55ad015","cmd":"quit","id":1})",
            true, Kind::call, "quit", nullptr, 1, "9f86d081884c7d659a2feaa0c55ad015"},
        dropped("page_token_not_string", "{" + key_field + R"(,"doc":5,"cmd":"quit"})"),
        dropped("page_token_too_long",
                "{" + key_field + R"(,"doc":")" + std::string(65, 'a') + R"(","cmd":"quit"})"),
        MessageCase{"no_args", "{" + key_field + R"(,"cmd":"quit"})", true, Kind::call, "quit",
                    nullptr, 0},
        accepted_args("args_not_object", call_with_args("5"), 5),
        accepted_args("args_array", call_with_args(R"([{"dir":1}])"),
                      nlohmann::json::array({{{"dir", 1}}})),
        MessageCase{"drag", "{" + key_field + R"(,"drag":true})", true, Kind::drag, "", nullptr, 0},
        dropped("drag_string", "{" + key_field + R"(,"drag":"true"})"),
        dropped("drag_object", "{" + key_field + R"(,"drag":{"a":1}})"),
        dropped("drag_false", "{" + key_field + R"(,"drag":false,"cmd":"quit"})"),
        dropped("no_key", R"({"cmd":"quit"})"),
        dropped("wrong_key", R"({"key":"00ff10a0b1c2d3e4f5061728394a5b6d","cmd":"quit"})"),
        dropped("key_prefix", R"({"key":"00ff10a0","cmd":"quit"})"),
        dropped("key_not_string", R"({"key":1,"cmd":"quit"})"),
        dropped("no_command", "{" + key_field + "}"),
        dropped("command_not_string", "{" + key_field + R"(,"cmd":3})"),
        dropped("id_not_integer", "{" + key_field + R"(,"cmd":"quit","id":"1"})"),
        dropped("id_fraction", "{" + key_field + R"(,"cmd":"quit","id":1.5})"),
        dropped("id_beyond_64_bits",
                "{" + key_field + R"(,"cmd":"quit","id":9223372036854775808})"),
        dropped("not_json", "{" + key_field), dropped("not_object", "[\"quit\"]"),
        // A NUL anywhere: the parser would take it as the end of the text.
        dropped("nul_after_the_message",
                "{" + key_field + R"(,"cmd":"quit"})" + std::string(1, '\0') + " garbage"),
        dropped("nul_at_the_end", "{" + key_field + R"(,"cmd":"quit"})" + std::string(1, '\0')),
        dropped("nul_in_a_string", call_with_args("\"a" + std::string(1, '\0') + "b\"")),
        // Keys the reader does not use are not read.
        MessageCase{"unknown_key", "{" + key_field + R"(,"cmd":"quit","extra":[1]})", true,
                    Kind::call, "quit", nullptr, 0},
        MessageCase{"drag_beside_a_command_not_string",
                    "{" + key_field + R"(,"drag":true,"cmd":3})", true, Kind::drag, "", nullptr, 0},
        // Limits: 64 levels (the message itself is the first) and 1 MiB of text.
        accepted_args("depth_64", call_with_args(nested_arrays(63)),
                      nlohmann::json::parse(nested_arrays(63))),
        dropped("depth_65", call_with_args(nested_arrays(64))),
        dropped("depth_100000", call_with_args(nested_arrays(100000))),
        accepted_args(
            "brackets_in_strings_do_not_nest",
            call_with_args("[\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"]"),
            nlohmann::json::array({std::string(100, '[') + "\"" + std::string(100, '{')})),
        accepted_args("size_1_MiB", call_of_size(1 << 20),
                      std::string((1 << 20) - call_with_args("\"\"").size(), 'x')),
        dropped("size_beyond_1_MiB", call_of_size((1 << 20) + 1))),
    [](const auto& info) { return info.param.name; });

TEST(Origin, MatchesOnlyTheShellsOwnOrigin) {
  const std::string origin = "slm://saltmarsh.localhost";
  EXPECT_TRUE(is_own_origin("slm://saltmarsh.localhost/index.html", origin));
  EXPECT_TRUE(is_own_origin("slm://saltmarsh.localhost/?upd", origin));
  EXPECT_TRUE(is_own_origin("slm://saltmarsh.localhost", origin));
  // This and the next one begin with the whole origin, so a bare prefix comparison would accept
  // them. In the accepted addresses the origin is followed by a slash or by the end.
  EXPECT_FALSE(is_own_origin("slm://saltmarsh.localhost.example/index.html", origin));
  EXPECT_FALSE(is_own_origin("slm://saltmarsh.localhostx/", origin));
  EXPECT_FALSE(is_own_origin("http://saltmarsh.localhost/", origin));
  EXPECT_FALSE(is_own_origin("about:blank", origin));
  EXPECT_FALSE(is_own_origin("", origin));
}

TEST(Answers, CarryTheIdTheDocumentAndEitherTheValueOrTheRejection) {
  // The whole text is compared, so key order matters: the keys come out sorted. An empty document
  // token leaves "doc" out altogether.
  EXPECT_EQ(answer_text(3, "", CallAnswer::resolve("0.18.0")), R"({"id":3,"ok":"0.18.0"})");
  EXPECT_EQ(answer_text(4, "", CallAnswer::resolve(nullptr)), R"({"id":4,"ok":null})");
  EXPECT_EQ(answer_text(5, "", CallAnswer::reject("installer exit code 2")),
            R"({"err":"installer exit code 2","id":5})");
  EXPECT_EQ(answer_text(6, "9f86d081", CallAnswer::resolve(nullptr)),
            R"({"doc":"9f86d081","id":6,"ok":null})");
  // Texts are escaped, and a byte that is no UTF-8 becomes U+FFFD.
  EXPECT_EQ(answer_text(-7, "a\"b", CallAnswer::reject("no \xff byte")),
            "{\"doc\":\"a\\\"b\",\"err\":\"no \xef\xbf\xbd byte\",\"id\":-7}");
  // The braces build an object, since each inner pair starts with a string, and {true} becomes an
  // array of one. The largest id must keep every digit, which a double could not do.
  EXPECT_EQ(answer_text(INT64_MAX, "", CallAnswer::resolve({{"b", 1}, {"a", {true}}})),
            R"({"id":9223372036854775807,"ok":{"a":[true],"b":1}})");
  EXPECT_EQ(not_allowed_text("install"), "Command install not allowed by ACL");
}

}  // namespace
}  // namespace slm::shell
