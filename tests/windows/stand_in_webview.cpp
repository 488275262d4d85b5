/*
 * Plays the browser side of WebView2 inside the test process: it hands the shell environments,
 * controllers and views, writes what the shell does with them into one record, and acts as the
 * page in return. A request to create or load something returns at once, and its outcome arrives
 * later as a task on a message-only window, so the thread that owns that window must pump
 * messages. The PageSide calls instead enter the shell's handlers directly and read the verdict
 * from the event's arguments. The record, the page's callbacks and the chosen failures are
 * file-wide, so reset() comes before the first environment.
 */
#include "tests/windows/stand_in_webview.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "shell/win32/webview_environment.h"
#include "webview2_stubs.h"

namespace slm::stand_in {

namespace {

using shell::ComPtr;

Record g_record;
Page g_page;
Runtime g_runtime;
// Atomic because a COM reference, and with it the last Release, may be dropped on a thread other
// than the window's.
std::atomic<int> g_live_objects{0};

// ---- The run loop's side: work the runtime would do later, on the window
// thread, arrives as messages to a message-only window.

constexpr UINT kRunTask = WM_APP + 0x100;
using Task = std::function<void()>;

// Tasks waiting for their timer, keyed by timer id. There is no lock: after(), the window
// procedure and discard_pending() are to run on the window's thread.
std::map<UINT_PTR, Task> g_timed_tasks;
int g_handlers_on_stack = 0;

// Runs both kinds of deferred work: a WM_TIMER looks its task up by timer id, while a kRunTask
// message carries the pointer to its task in lparam.
LRESULT CALLBACK task_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER) {
    // A window timer repeats until it is killed, and each task is to run once.
    KillTimer(window, wparam);
    auto found = g_timed_tasks.find(wparam);
    // A WM_TIMER can still be delivered after discard_pending() has emptied the map; it finds no
    // task and is ignored.
    if (found == g_timed_tasks.end()) return 0;
    // The task is moved out and its entry erased before it runs, so a task that schedules more
    // work, or pumps messages itself, meets a map that no longer holds it.
    Task task = std::move(found->second);
    g_timed_tasks.erase(found);
    task();
    return 0;
  }
  if (message != kRunTask) return DefWindowProcW(window, message, wparam, lparam);
  // Takes over the ownership that later() gave up when it posted the message. The task is deleted
  // after it has run, which also releases the COM references it captured.
  std::unique_ptr<Task> task(reinterpret_cast<Task*>(lparam));
  (*task)();
  return 0;
}

// The window is created on the first call and belongs to the thread that made it. Its messages are
// dispatched there, so that first call has to come from the thread that runs the message loop.
HWND task_window() {
  static HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = task_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"slm-stand-in-tasks";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           window_class.hInstance, nullptr);
  }();
  return window;
}

// Queues a task behind those already posted; posted messages keep their order, so two loads asked
// for in a row run in that order. It may be called from another thread once the window exists,
// since PostMessageW crosses threads.
void later(Task task) {
  auto owned = std::make_unique<Task>(std::move(task));
  // Ownership passes to the message only when the post succeeds. If it fails, the unique_ptr still
  // owns the task and destroys it without running it.
  if (PostMessageW(task_window(), kRunTask, 0, reinterpret_cast<LPARAM>(owned.get())))
    owned.release();
}

// Work the runtime does on its own a while later.
void after(UINT milliseconds, Task task) {
  // Ids start at 1 and are not reused, so a late timer message cannot pick up a newer task.
  static UINT_PTR next_id = 0;
  g_timed_tasks[++next_id] = std::move(task);
  // The task is stored before the timer starts. SetTimer must be called on the thread that owns
  // the window, unlike the post in later().
  SetTimer(task_window(), next_id, milliseconds, nullptr);
}

