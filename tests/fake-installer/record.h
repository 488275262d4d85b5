#pragma once

namespace slm::fake {

// Writes the command line to `file` as UTF-8: on Windows the raw
// GetCommandLineW(), on POSIX one argument per line (argv[0] first). On
// Windows the file's name is read again from SLM_FAKE_RECORD as UTF-16.
bool record_command_line(const char* file, int argc, char** argv);

// Windows: writes to the file named by SLM_FAKE_HANDLE_RECORD the path of the
// file that the handle numbered `handle` (decimal) refers to in this process,
// or nothing when it refers to no file, so that a test can tell whether a
// handle of its own was inherited. POSIX: does nothing.
void record_handle_path(const char* handle);

}  // namespace slm::fake
