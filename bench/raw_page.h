#pragma once
// The page files as they are before compression, for the bare window that the
// program's start-up and bridge are measured against.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace slm::bench {

struct RawPageFile {
  std::span<const std::uint8_t> body;
  const char* content_type;
};

// "/index.html" or "/fonts.css" (an empty path is the page); nothing else.
std::optional<RawPageFile> raw_page_file(std::string_view path);

}  // namespace slm::bench
