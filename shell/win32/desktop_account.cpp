#include "shell/win32/desktop_account.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdint>
#include <vector>

#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

// The SID of the account a token belongs to.
std::optional<std::string> token_sid(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  // TOKEN_USER holds pointers: the buffer keeps their alignment.
  std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::nullopt;
  win32::UniqueLocalMemory text;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, text.put()))
    return std::nullopt;
  return win32::utf8_from_wide(text.get());
}

}  // namespace

std::string process_account_sid() {
  win32::UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  return token_sid(token.get()).value_or("");
}

// The runtime starts its browser de-elevated through the desktop's shell, so
// the browser runs as the shell's account. Its folder is asked of the system
// with the shell's token (TOKEN_QUERY and TOKEN_IMPERSONATE, as the call
// needs, and TOKEN_DUPLICATE, which its reference says it may), which follows a
// folder moved elsewhere.
std::optional<DesktopAccount> desktop_account() {
  DWORD process_id = 0;
  HWND shell = GetShellWindow();
  if (shell == nullptr || GetWindowThreadProcessId(shell, &process_id) == 0 || process_id == 0)
    return std::nullopt;
  win32::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  win32::UniqueHandle token;
  if (!process || !OpenProcessToken(process.get(),
                                    TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, token.put()))
    return std::nullopt;
  std::optional<std::string> sid = token_sid(token.get());
  if (!sid) return std::nullopt;
  win32::UniqueCoTaskString folder;
  if (FAILED(
          SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, token.get(), folder.put())))
    return DesktopAccount{*sid, {}};
  return DesktopAccount{*sid, win32::utf8_from_wide_lossy(folder.get())};
}

}  // namespace slm::shell
