// Finds the installed WebView2 Runtime and asks it for an environment, as the
// SDK's loader library does. The SDK's static loader is built for the MSVC
// runtime and does not link with mingw-w64, and a loader DLL beside the
// program would be one more file that could be planted.
//
// The program runs elevated, so nothing a program of the user could have
// written without elevation may choose the code loaded here: only the
// administrators' policy and the per-machine registration count (never
// HKEY_CURRENT_USER, nor a runtime in the user's own folders), and the
// runtime's WEBVIEW2_* variables are removed before it starts.

#include <shlwapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/environment_block.h"
#include "base/native_path.h"
#include "shell/webview_rules/webview_runtime.h"
#include "shell/win32/fail_fast.h"
#include "shell/win32/webview_environment.h"
#include "win32/handles.h"
#include "win32/registry_string.h"
#include "win32/system_library.h"
#include "win32/wide_text.h"

#if !defined(__x86_64__)
#error "the runtime's client library is taken from its x64 folder: build for x86-64"
#endif

namespace slm::shell {

namespace {

// The stable runtime's registration by its updater, per machine, in the 32-bit
// view of HKLM. ClientState's "EBWebView" is the installed version's folder;
// Clients holds "pv", the version, and "location", the folder of all versions.
// The platform's loader reads them in this order.
constexpr wchar_t kClientStateKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClientsKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClientLibrary[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr char kCreateEnvironment[] = "CreateWebViewEnvironmentWithOptionsInternal";
// The folder of a runtime the administrators chose, laid out as a fixed
// version is: a value named after the program's file name, or "*" for all.
constexpr wchar_t kPolicyKey[] =
    L"SOFTWARE\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";
// The entry's runtime kinds: the installed runtime, and one in a given folder.
constexpr int kInstalledRuntime = 0;
constexpr int kGivenFolder = 1;

using CreateEnvironment =
    HRESULT(STDMETHODCALLTYPE*)(bool, int, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// The runtime's registration lives in the 32-bit view.
std::optional<std::wstring> read_machine_string(const wchar_t* key_path, const wchar_t* name) {
  return win32::read_registry_string(HKEY_LOCAL_MACHINE, key_path, name, KEY_WOW64_32KEY);
}

// The client library that a registration names: nothing when its version may
// not be used, else the library's path and whether the library is there.
struct Registered {
  std::wstring library;
  bool present = false;
};

std::optional<Registered> client_library(const NativePath& version_folder,
                                         std::wstring_view version) {
  if (!is_usable_runtime_version(win32::utf8_from_wide_lossy(version))) return std::nullopt;
  const NativePath library = version_folder / NativePath(kClientLibrary);
  return Registered{library.native(),
                    GetFileAttributesW(library.c_str()) != INVALID_FILE_ATTRIBUTES};
}

// The version a library states in its version resource.
std::optional<RuntimeVersion> library_version(const std::wstring& library) {
  using Size = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using Read = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using Query = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  auto size = win32::system_function<Size>(L"version.dll", "GetFileVersionInfoSizeW");
  auto read = win32::system_function<Read>(L"version.dll", "GetFileVersionInfoW");
  auto query = win32::system_function<Query>(L"version.dll", "VerQueryValueW");
  if (size == nullptr || read == nullptr || query == nullptr) return std::nullopt;
  std::vector<std::uint8_t> block(size(library.c_str(), nullptr));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (block.empty() || !read(library.c_str(), 0, static_cast<DWORD>(block.size()), block.data()) ||
      !query(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof *fixed)
    return std::nullopt;
  return RuntimeVersion{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
}

// The administrators' folder, in the 64-bit view of HKLM, then the 32-bit
// one: a usable library there, or nothing.
std::optional<std::wstring> library_from_policy() {
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return std::nullopt;
  const wchar_t* file_name = PathFindFileNameW(program);
  for (const wchar_t* name : {file_name, L"*"}) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      std::optional<std::wstring> folder =
          win32::read_registry_string(HKEY_LOCAL_MACHINE, kPolicyKey, name, view);
      if (!folder || folder->empty()) continue;
      const std::wstring library = (NativePath(*folder) / NativePath(kClientLibrary)).native();
      std::optional<RuntimeVersion> version = library_version(library);
      return version && is_usable_runtime_version(*version) ? std::optional(library) : std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<Registered> library_from_client_state() {
  std::optional<std::wstring> folder = read_machine_string(kClientStateKey, L"EBWebView");
  if (!folder) return std::nullopt;
  while (!folder->empty() && folder->back() == L'\\') folder->pop_back();
  std::wstring_view version(*folder);
  version.remove_prefix(version.find_last_of(L'\\') + 1);  // npos + 1 is 0: all of it
  return client_library(NativePath(*folder), version);
}

std::optional<Registered> library_from_clients() {
  std::optional<std::wstring> version = read_machine_string(kClientsKey, L"pv");
  std::optional<std::wstring> location = read_machine_string(kClientsKey, L"location");
  if (!version || !location || location->empty()) return std::nullopt;
  return client_library(NativePath(*location) / NativePath(*version), *version);
}

// The runtime reads WEBVIEW2_* variables as settings that override the
// program's own: extra browser arguments (a remote debugging port would open
// the elevated page to every local program), another browser folder, another
// profile. Any user can set them without elevation, so they go, and a runtime
// is started only once they are gone.
HRESULT remove_runtime_variables() {
  std::vector<std::wstring> names;
  {
    const win32::UniqueEnvironmentBlock block{GetEnvironmentStringsW()};
    if (!block) return last_error_result();
    for (LPWCH entry = block.get(); *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring_view name = environment_entry_name(std::wstring_view(entry));
      if (is_runtime_variable(name)) names.emplace_back(name);
    }
  }
  for (const std::wstring& name : names) {
    if (!SetEnvironmentVariableW(name.c_str(), nullptr)) return last_error_result();
  }
  return S_OK;
}

}  // namespace

HRESULT create_webview_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  // Before the runtime's code is loaded at all.
  if (const HRESULT removed = remove_runtime_variables(); FAILED(removed)) return removed;
  std::optional<std::wstring> library = library_from_policy();
  const int kind = library ? kGivenFolder : kInstalledRuntime;
  if (!library) {
    std::optional<Registered> found = library_from_client_state();
    if (!found || !found->present) {
      std::optional<Registered> other = library_from_clients();
      if (other && (other->present || !found)) found = other;
    }
    if (!found) return kNoWebViewRuntime;
    if (!found->present) return kNoX64WebViewRuntime;
    library = std::move(found->library);
  }

  // Its own dependencies lie beside it or in the system folder, never beside
  // us.
  win32::UniqueModule module(LoadLibraryExW(
      library->c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) return last_error_result();
  auto create = reinterpret_cast<CreateEnvironment>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), kCreateEnvironment)));
  if (create == nullptr) return last_error_result();
  // Never freed: the environment and its views run its code until the process
  // ends.
  module.release();

  // `true`, with the kind of runtime: the arguments loaders in wide use pass
  // to this undocumented entry. No options: their defaults keep extensions off
  // and set no browser arguments.
  return create(true, kind, user_data_folder.c_str(), nullptr, done);
}

}  // namespace slm::shell
