// slm-bench-window-probe: preloaded (LD_PRELOAD) into a WebKitGTK program
// to time its start-up from outside, without any change to the program.
// It appends to the file named by SLM_BENCH_PROBE_FILE one line per event,
// "<event> <CLOCK_MONOTONIC nanoseconds>":
//   page_loaded   the web view's first page load has finished (its load event)
//   first_answer  the program has handed the page the answer to a call
// The clock is the one node's process.hrtime() reads, so the parent that
// started the program can subtract its own start time.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<bool> g_page_loaded{false};
std::atomic<bool> g_answered{false};

void record(const char* event) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* path = std::getenv("SLM_BENCH_PROBE_FILE");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%s %lld\n", event,
                                   static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  if (length > 0) (void)!write(fd, line, static_cast<std::size_t>(length));
  close(fd);
}

void note_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED && !g_page_loaded.exchange(true)) record("page_loaded");
}

template <class Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The web processes the program starts need no probe.
__attribute__((constructor)) void keep_out_of_children() {
  unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" {

void webkit_web_view_load_uri(WebKitWebView* web_view, const gchar* uri) {
  static auto load_uri = real<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri");
  g_signal_connect(web_view, "load-changed", G_CALLBACK(note_load), nullptr);
  load_uri(web_view, uri);
}

void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply,
                                              JSCValue* reply_value) {
  static auto return_value = real<void (*)(WebKitScriptMessageReply*, JSCValue*)>(
      "webkit_script_message_reply_return_value");
  return_value(reply, reply_value);
  if (!g_answered.exchange(true)) record("first_answer");
}

}  // extern "C"
