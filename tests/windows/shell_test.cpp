// The Win32 shell with the stand-in web view: the page it opens and serves,
// the navigations and windows it lets through, the checks on the page's
// messages, answers from other threads, and the ways the run ends.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "app/served_files.h"
#include "shell/shell.h"
#include "shell/win32/window_messages.h"
#include "tests/support/files.h"
#include "tests/windows/own_desktop.h"
#include "tests/windows/stand_in_webview.h"
#include "win32/wide_text.h"

namespace slm {
namespace {

using stand_in::PageSide;

// The shell's window goes to a desktop of the test's own, larger than the window.
const auto* const g_desktop = [] {
  // GoogleTest takes ownership of the environment and runs SetUp before the first test. That is
  // early enough for SetThreadDesktop, which fails once the thread has a window or a hook on its
  // current desktop.
  struct OnOwnDesktop : testing::Environment {
    void SetUp() override {
      ASSERT_NE(desktop.handle(), nullptr);
      ASSERT_TRUE(SetThreadDesktop(desktop.handle()));
    }
    test::OwnDesktop desktop{L"1280x1024"};
  };
  return testing::AddGlobalTestEnvironment(new OnOwnDesktop);
}();

constexpr wchar_t kPage[] = L"http://saltmarsh.localhost/index.html";

using test::read_needed_file;

// The key the shell put into the bridge script of this run.
std::string key_in(const std::wstring& script) {
  // The match refers to positions in the text, so the converted script is kept in a variable until
  // the key has been copied out. A script without a key of 32 lower-case hex digits gives an empty
  // string, which the first test checks for.
  std::smatch match;
  std::string text = win32::utf8_from_wide_lossy(script);
  return std::regex_search(text, match, std::regex("const key = \"([0-9a-f]{32})\""))
             ? match[1].str()
             : "";
}

// Builds the message a page posts for a command. The "doc" field is left out when no document is
// named, as in most tests; with "install", 1 and "first" the message carries "cmd":"install",
// "id":1 and "doc":"first" beside the key.
std::wstring call_text(const std::string& key, const std::string& command, int id,
                       const std::string& document = "") {
  nlohmann::json call = {{"key", key}, {"cmd", command}, {"id", id}};
  if (!document.empty()) call["doc"] = document;
  return win32::wide_from_utf8_lossy(call.dump());
}

// The answers are compared as parsed JSON, so the order of their fields does not matter. An answer
// that is not valid JSON throws and fails the test.
std::vector<nlohmann::json> answers_posted() {
  std::vector<nlohmann::json> answers;
  for (const stand_in::PostedAnswer& answer : stand_in::record().answers)
    answers.push_back(nlohmann::json::parse(win32::utf8_from_wide_lossy(answer.text)));
  return answers;
}

long count_of(const std::vector<std::string>& steps, const std::string& step) {
  return std::count(steps.begin(), steps.end(), step);
}

// Ends a run that went astray instead of letting it hang.
class Watchdog {
 public:
  Watchdog()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          // The wait returns the value of done_, so a stop made before the thread got here ends it
          // at once and a spurious wake-up does not. Only 30 seconds without a stop lead into the
          // branch.
          if (!stop_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) {
            fired_ = true;
            shell::request_exit();
          }
        }) {}
  ~Watchdog() { stop(); }
  // Can be called twice: run_shell calls it for the result and the destructor calls it again, when
  // there is no thread left to join. fired_ is read without the lock because the thread that
  // writes it has been joined by then.
  bool stop() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    stop_.notify_one();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool done_ = false;
  bool fired_ = false;
  // Declared last so that the mutex, the condition variable and both flags exist before the thread
  // that uses them starts.
  std::thread thread_;
};

class ShellTest : public testing::Test {
 protected:
  // Runs the shell until it ends, the stand-in playing `page`; calls reach
  // `handle` after being recorded.
  int run_shell(stand_in::Page page, stand_in::Runtime runtime = {}) {
    stand_in::reset(std::move(page), runtime);
    shell::Application app;
    // The command is noted before the handler gets it, so `calls` is complete even if a test's
    // handler keeps the responder and never answers.
    app.on_call = [this](const std::string& command, const nlohmann::json&, Responder respond) {
      calls.push_back(command);
      handle(command, std::move(respond));
    };
    app.serve_file = serve_bundled_file;
    Watchdog watchdog;
    int status = shell::run(std::move(app));
    // A run that only the watchdog ended can still return status 0, so the status alone would not
    // show that it hung.
    EXPECT_FALSE(watchdog.stop()) << "the run did not end by itself";
    stand_in::discard_pending();
    return status;
  }

  // The fixture is made on the thread that later calls shell::run, which is the one that owns the
  // window. The tests compare the thread of the posted answers with it.
  const DWORD window_thread = GetCurrentThreadId();
  std::vector<std::string> calls;
  // What the application does with a call unless a test puts another handler here before
  // run_shell. "quit" asks for the exit first and is still answered; other commands get a fixed
  // text, which the tests then look for in the answers.
  std::function<void(const std::string&, Responder)> handle = [](const std::string& command,
                                                                 Responder respond) {
    if (command == "quit") {
      shell::request_exit();
      respond(CallAnswer::resolve(nullptr));
    } else {
      respond(CallAnswer::resolve("9.9.9"));
    }
  };
};

