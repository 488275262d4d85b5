#include <windows.h>

#include <fstream>
#include <string>

#include "record.h"

namespace slm::fake {

bool record_command_line(const char* file, int, char**) {
  const wchar_t* line = GetCommandLineW();
  const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << utf8;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace slm::fake
