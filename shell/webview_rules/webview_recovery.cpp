#include "shell/webview_rules/webview_recovery.h"

namespace slm::shell {

namespace {

// HRESULT_FROM_WIN32 of a Win32 error, and COM's own codes, as bits.
constexpr std::uint32_t from_win32(std::uint32_t error) {
  return 0x80070000u | error;
}
constexpr std::uint32_t kInvalidState = from_win32(5023);  // ERROR_INVALID_STATE
constexpr std::uint32_t kComesAndGoes[] = {
    from_win32(1168),  // ERROR_NOT_FOUND
    from_win32(1460),  // ERROR_TIMEOUT
    from_win32(1067),  // ERROR_PROCESS_ABORTED
    from_win32(1722),  // RPC_S_SERVER_UNAVAILABLE
    from_win32(1726),  // RPC_S_CALL_FAILED
    0x80010108u,       // RPC_E_DISCONNECTED
};

}  // namespace

CreationFailure creation_failure_of(std::uint32_t code) {
  if (code == kInvalidState || code == kNoRuntimeCode) return CreationFailure::final;
  if (code == kNoX64LibraryCode) return CreationFailure::library_missing;
  for (std::uint32_t transient : kComesAndGoes)
    if (code == transient) return CreationFailure::comes_and_goes;
  return CreationFailure::other;
}

Recovery RecoveryRules::after_process_failure(ProcessFailure failure, Clock::time_point now) {
  switch (failure) {
    case ProcessFailure::page_process_ended: {
      const bool again = last_page_failure_ && now - *last_page_failure_ < kPageFailureWindow;
      last_page_failure_ = now;
      return again ? Recovery::fatal : Recovery::reload_page;
    }
    case ProcessFailure::browser_process_ended:
      if (browser_restarted_) return Recovery::fatal;
      browser_restarted_ = true;
      return Recovery::new_environment;
    case ProcessFailure::other:
      break;
  }
  return Recovery::none;
}

std::optional<std::chrono::seconds> RecoveryRules::retry_creation(CreationFailure failure) {
  std::size_t allowed = 1;
  if (failure == CreationFailure::comes_and_goes) allowed = kCreationRetries;
  if (failure == CreationFailure::final) allowed = 0;
  if (creation_retries_ >= allowed) return std::nullopt;
  return std::chrono::seconds(1 << creation_retries_++);
}

}  // namespace slm::shell
