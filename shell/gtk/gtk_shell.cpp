// The shell on GTK 3 + WebKitGTK: the window, the page served from the asset
// bundle through a custom scheme, the bridge through a script message handler
// that answers with a promise, and the GTK run loop.
#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <string>

#include "common/config.h"
#include "shell/bridge.h"
#include "shell/gtk/window_icon.h"
#include "shell/shell.h"

namespace slm::shell {

namespace {

constexpr char kScheme[] = "slm";
constexpr char kMessageHandler[] = "slm";
#ifdef SLM_AUTOMATION
constexpr char kAutomationName[] = "salt-marsh-setup";
#endif

struct PressOnView {
  bool down = false;
  int x_root = 0;
  int y_root = 0;
  guint32 time = 0;
};

struct Shell {
  Application app;
  std::string key;
  std::string script;
  std::string origin;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  PressOnView press;
  // Counts the documents the view has shown; an answer goes only to the one
  // that asked.
  std::uint64_t document = 0;
};

// Owned by the window thread; set once before the run loop starts.
Shell* g_shell = nullptr;
std::atomic<bool> g_loop_running{false};

[[noreturn]] void fail_fast(const std::string& message) {
  std::cerr << message << std::endl;
  std::abort();
}

std::string make_bridge_key() {
  KeyBytes bytes;
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    fail_fast(std::string("cannot make the bridge key: ") + std::strerror(errno));
  return bridge_key_from(bytes);
}

std::string profile_folder() {
  return std::string(g_get_user_data_dir()) + "/" + std::string(config::kIdentifier);
}

void create_profile_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
    fail_fast("Failed to setup app: cannot create the profile folder " + path + ": " +
              std::strerror(errno));
}

void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedFile> file = g_shell->app.serve_file(path != nullptr ? path : "");
  if (!file) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytes* bytes = g_bytes_new(file->body.data(), file->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(file->body.size()),
                                   file->content_type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// One answer on its way from any thread to the page.
struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::uint64_t document;
  std::string text;
};

gboolean deliver_answer(gpointer data) {
  auto* answer = static_cast<PendingAnswer*>(data);
  if (answer->document != g_shell->document) return G_SOURCE_REMOVE;  // its page is gone
  JSCValue* value = jsc_value_new_string(answer->context, answer->text.c_str());
  webkit_script_message_reply_return_value(answer->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

void free_answer(gpointer data) {
  auto* answer = static_cast<PendingAnswer*>(data);
  webkit_script_message_reply_unref(answer->reply);
  g_object_unref(answer->context);
  delete answer;
}

// Takes the reply along; the first call answers, on the window thread. The
// answer goes as an idle source of the default context, which only the run
// loop dispatches: once the loop has ended (the window closed while a job ran)
// it is dropped. g_main_context_invoke would instead call WebKit right on the
// job's thread whenever no loop owns the context.
Responder responder_for(WebKitScriptMessageReply* reply, JSCContext* context,
                        const BridgeMessage& call) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  auto once = std::make_shared<std::atomic<bool>>(false);
  return [reply, context, id = call.id, token = call.document, document = g_shell->document,
          once](CallAnswer answer) {
    if (once->exchange(true)) return;
    auto* pending = new PendingAnswer{reply, context, document, answer_text(id, token, answer)};
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver_answer, pending, free_answer);
  };
}

void start_window_move() {
  const PressOnView& press = g_shell->press;
  if (!press.down) return;  // the button is up again: no move to start
  gtk_window_begin_move_drag(GTK_WINDOW(g_shell->window), 1, press.x_root, press.y_root,
                             press.time);
}

gboolean receive_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer) {
  if (!jsc_value_is_string(value)) return FALSE;
  char* text = jsc_value_to_string(value);
  std::optional<BridgeMessage> message = read_bridge_message(text, g_shell->key);
  g_free(text);
  if (!message) return FALSE;  // not this run's bridge: dropped unanswered
  if (message->kind == BridgeMessage::Kind::drag) {
    start_window_move();
    return FALSE;
  }
  Responder respond = responder_for(reply, jsc_value_get_context(value), *message);
  const char* uri = webkit_web_view_get_uri(g_shell->view);
  if (uri == nullptr || !is_own_origin(uri, g_shell->origin)) {
    respond(CallAnswer::reject(not_allowed_text(message->command)));
    return TRUE;
  }
  g_shell->app.on_call(message->command, message->args, std::move(respond));
  return TRUE;
}

// The pointer's back and forward buttons would leave the page.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

gboolean remember_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == kBackButton || event->button == kForwardButton) return TRUE;
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
    g_shell->press = {true, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                      event->time};
  return FALSE;
}

gboolean forget_press(GtkWidget*, GdkEventButton* event, gpointer) {
  if (event->button == 1) g_shell->press.down = false;
  return FALSE;
}

