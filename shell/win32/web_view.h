#pragma once
// The window's web view: the page of the application's own origin, served from
// the application's files, and the command bridge between that page and the
// application's call handler. It reloads the page when the page's process
// ends and starts afresh once when the browser's does.

#include <optional>
#include <string>

#include "shell/page_call_route.h"
#include "shell/shell.h"
#include "shell/webview_recovery.h"
#include "shell/win32/webview2.h"

namespace slm::shell {

class WebView {
 public:
  // `window` hosts the view; `key` is this run's bridge key.
  WebView(HWND window, Application& app, std::string key);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Creates the profile folder (the first time) and starts the environment;
  // the view follows asynchronously. A failed creation is tried once more
  // from a new environment; a missing runtime, creation failing again and
  // processes that keep ending post kWebViewUnavailable to the window; every
  // other failure on the way is fatal.
  void start();
  // The browser's process ended: the view is closed and made anew.
  void restart();

  void fit(const RECT& client_area);
  // Whether the view took the focus (it has none before it exists).
  bool take_focus();
  void set_visible(bool visible);
  void window_moved();
  void close();
  // The folder of the install the page started, until it has answered.
  std::optional<std::string> install_running() const;

 private:
  void create_environment();
  void creation_failed(HRESULT result, std::string_view step);
  void discard();
  HRESULT environment_created(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT controller_created(HRESULT result, ICoreWebView2Controller* controller);
  void configure_view();
  void switch_off_browser_features(ICoreWebView2Settings* settings);
  void keep_own_page();
  void watch_processes();
  HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  HRESULT script_added(HRESULT result, LPCWSTR id);
  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args);

  HWND window_;
  Application& app_;
  std::string script_;
  std::string origin_;
  // Told of each document the view begins to show, error pages included.
  PageCallRoute route_;
  std::wstring profile_;
  bool closed_ = false;
  bool visible_ = true;
  RecoveryRules recovery_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
};

}  // namespace slm::shell
