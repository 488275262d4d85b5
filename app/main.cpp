// The setup program: the dispatcher of the seven commands behind the page of
// the asset bundle, in the face's webview shell. Reads no arguments.
#include <memory>
#include <utility>

#include "app/asset_bundle.h"
#include "app/blocking_pool.h"
#include "app/command_args.h"
#include "app/dispatcher.h"
#include "app/face_folder_dialog.h"
#include "installer/commands.h"
#include "installer/exit_request.h"
#include "installer/payload.h"
#include "os/host.h"
#include "shell/shell.h"

namespace {

class ShellExit final : public slm::ExitRequester {
 public:
  void request_exit() override { slm::shell::request_exit(); }
};

std::optional<slm::shell::ServedFile> serve(std::string_view request_path) {
  std::optional<slm::ServedAsset> asset = slm::serve_asset(request_path);
  if (!asset) return std::nullopt;
  return slm::shell::ServedFile{{asset->body.begin(), asset->body.end()},
                                std::string(asset->content_type)};
}

}  // namespace

int main() {
  std::unique_ptr<slm::System> system = slm::make_host_system();
  std::unique_ptr<slm::FolderDialog> dialog = slm::make_face_folder_dialog();
  ShellExit exit;
  slm::Commands commands(*system, *dialog, exit, slm::payload(), slm::product_version());
  slm::BlockingPool pool;
  const slm::Dispatcher dispatcher(commands, pool);

  slm::shell::Application app;
  app.on_call = [&dispatcher](const std::string& command, const nlohmann::json& args,
                              slm::shell::Responder respond) {
    if (!dispatcher.dispatch(command, args, respond))
      respond(slm::shell::CallAnswer::reject(slm::command_not_found_text(command)));
  };
  app.serve_file = serve;
  return slm::shell::run(std::move(app));
}
