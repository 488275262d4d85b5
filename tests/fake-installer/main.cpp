// The fake inner installer. Records its command line to the file named by
// SLM_FAKE_RECORD, its TEMP and TMP (one line each) to the file named by
// SLM_FAKE_TEMP_RECORD, and on Windows the path of the file behind the handle
// numbered SLM_FAKE_HANDLE to the file named by SLM_FAKE_HANDLE_RECORD. It
// sleeps SLM_FAKE_SLEEP_MS milliseconds when set, and exits with the decimal
// code in SLM_FAKE_EXIT (0 when unset): any 32-bit value, written signed or
// unsigned. A POSIX exit status keeps only the low 8 bits.
// SLM_FAKE_RAISE ends it by raising that signal number instead. After the
// sleep it creates the file named by SLM_FAKE_DONE, so that a test can tell
// when it ends even though the program that started it has gone. Each run
// adds a line to the file named by SLM_FAKE_RUNS, so that a test can count them.
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>

#include "record.h"

namespace {

template <class Number>
std::optional<Number> parse(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "-1073741819" and "3221225477" are the same 32-bit code.
std::optional<std::uint32_t> parse_exit_code(std::string_view text) {
  std::optional<std::int64_t> value = parse<std::int64_t>(text);
  if (!value || *value < INT32_MIN || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* file = std::getenv("SLM_FAKE_RECORD")) {
    if (!slm::fake::record_command_line(file, argc, argv)) {
      std::cerr << "fake installer: cannot write " << file << '\n';
      return 1;
    }
  }
  if (const char* file = std::getenv("SLM_FAKE_RUNS"))
    std::ofstream(file, std::ios::binary | std::ios::app) << "ran\n";
  if (const char* file = std::getenv("SLM_FAKE_TEMP_RECORD")) {
    const char* temp = std::getenv("TEMP");
    const char* tmp = std::getenv("TMP");
    std::ofstream(file, std::ios::binary) << (temp ? temp : "") << '\n' << (tmp ? tmp : "") << '\n';
  }
  if (const char* handle = std::getenv("SLM_FAKE_HANDLE")) slm::fake::record_handle_path(handle);
  if (const char* sleep_ms = std::getenv("SLM_FAKE_SLEEP_MS")) {
    std::optional<std::uint32_t> ms = parse<std::uint32_t>(sleep_ms);
    if (!ms) {
      std::cerr << "fake installer: SLM_FAKE_SLEEP_MS is not a number of milliseconds\n";
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
  }
  if (const char* done = std::getenv("SLM_FAKE_DONE")) std::ofstream(done) << "ended\n";
  if (const char* signal_text = std::getenv("SLM_FAKE_RAISE")) {
    std::optional<int> signal_number = parse<int>(signal_text);
    if (signal_number) std::raise(*signal_number);
    std::cerr << "fake installer: SLM_FAKE_RAISE did not end it\n";
    return 1;
  }
  std::uint32_t code = 0;
  if (const char* exit_text = std::getenv("SLM_FAKE_EXIT")) {
    std::optional<std::uint32_t> parsed = parse_exit_code(exit_text);
    if (!parsed) {
      std::cerr << "fake installer: SLM_FAKE_EXIT is not a 32-bit number\n";
      return 1;
    }
    code = *parsed;
  }
  std::exit(static_cast<int>(code));
}
