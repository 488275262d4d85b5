#include "shell/win32/desktop_account.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdint>
#include <vector>

#include "win32/grow_buffer.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

// The SID of the account a token belongs to.
std::optional<std::string> token_sid(HANDLE token) {
  // TOKEN_USER holds pointers: the buffer, of whole 64-bit units, keeps their
  // alignment. Its first size is enough for any SID, so one call usually does.
  constexpr std::size_t kUnit = sizeof(std::uint64_t);
  std::vector<std::uint64_t> buffer((sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE + kUnit - 1) /
                                    kUnit);
  const bool filled = win32::grow_until_fits(
      buffer, [token](std::vector<std::uint64_t>& units) -> std::optional<std::size_t> {
        DWORD size = 0;
        const auto capacity = static_cast<DWORD>(units.size() * kUnit);
        if (GetTokenInformation(token, TokenUser, units.data(), capacity, &size))
          return units.size();
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= capacity) return std::nullopt;
        return (size + kUnit - 1) / kUnit;
      });
  if (!filled) return std::nullopt;
  win32::UniqueLocalMemory text;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, text.put()))
    return std::nullopt;
  return win32::utf8_from_wide(text.get());
}

}  // namespace

std::optional<std::string> process_account_sid() {
  win32::UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return std::nullopt;
  return token_sid(token.get());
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
