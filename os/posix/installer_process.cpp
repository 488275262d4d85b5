#include "os/posix/installer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "os/posix/errors.h"
#include "os/posix/unique_fd.h"

namespace slm::posix {

namespace {

class PosixInstallerProcess final : public InstallerProcess {
 public:
  explicit PosixInstallerProcess(pid_t pid) : pid_(pid) {}

  // A successful call reaps the child, so the pid must not be waited for again.
  Result<std::uint32_t> wait() override {
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) return unexpected(last_os_error());
    // Death by signal gives the negated number as unsigned: SIGKILL (9) becomes 4294967287. Exit
    // codes stay within 0 to 255, so the two cannot collide.
    if (WIFSIGNALED(status)) return static_cast<std::uint32_t>(-WTERMSIG(status));
    return static_cast<std::uint32_t>(WEXITSTATUS(status));
  }

 private:
  pid_t pid_;
};

// The child's side: only async-signal-safe calls, since the parent has other
// threads whose locks the child may have inherited held. On failure the
// child reports its errno through `report_fd` (close-on-exec, so a successful
// start reports nothing).
[[noreturn]] void report_and_exit(int report_fd) {
  const int error = errno;
  tolerate(::write(report_fd, &error, sizeof error),
           "with no report the parent sees the installer end with status 127");
  ::_exit(127);
}

[[noreturn]] void exec_child(int program_fd, int folder_fd, char* const argv[], int report_fd) {
  if (::fchdir(folder_fd) != 0) report_and_exit(report_fd);
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  constexpr std::string_view kValidArguments = "this fails only for invalid arguments";
  tolerate(::sigaction(SIGPIPE, &default_action, nullptr), kValidArguments);
  sigset_t no_signals;
  ::sigemptyset(&no_signals);
  tolerate(::sigprocmask(SIG_SETMASK, &no_signals, nullptr), kValidArguments);
  ::fexecve(program_fd, argv, environ);
  report_and_exit(report_fd);
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Result<std::unique_ptr<InstallerProcess>> start_from_descriptor(int program_fd,
                                                                const NativePath& program_path,
                                                                std::span<const std::string> args) {
  // Everything the child needs is made before fork: it may not allocate.
  std::vector<std::string> strings{program_path.native()};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The installer starts in the folder its file lies in, the run's own, never
  // in the one the setup was started from: what it names without a folder
  // must not be found in a folder others can write.
  const std::optional<NativePath> folder = program_path.parent();
  if (!folder) return unexpected(os_error(EINVAL));
  UniqueFd folder_fd(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder_fd) return unexpected(last_os_error());

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return unexpected(last_os_error());
  UniqueFd report_read(pipe_fds[0]);
  UniqueFd report_write(pipe_fds[1]);

  const pid_t pid = ::fork();
  if (pid < 0) return unexpected(last_os_error());
  if (pid == 0) exec_child(program_fd, folder_fd.get(), argv.data(), report_write.get());

  report_write.reset();
  int child_error = 0;
  ssize_t got;
  do {
    got = ::read(report_read.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof child_error) {
    reap(pid);
    return unexpected(os_error(child_error));
  }
  return std::unique_ptr<InstallerProcess>(std::make_unique<PosixInstallerProcess>(pid));
}

}  // namespace slm::posix
