/*
 * Checks the bundle's entry list and what serve_asset answers to a request, comparing a served
 * body with the bytes of its source file on disk. Each table row pairs a request with a source
 * path, or with nullptr when nothing may be found. The files at those paths must still be the ones
 * the bundle was built from, or the bodies differ.
 */
#include "app/asset_bundle.h"
#include "tests/case_name.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace slm {
namespace {

using test::read_needed_file;

TEST(AssetBundle, HoldsThePageFilesInBuildOrder) {
  auto entries = asset_entries();
  // Stops the test here on a wrong count, since the indexing below would run past the end of a
  // shorter list.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "/fonts.css");
  EXPECT_EQ(entries[1].key, "/index.html");
}

struct ServeCase {
  const char* request;
  const char* source;  // file whose bytes must come back, or nullptr for "not found"
  const char* content_type;
};

void PrintTo(const ServeCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.request) << (c.source == nullptr ? " not found" : " found");
}

class ServeAsset : public testing::TestWithParam<ServeCase> {};

TEST_P(ServeAsset, AnswersFromTheBundle) {
  const ServeCase& c = GetParam();
  auto served = serve_asset(c.request);
  // These rows have no content type either, so the test must return before the comparisons.
  if (c.source == nullptr) {
    EXPECT_FALSE(served.has_value());
    return;
  }
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->content_type, c.content_type);
  EXPECT_EQ(served->body, read_needed_file<std::vector<std::uint8_t>>(c.source));
}

// The rows fix how a request is matched: the leading slash is optional, an empty path means the
// index page, and a query or fragment is cut off. Letter case counts, and only one slash may lead,
// so "//index.html" is not found.
INSTANTIATE_TEST_SUITE_P(Requests, ServeAsset,
                         testing::Values(ServeCase{"/index.html", SLM_INDEX_HTML_PATH, "text/html"},
                                         ServeCase{"index.html", SLM_INDEX_HTML_PATH, "text/html"},
                                         ServeCase{"/fonts.css", SLM_FONTS_CSS_PATH, "text/css"},
                                         ServeCase{"fonts.css", SLM_FONTS_CSS_PATH, "text/css"},
                                         ServeCase{"", SLM_INDEX_HTML_PATH, "text/html"},
                                         ServeCase{"/", SLM_INDEX_HTML_PATH, "text/html"},
                                         ServeCase{"/?upd", SLM_INDEX_HTML_PATH, "text/html"},
                                         ServeCase{"/index.html?upd=1#top", SLM_INDEX_HTML_PATH,
                                                   "text/html"},
                                         ServeCase{"/fonts.css#x", SLM_FONTS_CSS_PATH, "text/css"},
                                         ServeCase{"/INDEX.HTML", nullptr, nullptr},
                                         ServeCase{"/Fonts.css", nullptr, nullptr},
                                         ServeCase{"/index.htm", nullptr, nullptr},
                                         ServeCase{"//index.html", nullptr, nullptr},
                                         ServeCase{"/favicon.ico", nullptr, nullptr}),
                         slm::test::CaseName());

}  // namespace
}  // namespace slm
