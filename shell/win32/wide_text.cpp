/*
 * Each conversion asks the API for the length first, then fills a string of exactly that size;
 * take_co_string builds on utf8_from_wide.
 */
#include "shell/win32/wide_text.h"

namespace slm::shell {

std::wstring wide_from_utf8(std::string_view text) {
  // The API rejects a length of zero, so empty text must not reach it.
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  // An explicit input size means no terminating NUL is counted: "é", two bytes, gives one unit.
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string take_co_string(LPWSTR text) {
  if (text == nullptr) return {};
  std::string narrow = utf8_from_wide(text);
  CoTaskMemFree(text);
  return narrow;
}

}  // namespace slm::shell
