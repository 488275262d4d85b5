// The Linux face's system: environment, file system and processes through
// POSIX; no uninstall registry.
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/unicode.h"
#include "os/face_system.h"
#include "os/posix/image_file.h"
#include "os/posix/running_programs.h"
#include "os/posix/work_folder.h"

namespace slm {

namespace {

// What either shape of strerror_r yields: the text, or a null text with the error number that
// explains it.
struct MessageLookup {
  const char* text;
  int error;
};

// strerror_r comes in two shapes: GNU returns the text, XSI fills the buffer
// and returns 0 or an error number.
[[maybe_unused]] MessageLookup strerror_result(const char* gnu_text, const char*) {
  return {gnu_text, 0};
}
// The type strerror_r returns selects the overload at compile time, so one call builds against
// either C library; the overload not selected stays unused, hence maybe_unused.
[[maybe_unused]] MessageLookup strerror_result(int xsi_result, const char* buffer) {
  if (xsi_result == 0) return {buffer, 0};
  // A negative result is no error number itself; errno holds it then.
  return {nullptr, xsi_result > 0 ? xsi_result : errno};
}

// A dangling link counts as absent, and so does a path that stat cannot reach for another reason,
// such as a folder without search permission.
bool stat_follows(const NativePath& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0;
}

class PosixSystem final : public System {
 public:
  PathStyle path_style() const override { return PathStyle::posix; }

  // There is no Program Files on Linux: the user's own folder for add-on
  // programs, since the development build runs without administrator rights.
  std::string program_files_fallback() override {
    std::optional<std::string> home = environment_variable("HOME");
    // Only an absolute HOME is extended. One that is unset, empty, not UTF-8 or relative, such as
    // `home/u`, falls through to /opt.
    if (home && home->starts_with('/'))
      return join_component(PathStyle::posix, *home, ".local/opt");
    return "/opt";
  }

  std::optional<std::string> environment_variable(const char* name) override {
    const char* value = std::getenv(name);
    // A value that is not UTF-8 is reported as if it were unset, so callers receive only text in
    // the program's own encoding.
    if (value == nullptr || !is_well_formed_utf8(value)) return std::nullopt;
    return std::string(value);
  }

  bool exists(const NativePath& path) override {
    struct stat st;
    return stat_follows(path, st);
  }

  bool is_directory(const NativePath& path) override {
    struct stat st;
    return stat_follows(path, st) && S_ISDIR(st.st_mode);
  }

  std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot, std::string_view) override {
    return nullptr;
  }

  SystemMessage message_for(std::int32_t code) override {
    char buffer[256] = {};
    // The buffer goes along as well because the XSI shape writes its text there, while the GNU
    // shape may return a string of its own and leave the buffer untouched.
    const MessageLookup lookup = strerror_result(::strerror_r(code, buffer, sizeof buffer), buffer);
    SystemMessage message;
    message.lookup_name = "strerror_r()";
    message.encoding = "UTF-8";
    if (lookup.text == nullptr) {
      message.status = SystemMessage::Status::lookup_failed;
      message.lookup_error = lookup.error;
    } else if (!is_well_formed_utf8(lookup.text)) {
      // The ill-formed text itself is not handed on; only the status tells of it.
      message.status = SystemMessage::Status::not_well_formed;
    } else {
      message.text = lookup.text;
    }
    return message;
  }

  Result<NativePath> temp_dir() override {
    // Read directly, since environment_variable would drop a path that is not UTF-8, which is
    // still a valid path here. An empty value counts as unset.
    const char* tmpdir = std::getenv("TMPDIR");
    return NativePath(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp");
  }

  Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp) override {
    // The qualification matters: a bare make_work_folder would find this method instead of the
    // free function.
    return posix::make_work_folder(temp);
  }

  std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image) override {
    return posix::expect_image(image);
  }

  std::string other_program_images() override { return posix::other_program_images(); }

  // Runs the product directly, detached (setsid) so that it outlives the
  // setup program and its terminal; not waited for.
  void open_with_desktop(const NativePath& path) override {
    posix_spawnattr_t attr;
    if (::posix_spawnattr_init(&attr) != 0) return;
    sigset_t no_signals;
    sigset_t default_signals;
    ::sigemptyset(&no_signals);
    ::sigemptyset(&default_signals);
    ::sigaddset(&default_signals, SIGPIPE);
    constexpr std::string_view kValidAttributes =
        "this fails only for an invalid attribute object or flag, and the child then merely "
        "keeps the setup program's signal state";
    tolerate(::posix_spawnattr_setsigmask(&attr, &no_signals), kValidAttributes);
    tolerate(::posix_spawnattr_setsigdefault(&attr, &default_signals), kValidAttributes);
    // The mask and the default signals set above take effect only when their flags are named here.
    tolerate(::posix_spawnattr_setflags(
                 &attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
             kValidAttributes);
    // argv needs writable characters, so it points into a local copy that lives until the spawn
    // has returned.
    std::string program = path.native();
    char* argv[] = {program.data(), nullptr};
    pid_t pid;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so the path is used just as given.
    tolerate(::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ),
             "a product that cannot be opened is dropped, as the System interface says; the "
             "setup program is ending anyway");
    ::posix_spawnattr_destroy(&attr);
  }
};

}  // namespace

std::unique_ptr<System> make_face_system() {
  return std::make_unique<PosixSystem>();
}

}  // namespace slm
