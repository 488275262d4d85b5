#include "shell/win32/web_view.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <memory>
#include <string_view>

#include "common/config.h"
#include "installer/result.h"
#include "shell/bridge.h"
#include "shell/profile_location.h"
#include "shell/win32/desktop_account.h"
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
using ContentLoading = Callback<ICoreWebView2ContentLoadingEventHandler>;
using ProcessFailed = Callback<ICoreWebView2ProcessFailedEventHandler>;
using win32::utf8_from_wide_lossy;
using win32::wide_from_utf8_lossy;

// The local application-data folder that the browser's processes can use.
// They run as the person signed in at the desktop, who may not be the account
// the program was elevated to (shell/profile_location.h).
std::wstring local_app_data_folder() {
  if (std::optional<std::string> other =
          other_local_app_data(process_account_sid(), desktop_account()))
    return wide_from_utf8_lossy(*other);
  win32::UniqueCoTaskString local;
  check_setup(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, local.put()),
              "cannot find the local application-data folder");
  return local.get();
}

// The web view's profile, named after the application in the local
// application-data folder, created with its missing parents.
std::wstring make_profile_folder() {
  const NativePath folder =
      NativePath(local_app_data_folder()) / NativePath::from_utf8(config::kIdentifier);
  if (const Result<void> made = win32::make_folder_with_parents(folder); !made)
    fail_fast("Failed to setup app: cannot create the profile folder " +
              utf8_from_wide_lossy(folder.native()) + ": " +
              describe_hresult(HRESULT_FROM_WIN32(static_cast<DWORD>(made.error().code))));
  return folder.native();
}

// A string that a WebView2 method handed out, as UTF-8; "" for none. Lossy:
// the page's strings may hold unpaired surrogates.
std::string text_of(const win32::UniqueCoTaskString& text) {
  return text ? utf8_from_wide_lossy(text.get()) : std::string();
}

// Why a message posted to the window may go unchecked.
constexpr std::string_view kOnlyWhenTheWindowIsGone =
    "the post fails only when the window is gone, and the program with it";
constexpr std::string_view kOnlyKeepsDrawing =
    "a view left visible under a minimised window only keeps drawing";

// The window's side of the page-call route: work for the window thread travels
// as a posted message that owns it.
struct PostToWindow {
  HWND window;
  void operator()(WindowTask task) const { post_window_task(window, std::move(task)); }
};

// A press on the page's drag region asks the window for a move.
struct AskForMove {
  HWND window;
  void operator()() const {
    tolerate(PostMessageW(window, kStartMove, 0, 0), kOnlyWhenTheWindowIsGone);
  }
};

// An answer goes to the page as a web message of the view there is then.
struct PostToPage {
  const ComPtr<ICoreWebView2>* view;
  void operator()(const std::string& json_text) const {
    if (!*view) return;  // the view is being made anew, and its page with it
    tolerate((*view)->PostWebMessageAsString(wide_from_utf8_lossy(json_text).c_str()),
             "a view whose browser has just ended takes no message, and its page is made anew");
  }
};

// The page that posted a web message.
class WebMessageSender final : public MessageSender {
 public:
  WebMessageSender(ICoreWebView2WebMessageReceivedEventArgs* args,
                   const ComPtr<ICoreWebView2>* view)
      : args_(args), view_(view) {}

  std::string address() const override {
    win32::UniqueCoTaskString source;
    return SUCCEEDED(args_->get_Source(source.put())) ? text_of(source) : std::string();
  }
  AnswerSink answer_sink() const override { return PostToPage{view_}; }

 private:
  ICoreWebView2WebMessageReceivedEventArgs* args_;
  const ComPtr<ICoreWebView2>* view_;
};

// The runtime's answer when the state it is in rules the request out; the
// reference asks hosts not to try again then.
constexpr HRESULT kInvalidState = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

ProcessFailure failure_of(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return ProcessFailure::page_process_ended;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return ProcessFailure::browser_process_ended;
    default:
      return ProcessFailure::other;
  }
}

ComPtr<IStream> stream_over(const std::string& bytes) {
  return adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<UINT>(bytes.size())));
}

}  // namespace

WebView::WebView(HWND window, Application& app, std::string key)
    : window_(window),
      app_(app),
      script_(bridge_script(key, Transport::webview2_messages)),
      origin_("http://" + std::string(config::kOriginHost)),
      route_(std::move(key), origin_, app.on_call,
             RouteHooks{.post_to_window_thread = PostToWindow{window},
                        .start_drag = AskForMove{window}}) {}

void WebView::start() {
  if (closed_) return;
  if (profile_.empty()) profile_ = make_profile_folder();
  create_environment();
}