TEST_F(ShellTest, OpensThePageOfItsOwnOriginAfterInjectingTheBridge) {
  ASSERT_EQ(run_shell({.on_load = [](PageSide&) { shell::request_exit(); }}), 0);
  const stand_in::Record& record = stand_in::record();

  // The whole list is compared, so its order counts: the three guards against foreign navigations
  // and windows and the bridge script have to be in place before "navigate", or the first page
  // would load without them.
  EXPECT_EQ(record.steps,
            (std::vector<std::string>{"environment", "controller", "navigation starting",
                                      "frame navigation starting", "new window requested", "script",
                                      "navigate"}))
      << "the page is opened, guarded, once the bridge is in place";
  ASSERT_FALSE(record.navigations.empty());
  EXPECT_EQ(record.navigations.front(), kPage);
  EXPECT_EQ(record.resource_filters, std::vector<std::wstring>{L"http://saltmarsh.localhost/*"});
  EXPECT_NE(record.script.find(L"\"__BRIDGE__\""), std::wstring::npos);
  EXPECT_NE(key_in(record.script), "") << "no key in the bridge script";
  EXPECT_NE(record.script.find(L"chrome.webview"), std::wstring::npos);

  // The browser's keys, context menu, status bar, pinch zoom and swipe
  // navigation are off before the page opens.
  EXPECT_EQ(record.settings_at_first_navigation,
            (std::map<std::string, BOOL>{{"AreBrowserAcceleratorKeysEnabled", FALSE},
                                         {"AreDefaultContextMenusEnabled", FALSE},
                                         {"AreDevToolsEnabled", FALSE},
                                         {"IsPinchZoomEnabled", FALSE},
                                         {"IsScriptEnabled", TRUE},
                                         {"IsStatusBarEnabled", FALSE},
                                         {"IsSwipeNavigationEnabled", FALSE},
                                         {"IsWebMessageEnabled", TRUE},
                                         {"IsZoomControlEnabled", FALSE}}));
  // Compared once more with the state at the end of the run, so a setting changed after the page
  // was opened shows as well.
  EXPECT_EQ(record.settings, record.settings_at_first_navigation);
  EXPECT_EQ(record.external_drop_allowed, FALSE);
  ASSERT_TRUE(record.background.has_value());
  // The same colour as the window's class brush, which another test checks, so there is no flash
  // of another colour before the page is drawn.
  EXPECT_EQ((std::array{record.background->A, record.background->R, record.background->G,
                        record.background->B}),
            (std::array<BYTE, 4>{255, 11, 11, 14}));
  EXPECT_GE(record.focus_moves, 1);
}

TEST_F(ShellTest, KeepsTheProfileInTheLocalApplicationDataFolder) {
  ASSERT_EQ(run_shell({.on_load = [](PageSide&) { shell::request_exit(); }}), 0);
  PWSTR local = nullptr;
  ASSERT_HRESULT_SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local));
  std::wstring expected = std::wstring(local) + L"\\app.saltmarsh.setup";
  // The path was copied into `expected`, so the buffer the system allocated can go.
  CoTaskMemFree(local);

  EXPECT_EQ(stand_in::record().user_data_folder, expected);
  DWORD attributes = GetFileAttributesW(expected.c_str());
  // This has to come before the test of the directory bit: INVALID_FILE_ATTRIBUTES has all bits
  // set, so a missing folder would pass for a directory.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What a test wants to know about the window, gathered while the page is loaded, since the window
// no longer exists when run_shell returns.
struct WindowState {
  RECT window{}, client{}, monitor{}, bounds{};
  UINT dpi = 0;
  LONG_PTR style = 0, extended_style = 0;
  std::wstring title;
  COLORREF background = 0;
  int small_icon_width = 0;
  bool visible = false, zoomed_after_maximise = false;
  RECT window_after_maximise{};
};

// Must run on the window's thread during the run. The attempt to maximise comes last, because if
// it succeeded it would change the sizes and bounds that are read before it.
WindowState read_window(HWND window) {
  WindowState state;
  GetWindowRect(window, &state.window);
  GetClientRect(window, &state.client);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  // The work area leaves out the taskbar, so the window is centred in what is left of the monitor.
  state.monitor = monitor.rcWork;
  state.bounds = stand_in::record().bounds;
  state.dpi = GetDpiForWindow(window);
  state.style = GetWindowLongPtrW(window, GWL_STYLE);
  state.extended_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  state.title = title;
  LOGBRUSH brush{};
  GetObjectW(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)), sizeof brush,
             &brush);
  state.background = brush.lbColor;
  ICONINFO icon{};
  // GetIconInfo hands out copies of the icon's bitmaps, which the caller has to delete. Without a
  // small icon the width stays 0 and the comparison with 16 fails.
  if (GetIconInfo(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM)), &icon)) {
    BITMAP bitmap{};
    GetObjectW(icon.hbmColor, sizeof bitmap, &bitmap);
    state.small_icon_width = bitmap.bmWidth;
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
  }
  state.visible = IsWindowVisible(window);
  // The page's double press on its drag region asks for the maximise toggle.
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  // SendMessageW returns after the window has handled the command, so a maximised window would
  // already show here.
  state.zoomed_after_maximise = IsZoomed(window);
  GetWindowRect(window, &state.window_after_maximise);
  return state;
}

