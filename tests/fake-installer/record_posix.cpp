/*
 * Records the arguments through a file stream; handles are ignored.
 */
#include <fstream>

#include "record.h"

namespace slm::fake {

bool record_command_line(const char* file, int argc, char** argv) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
  // Flushes now, so the result covers late write errors.
  out.close();
  return static_cast<bool>(out);
}

void record_handle_path(const char*) {}

}  // namespace slm::fake
