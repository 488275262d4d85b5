// The shell on GTK 3 + WebKitGTK: the window of the page (page_window.h), the
// bridge through a script message handler that answers with a promise, along
// the shell's page-call route (shell/page_call_route.h), and the GTK run loop.
// When the page's process keeps ending or the page does not load, the native
// setup window (native_window.h) takes the page window's place.
#include <gtk/gtk.h>
#include <sys/random.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/native_path.h"
#include "base/result.h"
#include "common/config.h"
#include "shell/bridge.h"
#include "shell/fatal.h"
#include "shell/gtk/native_window.h"
#include "shell/gtk/page_window.h"
#include "shell/page_call_route.h"
#include "shell/shell.h"
#include "shell/shell_start.h"
#include "shell/webview_rules/webview_recovery.h"

namespace slm::shell {

namespace {

struct PressOnView {
  bool down = false;
  int x_root = 0;
  int y_root = 0;
  guint32 time = 0;
};

struct Shell {
  FileServer serve_file;
  std::string key;
  std::optional<PageCallRoute> route;
  PageWindow page;
  PressOnView press;
  RecoveryRules recovery;
  bool native = false;  // the native window has taken the page window's place
};

// Owned by the window thread; set once before the run loop starts.
Shell* g_shell = nullptr;
std::atomic<bool> g_loop_running{false};

Result<void, std::string> random_bytes(KeyBytes& bytes) {
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    return unexpected(std::string(std::strerror(errno)));
  return {};
}

// In the person's data folder, with the folders above it made as needed.
Result<NativePath, FolderFailure> make_profile_folder_in_data(const NativePath& name) {
  const NativePath folder = NativePath(g_get_user_data_dir()) / name;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return unexpected(FolderFailure{folder.native(), std::strerror(errno)});
  return folder;
}

constexpr StartHooks kStartHooks{.random_bytes = random_bytes,
                                 .make_profile_folder = make_profile_folder_in_data};

#ifdef SLM_PAGE_UNSERVED
// Test builds only: the page's own file is never served, so that it never loads.
bool served(const std::string& path) {
  return path != "/" + std::string(config::kMainWindow.page);
}
#else
bool served(const std::string&) {
  return true;
}
#endif

void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* asked = webkit_uri_scheme_request_get_path(request);
  const std::string path = asked != nullptr ? asked : "";
  std::optional<ServedFile> file =
      served(path) ? g_shell->serve_file(path) : std::optional<ServedFile>();
  if (!file) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  g_autoptr(GBytes) bytes = g_bytes_new(file->body.data(), file->body.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(file->body.size()),
                                   file->content_type.c_str());
}

// The promise of one call of the page, kept until its answer settles it. It
// holds a reference to each, given up through GLib's and WebKit's own unref
// (g_autoptr is for locals only).
class PageReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : context_(static_cast<JSCContext*>(g_object_ref(context)), g_object_unref),
        reply_(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref) {}

  void settle(const std::string& json_text) const {
    g_autoptr(JSCValue) value = jsc_value_new_string(context_.get(), json_text.c_str());
    webkit_script_message_reply_return_value(reply_.get(), value);
  }

 private:
  std::unique_ptr<JSCContext, void (*)(gpointer)> context_;
  std::unique_ptr<WebKitScriptMessageReply, void (*)(WebKitScriptMessageReply*)> reply_;
};

gboolean run_window_task(gpointer task) {
  (*static_cast<WindowTask*>(task))();
  return G_SOURCE_REMOVE;
}

void free_window_task(gpointer task) {
  delete static_cast<WindowTask*>(task);
}

// The task goes as an idle source of the default context, which only the run
// loop dispatches: once the loop has ended (the window closed while a job ran)
// it is dropped. g_main_context_invoke would instead call WebKit right on the
// job's thread whenever no loop owns the context.
void post_idle_task(WindowTask task) {
  auto owned = std::make_unique<WindowTask>(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_window_task, owned.release(), free_window_task);
}

void start_window_move() {
  const PressOnView& press = g_shell->press;
  if (!press.down) return;  // the button is up again: no move to start
  gtk_window_begin_move_drag(GTK_WINDOW(g_shell->page.window), 1, press.x_root, press.y_root,
                             press.time);
}