TEST_F(ShellTest, WindowIsFramelessFixedInSizeAndCentredInItsWorkArea) {
  WindowState state;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide&) {
                             state = read_window(stand_in::record().parent);
                             shell::request_exit();
                           }}),
            0);

  // Sizes are given for 96 dpi. At 144 dpi the width of 500 becomes 500 * 144 / 96 = 750 and the
  // height of 620 becomes 930.
  auto scaled = [&](int logical) { return MulDiv(logical, static_cast<int>(state.dpi), 96); };
  EXPECT_EQ(state.client.right - state.client.left, scaled(500));
  EXPECT_EQ(state.client.bottom - state.client.top, scaled(620));
  // A client rectangle starts at 0, 0, so its right and bottom are its width and height. Equal
  // sizes mean that nothing is left for a border or a caption.
  EXPECT_EQ(state.window.right - state.window.left, state.client.right) << "no frame";
  EXPECT_EQ(state.window.bottom - state.window.top, state.client.bottom) << "no title bar";
  // The sum of two opposite edges is twice the centre. In a work area from 0 to 1280 a window 500
  // wide lies from 390 to 890, and both sums are 1280. The tolerance of 1 is for an odd remainder,
  // which cannot be split evenly.
  EXPECT_NEAR(state.window.left + state.window.right, state.monitor.left + state.monitor.right, 1);
  EXPECT_NEAR(state.window.top + state.window.bottom, state.monitor.top + state.monitor.bottom, 1);
  EXPECT_TRUE(EqualRect(&state.bounds, &state.client)) << "the web view fills the window";
  EXPECT_EQ(stand_in::record().zoom, 1.0) << "the page at the monitor's scale";

  EXPECT_EQ(state.title, L"salt marsh setup");
  EXPECT_TRUE(state.visible);
  EXPECT_FALSE(state.style & WS_THICKFRAME) << "resizable";
  EXPECT_FALSE(state.style & WS_MAXIMIZEBOX) << "maximizable";
  EXPECT_TRUE(state.style & WS_MINIMIZEBOX);
  EXPECT_TRUE(state.style & WS_SYSMENU) << "no system close command";
  EXPECT_TRUE(state.extended_style & WS_EX_APPWINDOW) << "not in the taskbar";
  EXPECT_EQ(state.background, RGB(11, 11, 14));
  EXPECT_EQ(state.small_icon_width, 16);
  EXPECT_FALSE(state.zoomed_after_maximise);
  EXPECT_TRUE(EqualRect(&state.window_after_maximise, &state.window));
}

struct ServeCase {
  const char* name;
  const wchar_t* uri;
  const char* file;  // whose bytes come back; nullptr: "not found" or not taken
  const wchar_t* content_type;
  int status;  // 0: the shell leaves the request alone
  // Responses the runtime makes before it runs out of memory; -1: no end.
  int responses = -1;
};

// GoogleTest finds this by argument lookup, so it has to be in the namespace of ServeCase. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const ServeCase& c, std::ostream* out) {
  *out << c.name;
}

class ServesFromTheApplication : public ShellTest, public testing::WithParamInterface<ServeCase> {};

TEST_P(ServesFromTheApplication, ByteExactWithItsContentTypeAndNoPolicy) {
  const ServeCase& c = GetParam();
  std::optional<stand_in::ServedResponse> response;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide& page) {
                             // Requests can be made only while the page is there, so the response
                             // is kept for the checks after the run.
                             response = page.request(c.uri);
                             shell::request_exit();
                           }},
                      {.responses = c.responses}),
            0);
  if (c.status == 0) {
    EXPECT_FALSE(response.has_value());
    return;
  }
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, c.status);
  // For "not found" the status is all that is compared.
  if (c.file == nullptr) return;
  std::string expected = read_needed_file(c.file);
  EXPECT_EQ(response->body.size(), expected.size());
  EXPECT_TRUE(response->body == expected) << "the body differs from " << c.file;
  // The whole header text is compared, so an additional header, such as a content security policy,
  // fails the test.
  EXPECT_EQ(response->headers, std::wstring(L"Content-Type: ") + c.content_type);
}

// The last argument makes the case's name part of the test's name, for which GoogleTest accepts
// letters, digits and underscores and wants each name once.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServesFromTheApplication,
    testing::Values(ServeCase{"ThePage", L"http://saltmarsh.localhost/index.html",
                              SLM_INDEX_HTML_PATH, L"text/html", 200},
                    ServeCase{"TheFontSheet", L"http://saltmarsh.localhost/fonts.css",
                              SLM_FONTS_CSS_PATH, L"text/css", 200},
                    ServeCase{"TheRootAsThePage", L"http://saltmarsh.localhost/",
                              SLM_INDEX_HTML_PATH, L"text/html", 200},
                    ServeCase{"NotFound", L"http://saltmarsh.localhost/missing.js", nullptr,
                              nullptr, 404},
                    // Only the 404 made with the environment: the page is not
                    // left to whatever listens on the loopback address.
                    ServeCase{"ThePageWhenNoResponseCanBeMadeAsNotFound",
                              L"http://saltmarsh.localhost/index.html", nullptr, nullptr, 404, 1},
                    ServeCase{"AnotherOriginLeftAlone", L"https://elsewhere.example/index.html",
                              nullptr, nullptr, 0}),
    [](const testing::TestParamInfo<ServeCase>& info) { return std::string(info.param.name); });

