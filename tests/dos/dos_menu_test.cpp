// The menu and list window: its layout from the line list (colours by the top row, rows by the
// font, items and keys), the hit test and keys, the selection by recolouring, the scheme menus on
// the PC-98 canvas and the captioned boxes; with goldens of a plain menu, a captioned box and a
// scheme menu.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"

namespace {

// Lays out menus from a list of strings, draws them and then checks the geometry fields, the hit
// test and the pixels of the port's surface. Layout comes first, because it fills the DosMenu that
// drawing, selecting and hit testing read; masks, scheme, caption and footer are set before it.
// Selecting comes after drawing, since it recolours pixels that are already there. Engine kind 0
// serves as the usual VGA screen, while kinds 1 and 2 are created where EGA or the double-size
// PC-98 canvas behaves differently.
class DosMenuTest : public DosDrawTest {
 protected:
  DosDrawEngine vga{0};
};

// A leading blank makes a line an item, and the letter after it is its key. The first two lines
// are headings; passing kDosMenuLines + 2 with a count of 5 gives a menu of items alone.
const char* const kDosMenuLines[] = {"Choose", "Now", " aArmy", " bBoats", " cCities", " dDiplomats", " eEnvoys"};

TEST_F(DosMenuTest, OddTopTakesItsBackgroundFromTheScreenAndSwapsOnlyColour11) {
  DosPort* port = vga.port();
  port->font = 1;
  dos_fill_rect(vga, port, 0, 0, 320, 200, 4);
  DosMenu menu{};
  // Layout returns the number of items, 5, not the 7 lines. The top, 35, is odd, so the background
  // comes from the screen, filled with 4 just above.
  EXPECT_EQ(dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines, 7, 20, 35), 5);
  EXPECT_EQ(menu.background, 4);
  EXPECT_EQ(menu.bar_colour, -1);
  EXPECT_EQ(menu.framed, 0);
  dos_menu_draw(vga, vga.front(), port, &menu, kDosMenuLines);
  EXPECT_EQ(dos_draw_pixel(port->surface, 20, 35), 4);  // no box
  dos_fill_rect(vga, port, 22, 35, 100, 60, 3);        // colour 3 would be swapped with a bar colour
  dos_fill_rect(vga, port, 22, 35, 100, 2, 4);
  // With no bar colour, selecting must leave colour 3 as it is, so the item's whole area still
  // counts as 3 afterwards. The area starts 4 pixels below the top, after two headings of 8.
  dos_menu_select(vga, port, &menu, 0);
  EXPECT_EQ(dos_draw_count(port->surface, 23, 35 + 4 + 2 * 8, menu.text_width + 5, 8, 3), (menu.text_width + 5) * 8);

  // One pixel at the menu's top left corner is enough, because that is where the background is
  // sampled.
  dos_fill_rect(vga, port, 20, 37, 1, 1, 15);  // a white picture under the menu: dark headings
  DosMenu white{};
  dos_menu_layout(vga, &white, vga.front(), port, kDosMenuLines, 7, 20, 37);
  EXPECT_EQ(white.background, 15);
  EXPECT_EQ(white.text_colour, 3);
  // Top 139 is odd too, yet the menu gets the fixed background 7 and bar colour 8 instead of the
  // screen's colour.
  DosMenu low{};
  dos_menu_layout(vga, &low, vga.front(), port, kDosMenuLines, 7, 20, 139);
  EXPECT_EQ(low.background, 7);
  EXPECT_EQ(low.bar_colour, 8);
  EXPECT_EQ(low.framed, 0);
  DosMenu even{};
  dos_menu_layout(vga, &even, vga.front(), port, kDosMenuLines, 7, 20, 40);
  EXPECT_EQ(even.bar_colour, 22);
  EXPECT_EQ(even.text_colour, 15);
  // The same even top gives a bar colour of 22 on VGA but none on EGA. The struct still holds the
  // 22, so layout must overwrite it with -1.
  DosDrawEngine ega(1);
  ega.port()->font = 1;
  dos_menu_layout(ega, &even, ega.front(), ega.port(), kDosMenuLines, 7, 20, 40);
  EXPECT_EQ(even.bar_colour, -1);
}

