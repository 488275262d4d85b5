/*
 * Keeps an installer's surroundings in memory: the test sets fields on one FakeSystem, and the
 * code under test leaves its effects in that same object. A work folder hands out a writer and a
 * reader, and the reader starts the process; they all hold a reference to the FakeSystem, which
 * must outlive them. Written bytes land in payload_file, from which the reader later serves them.
 * Steps such as creating, writing, opening, starting and waiting go through log, so their order
 * can be compared. Errors set for the system come back as results and are not thrown.
 */
#include "tests/unit/fake_system.h"

#include <stdexcept>

#include "base/unicode.h"
#include "installer/expected_memory.h"

namespace slm::test {

namespace {

// The face's NativeChar picks one.
[[maybe_unused]] std::string utf8_of(const std::string& bytes) {
  return bytes;
}

// Suits a wide path whose units are 16 bits, as on Windows. Where native paths are narrow the
// other overload is chosen, so one of the two is unused on a given platform.
[[maybe_unused]] std::string utf8_of(const std::wstring& units) {
  return utf8_from_utf16_lossy(std::u16string(units.begin(), units.end()));
}

// Like the systems' own calls, the queries read a path only up to its first NUL.
std::string up_to_nul(const NativePath& path) {
  std::string text = text_of(path);
  // Without a NUL, find gives npos and substr returns the whole text.
  return text.substr(0, text.find('\0'));
}

// Holds a reference into the registry map, so that entry must not be erased while the key is open.
// The constructor and destructor keep keys_open balanced, which lets a test detect a key that is
// still held.
class FakeKey : public RegistryKey {
 public:
  FakeKey(FakeSystem& system, const std::map<std::string, RegistryValue>& values)
      : system_(system), values_(values) {
    ++system_.keys_open;
  }
  ~FakeKey() override { --system_.keys_open; }

  std::optional<RegistryValue> read_value(std::string_view name) override {
    // Names are matched exactly, including case.
    auto found = values_.find(std::string(name));
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  FakeSystem& system_;
  const std::map<std::string, RegistryValue>& values_;
};

class FakeProcess : public InstallerProcess {
 public:
  explicit FakeProcess(FakeSystem& system) : system_(system) {}
  Result<std::uint32_t> wait() override {
    system_.log("wait");
    // The hook runs before wait_error and exit_code are read, so it can still decide how this wait
    // ends.
    if (system_.during_wait) system_.during_wait();
    if (system_.wait_error) return unexpected(*system_.wait_error);
    return system_.exit_code;
  }

 private:
  FakeSystem& system_;
};

class FakeWriter : public FileWriter {
 public:
  explicit FakeWriter(FakeSystem& system) : system_(system) {}
  ~FakeWriter() override { system_.log("close writer"); }

  // Each call uses up one scripted step. With a step of 100 and 1000 bytes offered, it stores the
  // first 100 and returns 100, leaving the caller to offer the other 900.
  Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
    system_.log("write");
    std::size_t take = bytes.size();
    if (!system_.write_steps.empty()) {
      FakeSystem::WriteStep step = system_.write_steps.front();
      system_.write_steps.pop_front();
      // The step is already off the queue, so its error is reported once and the next write goes
      // on with the following step. Nothing is stored for a failed write.
      if (step.error) return unexpected(*step.error);
      // A step with max_bytes 0 and no error gives a successful write of zero bytes.
      take = std::min(take, step.max_bytes);
    }
    system_.payload_file.insert(system_.payload_file.end(), bytes.begin(), bytes.begin() + take);
    return take;
  }

 private:
  FakeSystem& system_;
};

class FakeReader : public FileReader {
 public:
  explicit FakeReader(FakeSystem& system) : system_(system) {}
  ~FakeReader() override { system_.log("close reader"); }

  // Returns 0 at the end of the file. A file of 1000 bytes comes as 142 pieces of 7, one of 6, and
  // then 0, given a buffer of at least 7 bytes.
  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    // Small pieces, so that a comparison across piece boundaries is exercised.
    const std::size_t take =
        std::min({buffer.size(), std::size_t{7}, system_.payload_file.size() - offset_});
    std::copy_n(system_.payload_file.begin() + offset_, take, buffer.begin());
    offset_ += take;
    return take;
  }

  Result<std::unique_ptr<InstallerProcess>> start(std::span<const std::string> args) override {
    system_.log("start");
    // The event is logged before this check, so a failed start also appears in events.
    if (system_.start_error) return unexpected(*system_.start_error);
    // The span only views the caller's strings; the copy lets a test compare them after the call.
    system_.started_args.assign(args.begin(), args.end());
    // The process refers to the system and not to this reader, so the reader may be closed before
    // the wait.
    return std::unique_ptr<InstallerProcess>(std::make_unique<FakeProcess>(system_));
  }