struct NavigationCase {
  const char* name;
  std::wstring uri;
  bool own;  // may be shown in the view and its frames
};

TEST_F(ShellTest, ShowsOnlyItsOwnOriginAndOpensNoWindow) {
  const std::vector<NavigationCase> cases = {
      {"the page", kPage, true},
      {"the page with a query", L"http://saltmarsh.localhost/?upd", true},
      {"a dropped file", L"file:///C:/Users/Public/Documents/setup.txt", false},
      {"a site on this machine", L"http://127.0.0.1:8080/", false},
      {"another site", L"https://elsewhere.example/", false},
      {"a look-alike host", L"http://saltmarsh.localhost.elsewhere.example/", false},
      {"the host as user name", L"http://saltmarsh.localhost@elsewhere.example/", false},
      {"a data document", L"data:text/html,<p>elsewhere</p>", false},
      {"a blank document", L"about:blank", false},
  };
  struct Outcome {
    bool view, frame, window;
  };
  std::vector<Outcome> outcomes;
  ASSERT_EQ(
      run_shell({.on_load =
                     [&](PageSide& page) {
                       for (const NavigationCase& c : cases)
                         outcomes.push_back({page.navigate(c.uri, false),
                                             page.navigate(c.uri, true), page.open_window(c.uri)});
                       shell::request_exit();
                     }}),
      0);

  // The loop uses one index for both lists, so it needs an outcome for each case.
  ASSERT_EQ(outcomes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcomes[i].view, cases[i].own);
    EXPECT_EQ(outcomes[i].frame, cases[i].own);
    // No new window is opened, not even for an address of the page's own origin.
    EXPECT_FALSE(outcomes[i].window);
  }
}

TEST_F(ShellTest, OpensThePageOnARuntimeWithoutTheNewerSettings) {
  // Shows that the page's load was reached; the status 0 alone would not tell.
  bool loaded = false;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide&) {
                             loaded = true;
                             shell::request_exit();
                           }},
                      {.external_drop_setting = false, .newer_settings = false}),
            0);
  EXPECT_TRUE(loaded);
  const stand_in::Record& record = stand_in::record();
  // On such a runtime the shell has to skip what is not offered and go on: the newer settings are
  // not recorded at all, while the older ones are still switched off before the page opens.
  EXPECT_FALSE(record.external_drop_allowed.has_value());
  EXPECT_EQ(record.settings_at_first_navigation.count("AreBrowserAcceleratorKeysEnabled"), 0u);
  EXPECT_EQ(record.settings_at_first_navigation.count("IsPinchZoomEnabled"), 0u);
  EXPECT_EQ(record.settings_at_first_navigation.count("IsSwipeNavigationEnabled"), 0u);
  EXPECT_EQ(record.settings_at_first_navigation.at("AreDefaultContextMenusEnabled"), FALSE);
  EXPECT_EQ(record.settings_at_first_navigation.at("IsStatusBarEnabled"), FALSE);
}

struct MessageCase {
  const char* name;
  std::wstring source;
  // The posted text; "@" stands for this run's key.
  std::string text;
  // The answer the page gets, "" for none.
  std::string answer;
};

// Replaces the first "@" only, so a text can hold one key and no other "@". A text without one is
// sent as it is.
std::wstring with_key(const std::string& text, const std::string& key) {
  std::string filled = text;
  if (std::size_t at = filled.find('@'); at != std::string::npos) filled.replace(at, 1, key);
  return win32::wide_from_utf8_lossy(filled);
}

