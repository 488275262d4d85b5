#pragma once
// The WebView2 SDK's COM declarations as this program uses them.
//
// mingw-w64's __uuidof only knows the interfaces it has been told about; the
// SDK's interfaces are introduced here through their IID_ constants, so that
// ComPtr::As and __uuidof work with them.

#include <windows.h>

#include <WebView2.h>

#include "win32/com.h"

#define SLM_WEBVIEW2_UUIDOF(Interface)              \
  template <>                                       \
  inline const GUID& __mingw_uuidof<Interface>() {  \
    return IID_##Interface;                         \
  }                                                 \
  template <>                                       \
  inline const GUID& __mingw_uuidof<Interface*>() { \
    return IID_##Interface;                         \
  }

SLM_WEBVIEW2_UUIDOF(ICoreWebView2)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Controller)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Controller2)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Controller4)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Environment)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Environment5)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Settings)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Settings3)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Settings5)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Settings6)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2WebMessageReceivedEventArgs)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2WebResourceRequest)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2WebResourceRequestedEventArgs)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2WebResourceResponse)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2WebMessageReceivedEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2WebResourceRequestedEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2NavigationStartingEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2NewWindowRequestedEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2ContentLoadingEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2ProcessFailedEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2NavigationCompletedEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2BrowserProcessExitedEventHandler)
SLM_WEBVIEW2_UUIDOF(ICoreWebView2AcceleratorKeyPressedEventHandler)

#undef SLM_WEBVIEW2_UUIDOF

namespace slm::shell {

// The Win32 support library's COM owner and handlers (win32/com.h).
using win32::adopt;
using win32::Callback;
using win32::ComPtr;

}  // namespace slm::shell
