// slm-bench-bare-window: the least the program's window needs to show the
// setup page and answer its calls, the baseline of the program's start-up and
// bridge figures. The window and its web view are the GTK shell's own
// (shell/gtk/page_window.h), with the same custom scheme and start-up script;
// only the page bytes are held uncompressed, and each message is answered at
// once from a fixed table, on the thread that received it: no key or origin
// check, no dispatcher, no hand-over between threads. Linked with the
// automation build of the window, it lets WebKitWebDriver drive its web view,
// as the program's test builds do.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/raw_page.h"
#include "shell/bridge.h"
#include "shell/gtk/page_window.h"

namespace {

void serve_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<slm::bench::RawPageFile> file =
      slm::bench::raw_page_file(path != nullptr ? path : "");
  if (!file) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  g_autoptr(GInputStream) stream =
      g_memory_input_stream_new_from_data(file->body.data(), file->body.size(), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(file->body.size()),
                                   file->content_type);
}

// The answers the program gives on a machine without an earlier installation.
nlohmann::json fixed_answer(const std::string& command) {
  if (command == "app_version") return "0.18.0";
  if (command == "default_dir") return "/opt/salt marsh";
  return nullptr;
}

gboolean receive_message(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer) {
  g_autofree char* text = jsc_value_to_string(value);
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("cmd")) return FALSE;
  const nlohmann::json answer = {{"id", message.value("id", 0)},
                                 {"ok", fixed_answer(message.value("cmd", ""))}};
  g_autoptr(JSCValue) answer_value =
      jsc_value_new_string(jsc_value_get_context(value), answer.dump().c_str());
  webkit_script_message_reply_return_value(reply, answer_value);
  return TRUE;
}

gboolean open_window(gpointer) {
  const slm::shell::PageWindow page = slm::shell::make_page_window({
      .profile = std::string(g_get_user_data_dir()) + "/slm-bench-bare-window",
      .script = slm::shell::bridge_script("00000000000000000000000000000000",
                                          slm::shell::Transport::webkit_reply),
      .serve = serve_request,
      .receive = receive_message,
  });
  slm::shell::open_page(page);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) {
    g_printerr("slm-bench-bare-window: cannot open the display\n");
    return 1;
  }
  g_idle_add(open_window, nullptr);
  gtk_main();
  return 0;
}