TEST_F(ShellTest, DispatchesOnlyMessagesWithThisRunsKeyFromItsOwnOrigin) {
  // Two kinds of refusal are told apart. Without this run's key a message gets no answer at all;
  // with the key but from another origin it gets an error under its own id, so that the caller
  // does not wait. The nested text is valid JSON with 100000 arrays inside each other and the
  // right key, and it is dropped for its depth.
  const std::vector<MessageCase> cases = {
      {"this run's key", kPage, R"({"key":"@","cmd":"app_version","id":1})",
       R"({"id":1,"ok":"9.9.9"})"},
      {"no key", kPage, R"({"cmd":"app_version","id":2})", ""},
      {"another key", kPage,
       R"({"key":"0123456789abcdef0123456789abcdef","cmd":"app_version","id":3})", ""},
      {"not the bridge's", kPage, "hello", ""},
      {"another origin", L"https://elsewhere.example/",
       R"({"key":"@","cmd":"install","args":{"dir":"C:\\x"},"id":4})",
       R"({"id":4,"err":"Command install not allowed by ACL"})"},
      {"a look-alike origin", L"http://saltmarsh.localhost.elsewhere.example/",
       R"({"key":"@","cmd":"install","id":5})",
       R"({"id":5,"err":"Command install not allowed by ACL"})"},
      {"a press on the drag region", kPage, R"({"key":"@","drag":true})", ""},
      {"a drag that is no boolean", kPage, R"({"key":"@","drag":"yes"})", ""},
      {"nested too deeply", kPage,
       R"({"key":"@","cmd":"app_version","id":6,"args":)" + std::string(100000, '[') +
           std::string(100000, ']') + "}",
       ""},
  };
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide& page) {
                             // The key differs from run to run, so it is taken from the script
                             // that the shell has just injected.
                             std::string key = key_in(stand_in::record().script);
                             for (const MessageCase& c : cases)
                               page.post(c.source, with_key(c.text, key));
                             // Comes after the cases and ends the run, so they have been handled
                             // by the time the record is read.
                             page.post(kPage, call_text(key, "quit", 9));
                           }}),
            0);

  // "install" is missing although it was posted twice with the right key: a message from another
  // origin is refused before the application hears of it.
  EXPECT_EQ(calls, (std::vector<std::string>{"app_version", "quit"}));
  std::vector<nlohmann::json> answers = answers_posted();
  for (const stand_in::PostedAnswer& answer : stand_in::record().answers)
    EXPECT_EQ(answer.thread, window_thread);
  std::vector<nlohmann::json> expected;
  for (const MessageCase& c : cases)
    if (!c.answer.empty()) expected.push_back(nlohmann::json::parse(c.answer));
  // `quit` answers on the window thread as it is handed on, before the run
  // loop takes the exit request.
  expected.push_back(nlohmann::json::parse(R"({"id":9,"ok":null})"));
  // The order counts too: the answers to 1, 4 and 5, then the one to "quit".
  EXPECT_EQ(answers, expected);
}

TEST_F(ShellTest, PostsAnAnswerMadeOnAnotherThreadOnTheWindowThread) {
  std::thread worker;
  std::atomic<DWORD> worker_thread{0};
  handle = [&](const std::string&, Responder respond) {
    // The responder is copied into the thread because the handler's own is gone when the handler
    // returns, possibly before the thread has run. worker_thread belongs to the test, which
    // outlives the thread, and can be taken by reference.
    worker = std::thread([&worker_thread, respond] {
      worker_thread = GetCurrentThreadId();
      respond(CallAnswer::resolve(nullptr));
    });
  };
  ASSERT_EQ(run_shell({.on_load =
                           [](PageSide& page) {
                             page.post(kPage,
                                       call_text(key_in(stand_in::record().script), "install", 7));
                           },
                       .on_answer = [](const std::wstring&) { shell::request_exit(); }}),
            0);
  // After the join the thread id has been written and can be compared below.
  worker.join();

  const auto& answers = stand_in::record().answers;
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(win32::utf8_from_wide_lossy(answers[0].text)),
            nlohmann::json::parse(R"({"id":7,"ok":null})"));
  EXPECT_EQ(answers[0].thread, window_thread);
  EXPECT_NE(answers[0].thread, worker_thread.load());
}

TEST_F(ShellTest, DropsAnAnswerThatComesAfterTheWindowHasGone) {
  Responder late;
  handle = [&](const std::string& command, Responder respond) {
    // Kept instead of called, so the call is still open when the window closes.
    if (command == "install") late = std::move(respond);
  };
  ASSERT_EQ(run_shell({.on_load =
                           [](PageSide& page) {
                             page.post(kPage,
                                       call_text(key_in(stand_in::record().script), "install", 3));
                             // Posted, not sent, so the window closes from the run loop after the
                             // page's load event has returned.
                             PostMessageW(stand_in::record().parent, WM_SYSCOMMAND, SC_CLOSE, 0);
                           }}),
            0);
  ASSERT_TRUE(late);
  // The responder outlives the run here: calling it from another thread must neither fail nor
  // reach the web view that has been released.
  std::thread([&] { late(CallAnswer::reject("too late")); }).join();
  EXPECT_TRUE(stand_in::record().answers.empty());
}

TEST_F(ShellTest, AnswersOnlyTheDocumentThatAsked) {
  Responder earlier;
  handle = [&](const std::string& command, Responder respond) {
    if (command == "install")
      earlier = std::move(respond);
    else
      respond(CallAnswer::resolve("9.9.9"));
  };
  // The same callback serves both loads: the first asks for the install and reloads, the second
  // lets that install end and then makes a call of its own.
  int loads = 0;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide& page) {
                             std::string key = key_in(stand_in::record().script);
                             if (++loads == 1) {
                               page.post(kPage, call_text(key, "install", 1, "first"));
                               page.reload();
                               return;
                             }
                             // The install of the document before ends only now.
                             std::thread([&] { earlier(CallAnswer::resolve(nullptr)); }).join();
                             // Has the same id, 1, as the install of the first document, so only
                             // "doc" tells the two answers apart. The page would otherwise take
                             // the end of the old install for the answer to its new call.
                             page.post(kPage, call_text(key, "app_version", 1, "second"));
                           },
                       .on_answer = [](const std::wstring&) { shell::request_exit(); }}),
            0);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(answers_posted(), std::vector<nlohmann::json>{nlohmann::json::parse(
                                  R"({"id":1,"doc":"second","ok":"9.9.9"})")});
}

