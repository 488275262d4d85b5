#include "os/posix/running_programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "base/unicode.h"
#include "os/posix/unique_fd.h"

namespace slm::posix {

namespace {

std::optional<pid_t> number(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The parent's id in /proc/PID/stat: "PID (NAME) STATE PPID ...", where NAME
// may hold spaces and parentheses itself, so it is read after the last ")".
std::optional<pid_t> parent_of(const std::string& process) {
  const UniqueFd stat(::open((process + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!stat) return std::nullopt;
  char buffer[512];
  const ssize_t got = ::read(stat.get(), buffer, sizeof buffer);
  if (got <= 0) return std::nullopt;
  const std::string_view text(buffer, static_cast<std::size_t>(got));
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string_view::npos || name_end + 4 > text.size()) return std::nullopt;
  std::string_view rest = text.substr(name_end + 4);  // past ") S "
  return number(rest.substr(0, rest.find(' ')));
}

// Where /proc/PID/exe points, grown until the whole path fits.
std::optional<std::string> link_target(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t got = ::readlink(link.c_str(), target.data(), target.size());
    if (got < 0) return std::nullopt;
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

std::string other_program_images() {
  std::string images;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir("/proc"), ::closedir);
  if (!listing) return images;  // no /proc: nothing can be told, as for a process not asked about
  const pid_t own = ::getpid();
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::optional<pid_t> pid = number(entry->d_name);
    if (!pid || *pid == own) continue;
    const std::string process = std::string("/proc/") + entry->d_name;
    const std::optional<pid_t> parent = parent_of(process);
    if (!parent || *parent == own) continue;
    if (std::optional<std::string> image = link_target(process + "/exe")) {
      const std::string path = utf8_lossy(*image);
      images.append(path.c_str(), path.size() + 1);  // with its NUL
    }
  }
  return images;
}

}  // namespace slm::posix
