#pragma once
// The one place where the shell obtains its WebView2 environment. The program
// links the loader of the installed runtime (webview_loader.cpp); the shell's
// tests link a stand-in instead.

#include <string>

#include "shell/win32/webview2.h"

namespace slm::shell {

// No usable runtime is installed for all users, and what the person is told.
inline constexpr HRESULT kNoWebViewRuntime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
inline constexpr char kNoWebViewRuntimeMessage[] =
    "Failed to setup app: this setup needs the Microsoft Edge WebView2 Runtime to show its "
    "window, and the runtime is not installed for all users of this computer, or is too old. "
    "Get it from https://go.microsoft.com/fwlink/p/?LinkId=2124703, install it, then start "
    "this setup again.";

// Starts creating the environment whose profile lives in `user_data_folder`.
// `done` is invoked later on the calling thread, through its message loop, with
// the outcome. A failure returned here means `done` will not be invoked.
HRESULT create_webview_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace slm::shell
