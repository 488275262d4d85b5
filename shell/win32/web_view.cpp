#include "shell/win32/web_view.h"

#include <shlwapi.h>

#include <memory>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "common/config.h"
#include "shell/bridge.h"
#include "shell/shell_start.h"
#include "shell/win32/fail_fast.h"
#include "shell/win32/start_hooks.h"
#include "shell/win32/webview_environment.h"
#include "shell/win32/window_messages.h"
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
using NavigationCompleted = Callback<ICoreWebView2NavigationCompletedEventHandler>;
using BrowserExited = Callback<ICoreWebView2BrowserProcessExitedEventHandler>;
using KeyPressed = Callback<ICoreWebView2AcceleratorKeyPressedEventHandler>;
using win32::utf8_from_wide_lossy;
using win32::wide_from_utf8_lossy;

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
constexpr std::string_view kNoTimerToKill = "the timer may not be running";

// Has the window make the view anew from its run loop, once the ended browser
// has let go of the profile or is taken to have.
void post_restart(HWND window) {
  tolerate(PostMessageW(window, kRestartWebView, 0, 0), kOnlyWhenTheWindowIsGone);
}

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

constexpr UINT milliseconds(std::chrono::seconds wait) {
  return static_cast<UINT>(std::chrono::milliseconds(wait).count());
}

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
      key_(key),
      origin_("http://" + std::string(config::kOriginHost)),
      route_(std::move(key), origin_, app.on_call,
             RouteHooks{.post_to_window_thread = PostToWindow{window},
                        .start_drag = AskForMove{window}}) {}

void WebView::start() {
  if (closed_) return;
  if (profile_.empty()) profile_ = make_profile_folder(kStartHooks).native();
  create_environment();
}

void WebView::restart() {
  if (closed_ || gave_up_ || !awaiting_browser_exit_) return;
  awaiting_browser_exit_ = false;
  tolerate(KillTimer(window_, kBrowserExitTimer), kNoTimerToKill);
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
  if (FAILED(started)) creation_failed(started, "cannot create the WebView2 environment");
}

// The reference asks hosts to try a failed creation again from a new
// environment; failures that come and go get more tries, further apart. The
// next try starts from the run loop through a timer.
void WebView::creation_failed(HRESULT result, std::string_view step) {
  discard();
  std::optional<std::chrono::seconds> wait =
      recovery_.retry_creation(creation_failure_of(static_cast<std::uint32_t>(result)));
  // Without a timer there is no next try either.
  if (wait && SetTimer(window_, kRetryCreationTimer, milliseconds(*wait), nullptr)) return;
  if (result == kNoWebViewRuntime) return give_up(kNoWebViewRuntimeReason);
  if (result == kNoX64WebViewRuntime) return give_up(kNoX64WebViewRuntimeReason);
  give_up(std::string(step) + ": " + describe_hresult(result));
}

bool WebView::set_up(HRESULT result, std::string_view step) {
  if (SUCCEEDED(result)) return true;
  creation_failed(result, step);
  return false;
}

// Never from inside the runtime's event: the window handles the message from
// its run loop.
void WebView::give_up(std::string reason) {
  if (gave_up_ || closed_) return;
  gave_up_ = true;
  stop_timers();
  post_web_view_unavailable(window_, std::move(reason));
}

void WebView::stop_timers() {
  for (UINT_PTR timer : {kRetryCreationTimer, kPageLoadTimer, kBrowserExitTimer})
    tolerate(KillTimer(window_, timer), kNoTimerToKill);
}

bool WebView::timer(UINT_PTR id) {
  if (id != kRetryCreationTimer && id != kPageLoadTimer && id != kBrowserExitTimer) return false;
  tolerate(KillTimer(window_, id), kNoTimerToKill);
  if (closed_ || gave_up_) return true;
  if (id == kRetryCreationTimer) create_environment();
  if (id == kPageLoadTimer && !page_shown_) give_up("the setup page did not load in time");
  if (id == kBrowserExitTimer && awaiting_browser_exit_) restart();
  return true;
}

