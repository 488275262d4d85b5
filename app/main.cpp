// The setup program: the dispatcher of the seven commands behind the page of
// the asset bundle, in the face's webview shell. Reads no arguments.
#include <memory>
#include <utility>

#include "app/asset_bundle.h"
#include "app/backend.h"
#include "app/face_folder_dialog.h"
#include "installer/exit_request.h"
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
  ShellExit exit;
  const slm::Backend backend(slm::make_face_folder_dialog(), exit);

  slm::shell::Application app;
  app.on_call = [&backend](const std::string& command, const nlohmann::json& args,
                           slm::shell::Responder respond) { backend.handle(command, args, respond); };
  app.serve_file = serve;
  return slm::shell::run(std::move(app));
}
