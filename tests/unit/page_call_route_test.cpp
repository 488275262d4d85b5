#include "shell/page_call_route.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace slm::shell {
namespace {

constexpr char kKey[] = "00ff10a0b1c2d3e4f5061728394a5b6c";
// Has no slash at the end, so an address that merely begins with this text can still belong to
// another host, as the look-alike row shows.
constexpr char kOrigin[] = "slm://saltmarsh.localhost";
constexpr char kPage[] = "slm://saltmarsh.localhost/index.html";

const std::string key_field = std::string("\"key\":\"") + kKey + "\"";

// A call of this run's bridge, with `rest` after the key.
std::string keyed(const std::string& rest) {
  // `rest` has to be one or more complete JSON members without outer braces: "drag":true becomes
  // an object with the key first and the drag second.
  return "{" + key_field + "," + rest + "}";
}

// A call received by the application.
struct ReceivedCall {
  std::string command;
  // Null when the message had no "args", as the row without args expects.
  nlohmann::json args;
  bool operator==(const ReceivedCall&) const = default;
};

void PrintTo(const ReceivedCall& call, std::ostream* out) {
  *out << call.command << " " << call.args.dump();
}

// How the application answers a call while it is being handed the call.
enum class AnswerInCall {
  none,              // later, when the test says so
  on_window_thread,  // as a command that runs on the window thread does
  from_a_job,        // from a job's thread that ends before the application returns
};

// A shell around the route: its window thread is the test's own, which runs
// the posted tasks when the test says so; the page it posts answers to
// records them.
class Shell {
 public:
  explicit Shell(AnswerInCall answer_in_call = AnswerInCall::none)
      : route_(
            kKey, kOrigin,
            [this, answer_in_call](const std::string& command, const nlohmann::json& args,
                                   Responder respond) {
              calls.push_back({command, args});
              if (answer_in_call == AnswerInCall::on_window_thread)
                respond(CallAnswer::resolve("9.9.9"));
              if (answer_in_call == AnswerInCall::from_a_job)
                std::thread([respond] { respond(CallAnswer::resolve("9.9.9")); }).join();
              responders.push_back(std::move(respond));
            },
            RouteHooks{.post_to_window_thread =
                           [this](WindowTask task) {
                             std::lock_guard lock(tasks_mutex_);
                             tasks_.push_back(std::move(task));
                           },
                       .start_drag = [this] { ++drags; }}) {}

  // The sender is a temporary that ends with this statement, so the route has to fetch the address
  // and the answer sink before receive() returns.
  Routed post(const std::string& text, std::string address = kPage) {
    return route_.receive(text, Sender(*this, std::move(address)));
  }

  // The window thread's turn: runs what was posted to it, in order.
  void run_window_thread() {
    std::vector<WindowTask> tasks;
    {
      std::lock_guard lock(tasks_mutex_);
      // Takes the whole queue under the lock and runs it after the lock is released. A task that
      // posted another would otherwise block on the mutex; a task added that way waits for the
      // next turn.
      tasks.swap(tasks_);
    }
    for (WindowTask& task : tasks) task();
  }

  std::size_t tasks_waiting() {
    std::lock_guard lock(tasks_mutex_);
    return tasks_.size();
  }

  void new_document() { route_.document_began(); }
  const PageCallRoute& route() const { return route_; }

  std::vector<ReceivedCall> calls;
  std::vector<Responder> responders;
  std::vector<std::string> page_answers;
  int drags = 0;
  // Together with sinks_made this counts how often the route turned to the sender, to show that it
  // does so for checked calls alone.
  int senders_asked = 0;
  int sinks_made = 0;

 private:
  class Sender final : public MessageSender {
   public:
    Sender(Shell& shell, std::string address) : shell_(shell), address_(std::move(address)) {}
    std::string address() const override {
      ++shell_.senders_asked;
      return address_;
    }
    AnswerSink answer_sink() const override {
      ++shell_.sinks_made;
      // Captures the Shell and not the Sender, which no longer exists when the sink is called from
      // a queued task.
      return [&shell = shell_](const std::string& json_text) {
        shell.page_answers.push_back(json_text);
      };
    }

   private:
    Shell& shell_;
    std::string address_;
  };

