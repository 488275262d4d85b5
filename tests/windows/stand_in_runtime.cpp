// A stand-in for the WebView2 Runtime's client library, laid out and registered
// as the runtime is, so that the program's loader can be tried under Wine. It
// writes to "calls.txt" beside itself that it was loaded, how it was called and
// which WEBVIEW2_* variables it saw, then refuses to make an environment.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

FILE* open_record() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&open_record), &self);
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring record(path, length);
  record = record.substr(0, record.find_last_of(L'\\') + 1) + L"calls.txt";
  return _wfopen(record.c_str(), L"ab");
}

void write(const std::wstring& line) {
  FILE* record = open_record();
  if (record == nullptr) return;
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, text.data(), bytes, nullptr, nullptr);
  std::fprintf(record, "%s\n", text.c_str());
  std::fclose(record);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) write(L"loaded");
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
CreateWebViewEnvironmentWithOptionsInternal(bool first, int runtime_type, PCWSTR user_data_folder,
                                            IUnknown* options, IUnknown* handler) {
  write(L"call " + std::to_wstring(first) + L" " + std::to_wstring(runtime_type) +
        (options != nullptr ? L" options" : L" no-options") +
        (handler != nullptr ? L" handler" : L" no-handler"));
  write(L"folder " + std::wstring(user_data_folder != nullptr ? user_data_folder : L"(null)"));
  if (LPWCH block = GetEnvironmentStringsW()) {
    for (LPWCH entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
      if (_wcsnicmp(entry, L"WEBVIEW2", 8) == 0) write(L"variable " + std::wstring(entry));
    FreeEnvironmentStringsW(block);
  }
  return E_NOTIMPL;
}
