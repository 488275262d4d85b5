#include "shell/win32/web_view.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <memory>

#include "common/config.h"
#include "shell/bridge.h"
#include "shell/win32/fail_fast.h"
#include "shell/win32/webview_environment.h"
#include "shell/win32/window_messages.h"
#include "win32/folders.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace slm::shell {

namespace {

using EnvironmentCreated = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>;
using ControllerCreated = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>;
using ScriptAdded = Callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>;
using ResourceRequested = Callback<ICoreWebView2WebResourceRequestedEventHandler>;
using MessageReceived = Callback<ICoreWebView2WebMessageReceivedEventHandler>;
using NavigationStarting = Callback<ICoreWebView2NavigationStartingEventHandler>;
using NewWindowRequested = Callback<ICoreWebView2NewWindowRequestedEventHandler>;
using win32::utf8_from_wide_lossy;
using win32::wide_from_utf8_lossy;

// The web view's profile, named after the application in the user's local
// application-data folder, created with its missing parents.
std::wstring make_profile_folder() {
  win32::UniqueCoTaskString local;
  check_setup(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, local.put()),
              "cannot find the local application-data folder");
  const NativePath folder =
      NativePath(local.get()) / NativePath::from_utf8(config::kIdentifier);
  if (DWORD error = win32::create_folder_with_parents(folder))
    fail_fast("Failed to setup app: cannot create the profile folder " +
              utf8_from_wide_lossy(folder.native()) + ": " +
              describe_hresult(HRESULT_FROM_WIN32(error)));
  return folder.native();
}

// A string that a WebView2 method handed out, as UTF-8; "" for none. Lossy:
// the page's strings may hold unpaired surrogates.
std::string text_of(const win32::UniqueCoTaskString& text) {
  return text ? utf8_from_wide_lossy(text.get()) : std::string();
}

// Answers call `id` once, from any thread: the answer travels to the window
// thread as a posted message and is handed to the page there.
Responder answer_through(HWND window, std::int64_t id) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [window, id, answered](CallAnswer answer) {
    if (answered->exchange(true)) return;
    auto text = std::make_unique<std::string>(answer_text(id, answer));
    if (PostMessageW(window, kDeliverAnswer, 0, reinterpret_cast<LPARAM>(text.get())))
      text.release();  // the window thread owns it now, or drops it unread if it closes first
  };
}

ComPtr<IStream> stream_over(const std::string& bytes) {
  return adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<UINT>(bytes.size())));
}

}  // namespace

WebView::WebView(HWND window, Application& app, std::string key)
    : window_(window),
      app_(app),
      key_(std::move(key)),
      script_(bridge_script(key_, Transport::webview2_messages)),
      origin_("http://" + std::string(config::kOriginHost)) {}

void WebView::start() {
  std::wstring profile = make_profile_folder();
  auto created = EnvironmentCreated::make([this](HRESULT result, ICoreWebView2Environment* env) {
    return environment_created(result, env);
  });
  HRESULT started = create_webview_environment(profile, created.Get());
  if (started == kNoWebViewRuntime) fail_fast(kNoWebViewRuntimeMessage);
  check_setup(started, "cannot create the WebView2 environment");
}

HRESULT WebView::environment_created(HRESULT result, ICoreWebView2Environment* environment) {
  if (closed_) return S_OK;
  check_setup(result, "cannot create the WebView2 environment");
  environment_ = environment;
  auto created = ControllerCreated::make([this](HRESULT result, ICoreWebView2Controller* made) {
    return controller_created(result, made);
  });
  check_setup(environment_->CreateCoreWebView2Controller(window_, created.Get()),
              "cannot create the web view");
  return S_OK;
}

HRESULT WebView::controller_created(HRESULT result, ICoreWebView2Controller* controller) {
  if (closed_) {
    if (controller != nullptr) controller->Close();
    return S_OK;
  }
  check_setup(result, "cannot create the web view");
  controller_ = controller;
  check_setup(controller_->get_CoreWebView2(&view_), "cannot reach the web view");
  configure_view();
  keep_own_page();

  // The page is opened once the bridge script is in place, so that the script
  // runs before the page's own.
  std::wstring script = wide_from_utf8_lossy(script_);
  auto added =
      ScriptAdded::make([this](HRESULT result, LPCWSTR id) { return script_added(result, id); });
  check_setup(view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.Get()),
              "cannot add the bridge script");
  return S_OK;
}

