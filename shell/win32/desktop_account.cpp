#include "shell/win32/desktop_account.h"

#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>
#include <wtsapi32.h>

#include <cstdint>
#include <vector>

#include "win32/handles.h"
#include "win32/registry_string.h"
#include "win32/system_library.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

// The machine's list of profiles, one key per account SID; only
// administrators and the system write it.
constexpr wchar_t kProfileList[] =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

// The session's user, as the system recorded it at sign-in. wtsapi32 is not
// one of the system's known DLLs: it is loaded from the system folder, never
// imported, so that a copy beside the program is not taken.
std::optional<std::wstring> session_text(WTS_INFO_CLASS what) {
  using Query = BOOL(WINAPI*)(HANDLE, DWORD, WTS_INFO_CLASS, LPWSTR*, DWORD*);
  using Free = void(WINAPI*)(PVOID);
  auto query = win32::system_function<Query>(L"wtsapi32.dll", "WTSQuerySessionInformationW");
  auto free = win32::system_function<Free>(L"wtsapi32.dll", "WTSFreeMemory");
  if (query == nullptr || free == nullptr) return std::nullopt;
  LPWSTR text = nullptr;
  DWORD bytes = 0;
  if (!query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &text, &bytes) ||
      text == nullptr)
    return std::nullopt;
  std::wstring copy(text);
  free(text);
  return copy;
}

std::optional<std::string> sid_text(PSID sid) {
  win32::UniqueLocalMemory text;
  if (!ConvertSidToStringSidW(sid, text.put())) return std::nullopt;
  return win32::utf8_from_wide(text.get());
}

std::optional<std::string> account_sid(const std::wstring& domain, const std::wstring& user) {
  const std::wstring name = domain.empty() ? user : domain + L"\\" + user;
  DWORD sid_size = 0;
  DWORD domain_size = 0;
  SID_NAME_USE use{};
  LookupAccountNameW(nullptr, name.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
  if (sid_size == 0) return std::nullopt;
  std::vector<BYTE> sid(sid_size);
  std::wstring found_domain(domain_size + 1, L'\0');
  if (!LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sid_size, found_domain.data(),
                          &domain_size, &use))
    return std::nullopt;
  return sid_text(sid.data());
}

}  // namespace

std::string process_account_sid() {
  win32::UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  // TOKEN_USER holds pointers: the buffer keeps their alignment.
  std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  return sid_text(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid).value_or("");
}

std::optional<DesktopAccount> desktop_account() {
  std::optional<std::wstring> user = session_text(WTSUserName);
  if (!user || user->empty()) return std::nullopt;
  std::optional<std::string> sid = account_sid(session_text(WTSDomainName).value_or(L""), *user);
  if (!sid) return std::nullopt;
  const std::wstring key = kProfileList + win32::wide_from_utf8_lossy(*sid);
  std::optional<std::wstring> profile =
      win32::read_registry_string(HKEY_LOCAL_MACHINE, key.c_str(), L"ProfileImagePath");
  return DesktopAccount{*sid, profile ? win32::utf8_from_wide_lossy(*profile) : std::string()};
}

}  // namespace slm::shell
