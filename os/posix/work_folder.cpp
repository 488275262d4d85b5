#include "os/posix/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string_view>
#include <thread>

#include "installer/fixed_names.h"
#include "installer/work_folder_name.h"

#include "os/posix/errors.h"
#include "os/posix/file_mapping.h"
#include "os/posix/folders.h"
#include "os/posix/image_file.h"
#include "os/posix/installer_process.h"
#include "os/posix/unique_fd.h"

namespace slm::posix {

namespace {

constexpr std::size_t kMaxIoSize = SSIZE_MAX;

// How often a start refused as busy is tried, 10 ms apart.
constexpr int kBusyTries = 20;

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
      if (errno != EINVAL && errno != ENOSYS) return unexpected(last_os_error());
    }
    const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0) return unexpected(last_os_error());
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
    if (got < 0) return unexpected(last_os_error());
    return static_cast<std::size_t>(got);
  }

  // The file's pages as they lie in the page cache: what the start will run.
  std::optional<std::span<const std::uint8_t>> mapped_contents() override {
    if (!mapping_) mapping_ = FileMapping::of(fd_.get());
    if (!mapping_ || mapping_->bytes().empty()) return std::nullopt;
    return mapping_->bytes();
  }

  // A child that another thread forked while this file was still open for
  // writing holds a copy of that descriptor until it runs its own program, and
  // the start is refused (ETXTBSY) that long: tried again a few times.
  Result<std::unique_ptr<InstallerProcess>> start(std::span<const std::string> args) override {
    for (int tries = 1;; ++tries) {
      Result<std::unique_ptr<InstallerProcess>> started =
          start_from_descriptor(fd_.get(), path_, args);
      if (started || started.error().code != ETXTBSY || tries == kBusyTries) return started;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  UniqueFd fd_;
  NativePath path_;
  std::optional<FileMapping> mapping_;
};

// Anything but a regular file (a FIFO, a folder) is no payload file, nor is
// one with a second name (a hard link planted to have another file written).
Result<void> require_regular_file(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return unexpected(last_os_error());
  if (!S_ISREG(st.st_mode)) return unexpected(os_error(EINVAL));
  if (st.st_nlink != 1) return unexpected(os_error(EMLINK));
  return {};
}

// Calls `visit` with the name of each entry of the folder open at `folder`
// but "." and "..".
template <class Visit>
void for_each_entry(int folder, Visit visit) {
  UniqueFd listing_fd(::dup(folder));
  if (!listing_fd) return;
  DIR* listing = ::fdopendir(listing_fd.get());
  if (listing == nullptr) return;
  listing_fd.release();  // closedir closes it
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(entry->d_name);
  }
  ::closedir(listing);
}

void remove_folder(int parent, const char* name, int folder);

// Removes everything in the folder open at `folder`, never through a link: a
// link is removed as a link, a folder opened without following one.
void remove_contents(int folder) {
  for_each_entry(folder, [&](const char* name) {
    if (::unlinkat(folder, name, 0) == 0 || errno != EISDIR) return;
    UniqueFd inner(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner) remove_folder(folder, name, inner.get());
  });
}

// Removes the folder `name` of `parent`, open at `folder`, with what it holds.
void remove_folder(int parent, const char* name, int folder) {
  remove_contents(folder);
  tolerate(::unlinkat(parent, name, AT_REMOVEDIR), "what stays is removed by a later run");
}

class PosixWorkFolder final : public WorkFolder {
 public:
  PosixWorkFolder(UniqueFd parent, std::string name, UniqueFd fd, NativePath path)
      : parent_(std::move(parent)),
        name_(std::move(name)),
        fd_(std::move(fd)),
        path_(std::move(path)) {}

  // Created new, never over an existing name; a file with a second name is
  // refused before anything is written through it.
  Result<std::unique_ptr<FileWriter>> create_file(const NativePath& name) override {
    // Non-blocking so that a FIFO planted in its place fails instead of hanging.
    UniqueFd file(::openat(fd_.get(), name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                           S_IRWXU));
    if (!file) return unexpected(last_os_error());
    if (Result<void> regular = require_regular_file(file.get()); !regular)
      return unexpected(regular.error());
    // The umask may have taken bits away; the file must run.
    if (::fchmod(file.get(), S_IRWXU) != 0) return unexpected(last_os_error());
    return std::unique_ptr<FileWriter>(std::make_unique<PosixFileWriter>(std::move(file)));
  }

  Result<std::unique_ptr<FileReader>> open_file(const NativePath& name) override {
    UniqueFd file(::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file) return unexpected(last_os_error());
    if (Result<void> regular = require_regular_file(file.get()); !regular)
      return unexpected(regular.error());
    return std::unique_ptr<FileReader>(
        std::make_unique<PosixFileReader>(std::move(file), path_ / name));
  }

  void remove() override { remove_folder(parent_.get(), name_.c_str(), fd_.get()); }

 private:
  UniqueFd parent_;
  std::string name_;
  UniqueFd fd_;  // holds the run's lock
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

// The folder all runs of this user make their work folders in, made with its
// parents. The temporary folder may be shared by all users: a folder that
// someone else owns or may write could have its files swapped under us.
Result<UniqueFd> open_private_folder(const NativePath& path) {
  if (const std::optional<NativePath> parent = path.parent(); parent && !parent->empty())
    if (Result<void> made = make_folder_with_parents(*parent); !made)
      return unexpected(made.error());
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) return unexpected(last_os_error());

  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return unexpected(folder_open_error(path, errno));
  struct stat st;
  if (::fstat(folder.get(), &st) != 0) return unexpected(last_os_error());
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return unexpected(os_error(EACCES));
  return folder;
}

// A run folder holds its lock for as long as its run goes on; one whose lock
// can be had is a leftover.
bool lock_run_folder(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Removes each run folder in `parent` that no run holds. Entries of other
// names stay, whatever they are.
void remove_leftover_runs(int parent) {
  for_each_entry(parent, [&](const char* name) {
    if (!is_work_folder_name(std::string_view(name))) return;
    UniqueFd run(
        ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (run && lock_run_folder(run.get())) remove_folder(parent, name, run.get());
  });
}

std::string random_folder_name() {
  std::array<std::uint8_t, kWorkFolderRandomBytes> bytes = {};
  tolerate(::getrandom(bytes.data(), bytes.size(), 0),
           "a name that repeats is taken by then and passed over");
  return work_folder_name(bytes);
}

// Names already taken are passed over; this many in a row means something
// else is wrong.
constexpr int kNameTries = 16;

}  // namespace

Result<std::unique_ptr<WorkFolder>> make_work_folder(const NativePath& temp) {
  const NativePath parent_path = temp / NativePath(std::string(kWorkFolderName));
  Result<UniqueFd> parent = open_private_folder(parent_path);
  if (!parent) return unexpected(parent.error());
  remove_leftover_runs(parent->get());
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = random_folder_name();
    if (::mkdirat(parent->get(), name.c_str(), S_IRWXU) != 0) {
      if (errno == EEXIST) continue;
      return unexpected(last_os_error());
    }
    // Another run's clean-up may take the new folder before it is locked
    // here; then it is gone, or going, and another name is tried.
    UniqueFd run(
        ::openat(parent->get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!run || !lock_run_folder(run.get()) || ::fstat(run.get(), &st) != 0 || st.st_nlink == 0)
      continue;
    return std::unique_ptr<WorkFolder>(std::make_unique<PosixWorkFolder>(
        std::move(*parent), name, std::move(run), parent_path / NativePath(name)));
  }
  return unexpected(os_error(EEXIST));
}

}  // namespace slm::posix