void WebView::discard() {
  page_shown_ = false;
  tolerate(KillTimer(window_, kPageLoadTimer), kNoTimerToKill);
  if (controller_)
    tolerate(controller_->Close(),
             "a controller fails to close only when its browser has ended "
             "already; it is let go either way");
  ComPtr<ICoreWebView2Environment5> environment5;
  if (environment_ && SUCCEEDED(environment_.As(&environment5)))
    tolerate(environment5->remove_BrowserProcessExited(browser_exited_token_),
             "an environment let go of takes its handlers with it");
  script_id_.clear();
  route_.document_began();  // the view's documents go with it: their calls are answered nowhere
  view_.Reset();
  controller_.Reset();
  not_found_.Reset();
  environment_.Reset();
}

HRESULT WebView::environment_created(HRESULT result, ICoreWebView2Environment* environment) {
  if (closed_ || gave_up_) return S_OK;
  if (FAILED(result) || environment == nullptr) {
    creation_failed(FAILED(result) ? result : E_POINTER, "cannot create the WebView2 environment");
    return S_OK;
  }
  environment_ = environment;
  browser_exited_ = false;
  // The ended browser has released the profile only once this is raised.
  ComPtr<ICoreWebView2Environment5> environment5;
  has_exit_event_ = SUCCEEDED(environment_.As(&environment5)) &&
                    SUCCEEDED(environment5->add_BrowserProcessExited(
                        BrowserExited::make([this](ICoreWebView2Environment*, auto*) {
                          browser_exited_ = true;
                          if (awaiting_browser_exit_) post_restart(window_);
                          return S_OK;
                        }).Get(),
                        &browser_exited_token_));
  // Made now, so that a request that comes when no response can be made is
  // still answered, never passed on to whatever listens on the loopback.
  if (!set_up(environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", &not_found_),
              "cannot serve the page"))
    return S_OK;
  auto created = ControllerCreated::make([this](HRESULT result, ICoreWebView2Controller* made) {
    return controller_created(result, made);
  });
  set_up(environment_->CreateCoreWebView2Controller(window_, created.Get()),
         "cannot create the web view");
  return S_OK;
}

// A settings or registration call that fails right after creation goes the
// way of a failed creation.
HRESULT WebView::controller_created(HRESULT result, ICoreWebView2Controller* controller) {
  if (closed_ || gave_up_) {
    if (controller != nullptr)
      tolerate(controller->Close(),
               "the window is closing: a view made too late is let go whether it closes or not");
    return S_OK;
  }
  if (FAILED(result) || controller == nullptr) {
    creation_failed(FAILED(result) ? result : E_POINTER, "cannot create the web view");
    return S_OK;
  }
  controller_ = controller;
  if (!set_up(controller_->get_CoreWebView2(&view_), "cannot reach the web view") ||
      !configure_view() || !keep_own_page() || !watch_processes())
    return S_OK;

  // The page is opened once the bridge script is in place, so that the script
  // runs before the page's own. A view made anew while an install runs tells
  // its page so, which then shows it running.
  std::wstring script = start_up_script();
  auto added =
      ScriptAdded::make([this](HRESULT result, LPCWSTR id) { return script_added(result, id); });
  if (set_up(view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.Get()),
             "cannot add the bridge script"))
    tolerate(SetTimer(window_, kPageLoadTimer, milliseconds(kPageLoadBound), nullptr) != 0,
             "without the bound the window still closes and moves as the person asks");
  return S_OK;
}

