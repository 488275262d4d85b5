#pragma once
// A program under test, run with its standard input and output on pipes.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slm::test {

class ChildProcess {
 public:
  // Starts `program` with `args` after it and the test's environment plus
  // `env` (an empty value removes the variable).
  ChildProcess(const std::string& program, const std::map<std::string, std::string>& env,
               const std::vector<std::string>& args = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `text` to its standard input (a line needs its own '\n').
  void write(std::string_view text);
  void write_line(const std::string& line);
  void close_input();
  // The next line of output, or nothing when the output ended or `timeout`
  // passed first.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // The exit status, or nothing when it has not ended within `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  bool reaped_ = false;
};

}  // namespace slm::test
