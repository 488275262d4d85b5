// The Windows face's system: environment, file system, registry, processes
// and messages through the Win32 API.
#include "installer/expected_memory.h"
#include "os/face_system.h"
#include "os/win32/running_programs.h"
#include "os/win32/system_calls.h"
#include "win32/system_message.h"

namespace slm {

namespace {

class Win32System final : public System {
 public:
  PathStyle path_style() const override { return PathStyle::windows; }
  // A fixed path, not looked up, so it holds even where Windows is installed on another drive.
  std::string program_files_fallback() override { return "C:\\Program Files"; }

  std::optional<std::string> environment_variable(const char* name) override {
    // The win32:: is needed: inside the class the bare name finds this method, which would then
    // call itself without end.
    return win32::environment_variable(name);
  }

  bool exists(const NativePath& path) override {
    // An entry whose attributes cannot be read counts as absent, whatever the reason.
    return win32::followed_attributes(path).has_value();
  }

  bool is_directory(const NativePath& path) override { return win32::is_folder(path); }

  std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root,
                                                 std::string_view subkey) override {
    return win32::open_registry_key(root, subkey);
  }

  SystemMessage message_for(std::int32_t code) override { return win32::system_message(code); }

  Result<NativePath> temp_dir() override { return win32::temp_folder(); }

  Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp) override {
    // The defaults for names and creation apply here: random names and create_new_folder. The call
    // also clears earlier runs' leftovers from `temp`, sparing folders that a run still holds
    // open.
    return win32::make_work_folder(temp);
  }

  // The write has just made the image's pages present.
  std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image) override {
    return std::make_unique<ExpectedMemory>(image);
  }

  std::string other_program_images() override { return win32::other_program_images(); }

  void open_with_desktop(const NativePath& path) override { win32::open_with_explorer(path); }
};

}  // namespace

// The class is local to this file, so callers reach it only through the System interface.
std::unique_ptr<System> make_face_system() {
  return std::make_unique<Win32System>();
}

}  // namespace slm
