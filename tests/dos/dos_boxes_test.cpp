// DOS boxes on the VGA instance: showing the same content again, focusing rows, the eight records,
// see-through boxes at odd rows redrawn when the front screen changes, placement on both layers,
// the least width, and the item under a point through a layer-2 box's holes.
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_primitives.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"

namespace {

// Each test gets its own VGA engine. Tests show content through dos_preskin_show and then look at
// the record found by key, so the fixture mainly supplies content, anchors and cleanup.
class DosBoxTest : public DosDrawTest {
 protected:
  void SetUp() override {
    DosDrawTest::SetUp();
    // Counters start at zero for each test, so an exact count covers only what that test did.
    dos_data_reset_counters();
  }
  void TearDown() override {
    // Frees the records still in use, also after a test that stopped early. It covers the
    // fixture's engine only; tests that make a second engine free its boxes themselves.
    for (DosBoxRecord& b : vga->boxes.records)
      if (b.in_use) dos_preskin_box_free(vga, &b);
  }
  // Builds a box's content. The key is the number the box is found by later, and a null title
  // leaves out the text, so no items and a null title make empty content.
  static DosMenuRecord content(uint16_t key, int16_t x, int16_t y, std::initializer_list<const char*> items,
                               const char* title = "Title") {
    DosMenuRecord r;
    dos_menu_record_init(&r, static_cast<int16_t>(key), 0, x, y);
    if (title) dos_menu_text_layout(&r, title, std::strlen(title), 0);
    // Items get the ids 100, 101 and so on, and their row as a separate number. A hit on row 1
    // therefore reports the value 101.
    int16_t id = 100;
    for (const char* t : items) {
      dos_menu_add_item(&r, t, std::strlen(t), 0, id, nullptr, static_cast<int16_t>(id - 100), 0);
      ++id;
    }
    return r;
  }
  // An anchor puts a box on layer 2, in the pixels of a 640 by 480 host screen; a null anchor
  // means layer 1.
  static DosBoxAnchor anchor_at(int32_t x, int32_t y) {
    DosBoxAnchor a{};
    a.anchor_x = x;
    a.anchor_y = y;
    a.screen_w = 640;
    a.screen_h = 480;
    return a;
  }
  // A see-through box at row 7 and a framed one at row 8.
  void show_odd_and_even(uint16_t odd_key, uint16_t even_key, DosBoxRecord** odd, DosBoxRecord** even) {
    // The row decides the look: odd row 7 gives a frameless, see-through box and even row 8 a
    // framed one. The records keep their own content, so these locals may go out of scope.
    const DosMenuRecord a = content(odd_key, 60, 7, {"One"});
    const DosMenuRecord b = content(even_key, 160, 8, {"One"});
    ASSERT_EQ(dos_preskin_show(vga, &a, nullptr), 0);
    ASSERT_EQ(dos_preskin_show(vga, &b, nullptr), 0);
    *odd = dos_preskin_box_of(vga, odd_key);
    *even = dos_preskin_box_of(vga, even_key);
  }
  DosDrawEngine vga{0};
};

// Showing a known key again compares the content with what the box holds: equal content costs
// nothing, and a changed focus repaints just the two rows concerned.
TEST_F(DosBoxTest, SameContentDrawsOnceAndAFocusChangeRedrawsTwoRows) {
  DosMenuRecord c = content(0x2001, 40, 8, {"One", "Two", "Three"});
  c.selected = 0;
  ASSERT_EQ(dos_preskin_show(vga, &c, nullptr), 0);
  DosBoxRecord* box = dos_preskin_box_of(vga, 0x2001);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(dos_preskin_box_layer(vga, 0x2001), 1);
  EXPECT_EQ(dos_preskin_menu_of(vga, 0x2001), &box->menu);
  EXPECT_EQ(box->menu.selected, 0);
  // The surface's generation changes when it is drawn on, so an equal number proves that nothing
  // was drawn.
  const int32_t generation = box->surface.generation;
  ASSERT_EQ(dos_preskin_show(vga, &c, nullptr), 0);
  EXPECT_EQ(box->surface.generation, generation) << "nothing drawn again";

  // Keeps a copy of the pixels, whole pitch included, to find out afterwards exactly where the
  // focus change drew.
  const std::string before(reinterpret_cast<const char*>(box->surface.pixels),
                           static_cast<size_t>(box->surface.pitch * box->surface.height));
  c.selected = 2;
  ASSERT_EQ(dos_preskin_show(vga, &c, nullptr), 0);
  EXPECT_EQ(box->menu.selected, 2);
  EXPECT_EQ(box->content.selected, 2);
  int32_t changed = 0;
  for (int32_t y = 0; y < box->surface.height; ++y)
    for (int32_t x = 0; x < box->surface.width; ++x) {
      if (static_cast<uint8_t>(before[y * box->surface.pitch + x]) == dos_draw_pixel(&box->surface, x, y)) continue;
      ++changed;
      // Rows are looked up in screen coordinates, so the box's corner is added to the pixel's
      // place in the surface.
      const int32_t row = dos_menu_row_at(&box->menu, box->x + x, box->y + y, nullptr);
      // Row 0 lost the focus and row 2 gained it; a changed pixel in row 1 or in the title would
      // mean too much was redrawn.
      EXPECT_TRUE(row == 0 || row == 2) << x << "," << y << " in row " << row;
    }
  // Without this the loop would also pass if nothing had changed at all.
  EXPECT_GT(changed, 0);
  // The key is known, so the call succeeds, but row 7 of three items leaves no row focused. An
  // unknown key returns 0.
  EXPECT_EQ(dos_preskin_select_row(vga, 0x2001, 7), 1);
  EXPECT_EQ(box->content.selected, kDosMenuNoRow) << "past the items: none";
  EXPECT_EQ(dos_preskin_select_row(vga, 0x7777, 0), 0);
}

// There are eight records. When they are full a new key is refused and no older box is pushed out.
TEST_F(DosBoxTest, ANinthBoxIsRefused) {
  for (uint16_t k = 1; k <= 8; ++k) {
    const DosMenuRecord c = content(k, 10, 8, {"Go"});
    ASSERT_EQ(dos_preskin_show(vga, &c, nullptr), 0) << k;
  }
  const DosMenuRecord ninth = content(9, 10, 8, {"Go"});
  EXPECT_EQ(dos_preskin_show(vga, &ninth, nullptr), -1);
  // The refusal is also counted, once, in counter 21.
  EXPECT_EQ(dos_data_counter(21), 1u);
  EXPECT_EQ(dos_preskin_box_of(vga, 9), nullptr);
  // Key 3 was shown third, so closing it frees the record at index 2, which the ninth box then
  // takes.
  dos_preskin_box_close(vga, 3);
  EXPECT_EQ(dos_preskin_box_of(vga, 3), nullptr);
  EXPECT_EQ(dos_preskin_show(vga, &ninth, nullptr), 0);
  EXPECT_EQ(vga->boxes.records[2].content.key, 9) << "the freed record";
  // Stamps give the order of showing. The first eight boxes took 1 to 8 and the refused one took
  // none, so this is 9 although the record lies in the middle.
  EXPECT_EQ(vga->boxes.records[2].stamp, 9);
  const DosMenuRecord empty = content(10, 10, 8, {}, nullptr);
  // All records are in use again, so one is freed first. The refusals that follow are then due to
  // the empty content and the key 0, not to a lack of room.
  dos_preskin_box_close(vga, 1);
  EXPECT_EQ(dos_preskin_show(vga, &empty, nullptr), -1);
  EXPECT_EQ(dos_preskin_box_of(vga, 10), nullptr);
  const DosMenuRecord keyless = content(0, 10, 8, {"Go"});
  EXPECT_EQ(dos_preskin_show(vga, &keyless, nullptr), -1) << "key 0";
}

TEST_F(DosBoxTest, AnOddRowIsSeeThroughAndRedrawnAfterTheFrontScreenChanges) {
  // Boxes without a frame copy the screen below them, so the test paints the front page before it
  // shows them.
  DosPort* front = vga.port();
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x)
      dos_surface_set_pixel(front->surface, x, y, static_cast<uint8_t>(1 + (x + y) % 5));
  // Setting pixels isn't enough: marking the area dirty is what tells the boxes that the page has
  // changed.
  dos_surface_dirty(front->surface, 0, 0, 320, 200);
  DosBoxRecord *a = nullptr, *b = nullptr;
  show_odd_and_even(0x31, 0x32, &a, &b);
  // Copies of the stored contents, so that showing them again counts as the same content and a
  // redraw can only come from the screen.
  const DosMenuRecord odd = a->content, even = b->content;
  EXPECT_EQ(a->menu.framed, 0);
  EXPECT_EQ(a->see_through, 1);
  EXPECT_EQ(b->menu.framed, 1);
  EXPECT_EQ(b->see_through, 0);
  EXPECT_EQ(vga->boxes.shown_mask, 1u);
  EXPECT_EQ(a->y % 2, 1);
  EXPECT_EQ(b->y % 2, 0);
  // The bottom right corner of the frameless box isn't covered by its menu, so it must have the
  // colour of the page at the same place.
  EXPECT_EQ(dos_draw_pixel(&a->surface, a->surface.width - 1, a->surface.height - 1),
            dos_draw_pixel(front->surface, a->x + a->surface.width - 1, a->y + a->surface.height - 1))
      << "the screen under it";
  const int32_t ga = a->surface.generation, gb = b->surface.generation;
  // This pixel lies far from both boxes. The redraw follows the page's generation, not whether the
  // changed area touches the box.
  dos_surface_set_pixel(front->surface, 300, 190, 9);
  dos_surface_dirty(front->surface, 300, 190, 301, 191);
  ASSERT_EQ(dos_preskin_show(vga, &odd, nullptr), 0);
  ASSERT_EQ(dos_preskin_show(vga, &even, nullptr), 0);
  EXPECT_NE(a->surface.generation, ga) << "redrawn";
  // The box notes which state of the page it was drawn over, and this is why the next show draws
  // nothing.
  EXPECT_EQ(a->front_generation, front->surface->generation);
  EXPECT_EQ(b->surface.generation, gb);
  const int32_t again = a->surface.generation;
  ASSERT_EQ(dos_preskin_show(vga, &odd, nullptr), 0);
  EXPECT_EQ(a->surface.generation, again) << "once";
}