TEST_F(DosMenuTest, FontHeightNineGivesRowsOf8AndOf18HalfUnits) {
  DosPort* port = vga.port();
  port->font = 5;
  ASSERT_EQ(dos_font_height(5), 9);
  DosMenu menu{};
  dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines, 7, 20, 40);
  // A font nine pixels high still gets rows of 8 here, so seven rows and the margin of 6 end at 40
  // + 56 + 6 = 102.
  EXPECT_EQ(menu.row_height, 8);
  EXPECT_EQ(menu.visible_rows, 7);
  EXPECT_EQ(menu.right, 20 + 8 + menu.text_width);
  EXPECT_EQ(menu.bottom, 40 + 8 * 7 + 6);

  DosDrawEngine pc98(2);
  DosPort* big = pc98.port();
  big->font = 5;
  DosMenu scheme{};
  scheme.scheme = 5;
  dos_menu_layout(pc98, &scheme, pc98.front(), big, kDosMenuLines, 7, 20, 40);
  EXPECT_EQ(scheme.scheme, 5);
  // Fields ending in 2 count half units, so the full font height fits: 9 pixels are 18. The bottom
  // is 80 + 126 + 10 = 216 of them, and the right edge is rounded up when halved.
  EXPECT_EQ(scheme.row_height2, 18);
  EXPECT_EQ(scheme.row_height, 9);
  EXPECT_EQ(scheme.right2, 2 * (scheme.text_width + 6 + 20));
  EXPECT_EQ(scheme.bottom2, 80 + 18 * 7 + 10);
  EXPECT_EQ(scheme.right, (scheme.right2 + 1) / 2);
  // A scheme stays only on a double-size port of a double-size surface.
  DosMenu single{};
  single.scheme = 5;
  dos_menu_layout(vga, &single, vga.front(), port, kDosMenuLines, 7, 20, 40);
  EXPECT_EQ(single.scheme, 0);
}

TEST_F(DosMenuTest, TwoHeadingsAndFiveItemsHitTestAndKeys) {
  DosPort* port = vga.port();
  port->font = 1;
  DosMenu menu{};
  // Bit 1 disables the second item, "Boats"; headings have no bits in the mask.
  menu.disabled_mask = 0x2;
  EXPECT_EQ(dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines, 7, 20, 40), 5);
  EXPECT_EQ(menu.first_item, 2);
  EXPECT_EQ(menu.item_count, 5);
  const int32_t third_row = 40 + 2 * 8;
  EXPECT_EQ(dos_menu_row_at(&menu, 30, third_row + 4, nullptr), 0);
  EXPECT_EQ(dos_menu_row_at(&menu, 30, third_row + 3, nullptr), -1);
  int32_t disabled = 7;
  // A disabled item is still returned as a hit, with the flag raised, so the caller decides what
  // to do with it.
  EXPECT_EQ(dos_menu_row_at(&menu, 30, third_row + 12, &disabled), 1);
  EXPECT_EQ(disabled, 1);
  // A miss resets the flag to 0, so it cannot keep the value of an earlier hit.
  EXPECT_EQ(dos_menu_row_at(&menu, 19, third_row + 4, &disabled), -1);
  EXPECT_EQ(disabled, 0);
  // The right edge belongs to the menu; the first miss is one pixel beyond it.
  EXPECT_EQ(dos_menu_row_at(&menu, menu.right, third_row + 4, nullptr), 0);
  EXPECT_EQ(dos_menu_row_at(&menu, menu.right + 1, third_row + 4, nullptr), -1);
  EXPECT_EQ(dos_menu_row_at(&menu, 30, third_row + 5 * 8 + 4, nullptr), -1);  // past the items

  EXPECT_EQ(dos_menu_next_with_key(&menu, -1, 'A'), 0);
  // The search starts after the given item and does not wrap, so "a" is not found again from item
  // 0. Case does not matter.
  EXPECT_EQ(dos_menu_next_with_key(&menu, 0, 'a'), -1);
  EXPECT_EQ(dos_menu_next_with_key(&menu, 0, 'E'), 4);
  // A closed menu answers neither keys nor hits, although its layout is still filled in.
  menu.closed = 1;
  EXPECT_EQ(dos_menu_next_with_key(&menu, -1, 'a'), -1);
  EXPECT_EQ(dos_menu_row_at(&menu, 30, third_row + 4, nullptr), -1);
  // With an item first, the row_height - 1 pixels just above its row count as it too.
  DosMenu items{};
  dos_menu_layout(vga, &items, vga.front(), port, kDosMenuLines + 2, 5, 20, 40);
  // Item 0 starts at y 44. In C++ division (37 - 44) / 8 truncates to 0, while (36 - 44) / 8 is
  // -1, which matches the two results here.
  EXPECT_EQ(dos_menu_row_at(&items, 30, 40 + 4 - 7, nullptr), 0);
  EXPECT_EQ(dos_menu_row_at(&items, 30, 40 + 4 - 8, nullptr), -1);
}

