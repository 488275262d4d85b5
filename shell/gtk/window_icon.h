#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace slm::shell {

// The product icon built into the program, or null if it cannot be read.
GdkPixbuf* load_window_icon();

}  // namespace slm::shell