// `reloads` and `environments` are totals for the run. The environment made at the start counts,
// so 1 means that none was added and 2 that the web view was built anew.
struct ProcessEndCase {
  const char* name;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  stand_in::Runtime runtime;
  int reloads;
  long environments;
};

TEST_F(ShellTest, BringsThePageBackWhenAProcessOfTheWebViewEnds) {
  const ProcessEndCase cases[] = {
      {"the page's process: reloaded",
       COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       {},
       1,
       1},
      {"the browser's process: a new environment once the profile is released",
       COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
       {},
       0,
       2},
      {"the browser's process, on a runtime that does not tell of the release",
       COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
       {.browser_exit_event = false},
       0,
       2},
  };
  for (const ProcessEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    int loads = 0;
    ASSERT_EQ(run_shell({.on_load =
                             [&](PageSide& page) {
                               // Only the first load ends the process; the second is the recovered
                               // page, which makes a call to show that the bridge works again. The
                               // key is read from the record at that moment, as the view may have
                               // been built anew.
                               if (++loads == 1) return page.fail_process(c.kind);
                               page.post(kPage, call_text(key_in(stand_in::record().script),
                                                          "app_version", 1));
                             },
                         .on_answer = [](const std::wstring&) { shell::request_exit(); }},
                        c.runtime),
              0);
    const stand_in::Record& record = stand_in::record();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(record.reloads, c.reloads);
    EXPECT_EQ(count_of(record.steps, "environment"), c.environments);
    if (c.environments == 2) {
      auto exited = std::find(record.steps.begin(), record.steps.end(), "browser process exited");
      // Counts the environments made before the step "browser process exited". If that step never
      // came, the search gives the end of the list, the count is 2 and the check fails as well.
      EXPECT_EQ(std::count(record.steps.begin(), exited, "environment"), 1)
          << "the second environment only once the ended browser has released the profile";
    }
    EXPECT_EQ(answers_posted().size(), 1u) << "the page, back, is answered";
    EXPECT_EQ(stand_in::live_objects(), 0) << "stand-in objects the shell did not release";
    // Checked in each pass, because recovery makes the shell drop one set of objects and handlers
    // and take up another.
    EXPECT_EQ(record.handler_references_left, 0u);
  }
}

struct CreationCase {
  const char* name;
  stand_in::Runtime runtime;
  std::vector<std::string> creations;  // the steps "environment" and "controller", in order
  std::vector<DWORD> least_waits;      // milliseconds between the requests for environments
};

TEST_F(ShellTest, TriesAFailedCreationAgainFromANewEnvironment) {
  constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  const CreationCase cases[] = {
      {"the environment fails once",
       {.failed_environments = 1},
       {"environment", "environment", "controller"},
       {900}},
      {"the view fails once",
       {.failed_controllers = 1},
       {"environment", "controller", "environment", "controller"},
       {900}},
      {"not found three times while the desktop's shell starts",
       {.failed_environments = 3, .creation_error = kNotFound},
       {"environment", "environment", "environment", "environment", "controller"},
       {900, 1900, 3900}},
  };
  for (const CreationCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool loaded = false;
    ASSERT_EQ(run_shell({.on_load =
                             [&](PageSide&) {
                               loaded = true;
                               shell::request_exit();
                             }},
                        c.runtime),
              0);
    EXPECT_TRUE(loaded);
    std::vector<std::string> creations;
    // Other steps, such as the guards and the script, are left out, so what remains is the order
    // of the tries. A failed view also leads back to a new environment, not just to a second
    // request for the view.
    for (const std::string& step : stand_in::record().steps)
      if (step == "environment" || step == "controller") creations.push_back(step);
    EXPECT_EQ(creations, c.creations);
    const std::vector<DWORD>& times = stand_in::record().environment_times;
    // The waits lie between the requests, so three waits need four times.
    ASSERT_EQ(times.size(), c.least_waits.size() + 1);
    // Only lower bounds are checked, so a slow machine does not fail the test. The waits grow from
    // try to try: at least 900, 1900 and then 3900 milliseconds. The difference of two DWORDs
    // stays right even if the counter wraps between them.
    for (std::size_t i = 0; i < c.least_waits.size(); ++i)
      EXPECT_GE(times[i + 1] - times[i], c.least_waits[i]) << "before try " << i + 2;
  }
}

// The message that tells the window the web view gave up, caught as the
// run loop takes it, and whether one of the stand-in's events was running.
struct GiveUp {
  // Empty until the message has been caught, which is how the test sees that the shell did not
  // give up.
  std::optional<std::string> reason;
  int handlers_on_stack = -1;
};
// Global because a hook procedure gets no pointer of the caller's. The hook runs on the thread it
// was set for, the same one that reads this after the run, so no lock is needed.
GiveUp g_give_up;

