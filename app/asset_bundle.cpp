/*
 * Maps a request path to an entry of the built-in table and unpacks it. serve_asset normalises the
 * path with asset_key_for, finds the compressed bytes with lookup_asset and decodes them into a
 * buffer the caller owns.
 */
#include "app/asset_bundle.h"

#include "brotli/decode.h"

namespace slm {

namespace {

// Far above the page files; keeps a damaged entry from taking unbounded memory.
constexpr std::size_t kMaxAssetSize = 16u << 20;

// Returns views of string literals, so ServedAsset::content_type stays valid after the local key
// in serve_asset is gone.
std::string_view content_type_for(std::string_view key) {
  if (key.ends_with(".html")) return "text/html";
  if (key.ends_with(".css")) return "text/css";
  return "application/octet-stream";
}

}  // namespace

std::optional<std::span<const std::uint8_t>> lookup_asset(std::string_view key) {
  for (const AssetEntry& entry : asset_entries())
    if (entry.key == key) return entry.data;
  return std::nullopt;
}

std::string asset_key_for(std::string_view request_path) {
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  // "/?a=1" is cut to "/" above, becomes "index.html" here and leaves as "/index.html".
  if (path.empty() || path == "/") path = "index.html";
  std::string key;
  key.reserve(path.size() + 1);
  if (!path.starts_with('/')) key.push_back('/');
  key.append(path);
  return key;
}

std::optional<ServedAsset> serve_asset(std::string_view request_path) {
  std::string key = asset_key_for(request_path);
  auto data = lookup_asset(key);
  if (!data) return std::nullopt;
  brotli::DecodeResult decoded = brotli::decode(*data, kMaxAssetSize);
  // A stream that fails to decode is answered like a missing entry.
  if (!decoded.ok()) return std::nullopt;
  return ServedAsset{std::move(decoded.bytes), content_type_for(key)};
}

}  // namespace slm