// The same redraw as in the test before, but started by the regular pass, with no one showing the
// content again.
TEST_F(DosBoxTest, TheDescriptionPassRedrawsASeeThroughBoxOnceAfterPageZeroChanges) {
  DosPort* front = vga.port();
  DosBoxRecord *a = nullptr, *b = nullptr;
  show_odd_and_even(0x35, 0x36, &a, &b);
  const int32_t ga = a->surface.generation, gb = b->surface.generation;
  // A pass without a change must leave the box alone, or see-through boxes would be redrawn on
  // every pass.
  dos_descriptions_pass(vga);
  EXPECT_EQ(a->surface.generation, ga) << "page 0 did not change";
  dos_surface_set_pixel(front->surface, 10, 190, 9);
  dos_surface_dirty(front->surface, 10, 190, 11, 191);
  dos_descriptions_pass(vga);
  EXPECT_NE(a->surface.generation, ga);
  EXPECT_EQ(b->surface.generation, gb) << "a framed box is not redrawn";
  const int32_t once = a->surface.generation;
  dos_descriptions_pass(vga);
  EXPECT_EQ(a->surface.generation, once);
}

// Moving a box to fit the screen must not turn an odd row into an even one, because the parity
// decides whether the box is framed.
TEST_F(DosBoxTest, LayerOnePlacementKeepsTheRowsParity) {
  struct Case {
    int16_t x, y;
    uint8_t free_position;
  };
  // Rows 199 and 198 are too low, columns 400 and -20 lie off the right and left edges, and the
  // last case has a free position that must be kept.
  for (const Case& c : {Case{10, 199, 0}, Case{10, 198, 0}, Case{400, 20, 0}, Case{-20, 40, 0}, Case{10, 150, 1}}) {
    DosMenuRecord r = content(0x40, c.x, c.y, {"One", "Two"});
    r.free_position = c.free_position;
    ASSERT_EQ(dos_preskin_show(vga, &r, nullptr), 0);
    DosBoxRecord* box = dos_preskin_box_of(vga, 0x40);
    const int32_t w = box->surface.width, h = box->surface.height;
    EXPECT_LE(box->x + w, 320) << c.x << "," << c.y;
    EXPECT_GE(box->x, 0);
    if (c.x > 320) {
      EXPECT_EQ(box->x, 320 - w);
    }
    if (c.free_position) {
      // For a free position the menu's top is compared, not the box's corner.
      EXPECT_EQ(box->menu.top, c.y) << "stays";
    } else {
      EXPECT_EQ(box->y % 2, c.y % 2) << c.y;
      EXPECT_LE(box->y + h, 200) << c.y;
      // A box pushed up ends at row 200, or at 199 when one more row is needed to keep its parity,
      // so there is never more than one row to spare.
      if (c.y >= 198) EXPECT_GE(box->y + h, 199) << c.y;
    }
    // Closed so that the next case places a new box and doesn't inherit anything from this one.
    dos_preskin_box_close(vga, 0x40);
  }
}

