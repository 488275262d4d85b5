#pragma once
// The single native receiver of the page's command calls.
//
// The back end (app/backend.h) calls dispatch() on the shell's window thread,
// one call at a time, for every call the page makes. What each command
// takes and where it runs is declared in app/command_table.cpp. Commands that
// run on the window thread are answered before dispatch() returns, so calls are
// answered in the order they arrive; blocking commands run as one job each on
// the JobThreads and are answered from that thread when the job ends. The
// one state it keeps is the calls that joined the running job of the command
// that joins (install): they are answered with its answer.
//
// The responder (common/page_call.h) is therefore called on the window thread
// for the commands that run there and for argument rejections, and from a job's
// thread for the answers of blocking commands.

#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/job_threads.h"
#include "common/page_call.h"
#include "installer/commands.h"

namespace slm {

// The running job of the command that joins (command_table.h), and the calls
// that joined it.
struct JoinedCalls {
  std::mutex mutex;
  bool running = false;
  std::vector<Responder> waiting;
};

class Dispatcher {
 public:
  Dispatcher(Commands& commands, JobThreads& jobs) : commands_(commands), jobs_(jobs) {}

  // Handles one call: `args` is the call's arguments object (null when the
  // page passed none). Returns false when `name` is not in the command
  // table; the call is then not answered, and the back end rejects it with
  // command_not_found_text(name).
  bool dispatch(std::string_view name, const nlohmann::json& args, const Responder& respond) const;

 private:
  // Whether the call of the joining command that `respond` answers joined the
  // running job; if none runs, its job now does, and `respond` becomes the
  // answer of every call that joins it.
  bool join(Responder& respond) const;

  Commands& commands_;
  JobThreads& jobs_;
  // Reached by the running job: like the commands, it lives until the process ends.
  mutable JoinedCalls joined_;
};

}  // namespace slm