// The page that posted a message to the view's handler: the view's address
// stands for its own, and a call's answer settles the promise of the post,
// whose reply is kept until then.
class ViewMessageSender final : public MessageSender {
 public:
  ViewMessageSender(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(reply), context_(context) {}

  std::string address() const override {
    const char* uri = webkit_web_view_get_uri(g_shell->page.view);
    return std::string(uri != nullptr ? uri : "");
  }
  AnswerSink answer_sink() const override {
    auto reply = std::make_shared<PageReply>(reply_, context_);
    return [reply](const std::string& json_text) { reply->settle(json_text); };
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean receive_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer) {
  if (!jsc_value_is_string(value)) return FALSE;
  g_autofree char* text = jsc_value_to_string(value);
  Routed routed =
      g_shell->route->receive(text, ViewMessageSender(reply, jsc_value_get_context(value)));
  return answered(routed) ? TRUE : FALSE;
}

gboolean remember_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
    g_shell->press = {true, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                      event->time};
  return FALSE;
}

gboolean forget_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == 1) g_shell->press.down = false;
  return FALSE;
}

// A new document is committed: answers to the calls of the one before go
// nowhere.
void count_document(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) g_shell->route->document_began();
}

// The page's window gives way to the native one, which takes over an install
// the page started. Run from the run loop, never inside a signal of the view.
void show_native_window(std::string reason) {
  if (g_shell->native) return;
  g_shell->native = true;
  std::optional<std::string> running = g_shell->route->install_running();
  g_shell->route->document_began();  // the page's answers go nowhere now
  g_signal_handlers_disconnect_by_func(g_shell->page.window,
                                       reinterpret_cast<gpointer>(gtk_main_quit), nullptr);
  gtk_widget_destroy(g_shell->page.window);
  g_shell->page = {};
  open_native_window(g_shell->route->handler_without_page(), post_idle_task, std::move(reason),
                     std::move(running));
}

void give_way_to_native_window(std::string reason) {
  post_idle_task([reason = std::move(reason)] { show_native_window(reason); });
}

// The page's process ended: the page is opened again, told of an install that
// still runs, unless its process ended a moment ago already.
void page_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
  if (g_shell->native) return;
  // The page is gone with its process: an answer from now on is kept for the
  // page or window that comes next (an install's outcome) or dropped.
  g_shell->route->document_began();
  Recovery next = g_shell->recovery.after_process_failure(ProcessFailure::page_process_ended,
                                                          RecoveryRules::Clock::now());
  if (next != Recovery::reload_page) {
    give_way_to_native_window("the page's process kept ending");
    return;
  }
  post_idle_task([] {
    if (g_shell->native) return;
    set_page_script(g_shell->page, bridge_script(g_shell->key, Transport::webkit_reply,
                                                 g_shell->route->install_running()));
    open_page(g_shell->page);
  });
}

// The page did not load. A load that was cancelled or that the view itself
// turned away (a navigation elsewhere, a new load in its place) is no failure.
gboolean page_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      uri == nullptr || !is_own_origin(uri, page_origin()))
    return FALSE;
  give_way_to_native_window(std::string("the page did not load: ") + error->message);
  return TRUE;
}

// A close request while an install runs is refused, as the page's own close
// control is.
gboolean close_requested(GtkWidget*, GdkEvent*, gpointer) {
  return g_shell->route->install_running() ? TRUE : FALSE;
}

// Runs once the run loop is ready: the window, showing the page.
gboolean open_window(gpointer) {
  g_shell->page = make_page_window({.profile = make_profile_folder(kStartHooks).native(),
                                    .script = bridge_script(g_shell->key, Transport::webkit_reply),
                                    .serve = serve_request,
                                    .receive = receive_message});
  WebKitWebView* view = g_shell->page.view;
  g_signal_connect(view, "button-press-event", G_CALLBACK(remember_press), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(forget_press), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(count_document), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(page_process_ended), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(page_load_failed), nullptr);
  g_signal_connect(g_shell->page.window, "delete-event", G_CALLBACK(close_requested), nullptr);
  open_page(g_shell->page);
  return G_SOURCE_REMOVE;
}

gboolean quit_loop(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int run(Application app) {
  // Nothing is looked up in the folder the program was started from, which
  // may be one that others can write: a program or file named without a
  // folder, by the program or a library on its behalf.
  if (::chdir("/") != 0)
    fail_fast(setup_failure(std::string("cannot leave the start folder: ") + std::strerror(errno)));
  static Shell shell;
  shell.key = make_bridge_key(kStartHooks);
  shell.serve_file = std::move(app.serve_file);
  shell.route.emplace(
      shell.key, page_origin(), std::move(app.on_call),
      RouteHooks{.post_to_window_thread = post_idle_task, .start_drag = start_window_move});
  g_shell = &shell;

  if (!gtk_init_check(nullptr, nullptr)) fail_fast(run_failure("cannot open the display"));
  g_idle_add(open_window, nullptr);
  g_loop_running = true;
  gtk_main();
  g_loop_running = false;
  return 0;
}

void request_exit() {
  if (g_loop_running) {
    g_idle_add(quit_loop, nullptr);
    return;
  }
  std::exit(0);
}

}  // namespace slm::shell