// The view stays hidden until its page has loaded, so that neither the
// view's white nor a half-drawn page shows: the window's own background does.
bool WebView::configure_view() {
  const config::WindowDefinition& definition = config::kMainWindow;
  tolerate(controller_->put_IsVisible(FALSE), kOnlyKeepsDrawing);
  RECT client{};
  tolerate(GetClientRect(window_, &client),
           "it fails only for a window that is gone; the view then stays empty and unused");
  fit(client);
  set_zoom(zoom_);
  ComPtr<ICoreWebView2Controller2> controller2;
  if (SUCCEEDED(controller_.As(&controller2))) {
    const config::Rgba& colour = definition.background;
    tolerate(controller2->put_DefaultBackgroundColor(
                 {colour.alpha, colour.red, colour.green, colour.blue}),
             "the colour only shows until the page paints its own");
  }

  ComPtr<ICoreWebView2Settings> settings;
  EventRegistrationToken token{};
  std::wstring own_files = wide_from_utf8_lossy(origin_) + L"/*";
  return set_up(view_->get_Settings(&settings), "cannot reach the web view's settings") &&
         set_up(settings->put_IsScriptEnabled(TRUE), "cannot enable scripts") &&
         set_up(settings->put_IsWebMessageEnabled(TRUE), "cannot enable web messages") &&
         set_up(settings->put_IsZoomControlEnabled(definition.zoom_hotkeys ? TRUE : FALSE),
                "cannot switch the zoom keys off") &&
         set_up(settings->put_AreDevToolsEnabled(FALSE), "cannot switch the developer tools off") &&
         switch_off_browser_features(settings.Get()) &&
         set_up(view_->AddWebResourceRequestedFilter(own_files.c_str(),
                                                     COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                "cannot serve the page") &&
         set_up(view_->add_WebResourceRequested(
                    ResourceRequested::make([this](ICoreWebView2*, auto* args) {
                      return serve(args);
                    }).Get(),
                    &token),
                "cannot serve the page") &&
         set_up(view_->add_WebMessageReceived(
                    MessageReceived::make([this](ICoreWebView2*, auto* args) {
                      return receive(args);
                    }).Get(),
                    &token),
                "cannot receive the page's calls");
}

// The browser's own features would act behind the page's back: its keys
// reload (during an install, showing the ready stage again), print, find and
// go back; its context menu offers Back, Reload, Save as and Print; pinching
// zooms and swiping navigates; a status bar shows link targets. Newer
// settings are skipped on runtimes that lack them. The browser keys do not
// include copying, pasting and editing, which stay with the page.
bool WebView::switch_off_browser_features(ICoreWebView2Settings* settings) {
  ComPtr<ICoreWebView2Settings> base(settings);
  ComPtr<ICoreWebView2Settings3> settings3;
  ComPtr<ICoreWebView2Settings5> settings5;
  ComPtr<ICoreWebView2Settings6> settings6;
  return set_up(settings->put_AreDefaultContextMenusEnabled(FALSE),
                "cannot switch the browser's context menu off") &&
         set_up(settings->put_IsStatusBarEnabled(FALSE), "cannot switch the status bar off") &&
         (FAILED(base.As(&settings3)) ||
          set_up(settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE),
                 "cannot switch the browser's keys off")) &&
         (FAILED(base.As(&settings5)) ||
          set_up(settings5->put_IsPinchZoomEnabled(FALSE), "cannot switch pinch zoom off")) &&
         (FAILED(base.As(&settings6)) || set_up(settings6->put_IsSwipeNavigationEnabled(FALSE),
                                                "cannot switch swipe navigation off"));
}

// A new document (the page, a reload, the runtime's error page) begins: the
// calls of the one before are no longer answered. The first document that
// completes shows the view. When the page's process ends, the page is loaded
// again; when the browser's ends, the view is made anew; when either keeps
// ending, the web view is given up.
bool WebView::watch_processes() {
  EventRegistrationToken token{};
  return set_up(view_->add_ContentLoading(ContentLoading::make([this](ICoreWebView2*, auto*) {
                                            route_.document_began();
                                            return S_OK;
                                          }).Get(),
                                          &token),
                "cannot follow the page's documents") &&
         set_up(view_->add_NavigationCompleted(
                    NavigationCompleted::make([this](ICoreWebView2*, auto* args) {
                      return navigation_completed(args);
                    }).Get(),
                    &token),
                "cannot follow the page's documents") &&
         set_up(view_->add_ProcessFailed(ProcessFailed::make([this](ICoreWebView2*, auto* args) {
                                           return process_failed(args);
                                         }).Get(),
                                         &token),
                "cannot watch the web view's processes");
}

