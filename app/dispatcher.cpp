#include "app/dispatcher.h"

#include <exception>

#include "app/command_args.h"
#include "app/command_table.h"

namespace slm {

namespace {

const CommandDeclaration* find_command(std::string_view name) {
  for (const CommandDeclaration& command : command_table())
    if (command.name == name) return &command;
  return nullptr;
}

// Runs `body` on a thread of its own and answers with what it returns; when
// the job ends by an exception instead (or cannot be started), answers with
// `on_failure` of that exception.
template <class Body, class OnFailure>
void run_blocking(JobThreads& jobs, const Responder& respond, Body body, OnFailure on_failure) {
  auto job = [respond, body = std::move(body), on_failure]() mutable {
    CallAnswer answer;
    try {
      answer = body();
    } catch (...) {
      answer = on_failure(std::current_exception());
    }
    respond(std::move(answer));
  };
  try {
    jobs.start(std::move(job));
  } catch (...) {
    respond(on_failure(std::current_exception()));
  }
}

// The answer of the call whose job runs, given to every call that joined it.
// (A named type, not a lambda: the name std::function keeps of it is short.)
struct JoinedAnswer {
  JoinedCalls& joined;
  Responder first;

  void operator()(CallAnswer answer) const {
    std::vector<Responder> waiting;
    {
      std::lock_guard lock(joined.mutex);
      waiting.swap(joined.waiting);
      joined.running = false;
    }
    // The joining command answers null or a rejection text (command_table.h).
    for (const Responder& waiter : waiting)
      waiter(answer.ok ? CallAnswer::resolve(nullptr) : CallAnswer::reject(answer.rejection));
    first(std::move(answer));
  }
};

}  // namespace

bool Dispatcher::join(Responder& respond) const {
  JoinedCalls& joined = joined_;
  std::lock_guard lock(joined.mutex);
  if (joined.running) {
    joined.waiting.push_back(std::move(respond));
    return true;
  }
  joined.running = true;
  respond = JoinedAnswer{joined, std::move(respond)};
  return false;
}

bool Dispatcher::dispatch(std::string_view name, const nlohmann::json& args,
                          const Responder& respond) const {
  const CommandDeclaration* command = find_command(name);
  if (command == nullptr) return false;

  // Arguments are decoded on the window thread, so a rejected call never
  // starts and no body runs.
  std::string argument;
  if (!command->argument_key.empty()) {
    StringArgument decoded = decode_string_argument(command->name, command->argument_key, args);
    if (!decoded) {
      respond(CallAnswer::reject(std::move(decoded.error())));
      return true;
    }
    argument = std::move(*decoded);
  }

  switch (command->runs) {
    case Runs::on_window_thread:
      respond(command->body(commands_, argument));
      break;
    case Runs::as_blocking_job:
    case Runs::as_joined_blocking_job: {
      Responder answer = respond;
      if (command->runs == Runs::as_joined_blocking_job && join(answer)) break;
      run_blocking(
          jobs_, answer,
          [&commands = commands_, body = command->body, argument = std::move(argument)] {
            return body(commands, argument);
          },
          command->on_job_failure);
      break;
    }
  }
  return true;
}

}  // namespace slm