LRESULT CALLBACK catch_give_up(int code, WPARAM removing, LPARAM lparam) {
  auto* message = reinterpret_cast<MSG*>(lparam);
  // A message that is only peeked at passes the hook again when it is removed. Acting on removal
  // alone takes the string once; otherwise it would be deleted twice.
  if (code == HC_ACTION && removing == PM_REMOVE &&
      message->message == shell::kWebViewUnavailable) {
    // The message carries ownership of the string in its lParam. The hook takes it over, and since
    // the message is blanked below, the window does not get to use or delete it again.
    std::unique_ptr<std::string> reason(reinterpret_cast<std::string*>(message->lParam));
    g_give_up = {*reason, stand_in::handlers_on_stack()};
    message->message = WM_NULL;  // no box in a test
    shell::request_exit();
  }
  return CallNextHookEx(nullptr, code, removing, lparam);
}

struct GiveUpCase {
  const char* name;
  stand_in::Runtime runtime;
  // Without a value the page's load ends no process, as in the case where creation itself fails.
  std::optional<COREWEBVIEW2_PROCESS_FAILED_KIND> ends;  // at every load
  std::string reason;                                    // how it begins
};

TEST_F(ShellTest, GivesUpFromTheRunLoopOutsideTheRuntimesEvents) {
  const GiveUpCase cases[] = {
      {"creation fails again",
       {.failed_environments = 2},
       std::nullopt,
       "cannot create the WebView2 environment: "},
      {"the browser's process ends again",
       {},
       COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
       "the web view's browser process ended again"},
      {"the page's process ends again",
       {},
       COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       "the web view's page process ended again"},
  };
  // Set for this thread alone, which runs the shell's message loop, so no module handle is needed.
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, catch_give_up, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (const GiveUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or the reason caught in the case before could pass for this one's.
    g_give_up = {};
    run_shell({.on_load =
                   [&](PageSide& page) {
                     // Runs at each load, so the process also ends after the page has been brought
                     // back. The first end is recovered from; the second makes the shell give up.
                     if (c.ends) page.fail_process(*c.ends);
                   }},
              c.runtime);
    ASSERT_TRUE(g_give_up.reason.has_value()) << "not given up";
    // Only the beginning is compared, because text such as the description of an error can follow
    // it.
    EXPECT_EQ(g_give_up.reason->substr(0, c.reason.size()), c.reason);
    EXPECT_EQ(g_give_up.handlers_on_stack, 0);
  }
  UnhookWindowsHookEx(hook);
}

TEST_F(ShellTest, ClosesBeforeThePageHasLoaded) {
  // The close comes while the next try of a failed creation is waited for.
  std::thread closer;
  ASSERT_EQ(run_shell({.on_environment =
                           [&] {
                             if (closer.joinable()) return;  // a try after the close
                             // The view has not been asked for yet, so the window is looked up by
                             // its class. FindWindowW searches the desktop of the calling thread,
                             // here the test's own.
                             HWND window = FindWindowW(L"slm-main-window", nullptr);
                             closer = std::thread([window] {
                               // 300 milliseconds fall inside the wait before the next try, which
                               // the creation test puts at 900 or more.
                               std::this_thread::sleep_for(std::chrono::milliseconds(300));
                               PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                             });
                           }},
                      {.failed_environments = 1}),
            0);
  closer.join();
  // A second environment would mean that the timer of the retry outlived the window.
  EXPECT_EQ(count_of(stand_in::record().steps, "environment"), 1) << "tried again after the close";
  EXPECT_EQ(stand_in::live_objects(), 0);
}

TEST_F(ShellTest, ClosesOnAltF4WithTheFocusInTheView) {
  // Both start with the opposite of what is expected, so the checks fail if the keys were never
  // pressed.
  bool plain_taken = true, alt_taken = false;
  HWND window = nullptr;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide& page) {
                             window = stand_in::record().parent;
                             plain_taken = page.press_key(VK_F4, false);
                             // Nothing else asks for the exit, so the run ends by itself only if
                             // Alt+F4 closes the window.
                             alt_taken = page.press_key(VK_F4, true);
                           }}),
            0);
  EXPECT_FALSE(plain_taken) << "F4 alone is the page's";
  EXPECT_TRUE(alt_taken);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(ShellTest, HidesTheViewWhileTheWindowIsMinimised) {
  bool minimised = false;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide&) {
                             HWND window = stand_in::record().parent;
                             // Called on the window's own thread, so the window has handled the
                             // change of size before the next line runs.
                             ShowWindow(window, SW_MINIMIZE);
                             minimised = IsIconic(window);
                             ShowWindow(window, SW_RESTORE);
                             shell::request_exit();
                           }}),
            0);
  // If the window was not really minimised, the list below would say nothing about it.
  ASSERT_TRUE(minimised);
  // Hidden when created, shown once the page has loaded, hidden while minimised and shown again on
  // restoring.
  EXPECT_EQ(stand_in::record().visibility, (std::vector<BOOL>{FALSE, TRUE, FALSE, TRUE}));
}

