// The window, control and menu wrappers while w16 has none of these (every handle names nothing),
// the bitmap tag planes and glyph facts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_window.h"
#include "w16/w16_drawing_fixture.h"

namespace {

// Puts w16 into a state without windows before each test by replacing the global window manager
// with an empty one. Chrome tagging is another global: a test may switch it on, and the teardown
// switches it off so that it does not reach bitmaps made by later tests.
class CoreSnapshotWindows : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    core_read_stats_reset();
    // No window manager whatever earlier tests of the run made: no desktop, no active, focus or capture window.
    w16_wm = W16WindowManager{};
  }
  void TearDown() override {
    w16_set_chrome_tagging(0);
    W16DrawingTest::TearDown();
  }
};

TEST_F(CoreSnapshotWindows, QuestionsAboutObjectsThatDoNotExistGiveTheirFailureValues) {
  constexpr uint16_t kNone = 0x2004;
  // The region and the two coordinates are shared by the questions below, which capture them by
  // reference. They must outlive the table, and the region keeps what the last question to write
  // it left there.
  W16Region region;
  int32_t x = 5, y = 5;
  struct Case {
    const char* what;
    std::function<int32_t()> ask;
    int32_t failure;
    uint32_t counted;  // bad handles it adds
  };
  // Each row holds a question, the value it must return and how many bad handles it adds. Where 0
  // could be a real answer, such as the count of an empty list box or the index of its first item,
  // failure is -1. The rows that preset a region count of 3 do so to make the clearing visible.
  const Case cases[] = {
      {"window info", [&] { W16WindowInfo i; return core_window_info(kNone, &i); }, 0, 1},
      {"window place", [&] { W16WindowPlace p; return core_window_place(kNone, &p); }, 0, 1},
      {"window region", [&] { region.count = 3; return core_window_region(kNone, &x, &y, &region); }, -1, 1},
      {"client region", [&] { region.count = 3; return core_client_region(kNone, &region); }, -1, 1},
      {"window rects", [&] { return core_window_rects(kNone, nullptr, 0, &region); }, -1, 1},
      {"client rects", [&] { return core_client_rects(kNone, nullptr, 0, &x, &y, &region); }, -1, 1},
      {"button", [&] { W16ButtonInfo b; return core_button_info(kNone, &b); }, 0, 1},
      {"edit", [&] { W16EditInfo e; return core_edit_info(kNone, &e); }, 0, 1},
      {"list box count", [&] { return core_listbox_count(kNone); }, -1, 1},
      {"list box selection", [&] { return core_listbox_selection(kNone); }, -1, 1},
      {"list box top", [&] { return core_listbox_top(kNone); }, -1, 1},
      {"list box item height", [&] { return core_listbox_item_height(kNone); }, 0, 1},
      {"message box", [&] { W16MsgBoxInfo m; return core_dialog_content(kNone, &m); }, 0, 1},
      {"menu item of an unknown menu", [&] { CoreMenuItem m; return core_menu_item(0x0100, 0, &m); }, 0, 1},
      {"menu bar of a bad window",
       [&] { uint16_t menu = 9; Rect16 bar, rects[4]; return core_menu_bar_items(kNone, &menu, &bar, rects, 4); }, 0, 1},
      // Walks and live-state questions answer "none" without counting anything.
      {"first child", [&] { return int32_t{core_first_child(kNone)}; }, 0, 0},
      {"next sibling", [&] { return int32_t{core_next_sibling(kNone)}; }, 0, 0},
      {"edit caret", [&] { int16_t cx, cy; return core_edit_caret(kNone, 0, &cx, &cy); }, 0, 0},
      {"tracking", [&] { Rect16 r; int32_t kind; return core_tracking_rect(&r, &kind); }, 0, 0},
      {"menu state", [&] { W16MenuState s; return core_menu_state(&s); }, 0, 0},
      {"empty rectangle covered", [&] { const Rect16 r{10, 10, 10, 20}; return core_rect_covered(&r); }, 0, 0},
      {"no rectangle covered", [&] { return core_rect_covered(nullptr); }, 0, 0},
  };
  for (const Case& c : cases) {
    // Taking the count anew before each question ties the difference to that row alone, so one
    // wrong count does not spoil the rows after it.
    const uint32_t before = core_read_stats().bad_handles;
    EXPECT_EQ(c.ask(), c.failure) << c.what;
    EXPECT_EQ(core_read_stats().bad_handles - before, c.counted) << c.what;
  }
  EXPECT_EQ(region.count, 0) << "a refused region is cleared";
  // Fifteen rows record a failure and the ring has sixteen slots, so slot 0 still holds the first
  // one, from the window info question. Adding two more counting rows would overwrite it.
  EXPECT_EQ(core_read_stats().ring[0].address, kNone);
  // The OR is 0 only if all four handles are 0, so one comparison covers them.
  EXPECT_EQ(core_active_window() | core_focus_window() | core_capture_window() | core_desktop_window(), 0);

  // The fields start at 7, so the zeros checked below must have been written by the call even
  // though it returns 0.
  CoreCursorInfo cursor{7, 7, 7};
  EXPECT_EQ(core_cursor_info(&cursor), 0);
  EXPECT_EQ(cursor.cursor | cursor.hot_x | cursor.hot_y, 0) << "no cursor: every field zero";

  CoreMenuItem item;
  // Filling the item with 0x55 shows that a failed query still sets its fields. A caller can rely
  // on them: the text is an empty string, and underline is -1 rather than 0, which would be the
  // index of the first character.
  std::memset(&item, 0x55, sizeof item);
  EXPECT_EQ(core_menu_item(0, 0, &item), 0);
  EXPECT_EQ(item.underline, -1);
  EXPECT_EQ(item.text[0], '\0');
  EXPECT_EQ(item.rect_known, 0);
}

