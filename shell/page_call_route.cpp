#include "shell/page_call_route.h"

#include <atomic>
#include <optional>
#include <utility>

#include "shell/bridge.h"

namespace slm::shell {

namespace {

// One call of the page, answered at most once.
struct PendingCall {
  std::int64_t id;
  std::string page_token;    // the calling document's own token, echoed in the answer
  std::uint64_t generation;  // the view's document generation that made the call
  AnswerSink sink;
  std::uint64_t install = 0;  // its number among the install calls; 0 for another command
  std::atomic<bool> answered{false};
};

// The call the window thread is handing to the application (or refusing)
// right now; null on every other thread, and on the window thread between
// messages.
thread_local const PendingCall* t_call_in_hand = nullptr;

// The outcome of an install that came when the document that asked was gone,
// given once to whoever asks next; it ends that install's running.
std::optional<CallAnswer> take_kept_outcome(RouteState& state) {
  std::optional<CallAnswer> outcome = std::exchange(state.install_outcome, std::nullopt);
  if (outcome) state.install_dir.reset();
  return outcome;
}

// An answer on the window thread: it reaches the page only while the document
// generation that asked is the current one.
struct Delivery {
  std::shared_ptr<RouteState> state;
  std::uint64_t generation;
  AnswerSink sink;
  std::string text;
  std::uint64_t install;
  std::optional<CallAnswer> outcome;  // an install's, kept when its document is gone

  void operator()() const {
    const bool current = generation == state->generation;
    if (install != 0 && install == state->installs) {
      if (!current) {
        state->install_outcome = outcome;  // for the next view, which shows it running
        return;
      }
      state->install_dir.reset();
    }
    if (current) sink(text);  // else the document that asked is gone
  }
};

// The first answer is written where it is given. Given on the window thread
// while its call is in hand (a refusal, a command that runs there), it reaches
// the page at once: a trip through the run loop would only add its wait to
// every such call. From anywhere else it is taken to the window thread, the
// sink with it, so that what the sink holds of the view is let go there.
// Later answers are dropped.
struct Answer {
  std::shared_ptr<RouteState> state;
  std::shared_ptr<PendingCall> call;

  void operator()(CallAnswer answer) const {
    if (call->answered.exchange(true)) return;
    std::string text = answer_text(call->id, call->page_token, answer);
    std::optional<CallAnswer> outcome;
    if (call->install != 0) outcome = std::move(answer);
    Delivery delivery{state,           call->generation, std::exchange(call->sink, nullptr),
                      std::move(text), call->install,    std::move(outcome)};
    if (t_call_in_hand == call.get())
      delivery();
    else
      state->hooks.post_to_window_thread(std::move(delivery));
  }
};

// Marks a call as in the window thread's hand for as long as it lives.
class CallInHand {
 public:
  explicit CallInHand(const PendingCall& call) : before_(std::exchange(t_call_in_hand, &call)) {}
  ~CallInHand() { t_call_in_hand = before_; }
  CallInHand(const CallInHand&) = delete;
  CallInHand& operator=(const CallInHand&) = delete;

 private:
  const PendingCall* before_;
};

}  // namespace

PageCallRoute::PageCallRoute(std::string key, std::string origin, CallHandler on_call,
                             RouteHooks hooks)
    : key_(std::move(key)),
      origin_(std::move(origin)),
      on_call_(std::move(on_call)),
      state_(std::make_shared<RouteState>()) {
  state_->hooks = std::move(hooks);
}

Routed PageCallRoute::receive(std::string_view text, const MessageSender& sender) {
  std::optional<BridgeMessage> call = read_bridge_message(text, key_);
  if (!call) return Routed::dropped;  // not this run's bridge
  if (call->kind == BridgeMessage::Kind::drag) {
    state_->hooks.start_drag();
    return Routed::drag_started;
  }
  auto pending = std::make_shared<PendingCall>(call->id, std::move(call->page_token),
                                               state_->generation, sender.answer_sink());
  Responder respond = Answer{state_, pending};
  const CallInHand in_hand(*pending);
  if (!is_own_origin(sender.address(), origin_)) {
    respond(CallAnswer::reject(not_allowed_text(call->command)));
    return Routed::refused;
  }
  // A call the back end rejects for its argument runs nothing.
  if (std::string_view(call->command) == "install") {
    if (const std::string* dir = string_member(call->args, "dir")) {
      // The install a page before this one started has ended meanwhile.
      if (std::optional<CallAnswer> outcome = take_kept_outcome(*state_)) {
        respond(std::move(*outcome));
        return Routed::handed_on;
      }
      pending->install = ++state_->installs;
      state_->install_dir = *dir;
    }
  }
  on_call_(call->command, call->args, std::move(respond));
  return Routed::handed_on;
}

CallHandler PageCallRoute::handler_without_page() const {
  return [state = state_, on_call = on_call_](const std::string& command,
                                              const nlohmann::json& args, Responder respond) {
    if (command == "install")
      if (std::optional<CallAnswer> outcome = take_kept_outcome(*state))
        return respond(std::move(*outcome));
    on_call(command, args, std::move(respond));
  };
}

void PageCallRoute::document_began() {
  ++state_->generation;
}

}  // namespace slm::shell
