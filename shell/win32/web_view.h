#pragma once
// The window's web view: the page of the application's own origin, served from
// the application's files, and the command bridge between that page and the
// application's call handler.

#include <string>

#include "shell/shell.h"
#include "shell/win32/webview2.h"

namespace slm::shell {

class WebView {
 public:
  // `window` hosts the view; `key` is this run's bridge key.
  WebView(HWND window, Application& app, std::string key);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Creates the profile folder and starts the environment; the view follows
  // asynchronously. Every failure on the way is fatal.
  void start();

  // The window thread hands the view an answer for the page.
  void post_answer(const std::string& json_text);

  void fit(const RECT& client_area);
  void take_focus();
  void window_moved();
  void close();

 private:
  HRESULT environment_created(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT controller_created(HRESULT result, ICoreWebView2Controller* controller);
  void configure_view();
  void keep_own_page();
  HRESULT script_added(HRESULT result, LPCWSTR id);
  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args);

  HWND window_;
  Application& app_;
  std::string key_;
  std::string script_;
  std::string origin_;
  bool closed_ = false;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
};

}  // namespace slm::shell