WebKitWebContext* make_web_context(const std::string& profile) {
  std::string cache = profile + "/cache";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", profile.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(context, kScheme, serve_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  return context;
}

WebKitUserContentManager* make_content_manager() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(
      g_shell->script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-with-reply-received::slm",
                   G_CALLBACK(receive_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager,
                                                                          kMessageHandler, nullptr);
  return manager;
}

// Keys a browser gives to reloading and to going back or forward; the page
// keeps every other key, copying, pasting and editing included.
bool is_browser_key(const GdkEventKey* event) {
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  switch (event->keyval) {
    case GDK_KEY_F5:
    case GDK_KEY_Refresh:
    case GDK_KEY_Reload:
    case GDK_KEY_Back:
    case GDK_KEY_Forward:
      return true;
    case GDK_KEY_r:
    case GDK_KEY_R:
      return (modifiers & GDK_CONTROL_MASK) != 0;
    case GDK_KEY_Left:
    case GDK_KEY_Right:
    case GDK_KEY_KP_Left:
    case GDK_KEY_KP_Right:
      return modifiers == GDK_MOD1_MASK;  // Alt alone
    default:
      return false;
  }
}

// The window sees a key before the web view that has the focus.
gboolean hold_browser_keys(GtkWidget*, GdkEventKey* event, gpointer) {
  return is_browser_key(event) ? TRUE : FALSE;
}

GtkWidget* make_window() {
  const config::WindowDefinition& def = config::kMainWindow;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(def.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), def.width, def.height);
  gtk_widget_set_size_request(window, def.width, def.height);
  gtk_window_set_resizable(GTK_WINDOW(window), def.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), def.decorations);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), def.skip_taskbar);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NORMAL);
  if (GdkPixbuf* icon = load_window_icon()) {
    gtk_window_set_icon(GTK_WINDOW(window), icon);
    g_object_unref(icon);
  }
  g_signal_connect(window, "key-press-event", G_CALLBACK(hold_browser_keys), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

#ifdef SLM_AUTOMATION
// Test builds only: lets WebKitWebDriver drive the window's own web view.
WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer) { return g_shell->view; }

void accept_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kAutomationName);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), nullptr);
}

void allow_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(accept_automation), nullptr);
}
constexpr bool kControlledByAutomation = true;
#else
void allow_automation(WebKitWebContext*) {}
constexpr bool kControlledByAutomation = false;
#endif

// The web view shows only the page's own origin: a navigation elsewhere, of the
// view or of a frame, the page's own or one it did not ask for (a dropped file
// or link), is ignored, and no new window is ever opened.
gboolean keep_own_page(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own rules
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && is_own_origin(uri, g_shell->origin)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A new document is committed: answers to the calls of the one before go
// nowhere.
void count_document(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) ++g_shell->document;
}

// The browser's own menu (Back, Reload, Save, Inspect) is no part of the page.
gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
  return TRUE;
}

WebKitWebView* make_web_view(WebKitWebContext* context, WebKitUserContentManager* manager) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
      "is-controlled-by-automation", kControlledByAutomation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  const config::Rgba& bg = config::kMainWindow.background;
  GdkRGBA colour{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, bg.alpha / 255.0};
  webkit_web_view_set_background_color(view, &colour);
  g_signal_connect(view, "button-press-event", G_CALLBACK(remember_press), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(forget_press), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_own_page), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(count_document), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
  // Nothing answers "create" or "close": no second view is ever made, and the
  // page may not close the window (only `quit` and the system's close end the
  // program).
  return view;
}

// Runs once the run loop is ready: the window `main` on the page.
gboolean create_main_window(gpointer) {
  std::string profile = profile_folder();
  create_profile_folder(profile);
  WebKitWebContext* context = make_web_context(profile);
  allow_automation(context);
  WebKitUserContentManager* manager = make_content_manager();
  g_shell->view = make_web_view(context, manager);
  g_object_unref(context);
  g_object_unref(manager);

  g_shell->window = make_window();
  gtk_container_add(GTK_CONTAINER(g_shell->window), GTK_WIDGET(g_shell->view));
  std::string page = g_shell->origin + "/" + std::string(config::kMainWindow.page);
  webkit_web_view_load_uri(g_shell->view, page.c_str());
  gtk_widget_show_all(g_shell->window);
  gtk_window_present(GTK_WINDOW(g_shell->window));
  return G_SOURCE_REMOVE;
}

gboolean quit_loop(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int run(Application app) {
  static Shell shell;
  shell.key = make_bridge_key();
  shell.script = bridge_script(shell.key, Transport::webkit_reply);
  shell.app = std::move(app);
  shell.origin = std::string(kScheme) + "://" + std::string(config::kOriginHost);
  g_shell = &shell;

  if (!gtk_init_check(nullptr, nullptr))
    fail_fast("error while running installer: cannot open the display");
  g_idle_add(create_main_window, nullptr);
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