TEST_F(DosBoxTest, LayerTwoPlacesByItsAnchor) {
  DosBoxAnchor above = anchor_at(30, 10);
  // The box should stand above y 10, which would put its top off the screen, so it is held at 0.
  above.above = 1;
  const DosMenuRecord c = content(0x50, 0, 0, {"One"});
  ASSERT_EQ(dos_preskin_show(vga, &c, &above), 0);
  DosBoxRecord* box = dos_preskin_box_of(vga, 0x50);
  EXPECT_EQ(dos_preskin_box_layer(vga, 0x50), 2);
  EXPECT_EQ(box->host_x, 30);
  EXPECT_EQ(box->host_y, 0) << "above at y 10 lands on 0";
  EXPECT_EQ(box->x, 0);
  // At the far corner the box is pushed back inside. One DOS pixel covers two host pixels each
  // way, hence the doubled width and height below.
  DosBoxAnchor corner = anchor_at(639, 479);
  // The same key with other content reuses the record, so the pointer taken above still shows the
  // moved box.
  const DosMenuRecord moved = content(0x50, 0, 0, {"One", "Two"});
  ASSERT_EQ(dos_preskin_show(vga, &moved, &corner), 0);
  EXPECT_EQ(box->host_x, 640 - 2 * box->surface.width);
  EXPECT_EQ(box->host_y, 480 - 2 * box->surface.height);

  DosMenuRecord wide = content(0x51, 0, 0, {"One"}, "A title line long enough to be wrapped");
  // Both a long title that has to wrap and the short "Hi" end up exactly 120 wide.
  wide.min_width = 120;
  ASSERT_EQ(dos_preskin_show(vga, &wide, &corner), 0);
  DosBoxRecord* w = dos_preskin_box_of(vga, 0x51);
  EXPECT_EQ(w->surface.width, 120);
  DosMenuRecord narrow = content(0x52, 0, 0, {"One"}, "Hi");
  narrow.min_width = 120;
  ASSERT_EQ(dos_preskin_show(vga, &narrow, &corner), 0);
  EXPECT_EQ(dos_preskin_box_of(vga, 0x52)->surface.width, 120);
}