void WebView::restart() {
  if (closed_) return;
  discard();
  create_environment();
}

// Each try reads the runtime's registration afresh: the runtime may have
// updated itself meanwhile, and the folder of the version before be gone.
void WebView::create_environment() {
  auto created = EnvironmentCreated::make([this](HRESULT result, ICoreWebView2Environment* env) {
    return environment_created(result, env);
  });
  HRESULT started = create_webview_environment(profile_, created.Get());
  if (started == kNoWebViewRuntime)
    post_web_view_unavailable(window_, kNoWebViewRuntimeReason);
  else if (started == kNoX64WebViewRuntime)
    post_web_view_unavailable(window_, kNoX64WebViewRuntimeReason);
  else if (FAILED(started))
    creation_failed(started, "cannot create the WebView2 environment");
}

// The reference asks hosts to try a failed creation again from a new
// environment; after the second failure the window goes on without a view.
void WebView::creation_failed(HRESULT result, std::string_view step) {
  if (!recovery_.retry_creation(result == kInvalidState)) {
    discard();
    post_web_view_unavailable(window_, std::string(step) + ": " + describe_hresult(result));
    return;
  }
  discard();
  tolerate(PostMessageW(window_, kCreateWebView, 0, 0), kOnlyWhenTheWindowIsGone);
}

void WebView::discard() {
  if (controller_)
    tolerate(controller_->Close(),
             "a controller fails to close only when its browser has ended "
             "already; it is let go either way");
  view_.Reset();
  controller_.Reset();
  environment_.Reset();
}

HRESULT WebView::environment_created(HRESULT result, ICoreWebView2Environment* environment) {
  if (closed_) return S_OK;
  if (FAILED(result) || environment == nullptr) {
    creation_failed(FAILED(result) ? result : E_POINTER, "cannot create the WebView2 environment");
    return S_OK;
  }
  environment_ = environment;
  auto created = ControllerCreated::make([this](HRESULT result, ICoreWebView2Controller* made) {
    return controller_created(result, made);
  });
  HRESULT started = environment_->CreateCoreWebView2Controller(window_, created.Get());
  if (FAILED(started)) creation_failed(started, "cannot create the web view");
  return S_OK;
}

HRESULT WebView::controller_created(HRESULT result, ICoreWebView2Controller* controller) {
  if (closed_) {
    if (controller != nullptr)
      tolerate(controller->Close(),
               "the window is closing: a view made too late is let go whether it closes or not");
    return S_OK;
  }
  if (FAILED(result) || controller == nullptr) {
    creation_failed(FAILED(result) ? result : E_POINTER, "cannot create the web view");
    return S_OK;
  }
  recovery_.created();
  controller_ = controller;
  check_setup(controller_->get_CoreWebView2(&view_), "cannot reach the web view");
  configure_view();
  keep_own_page();
  watch_processes();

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
  tolerate(GetClientRect(window_, &client),
           "it fails only for a window that is gone; the view then stays empty and unused");
  fit(client);
  if (!visible_) tolerate(controller_->put_IsVisible(FALSE), kOnlyKeepsDrawing);
  ComPtr<ICoreWebView2Controller2> controller2;
  if (SUCCEEDED(controller_.As(&controller2))) {
    const config::Rgba& colour = definition.background;
    tolerate(controller2->put_DefaultBackgroundColor(
                 {colour.alpha, colour.red, colour.green, colour.blue}),
             "the colour only shows until the page paints its own");
  }

  ComPtr<ICoreWebView2Settings> settings;
  check_setup(view_->get_Settings(&settings), "cannot reach the web view's settings");
  check_setup(settings->put_IsScriptEnabled(TRUE), "cannot enable scripts");
  check_setup(settings->put_IsWebMessageEnabled(TRUE), "cannot enable web messages");
  check_setup(settings->put_IsZoomControlEnabled(definition.zoom_hotkeys ? TRUE : FALSE),
              "cannot switch the zoom keys off");
  check_setup(settings->put_AreDevToolsEnabled(FALSE), "cannot switch the developer tools off");
  switch_off_browser_features(settings.Get());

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

// The browser's own features would act behind the page's back: its keys
// reload (during an install, showing the ready stage again), print, find and
// go back; its context menu offers Back, Reload, Save as and Print; pinching
// zooms and swiping navigates; a status bar shows link targets. Newer
// settings are skipped on runtimes that lack them. The browser keys do not
// include copying, pasting and editing, which stay with the page.
void WebView::switch_off_browser_features(ICoreWebView2Settings* settings) {
  check_setup(settings->put_AreDefaultContextMenusEnabled(FALSE),
              "cannot switch the browser's context menu off");
  check_setup(settings->put_IsStatusBarEnabled(FALSE), "cannot switch the status bar off");
  ComPtr<ICoreWebView2Settings> base(settings);
  ComPtr<ICoreWebView2Settings3> settings3;
  if (SUCCEEDED(base.As(&settings3)))
    check_setup(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE),
                "cannot switch the browser's keys off");
  ComPtr<ICoreWebView2Settings5> settings5;
  if (SUCCEEDED(base.As(&settings5)))
    check_setup(settings5->put_IsPinchZoomEnabled(FALSE), "cannot switch pinch zoom off");
  ComPtr<ICoreWebView2Settings6> settings6;
  if (SUCCEEDED(base.As(&settings6)))
    check_setup(settings6->put_IsSwipeNavigationEnabled(FALSE),
                "cannot switch swipe navigation off");
}

