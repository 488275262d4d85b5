#include "os/posix/work_folder.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "os/posix/errors.h"
#include "os/posix/image_file.h"
#include "os/posix/installer_process.h"
#include "os/posix/unique_fd.h"

namespace slm::posix {

namespace {

constexpr std::size_t kMaxIoSize = SSIZE_MAX;

class PosixFileWriter final : public FileWriter {
 public:
  explicit PosixFileWriter(UniqueFd fd) : fd_(std::move(fd)) {}

  // Bytes of the program's own image go from the program's file in the
  // kernel (image_file.h says why). sendfile, unlike copy_file_range, copies
  // between any two file systems.
  Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
    bytes = bytes.first(std::min(bytes.size(), kMaxIoSize));
    if (std::optional<ImageFileRange> source = find_in_image_file(bytes)) {
      off_t offset = source->offset;
      const ssize_t sent = ::sendfile(fd_.get(), source->file.get(), &offset, bytes.size());
      if (sent >= 0) return static_cast<std::size_t>(sent);
      // A file system that cannot take spliced pages is written the plain way.
      if (errno != EINVAL && errno != ENOSYS) return last_os_error();
    }
    const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0) return last_os_error();
    return static_cast<std::size_t>(written);
  }

 private:
  UniqueFd fd_;
};

class PosixFileReader final : public FileReader {
 public:
  PosixFileReader(UniqueFd fd, NativePath path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
    const ssize_t got = ::read(fd_.get(), buffer.data(), std::min(buffer.size(), kMaxIoSize));
    if (got < 0) return last_os_error();
    return static_cast<std::size_t>(got);
  }

  Result<std::unique_ptr<InstallerProcess>> start(std::span<const std::string> args) override {
    return start_from_descriptor(fd_.get(), path_, args);
  }

 private:
  UniqueFd fd_;
  NativePath path_;
};

// Anything but a regular file (a FIFO, a folder) is no payload file.
std::optional<OsError> require_regular_file(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return last_os_error();
  if (!S_ISREG(st.st_mode)) return os_error(EINVAL);
  return std::nullopt;
}

class PosixWorkFolder final : public WorkFolder {
 public:
  PosixWorkFolder(UniqueFd fd, NativePath path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Result<std::unique_ptr<FileWriter>> create_file(const NativePath& name) override {
    // Non-blocking so that a FIFO planted in its place fails instead of hanging.
    UniqueFd file(::openat(fd_.get(), name.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                           S_IRWXU));
    if (!file) return last_os_error();
    if (auto error = require_regular_file(file.get())) return *error;
    // A file left by an earlier attempt may have lost its mode; it must run.
    if (::fchmod(file.get(), S_IRWXU) != 0) return last_os_error();
    return std::unique_ptr<FileWriter>(std::make_unique<PosixFileWriter>(std::move(file)));
  }

  Result<std::unique_ptr<FileReader>> open_file(const NativePath& name) override {
    UniqueFd file(::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return last_os_error();
    if (auto error = require_regular_file(file.get())) return *error;
    return std::unique_ptr<FileReader>(
        std::make_unique<PosixFileReader>(std::move(file), path_ / name));
  }

  void remove_file(const NativePath& name) override {
    // Unchecked: the System interface does not report a failed delete.
    ::unlinkat(fd_.get(), name.c_str(), 0);
  }

 private:
  UniqueFd fd_;
  NativePath path_;
};

// Why the folder could not be opened: a link in its place is refused as a link
// (ELOOP); anything else that is not a folder is the name clash (EEXIST).
OsError folder_open_error(const NativePath& path, int open_errno) {
  struct stat st;
  if ((open_errno == ENOTDIR || open_errno == ELOOP) && ::lstat(path.c_str(), &st) == 0)
    return os_error(S_ISLNK(st.st_mode) ? ELOOP : EEXIST);
  return os_error(open_errno);
}

}  // namespace

Result<std::unique_ptr<WorkFolder>> open_work_folder(const NativePath& path) {
  const std::filesystem::path folder_path(path.native());
  if (folder_path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(folder_path.parent_path(), error);
    if (error) return os_error(error.value());
  }
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) return last_os_error();

  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return folder_open_error(path, errno);

  // The temporary folder may be shared by all users: a folder that someone
  // else owns or may write could have its files swapped under us.
  struct stat st;
  if (::fstat(folder.get(), &st) != 0) return last_os_error();
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return os_error(EACCES);

  return std::unique_ptr<WorkFolder>(std::make_unique<PosixWorkFolder>(std::move(folder), path));
}

}  // namespace slm::posix