TEST_F(DosBoxTest, ACentredBoxSitsOnTheCentre) {
  // The record is filled in by hand so that its surface is exactly 100 by 40 and the centre can be
  // worked out. With in_use set, the fixture frees it like a shown box.
  DosBoxRecord* box = &vga->boxes.records[0];
  std::memset(box, 0, sizeof *box);
  box->in_use = 1;
  box->layer = 2;
  box->content.key = 0x60;
  dos_surface_alloc(&box->surface, 100, 40, 0);
  box->anchor = anchor_at(0, 0);
  box->anchor.centred = 1;
  box->anchor.centre_x = 320;
  box->anchor.centre_y = 240;
  ASSERT_EQ(dos_preskin_box_place(vga, box), 0);
  // On the host the box is 200 by 80, so the centre (320, 240) gives 320 - 100 = 220 and 240 - 40
  // = 200.
  EXPECT_EQ(box->host_x, 220);
  EXPECT_EQ(box->host_y, 200);
  int32_t x = 0, y = 0;
  // The same placement as a plain function, which takes the size already doubled.
  dos_box_place_rect(&box->anchor, 200, 80, &x, &y);
  EXPECT_EQ(x, 220);
  EXPECT_EQ(y, 200);
  dos_box_host_pos(80, 8, 300, 200, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200) << "DOS (80, 8) on the corner";
  // DOS column 100 is 20 to the right of 80, so it lands 40 host pixels further on, at 340. The
  // row's pointer may be null.
  dos_box_host_pos(100, 20, 300, 200, &x, nullptr);
  EXPECT_EQ(x, 340);
  DosBoxAnchor above = anchor_at(600, 50);
  above.above = 1;
  // A width of 100 leaves at most 540 on a 640 screen, and 50 - 80 is negative, so the top becomes
  // 0.
  dos_box_place_rect(&above, 100, 80, &x, &y);
  EXPECT_EQ(x, 540);
  EXPECT_EQ(y, 0);
}

