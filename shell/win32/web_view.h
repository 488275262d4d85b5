#pragma once
// The window's web view: the page of the application's own origin, served from
// the application's files, and the command bridge between that page and the
// application's call handler. It reloads the page when the page's process
// ends and starts afresh once when the browser's does. When it cannot go on it
// posts kWebViewUnavailable to the window and shows nothing itself.

#include <optional>
#include <string>
#include <string_view>

#include "shell/page_call_route.h"
#include "shell/shell.h"
#include "shell/webview_rules/webview_recovery.h"
#include "shell/win32/webview2.h"

namespace slm::shell {

class WebView {
 public:
  // `window` hosts the view; `key` is this run's bridge key.
  WebView(HWND window, Application& app, std::string key);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Creates the profile folder (the first time) and starts the environment;
  // the view follows asynchronously. A failed creation is tried again from a
  // new environment (shell/webview_rules/webview_recovery.h), as is a view
  // whose settings fail; a missing runtime, creation failing after the tries,
  // processes that keep ending and a page that does not load in time post
  // kWebViewUnavailable to the window.
  void start();
  // The ended browser has released the profile: the view is made anew.
  void restart();
  // A WM_TIMER of the window: whether it was one of the view's.
  bool timer(UINT_PTR id);
  // Until the page has loaded the window itself shows, moves and closes.
  bool page_shown() const { return page_shown_; }
  // The page's zoom, below 1 where the window had to be made smaller than its
  // monitor's scale asks.
  void set_zoom(double zoom);

  void fit(const RECT& client_area);
  // Whether the view took the focus (it has none before it exists).
  bool take_focus();
  void set_visible(bool visible);
  void window_moved();
  void close();
  // The folder of the install the page started, until it has answered.
  std::optional<std::string> install_running() const;
  // The application's calls for the native setup window (PageCallRoute).
  CallHandler handler_without_page() const { return route_.handler_without_page(); }

 private:
  void create_environment();
  void creation_failed(HRESULT result, std::string_view step);
  // Whether `result` succeeded; a failure goes the way of a failed creation.
  bool set_up(HRESULT result, std::string_view step);
  void give_up(std::string reason);
  void stop_timers();
  void discard();
  HRESULT environment_created(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT controller_created(HRESULT result, ICoreWebView2Controller* controller);
  bool configure_view();
  bool switch_off_browser_features(ICoreWebView2Settings* settings);
  bool keep_own_page();
  bool watch_processes();
  HRESULT navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args);
  HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  HRESULT script_added(HRESULT result, LPCWSTR id);
  std::wstring start_up_script() const;
  bool reload_page();
  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args);

  HWND window_;
  Application& app_;
  std::string key_;         // this run's bridge key, for each view's start-up script
  std::wstring script_id_;  // the start-up script's, once the view has it
  std::string origin_;
  // Told of each document the view begins to show, error pages included.
  PageCallRoute route_;
  std::wstring profile_;
  bool closed_ = false;
  bool gave_up_ = false;
  bool visible_ = true;
  bool page_shown_ = false;  // the view's first document has completed
  double zoom_ = 1.0;
  // The browser ended: the view waits for the profile's release to be made anew.
  bool awaiting_browser_exit_ = false;
  bool browser_exited_ = false;
  bool has_exit_event_ = false;
  EventRegistrationToken browser_exited_token_{};
  RecoveryRules recovery_;
  ComPtr<ICoreWebView2Environment> environment_;
  // The answer to a request of the own origin when the runtime cannot make
  // one at the time (serve says why), made with the environment.
  ComPtr<ICoreWebView2WebResourceResponse> not_found_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
};

}  // namespace slm::shell