HRESULT WebView::navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  BOOL success = FALSE;
  if (page_shown_ || FAILED(args->get_IsSuccess(&success)) || !success) return S_OK;
  page_shown_ = true;
  recovery_.created();
  tolerate(KillTimer(window_, kPageLoadTimer), kNoTimerToKill);
  if (visible_) tolerate(controller_->put_IsVisible(TRUE), kOnlyKeepsDrawing);
  take_focus();
  return S_OK;
}

HRESULT WebView::process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
  // The page is gone with its process: an answer from now on is kept for the
  // page or window that comes next (an install's outcome) or dropped.
  if (failure_of(kind) != ProcessFailure::other) route_.document_began();
  switch (recovery_.after_process_failure(failure_of(kind), RecoveryRules::Clock::now())) {
    case Recovery::reload_page:
      if (reload_page()) break;
      [[fallthrough]];  // a page that cannot be loaded again ends as one that keeps ending
    case Recovery::fatal:
      give_up(failure_of(kind) == ProcessFailure::page_process_ended
                  ? "the web view's page process ended again"
                  : "the web view's browser process ended again");
      break;

    case Recovery::new_environment:
      // The new environment may use the profile only once the ended browser has
      // released it: the event says so, else a short wait has to do.
      awaiting_browser_exit_ = true;
      if (browser_exited_)
        post_restart(window_);
      else if (!SetTimer(
                   window_, kBrowserExitTimer,
                   milliseconds(has_exit_event_ ? kBrowserReleaseBound : kBrowserReleaseGuess),
                   nullptr))
        post_restart(window_);
      break;
    case Recovery::none:
      break;
  }
  return S_OK;
}

// The view shows only the page's own origin: every navigation elsewhere, the
// page's own or one it did not ask for, is cancelled, in frames too; no new
// window opens; and a file or link dropped on the view is not taken, since the
// view would navigate to it. Alt+F4 and Alt+Space go to the window.
bool WebView::keep_own_page() {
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
  // Alt+F4 and Alt+Space come as system keys, which some runtimes keep from
  // the window. Posted: the system menu's own loop must not run inside the
  // event.
  auto window_keys = KeyPressed::make([this](ICoreWebView2Controller*,
                                             ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    COREWEBVIEW2_KEY_EVENT_KIND kind{};
    UINT key = 0;
    if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key)) ||
        kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN || (key != VK_F4 && key != VK_SPACE))
      return S_OK;
    tolerate(PostMessageW(window_, WM_SYSCOMMAND, key == VK_F4 ? SC_CLOSE : SC_KEYMENU,
                          key == VK_F4 ? 0 : L' '),
             kOnlyWhenTheWindowIsGone);
    return args->put_Handled(TRUE);
  });
  EventRegistrationToken token{};
  ComPtr<ICoreWebView2Controller4> controller4;  // older runtimes lack it
  return set_up(view_->add_NavigationStarting(cancel_foreign().Get(), &token),
                "cannot guard the page's navigations") &&
         set_up(view_->add_FrameNavigationStarting(cancel_foreign().Get(), &token),
                "cannot guard the page's navigations") &&
         set_up(view_->add_NewWindowRequested(refuse_window.Get(), &token),
                "cannot refuse new windows") &&
         set_up(controller_->add_AcceleratorKeyPressed(window_keys.Get(), &token),
                "cannot pass the window's keys on") &&
         (FAILED(controller_.As(&controller4)) ||
          set_up(controller4->put_AllowExternalDrop(FALSE), "cannot refuse dropped files"));
}

