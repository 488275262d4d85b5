#include "installer/install_procedure.h"

#include <algorithm>
#include <array>
#include <variant>

#include "installer/error_text.h"
#include "installer/product.h"

namespace slm {

namespace {

// A failed step's detail: the procedure's own text, or a system error code.
class Failure {
 public:
  Failure(std::string_view text) : text_(text) {}
  Failure(OsError error) : error_(error) {}

  std::string describe(System& system) const {
    if (!text_.empty()) return std::string(text_);
    return error_description(error_.code, system.message_for(error_.code));
  }

 private:
  std::string_view text_;
  OsError error_;
};

using Step = std::optional<Failure>;

std::string failure_text(std::string_view prefix, const Failure& failure, System& system) {
  return std::string(prefix) + failure.describe(system);
}

// Writes all of `bytes`: after a partial write the rest follows, an
// interrupted write is made again, and a write that takes nothing ends it.
Step write_all(FileWriter& file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    OsResult<std::size_t> written = file.write(bytes);
    if (!written) {
      if (written.error().interrupted) continue;
      return written.error();
    }
    if (*written == 0) return Failure(kWriteZeroText);
    bytes = bytes.subspan(std::min(*written, bytes.size()));
  }
  return std::nullopt;
}

OsResult<std::size_t> read_retrying(FileReader& file, std::span<std::uint8_t> buffer) {
  for (;;) {
    OsResult<std::size_t> read = file.read(buffer);
    if (read || !read.error().interrupted) return read;
  }
}

// Reads the file to its end and compares it with `expected`, a piece at a
// time, so memory use does not grow with the payload.
Step verify_contents(FileReader& file, ExpectedBytes& expected) {
  std::array<std::uint8_t, 64 * 1024> buffer;
  for (;;) {
    OsResult<std::size_t> read = read_retrying(file, buffer);
    if (!read) return read.error();
    const std::size_t got = std::min(*read, buffer.size());
    if (got == 0) break;
    OsResult<bool> equal = expected.match_next(std::span(buffer).first(got));
    if (!equal) return equal.error();
    if (!*equal) return Failure(kPayloadChangedText);
  }
  if (!expected.used_up()) return Failure(kPayloadChangedText);
  return std::nullopt;
}

// Opens the written file for reading, checks it against the payload and
// starts it from that same handle, which keeps anyone from changing the file
// until the start is done.
std::variant<std::unique_ptr<InstallerProcess>, Failure> start_verified(
    WorkFolder& folder, const std::filesystem::path& name, ExpectedBytes& payload,
    std::span<const std::string> args) {
  OsResult<std::unique_ptr<FileReader>> reader = folder.open_file(name);
  if (!reader) return reader.error();
  if (Step failed = verify_contents(**reader, payload)) return *failed;
  OsResult<std::unique_ptr<InstallerProcess>> process = (*reader)->start(args);
  if (!process) return process.error();
  return std::move(*process);
}

}  // namespace

std::optional<std::string> run_install(System& system, std::span<const std::uint8_t> payload,
                                       const std::string& dir) {
  const std::filesystem::path payload_name(kPayloadFileName);

  OsResult<std::unique_ptr<WorkFolder>> folder =
      system.open_work_folder(system.temp_dir() / kWorkFolderName);
  if (!folder) return failure_text(kTempDirPrefix, folder.error(), system);

  {
    OsResult<std::unique_ptr<FileWriter>> writer = (*folder)->create_file(payload_name);
    if (!writer) return failure_text(kWritePayloadPrefix, writer.error(), system);
    if (Step failed = write_all(**writer, payload))
      return failure_text(kWritePayloadPrefix, *failed, system);
  }  // closed here; a failure to close is not reported

  if (contains_nul(dir))
    return failure_text(kRunInstallerPrefix, Failure(kNulInArgumentText), system);
  const std::array<std::string, 2> args = {"/S", "/D=" + dir};

  const std::unique_ptr<ExpectedBytes> expected = system.expect_image(payload);
  auto started = start_verified(**folder, payload_name, *expected, args);
  if (auto* failed = std::get_if<Failure>(&started))
    return failure_text(kRunInstallerPrefix, *failed, system);

  OsResult<std::uint32_t> exit_code = std::get<0>(started)->wait();
  if (!exit_code) return failure_text(kRunInstallerPrefix, exit_code.error(), system);

  (*folder)->remove_file(payload_name);
  if (*exit_code != 0) return exit_code_text(*exit_code);
  return std::nullopt;
}

}  // namespace slm
