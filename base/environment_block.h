#pragma once
// Windows environment blocks, built as text: entries "NAME=VALUE", each ended
// by a NUL, the block by one more. A template over the character type, so the
// Windows face builds them in UTF-16 directly.

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace slm {

template <class Char>
using EnvironmentEntry = std::pair<std::basic_string_view<Char>, std::basic_string_view<Char>>;

// The name of an entry: up to its first '=' after the first unit, since a
// name may begin with '=' ("=C:=C:\work").
template <class Char>
std::basic_string_view<Char> environment_entry_name(std::basic_string_view<Char> entry) {
  return entry.substr(0, entry.find(Char('='), 1));
}

// Names compare without regard to ASCII case, as Windows compares them for
// the names this program sets.
template <class Char>
bool same_variable_name(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  const auto lower = [](Char c) { return c >= Char('A') && c <= Char('Z') ? Char(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// `block` (NUL-ended entries, then a NUL; null counts as empty) with each of
// `settings` set: entries of the same name, in any case, left out, the
// settings added at the end in their order.
template <class Char>
std::basic_string<Char> environment_block_with(const Char* block,
                                               std::span<const EnvironmentEntry<Char>> settings) {
  std::basic_string<Char> out;
  for (const Char* entry = block; entry != nullptr && *entry != Char(0);) {
    const std::basic_string_view<Char> text(entry);
    const std::basic_string_view<Char> name = environment_entry_name(text);
    bool replaced = false;
    for (const auto& setting : settings)
      replaced = replaced || same_variable_name(name, setting.first);
    if (!replaced) out.append(text).push_back(Char(0));
    entry += text.size() + 1;
  }
  for (const auto& [name, value] : settings)
    out.append(name).append(1, Char('=')).append(value).push_back(Char(0));
  out.push_back(Char(0));
  return out;
}

}  // namespace slm
