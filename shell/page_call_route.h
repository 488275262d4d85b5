#pragma once
// The way of a page's message through the shell, the same for both shells:
// read and checked (this run's key, the limits, the protocol's shape:
// read_bridge_message), then a drag started, a call refused because its page
// is not of the shell's own origin, or a call handed to the application with a
// responder. The responder answers at most once, from any thread: the answer's
// text goes to the window thread (or, given there while the call is being
// received, stays on it), and reaches the page there only while the document
// that made the call is still the view's current one. Each document is told
// apart twice: by the page's own token ("doc", which the answer echoes so the
// page can drop another document's answers) and by the view's generation,
// counted here, so that the shell drops them before they are sent.
//
// A shell supplies only its hooks: running a task on the window thread,
// starting a window move, and for each message its text, the address of the
// page that posted it and the way an answer's text reaches that page
// (MessageSender).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_call.h"

namespace slm::shell {

// Work handed to the window thread.
using WindowTask = std::function<void()>;

// Hands the JSON text of an answer to the page in the view. Called on the
// window thread, and only while the document that made the call is current.
using AnswerSink = std::function<void(const std::string& json_text)>;

struct RouteHooks {
  // Runs `task` on the window thread, later, in the order of posting; callable
  // from any thread. Drops the task unrun when the window or its run loop is
  // gone.
  std::function<void(WindowTask task)> post_to_window_thread;
  // Starts a move of the window, for a press on the page's drag region.
  // Called on the window thread.
  std::function<void()> start_drag;
};

// The page that posted a message, as the shell knows it on the window thread.
class MessageSender {
 public:
  // Its address; "" when the view gives none. Asked only of a call of this
  // run's bridge.
  virtual std::string address() const = 0;
  // The way the call's answer reaches it. Asked only of a call of this run's
  // bridge, before its address is checked.
  virtual AnswerSink answer_sink() const = 0;

 protected:
  ~MessageSender() = default;
};

// What became of a message.
enum class Routed {
  dropped,       // not this run's bridge, or not of the protocol's shape: no answer
  drag_started,  // a press on the drag region: no answer
  refused,       // a call from a page of another origin: answered with a rejection
  handed_on,     // a call given to the application, which answers it
};

// Whether the page gets an answer to the message.
inline bool answered(Routed routed) {
  return routed == Routed::refused || routed == Routed::handed_on;
}

// What a responder needs after the route is gone (an answer may come from a
// job that outlives the window): the hooks, and the generation of the view's
// current document (counted up by document_began), which only the window
// thread reads or changes.
struct RouteState {
  RouteHooks hooks;
  std::uint64_t generation = 0;
  // The latest install call handed on: its number among them, and its
  // directory until its answer has reached the page that asked or, when that
  // page was gone by then, whoever asks for it next (install_outcome).
  std::uint64_t installs = 0;
  std::optional<std::string> install_dir;
  std::optional<CallAnswer> install_outcome;
};

class PageCallRoute {
 public:
  // `key` is this run's bridge key, `origin` the page's own (e.g.
  // "slm://host"): see is_own_origin.
  PageCallRoute(std::string key, std::string origin, CallHandler on_call, RouteHooks hooks);

  // Takes the text of one message, on the window thread.
  Routed receive(std::string_view text, const MessageSender& sender);

  // The view begins a new document: answers to the calls of those before it
  // go nowhere. On the window thread.
  void document_began();

  // The `dir` of the install call that is outstanding, whether or not the
  // document that made it still exists, or whose outcome came when that
  // document was gone and no one has taken it yet; nothing when none is. On
  // the window thread.
  std::optional<std::string> install_running() const { return state_->install_dir; }

  // The application's call handler for the native setup window that takes the
  // page's place. The outcome of the latest install, when it came after the
  // document that asked was gone, is given once, to the next install call (of
  // a page, or of the native window through this), so that it is neither lost
  // nor run again.
  // Holds what it needs of the route, which it may outlive.
  CallHandler handler_without_page() const;

 private:
  std::string key_;
  std::string origin_;
  CallHandler on_call_;
  std::shared_ptr<RouteState> state_;
};

}  // namespace slm::shell
