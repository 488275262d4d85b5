// slm-invoke: drives the program's back end without a window. Reads one JSON
// request per line on stdin and writes one JSON answer line per request, as
// each completes:
//   {"cmd": NAME, "args": ANY}  ->  {"ok": VALUE} or {"err": TEXT}
//   {"asset": PATH}  ->  {"type": CONTENT_TYPE, "base64": BODY} or {"err": "not found"}
// An "id" in a request is echoed in its answer. `install` and `pick_dir` are
// answered when their job ends, so quick calls made meanwhile are answered
// first. At the end of input it waits for the answers still due and exits 0;
// an exit request (`quit`, `launch_and_exit`) ends it with status 0 right
// after that call's answer is written. A line beyond the bridge's limits of
// size and nesting is answered with an error, unparsed; of a longer line no
// more than the limit and one byte is held.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/asset_bundle.h"
#include "app/backend.h"
#include "invoke/base64.h"
#include "invoke/line_reader.h"
#include "shell/bridge.h"
#include "shell/make_folder_dialog.h"
#include "shell/message_limits.h"

namespace {

using nlohmann::json;

// Writes answer lines whole, from any thread, and keeps count of the answers
// still due.
class AnswerWriter {
 public:
  void expect_one() {
    std::lock_guard lock(mutex_);
    ++due_;
  }

  void write(json reply, const json& request) {
    if (request.contains("id")) reply["id"] = request["id"];
    std::lock_guard lock(mutex_);
    std::cout << reply.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
  }

  void write_due(json reply, const json& request) {
    write(std::move(reply), request);
    std::lock_guard lock(mutex_);
    --due_;
    if (due_ == 0) all_written_.notify_all();
  }

  // Ends the process with status 0 once no answer is half written.
  [[noreturn]] void exit_now() {
    std::lock_guard lock(mutex_);
    std::cout.flush();
    std::_Exit(0);
  }

  void wait_for_all() {
    std::unique_lock lock(mutex_);
    all_written_.wait(lock, [&] { return due_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_written_;
  int due_ = 0;
};

class ExitFlag final : public slm::ExitRequester {
 public:
  void request_exit() override { requested_ = true; }
  bool requested() const { return requested_; }

 private:
  std::atomic<bool> requested_ = false;
};

json answer_asset(const std::string& path) {
  auto served = slm::serve_asset(path);
  if (!served) return {{"err", "not found"}};
  return {{"type", served->content_type}, {"base64", slm::base64_encode(served->body)}};
}

void handle_command(const slm::Backend& backend, AnswerWriter& writer, const json& request) {
  const json& name = request["cmd"];
  if (!name.is_string()) return writer.write({{"err", "cmd is not a string"}}, request);
  const json args = request.value("args", json(nullptr));
  writer.expect_one();
  auto respond = [&writer, request](slm::CallAnswer answer) {
    writer.write_due(answer.ok ? json{{"ok", std::move(answer.value)}}
                               : json{{"err", std::move(answer.rejection)}},
                     request);
  };
  backend.handle(name.get<std::string>(), args, respond);
}

// The window's bridge takes no more than this either.
void refuse_beyond_limits(AnswerWriter& writer) {
  writer.write({{"err", "request is too large or nested too deeply"}}, {});
}

void handle_line(const slm::Backend& backend, AnswerWriter& writer, const std::string& line) {
  if (!slm::shell::within_message_limits(line)) return refuse_beyond_limits(writer);
  const json request = slm::shell::parse_message(line);
  if (request.is_discarded()) return writer.write({{"err", "request is not valid JSON"}}, {});
  if (!request.is_object()) return writer.write({{"err", "request is not a JSON object"}}, {});
  if (request.contains("cmd")) return handle_command(backend, writer, request);
  if (auto it = request.find("asset"); it != request.end() && it->is_string())
    return writer.write(answer_asset(it->get<std::string>()), request);
  writer.write({{"err", "unknown request"}}, request);
}

}  // namespace

int main() {
  ExitFlag exit;
  const slm::Backend backend(slm::shell::make_folder_dialog_without_shell(), exit);
  AnswerWriter writer;

  std::string line;
  for (slm::invoke::LineRead read;
       (read = slm::invoke::read_line(*std::cin.rdbuf(), line, slm::shell::kMaxMessageBytes)) !=
       slm::invoke::LineRead::end;) {
    if (read == slm::invoke::LineRead::too_long) {
      refuse_beyond_limits(writer);
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    handle_line(backend, writer, line);
    // The answer of the call that asked to exit is written by now.
    if (exit.requested()) writer.exit_now();
  }
  writer.wait_for_all();
  return 0;
}
