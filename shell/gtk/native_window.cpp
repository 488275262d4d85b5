/*
 * Shows the setup in plain GTK widgets, in one column that serves each stage. Presses, Escape and
 * the window manager's close go to the SetupFlow; when the flow calls back, draw reads
 * flow.screen() and sets texts and visibility from it. The widgets must exist before the flow
 * starts, as draw uses their pointers unchecked. Signals, the pulse timer and the draw callback
 * hold the NativeWindow's plain address, so it must neither move nor go away while they can run.
 */
#include "shell/gtk/native_window.h"

#include <gtk/gtk.h>

#include <utility>

#include "common/config.h"
#include "shell/gtk/window_icon.h"
#include "shell/setup_flow.h"

namespace slm::shell {

namespace {

constexpr guint kPulseMs = 100;
constexpr int kColumnWidth = 440;

struct NativeWindow {
  explicit NativeWindow(CallHandler call, PostToWindowThread post)
      : flow(std::move(call), std::move(post), [this] { draw(); }) {}

  void draw();

  SetupFlow flow;
  GtkWidget* window = nullptr;
  GtkWidget* note = nullptr;
  GtkWidget* heading = nullptr;
  GtkWidget* lead = nullptr;
  GtkWidget* folder_row = nullptr;
  GtkWidget* folder = nullptr;
  GtkWidget* change = nullptr;
  GtkWidget* folder_note = nullptr;
  GtkWidget* failure = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* primary = nullptr;
  GtkWidget* version = nullptr;
  // GLib's id of the running pulse timer; 0 stands for none, as GLib gives no source that id.
  guint pulse = 0;
  // Empty until the first draw, so that this one counts as a change of stage and sets the focus.
  std::optional<SetupStage> drawn_stage;
};

GtkWidget* wrapped_label() {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 52);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

// A line of text that can be selected and copied but not changed.
GtkWidget* read_only_entry() {
  GtkWidget* entry = gtk_entry_new();
  gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
  // Enter in the entry presses the window's default button, which draw makes the primary one.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  return entry;
}

// An empty text hides the label, so that the column keeps neither a line nor spacing for it.
void set_text(GtkWidget* label, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  gtk_widget_set_visible(label, !text.empty());
}

gboolean pulse_progress(gpointer data) {
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<NativeWindow*>(data)->progress));
  return G_SOURCE_CONTINUE;
}

void NativeWindow::draw() {
  const SetupScreen& screen = flow.screen();
  const bool busy = screen.stage == SetupStage::busy;
  set_text(note, screen.note);
  // Escaping lets a heading with an ampersand or angle bracket show as written; raw, it could
  // break the markup.
  g_autofree char* markup = g_markup_printf_escaped(
      "<span size=\"x-large\" weight=\"bold\">%s</span>", screen.heading.c_str());
  gtk_label_set_markup(GTK_LABEL(heading), markup);
  set_text(lead, screen.lead);
  gtk_entry_set_text(GTK_ENTRY(folder), screen.folder.c_str());
  gtk_widget_set_visible(folder_row, screen.stage == SetupStage::ready);
  gtk_widget_set_visible(change, screen.can_change);
  set_text(folder_note, screen.stage == SetupStage::ready ? screen.folder_note : std::string());
  gtk_entry_set_text(GTK_ENTRY(failure), screen.failure.c_str());
  gtk_widget_set_visible(failure, screen.stage == SetupStage::error);
  gtk_widget_set_visible(progress, busy);
  // Draws can repeat within one stage, so a busy one starts the timer only while pulse is 0. A
  // second timer would overwrite the first one's id, and the first could no longer be removed
  // here.
  if (busy && pulse == 0) pulse = g_timeout_add(kPulseMs, pulse_progress, this);
  if (!busy && pulse != 0) {
    g_source_remove(pulse);
    pulse = 0;
  }
  const std::string label = mnemonic_label(screen.primary, '_');
  gtk_button_set_label(GTK_BUTTON(primary), label.c_str());
  gtk_widget_set_visible(primary, !screen.primary.empty());
  set_text(version, screen.version);
  // Deletable is a hint to the window manager: a close request can still arrive, and close_window
  // passes it to the flow.
  gtk_window_set_deletable(GTK_WINDOW(window), screen.can_close);

  // As on the page, the next key press acts in the new stage: on its button.
  if (drawn_stage != screen.stage) {
    // A redraw in the same stage leaves the focus alone: with ready drawn twice, a person who has
    // moved to the change button stays there.
    drawn_stage = screen.stage;
    if (!screen.primary.empty()) {
      gtk_widget_grab_default(primary);
      gtk_widget_grab_focus(primary);
    } else {
      gtk_window_set_focus(GTK_WINDOW(window), nullptr);
    }
  }
}

