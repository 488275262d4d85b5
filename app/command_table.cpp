#include "app/command_table.h"

#include <nlohmann/json.hpp>

#include "installer/error_text.h"

namespace slm {

namespace {

nlohmann::json existing_json(const std::optional<Existing>& existing) {
  if (!existing) return nullptr;
  return {{"dir", existing->dir}, {"version", existing->version}};
}

// What a blocking job that ended by an exception reports after "join: ".
std::string job_failure_text(std::exception_ptr failure) {
  // An exception_ptr cannot be inspected directly; rethrowing it lets the handlers tell a
  // std::exception, which has a text, from anything else.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return std::string(kJobExceptionText) + e.what();
  } catch (...) {
  }
  return "blocking job ended by an unknown exception";
}

constexpr CommandDeclaration kCommands[] = {
    {"default_dir", "", Runs::on_window_thread,
     [](Commands& commands, const std::string&) {
       return CallAnswer::resolve(commands.default_dir());
     },
     nullptr},
    {"existing_install", "", Runs::on_window_thread,
     [](Commands& commands, const std::string&) {
       return CallAnswer::resolve(existing_json(commands.existing_install()));
     },
     nullptr},
    {"pick_dir", "current", Runs::as_blocking_job,
     [](Commands& commands, const std::string& current) {
       std::optional<std::string> chosen = commands.pick_dir(current);
       // Both branches are made json values so that the conditional has one type.
       return CallAnswer::resolve(chosen ? nlohmann::json(*chosen) : nlohmann::json(nullptr));
     },
     // A dialog that failed chose nothing.
     [](std::exception_ptr) { return CallAnswer::resolve(nullptr); }},
    // A page made anew, or a native window that took its place, finds the
    // install still running and waits for its outcome; two inner installers
    // would share one payload file.
    {"install", "dir", Runs::as_joined_blocking_job,
     [](Commands& commands, const std::string& dir) {
       Result<void, std::string> done = commands.install(dir);
       // An install that returns an error rejects with that text unchanged; only one that throws
       // gets the job failure prefix below.
       return done ? CallAnswer::resolve(nullptr) : CallAnswer::reject(std::move(done.error()));
     },
     [](std::exception_ptr failure) {
       return CallAnswer::reject(std::string(kJobFailurePrefix) + job_failure_text(failure));
     }},
    {"launch_and_exit", "dir", Runs::on_window_thread,
     [](Commands& commands, const std::string& dir) {
       commands.launch_and_exit(dir);
       return CallAnswer::resolve(nullptr);
     },
     nullptr},
    {"app_version", "", Runs::on_window_thread,
     [](Commands& commands, const std::string&) {
       return CallAnswer::resolve(commands.app_version());
     },
     nullptr},
    {"quit", "", Runs::on_window_thread,
     [](Commands& commands, const std::string&) {
       commands.quit();
       return CallAnswer::resolve(nullptr);
     },
     nullptr},
};

constexpr bool at_most_one_joins() {
  int joining = 0;
  for (const CommandDeclaration& command : kCommands)
    joining += command.runs == Runs::as_joined_blocking_job ? 1 : 0;
  return joining <= 1;
}
static_assert(at_most_one_joins(), "the dispatcher keeps the calls of one joining command");

}  // namespace

std::span<const CommandDeclaration> command_table() {
  return kCommands;
}

}  // namespace slm