TEST_F(ShellTest, ShowsTheViewOnlyOnceItsPageHasLoaded) {
  std::vector<LRESULT> top_strip, below;  // hits before the page loaded, then after
  // Asks the window what lies at two points, 10 and 300 pixels below its top edge. It runs first
  // when the environment is requested, before there is a page, and again when the page has loaded,
  // so each list gets two entries. The hit test takes screen coordinates, hence the window's
  // corner is added.
  auto hits = [&] {
    HWND window = FindWindowW(L"slm-main-window", nullptr);
    RECT frame{};
    GetWindowRect(window, &frame);
    top_strip.push_back(
        SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(frame.left + 100, frame.top + 10)));
    below.push_back(
        SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(frame.left + 100, frame.top + 300)));
  };
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide&) {
                             hits();
                             shell::request_exit();
                           },
                       .on_environment = hits}),
            0);
  const stand_in::Record& record = stand_in::record();
  // A copy taken when the first navigation completed. The list at the end of the run could not
  // show whether the view was made visible too early.
  EXPECT_EQ(record.visibility_at_first_completion, std::vector<BOOL>{FALSE})
      << "hidden until its first navigation completed";
  EXPECT_EQ(record.visibility, (std::vector<BOOL>{FALSE, TRUE}));
  // HTCAPTION makes Windows treat a press there as one on a title bar, so the frameless window can
  // be moved while it is still empty. Afterwards the strip belongs to the page, which reports
  // drags itself.
  EXPECT_EQ(top_strip, (std::vector<LRESULT>{HTCAPTION, HTCLIENT}))
      << "until the page has loaded, its top strip moves the window";
  EXPECT_EQ(below, (std::vector<LRESULT>{HTCLIENT, HTCLIENT}));
}

TEST_F(ShellTest, GivesTheViewTheFocusWhenTheWindowIsActivatedAgain) {
  int before = 0;
  int after = 0;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide&) {
                             HWND window = stand_in::record().parent;
                             // The shell has already moved the focus when it opened the page, so
                             // only the difference counts.
                             before = stand_in::record().focus_moves;
                             SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
                             SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
                             after = stand_in::record().focus_moves;
                             shell::request_exit();
                           }}),
            0);
  // Exactly one more: the activation moves the focus into the view and the deactivation does not.
  EXPECT_EQ(after, before + 1);
}

TEST_F(ShellTest, GivesTheProcessItsTaskbarIdentityBeforeTheWindowExists) {
  using GetIdentity = HRESULT(WINAPI*)(PWSTR*);
  // Looked up at run time in shell32.dll, which must already be loaded, as GetModuleHandleW does
  // not load it.
  auto get = reinterpret_cast<GetIdentity>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"shell32.dll"), "GetCurrentProcessExplicitAppUserModelID")));
  ASSERT_NE(get, nullptr);
  ASSERT_EQ(run_shell({.on_load = [](PageSide&) { shell::request_exit(); }}), 0);
  PWSTR identity = nullptr;
  HRESULT read = get(&identity);
  // Where the identity cannot be read back there is nothing to compare, so the test counts as
  // skipped, not as failed.
  if (read == E_NOTIMPL) GTEST_SKIP() << "this system keeps no identity to read back (Wine)";
  ASSERT_HRESULT_SUCCEEDED(read);
  EXPECT_STREQ(identity, L"app.saltmarsh.setup");
  CoTaskMemFree(identity);
}

// `end` is called from the page's load event and has to set off the end of the run by itself; if
// it does not, the watchdog steps in and the test fails.
struct EndingCase {
  const char* name;
  std::function<void(PageSide&)> end;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class RunEnds : public ShellTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(RunEnds, WithStatusZeroHavingReleasedTheWebView) {
  HWND window = nullptr;
  ASSERT_EQ(run_shell({.on_load =
                           [&](PageSide& page) {
                             // Kept because after the run it is the only way to ask whether the
                             // window was destroyed.
                             window = stand_in::record().parent;
                             GetParam().end(page);
                           }}),
            0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(stand_in::record().controller_closed);
  // Checked for each way of ending, since each reaches the clean-up by a different path: a call
  // from the page, a request from another thread or a message to the window.
  EXPECT_EQ(stand_in::live_objects(), 0) << "stand-in objects the shell did not release";
  EXPECT_EQ(stand_in::record().handler_references_left, 0u)
      << "references the shell kept to handlers it had handed over";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunEnds,
    testing::Values(
        EndingCase{"QuitFromThePage",
                   [](PageSide& page) {
                     // Goes through the default handler, which answers "quit" by requesting the
                     // exit.
                     page.post(kPage, call_text(key_in(stand_in::record().script), "quit", 1));
                   }},
        EndingCase{"ExitRequestFromAnotherThread",
                   [](PageSide&) { std::thread([] { shell::request_exit(); }).join(); }},
        EndingCase{"SystemCloseCommand",
                   [](PageSide&) {
                     PostMessageW(stand_in::record().parent, WM_SYSCOMMAND, SC_CLOSE, 0);
                   }}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST(ExitRequest, WithoutARunLoopEndsTheProcessWithStatusZero) {
  // EXPECT_EXIT runs the call in a child process, so the test program itself goes on. Here no
  // shell is running that could take the request.
  EXPECT_EXIT(shell::request_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace slm
