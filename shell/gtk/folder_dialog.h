#pragma once
#include <optional>
#include <string>

namespace slm::shell {

// Shows GTK's folder chooser, opened in `start_folder` when that is not empty,
// without an owner window, and blocks the calling thread (never the window
// thread) until it closes. Answers the chosen folder, or nothing on cancel.
std::optional<std::string> choose_folder(const std::string& start_folder);

}  // namespace slm::shell