TEST_F(CoreSnapshotWindows, ListBoxTextRefusesNoRoomWithoutCounting) {
  char buffer[4] = "xyz";
  // The size is checked before the handle. With size 0 there is no room even for a terminator, so
  // the buffer stays as it was and the bad handle goes unnoticed. With size 4 the same handle is
  // looked up, counted, and the buffer is emptied.
  EXPECT_EQ(core_listbox_text(0x2004, 0, buffer, 0), -1);
  EXPECT_EQ(core_read_stats().bad_handles, 0u) << "no room is refused before the item is looked at";
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(core_listbox_text(0x2004, 0, buffer, 4), -1);
  EXPECT_STREQ(buffer, "") << "a missing item leaves an empty buffer";
  EXPECT_EQ(core_read_stats().bad_handles, 1u);
}

TEST_F(CoreSnapshotWindows, BitmapTagPlanesOnlyForTaggedEightBitBitmaps) {
  const W16ChromeTag* p0 = nullptr;
  const W16ChromeTag* p1 = nullptr;
  w16_set_chrome_tagging(1);
  const uint16_t colour = CreateBitmap(3, 2, 1, 8, 0);
  // Six tags for 3 x 2 pixels. Plane 0 gets a different value for each pixel, and plane 1 is
  // non-zero only at pixel 4, so swapped planes or a shifted index would show in the two reads
  // below.
  for (uint32_t p = 0; p < 6; ++p)
    w16_set_pixel_tags(&w16_gdi_object(colour)->bitmap, p, 0xA0000000u + p, p == 4 ? 0x1234u : 0u);
  ASSERT_EQ(core_bitmap_pixels8(colour, &p0, &p1), 1);
  ASSERT_NE(p0, nullptr);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p0[5], 0xA0000005u);
  EXPECT_EQ(p1[4], 0x1234u);

  const uint16_t mono = CreateBitmap(3, 2, 1, 1, 0);
  // Both pointers start out non-null, so finding them null afterwards proves that the call cleared
  // them. The address is only a placeholder and is not read through.
  p0 = p1 = reinterpret_cast<const W16ChromeTag*>(&mono);
  EXPECT_EQ(core_bitmap_pixels8(mono, &p0, &p1), 1) << "a 1-bit bitmap is a bitmap";
  EXPECT_EQ(p0, nullptr);
  EXPECT_EQ(p1, nullptr);

  // A tag block smaller than the picture is not handed out.
  w16_gdi_object(colour)->bitmap.tags.entries = 5;
  // Five entries cannot cover six pixels, and a caller indexing by pixel would run past the end.
  // The call still returns 1, because the bitmap itself is valid; callers must test the plane
  // pointers separately.
  EXPECT_EQ(core_bitmap_pixels8(colour, &p0, &p1), 1);
  EXPECT_EQ(p0, nullptr);
  // The true count goes back so that the object is left as it was made.
  w16_gdi_object(colour)->bitmap.tags.entries = 6;

  // Missing planes are an ordinary answer, so none of the queries so far has counted a bad handle.
  // Only the brush, which is not a bitmap, adds one.
  EXPECT_EQ(core_read_stats().bad_handles, 0u);
  EXPECT_EQ(core_bitmap_pixels8(GetStockObject(kW16WhiteBrush), &p0, &p1), 0) << "a brush is no bitmap";
  EXPECT_EQ(core_read_stats().bad_handles, 1u);
}

TEST_F(CoreSnapshotWindows, GlyphFactsOfAFontById) {
  add_font(small_spec());
  int32_t width = 0, height = 0, ascent = 0;
  uint16_t resource = 9;
  // The font is found by its id, not by a GDI handle. Width belongs to the glyph, 40 for 'W'
  // against 3 for 'A', while height and ascent describe the font.
  ASSERT_EQ(core_font_glyph(1, 'W', &width, &height, &ascent, &resource), 1);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 4);
  EXPECT_EQ(ascent, 3);
  // Outputs the caller does not need may be null; the width is still delivered.
  ASSERT_EQ(core_font_glyph(1, 'A', &width, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(width, 3);
  // No font has id 9 here, so the query returns 0.
  EXPECT_EQ(core_font_glyph(9, 'A', &width, &height, &ascent, &resource), 0);
}

}  // namespace
