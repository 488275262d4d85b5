#pragma once
// The WebView2 SDK's COM declarations as this program uses them.
//
// mingw-w64's __uuidof only knows the interfaces it has been told about; the
// SDK's interfaces are introduced here through their IID_ constants, so that
// ComPtr::As and __uuidof work with them.

#include <windows.h>
#include <wrl/client.h>

#include <WebView2.h>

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
SLM_WEBVIEW2_UUIDOF(ICoreWebView2Settings)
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

#undef SLM_WEBVIEW2_UUIDOF

namespace slm::shell {

using Microsoft::WRL::ComPtr;

// Takes over the one reference that a new object comes with. mingw-w64's
// ComPtr::Attach adds a reference of its own, unlike the Windows SDK's, and
// would keep the object alive for ever.
template <class Interface>
ComPtr<Interface> adopt(Interface* object) {
  ComPtr<Interface> owner;
  *owner.GetAddressOf() = object;
  return owner;
}

}  // namespace slm::shell
