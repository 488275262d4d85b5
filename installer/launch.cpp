/*
 * Tries the launch candidates in order inside a folder and hands the first existing path, or the
 * unprobed first candidate, to the desktop; the exit request follows even when nothing was
 * started.
 */
#include "installer/launch.h"

#include "installer/fixed_names.h"

namespace slm {

std::string launch_path(System& system, std::string_view dir) {
  for (std::string_view candidate : kLaunchCandidates) {
    std::string path = join_component(system.path_style(), dir, candidate);
    if (system.exists(NativePath::from_utf8(path))) return path;
  }
  return join_component(system.path_style(), dir, kLaunchCandidates.front());
}

void launch_and_exit(System& system, ExitRequester& exit, std::string_view dir) {
  if (!contains_nul(dir)) system.open_with_desktop(NativePath::from_utf8(launch_path(system, dir)));
  exit.request_exit();
}

}  // namespace slm
