#pragma once
// The page's commands, each declared once: its name, the key of its one string
// argument, where it runs and its body. The dispatcher derives everything from
// this table.

#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "common/page_call.h"
#include "installer/commands.h"

namespace slm {

enum class Runs {
  // Runs to its end inside dispatch, on the window thread, and is answered
  // before dispatch returns.
  on_window_thread,
  // Runs as one job on the JobThreads and is answered from that job's thread.
  as_blocking_job,
  // As a blocking job, which a second call joins while it runs: the second
  // call starts nothing and is answered with the running job's outcome, null
  // or its rejection text (the only answers such a command may give). At most
  // one command runs so.
  as_joined_blocking_job,
};

struct CommandDeclaration {
  std::string_view name;
  // The key of the command's string argument; empty when it takes none.
  std::string_view argument_key;
  Runs runs;
  // The body, given the decoded argument (empty when the command takes none).
  CallAnswer (*body)(Commands& commands, const std::string& argument);
  // The answer of a blocking job that ended by an exception or could not be
  // started; null for commands on the window thread.
  CallAnswer (*on_job_failure)(std::exception_ptr failure);
};

// Every command, in the order dispatch compares the names: the first equal
// name is taken.
std::span<const CommandDeclaration> command_table();

}  // namespace slm
