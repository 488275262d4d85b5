// A copy of the program for the Windows tests while app/main.cpp is not there:
// the Win32 shell with the asset bundle and a call handler of its own.
#include <nlohmann/json.hpp>
#include <string>

#include "app/asset_bundle.h"
#include "shell/shell.h"

int main() {
  using namespace slm;
  shell::Application app;
  app.serve_file = [](std::string_view path) -> std::optional<shell::ServedFile> {
    std::optional<ServedAsset> asset = serve_asset(path);
    if (!asset) return std::nullopt;
    return shell::ServedFile{std::string(asset->body.begin(), asset->body.end()),
                             std::string(asset->content_type)};
  };
  app.on_call = [](const std::string& command, const nlohmann::json&, shell::Responder respond) {
    if (command == "quit") {
      shell::request_exit();
      respond(shell::CallAnswer::resolve(nullptr));
    } else {
      respond(shell::CallAnswer::reject("Command " + command + " not found"));
    }
  };
  return shell::run(std::move(app));
}