// A new document (the page, a reload, the runtime's error page) begins: the
// calls of the one before are no longer answered. When the page's process
// ends, the page is loaded again; when the browser's ends, the view is made
// anew; when either keeps ending, the program cannot go on.
void WebView::watch_processes() {
  EventRegistrationToken token{};
  check_setup(view_->add_ContentLoading(ContentLoading::make([this](ICoreWebView2*, auto*) {
                                          route_.document_began();
                                          return S_OK;
                                        }).Get(),
                                        &token),
              "cannot follow the page's documents");
  check_setup(view_->add_ProcessFailed(ProcessFailed::make([this](ICoreWebView2*, auto* args) {
                                         return process_failed(args);
                                       }).Get(),
                                       &token),
              "cannot watch the web view's processes");
}

HRESULT WebView::process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
  switch (recovery_.after_process_failure(failure_of(kind), RecoveryRules::Clock::now())) {
    case Recovery::reload_page:
      check_setup(view_->Reload(), "cannot reload the page after its process ended");
      break;
    case Recovery::new_environment:
      // Not from inside the view's own event: the run loop closes and remakes it.
      tolerate(PostMessageW(window_, kRestartWebView, 0, 0), kOnlyWhenTheWindowIsGone);
      break;
    case Recovery::fatal:
      post_web_view_unavailable(window_, failure_of(kind) == ProcessFailure::page_process_ended
                                             ? "the web view's page process ended again"
                                             : "the web view's browser process ended again");
      break;
    case Recovery::none:
      break;
  }
  return S_OK;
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
  auto refuse_window =
      NewWindowRequested::make([](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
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
  constexpr std::string_view kOnlyOutOfMemory =
      "this fails only when memory runs out; the response then stays null and the request is "
      "left to the web view, as one we do not serve";
  if (file) {
    std::wstring headers = L"Content-Type: " + wide_from_utf8_lossy(file->content_type);
    tolerate(environment_->CreateWebResourceResponse(stream_over(file->body).Get(), 200, L"OK",
                                                     headers.c_str(), &response),
             kOnlyOutOfMemory);
  } else {
    tolerate(environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", &response),
             kOnlyOutOfMemory);
  }
  return args->put_Response(response.Get());
}

// The view's web messages arrive as strings along the page-call route; each
// call's answer is posted back as a web message.
HRESULT WebView::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
  win32::UniqueCoTaskString text;
  if (FAILED(args->TryGetWebMessageAsString(text.put()))) return S_OK;  // not the bridge's
  const std::string message = text_of(text);
  // Not `&view_`: a ComPtr's operator& releases what it holds.
  route_.receive(message, WebMessageSender(args, std::addressof(view_)));
  return S_OK;
}

void WebView::fit(const RECT& client_area) {
  if (controller_)
    tolerate(controller_->put_Bounds(client_area),
             "it fails only when the browser has just ended; the view made anew is fitted when "
             "it is created");
}

bool WebView::take_focus() {
  return controller_ &&
         SUCCEEDED(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
}

// The reference asks hosts to hide the view while the window is minimised, so
// that the page's animations and timers rest.
void WebView::set_visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (controller_) tolerate(controller_->put_IsVisible(visible ? TRUE : FALSE), kOnlyKeepsDrawing);
}

void WebView::window_moved() {
  if (controller_)
    tolerate(controller_->NotifyParentWindowPositionChanged(),
             "it only keeps the view's idea of its place on the screen current, which the next "
             "move tells it again");
}

std::optional<std::string> WebView::install_running() const {
  return route_.install_running();
}

void WebView::close() {
  closed_ = true;
  discard();
}

}  // namespace slm::shell
