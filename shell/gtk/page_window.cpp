/*
 * Builds a GTK window around one WebKit view and keeps that view on a single origin.
 * make_page_window joins a web context, which serves the custom scheme, and a content manager,
 * which carries the start-up script and the message handler, into a view, then puts the view in
 * the window; open_page must follow to load and show it. From then on signal handlers hold back
 * keys, pointer buttons, the context menu and foreign navigations before WebKit acts on them.
 */
#include "shell/gtk/page_window.h"

#include "common/config.h"
#include "shell/bridge.h"
#include "shell/gtk/window_icon.h"

namespace slm::shell {

namespace {

constexpr char kScheme[] = "slm";
constexpr char kMessageHandler[] = "slm";

WebKitWebContext* make_web_context(const PageWindowParts& parts) {
  std::string cache = parts.profile + "/cache";
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", parts.profile.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_register_uri_scheme(context, kScheme, parts.serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // WebKit treats a custom scheme as neither secure nor open to CORS requests until it is
  // registered so; the page would otherwise be denied features kept for secure contexts.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  return context;
}

void add_script(WebKitUserContentManager* manager, const std::string& text) {
  // The two null lists put no limit on addresses, so the script runs in every top-frame document
  // but in no subframe.
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

WebKitUserContentManager* make_content_manager(const PageWindowParts& parts) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  add_script(manager, parts.script);
  // Connected before the handler is registered, so that no message can arrive with nobody
  // listening. The part after "::" must equal kMessageHandler, or the signal is not raised for it.
  g_signal_connect(manager, "script-message-with-reply-received::slm", G_CALLBACK(parts.receive),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kMessageHandler,
                                                                         nullptr);
  return manager;
}

// Keys a browser gives to reloading and to going back or forward; the page
// keeps every other key, copying, pasting and editing included.
bool is_browser_key(const GdkEventKey* event) {
  // The mask drops lock states such as Caps Lock, so Alt+Left still equals GDK_MOD1_MASK with it
  // on. Ctrl+Shift+R is held too, since only the Control bit is tested, while Alt+Shift+Left goes
  // to the page.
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

// The pointer's back and forward buttons would leave the page.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

gboolean hold_browser_buttons(GtkWidget*, GdkEventButton* event, gpointer) {
  return event->button == kBackButton || event->button == kForwardButton ? TRUE : FALSE;
}

GtkWidget* make_window() {
  const config::WindowDefinition& def = config::kMainWindow;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(config::kProductName).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), def.width, def.height);
  // A window that cannot be resized takes its size from this request and not from the default
  // size; for one that can, this is the smallest size.
  gtk_widget_set_size_request(window, def.width, def.height);
  gtk_window_set_resizable(GTK_WINDOW(window), def.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), def.decorations);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), def.skip_taskbar);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NORMAL);
  // The window takes its own reference, so this one is dropped at the end; without an icon the
  // window is still made.
  g_autoptr(GdkPixbuf) icon = load_window_icon();
  if (icon != nullptr) gtk_window_set_icon(GTK_WINDOW(window), icon);
  g_signal_connect(window, "key-press-event", G_CALLBACK(hold_browser_keys), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

#ifdef SLM_AUTOMATION
// Test builds only: lets WebKitWebDriver drive the window's own web view.
constexpr char kAutomationName[] = "salt-marsh-setup";
// A borrowed pointer, null until let_automation_drive runs, which must therefore come before a
// session asks for a view.
WebKitWebView* g_driven_view = nullptr;

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer) {
  return g_driven_view;
}

void accept_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, kAutomationName);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), nullptr);
}

void allow_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(accept_automation), nullptr);
}
void let_automation_drive(WebKitWebView* view) {
  g_driven_view = view;
}
constexpr bool kControlledByAutomation = true;
#else
void allow_automation(WebKitWebContext*) {}
void let_automation_drive(WebKitWebView*) {}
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
    // A missing address counts as foreign. Requests for a new window skip this branch and reach
    // the ignore below, whatever their address.
    if (uri != nullptr && is_own_origin(uri, page_origin())) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The browser's own menu (Back, Reload, Save, Inspect) is no part of the page.
gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
  return TRUE;
}

WebKitWebView* make_web_view(WebKitWebContext* context, WebKitUserContentManager* manager) {
  // These three properties can be set only while the view is constructed, so they are passed here
  // and not set later.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                   "is-controlled-by-automation", kControlledByAutomation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  const config::Rgba& bg = config::kMainWindow.background;
  // GDK wants channels from 0 to 1: a red of 51 becomes 0.2.
  GdkRGBA colour{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, bg.alpha / 255.0};
  webkit_web_view_set_background_color(view, &colour);
  // Connected on the view, which gets pointer events before the window does; a handler on the
  // window could come too late.
  g_signal_connect(view, "button-press-event", G_CALLBACK(hold_browser_buttons), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_own_page), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
  // Nothing answers "create" or "close": no second view is ever made, and the
  // page may not close the window (only `quit` and the system's close end the
  // program).
  return view;
}

}  // namespace

const std::string& page_origin() {
  // Built on the first call and kept for the life of the process, so callers may hold the
  // reference.
  static const std::string origin = std::string(kScheme) + "://" + std::string(config::kOriginHost);
  return origin;
}

PageWindow make_page_window(const PageWindowParts& parts) {
  // The view takes its own references to the context and the manager, so both locals can be
  // released on return.
  g_autoptr(WebKitWebContext) context = make_web_context(parts);
  allow_automation(context);
  g_autoptr(WebKitUserContentManager) manager = make_content_manager(parts);
  PageWindow page;
  page.view = make_web_view(context, manager);
  let_automation_drive(page.view);
  page.window = make_window();
  // The container takes over the view's floating reference, so page.view is a borrowed pointer
  // that must not be used after the window is destroyed.
  gtk_container_add(GTK_CONTAINER(page.window), GTK_WIDGET(page.view));
  return page;
}

void open_page(const PageWindow& page) {
  std::string uri = page_origin() + "/" + std::string(config::kMainWindow.page);
  webkit_web_view_load_uri(page.view, uri.c_str());
  gtk_widget_show_all(page.window);
  gtk_window_present(GTK_WINDOW(page.window));
}

void set_page_script(const PageWindow& page, const std::string& script) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(page.view);
  // Removal comes first, or the old and the new script would both run. It clears every script of
  // this manager, so one added elsewhere would be lost as well.
  webkit_user_content_manager_remove_all_scripts(manager);
  add_script(manager, script);
}

}  // namespace slm::shell
