/*
 * Runs the centring function over a table of monitors and DPI values, expecting a 500 by 620
 * logical window scaled by dpi / 96 and centred.
 */
#include "shell/win32/window_geometry.h"

#include <gtest/gtest.h>

namespace slm::shell {
namespace {

struct PlacementCase {
  const char* name;
  PixelRect monitor;
  unsigned dpi;
  // Left, top, right, bottom: at 144 dpi the size is 750 by 930, so left is (1920 - 750) / 2 = 585
  // and right 585 + 750 = 1335.
  PixelRect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PlacementCase's
// namespace.
void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.name;
}

class CentredWindow : public testing::TestWithParam<PlacementCase> {};

TEST_P(CentredWindow, ScalesTheLogicalSizeAndCentresIt) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(centred_window(c.monitor, 500, 620, c.dpi), c.expected);
}

// An odd gap puts the spare pixel right or below: (1280 - 625) / 2 = 327.5 gives 327.
INSTANTIATE_TEST_SUITE_P(
    Monitors, CentredWindow,
    testing::Values(
        PlacementCase{"At100Percent", {0, 0, 1920, 1080}, 96, {710, 230, 1210, 850}},
        PlacementCase{"At150Percent", {0, 0, 1920, 1080}, 144, {585, 75, 1335, 1005}},
        PlacementCase{"At125Percent", {0, 0, 1280, 1024}, 120, {327, 124, 952, 899}},
        // 500 × 100/96 = 520.8 and 620 × 100/96 = 645.8: rounded, not cut.
        PlacementCase{"RoundsToTheNearestPixel", {0, 0, 1000, 1000}, 100, {239, 177, 760, 823}},
        PlacementCase{
            "OnAMonitorRightOfThePrimary", {1920, 0, 3840, 1080}, 96, {2630, 230, 3130, 850}},
        PlacementCase{"OnAMonitorLeftOfAndAboveThePrimary",
                      {-1600, -1200, 0, 0},
                      96,
                      {-1050, -910, -550, -290}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace slm::shell