  PageCallRoute route_;
  std::mutex tasks_mutex_;
  std::vector<WindowTask> tasks_;
};

// One message with everything it should cause: the route's verdict, the calls and drags that
// follow, and the texts the page gets in the end.
struct MessageCase {
  const char* name;
  std::string text;
  std::string sender;
  Routed routed;
  std::vector<ReceivedCall> calls;  // what reaches the application
  int drags;
  // What the page receives once the application has answered each call
  // with "9.9.9".
  std::vector<std::string> answers;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class RouteOfAMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(RouteOfAMessage, RefusesStartsADragOrHandsTheCallToTheApplication) {
  const MessageCase& c = GetParam();
  Shell shell;
  EXPECT_EQ(shell.post(c.text, c.sender), c.routed);
  EXPECT_EQ(answered(c.routed), c.routed == Routed::refused || c.routed == Routed::handed_on);
  EXPECT_EQ(shell.calls, c.calls);
  EXPECT_EQ(shell.drags, c.drags);
  // Only a call of this run's bridge is asked for its sender and its way back.
  const int checked = c.routed == Routed::refused || c.routed == Routed::handed_on ? 1 : 0;
  EXPECT_EQ(shell.senders_asked, checked);
  EXPECT_EQ(shell.sinks_made, checked);

  // A refusal is given on the window thread while the call is in hand, and
  // reaches the page at once; an answer the application has yet to give, not.
  EXPECT_EQ(shell.page_answers.size(), c.routed == Routed::refused ? c.answers.size() : 0u);
  EXPECT_EQ(shell.tasks_waiting(), 0u);
  for (Responder& respond : shell.responders) respond(CallAnswer::resolve("9.9.9"));
  shell.run_window_thread();
  EXPECT_EQ(shell.page_answers, c.answers);
}

// 64 arrays inside one another; placed in the message object they make 65 levels. The brackets are
// balanced, so the text is valid JSON and only its depth can be the reason to drop it.
const std::string kTooDeep = std::string(64, '[') + std::string(64, ']');

// The wrong key differs in its last digit alone. The large message carries 1048576 letters in a
// single string. The look-alike address starts with the whole origin text, and an empty address is
// refused too. A drag starts whatever the address, and a "cmd" beside it is ignored. In the
// answers "doc" appears only if the message had one, and the members are in alphabetical order
// because nlohmann::json sorts them.
INSTANTIATE_TEST_SUITE_P(
    Messages, RouteOfAMessage,
    testing::Values(
        MessageCase{"wrong_key",
                    R"({"key":"00ff10a0b1c2d3e4f5061728394a5b6d","cmd":"app_version","id":1})",
                    kPage,
                    Routed::dropped,
                    {},
                    0,
                    {}},
        MessageCase{"no_key", R"({"cmd":"app_version","id":1})", kPage, Routed::dropped, {}, 0, {}},
        MessageCase{"too_deep",
                    keyed(R"("cmd":"install","id":2,"args":)" + kTooDeep),
                    kPage,
                    Routed::dropped,
                    {},
                    0,
                    {}},
        MessageCase{"too_large",
                    keyed(R"("cmd":"install","id":2,"args":")" + std::string(1 << 20, 'x') + "\""),
                    kPage,
                    Routed::dropped,
                    {},
                    0,
                    {}},
        MessageCase{
            "wrong_shape_command", keyed(R"("cmd":3,"id":3)"), kPage, Routed::dropped, {}, 0, {}},
        MessageCase{"wrong_shape_id",
                    keyed(R"("cmd":"app_version","id":"3")"),
                    kPage,
                    Routed::dropped,
                    {},
                    0,
                    {}},
        MessageCase{
            "wrong_shape_drag", keyed(R"("drag":"yes")"), kPage, Routed::dropped, {}, 0, {}},
        MessageCase{"not_json", "hello", kPage, Routed::dropped, {}, 0, {}},
        MessageCase{"foreign_origin",
                    keyed(R"("doc":"d1","cmd":"install","args":{"dir":"/x"},"id":4)"),
                    "https://elsewhere.example/",
                    Routed::refused,
                    {},
                    0,
                    {R"({"doc":"d1","err":"Command install not allowed by ACL","id":4})"}},
        MessageCase{"look_alike_origin",
                    keyed(R"("cmd":"install","id":5)"),
                    "slm://saltmarsh.localhost.elsewhere.example/",
                    Routed::refused,
                    {},
                    0,
                    {R"({"err":"Command install not allowed by ACL","id":5})"}},
        MessageCase{"no_sender",
                    keyed(R"("cmd":"install","id":6)"),
                    "",
                    Routed::refused,
                    {},
                    0,
                    {R"({"err":"Command install not allowed by ACL","id":6})"}},
        MessageCase{"drag", keyed(R"("drag":true)"), kPage, Routed::drag_started, {}, 1, {}},
        MessageCase{"drag_from_a_foreign_origin",
                    keyed(R"("drag":true,"cmd":"install")"),
                    "https://elsewhere.example/",
                    Routed::drag_started,
                    {},
                    1,
                    {}},
        MessageCase{"call",
                    keyed(R"("doc":"d1","cmd":"install","args":{"dir":"/x"},"id":7)"),
                    kPage,
                    Routed::handed_on,
                    {{"install", {{"dir", "/x"}}}},
                    0,
                    {R"({"doc":"d1","id":7,"ok":"9.9.9"})"}},
        MessageCase{"call_without_args_or_document",
                    keyed(R"("cmd":"app_version","id":8)"),
                    kPage,
                    Routed::handed_on,
                    {{"app_version", nullptr}},
                    0,
                    {R"({"id":8,"ok":"9.9.9"})"}}),
    [](const auto& info) { return info.param.name; });

TEST(PageCallRoute, AResponderAnswersOnceAndDropsASecondAnswer) {
  Shell shell;
  ASSERT_EQ(shell.post(keyed(R"("doc":"d1","cmd":"install","id":1)")), Routed::handed_on);
  ASSERT_EQ(shell.responders.size(), 1u);
  // The copy has to share the "already answered" state with the original, or each of them could
  // answer once.
  Responder copy = shell.responders[0];
  shell.responders[0](CallAnswer::resolve(nullptr));
  copy(CallAnswer::reject("a second answer"));
  shell.responders[0](CallAnswer::resolve("a third"));
  // The later answers are dropped when they are given: they do not even reach the queue.
  EXPECT_EQ(shell.tasks_waiting(), 1u);
  shell.run_window_thread();
  EXPECT_EQ(shell.page_answers, std::vector<std::string>{R"({"doc":"d1","id":1,"ok":null})"});
}

TEST(PageCallRoute, OneOfTwoThreadsAnsweringAtOnceIsHeard) {
  // A race may go well by chance, so it is repeated, each time with a new Shell and a responder
  // not yet used.
  for (int round = 0; round < 50; ++round) {
    Shell shell;
    ASSERT_EQ(shell.post(keyed(R"("cmd":"install","id":1)")), Routed::handed_on);
    Responder respond = shell.responders[0];
    // Holds both threads until they have been created, so that their calls overlap as closely as
    // possible.
    std::atomic<bool> go{false};
    auto answer = [&](const char* value) {
      while (!go) std::this_thread::yield();
      // Both threads call the same Responder object, so its check for an earlier answer and the
      // marking have to be one indivisible step.
      respond(CallAnswer::resolve(value));
    };
    std::thread first(answer, "first");
    std::thread second(answer, "second");
    go = true;
    first.join();
    second.join();
    shell.run_window_thread();
    // Which of the two values wins is open, so only the number of answers is checked.
    ASSERT_EQ(shell.page_answers.size(), 1u);
  }
}

TEST(PageCallRoute, AnAnswerFromAnotherThreadReachesThePageOnTheWindowThread) {
  Shell shell;
  ASSERT_EQ(shell.post(keyed(R"("cmd":"install","id":2)")), Routed::handed_on);
  // Joining first means that the answer has been given for certain. The page's empty list after it
  // is then due to the queue and not to timing.
  std::thread([respond = shell.responders[0]] { respond(CallAnswer::resolve(true)); }).join();
  EXPECT_TRUE(shell.page_answers.empty());
  shell.run_window_thread();
  EXPECT_EQ(shell.page_answers, std::vector<std::string>{R"({"id":2,"ok":true})"});
}

TEST(PageCallRoute, AnAnswerForAReplacedDocumentIsNotPosted) {
  Shell shell;
  ASSERT_EQ(shell.post(keyed(R"("doc":"first","cmd":"install","id":1)")), Routed::handed_on);
  shell.new_document();  // the page is reloaded while its install runs
  // The new document uses id 1 again, so the id alone cannot tell the two calls apart. If the
  // first answer were posted, the page could take it for the answer to this one.
  ASSERT_EQ(shell.post(keyed(R"("doc":"second","cmd":"app_version","id":1)")), Routed::handed_on);
  shell.responders[0](CallAnswer::resolve(nullptr));
  shell.responders[1](CallAnswer::resolve("9.9.9"));
  shell.run_window_thread();
  EXPECT_EQ(shell.page_answers,
            std::vector<std::string>{R"({"doc":"second","id":1,"ok":"9.9.9"})"});
}

// Here the answer is queued while its document is still current, so a check at the moment of
// answering is not enough. The task has to check again when it runs.
TEST(PageCallRoute, AnAnswerOnItsWayWhenTheDocumentIsReplacedIsNotPosted) {
  Shell shell;
  ASSERT_EQ(shell.post(keyed(R"("cmd":"install","id":1)")), Routed::handed_on);
  shell.responders[0](CallAnswer::resolve(nullptr));
  shell.new_document();  // after the answer was given, before the window thread took it
  shell.run_window_thread();
  EXPECT_TRUE(shell.page_answers.empty());
}

TEST(PageCallRoute, ARefusalReachesTheDocumentThatAskedAndNoOther) {
  Shell shell;
  ASSERT_EQ(shell.post(keyed(R"("cmd":"install","id":1)"), "https://elsewhere.example/"),
            Routed::refused);
  shell.new_document();
  shell.run_window_thread();
  EXPECT_EQ(shell.page_answers,
            std::vector<std::string>{R"({"err":"Command install not allowed by ACL","id":1})"});
}

// Only the window thread, while it hands the call on, gives the page its
// answer at once; a job's thread, even one that answers then, never touches
// the view.
TEST(PageCallRoute, AnAnswerGivenWhileTheCallIsHandedOnReachesThePageOnTheWindowThread) {
  struct Case {
    AnswerInCall answer_in_call;
    std::size_t answers_at_once;
  };
  for (const Case c :
       {Case{AnswerInCall::on_window_thread, 1}, Case{AnswerInCall::from_a_job, 0}}) {
    Shell shell(c.answer_in_call);
    ASSERT_EQ(shell.post(keyed(R"("doc":"d1","cmd":"app_version","id":3)")), Routed::handed_on);
    EXPECT_EQ(shell.page_answers.size(), c.answers_at_once);
    EXPECT_EQ(shell.tasks_waiting(), 1 - c.answers_at_once);
    shell.responders[0](CallAnswer::resolve("a second answer"));
    shell.run_window_thread();
    EXPECT_EQ(shell.page_answers, std::vector<std::string>{R"({"doc":"d1","id":3,"ok":"9.9.9"})"});
  }
}

// An answer on the window thread to an earlier call, while another is handed
// on, waits its turn like any other.
TEST(PageCallRoute, AnAnswerToAnEarlierCallWhileAnotherIsHandedOnIsPosted) {
  std::vector<Responder> responders;
  std::vector<WindowTask> tasks;
  std::vector<std::string> page_answers;
  PageCallRoute route(
      kKey, kOrigin,
      [&](const std::string&, const nlohmann::json&, Responder respond) {
        if (!responders.empty()) responders.front()(CallAnswer::resolve(nullptr));
        responders.push_back(std::move(respond));
      },
      RouteHooks{.post_to_window_thread = [&](WindowTask task) { tasks.push_back(task); },
                 .start_drag = [] {}});
  struct RecordingSender final : MessageSender {
    std::vector<std::string>* page_answers;
    std::string address() const override { return kPage; }
    AnswerSink answer_sink() const override {
      return [answers = page_answers](const std::string& text) { answers->push_back(text); };
    }
  };
  RecordingSender sender;
  sender.page_answers = &page_answers;
  ASSERT_EQ(route.receive(keyed(R"("cmd":"install","id":1)"), sender), Routed::handed_on);
  ASSERT_EQ(route.receive(keyed(R"("cmd":"app_version","id":2)"), sender), Routed::handed_on);
  EXPECT_TRUE(page_answers.empty());
  ASSERT_EQ(tasks.size(), 1u);
  tasks[0]();
  EXPECT_EQ(page_answers, std::vector<std::string>{R"({"id":1,"ok":null})"});
}

// The way back to the page (on Linux it holds the view's reply) is let go
// with the task on the window thread, not by the thread that answered.
TEST(PageCallRoute, TheSinkGoesWithTheAnswerToTheWindowThread) {
  struct Held {
    std::atomic<std::thread::id>* released_on;
    // Records which thread destroys the object, that is, which one let go of the last copy of the
    // sink.
    ~Held() { *released_on = std::this_thread::get_id(); }
  };
  // A default id belongs to no thread and so means "not released yet". It is declared before the
  // vectors, so it outlives any sink in them that still points to it.
  std::atomic<std::thread::id> released_on{};
  std::vector<Responder> responders;
  std::vector<WindowTask> tasks;
  std::mutex tasks_mutex;
  PageCallRoute route(
      kKey, kOrigin,
      [&](const std::string&, const nlohmann::json&, Responder respond) {
        responders.push_back(std::move(respond));
      },
      RouteHooks{.post_to_window_thread =
                     [&](WindowTask task) {
                       // Posting happens on the answering thread, while the test's own thread
                       // looks after the vector.
                       std::lock_guard lock(tasks_mutex);
                       tasks.push_back(std::move(task));
                     },
                 .start_drag = [] {}});
  struct HoldingSender final : MessageSender {
    std::atomic<std::thread::id>* released_on;
    std::string address() const override { return kPage; }
    AnswerSink answer_sink() const override {
      // Copies of the sink share this one object, so its destructor runs when the last copy goes.
      // make_shared() builds it in place; a temporary Held would record a thread too early.
      auto held = std::make_shared<Held>(released_on);
      return [held](const std::string&) {};
    }
  };
  HoldingSender sender;
  sender.released_on = &released_on;
  ASSERT_EQ(route.receive(keyed(R"("cmd":"install","id":1)"), sender), Routed::handed_on);
  // Moves the responder out of the vector, so no usable copy stays behind on the test's thread.
  // The thread's lambda owns it and is destroyed before join() returns.
  std::thread([respond = std::move(responders[0])] {
    respond(CallAnswer::resolve(nullptr));
  }).join();  // the answering thread has let go of its responder
  responders.clear();
  // Still unset: the answer has taken the sink along into the queued task, so the end of the
  // responder did not release it.
  EXPECT_EQ(released_on.load(), std::thread::id());
  // The task is dropped without being run, and that alone has to release the sink on this thread.
  tasks.clear();  // the window thread drops the task (its document may be gone)
  EXPECT_EQ(released_on.load(), std::this_thread::get_id());
}

TEST(PageCallRoute, KnowsTheOutstandingInstallUntilItsAnswerReachesTheWindowThread) {
  Shell shell;
  auto install = [&](const std::string& args, int id) {
    return shell.post(
        keyed(R"("cmd":"install","args":)" + args + R"(,"id":)" + std::to_string(id)));
  };
  ASSERT_EQ(shell.post(keyed(R"("cmd":"app_version","id":1)")), Routed::handed_on);
  ASSERT_EQ(install(R"({"dir":"/opt/a"})", 2), Routed::handed_on);
  EXPECT_EQ(shell.route().install_running(), "/opt/a");
  // Neither another call's answer, a call rejected for its argument nor a new
  // document ends it.
  ASSERT_EQ(install(R"({"dir":5})", 3), Routed::handed_on);
  ASSERT_EQ(install("null", 4), Routed::handed_on);
  shell.responders[0](CallAnswer::resolve("9.9.9"));
  shell.responders[2](CallAnswer::reject("invalid args"));
  shell.responders[3](CallAnswer::reject("invalid args"));
  shell.new_document();
  shell.run_window_thread();
  EXPECT_EQ(shell.route().install_running(), "/opt/a");

  // The reloaded page's call joins it: the first answer does not end the
  // second, which is still outstanding.
  ASSERT_EQ(install(R"({"dir":"/opt/a"})", 1), Routed::handed_on);
  shell.responders[1](CallAnswer::reject("installer exit code 2"));
  shell.run_window_thread();
  EXPECT_EQ(shell.route().install_running(), "/opt/a");
  shell.responders[4](CallAnswer::reject("installer exit code 2"));
  EXPECT_EQ(shell.route().install_running(), "/opt/a") << "until the window thread takes it";
  shell.run_window_thread();
  EXPECT_EQ(shell.route().install_running(), std::nullopt);

  // A refused call is no install.
  ASSERT_EQ(shell.post(keyed(R"("cmd":"install","args":{"dir":"/x"},"id":5)"),
                       "https://elsewhere.example/"),
            Routed::refused);
  EXPECT_EQ(shell.route().install_running(), std::nullopt);
}

// An install whose answer comes when the page that asked is gone (its process
// ended, or the native window took its place) is neither lost nor run again:
// it stays running for the next view, and the next install call, of a page or
// of the native window, takes its outcome.
TEST(PageCallRoute, KeepsAnInstallsOutcomeThatFindsItsPageGone) {
  for (const bool native_window : {false, true}) {
    SCOPED_TRACE(native_window ? "the native window asks" : "the next page asks");
    Shell shell;
    ASSERT_EQ(shell.post(keyed(R"("cmd":"install","args":{"dir":"/opt/a"},"id":1)")),
              Routed::handed_on);
    shell.new_document();
    shell.responders[0](CallAnswer::reject("installer exit code 2"));
    shell.run_window_thread();
    EXPECT_TRUE(shell.page_answers.empty());
    EXPECT_EQ(shell.route().install_running(), "/opt/a") << "still shown running";

    std::vector<CallAnswer> native_answers;
    if (native_window) {
      CallHandler handler = shell.route().handler_without_page();
      handler("install", {{"dir", "/opt/a"}},
              [&](CallAnswer answer) { native_answers.push_back(std::move(answer)); });
      handler("app_version", nullptr, [](CallAnswer) {});
      ASSERT_EQ(native_answers.size(), 1u);
      EXPECT_FALSE(native_answers[0].ok);
      EXPECT_EQ(native_answers[0].rejection, "installer exit code 2");
    } else {
      ASSERT_EQ(shell.post(keyed(R"("cmd":"install","args":{"dir":"/opt/a"},"id":2)")),
                Routed::handed_on);
      shell.run_window_thread();
      EXPECT_EQ(shell.page_answers,
                std::vector<std::string>{R"({"err":"installer exit code 2","id":2})"});
    }
    ASSERT_EQ(shell.calls.size(), native_window ? 2u : 1u) << "no second install";
    if (native_window) {
      EXPECT_EQ(shell.calls[1].command, "app_version");
    }
    EXPECT_EQ(shell.route().install_running(), std::nullopt);

    // Taken once: the install after it runs.
    ASSERT_EQ(shell.post(keyed(R"("cmd":"install","args":{"dir":"/opt/a"},"id":3)")),
              Routed::handed_on);
    EXPECT_EQ(shell.calls.back().command, "install");
  }
}

TEST(PageCallRoute, AResponderOutlivesTheRoute) {
  std::vector<WindowTask> tasks;
  // Lives outside the inner block, like `tasks`, so that both are still there after the route has
  // been destroyed.
  Responder late;
  {
    PageCallRoute route(
        kKey, kOrigin,
        [&](const std::string&, const nlohmann::json&, Responder respond) {
          late = std::move(respond);
        },
        RouteHooks{.post_to_window_thread = [&](WindowTask task) { tasks.push_back(task); },
                   .start_drag = [] {}});
    struct QuietSender final : MessageSender {
      std::string address() const override { return kPage; }
      AnswerSink answer_sink() const override {
        return [](const std::string&) {};
      }
    };
    // The sender is gone after this line and the route after the block, so what the responder
    // needs for a late answer must not be reached through either.
    ASSERT_EQ(route.receive(keyed(R"("cmd":"install","id":1)"), QuietSender()), Routed::handed_on);
  }
  // A job answers after the window and its route are gone: the answer is
  // handed to the hook, which has nowhere to run it and drops it.
  late(CallAnswer::resolve(nullptr));
  // The count shows that the late call did reach the hook. The task is not run here; it is
  // destroyed together with the vector.
  EXPECT_EQ(tasks.size(), 1u);
}

}  // namespace
}  // namespace slm::shell
