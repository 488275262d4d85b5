#pragma once
// A stand-in for the WebView2 runtime behind the shell's seam
// (shell/win32/webview_environment.h): COM objects implementing the SDK's
// interfaces that the shell uses, driven by the shell's own window thread
// through its run loop, as the runtime would be. Tests play the page through
// PageSide and read what the shell did from record().

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/win32/webview2.h"

namespace slm::stand_in {

struct PostedAnswer {
  std::wstring text;
  DWORD thread = 0;  // the thread that handed the answer to the web view
};

// What the shell asked of the web view during one run.
struct Record {
  std::wstring user_data_folder;
  HWND parent = nullptr;
  // "environment", "controller", "script", "navigate" and the events the shell
  // handles ("navigation starting", "frame navigation starting", "new window
  // requested"), in order
  std::vector<std::string> steps;
  std::wstring script;
  std::vector<std::wstring> navigations;
  std::vector<std::wstring> resource_filters;
  RECT bounds{};
  std::optional<COREWEBVIEW2_COLOR> background;
  // Every setting the shell made, by its property's name ("IsScriptEnabled"),
  // and as they stood when the shell first asked for a navigation.
  std::map<std::string, BOOL> settings, settings_at_first_navigation;
  std::optional<BOOL> external_drop_allowed;
  std::vector<BOOL> visibility;  // each IsVisible the shell set, in order
  // ... as they stood when the first navigation completed
  std::optional<std::vector<BOOL>> visibility_at_first_completion;
  std::optional<double> zoom;
  std::vector<DWORD> environment_times;  // GetTickCount at each request for an environment
  int focus_moves = 0;
  int reloads = 0;
  bool controller_closed = false;
  std::vector<PostedAnswer> answers;
  // References the shell still held to its handlers when the stand-in let go
  // of them: each should have been the last.
  ULONG handler_references_left = 0;
};

struct ServedResponse {
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::string body;
};

// The page's side of the web view.
class PageSide {
 public:
  // A request the page makes: the shell's answer, or nothing when the shell
  // did not take the request (it would go to the network).
  virtual std::optional<ServedResponse> request(const std::wstring& uri) = 0;
  // The page at `source` posts `text` with chrome.webview.postMessage.
  virtual void post(const std::wstring& source, const std::wstring& text) = 0;
  // A navigation of the view, or of a frame in it, to `uri` starts (the page's
  // own, a link's or a drop's): whether the shell lets it go ahead.
  virtual bool navigate(const std::wstring& uri, bool in_frame) = 0;
  // The page asks for a new window on `uri`: whether the runtime would open one.
  virtual bool open_window(const std::wstring& uri) = 0;
  // The person reloads the page: a new document of the same address follows,
  // and Page::on_load runs again.
  virtual void reload() = 0;
  // A process of the runtime ends. For the browser's, the view and its
  // controller stop working, as the real ones do.
  // BrowserProcessExited follows 0.7 s later.
  virtual void fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) = 0;
  // A key goes down in the view, Alt held or not: whether the shell took it
  // from the page.
  virtual bool press_key(UINT key, bool with_alt) = 0;

 protected:
  ~PageSide() = default;
};

// How the page behaves; both run on the window thread, through its run loop.
struct Page {
  std::function<void(PageSide&)> on_load = {};              // after each navigation
  std::function<void(const std::wstring&)> on_answer = {};  // after each answer reaches the page
  std::function<void()> on_environment = {};  // as the shell asks for each environment
};

// The runtime the stand-in plays.
struct Runtime {
  // Older runtimes have no ICoreWebView2Controller3 or 4, and with them no
  // setting for external drops.
  bool external_drop_setting = true;
  // Older runtimes have only ICoreWebView2Settings (and 2): no browser-key,
  // pinch-zoom or swipe setting.
  bool newer_settings = true;
  // How many environments, and then how many controllers, fail to be created,
  // each through its completion handler with `creation_error`.
  int failed_environments = 0;
  int failed_controllers = 0;
  HRESULT creation_error = E_FAIL;
  // Older runtimes have no ICoreWebView2Environment5, and with it no
  // BrowserProcessExited.
  bool browser_exit_event = true;
  // How many responses each environment makes before it runs out of memory
  // (E_OUTOFMEMORY); -1 for no end.
  int responses = -1;
};

// Clears the record, the page and the runtime before a run.
void reset(Page page, Runtime runtime = {});
const Record& record();
// Drops what the stand-in still had queued for the run loop once the shell's
// run has ended.
void discard_pending();
// How many of the shell's handlers the stand-in is inside now.
int handlers_on_stack();
// Stand-in objects alive now; 0 once the shell has released all it was given.
int live_objects();

}  // namespace slm::stand_in
