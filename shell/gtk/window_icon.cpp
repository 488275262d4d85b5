/*
 * Decodes the icon bytes built into the program with a pixbuf loader.
 */
#include "shell/gtk/window_icon.h"

#include "slm_icon_ico.h"

namespace slm::shell {

GdkPixbuf* load_window_icon() {
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  GdkPixbuf* icon = nullptr;
  if (gdk_pixbuf_loader_write(loader, slm_icon_ico, slm_icon_ico_size, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    icon = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf and is released on return, so the caller gets a reference of its
    // own to release.
    if (icon != nullptr) g_object_ref(icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  return icon;
}

}  // namespace slm::shell