// Two boxes with equal rows lie on the same spot, so the key in the hit tells which of them
// answered.
TEST_F(DosBoxTest, AHitInAHoleFallsToTheOlderBox) {
  const DosBoxAnchor at = anchor_at(100, 100);
  const DosMenuRecord older = content(0x71, 0, 0, {"One", "Two"}, nullptr);
  ASSERT_EQ(dos_preskin_show(vga, &older, &at), 0);
  DosBoxAnchor holed = at;
  holed.holes = 1;
  holed.hole[0][0] = 100;
  holed.hole[0][1] = 100;
  holed.hole[0][2] = 200;
  holed.hole[0][3] = 200;
  const DosMenuRecord newer = content(0x72, 0, 0, {"One", "Two"}, nullptr);
  ASSERT_EQ(dos_preskin_show(vga, &newer, &holed), 0);
  const DosBoxRecord* box = dos_preskin_box_of(vga, 0x72);
  // Searches downwards for the first line of row 1 instead of assuming a row height. The limit of
  // 100 ends the search if there is no such row.
  int32_t menu_y = 0;
  while (menu_y < 100 && dos_menu_row_at(&box->menu, box->menu.left + 4, menu_y, nullptr) != 1) ++menu_y;
  // Turns the box's own coordinates into host ones: the anchor's 100 plus two host pixels for each
  // DOS pixel.
  const int32_t row1_y = 100 + 2 * menu_y;
  const int32_t inside_x = 100 + 2 * (box->menu.left + 4);
  DosBoxHit hit;
  ASSERT_EQ(dos_preskin_item_at(vga, 2, inside_x, row1_y, &hit), 1);
  EXPECT_EQ(hit.key, 0x71) << "the newer box has a hole there";
  EXPECT_EQ(hit.row, 1);
  EXPECT_EQ(hit.value, 101);
  // The newer box was shown second and holds record 1. Without its hole the same point now hits it
  // and not the box below.
  vga->boxes.records[1].anchor.holes = 0;
  ASSERT_EQ(dos_preskin_item_at(vga, 2, inside_x, row1_y, &hit), 1);
  EXPECT_EQ(hit.key, 0x72) << "newest first";
  EXPECT_EQ(dos_preskin_item_at(vga, 2, 5, 5, &hit), 0);
  // A miss also resets the row in the result, so a caller doesn't see the row of the last hit.
  EXPECT_EQ(hit.row, -1);
  EXPECT_EQ(dos_preskin_item_at(vga, 1, inside_x, row1_y, &hit), 0) << "layer-2 boxes are not on layer 1";
  EXPECT_EQ(dos_preskin_item_at(vga, 3, inside_x, row1_y, &hit), 0);
}

// What the input routing asks of the boxes: the newest box of each layer with its kind, the focused
// box, a key's record and the row Escape chooses there.
TEST_F(DosBoxTest, TheRoutingsQueriesReadTheNewestBoxOfEachLayer) {
  // Two boxes go on layer 1 and one on layer 2, with the kinds 1, 3 and 2, so each answer below
  // can be traced to one box.
  const DosBoxAnchor at = anchor_at(100, 100);
  DosMenuRecord menu_box = content(0x41, 40, 8, {"One", "Two"});
  menu_box.kind = 1;
  DosMenuRecord host_box = content(0x42, 0, 0, {"One"});
  host_box.kind = 2;
  DosMenuRecord list_box = content(0x43, 120, 8, {"One"});
  list_box.kind = 3;
  ASSERT_EQ(dos_preskin_show(vga, &menu_box, nullptr), 0);
  ASSERT_EQ(dos_preskin_show(vga, &host_box, &at), 0);
  int32_t kind = -1;
  EXPECT_EQ(dos_preskin_window_at_layer(vga, 1, &kind), 0x41);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(dos_preskin_window_at_layer(vga, 2, &kind), 0x42);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(dos_preskin_window_at_layer(vga, 0, &kind), 0x41) << "any layer but 2 is layer 1";
  uint16_t key = 0;
  // The focus comes from layer 1 alone, so the layer-2 box shown later doesn't take it.
  EXPECT_EQ(dos_preskin_focus_box(vga, &key), dos_preskin_menu_of(vga, 0x41)) << "the layer-2 box is newer";
  EXPECT_EQ(key, 0x41);

  ASSERT_EQ(dos_preskin_show(vga, &list_box, nullptr), 0);
  EXPECT_EQ(dos_preskin_window_at_layer(vga, 1, &kind), 0x43);
  EXPECT_EQ(kind, 3);
  // The list box of kind 3 is now newest on layer 1. The search doesn't go on to the older menu
  // box, so there is no focus and the key is set to 0.
  EXPECT_EQ(dos_preskin_focus_box(vga, &key), nullptr) << "the newest box of layer 1 is no menu box";
  EXPECT_EQ(key, 0);
  // The answer is the record's index, here the third. A key without a box and the key 0 both give
  // -1.
  EXPECT_EQ(dos_preskin_box_by_key(vga, 0x43), 2);
  EXPECT_EQ(dos_preskin_box_by_key(vga, 0x44), -1);
  EXPECT_EQ(dos_preskin_box_by_key(vga, 0), -1);
  dos_preskin_box_close(vga, 0x43);
  dos_preskin_box_close(vga, 0x41);
  // Layer 2 still has its box, but layer 1 is empty, and both the key and the kind are then 0.
  EXPECT_EQ(dos_preskin_window_at_layer(vga, 1, &kind), 0);
  EXPECT_EQ(kind, 0);

  // Escape's row from the newest description of the box's window.
  const int32_t box = dos_preskin_box_by_key(vga, 0x42);
  EXPECT_EQ(dos_preskin_box_escape(vga, box), -1) << "no description";
  struct Case {
    uint8_t bound, kind, row;
    int32_t want;
  };
  // Kind 1 gives its row back, with 255 as no row (-1). Kind 2 keeps row 3 but turns 1 and 200
  // into 0, and kind 3 gives 0 for its row 9. Kinds 0 and 4 and an unbound description give -1.
  const Case cases[] = {{1, 1, 5, 5}, {1, 1, 127, 127}, {1, 1, 255, -1}, {1, 2, 1, 0}, {1, 2, 0, 0},
                        {1, 2, 3, 3},  {1, 2, 200, 0},    {1, 3, 9, 0},    {1, 0, 4, -1}, {1, 4, 4, -1},
                        {0, 1, 5, -1}};
  DosDescriptionState& d = vga->descriptions;
  for (const Case& c : cases) {
    // Both descriptions belong to the box's window, and the older one would answer 0. In the
    // unbound case the result is still -1, so the newest one decides and the search doesn't fall
    // back.
    d.count = 2;
    d.descriptions[0] = DosDialogDescription{};
    d.descriptions[0].window = 0x42;
    d.descriptions[0].bound = 1;
    d.descriptions[0].answer_kind = 3;  // older: never asked
    d.descriptions[1] = DosDialogDescription{};
    d.descriptions[1].window = 0x42;
    d.descriptions[1].bound = c.bound;
    d.descriptions[1].answer_kind = c.kind;
    d.descriptions[1].answer_row = c.row;
    EXPECT_EQ(dos_preskin_box_escape(vga, box), c.want) << int{c.kind} << " row " << int{c.row};
  }
  EXPECT_EQ(dos_preskin_box_escape(vga, -1), -1);
  // Once the newer description belongs to another window the older one is the newest for this box,
  // and its kind 3 answers 0.
  d.descriptions[1].window = 0x99;
  EXPECT_EQ(dos_preskin_answer_row(vga, 0x42), 0) << "the older description of the window answers";
  // Takes the two made-up descriptions out of the engine before the teardown.
  d.count = 0;
}

