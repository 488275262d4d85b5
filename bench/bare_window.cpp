// slm-bench-bare-window: the least a WebKitGTK window needs to show the setup
// page and answer its calls, the baseline of the program's start-up and bridge
// figures. Same window, same page bytes (held uncompressed), same custom
// scheme and start-up script; each message is answered at once from a fixed
// table, on the thread that received it: no key or origin check, no
// dispatcher, no hand-over between threads. Built with SLM_AUTOMATION it lets
// WebKitWebDriver drive its web view, as the program's test builds do.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/raw_page.h"
#include "common/config.h"
#include "shell/bridge.h"

namespace {

constexpr char kScheme[] = "slm";

WebKitWebView* g_view = nullptr;

void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<slm::bench::RawPageFile> file =
      slm::bench::raw_page_file(path != nullptr ? path : "");
  if (!file) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream =
      g_memory_input_stream_new_from_data(file->body.data(), file->body.size(), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(file->body.size()),
                                   file->content_type);
  g_object_unref(stream);
}

// The answers the program gives on a machine without an earlier installation.
nlohmann::json fixed_answer(const std::string& command) {
  if (command == "app_version") return "0.18.0";
  if (command == "default_dir") return "/opt/salt marsh";
  return nullptr;
}

gboolean receive_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer) {
  char* text = jsc_value_to_string(value);
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  if (!message.is_object() || !message.contains("cmd")) return FALSE;
  const nlohmann::json answer = {{"id", message.value("id", 0)},
                                 {"ok", fixed_answer(message.value("cmd", ""))}};
  JSCValue* answer_value =
      jsc_value_new_string(jsc_value_get_context(value), answer.dump().c_str());
  webkit_script_message_reply_return_value(reply, answer_value);
  g_object_unref(answer_value);
  return TRUE;
}

WebKitWebContext* make_web_context() {
  const std::string profile = std::string(g_get_user_data_dir()) + "/slm-bench-bare-window";
  const std::string cache = profile + "/cache";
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

WebKitUserContentManager* make_content_manager(const std::string& script_text) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-with-reply-received::slm", G_CALLBACK(receive_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "slm", nullptr);
  return manager;
}

#ifdef SLM_AUTOMATION
WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer) {
  return g_view;
}

void accept_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "salt-marsh-setup");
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

GtkWidget* make_window() {
  const slm::config::WindowDefinition& def = slm::config::kMainWindow;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(def.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), def.width, def.height);
  gtk_widget_set_size_request(window, def.width, def.height);
  gtk_window_set_resizable(GTK_WINDOW(window), def.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), def.decorations);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

gboolean open_window(gpointer script) {
  WebKitWebContext* context = make_web_context();
  allow_automation(context);
  WebKitUserContentManager* manager =
      make_content_manager(*static_cast<const std::string*>(script));
  g_view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                   "is-controlled-by-automation", kControlledByAutomation, nullptr));
  g_object_unref(context);
  g_object_unref(manager);
  const slm::config::Rgba& bg = slm::config::kMainWindow.background;
  GdkRGBA colour{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, bg.alpha / 255.0};
  webkit_web_view_set_background_color(g_view, &colour);

  GtkWidget* window = make_window();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
  const std::string page = std::string(kScheme) + "://" + std::string(slm::config::kOriginHost) +
                           "/" + std::string(slm::config::kMainWindow.page);
  webkit_web_view_load_uri(g_view, page.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  static const std::string script = slm::shell::bridge_script("00000000000000000000000000000000",
                                                              slm::shell::Transport::webkit_reply);
  if (!gtk_init_check(nullptr, nullptr)) {
    g_printerr("slm-bench-bare-window: cannot open the display\n");
    return 1;
  }
  g_idle_add(open_window, const_cast<std::string*>(&script));
  gtk_main();
  return 0;
}
