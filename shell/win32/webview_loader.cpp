// Finds the installed WebView2 Runtime and asks it for an environment, as the
// SDK's loader library does. The SDK's static loader is built for the MSVC
// runtime and does not link with mingw-w64, and a loader DLL beside the
// program would be one more file that could be planted.

#include <optional>
#include <string>

#include "shell/win32/webview_environment.h"

namespace slm::shell {

namespace {

// Where the runtime's installer registers it: "pv", the installed version, and
// "location", the folder that holds one subfolder per version.
constexpr wchar_t kRuntimeKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClientLibrary[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
constexpr char kCreateEnvironment[] = "CreateWebViewEnvironmentWithOptionsInternal";
constexpr int kInstalledRuntime = 0;

using CreateEnvironment =
    HRESULT(STDMETHODCALLTYPE*)(bool, int, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

std::optional<std::wstring> read_string(HKEY key, const wchar_t* name) {
  DWORD size = 0;
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  text.resize(text.find(L'\0'));
  return text;
}

// The runtime's client library as registered under `root`: per machine in the
// 32-bit view of HKLM, per user in HKCU.
std::optional<std::wstring> registered_client_library(HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kRuntimeKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::wstring> version = read_string(key, L"pv");
  std::optional<std::wstring> location = read_string(key, L"location");
  RegCloseKey(key);
  if (!version || version->empty() || *version == L"0.0.0.0" || !location || location->empty())
    return std::nullopt;
  std::wstring library = *location + L"\\" + *version + L"\\" + kClientLibrary;
  if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return library;
}

}  // namespace

HRESULT create_webview_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  std::optional<std::wstring> library = registered_client_library(HKEY_LOCAL_MACHINE);
  if (!library) library = registered_client_library(HKEY_CURRENT_USER);
  if (!library) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

  // Its own dependencies lie beside it or in the system folder, never beside us.
  HMODULE module = LoadLibraryExW(library->c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  auto create = reinterpret_cast<CreateEnvironment>(
      reinterpret_cast<void*>(GetProcAddress(module, kCreateEnvironment)));
  if (create == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  return create(true, kInstalledRuntime, user_data_folder.c_str(), nullptr, done);
}

}  // namespace slm::shell
