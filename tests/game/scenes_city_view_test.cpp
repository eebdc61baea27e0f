// The city view: its layout from the name's seed (without drawing), the tiles it cuts and where it
// draws them, the citizens row, the caption, the mode that leaves the view open, and a golden view.
#include "scenes_city_view_test.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

TEST_F(CityViewTest, SmokeModeMinusTwoLeavesTheViewOpen) {
  improvements(0x00FFFFFEu);
  show(-2);
  EXPECT_NE(gg_read32(gg::g_cityViewDialog), 0u);
  ASSERT_FALSE(cursors_.empty());
  EXPECT_EQ(cursors_.back(), 132);
  EXPECT_FALSE(drawn_.empty());
  close_view();
}

// A city of size 6 with most buildings, three fixed wonders and one placed, in mode -2 (the view
// stays open to be looked at).
TEST_F(CityViewTest, AViewLooksAsItsGolden) {
  improvements(0x00FFFFFEu);
  for (uint16_t w : {1, 3, 15, 9}) gg_write16(gg::g_wonderCities, w, kCity);
  show(-2);
  settle();
  const uint16_t dialog = window_of(gg_read32(gg::g_cityViewDialog));
  int32_t width = 0, height = 0;
  const std::vector<uint32_t> shown = window_picture(dialog, &width, &height);
  expect_golden("city_view.png", shown, width, height);
  close_view();
}

}  // namespace
