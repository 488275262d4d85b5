/* slm-drag-source URI: a small window at the top left corner of the screen
 * that offers URI as a dropped file or link (text/uri-list) to whatever it is
 * dragged onto, so that a test can drop it with the real pointer. It prints
 * "ready" once it is on screen and ends when the drag ends. */
#include <gtk/gtk.h>
#include <stdio.h>

static const char* g_uri;

static void give_uri(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data,
                     guint info, guint time, gpointer unused) {
  const char* uris[] = {g_uri, NULL};
  gtk_selection_data_set_uris(data, (char**)uris);
}

static void say_ready(GtkWidget* widget, gpointer unused) {
  printf("ready\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: slm-drag-source URI\n");
    return 2;
  }
  g_uri = argv[1];
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "slm drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY | GDK_ACTION_LINK);
  gtk_drag_source_add_uri_targets(box);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(give_uri), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(say_ready), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