 private:
  FakeSystem& system_;
  std::size_t offset_ = 0;
};

class FakeFolder : public WorkFolder {
 public:
  explicit FakeFolder(FakeSystem& system) : system_(system) {}

  Result<std::unique_ptr<FileWriter>> create_file(const NativePath& name) override {
    system_.log("create " + text_of(name));
    // Returns before the file is cleared or marked as existing, so a failed create leaves the
    // earlier state alone.
    if (system_.create_error) return unexpected(*system_.create_error);
    system_.payload_file.clear();
    system_.payload_file_exists = true;
    return std::unique_ptr<FileWriter>(std::make_unique<FakeWriter>(system_));
  }

  Result<std::unique_ptr<FileReader>> open_file(const NativePath& name) override {
    system_.log("open " + text_of(name));
    // Changes the stored bytes before the reader exists, so the reader serves the altered file
    // from its first piece.
    if (system_.tamper) system_.tamper(system_.payload_file);
    return std::unique_ptr<FileReader>(std::make_unique<FakeReader>(system_));
  }

  void remove() override {
    system_.log("remove folder");
    // Only the flag changes; the bytes stay so that a test can still compare them after the folder
    // is gone.
    system_.payload_file_exists = false;
  }

 private:
  FakeSystem& system_;
};

// An image that cannot be read back.
class FailingImage : public ExpectedBytes {
 public:
  explicit FailingImage(OsError error) : error_(error) {}
  Result<bool> match_next(std::span<const std::uint8_t>) override { return unexpected(error_); }
  bool used_up() const override { return false; }

 private:
  OsError error_;
};

}  // namespace

std::optional<std::string> FakeSystem::environment_variable(const char* name) {
  auto found = env.find(name);
  if (found == env.end()) return std::nullopt;
  return found->second;
}

bool FakeSystem::exists(const NativePath& path) {
  const std::string text = up_to_nul(path);
  return folders.contains(text) || files.contains(text);
}

bool FakeSystem::is_directory(const NativePath& path) {
  return folders.contains(up_to_nul(path));
}

std::unique_ptr<RegistryKey> FakeSystem::open_registry_key(RegistryRoot root,
                                                           std::string_view subkey) {
  auto found = registry.find({root, std::string(subkey)});
  if (found == registry.end()) return nullptr;
  // Only keys that were found are recorded; a lookup that misses leaves no trace here.
  opened_keys.push_back(std::string(subkey));
  return std::make_unique<FakeKey>(*this, found->second);
}

SystemMessage FakeSystem::message_for(std::int32_t code) {
  SystemMessage message;
  message.text = "Fake error " + std::to_string(code) + ".\r\n";
  return message;
}

std::string fake_description(std::int32_t code) {
  return "Fake error " + std::to_string(code) + ". (os error " + std::to_string(code) + ")";
}

std::string text_of(const NativePath& path) {
  return utf8_of(path.native());
}

Result<NativePath> FakeSystem::temp_dir() {
  if (temp_dir_error) return unexpected(*temp_dir_error);
  return NativePath::from_utf8("T");
}

Result<std::unique_ptr<WorkFolder>> FakeSystem::make_work_folder(const NativePath& temp) {
  log("make folder in " + text_of(temp));
  if (work_folder_error) return unexpected(*work_folder_error);
  return std::unique_ptr<WorkFolder>(std::make_unique<FakeFolder>(*this));
}

std::unique_ptr<ExpectedBytes> FakeSystem::expect_image(std::span<const std::uint8_t> image) {
  if (image_read_error) return std::make_unique<FailingImage>(*image_read_error);
  return std::make_unique<ExpectedMemory>(image);
}

std::string FakeSystem::other_program_images() {
  log("list programs");
  std::string list;
  // Each path ends in its own NUL, so "a" and "b" give "a\0b\0", and no programs give an empty
  // string.
  for (const std::string& image : program_images) list += image + '\0';
  return list;
}

void FakeSystem::open_with_desktop(const NativePath& path) {
  desktop_opened.push_back(text_of(path));
}

std::optional<std::string> FakeDialog::choose_folder(const std::string& start_folder) {
  // Recorded before the throw, so the start folder is known even when the dialog fails.
  start_folders.push_back(start_folder);
  if (throws) throw std::runtime_error("dialog broke");
  return answer;
}

}  // namespace slm::test