// Every call into one of the shell's handlers goes through here, so that the
// shell can be caught doing what it must not inside one.
template <class Handler, class... Args>
HRESULT invoke(Handler* handler, Args... args) {
  // A count rather than a flag, because handlers nest: when one handler's work leads to another
  // being invoked on the same stack it reads 2, and falls back to 1 when the inner one returns.
  // The handler must not be null; event slots are tested by the callers, while completion handlers
  // are taken as given.
  ++g_handlers_on_stack;
  HRESULT result = handler->Invoke(args...);
  --g_handlers_on_stack;
  return result;
}

template <class Interface>
ComPtr<Interface> hold(Interface* object) {
  // Takes a reference of its own, so that a completion handler outlives the call that passed it in
  // and is still there when the deferred task runs.
  return ComPtr<Interface>(object);
}

// Lets go of a handler the shell gave us and counts what the shell still holds.
template <class Handler>
void let_go(ComPtr<Handler>& handler) {
  // Detach empties the slot without touching the count, and Release then returns how many
  // references remain. A handler held nowhere else adds 0; one still referenced twice adds 2. An
  // empty slot adds nothing, so letting go again is harmless to the sum.
  if (handler) g_record.handler_references_left += handler.Detach()->Release();
}

// Strings returned through COM are freed by the caller with CoTaskMemFree, so they have to come
// from CoTaskMemAlloc. The extra character is the terminator: "GET" takes 4 wchar_t, 8 bytes on
// Windows.
LPWSTR co_string(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  return copy;
}

// ---- COM objects with their own reference count, answering QueryInterface
// for IUnknown and the interfaces of their kind.

template <class Interface>
class Object : public Unimplemented<Interface> {
 public:
  // Each construction is matched by one destruction, so live_objects() shows what the shell or a
  // pending task still keeps alive. Copying is deleted, as a copy would bring its own reference
  // count and bypass this constructor's increment.
  Object() { ++g_live_objects; }
  virtual ~Object() { --g_live_objects; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // The out pointer is cleared before the IID is checked, so a refused query leaves null behind,
    // as COM requires.
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const auto& kinds = Unimplemented<Interface>::kInterfaces;
    // The same Interface pointer is returned for each accepted IID. That holds while the listed
    // kinds are bases of Interface along one inheritance chain; an unrelated interface would need
    // its own cast.
    if (iid != IID_IUnknown && std::none_of(std::begin(kinds), std::end(kinds),
                                            [&](const IID* kind) { return *kind == iid; }))
      return E_NOINTERFACE;
    this->AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because the member is gone once the object has deleted
    // itself.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // An object starts with the one reference that belongs to its creator; see make().
  std::atomic<ULONG> references_{1};
};

// The new object already counts one reference, so the pointer has to take that one over. Adding a
// second would keep the object from ever reaching zero.
template <class Kind, class... Args>
ComPtr<Kind> make(Args&&... args) {
  return shell::adopt(new Kind(std::forward<Args>(args)...));
}

class Request final : public Object<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_string(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = co_string(L"GET");
    return S_OK;
  }

 private:
  std::wstring uri_;
};

class Response final : public Object<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::wstring reason, std::wstring headers)
      : content_(content),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {}

  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    return content_.CopyTo(content);
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override {
    *reason = co_string(reason_);
    return S_OK;
  }

  // Collects the body from the stream's current position, which the reading moves on, so a second
  // call finds only what is left. A stream that fills the buffer delivers 10,000 bytes as 4096,
  // 4096 and 1808.
  ServedResponse read() const {
    ServedResponse served{status_, reason_, headers_, {}};
    if (!content_) return served;
    char buffer[4096];
    ULONG got = 0;
    // Success alone cannot end the loop: a stream at its end may still return a success code, with
    // zero bytes read.
    while (SUCCEEDED(content_->Read(buffer, sizeof buffer, &got)) && got > 0)
      served.body.append(buffer, got);
    return served;
  }

 private:
  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  std::wstring headers_;
};

class ResourceRequestedArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ResourceRequestedArgs(std::wstring uri) : request_(make<Request>(std::move(uri))) {}

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    return request_.CopyTo(request);
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    return response_.CopyTo(response);
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
  }

  // Gives nothing when the handler put no response, or put null. The downcast relies on the
  // response having come from Environment::CreateWebResourceResponse, which makes Response objects
  // and no other kind.
  std::optional<ServedResponse> answer() const {
    if (!response_) return std::nullopt;
    return static_cast<Response*>(response_.Get())->read();
  }

 private:
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};

class MessageReceivedArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageReceivedArgs(std::wstring source, std::wstring text)
      : source_(std::move(source)), text_(std::move(text)) {}

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = co_string(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    *text = co_string(text_);
    return S_OK;
  }

 private:
  std::wstring source_;
  std::wstring text_;
};

class NavigationStartingArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationStartingArgs(std::wstring uri) : uri_(std::move(uri)) {}

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_string(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }

  // Stays false when the handler never calls put_Cancel, so a navigation passes by default.
  bool cancelled() const { return cancel_; }

 private:
  std::wstring uri_;
  BOOL cancel_ = FALSE;
};

class NewWindowRequestedArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowRequestedArgs(std::wstring uri) : uri_(std::move(uri)) {}

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_string(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override {
    return new_window_.CopyTo(window);
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    new_window_ = window;
    return S_OK;
  }

  // The runtime opens a window of its own unless the handler took the request,
  // and the handler's window when it gave one.
  bool window_opens() const { return !handled_ || new_window_; }

 private:
  std::wstring uri_;
  BOOL handled_ = FALSE;
  ComPtr<ICoreWebView2> new_window_;
};

// Each setting of the kind BOOL is recorded by its property's name.
#define SLM_RECORDED_SETTING(Name)                         \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL on) override { \
    g_record.settings[#Name] = on;                         \
    return S_OK;                                           \
  }

// Accepts the settings and keeps their values in the record instead of in the object, so they can
// be read after the view is gone. A later put of the same property overwrites the earlier value.
class Settings final : public Object<ICoreWebView2Settings6> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    bool newer = iid == IID_ICoreWebView2Settings3 || iid == IID_ICoreWebView2Settings4 ||
                 iid == IID_ICoreWebView2Settings5 || iid == IID_ICoreWebView2Settings6;
    // With newer_settings off, interfaces 3 to 6 are refused as an older runtime would refuse
    // them, although the object implements them. This lets the shell's fallback be exercised.
    if (newer && !g_runtime.newer_settings) {
      if (object != nullptr) *object = nullptr;
      return E_NOINTERFACE;
    }
    return Object::QueryInterface(iid, object);
  }
  SLM_RECORDED_SETTING(IsScriptEnabled)
  SLM_RECORDED_SETTING(IsWebMessageEnabled)
  SLM_RECORDED_SETTING(AreDefaultScriptDialogsEnabled)
  SLM_RECORDED_SETTING(IsStatusBarEnabled)
  SLM_RECORDED_SETTING(AreDevToolsEnabled)
  SLM_RECORDED_SETTING(AreDefaultContextMenusEnabled)
  SLM_RECORDED_SETTING(AreHostObjectsAllowed)
  SLM_RECORDED_SETTING(IsZoomControlEnabled)
  SLM_RECORDED_SETTING(IsBuiltInErrorPageEnabled)
  SLM_RECORDED_SETTING(AreBrowserAcceleratorKeysEnabled)
  SLM_RECORDED_SETTING(IsPasswordAutosaveEnabled)
  SLM_RECORDED_SETTING(IsGeneralAutofillEnabled)
  SLM_RECORDED_SETTING(IsPinchZoomEnabled)
  SLM_RECORDED_SETTING(IsSwipeNavigationEnabled)
};

#undef SLM_RECORDED_SETTING

class ProcessFailedArgs final : public Object<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class ContentLoadingArgs final : public Object<ICoreWebView2ContentLoadingEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override {
    *error_page = FALSE;
    return S_OK;
  }
};

class NavigationCompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
    *success = TRUE;
    return S_OK;
  }
};

class KeyPressedArgs final : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  KeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key) : kind_(kind), key_(key) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
    *key = key_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  // Read by press_key() once the handler has returned; without a put_Handled the key counts as not
  // handled.
  bool handled() const { return handled_; }

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT key_;
  BOOL handled_ = FALSE;
};

// The environment's BrowserProcessExited handler, while one is added.
ComPtr<ICoreWebView2BrowserProcessExitedEventHandler> g_browser_exited;

// A filter as the runtime takes it: a trailing "*" matches any rest.
bool matches(const std::wstring& filter, const std::wstring& uri) {
  if (filter.ends_with(L'*')) return uri.starts_with(filter.substr(0, filter.size() - 1));
  return uri == filter;
}

// One object with two faces: the COM interface the shell calls, and the PageSide through which a
// test acts as the page. Each event has a single handler slot, filled by add_, emptied by remove_
// or close(), and invoked by the PageSide methods and load().
class WebView final : public Object<ICoreWebView2>, public PageSide {
 public:
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    return settings_.CopyTo(settings);
  }

  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    g_record.steps.push_back("script");
    g_record.script = script;
    // The script is recorded at once but its completion comes through the queue, so a shell that
    // navigates before the handler has run shows up in the order of the recorded steps.
    later([done = hold(done)]() mutable {
      invoke(done.Get(), S_OK, L"script-1");
      let_go(done);
    });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (closed_) return kClosed;
    g_record.steps.push_back("navigate");
    // Settings are copied at the first navigation only, before any load is queued. One that the
    // shell changes afterwards appears in settings but not in this copy.
    if (g_record.navigations.empty()) g_record.settings_at_first_navigation = g_record.settings;
    g_record.navigations.push_back(uri);
    load(uri);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Reload() override {
    if (closed_) return kClosed;
    ++g_record.reloads;
    // address_ is the last address the navigation guard let through, so a cancelled navigation
    // does not change what is reloaded. The reload passes the guard again and is counted in
    // reloads, not in navigations.
    load(address_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken* token) override {
    return keep(content_loading_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override {
    let_go(content_loading_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                          EventRegistrationToken* token) override {
    return keep(navigation_completed_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override {
    let_go(navigation_completed_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return keep(process_failed_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override {
    let_go(process_failed_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE
  add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                         EventRegistrationToken* token) override {
    g_record.steps.push_back("navigation starting");
    return keep(navigation_starting_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override {
    let_go(navigation_starting_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                              EventRegistrationToken* token) override {
    g_record.steps.push_back("frame navigation starting");
    return keep(frame_navigation_starting_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override {
    let_go(frame_navigation_starting_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                         EventRegistrationToken* token) override {
    g_record.steps.push_back("new window requested");
    return keep(new_window_requested_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override {
    let_go(new_window_requested_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    g_record.resource_filters.push_back(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                           EventRegistrationToken* token) override {
    return keep(resource_requested_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override {
    let_go(resource_requested_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                         EventRegistrationToken* token) override {
    return keep(message_received_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override {
    let_go(message_received_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
    // Both ends of the view's life refuse the message, and a refused message is neither recorded
    // nor passed to the page.
    if (closed_ || browser_ended_) return kClosed;
    // The calling thread's id is stored with the text, so a test can tell whether the shell
    // answered from the window's thread.
    g_record.answers.push_back({text, GetCurrentThreadId()});
    // The text is copied, since the caller's pointer need not outlive this call.
    later([text = std::wstring(text)] {
      if (g_page.on_answer) g_page.on_answer(text);
    });
    return S_OK;
  }

  std::optional<ServedResponse> request(const std::wstring& uri) override {
    // The handler is asked only for addresses that a registered filter matches; with no filter,
    // nothing reaches it, even if a handler was added.
    bool taken = std::any_of(g_record.resource_filters.begin(), g_record.resource_filters.end(),
                             [&](const std::wstring& filter) { return matches(filter, uri); });
    if (!taken || !resource_requested_) return std::nullopt;
    auto args = make<ResourceRequestedArgs>(uri);
    invoke(resource_requested_.Get(), this, args.Get());
    // The answer is read as soon as Invoke returns, so the handler has to put its response before
    // then.
    return args->answer();
  }

  void post(const std::wstring& source, const std::wstring& text) override {
    if (!message_received_) return;
    auto args = make<MessageReceivedArgs>(source, text);
    invoke(message_received_.Get(), this, args.Get());
  }

  bool navigate(const std::wstring& uri, bool in_frame) override {
    ComPtr<ICoreWebView2NavigationStartingEventHandler>& handler =
        in_frame ? frame_navigation_starting_ : navigation_starting_;
    // Without a guard in place the navigation is allowed.
    if (!handler) return true;
    auto args = make<NavigationStartingArgs>(uri);
    invoke(handler.Get(), this, args.Get());
    return !args->cancelled();
  }

  bool open_window(const std::wstring& uri) override {
    auto args = make<NewWindowRequestedArgs>(uri);
    if (new_window_requested_) invoke(new_window_requested_.Get(), this, args.Get());
    // With no handler the request stays unhandled, so the result is true: a window would open.
    return args->window_opens();
  }

  void reload() override { Reload(); }

  // The browser's end is told first through ProcessFailed; its processes
  // release the profile a good while later.
  void fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) override {
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      // Set before the shell hears of the failure, so a message it posts from inside its handler
      // is already refused.
      browser_ended_ = true;
      // The delayed task captures nothing of the view, which may be gone 700 ms later. It looks
      // for the exit handler only when it fires: one added in the meantime is called, and one
      // removed is not. The step is recorded either way.
      after(700, [] {
        g_record.steps.push_back("browser process exited");
        if (g_browser_exited) {
          ComPtr<ICoreWebView2BrowserProcessExitedEventHandler> handler = g_browser_exited;
          invoke(handler.Get(), nullptr, nullptr);
        }
      });
    }
    if (!process_failed_) return;
    // A copy keeps the handler alive through its own call, because the shell may close the
    // controller from inside it, and close() empties the slot.
    ComPtr<ICoreWebView2ProcessFailedEventHandler> handler = process_failed_;
    invoke(handler.Get(), this, make<ProcessFailedArgs>(kind).Get());
  }

  bool press_key(UINT key, bool with_alt) override {
    auto args = make<KeyPressedArgs>(with_alt ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN
                                              : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
                                     key);
    // The sender is null, as the view does not know its controller; a handler must take what it
    // needs from the arguments.
    if (key_pressed_) invoke(key_pressed_.Get(), nullptr, args.Get());
    return args->handled();
  }

  // The controller's AcceleratorKeyPressed, kept with the view it belongs to.
  HRESULT keep_key_handler(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                           EventRegistrationToken* token) {
    return keep(key_pressed_, handler, token);
  }

  // The controller was closed: the view lets go of the shell's handlers.
  void close() {
    // Set first, and never cleared: the shell may still hold the view after this, and loads
    // already queued check the flag before they do anything.
    closed_ = true;
    let_go(content_loading_);
    let_go(navigation_completed_);
    let_go(key_pressed_);
    let_go(process_failed_);
    let_go(resource_requested_);
    let_go(message_received_);
    let_go(navigation_starting_);
    let_go(frame_navigation_starting_);
    let_go(new_window_requested_);
  }

 private:
  // Keeps the shell's handler of one event; its token names the slot.
  template <class Handler>
  static HRESULT keep(ComPtr<Handler>& slot, Handler* handler, EventRegistrationToken* token) {
    // One handler per event: a second add replaces the first. The token holds the slot's address,
    // but the remove_ methods ignore it and empty the slot of their own event.
    slot = handler;
    token->value = reinterpret_cast<std::intptr_t>(std::addressof(slot));
    return S_OK;
  }

  // What the real view answers once it has been closed or its browser is gone.
  static constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

  // A navigation the shell asked for: once the guard lets it through, a new
  // document begins and the page loads.
  void load(std::wstring uri) {
    // The task holds a reference to the view, so the view outlives a controller closed while the
    // load is queued.
    later([self = ComPtr<WebView>(this), uri = std::move(uri)] {
      // The state is tested when the task runs, not when the load was asked for, since the view
      // may have been closed or its browser ended in between. A navigation the guard cancels stops
      // here too, before address_ changes.
      if (self->closed_ || self->browser_ended_ || !self->navigate(uri, false)) return;
      self->address_ = uri;
      if (self->content_loading_)
        invoke(self->content_loading_.Get(), self.Get(), make<ContentLoadingArgs>().Get());
      // Tested after the ContentLoading handler has returned, as that handler may have closed the
      // view and emptied this slot.
      if (self->navigation_completed_) {
        // Copied before the shell's handler runs, so what the shell shows in reaction to the first
        // completion is not in it. Later loads leave the copy alone.
        if (!g_record.visibility_at_first_completion)
          g_record.visibility_at_first_completion = g_record.visibility;
        invoke(self->navigation_completed_.Get(), self.Get(),
               make<NavigationCompletedArgs>().Get());
      }
      if (g_page.on_load) g_page.on_load(*self.Get());
    });
  }

  ComPtr<Settings> settings_ = make<Settings>();
  ComPtr<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  ComPtr<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
  ComPtr<ICoreWebView2AcceleratorKeyPressedEventHandler> key_pressed_;
  ComPtr<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> resource_requested_;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> message_received_;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting_;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  std::wstring address_;
  bool closed_ = false;
  bool browser_ended_ = false;
};

class Controller final : public Object<ICoreWebView2Controller4> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    bool newer = iid == IID_ICoreWebView2Controller3 || iid == IID_ICoreWebView2Controller4;
    // put_AllowExternalDrop belongs to Controller4, so refusing 3 and 4 puts it out of the shell's
    // reach, as on a runtime without it.
    if (newer && !g_runtime.external_drop_setting) {
      if (object != nullptr) *object = nullptr;
      return E_NOINTERFACE;
    }
    return Object::QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    if (!view_) return E_FAIL;  // closed
    return view_.CopyTo(view);
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    g_record.bounds = bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    *bounds = g_record.bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override {
    ++g_record.focus_moves;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    // Appended rather than overwritten: hiding and then showing leaves FALSE, TRUE in the record.
    g_record.visibility.push_back(visible);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) override {
    g_record.zoom = zoom;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override {
    return view_ ? view_->keep_key_handler(handler, token) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override {
    g_record.background = colour;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allowed) override {
    g_record.external_drop_allowed = allowed;
    return S_OK;
  }
  // The view is told to drop its handlers before the controller's reference goes, because the
  // shell may hold the view longer. Afterwards get_CoreWebView2 and add_AcceleratorKeyPressed
  // return E_FAIL; closing again only sets the flag once more.
  HRESULT STDMETHODCALLTYPE Close() override {
    g_record.controller_closed = true;
    if (view_) view_->close();
    view_.Reset();
    return S_OK;
  }

 private:
  ComPtr<WebView> view_ = make<WebView>();
};

class Environment final : public Object<ICoreWebView2Environment5> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    bool newer = iid == IID_ICoreWebView2Environment2 || iid == IID_ICoreWebView2Environment3 ||
                 iid == IID_ICoreWebView2Environment4 || iid == IID_ICoreWebView2Environment5;
    if (newer && !g_runtime.browser_exit_event) {
      if (object != nullptr) *object = nullptr;
      return E_NOINTERFACE;
    }
    return Object::QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE
  add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                           EventRegistrationToken* token) override {
    // The handler is kept outside the environment, so the exit event can still arrive after the
    // environment was released. There is one slot for all environments, hence the constant token,
    // and a later add replaces the earlier handler.
    g_browser_exited = handler;
    token->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken) override {
    let_go(g_browser_exited);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    g_record.steps.push_back("controller");
    g_record.parent = parent;
    later([done = hold(done)]() mutable {
      // Counted down when the task runs, not at the request. With failed_controllers at 1, the
      // first attempt gets creation_error and a null controller, and the second succeeds.
      if (g_runtime.failed_controllers > 0) {
        --g_runtime.failed_controllers;
        invoke(done.Get(), g_runtime.creation_error, nullptr);
      } else {
        // The temporary's reference lasts until Invoke returns, so a handler that wants to keep
        // the controller must add its own.
        invoke(done.Get(), S_OK, make<Controller>().Get());
      }
      let_go(done);
    });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    // A negative count means no limit, as it is neither refused nor lowered. A count of 2 gives
    // two responses, then E_OUTOFMEMORY for each further one.
    if (responses_left_ == 0) return E_OUTOFMEMORY;
    if (responses_left_ > 0) --responses_left_;
    *response = make<Response>(content, status, reason, headers).Detach();
    return S_OK;
  }

 private:
  // Read once, when the environment is made, so each new environment starts with the full
  // allowance.
  int responses_left_ = g_runtime.responses;
};

}  // namespace

// Starts a fresh record and installs the page and the runtime's behaviour. Queued tasks, timers
// and the browser-exit handler are left as they are; discard_pending() clears those, and is called
// first if they must not run into the new record.
void reset(Page page, Runtime runtime) {
  g_record = {};
  g_page = std::move(page);
  g_runtime = runtime;
}

const Record& record() {
  return g_record;
}

int handlers_on_stack() {
  return g_handlers_on_stack;
}

// Drops waiting work without running it, on the window's thread, since PeekMessageW sees just the
// calling thread's queue. Deleting a task releases the references it captured. The exit handler
// goes through let_go(), so its leftover references are added to the current record, and a reset()
// before this call would count them in the next one.
void discard_pending() {
  for (const auto& [id, task] : g_timed_tasks) KillTimer(task_window(), id);
  g_timed_tasks.clear();
  let_go(g_browser_exited);
  MSG message;
  while (PeekMessageW(&message, task_window(), kRunTask, kRunTask, PM_REMOVE))
    delete reinterpret_cast<Task*>(message.lParam);
}

// An open controller accounts for three objects, itself, its view and the view's settings, and an
// environment for one more. Pending tasks hold views too, so discard_pending() comes before a
// check for leaks.
int live_objects() {
  return g_live_objects;
}

}  // namespace slm::stand_in

namespace slm::shell {

// Defined in the shell's namespace, so a caller of shell::create_webview_environment linked with
// this file lands here. The success returned covers the request alone; the outcome reaches the
// completion handler through the queue.
HRESULT create_webview_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  using namespace stand_in;
  g_record.steps.push_back("environment");
  g_record.environment_times.push_back(GetTickCount());
  // Runs inside the shell's call, before the folder is recorded and before the completion is
  // queued, so the callback can still change what the record's reader sees as this attempt's
  // circumstances.
  if (g_page.on_environment) g_page.on_environment();
  g_record.user_data_folder = user_data_folder;
  later([done = hold(done)]() mutable {
    // With failed_environments at 2, two attempts receive creation_error and a null environment,
    // and the third receives a real object. The shell has to ask again for each try.
    if (g_runtime.failed_environments > 0) {
      --g_runtime.failed_environments;
      invoke(done.Get(), g_runtime.creation_error, nullptr);
    } else {
      invoke(done.Get(), S_OK, make<Environment>().Get());
    }
    let_go(done);
  });
  return S_OK;
}

}  // namespace slm::shell
