#pragma once
// The window of the page on GTK 3 + WebKitGTK, made by the shell and by the
// bare window the benchmarks measure it against (bench/bare_window.cpp), so
// that both are one window: the product's title, size and icon, a web view
// of the page's own origin served through a custom scheme, the bridge's
// start-up script and message handler, and the browser's own keys, menu and
// navigations held back. What each serves and how it answers the bridge's
// messages is its own.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace slm::shell {

// What a window of the page is made with.
struct PageWindowParts {
  // The web view's data folder; its cache goes into "cache" inside it.
  std::string profile;
  // The bridge's start-up script, run in the top frame before the page's own.
  std::string script;
  // Answers the requests of the page's scheme.
  WebKitURISchemeRequestCallback serve;
  // Takes the bridge's messages ("script-message-with-reply-received"); TRUE
  // when it keeps the reply to answer.
  gboolean (*receive)(WebKitUserContentManager* manager, JSCValue* message,
                      WebKitScriptMessageReply* reply, gpointer data);
};

struct PageWindow {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

// The page's own origin, "slm://" and config::kOriginHost: the only one the
// view shows.
const std::string& page_origin();

// Makes the window and its web view, neither loaded nor shown. The run loop
// ends when the window is destroyed. In a build with SLM_AUTOMATION,
// WebKitWebDriver may drive the view.
PageWindow make_page_window(const PageWindowParts& parts);

// Loads the page into the view and shows the window in front; also after its
// process ended.
void open_page(const PageWindow& page);

// Puts `script` in place of the bridge's start-up script for the documents the
// view loads from now on.
void set_page_script(const PageWindow& page, const std::string& script);

}  // namespace slm::shell