void WebView::configure_view() {
  const config::WindowDefinition& definition = config::kMainWindow;
  RECT client{};
  GetClientRect(window_, &client);
  fit(client);
  ComPtr<ICoreWebView2Controller2> controller2;
  if (SUCCEEDED(controller_.As(&controller2))) {
    const config::Rgba& colour = definition.background;
    // Unchecked: the colour only shows until the page paints its own.
    controller2->put_DefaultBackgroundColor({colour.alpha, colour.red, colour.green, colour.blue});
  }

  ComPtr<ICoreWebView2Settings> settings;
  check_setup(view_->get_Settings(&settings), "cannot reach the web view's settings");
  check_setup(settings->put_IsScriptEnabled(TRUE), "cannot enable scripts");
  check_setup(settings->put_IsWebMessageEnabled(TRUE), "cannot enable web messages");
  check_setup(settings->put_IsZoomControlEnabled(definition.zoom_hotkeys ? TRUE : FALSE),
              "cannot switch the zoom keys off");
  check_setup(settings->put_AreDevToolsEnabled(FALSE), "cannot switch the developer tools off");

  std::wstring own_files = wide_from_utf8_lossy(origin_) + L"/*";
  check_setup(view_->AddWebResourceRequestedFilter(own_files.c_str(),
                                                   COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
              "cannot serve the page");
  EventRegistrationToken token{};
  check_setup(
      view_->add_WebResourceRequested(
          ResourceRequested::make([this](ICoreWebView2*, auto* args) { return serve(args); }).Get(),
          &token),
      "cannot serve the page");
  check_setup(
      view_->add_WebMessageReceived(
          MessageReceived::make([this](ICoreWebView2*, auto* args) { return receive(args); }).Get(),
          &token),
      "cannot receive the page's calls");
}

// The view shows only the page's own origin: every navigation elsewhere, the
// page's own or one it did not ask for, is cancelled, in frames too; no new
// window opens; and a file or link dropped on the view is not taken, since the
// view would navigate to it.
void WebView::keep_own_page() {
  auto cancel_foreign = [this] {  // a handler object of its own for each event
    return NavigationStarting::make(
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          win32::UniqueCoTaskString uri_text;
          std::string uri = SUCCEEDED(args->get_Uri(uri_text.put())) ? text_of(uri_text) : "";
          return is_own_origin(uri, origin_) ? S_OK : args->put_Cancel(TRUE);
        });
  };
  auto refuse_window = NewWindowRequested::make(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        return args->put_Handled(TRUE);  // handled, with no window given
      });
  EventRegistrationToken token{};
  check_setup(view_->add_NavigationStarting(cancel_foreign().Get(), &token),
              "cannot guard the page's navigations");
  check_setup(view_->add_FrameNavigationStarting(cancel_foreign().Get(), &token),
              "cannot guard the page's navigations");
  check_setup(view_->add_NewWindowRequested(refuse_window.Get(), &token),
              "cannot refuse new windows");
  ComPtr<ICoreWebView2Controller4> controller4;  // older runtimes lack it
  if (SUCCEEDED(controller_.As(&controller4)))
    check_setup(controller4->put_AllowExternalDrop(FALSE), "cannot refuse dropped files");
}

HRESULT WebView::script_added(HRESULT result, LPCWSTR) {
  if (closed_) return S_OK;
  check_setup(result, "cannot add the bridge script");
  std::wstring page = wide_from_utf8_lossy(origin_ + "/" + std::string(config::kMainWindow.page));
  check_setup(view_->Navigate(page.c_str()), "cannot open the page");
  take_focus();
  return S_OK;
}

HRESULT WebView::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  win32::UniqueCoTaskString uri_text;
  if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(uri_text.put()))) return S_OK;
  std::string uri = text_of(uri_text);
  if (!is_own_origin(uri, origin_)) return S_OK;

  std::optional<ServedFile> file = app_.serve_file(std::string_view(uri).substr(origin_.size()));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  // Unchecked: this fails only when memory runs out; the response then stays
  // null and the request is left to the web view, as one we do not serve.
  if (file) {
    std::wstring headers = L"Content-Type: " + wide_from_utf8_lossy(file->content_type);
    environment_->CreateWebResourceResponse(stream_over(file->body).Get(), 200, L"OK",
                                            headers.c_str(), &response);
  } else {
    environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", &response);
  }
  return args->put_Response(response.Get());
}

HRESULT WebView::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
  win32::UniqueCoTaskString text;
  if (FAILED(args->TryGetWebMessageAsString(text.put()))) return S_OK;  // not the bridge's
  std::optional<BridgeMessage> message = read_bridge_message(text_of(text), key_);
  if (!message) return S_OK;  // not this run's bridge: dropped unanswered
  if (message->kind == BridgeMessage::Kind::drag) {
    PostMessageW(window_, kStartMove, 0, 0);
    return S_OK;
  }

  Responder respond = answer_through(window_, message->id);
  win32::UniqueCoTaskString source_text;
  std::string source = SUCCEEDED(args->get_Source(source_text.put())) ? text_of(source_text) : "";
  if (!is_own_origin(source, origin_)) {
    respond(CallAnswer::reject(not_allowed_text(message->command)));
    return S_OK;
  }
  app_.on_call(message->command, message->args, std::move(respond));
  return S_OK;
}

void WebView::post_answer(const std::string& json_text) {
  if (view_) view_->PostWebMessageAsString(wide_from_utf8_lossy(json_text).c_str());
}

void WebView::fit(const RECT& client_area) {
  if (controller_) controller_->put_Bounds(client_area);
}

void WebView::take_focus() {
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebView::window_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebView::close() {
  closed_ = true;
  if (controller_) controller_->Close();
  view_.Reset();
  controller_.Reset();
  environment_.Reset();
}

}  // namespace slm::shell
