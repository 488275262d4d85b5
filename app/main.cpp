// The setup program: the dispatcher of the page's commands behind the page of
// the asset bundle, in the face's webview shell. Reads no arguments.
#include <memory>
#include <utility>

#include "app/backend.h"
#include "app/served_files.h"
#include "installer/exit_request.h"
#include "shell/make_folder_dialog.h"
#include "shell/shell.h"

namespace {

class ShellExit final : public slm::ExitRequester {
 public:
  void request_exit() override { slm::shell::request_exit(); }
};

// The back end and what it reaches. A job of `install` or `pick_dir` may still
// run when the window has gone and the process ends (the inner installer is
// not stopped), so this is made once and never destroyed: no job can outlive it.
struct Program {
  ShellExit exit;
  slm::Backend backend{slm::shell::make_folder_dialog(), exit};
};

}  // namespace

int main() {
  static const Program* const program = new Program;

  slm::shell::Application app;
  app.on_call = [](const std::string& command, const nlohmann::json& args, slm::Responder respond) {
    program->backend.handle(command, args, respond);
  };
  app.serve_file = slm::serve_bundled_file;
  return slm::shell::run(std::move(app));
}
