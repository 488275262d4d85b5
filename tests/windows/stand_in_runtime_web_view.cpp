// The stand-in runtime that hands out the stand-in web view of the shell's
// tests, so that the program's whole start-up runs through its own loader. Its
// page records what the program did, fetches the page, makes one bridge call
// and then quits through the bridge.
#include <cstdio>
#include <optional>

#include "shell/win32/webview_environment.h"
#include "tests/windows/stand_in_runtime.h"
#include "tests/windows/stand_in_webview.h"

namespace slm::stand_in {

namespace {

constexpr wchar_t kPage[] = L"http://saltmarsh.localhost/index.html";
PageSide* g_page_side = nullptr;

std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::wstring call(const std::wstring& command, int id) {
  const std::wstring& script = record().script;
  const std::wstring marker = L"const key = \"";
  std::size_t from = script.find(marker);
  std::wstring key;
  if (from != std::wstring::npos) {
    from += marker.size();
    key = script.substr(from, script.find(L'"', from) - from);
  }
  return L"{\"key\":\"" + key + L"\",\"cmd\":\"" + command + L"\",\"id\":" + std::to_wstring(id) +
         L"}";
}

void keep_body(const std::string& body) {
  if (FILE* out = _wfopen(beside_library(L"served-index.html").c_str(), L"wb")) {
    std::fwrite(body.data(), 1, body.size(), out);
    std::fclose(out);
  }
}

void loaded(PageSide& page) {
  g_page_side = &page;
  std::wstring steps = L"steps";
  for (const std::string& step : record().steps) steps += L" " + wide(step);
  record_line(steps);
  for (const std::wstring& uri : record().navigations) record_line(L"navigate " + uri);
  wchar_t title[64] = {};
  GetWindowTextW(record().parent, title, 64);
  record_line(std::wstring(L"window ") + (IsWindowVisible(record().parent) ? L"visible " : L"hidden ") +
              title);

  std::optional<ServedResponse> served = page.request(kPage);
  if (!served) {
    record_line(L"not served");
    return;
  }
  record_line(L"served " + std::to_wstring(served->status) + L" " + served->headers);
  keep_body(served->body);
  page.post(kPage, call(L"app_version", 1));
}

void answered(const std::wstring& text) {
  record_line(L"answer " + text);
  if (text.starts_with(L"{\"id\":1,")) g_page_side->post(kPage, call(L"quit", 2));
}

}  // namespace

HRESULT create_environment(PCWSTR user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  reset(Page{loaded, answered});
  return shell::create_webview_environment(user_data_folder, done);
}

}  // namespace slm::stand_in
