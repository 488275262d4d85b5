#pragma once
// Windows command lines, built as text. Templates over the character type so
// the Windows face builds them in UTF-16 (wchar_t) directly.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace slm {

enum class Quoting { when_needed, always };

// One argument quoted by the standard Windows rules: in double quotes when it
// holds a space or a tab or is empty (or always, when asked); backslashes
// doubled where they precede a double quote or the closing quote; a double
// quote inside escaped with a backslash.
template <class Char>
std::basic_string<Char> quote_windows_argument(std::basic_string_view<Char> arg,
                                               Quoting quoting = Quoting::when_needed) {
  const bool quote =
      quoting == Quoting::always || arg.empty() ||
      std::any_of(arg.begin(), arg.end(), [](Char c) { return c == Char(' ') || c == Char('\t'); });
  std::basic_string<Char> out;
  if (quote) out += Char('"');
  std::size_t backslashes = 0;
  for (Char c : arg) {
    if (c == Char('\\')) {
      ++backslashes;
    } else {
      if (c == Char('"')) out.append(backslashes + 1, Char('\\'));
      backslashes = 0;
    }
    out += c;
  }
  if (quote) {
    out.append(backslashes, Char('\\'));
    out += Char('"');
  }
  return out;
}

// The program in double quotes, then each argument after one space exactly as
// given: the inner installer's "/D=" must reach it bare, spaces and all.
template <class Char>
std::basic_string<Char> verbatim_command_line(std::basic_string_view<Char> program,
                                              std::span<const std::basic_string<Char>> args) {
  std::basic_string<Char> line;
  line += Char('"');
  line += program;
  line += Char('"');
  for (const auto& arg : args) {
    line += Char(' ');
    line += arg;
  }
  return line;
}

// The program in double quotes, one space, and `arg` in double quotes as one
// argument, whatever it holds: explorer.exe splits its command line into fields
// at commas and equals signs too, and only double quotes keep them in a field.
template <class Char>
std::basic_string<Char> single_argument_command_line(std::basic_string_view<Char> program,
                                                     std::basic_string_view<Char> arg) {
  std::basic_string<Char> line;
  line += Char('"');
  line += program;
  line += Char('"');
  line += Char(' ');
  line += quote_windows_argument(arg, Quoting::always);
  return line;
}

}  // namespace slm
