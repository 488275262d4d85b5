#pragma once
// Helpers of the back end's tests under Wine (and Windows): text,
// environment variables, files, and programs run with pipes.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace slm::test {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);
// A path's text in UTF-8.
std::string path_text(const std::filesystem::path& path);

// What the page gets for a system error code: FormatMessageW's text in this
// prefix, trailing line space removed, then " (os error N)".
std::string described(DWORD code);

// A file of the build tree (a Linux path) as Windows sees it, through drive Z:.
std::filesystem::path build_file(std::string_view linux_path);

// Sets an environment variable of this process (nothing: removes it) and puts
// the old value back at the end. Programs this process starts inherit it.
class ScopedVariable {
 public:
  ScopedVariable(std::wstring name, std::optional<std::wstring> value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

// Waits up to `timeout` for a file to exist and hold something.
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout);

struct ProgramRun {
  std::vector<std::string> lines;  // standard output, line by line
  std::optional<DWORD> exit_code;  // nothing when it did not end in time
};

// Runs `program` with this process's environment, `input` on its standard
// input (closed after it) and its standard output read to the end.
ProgramRun run_program(const std::filesystem::path& program, std::string_view input,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60));
// The same with the input in two parts: `then` is written once `between` has
// returned.
ProgramRun run_program(const std::filesystem::path& program, std::string_view input,
                       const std::function<void()>& between, std::string_view then,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Whether this process runs under Wine.
bool under_wine();

// Under Wine: renames `from` to `to` from the Linux side, which a Windows
// process's hold on `from` does not stop (as Windows lets whoever may write an
// emptied folder make it a mount point while another process holds it), and
// waits until Windows sees it moved. False when it cannot be done.
bool move_from_linux(const std::filesystem::path& from, const std::filesystem::path& to);

// The fake installer at `program` (which must exist) standing in for the
// product: started with only SLM_FAKE_SLEEP_MS in its environment, so that it
// records nothing and sleeps for a minute. Ended, if it still runs, when this
// goes.
class StandInProduct {
 public:
  explicit StandInProduct(const std::filesystem::path& program);
  ~StandInProduct();
  StandInProduct(const StandInProduct&) = delete;
  StandInProduct& operator=(const StandInProduct&) = delete;

  bool started() const { return process_ != nullptr; }
  // Ends it and waits (at most 30 s) for its end; whether it ended.
  bool end();

 private:
  HANDLE process_ = nullptr;
};

// A symbolic link to a folder, removed at the end: a Linux link under Wine
// (which shows it as a reparse point but cannot make one itself), a Windows
// one elsewhere.
class FolderLink {
 public:
  FolderLink(std::filesystem::path link, const std::filesystem::path& target);
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;

  // False when no link can be made here.
  bool made() const { return made_; }

 private:
  std::filesystem::path link_;
  bool made_ = false;
};

}  // namespace slm::test
