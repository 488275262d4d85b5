#pragma once
// The one place where the shell obtains its WebView2 environment. The program
// links the loader of the installed runtime (webview_loader.cpp); the shell's
// tests link a stand-in instead.

#include <string>

#include "shell/webview_rules/webview_recovery.h"
#include "shell/win32/webview2.h"

namespace slm::shell {

// No usable runtime is installed for all users, and what the person is told
// (after "Failed to setup app: ").
// The runtime's installer started without elevation installs for the current
// user only, which this program never uses: the text says how to install it
// for all users.
inline constexpr HRESULT kNoWebViewRuntime = static_cast<HRESULT>(kNoRuntimeCode);
inline constexpr char kNoWebViewRuntimeReason[] =
    "this setup needs the Microsoft Edge WebView2 Runtime to show its "
    "window, and the runtime is not installed for all users of this computer, or is too old. "
    "Get it from https://go.microsoft.com/fwlink/p/?LinkId=2124703, run its installer as an "
    "administrator so that it installs for all users, then start this setup again.";

// A runtime is registered for all users, but without its 64-bit (x64) part,
// which this program loads: an x86 runtime on 64-bit Windows.
inline constexpr HRESULT kNoX64WebViewRuntime = static_cast<HRESULT>(kNoX64LibraryCode);
inline constexpr char kNoX64WebViewRuntimeReason[] =
    "the Microsoft Edge WebView2 Runtime installed on this computer lacks "
    "the 64-bit (x64) part that this setup needs to show its window. Get the runtime from "
    "https://go.microsoft.com/fwlink/p/?LinkId=2124703, run its installer as an administrator, "
    "then start this setup again.";

// Starts creating the environment whose profile lives in `user_data_folder`.
// `done` is invoked later on the calling thread, through its message loop, with
// the outcome. A failure returned here means `done` will not be invoked.
HRESULT create_webview_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace slm::shell