// The see-through background can use the second block of 16 colours only while that block looks
// the same as the first.
TEST_F(DosBoxTest, OnPc98TheBackgroundRisesOnlyWhenTheFirstTwoColourBlocksAgree) {
  DosDrawEngine pc98{2};
  DosScreen* front = pc98.front();
  ASSERT_EQ(front->double_size, 1);
  ASSERT_EQ(dos_screen_scale(pc98), 2);
  DosSurface* page = &front->pages[0];
  for (int32_t y = 0; y < page->height; ++y)
    for (int32_t x = 0; x < page->width; ++x)
      page->pixels[y * page->pitch + x] = static_cast<uint8_t>(3 + (x / 16) % 4);
  dos_surface_dirty(page, 0, 0, page->width, page->height);
  // A colour has three bytes, so 48 bytes are 16 colours; colours 16 to 31 become equal to 0 to
  // 15.
  for (int32_t i = 0; i < 48; ++i) front->palette.rgb[48 + i] = front->palette.rgb[i];
  const DosMenuRecord c = content(0x91, 40, 7, {"One"});
  ASSERT_EQ(dos_preskin_show(pc98, &c, nullptr), 0);
  DosBoxRecord* box = dos_preskin_box_of(pc98, 0x91);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->surface.scale, 2);
  const int32_t corner = dos_draw_pixel(&box->surface, box->surface.width - 1, box->surface.height - 1);
  EXPECT_GE(corner, 19) << "the screen's 3 to 6 raised by 16";
  EXPECT_LE(corner, 22);
  // Freed so that the next show draws from scratch with the changed palette. This engine isn't the
  // fixture's, so its boxes have to be freed here.
  dos_preskin_box_free(pc98, box);
  // Changes the lowest bit of one byte in colour 16. That small difference is enough for the
  // blocks to disagree, and the background keeps its colours 3 to 6.
  front->palette.rgb[48] = static_cast<uint8_t>(front->palette.rgb[0] ^ 1);
  ASSERT_EQ(dos_preskin_show(pc98, &c, nullptr), 0);
  box = dos_preskin_box_of(pc98, 0x91);
  const int32_t plain = dos_draw_pixel(&box->surface, box->surface.width - 1, box->surface.height - 1);
  EXPECT_GE(plain, 3);
  EXPECT_LE(plain, 6);
  const std::vector<uint32_t> picture = dos_draw_test_picture(&box->surface);
  dos_expect_golden(picture.data(), box->surface.width, box->surface.height, "box_pc98.png");
  dos_preskin_box_free(pc98, box);
}