TEST_F(DosMenuTest, SelectingTheSelectedItemChangesNoPixel) {
  DosPort* port = vga.port();
  port->font = 1;
  DosMenu menu{};
  dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines, 7, 20, 40);
  dos_menu_draw(vga, vga.front(), port, &menu, kDosMenuLines);
  dos_menu_select(vga, port, &menu, 2);
  EXPECT_EQ(menu.selected, 2);
  // The generation is compared besides the pixels: recolouring twice could restore the picture and
  // still mark the surface as changed.
  const int32_t generation = port->surface->generation;
  const std::vector<uint8_t> before(port->surface->pixels, port->surface->pixels + 64000);
  dos_menu_select(vga, port, &menu, 2);
  EXPECT_EQ(std::memcmp(before.data(), port->surface->pixels, 64000), 0);
  EXPECT_EQ(port->surface->generation, generation);
  // Moving on gives the old row its colours back.
  dos_menu_select(vga, port, &menu, 3);
  // Selection works by swapping colours, so leaving item 2 for item 3 and coming back must
  // reproduce the same 64000 bytes, 320 by 200.
  dos_menu_select(vga, port, &menu, 2);
  EXPECT_EQ(std::memcmp(before.data(), port->surface->pixels, 64000), 0);
}

TEST_F(DosMenuTest, ItemSixteenIsNeverDisabledAndACheckedEmptyLineIsDrawnAsItIs) {
  DosPort* port = vga.port();
  port->font = 1;
  // No headings, so line and item numbers agree. Eighteen items reach past the sixteen that the
  // masks cover.
  std::vector<const char*> lines(18, " xItem");
  lines[17] = "";
  DosMenu menu{};
  // Bits 16 and up are set too, which shows that they are ignored: item 15 is drawn in the
  // disabled colour 3, item 16 in the normal 0.
  menu.disabled_mask = 0xFFFFFFFF;
  menu.checked_mask = 0xFFFFFFFF;
  dos_menu_layout(vga, &menu, vga.front(), port, lines.data(), 18, 10, 10);
  ASSERT_EQ(menu.visible_rows, 18);
  dos_menu_draw(vga, vga.front(), port, &menu, lines.data());
  const int32_t row15 = 10 + 15 * 8 + 5, row16 = 10 + 16 * 8 + 5, row17 = 10 + 17 * 8 + 5;
  EXPECT_GT(dos_draw_count(port->surface, 15, row15, 60, 8, 3), 0);
  EXPECT_EQ(dos_draw_count(port->surface, 15, row16, 60, 8, 3), 0);
  EXPECT_GT(dos_draw_count(port->surface, 15, row16, 60, 8, 0), 0);
  EXPECT_EQ(dos_draw_count(port->surface, 15, row17, 40, 8, 7), 40 * 8);  // nothing, not a "^"
  // Rows 0-15 checked: their first character is "^", not the blank.
  EXPECT_GT(dos_draw_count(port->surface, 15, 15, 8, 8, 3), 0);
  // Item 16 has no check mark either, so its first character cell is still blank.
  EXPECT_EQ(dos_draw_count(port->surface, 15, row16, 8, 8, 0), 0);
}

struct DosCaptionCase {
  int32_t height;
  int32_t box;
};

