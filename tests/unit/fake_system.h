#pragma once
// An in-memory system for the portable command bodies: scripted file writes,
// a scripted inner installer, a registry, environment and file-system entries,
// and a log of what was done in which order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "installer/exit_request.h"
#include "installer/folder_dialog.h"
#include "installer/system.h"

namespace slm::test {

class FakeSystem : public System {
 public:
  // What one write call does: take at most `max_bytes`, or fail.
  struct WriteStep {
    std::size_t max_bytes = 0;
    std::optional<OsError> error;
  };

  PathStyle style = PathStyle::windows;
  std::string fallback = "C:\\Program Files";
  std::map<std::string, std::string> env;
  std::set<std::string> folders;
  std::set<std::string> files;
  std::map<std::pair<RegistryRoot, std::string>, std::map<std::string, RegistryValue>> registry;

  std::optional<OsError> temp_dir_error;
  std::optional<OsError> work_folder_error;
  std::optional<OsError> create_error;
  std::deque<WriteStep> write_steps;                       // then every write takes all it is given
  std::function<void(std::vector<std::uint8_t>&)> tamper;  // runs between write and read
  std::optional<OsError> image_read_error;
  std::optional<OsError> start_error;
  std::optional<OsError> wait_error;
  std::uint32_t exit_code = 0;
  std::function<void()> during_wait;
  std::vector<std::string> program_images;  // what other processes run

  // What happened.
  std::vector<std::string> events;
  std::vector<std::uint8_t> payload_file;
  bool payload_file_exists = false;
  std::vector<std::string> started_args;
  std::vector<std::string> opened_keys;
  int keys_open = 0;
  std::vector<std::string> desktop_opened;

  PathStyle path_style() const override { return style; }
  std::string program_files_fallback() override { return fallback; }
  std::optional<std::string> environment_variable(const char* name) override;
  bool exists(const NativePath& path) override;
  bool is_directory(const NativePath& path) override;
  std::unique_ptr<RegistryKey> open_registry_key(RegistryRoot root,
                                                 std::string_view subkey) override;
  SystemMessage message_for(std::int32_t code) override;
  Result<NativePath> temp_dir() override;
  Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp) override;
  std::unique_ptr<ExpectedBytes> expect_image(std::span<const std::uint8_t> image) override;
  std::string other_program_images() override;
  void open_with_desktop(const NativePath& path) override;

  void log(std::string event) {
    std::lock_guard lock(mutex_);
    events.push_back(std::move(event));
  }

 private:
  std::mutex mutex_;
};

// The description FakeSystem gives for an error code, as the page sees it.
std::string fake_description(std::int32_t code);

// The failure text of an install, or nothing when it succeeded.
inline std::optional<std::string> failure_of(const Result<void, std::string>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// A path as UTF-8 text (lossy on Windows), to compare with what a test expects.
std::string text_of(const NativePath& path);

class FakeDialog : public FolderDialog {
 public:
  std::optional<std::string> answer;
  bool throws = false;
  std::vector<std::string> start_folders;

  std::optional<std::string> choose_folder(const std::string& start_folder) override;
};

class FakeExit : public ExitRequester {
 public:
  int requests = 0;
  void request_exit() override { ++requests; }
};

// Lets a test hold a blocking job until it says so.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace slm::test
