// The DOS menu bar's refresh over a core window with a menu bar: the DOS menu each title leads
// to, one drawing and one sending while nothing changes, the core's windows clipping it and a
// wholly covered bar taken away.
#include <gtest/gtest.h>

#include <vector>

#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_preskin.h"
#include "dos_draw_fixture.h"
#include "support/ne_writer.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_fixture.h"

namespace {

class DosBarSync : public W16UserTest {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void TearDown() override {
    dos_preskin_bar_remove(engine);
    W16UserTest::TearDown();
  }
  // Titles leading to DOS menus 0 to 4, then the options' (menu 5), a popup of no DOS menu and a
  // plain command.
  uint16_t main_window() {
    const std::vector<uint8_t> bytes = ne_menu_resource({
        {kW16MfPopup, 0, "&Game", {{0, 101, "&Save"}}},
        {kW16MfPopup, 0, "&Orders", {{0, 301, "&Fortify"}}},
        {kW16MfPopup, 0, "&Advisors", {{0, 401, "&City"}}},
        {kW16MfPopup, 0, "&World", {{0, 501, "&Map"}}},
        {kW16MfPopup, 0, "&Lexicon", {{0, 601, "&Topics"}}},
        {kW16MfPopup, 0, "O&ptions", {{0, 105, "&Sound"}}},
        {kW16MfPopup, 0, "&Extra", {{0, 901, "&None"}}},
        {0, 120, "&Help"},
    });
    const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
    EXPECT_NE(bar, 0);
    return create("STATIC", "Main", 0x00CF0000 | kWsVisible, 0, 0, 640, 480, 0, bar);
  }
  const DosOverlayItem* listed() {
    const DosFrameState& f = engine->frame;
    for (int32_t i = 0; i < f.overlay_count; ++i)
      if (f.items[i].key == kDosBarKey && f.items[i].layer == 2) return &f.items[i];
    return nullptr;
  }
  static inline DosDrawData* data_ = nullptr;
  DosTestEngine engine{0};
};

TEST_F(DosBarSync, TheBarRecordsItsTitlesMenusAndDrawsAndSendsOnlyOnChange) {
  ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  const uint16_t window = main_window();
  ASSERT_NE(window, 0);
  dos_preskin_bar_sync(engine);
  const DosBarState& bar = engine->bar;
  ASSERT_EQ(bar.shown, 1);
  EXPECT_EQ(bar.window, window);
  ASSERT_EQ(bar.count, 8);
  const uint8_t menus[8] = {0, 1, 2, 3, 4, 255, 255, 255};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(bar.items[i].dos_menu, menus[i]) << i;
  EXPECT_EQ(bar.bar_draws, 1u);
  EXPECT_EQ(bar.surface.width, (bar.right - bar.left + 1) / 2);
  ASSERT_NE(listed(), nullptr);
  EXPECT_EQ(bar.clip_count, 1) << "nothing covers it";
  uint16_t shown = 0;
  EXPECT_EQ(dos_preskin_bar_on(engine, &shown), 1);
  EXPECT_EQ(shown, window);

  // Marked, so that a second sending would show.
  const_cast<DosOverlayItem*>(listed())->x = 999;
  dos_preskin_bar_sync(engine);
  EXPECT_EQ(bar.bar_draws, 1u);
  EXPECT_EQ(listed()->x, 999) << "nothing changed: not sent again";

  const uint16_t dialog = create("STATIC", "", kWsPopup | kWsVisible, 100, 0, 200, 100);
  ASSERT_NE(dialog, 0);
  dos_preskin_bar_sync(engine);
  EXPECT_EQ(bar.bar_draws, 1u) << "the same titles are not drawn again";
  EXPECT_EQ(listed()->x, bar.left) << "sent again with its clips";
  ASSERT_EQ(bar.clip_count, 2);
  EXPECT_EQ(bar.clips[0][2], 100);
  EXPECT_EQ(bar.clips[1][0], 300);
  EXPECT_EQ(listed()->show_count, 2);

  create("STATIC", "", kWsPopup | kWsVisible, 0, 0, 640, 480);
  dos_preskin_bar_sync(engine);
  EXPECT_EQ(dos_preskin_bar_on(engine, &shown), 0) << "wholly covered";
  EXPECT_EQ(listed(), nullptr);
}

}  // namespace
