#pragma once

namespace slm::fake {

// Writes the command line to `file` as UTF-8: on Windows the raw
// GetCommandLineW(), on POSIX one argument per line (argv[0] first). On
// Windows the file's name is read again from SLM_FAKE_RECORD as UTF-16.
bool record_command_line(const char* file, int argc, char** argv);

}  // namespace slm::fake
