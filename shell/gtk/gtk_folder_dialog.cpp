// The folder dialog on GTK. It must live on the window thread, so a blocking
// job hands the request over and waits; the dialog itself is not modal and has
// no owner, so the window keeps running while it is open.
#include <gtk/gtk.h>

#include <future>

#include "base/unicode.h"
#include "shell/gtk/gtk_folder_dialog.h"
#include "shell/make_folder_dialog.h"

namespace slm::shell {

namespace {

struct FolderRequest {
  std::string start_folder;
  std::promise<std::optional<std::string>> answer;
};

// The folder the person chose, if any; the dialog, whose reference
// open_dialog left to its response, goes.
std::optional<std::string> take_choice(GtkNativeDialog* dialog, gint response) {
  g_autoptr(GtkNativeDialog) owned = dialog;
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  g_autofree char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(owned));
  if (path == nullptr) return std::nullopt;
  return std::string(path);
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  static_cast<FolderRequest*>(data)->answer.set_value(take_choice(dialog, response));
}

gboolean open_dialog(gpointer data) {
  auto* request = static_cast<FolderRequest*>(data);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  if (!request->start_folder.empty())
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), request->start_folder.c_str());
  // The response takes over the dialog's reference.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<std::string> GtkFolderDialog::choose_folder(const std::string& start_folder) {
  FolderRequest request{start_folder, {}};
  auto answer = request.answer.get_future();
  // Only the run loop opens it, on the window thread; after the loop has ended
  // it never opens and the job waits until the process ends.
  g_idle_add_full(G_PRIORITY_DEFAULT, open_dialog, &request, nullptr);
  std::optional<std::string> chosen = answer.get();
  // GTK hands back names in the file system's encoding: only UTF-8 ones pass.
  if (chosen && !is_well_formed_utf8(*chosen)) return std::nullopt;
  return chosen;
}

std::unique_ptr<FolderDialog> make_folder_dialog() {
  return std::make_unique<GtkFolderDialog>();
}

}  // namespace slm::shell
