// The stand-in runtime that hands out the stand-in web view of the shell's
// tests, so that the program's whole start-up runs through its own loader. Its
// page records what the program did, fetches the page, makes one bridge call
// and then quits through the bridge.
//
// "scenario.txt" beside the library, when the test writes one, makes the
// runtime fail on the way, one word a line:
//   fail-environments N      the first N environments fail through their
//                            completion handler
//   invalid-state            ... with HRESULT_FROM_WIN32(ERROR_INVALID_STATE)
//   end-page-process         the page's process ends at every load
//   end-browser-process N    the browser's process ends at the first N loads
//   install                  the first load calls install into
//                            C:\Program Files\salt marsh before anything else
//   stay                     the page does not quit after its first answer
//   close-during-install     right after that install call the window is
//                            asked to close (WM_CLOSE, as Alt+F4 does)
#include <cstdio>
#include <optional>
#include <sstream>

#include "shell/win32/webview_environment.h"
#include "tests/windows/stand_in_runtime.h"
#include "tests/windows/stand_in_webview.h"

namespace slm::stand_in {

namespace {

constexpr wchar_t kPage[] = L"http://saltmarsh.localhost/index.html";
PageSide* g_page_side = nullptr;

struct Scenario {
  Runtime runtime;
  bool end_page_process = false;
  int end_browser_process = 0;
  bool install = false;
  bool stay = false;
  bool close_during_install = false;
};
Scenario g_scenario;

Scenario read_scenario() {
  Scenario scenario;
  FILE* in = _wfopen(beside_library(L"scenario.txt").c_str(), L"r");
  if (in == nullptr) return scenario;
  char line[256];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "fail-environments") words >> scenario.runtime.failed_environments;
    if (word == "invalid-state")
      scenario.runtime.creation_error = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    if (word == "end-page-process") scenario.end_page_process = true;
    if (word == "end-browser-process") words >> scenario.end_browser_process;
    if (word == "install") scenario.install = true;
    if (word == "stay") scenario.stay = true;
    if (word == "close-during-install") scenario.close_during_install = true;
  }
  std::fclose(in);
  return scenario;
}

std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

std::wstring call(const std::wstring& command, int id, const std::wstring& args = L"") {
  const std::wstring& script = record().script;
  const std::wstring marker = L"const key = \"";
  std::size_t from = script.find(marker);
  std::wstring key;
  if (from != std::wstring::npos) {
    from += marker.size();
    key = script.substr(from, script.find(L'"', from) - from);
  }
  return L"{\"key\":\"" + key + L"\",\"cmd\":\"" + command + L"\",\"id\":" + std::to_wstring(id) +
         (args.empty() ? L"" : L",\"args\":" + args) + L"}";
}

void keep_body(const std::string& body) {
  if (FILE* out = _wfopen(beside_library(L"served-index.html").c_str(), L"wb")) {
    std::fwrite(body.data(), 1, body.size(), out);
    std::fclose(out);
  }
}

void loaded(PageSide& page) {
  g_page_side = &page;
  if (g_scenario.install) {
    g_scenario.install = false;
    record_line(L"calling install");
    page.post(kPage, call(L"install", 3, L"{\"dir\":\"C:\\\\Program Files\\\\salt marsh\"}"));
    // On the window's own thread: the close is handled before the install's
    // answer, which can only come through the run loop.
    if (g_scenario.close_during_install) {
      SendMessageW(record().parent, WM_CLOSE, 0, 0);
      record_line(IsWindow(record().parent) ? L"window kept after a close"
                                            : L"window gone after a close");
    }
  }
  if (g_scenario.end_page_process) {
    record_line(L"ending the page's process");
    page.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    return;
  }
  if (g_scenario.end_browser_process > 0) {
    --g_scenario.end_browser_process;
    record_line(L"ending the browser's process");
    page.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    return;
  }
  std::wstring steps = L"steps";
  for (const std::string& step : record().steps) steps += L" " + wide(step);
  record_line(steps);
  for (const std::wstring& uri : record().navigations) record_line(L"navigate " + uri);
  wchar_t title[64] = {};
  GetWindowTextW(record().parent, title, 64);
  record_line(std::wstring(L"window ") +
              (IsWindowVisible(record().parent) ? L"visible " : L"hidden ") + title);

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
  if (text.starts_with(L"{\"id\":1,") && !g_scenario.stay)
    g_page_side->post(kPage, call(L"quit", 2));
}

}  // namespace

// The program asks again for each try: the record and the scenario run on
// across its calls.
HRESULT create_environment(PCWSTR user_data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  static bool first = true;
  if (first) {
    first = false;
    g_scenario = read_scenario();
    reset(Page{loaded, answered}, g_scenario.runtime);
  }
  return shell::create_webview_environment(user_data_folder, done);
}

}  // namespace slm::stand_in
