#include "base/paths.h"

#include <vector>

namespace slm {

namespace {

struct Component {
  std::size_t begin;
  std::size_t end;
};

// A path taken apart: the prefix and root that make its fixed start, then its
// components (empty ones and "." dropped, except a "." that starts a relative
// path).
struct ParsedPath {
  std::size_t start_end = 0;  // end of prefix and root
  std::vector<Component> components;
};

class Parser {
 public:
  Parser(PathStyle style, std::string_view path) : style_(style), path_(path) {}

  ParsedPath parse() {
    ParsedPath parsed;
    std::size_t pos = style_ == PathStyle::windows ? windows_prefix_end() : 0;
    if (pos < path_.size() && is_separator(path_[pos])) ++pos;  // the root
    parsed.start_end = pos;
    while (pos < path_.size()) {
      std::size_t end = pos;
      while (end < path_.size() && !is_separator(path_[end])) ++end;
      std::string_view text = path_.substr(pos, end - pos);
      const bool leading_dot = text == "." && pos == 0;
      if (!text.empty() && (text != "." || leading_dot)) parsed.components.push_back({pos, end});
      pos = end + 1;
    }
    return parsed;
  }

 private:
  bool is_separator(char c) const {
    if (style_ == PathStyle::posix) return c == '/';
    if (verbatim_) return c == '\\';
    return c == '\\' || c == '/';
  }

  // Where a Windows prefix ends: "\\?\UNC\server\share", "\\?\C:", "\\?\name",
  // "\\.\device", "\\server\share" or "C:"; 0 when there is none.
  std::size_t windows_prefix_end() {
    const std::string_view p = path_;
    if (p.starts_with("\\\\?\\")) {
      verbatim_ = true;
      std::size_t pos = 4;
      if (p.substr(pos).starts_with("UNC\\")) return skip_names(pos + 4, 2);
      if (p.size() >= pos + 2 && is_ascii_letter(p[pos]) && p[pos + 1] == ':') return pos + 2;
      return skip_names(pos, 1);
    }
    if (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1])) {
      if (p.size() >= 4 && p[2] == '.' && is_separator(p[3])) return skip_names(4, 1);
      return skip_names(2, 2);
    }
    if (p.size() >= 2 && is_ascii_letter(p[0]) && p[1] == ':') return 2;
    return 0;
  }

  // Skips `count` names separated by one separator each, starting at `pos`.
  std::size_t skip_names(std::size_t pos, int count) const {
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        if (pos >= path_.size()) break;
        ++pos;  // the separator between the names
      }
      while (pos < path_.size() && !is_separator(path_[pos])) ++pos;
    }
    return pos;
  }

  static bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  PathStyle style_;
  std::string_view path_;
  bool verbatim_ = false;  // "\\?\" paths know only "\" as a separator
};

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

char preferred_separator(PathStyle style) {
  return style == PathStyle::windows ? '\\' : '/';
}

bool ends_with_separator(PathStyle style, std::string_view path) {
  if (path.empty()) return false;
  return path.back() == '/' || (style == PathStyle::windows && path.back() == '\\');
}

std::string join_plain(PathStyle style, std::string_view base, std::string_view name) {
  std::string joined(base);
  joined += preferred_separator(style);
  joined += name;
  return joined;
}

std::string join_component(PathStyle style, std::string_view base, std::string_view name) {
  if (base.empty() || ends_with_separator(style, base)) return std::string(base) += name;
  return join_plain(style, base, name);
}

std::optional<std::string_view> parent_path(PathStyle style, std::string_view path) {
  ParsedPath parsed = Parser(style, path).parse();
  const auto& parts = parsed.components;
  if (parts.empty()) return std::nullopt;
  if (parts.size() == 1) return path.substr(0, parsed.start_end);
  return path.substr(0, parts[parts.size() - 2].end);
}

std::optional<std::string_view> last_name(PathStyle style, std::string_view path) {
  ParsedPath parsed = Parser(style, path).parse();
  if (parsed.components.empty()) return std::nullopt;
  const Component last = parsed.components.back();
  std::string_view name = path.substr(last.begin, last.end - last.begin);
  if (name == ".." || name == ".") return std::nullopt;
  return name;
}

bool contains_nul(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

bool equals_ascii_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace slm
