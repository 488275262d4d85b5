#pragma once
// The one place where the shell obtains its WebView2 environment. The program
// links the loader of the installed runtime (webview_loader.cpp); the shell's
// tests link a stand-in instead.

#include <string>

#include "shell/webview_rules/webview_recovery.h"
#include "shell/win32/webview2.h"

namespace slm::shell {

// No usable runtime is installed for all users, and why the page cannot be
// shown, in the person's words. The runtime's installer started without
// elevation installs for the current user only, which this program never uses.
inline constexpr HRESULT kNoWebViewRuntime = static_cast<HRESULT>(kNoRuntimeCode);
inline constexpr char kNoWebViewRuntimeReason[] =
    "the Microsoft Edge WebView2 Runtime is not installed for all users of this computer, or is "
    "too old";

// A runtime is registered for all users, but without its 64-bit (x64) part,
// which this program loads: an x86 runtime on 64-bit Windows.
inline constexpr HRESULT kNoX64WebViewRuntime = static_cast<HRESULT>(kNoX64LibraryCode);
inline constexpr char kNoX64WebViewRuntimeReason[] =
    "the Microsoft Edge WebView2 Runtime installed on this computer lacks its 64-bit (x64) part";

// Starts creating the environment whose profile lives in `user_data_folder`.
// `done` is invoked later on the calling thread, through its message loop, with
// the outcome. A failure returned here means `done` will not be invoked.
HRESULT create_webview_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

}  // namespace slm::shell
