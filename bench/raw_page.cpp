/*
 * Maps a request path to one of two embedded files and its content type; the returned span points
 * at the embedded bytes.
 */
#include "bench/raw_page.h"

#include "bench_fonts_css.h"
#include "bench_index_html.h"

namespace slm::bench {

std::optional<RawPageFile> raw_page_file(std::string_view path) {
  if (path.empty() || path == "/" || path == "/index.html")
    return RawPageFile{{bench_index_html, bench_index_html_size}, "text/html"};
  if (path == "/fonts.css") return RawPageFile{{bench_fonts_css, bench_fonts_css_size}, "text/css"};
  return std::nullopt;
}

}  // namespace slm::bench