void press_primary(GtkButton*, gpointer data) {
  static_cast<NativeWindow*>(data)->flow.press_primary();
}

void press_change(GtkButton*, gpointer data) {
  static_cast<NativeWindow*>(data)->flow.press_change();
}

// The window manager's close: quits, or nothing while an install runs.
gboolean close_window(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<NativeWindow*>(data)->flow.close();
  // TRUE keeps GTK from its default, destroying the window, whose widgets later draws still use.
  return TRUE;
}

gboolean press_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  static_cast<NativeWindow*>(data)->flow.close();
  return TRUE;
}

void build(NativeWindow& w) {
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), std::string(config::kProductName).c_str());
  gtk_window_set_resizable(GTK_WINDOW(w.window), FALSE);
  gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER);
  g_autoptr(GdkPixbuf) icon = load_window_icon();
  if (icon != nullptr) gtk_window_set_icon(GTK_WINDOW(w.window), icon);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(close_window), &w);
  g_signal_connect(w.window, "key-press-event", G_CALLBACK(press_key), &w);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(column), 18);
  gtk_widget_set_size_request(column, kColumnWidth, -1);  // one width for every stage
  gtk_container_add(GTK_CONTAINER(w.window), column);

  w.note = wrapped_label();
  gtk_style_context_add_class(gtk_widget_get_style_context(w.note), "dim-label");
  w.heading = wrapped_label();
  w.lead = wrapped_label();
  w.folder_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  w.folder = read_only_entry();
  gtk_entry_set_width_chars(GTK_ENTRY(w.folder), 40);
  // The lead is set as plain text, so this gives no access key; it lets assistive technology name
  // the entry by the lead.
  gtk_label_set_mnemonic_widget(GTK_LABEL(w.lead), w.folder);
  const std::string change = mnemonic_label(kChangeLabel, '_');
  w.change = gtk_button_new_with_mnemonic(change.c_str());
  g_signal_connect(w.change, "clicked", G_CALLBACK(press_change), &w);
  gtk_box_pack_start(GTK_BOX(w.folder_row), w.folder, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(w.folder_row), w.change, FALSE, FALSE, 0);
  w.folder_note = wrapped_label();
  w.failure = read_only_entry();
  w.progress = gtk_progress_bar_new();
  // A pulse moves the block by a twentieth of the bar, so at one pulse per 100 ms it takes about 2
  // seconds to cross.
  gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(w.progress), 0.05);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  w.primary = gtk_button_new_with_mnemonic("");
  gtk_widget_set_can_default(w.primary, TRUE);
  g_signal_connect(w.primary, "clicked", G_CALLBACK(press_primary), &w);
  gtk_container_add(GTK_CONTAINER(buttons), w.primary);

  w.version = wrapped_label();
  gtk_style_context_add_class(gtk_widget_get_style_context(w.version), "dim-label");

  for (GtkWidget* part : {w.note, w.heading, w.lead, w.folder_row, w.folder_note, w.failure,
                          w.progress, buttons, w.version})
    gtk_box_pack_start(GTK_BOX(column), part, FALSE, FALSE, 0);
  // Must come before the flow starts, since it would bring back the parts that draw hides. The
  // window itself stays hidden until open_native_window shows it.
  gtk_widget_show_all(column);
}

}  // namespace

void open_native_window(CallHandler call, PostToWindowThread post, std::string reason,
                        std::optional<std::string> install_running) {
  // Reached by the tasks the flow posts until the process ends.
  auto* window = new NativeWindow(std::move(call), std::move(post));
  build(*window);
  window->flow.start(std::move(reason), std::move(install_running));
  gtk_widget_show(window->window);
  gtk_window_present(GTK_WINDOW(window->window));
}

}  // namespace slm::shell
