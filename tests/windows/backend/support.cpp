/*
 * Runs programs for the back end tests and prepares the surroundings they need: environment
 * variables, folder links, moved files and a long-running process. run_program feeds requests
 * through one pipe, collects the answers from another and then takes the exit code. What Wine's
 * Windows calls are not used for, links and moves, is handed to Linux tools, whose effect is then
 * polled for because there is no process to wait on. The scoped types undo their change in their
 * destructors, so the order in which a test declares them is the reverse of the order of undoing.
 */
#include "tests/windows/backend/support.h"

#include <algorithm>
#include <thread>

#include "base/command_line.h"
#include "tests/support/text.h"

namespace slm::test {

namespace fs = std::filesystem;

std::wstring wide(std::string_view utf8) {
  // The conversion call fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. As the length is passed explicitly, no
  // terminating NUL is counted: "é" is 2 bytes in and 1 wide character out.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::string utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::string path_text(const fs::path& path) {
  return utf8(std::wstring_view(path.native()));
}

std::string described(DWORD code) {
  wchar_t buffer[2048];
  // Ignoring inserts keeps placeholders such as %1 in the text, since no arguments are passed to
  // fill them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer, 2048, nullptr);
  // System messages end in a line break, which would split the result before the code is appended.
  // If no message is found, length is 0 and only " (os error N)" is left.
  while (length > 0 && std::wstring_view(L" \t\r\n").find(buffer[length - 1]) != std::wstring::npos)
    --length;
  return utf8(std::wstring_view(buffer, length)) + " (os error " + std::to_string(code) + ")";
}

fs::path build_file(std::string_view linux_path) {
  // Wine maps drive Z: to the Linux root, so "/tmp/a.exe" becomes "Z:\tmp\a.exe".
  std::wstring path = L"Z:" + wide(linux_path);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

namespace {

std::optional<std::wstring> variable(const std::wstring& name) {
  // A size of 0 can mean missing or empty, and only the last error tells them apart. It is cleared
  // first so that an older error is not mistaken for this call's.
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (size == 0)
    return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                    : std::optional<std::wstring>(L"");
  std::wstring value(size, L'\0');
  // The measuring call counts the terminating NUL and this one does not: for "abc" they return 4
  // and 3, and the resize drops the extra character.
  value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), size));
  return value;
}

void set_variable(const std::wstring& name, const std::optional<std::wstring>& value) {
  SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

}  // namespace

// The old value is read from name_, because name has been moved from. Members are initialised in
// the order the class declares them, so name_ must stay declared before old_.
ScopedVariable::ScopedVariable(std::wstring name, std::optional<std::wstring> value)
    : name_(std::move(name)), old_(variable(name_)) {
  set_variable(name_, value);
}

ScopedVariable::~ScopedVariable() {
  set_variable(name_, old_);
}

bool wait_for_file(const fs::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::error_code error;
    // On failure file_size returns the largest value, which is above 0, hence the check of error
    // as well. An empty file does not count yet, as its writer may only have created it.
    if (fs::file_size(path, error) > 0 && !error) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

ProgramRun run_program(const fs::path& program, std::string_view input,
                       std::chrono::milliseconds timeout) {
  return run_program(program, input, {}, {}, timeout);
}

ProgramRun run_program(const fs::path& program, std::string_view input,
                       const std::function<void()>& between, std::string_view then,
                       std::chrono::milliseconds timeout) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE input_read, input_write, output_read, output_write;
  CreatePipe(&input_read, &input_write, &inheritable, 0);
  CreatePipe(&output_read, &output_write, &inheritable, 0);
  // The ends kept here must not be inherited. A child holding the write end of its own input would
  // never see that input end.
  SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_read;
  startup.hStdOutput = output_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = quote_windows_argument<wchar_t>(program.native());
  PROCESS_INFORMATION started = {};
  const bool ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &started);
  // The child has its own copies by now. With output_write still open here, the read loop below
  // would never reach the end of the output.
  CloseHandle(input_read);
  CloseHandle(output_write);
  ProgramRun run;
  if (!ok) {
    CloseHandle(input_write);
    CloseHandle(output_read);
    return run;
  }
  CloseHandle(started.hThread);

  // Small inputs fit the pipe: written whole before the output is read.
  DWORD written = 0;
  WriteFile(input_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  // The input is still open during this call, so the program sees no end of input and can be
  // observed at work before the rest is sent.
  if (between) between();
  WriteFile(input_write, then.data(), static_cast<DWORD>(then.size()), &written, nullptr);
  CloseHandle(input_write);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(output_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
    output.append(buffer, got);
  CloseHandle(output_read);

  if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    run.exit_code = code;
  } else {
    // After a timeout exit_code is left as ProgramRun initialises it, while lines still holds the
    // output that was read.
    TerminateProcess(started.hProcess, 1);
  }
  CloseHandle(started.hProcess);
  run.lines = lines_of(output);
  return run;
}

