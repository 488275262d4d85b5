/*
 * Checks placed_window against a table of work areas and DPIs, for a window of 500 × 620 logical
 * pixels. Each row gives the exact rectangle and DPI expected; the test body also checks that the
 * rectangle stays inside the work area.
 */
#include "shell/win32/window_geometry.h"

#include <gtest/gtest.h>

namespace slm::shell {
namespace {

struct PlacementCase {
  const char* name;
  // In virtual-screen pixels, so the edges are negative on a monitor left of or above the primary.
  PixelRect work_area;
  unsigned dpi;
  // Its DPI is below `dpi` where the window would not fit at the monitor's own scale.
  Placement expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PlacementCase's
// namespace.
void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class PlacedWindow : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacedWindow, ScalesTheLogicalSizeAndCentresItInTheWorkArea) {
  const PlacementCase& c = GetParam();
  const Placement placed = placed_window(c.work_area, 500, 620, c.dpi);
  EXPECT_EQ(placed, c.expected);
  // These bounds hold whatever the row expects, so they also catch a wrong row.
  EXPECT_GE(placed.window.left, c.work_area.left);
  EXPECT_GE(placed.window.top, c.work_area.top);
  EXPECT_LE(placed.window.right, c.work_area.right);
  EXPECT_LE(placed.window.bottom, c.work_area.bottom);
}

// In the last row, 400 × 96/500 = 76.8 gives 76 DPI, since 77 would need 401 pixels. Row names
// become test names: letters and digits, no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Monitors, PlacedWindow,
    testing::Values(
        PlacementCase{"At100Percent", {0, 0, 1920, 1040}, 96, {{710, 210, 1210, 830}, 96}},
        // 1080p at 150 %, its taskbar 72 pixels high.
        PlacementCase{"At150Percent", {0, 0, 1920, 1008}, 144, {{585, 39, 1335, 969}, 144}},
        PlacementCase{"At125Percent", {0, 0, 1280, 984}, 120, {{327, 104, 952, 879}, 120}},
        // 775 pixels high at 125 % on a 728-pixel work area: 112 DPI is the
        // largest scale that fits.
        PlacementCase{"SmallScreenAt125Percent", {0, 0, 1366, 728}, 120, {{391, 2, 974, 725}, 112}},
        PlacementCase{"TaskbarOnTheLeft", {62, 0, 1366, 768}, 96, {{464, 74, 964, 694}, 96}},
        // 500 × 100/96 = 520.8 and 620 × 100/96 = 645.8: rounded, not cut.
        PlacementCase{
            "RoundsToTheNearestPixel", {0, 0, 1000, 1000}, 100, {{239, 177, 760, 823}, 100}},
        // Two monitors of different scales: each placement is its own
        // monitor's.
        PlacementCase{"OnAMonitorRightOfThePrimaryAt100Percent",
                      {1920, 0, 3840, 1040},
                      96,
                      {{2630, 210, 3130, 830}, 96}},
        PlacementCase{"OnASmallMonitorLeftOfThePrimaryAt175Percent",
                      {-1366, -768, 0, -40},
                      168,
                      {{-975, -766, -392, -43}, 112}},
        PlacementCase{"NarrowerThanTheWindow", {0, 0, 400, 1000}, 96, {{2, 254, 398, 745}, 76}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace slm::shell