TEST_F(DosMenuTest, CaptionBoxHeightsAndBounds) {
  // The results fit height + 8 with a minimum of 61 and a maximum of 999: 52 gives 60 and is
  // raised to 61, 60 gives 68. 32760 + 8 is past the largest signed 16-bit value, and the result
  // is the minimum, not the maximum.
  static constexpr DosCaptionCase kCases[] = {{52, 61}, {60, 68}, {2000, 999}, {32760, 61}};
  for (const DosCaptionCase& c : kCases) EXPECT_EQ(dos_caption_box_height(c.height), c.box) << c.height;

  DosMenu menu{};
  menu.left = 50, menu.top = 40, menu.right = 150, menu.bottom = 100;
  int32_t l = 0, t = 0, r = 0, b = 0;
  dos_menu_bounds(&menu, &l, &t, &r, &b);
  // Without a caption the bounds take in three more pixels at the right and the bottom.
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{50, 40, 153, 103}));
  menu.caption = 2;
  menu.framed = 1;
  dos_menu_bounds(&menu, &l, &t, &r, &b);
  // The caption box widens the bounds to the left by 42 and upwards by 8. Its height for 60 is 68,
  // and 35 + 68 = 103 meets the plain bottom exactly.
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{8, 32, 153, 103}));
  menu.bottom = 60;  // 20 high: the box's 61 reaches lower
  dos_menu_bounds(&menu, &l, &t, &r, &b);
  EXPECT_EQ(b, 40 - 5 + 61);

  DosMenu scheme{};
  scheme.scheme = 3;
  scheme.left2 = 101, scheme.top2 = 80, scheme.right2 = 300, scheme.bottom2 = 200;
  dos_menu_bounds(&scheme, &l, &t, &r, &b);
  // Half units become whole pixels: the odd left 101 is rounded down to 50, so the bounds do not
  // lose the half pixel.
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{50, 40, 152, 102}));
  scheme.caption = 5;
  scheme.framed = 1;
  dos_menu_bounds(&scheme, &l, &t, &r, &b);
  // The menu is 120 half units high, which makes a box of 128. It starts 13 above the top at 80
  // and ends at 195, rounded up to 98.
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{29, 32, 152, (128 + 80 - 13 + 1) / 2}));
}

TEST_F(DosMenuTest, CaptionTextAndHelpText) {
  char text[48];
  EXPECT_EQ(dos_menu_caption_text(0, text, sizeof text), 8);
  EXPECT_STREQ(text, "City Rpt");
  EXPECT_EQ(dos_menu_caption_text(3, text, sizeof text), 7);
  EXPECT_STREQ(text, "Science");
  // A buffer of 4 holds three characters and the zero; the result is the length written, not that
  // of the full title.
  EXPECT_EQ(dos_menu_caption_text(1, text, 4), 3);
  EXPECT_STREQ(text, "Arm");
  EXPECT_EQ(dos_menu_caption_text(7, text, sizeof text), -1);
  EXPECT_EQ(dos_menu_caption_text(0, nullptr, 8), -1);
  char help[32];
  EXPECT_EQ(dos_menu_help_text(vga, help), 1);
  EXPECT_STREQ(help, "F1 for help");
  // The new text belongs to this engine, which is why an engine created afterwards still reports
  // the original.
  dos_menu_set_help_text(vga, "Own help");
  EXPECT_EQ(dos_menu_help_text(vga, help), 1);
  EXPECT_STREQ(help, "Own help");
  DosDrawEngine other(1);  // the other instance keeps the data set's
  EXPECT_EQ(dos_menu_help_text(other, help), 1);
  EXPECT_STREQ(help, "F1 for help");
}

TEST_F(DosMenuTest, DrawBarShowsTheChoice) {
  DosPort* port = vga.port();
  port->font = 1;
  DosMenu menu{};
  dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines, 7, 20, 40);
  dos_menu_draw(vga, vga.front(), port, &menu, kDosMenuLines);
  dos_menu_select(vga, port, &menu, 1);
  // Item 1 is the fourth line, so its pixels start three rows below the top margin, at 40 + 4 + 24
  // = 68.
  const int32_t y = 40 + 4 + 3 * 8, w = menu.text_width + 5;
  const int32_t selected = dos_draw_count(port->surface, 23, y, w, 8, 11);
  EXPECT_GT(selected, 0);
  // The last argument is the wanted state, not a toggle: drawing the bar as chosen on a chosen
  // item keeps the same count of colour 11.
  dos_menu_draw_bar(vga, vga.front(), port, &menu, 1, 1);
  EXPECT_EQ(dos_draw_count(port->surface, 23, y, w, 8, 11), selected);
  dos_menu_draw_bar(vga, vga.front(), port, &menu, 1, 0);
  EXPECT_EQ(dos_draw_count(port->surface, 23, y, w, 8, 11), 0);
  // The pixels that were 11 turn to 15. The comparison allows more, since other pixels in the row
  // may have been 15 already.
  EXPECT_GE(dos_draw_count(port->surface, 23, y, w, 8, 15), selected);
}