// The start-up script as it must be now: it tells the page whether an install
// is running, which the page then shows and joins.
std::wstring WebView::start_up_script() const {
  return wide_from_utf8_lossy(
      bridge_script(key_, Transport::webview2_messages, route_.install_running()));
}

// The page comes back with the start-up script of now, in place of the one it
// was first opened with: an install may have begun or ended since.
bool WebView::reload_page() {
  if (!script_id_.empty())
    tolerate(view_->RemoveScriptToExecuteOnDocumentCreated(script_id_.c_str()),
             "a script left in place is replaced by the one added next, which runs after it");
  script_id_.clear();
  auto added = ScriptAdded::make([this](HRESULT result, LPCWSTR id) {
    if (closed_ || gave_up_ || !view_) return S_OK;
    if (SUCCEEDED(result) && id != nullptr) script_id_ = id;
    if (FAILED(result) || FAILED(view_->Reload()))
      give_up("the web view's page could not be loaded again");
    return S_OK;
  });
  return SUCCEEDED(
      view_->AddScriptToExecuteOnDocumentCreated(start_up_script().c_str(), added.Get()));
}

HRESULT WebView::script_added(HRESULT result, LPCWSTR id) {
  if (closed_ || gave_up_ || !view_) return S_OK;
  if (!set_up(result, "cannot add the bridge script")) return S_OK;
  if (id != nullptr) script_id_ = id;
  std::wstring page = wide_from_utf8_lossy(origin_ + "/" + std::string(config::kMainWindow.page));
  set_up(view_->Navigate(page.c_str()), "cannot open the page");
  return S_OK;
}

// Every request the filter hands over is one of the own origin, and only the
// program answers it: with the file, else 404, a request it cannot read
// included. A request left unanswered would go to the network, where the
// origin's host is this machine's loopback address: any program there could
// answer as the page's own origin, and its document would get the bridge's
// script and key. When the runtime cannot make a response just then, the 404
// made with the environment answers (it has no body that an answer uses up).
HRESULT WebView::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  win32::UniqueCoTaskString uri_text;
  std::optional<ServedFile> file;
  if (SUCCEEDED(args->get_Request(&request)) && SUCCEEDED(request->get_Uri(uri_text.put()))) {
    const std::string uri = text_of(uri_text);
    if (is_own_origin(uri, origin_))
      file = app_.serve_file(std::string_view(uri).substr(origin_.size()));
  }
  ComPtr<ICoreWebView2WebResourceResponse> response;
  constexpr std::string_view kOnlyOutOfMemory =
      "this fails only when memory runs out; the 404 made with the environment answers then";
  if (file) {
    std::wstring headers = L"Content-Type: " + wide_from_utf8_lossy(file->content_type);
    tolerate(environment_->CreateWebResourceResponse(stream_over(file->body).Get(), 200, L"OK",
                                                     headers.c_str(), &response),
             kOnlyOutOfMemory);
  } else {
    tolerate(environment_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", &response),
             kOnlyOutOfMemory);
  }
  return args->put_Response(response ? response.Get() : not_found_.Get());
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
  return controller_ && page_shown_ &&
         SUCCEEDED(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
}

// The reference asks hosts to hide the view while the window is minimised, so
// that the page's animations and timers rest.
void WebView::set_visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (controller_ && page_shown_)
    tolerate(controller_->put_IsVisible(visible ? TRUE : FALSE), kOnlyKeepsDrawing);
}

void WebView::window_moved() {
  if (controller_)
    tolerate(controller_->NotifyParentWindowPositionChanged(),
             "it only keeps the view's idea of its place on the screen current, which the next "
             "move tells it again");
}

void WebView::set_zoom(double zoom) {
  zoom_ = zoom;
  if (controller_)
    tolerate(controller_->put_ZoomFactor(zoom),
             "the page then keeps the monitor's scale, cut off where the window is smaller");
}

std::optional<std::string> WebView::install_running() const {
  return route_.install_running();
}

void WebView::close() {
  closed_ = true;
  stop_timers();
  discard();
}

}  // namespace slm::shell