// The human player 1 in the era the advisors' band dresses for.
uint32_t box_test_era_read(uint32_t address, void* buffer, uint32_t count) {
  // The answer is zeroed first and the full count returned, so an address not named below reads as
  // a valid zero.
  std::memset(buffer, 0, count);
  auto* b = static_cast<uint8_t*>(buffer);
  if (address == gg::g_humanPlayer.base()) b[0] = 1;
  if (address == gg::g_qorKnownAdvances.base() + 2 + 10) b[0] = 0x10;
  return count;
}

// The counterpart without the era: each read succeeds and gives zeros, so a missing era look isn't
// caused by a failed read.
uint32_t box_test_no_read(uint32_t, void* buffer, uint32_t count) {
  std::memset(buffer, 0, count);
  return count;
}

TEST_F(DosBoxTest, TitleStylesAboveThreeTakeTheAdvisorsBandFromTheBackScreensPage2) {
  // The band's piece of style 5 lies at (200, 140) of page 2: the back screen's, never the front's.
  dos_fill_rect(vga, dos_screen_port(dos_back_screen(vga), 2), 200, 140, 40, 60, 13);
  // The front's page 2 gets another colour at the same place. Finding 13 in the box and no 12
  // proves which screen the band came from.
  dos_fill_rect(vga, dos_screen_port(vga.front(), 2), 200, 140, 40, 60, 12);
  struct Case {
    uint8_t style;
    int32_t band_pixels;
  };
  // Style 5 lies above the limit, 3 is the limit itself and 0 is no style; only the first may
  // bring in the band's colour.
  for (const Case c : {Case{5, 1}, Case{3, 0}, Case{0, 0}}) {
    DosMenuRecord r = content(0x95, 100, 40, {"One", "Two"}, "Advice");
    r.title_style = c.style;
    ASSERT_EQ(dos_preskin_show(vga, &r, nullptr), 0) << int{c.style};
    DosBoxRecord* box = dos_preskin_box_of(vga, 0x95);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->menu.caption, c.style);
    EXPECT_EQ(box->menu.caption_style, 0) << "a single-size box has no era look";
    const int32_t n = dos_draw_count(&box->surface, 0, 0, box->surface.width, box->surface.height, 13);
    EXPECT_EQ(n > 0 ? 1 : 0, c.band_pixels) << int{c.style};
    EXPECT_EQ(dos_draw_count(&box->surface, 0, 0, box->surface.width, box->surface.height, 12), 0);
    dos_preskin_box_free(vga, box);
  }
  // On the double-size screen the era look follows the player's flag, for title styles above 3 only.
  DosDrawEngine pc98{2};
  // Four combinations, of which only the era together with style 6 may set the look. Style 3 stays
  // plain even with the era.
  for (const bool era : {false, true})
    for (const uint8_t style : {uint8_t{3}, uint8_t{6}}) {
      // The reader is exchanged before the box is shown, since the look is settled while showing
      // it.
      pc98.get()->report.readers.read = era ? box_test_era_read : box_test_no_read;
      DosMenuRecord r = content(0x96, 60, 40, {"One"}, "Advice");
      r.title_style = style;
      ASSERT_EQ(dos_preskin_show(pc98, &r, nullptr), 0);
      DosBoxRecord* box = dos_preskin_box_of(pc98, 0x96);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->menu.caption, style);
      EXPECT_EQ(box->menu.caption_style, era && style > 3 ? 1 : 0) << era << " " << int{style};
      dos_preskin_box_free(pc98, box);
    }
}

