#include "app/dispatcher.h"

#include <array>
#include <exception>

#include "app/command_args.h"
#include "installer/error_text.h"

namespace slm {

using shell::CallAnswer;
using shell::Responder;

namespace {

enum class Command {
  default_dir,
  existing_install,
  pick_dir,
  install,
  launch_and_exit,
  app_version,
  quit
};

struct CommandEntry {
  std::string_view name;
  Command command;
};

// In the order the names are compared.
constexpr std::array<CommandEntry, 7> kCommandTable = {{
    {"default_dir", Command::default_dir},
    {"existing_install", Command::existing_install},
    {"pick_dir", Command::pick_dir},
    {"install", Command::install},
    {"launch_and_exit", Command::launch_and_exit},
    {"app_version", Command::app_version},
    {"quit", Command::quit},
}};

nlohmann::json existing_json(const std::optional<Existing>& existing) {
  if (!existing) return nullptr;
  return {{"dir", existing->dir}, {"version", existing->version}};
}

// What a blocking job that ended by an exception reports after "join: ".
std::string job_failure_text(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return "blocking job ended by an exception: " + std::string(e.what());
  } catch (...) {
  }
  return "blocking job ended by an unknown exception";
}

// Runs `body` as one job on the pool and answers with what it returns; when
// the job ends by an exception instead (or cannot be started), answers with
// `on_failure` of that exception.
template <class Body, class OnFailure>
void run_blocking(BlockingPool& pool, const Responder& respond, Body body, OnFailure on_failure) {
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
    pool.submit(std::move(job));
  } catch (...) {
    respond(on_failure(std::current_exception()));
  }
}

}  // namespace

bool Dispatcher::dispatch(std::string_view name, const nlohmann::json& args,
                          const Responder& respond) const {
  const CommandEntry* entry = nullptr;
  for (const CommandEntry& candidate : kCommandTable) {
    if (candidate.name == name) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) return false;

  switch (entry->command) {
    case Command::default_dir:
      respond(CallAnswer::resolve(commands_.default_dir()));
      break;
    case Command::existing_install:
      respond(CallAnswer::resolve(existing_json(commands_.existing_install())));
      break;
    case Command::pick_dir:
      pick_dir(args, respond);
      break;
    case Command::install:
      install(args, respond);
      break;
    case Command::launch_and_exit:
      launch_and_exit(args, respond);
      break;
    case Command::app_version:
      respond(CallAnswer::resolve(commands_.app_version()));
      break;
    case Command::quit:
      commands_.quit();
      respond(CallAnswer::resolve(nullptr));
      break;
  }
  return true;
}

void Dispatcher::install(const nlohmann::json& args, const Responder& respond) const {
  StringArgument dir = decode_string_argument("install", "dir", args);
  if (dir.rejection) return respond(CallAnswer::reject(*dir.rejection));
  run_blocking(
      pool_, respond,
      [&commands = commands_, dir = std::move(dir.value)] {
        std::optional<std::string> failure = commands.install(dir);
        return failure ? CallAnswer::reject(std::move(*failure)) : CallAnswer::resolve(nullptr);
      },
      [](std::exception_ptr failure) {
        return CallAnswer::reject(std::string(kJoinPrefix) + job_failure_text(failure));
      });
}

void Dispatcher::pick_dir(const nlohmann::json& args, const Responder& respond) const {
  StringArgument current = decode_string_argument("pick_dir", "current", args);
  if (current.rejection) return respond(CallAnswer::reject(*current.rejection));
  run_blocking(
      pool_, respond,
      [&commands = commands_, current = std::move(current.value)] {
        std::optional<std::string> chosen = commands.pick_dir(current);
        return CallAnswer::resolve(chosen ? nlohmann::json(*chosen) : nlohmann::json(nullptr));
      },
      [](std::exception_ptr) { return CallAnswer::resolve(nullptr); });
}

void Dispatcher::launch_and_exit(const nlohmann::json& args, const Responder& respond) const {
  StringArgument dir = decode_string_argument("launch_and_exit", "dir", args);
  if (dir.rejection) return respond(CallAnswer::reject(*dir.rejection));
  commands_.launch_and_exit(dir.value);
  respond(CallAnswer::resolve(nullptr));
}

}  // namespace slm
