#include "installer/running_product.h"

namespace slm {

namespace {

// The names of a full path, one at a time, after its root: a drive ("C:\",
// also as "\\?\C:\") or, on POSIX, "/". Runs of separators and "." are
// skipped. A ".." ends the walk and spoils the path: the system's image paths
// are resolved already, and a folder written with ".." is not looked into.
class Names {
 public:
  Names(PathStyle style, std::string_view path)
      : windows_(style == PathStyle::windows), rest_(path) {
    if (!windows_) {
      full_ = rest_.starts_with('/');
      return;
    }
    if (rest_.starts_with("\\\\?\\")) rest_.remove_prefix(4);
    // A drive and its root. "C:" alone or "C:name" is the drive's current
    // folder; a share ("\\server\share") or a device ("\\.\") is not looked
    // into either.
    const char letter = rest_.size() >= 3 ? static_cast<char>(rest_[0] | 0x20) : '\0';
    if (letter < 'a' || letter > 'z' || rest_[1] != ':' || !separator(rest_[2])) return;
    drive_ = letter;
    rest_.remove_prefix(2);
    full_ = true;
  }

  bool full() const { return full_; }
  bool spoilt() const { return spoilt_; }
  char drive() const { return drive_; }

  // The next name; empty at the end.
  std::string_view next() {
    while (full_ && !spoilt_) {
      while (!rest_.empty() && separator(rest_[0])) rest_.remove_prefix(1);
      std::size_t end = 0;
      while (end < rest_.size() && !separator(rest_[end])) ++end;
      const std::string_view name(rest_.data(), end);
      rest_.remove_prefix(end);
      const bool dots = end > 0 && end <= 2 && name[0] == '.' && name[end - 1] == '.';
      spoilt_ = dots && end == 2;
      if (dots) continue;
      if (!name.empty() || rest_.empty()) return name;
    }
    return {};
  }

  bool same(std::string_view a, std::string_view b) const {
    return windows_ ? equals_ascii_ignoring_case(a, b) : a == b;
  }

 private:
  bool separator(char c) const { return c == '/' || (windows_ && c == '\\'); }

  bool windows_;
  std::string_view rest_;
  bool full_ = false;
  char drive_ = 0;
  bool spoilt_ = false;
};

}  // namespace

bool lies_inside(PathStyle style, std::string_view image, std::string_view dir) {
  Names file(style, image);
  Names folder(style, dir);
  if (!file.full() || !folder.full() || file.drive() != folder.drive()) return false;
  std::string_view name = folder.next();
  if (name.empty()) return false;  // a root: not the product's own folder
  for (; !name.empty(); name = folder.next())
    if (!folder.same(file.next(), name)) return false;
  return !folder.spoilt() && !file.next().empty();
}

std::string_view program_running_in(PathStyle style, std::string_view images,
                                    std::string_view dir) {
  for (std::size_t end; (end = images.find('\0')) != std::string_view::npos;) {
    const std::string_view image(images.data(), end);
    images.remove_prefix(end + 1);
    if (!lies_inside(style, image, dir)) continue;
    // The file's name: what follows the last separator (npos + 1 is 0).
    const std::size_t name = image.find_last_of(style == PathStyle::windows ? "\\/" : "/") + 1;
    return std::string_view(image.data() + name, image.size() - name);
  }
  return {};
}

}  // namespace slm
