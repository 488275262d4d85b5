#include "installer/install_procedure.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "installer/error_text.h"
#include "installer/fixed_names.h"
#include "installer/running_product.h"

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

// What a step answers: done, or why not.
template <class T = void>
using StepResult = Result<T, Failure>;

std::string failure_text(std::string_view prefix, const Failure& failure, System& system) {
  return std::string(prefix) + failure.describe(system);
}

// The one failure without a step's prefix: no temporary folder. Its text is
// that of a blocking job ended by a std::system_error (app/command_table.cpp):
// "join: ", the job text, the message, ": " and the system category's text for
// the code, which is what the page has always been shown for it.
std::string unknown_temp_folder_text(OsError error) {
  return std::string(kJobFailurePrefix) + std::string(kJobExceptionText) +
         std::string(kTempFolderUnknownText) + ": " + std::system_category().message(error.code);
}

// Writes all of `bytes`: after a partial write the rest follows, an
// interrupted write is made again, and a write that takes nothing ends it.
StepResult<> write_all(FileWriter& file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    Result<std::size_t> written = file.write(bytes);
    if (!written) {
      if (written.error().interrupted) continue;
      return unexpected(Failure(written.error()));
    }
    if (*written == 0) return unexpected(Failure(kWriteZeroText));
    bytes = bytes.subspan(std::min(*written, bytes.size()));
  }
  return {};
}

Result<std::size_t> read_retrying(FileReader& file, std::span<std::uint8_t> buffer) {
  for (;;) {
    Result<std::size_t> read = file.read(buffer);
    if (read || !read.error().interrupted) return read;
  }
}

// Reads the file to its end and compares it with `expected`: in one piece
// where the file is mapped, else a piece at a time, so memory use does not
// grow with the payload.
StepResult<> verify_contents(FileReader& file, ExpectedBytes& expected) {
  if (const std::optional<std::span<const std::uint8_t>> whole = file.mapped_contents()) {
    Result<bool> equal = expected.match_next(*whole);
    if (!equal) return unexpected(Failure(equal.error()));
    if (!*equal || !expected.used_up()) return unexpected(Failure(kPayloadChangedText));
    return {};
  }
  std::array<std::uint8_t, 64 * 1024> buffer;
  for (;;) {
    Result<std::size_t> read = read_retrying(file, buffer);
    if (!read) return unexpected(Failure(read.error()));
    const std::size_t got = std::min(*read, buffer.size());
    if (got == 0) break;
    Result<bool> equal = expected.match_next(std::span(buffer).first(got));
    if (!equal) return unexpected(Failure(equal.error()));
    if (!*equal) return unexpected(Failure(kPayloadChangedText));
  }
  if (!expected.used_up()) return unexpected(Failure(kPayloadChangedText));
  return {};
}

// Opens the written file for reading, checks it against the payload and
// starts it from that same handle, which keeps anyone from changing the file
// until the start is done.
StepResult<std::unique_ptr<InstallerProcess>> start_verified(WorkFolder& folder,
                                                             const NativePath& name,
                                                             ExpectedBytes& payload,
                                                             std::span<const std::string> args) {
  Result<std::unique_ptr<FileReader>> reader = folder.open_file(name);
  if (!reader) return unexpected(Failure(reader.error()));
  if (StepResult<> verified = verify_contents(**reader, payload); !verified)
    return unexpected(verified.error());
  Result<std::unique_ptr<InstallerProcess>> process = (*reader)->start(args);
  if (!process) return unexpected(Failure(process.error()));
  return std::move(*process);
}

}  // namespace

Result<void, std::string> run_install(System& system, std::span<const std::uint8_t> payload,
                                      const std::string& dir) {
  const NativePath payload_name = NativePath::from_utf8(kPayloadFileName);

  // Before anything is made: an installer that meets the product's files in
  // use fails halfway, or asks behind the window.
  const std::string images = system.other_program_images();
  const std::string_view running = program_running_in(system.path_style(), images, dir);
  if (!running.empty()) return unexpected(in_use_text(running));

  Result<NativePath> temp = system.temp_dir();
  if (!temp) return unexpected(unknown_temp_folder_text(temp.error()));
  Result<std::unique_ptr<WorkFolder>> folder = system.make_work_folder(*temp);
  if (!folder) return unexpected(failure_text(kTempDirPrefix, folder.error(), system));

  {
    Result<std::unique_ptr<FileWriter>> writer = (*folder)->create_file(payload_name);
    if (!writer) return unexpected(failure_text(kWritePayloadPrefix, writer.error(), system));
    if (StepResult<> written = write_all(**writer, payload); !written)
      return unexpected(failure_text(kWritePayloadPrefix, written.error(), system));
  }  // closed here; a failure to close is not reported

  if (contains_nul(dir))
    return unexpected(failure_text(kRunInstallerPrefix, Failure(kNulInArgumentText), system));
  const std::array<std::string, 2> args = {"/S", "/D=" + dir};

  const std::unique_ptr<ExpectedBytes> expected = system.expect_image(payload);
  StepResult<std::unique_ptr<InstallerProcess>> started =
      start_verified(**folder, payload_name, *expected, args);
  if (!started) return unexpected(failure_text(kRunInstallerPrefix, started.error(), system));

  Result<std::uint32_t> exit_code = (*started)->wait();
  if (!exit_code) return unexpected(failure_text(kRunInstallerPrefix, exit_code.error(), system));

  (*folder)->remove();
  if (*exit_code != 0) return unexpected(exit_code_text(*exit_code));
  return {};
}

}  // namespace slm
