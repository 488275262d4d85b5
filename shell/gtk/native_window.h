#pragma once
// The setup window in plain GTK controls, for when the page cannot be shown: a
// thin view over the portable flow (shell/setup_flow.h), which makes the same
// calls the page makes.

#include <functional>
#include <optional>
#include <string>

#include "common/page_call.h"
#include "shell/setup_flow.h"

namespace slm::shell {

// Opens the window and starts the flow: `call` is the handler the page's calls
// reach, `post` runs a task later on the window thread. `reason` says why the
// page could not be shown ("" when unknown); `install_running` is the folder
// of an install the page started that still runs. The window lives until the
// process ends; closing it quits, except while an install runs.
void open_native_window(CallHandler call, PostToWindowThread post, std::string reason,
                        std::optional<std::string> install_running);

}  // namespace slm::shell
