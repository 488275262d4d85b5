#pragma once
// The texts `install` reports: failure prefixes, error descriptions and the
// inner installer's exit code.

#include <cstdint>
#include <string>
#include <string_view>

namespace slm {

inline constexpr std::string_view kTempDirPrefix = "temp dir: ";
inline constexpr std::string_view kWritePayloadPrefix = "write payload: ";
inline constexpr std::string_view kRunInstallerPrefix = "run installer: ";
inline constexpr std::string_view kJobFailurePrefix = "join: ";
inline constexpr std::string_view kInUsePrefix = "in use: ";

// After kJobFailurePrefix: a blocking job that ended by an exception, and what came
// after it when the system temporary folder could not be determined (then an
// exception as well). The job runner (app/command_table.cpp) answers with these;
// they stand here, below it, because the install procedure still gives that
// answer itself for an unknown temporary folder.
inline constexpr std::string_view kJobExceptionText = "blocking job ended by an exception: ";
inline constexpr std::string_view kTempFolderUnknownText = "cannot determine the temporary folder";

// Failures the install procedure detects itself.
inline constexpr std::string_view kWriteZeroText = "failed to write whole buffer";
inline constexpr std::string_view kNulInArgumentText = "nul byte found in provided data";
inline constexpr std::string_view kPayloadChangedText =
    "the written installer file does not match the embedded installer";

// What the system's message lookup answered for an error code.
struct SystemMessage {
  enum class Status { found, lookup_failed, not_well_formed };
  Status status = Status::found;
  std::string text;               // found: the message in UTF-8, as the system gave it
  std::int32_t lookup_error = 0;  // lookup_failed: the lookup's own error code
  std::string_view lookup_name;   // the lookup in fallback texts, e.g. "FormatMessageW()"
  std::string_view encoding;      // the system's text encoding, e.g. "UTF-16"
};

// A system's message without the spaces, tabs, CRs and LFs it ends with.
std::string_view without_trailing_line_space(std::string_view text);

// The message with trailing spaces, tabs, CRs and LFs removed, then
// " (os error N)". A failed lookup gives "OS Error N (<lookup> returned error M)"
// and an ill-formed text "OS Error N (<lookup> returned invalid <encoding>)" in
// place of the message.
std::string error_description(std::int32_t code, const SystemMessage& message);

// "installer exit code " and the code read as a signed 32-bit number.
std::string exit_code_text(std::uint32_t exit_code);

// "in use: ", then that the product runs as `program` (its file name) and
// what to do: the person closes it, since the setup never ends a program.
std::string in_use_text(std::string_view program);

}  // namespace slm
