// A stand-in for the WebView2 Runtime's client library, laid out and registered
// as the runtime is, so that the program's loader can be tried under Wine. It
// writes to "calls.txt" beside itself that it was loaded, how it was called and
// which WEBVIEW2_* variables it saw, then answers as its build chooses.
#include "tests/windows/stand_in_runtime.h"

#include <cstdio>

namespace slm::stand_in {

std::wstring beside_library(const wchar_t* name) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&beside_library), &self);
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring library(path, length);
  return library.substr(0, library.find_last_of(L'\\') + 1) + name;
}

void record_line(const std::wstring& line) {
  FILE* out = _wfopen(beside_library(L"calls.txt").c_str(), L"ab");
  if (out == nullptr) return;
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, text.data(), bytes, nullptr, nullptr);
  std::fprintf(out, "%s\n", text.c_str());
  std::fclose(out);
}

}  // namespace slm::stand_in

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) slm::stand_in::record_line(L"loaded");
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
CreateWebViewEnvironmentWithOptionsInternal(
    bool first, int runtime_type, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  using slm::stand_in::record_line;
  record_line(L"call " + std::to_wstring(first) + L" " + std::to_wstring(runtime_type) +
              (options != nullptr ? L" options" : L" no-options") +
              (done != nullptr ? L" handler" : L" no-handler"));
  record_line(L"folder " + std::wstring(user_data_folder != nullptr ? user_data_folder : L"(null)"));
  if (LPWCH block = GetEnvironmentStringsW()) {
    for (LPWCH entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
      if (_wcsnicmp(entry, L"WEBVIEW2", 8) == 0) record_line(L"variable " + std::wstring(entry));
    FreeEnvironmentStringsW(block);
  }
  return slm::stand_in::create_environment(user_data_folder, done);
}
