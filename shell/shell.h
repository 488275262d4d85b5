#pragma once
// The webview shell: one frameless window showing the page of the asset
// bundle, the command bridge between that page and the program, and the run
// loop. Implemented once for GTK + WebKitGTK and once for Win32 + WebView2.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_call.h"

namespace slm::shell {

// Answers a request of the page's own origin for an embedded file.
struct ServedFile {
  std::string body;
  std::string content_type;
};
using FileServer = std::function<std::optional<ServedFile>(std::string_view request_path)>;

struct Application {
  // Receives every page call that passed the shell's checks, on the window
  // thread, one at a time in the order of arrival.
  CallHandler on_call;
  FileServer serve_file;
};

// Builds the application and runs the run loop on the calling (first) thread
// until the program ends; returns the process's exit status, 0. Fatal failures
// write their message to standard error and end the process at once.
int run(Application app);

// Ends the run loop, and with it the program, with status 0. Callable from any
// thread; if the run loop is gone already, ends the process at once with 0.
void request_exit();

}  // namespace slm::shell