TEST_F(DosMenuTest, PlainMenuGolden) {
  DosPort* port = vga.port();
  port->font = 1;
  dos_fill_rect(vga, port, 0, 0, 320, 200, 1);
  DosMenu menu{};
  // Item 2 is disabled, item 0 checked and item 1 selected below, so the picture shows each state
  // on an item of its own.
  menu.disabled_mask = 0x4;
  menu.checked_mask = 0x1;
  menu.footer = 1;
  dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines, 7, 40, 30);
  dos_menu_draw(vga, vga.front(), port, &menu, kDosMenuLines);
  dos_menu_select(vga, port, &menu, 1);
  const std::vector<uint32_t> picture = dos_draw_test_picture(port->surface);
  dos_expect_golden(picture.data(), 320, 200, "menu_plain_vga.png");
}

TEST_F(DosMenuTest, CaptionedBoxGolden) {
  DosPort* port = vga.port();
  port->font = 1;
  // The EGA map has to be in place before the captioned box is drawn, so the case stops here if it
  // cannot be built.
  ASSERT_EQ(dos_screen_build_ega_map(vga, vga.front()), 1);
  dos_fill_rect(vga, port, 0, 0, 320, 200, 1);
  DosMenu menu{};
  menu.caption = 5;
  dos_menu_layout(vga, &menu, vga.front(), port, kDosMenuLines + 2, 5, 80, 60);
  EXPECT_EQ(menu.caption_width, dos_text_width(port, "Home"));
  dos_menu_draw(vga, vga.front(), port, &menu, kDosMenuLines + 2);
  dos_menu_select(vga, port, &menu, 0);
  const std::vector<uint32_t> picture = dos_draw_test_picture(port->surface);
  dos_expect_golden(picture.data(), 320, 200, "menu_caption_vga.png");
}

TEST_F(DosMenuTest, SchemeMenuGoldenOnThePc98Canvas) {
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  port->font = 1;
  // Positions are still given for 320 by 200; at scale 2 they cover the 640 by 400 pixels that are
  // counted and compared below.
  ASSERT_EQ(port->scale, 2);
  dos_fill_rect(pc98, port, 0, 0, 320, 200, 1);
  DosMenu menu{};
  menu.scheme = 10;
  menu.footer = 1;
  menu.disabled_mask = 0x8;
  menu.checked_mask = 0x2;
  dos_menu_layout(pc98, &menu, pc98.front(), port, kDosMenuLines, 7, 60, 40);
  dos_menu_draw(pc98, pc98.front(), port, &menu, kDosMenuLines);
  // Selecting has to wait until the menu is drawn, as it recolours what is on the page.
  dos_menu_select(pc98, port, &menu, 0);
  // The selection is swapped in half units: scheme colour 1 behind the first item only.
  // (the page keeps 16 colours: the scheme colours' low four bits)
  EXPECT_GT(dos_draw_count(port->surface, 0, 0, 640, 400, static_cast<uint8_t>(dos_scheme_colour(10, 1) & 15)), 0);
  DosMenu captioned{};
  captioned.scheme = 6;
  captioned.caption = 2;
  // The second menu goes on the same canvas, so one picture covers a selected menu with a footer
  // and a captioned one without a selection.
  dos_menu_layout(pc98, &captioned, pc98.front(), port, kDosMenuLines + 2, 5, 200, 120);
  dos_menu_draw(pc98, pc98.front(), port, &captioned, kDosMenuLines + 2);
  const std::vector<uint32_t> picture = dos_draw_test_picture(port->surface);
  dos_expect_golden(picture.data(), 640, 400, "menu_scheme_pc98.png");
}

}  // namespace