TEST_F(DosBoxTest, ADoubleSizeBoxTakesTheColoursOfTheScreenItStandsOn) {
  struct Case {
    uint8_t free_position;
    int32_t leader, news, arrive;
    uint8_t scheme;
  };
  // A free box takes the leader's 7 even when the spaceship screen shows, and 16 when no leader
  // does. A box that isn't free ignores the leader: it gets 16 with the spaceship screen and 3
  // without.
  const Case cases[] = {
      // The newspaper's scheme is always 0 (its column changes nothing): the arrival's is next.
      {0, 7, 14, 0, 3},  {1, 7, 14, 16, 7}, {1, 0, 14, 16, 16},
      {0, 7, 14, 16, 16}, {1, 0, 0, 0, 3},
  };
  DosDrawEngine pc98{2};
  for (const Case& c : cases) {
    // The PC-98 leader scene of series c.leader - 5 shows (0: none).
    DosLeaderState& leader = pc98.get()->leader;
    dos_front_screen(pc98.get());
    leader.phase = c.leader != 0 ? kDosLeaderShowing : kDosLeaderIdle;
    leader.pc98_loaded = 1;
    // The scene's series is the expected scheme less 5, so 7 stands for series 2.
    leader.pc98_series = static_cast<uint8_t>(c.leader != 0 ? c.leader - 5 : 0);
    pc98.get()->space.state.showing = c.arrive != 0 ? 1 : 0;  // the spaceship screen: 16 on the double-size one
    DosMenuRecord r = content(0x97, 40, 40, {"One"});
    r.free_position = c.free_position;
    ASSERT_EQ(dos_preskin_show(pc98, &r, nullptr), 0);
    DosBoxRecord* box = dos_preskin_box_of(pc98, 0x97);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->menu.scheme, c.scheme) << int{c.free_position} << " " << c.leader << " " << c.news;
    dos_preskin_box_free(pc98, box);
  }
  pc98.get()->leader.phase = kDosLeaderIdle;
  // The spaceship screen is on for the VGA engine too, so the 0 below comes from the single-size
  // screen and not from a missing state.
  vga.get()->space.state.showing = 1;
  const DosMenuRecord r = content(0x98, 40, 40, {"One"});
  ASSERT_EQ(dos_preskin_show(vga, &r, nullptr), 0);
  EXPECT_EQ(dos_preskin_box_of(vga, 0x98)->menu.scheme, 0) << "single size: no scheme";
}

TEST_F(DosBoxTest, GoldenFramedFramelessAndLayerTwoBoxes) {
  DosPort* front = vga.port();
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x)
      dos_surface_set_pixel(front->surface, x, y, static_cast<uint8_t>(1 + (x / 8 + y / 8) % 6));
  dos_surface_dirty(front->surface, 0, 0, 320, 200);
  DosMenuRecord framed = content(0x81, 16, 8, {"Save", "Load", "Quit"}, "Game");
  framed.selected = 1;
  // Row 61 is odd, which makes this box frameless; the other stands at row 8 and has a frame.
  DosMenuRecord frameless = content(0x82, 150, 61, {"Yes", "No"}, "Sure?");
  ASSERT_EQ(dos_preskin_show(vga, &framed, nullptr), 0);
  ASSERT_EQ(dos_preskin_show(vga, &frameless, nullptr), 0);
  DosSurface canvas{};
  dos_surface_alloc(&canvas, 320, 200, 0);
  // Copies the page as one block, which relies on its rows being 320 bytes apart, like the
  // canvas's.
  std::memcpy(canvas.pixels, front->surface->pixels, 320 * 200);
  for (uint16_t key : {0x81, 0x82}) {
    const DosBoxRecord* b = dos_preskin_box_of(vga, key);
    // Lays the boxes over the page row by row, using the surface's own pitch on the source side.
    // Nothing is clipped here, because layer-1 placement has already kept both boxes inside the
    // 320 by 200 screen.
    for (int32_t y = 0; y < b->surface.height; ++y)
      std::memcpy(canvas.pixels + (b->y + y) * 320 + b->x, b->surface.pixels + y * b->surface.pitch,
                  static_cast<size_t>(b->surface.width));
  }
  const std::vector<uint32_t> picture = dos_draw_test_picture(&canvas);
  dos_expect_golden(picture.data(), 320, 200, "boxes_layer1.png");
  // The canvas belongs to this test and not to a box record, so the fixture's teardown wouldn't
  // free it.
  dos_surface_free(&canvas);

  DosMenuRecord host = content(0x83, 0, 0, {"Fine", "Cancel"}, "A box over the host frame");
  host.selected = 0;
  const DosBoxAnchor at = anchor_at(100, 100);
  ASSERT_EQ(dos_preskin_show(vga, &host, &at), 0);
  const DosBoxRecord* b = dos_preskin_box_of(vga, 0x83);
  // A layer-2 box is compared by itself in DOS pixels, before any doubling for the host.
  const std::vector<uint32_t> layer2 = dos_draw_test_picture(&b->surface);
  dos_expect_golden(layer2.data(), b->surface.width, b->surface.height, "box_layer2.png");
}

}  // namespace
