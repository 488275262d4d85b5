#pragma once
// The page files built into the program, each one complete Brotli stream.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slm {

struct AssetEntry {
  std::string_view key;  // path below the page's folder, with a leading "/"
  std::span<const std::uint8_t> data;
};

// The generated table, in build order.
std::span<const AssetEntry> asset_entries();

// Exact, case-sensitive key match.
std::optional<std::span<const std::uint8_t>> lookup_asset(std::string_view key);

struct ServedAsset {
  std::vector<std::uint8_t> body;
  std::string_view content_type;
};

// Answers a request path of the page's origin ("/", "/index.html?x#y", ...):
// the entry decompressed into a new buffer, or nothing when there is none.
std::optional<ServedAsset> serve_asset(std::string_view request_path);

// The key a request path names: query and fragment cut off, the empty path
// taken as the page, a leading "/" added when missing.
std::string asset_key_for(std::string_view request_path);

}  // namespace slm
