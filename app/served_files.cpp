#include "app/served_files.h"

#include <string>

#include "app/asset_bundle.h"

namespace slm {

std::optional<shell::ServedFile> serve_bundled_file(std::string_view request_path) {
  std::optional<ServedAsset> asset = serve_asset(request_path);
  if (!asset) return std::nullopt;
  return shell::ServedFile{{asset->body.begin(), asset->body.end()},
                           std::string(asset->content_type)};
}

}  // namespace slm
