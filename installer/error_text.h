#pragma once
// The texts `install` reports: failure prefixes, the inner installer's exit
// code and the product in use. The system's error descriptions are
// base/error_description.h.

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

// "installer exit code " and the code read as a signed 32-bit number.
std::string exit_code_text(std::uint32_t exit_code);

// "in use: ", then that the product runs as `program` (its file name) and
// what to do: the person closes it, since the setup never ends a program.
std::string in_use_text(std::string_view program);

}  // namespace slm