bool under_wine() {
  // Only Wine's ntdll exports this function, so its presence tells the two systems apart.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

// The Linux path of a Windows path, from Wine's own export.
std::optional<std::string> unix_path(const fs::path& path) {
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  auto to_unix = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return std::nullopt;
  char* name = to_unix(path.c_str());
  if (name == nullptr) return std::nullopt;
  std::string result(name);
  // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
  // copied first.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Starts a Linux program, which Wine runs when it is named by its Linux path.
// Wine gives no handle to wait on for it: the caller looks for its effect.
bool start_linux(const wchar_t* program, std::wstring line) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return false;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

bool is_reparse_point(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The invalid value has all bits set and would pass the reparse test by itself.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

// Waits up to 5 s for `done`: Wine's Linux programs run on their own.
template <class Condition>
bool eventually(Condition done) {
  for (int tries = 0; tries < 100 && !done(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The condition is evaluated once more after the loop, even when it has just held, so it must be
  // repeatable.
  return done();
}

std::wstring quoted_unix_path(const fs::path& path) {
  std::optional<std::string> name = unix_path(path);
  // An empty result means that Wine gave no path; a quoted argument is never empty, so callers can
  // test for it.
  return name ? quote_windows_argument<wchar_t>(wide(*name)) : std::wstring();
}

bool move_from_linux(const fs::path& from, const fs::path& to) {
  if (!under_wine()) return false;
  const std::wstring source = quoted_unix_path(from);
  const std::optional<std::string> parent = unix_path(to.parent_path());
  if (source.empty() || !parent) return false;
  const std::wstring target =
      quote_windows_argument<wchar_t>(wide(*parent + "/" + path_text(to.filename())));
  // Success is judged by something being at the target, so nothing may be there beforehand.
  return start_linux(L"/bin/mv", L"mv " + source + L" " + target) &&
         eventually([&] { return GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

FolderLink::FolderLink(fs::path link, const fs::path& target) : link_(std::move(link)) {
  if (!under_wine()) {
    made_ = CreateSymbolicLinkW(
        link_.c_str(), target.c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    return;
  }
  // The link does not exist yet: Wine names it through its parent.
  const std::optional<std::string> parent = unix_path(link_.parent_path());
  const std::wstring to = quoted_unix_path(target);
  if (!parent || to.empty()) return;
  const std::wstring from =
      quote_windows_argument<wchar_t>(wide(*parent + "/" + path_text(link_.filename())));
  made_ = start_linux(L"/bin/ln", L"ln -s " + to + L" " + from) &&
          eventually([&] { return is_reparse_point(link_); });
}

// Both ways remove the link itself and leave the target's contents alone. Waiting for it to vanish
// lets the caller reuse or delete the parent folder straight afterwards.
FolderLink::~FolderLink() {
  if (!made_) return;
  if (!under_wine()) {
    RemoveDirectoryW(link_.c_str());
    return;
  }
  if (start_linux(L"/bin/rm", L"rm " + quoted_unix_path(link_)))
    eventually([&] { return GetFileAttributesW(link_.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

StandInProduct::StandInProduct(const fs::path& program) {
  std::wstring line = L"\"" + program.native() + L"\"";
  // This block replaces the inherited environment, so the program gets this variable alone. A
  // block ends with two NULs: the one written here and the literal's own.
  static const wchar_t kEnvironment[] = L"SLM_FAKE_SLEEP_MS=60000\0";  // and the block's NUL
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, const_cast<wchar_t*>(kEnvironment), nullptr,
                      &startup, &started))
    return;
  CloseHandle(started.hThread);
  process_ = started.hProcess;
}

StandInProduct::~StandInProduct() {
  if (process_ == nullptr) return;
  end();
  CloseHandle(process_);
}

// Termination is only requested by the first call, so the wait makes sure that the process is
// gone. The handle stays open, which lets the destructor call this again after a test already has.
bool StandInProduct::end() {
  TerminateProcess(process_, 1);
  return WaitForSingleObject(process_, 30000) == WAIT_OBJECT_0;
}

}  // namespace slm::test
