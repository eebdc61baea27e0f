// The screen replay's redraw, end to end through the bitmap cache and a target entry: the unit
// conversions with their preimages and parities, fills, frames, texts in rectangles and text
// boxes, the colour matching, the draw filter and the fine drawing on double-size surfaces.
#include <gtest/gtest.h>

#include <string>

#include "dos/core/draw/dos_text_layer.h"
#include "dos_golden.h"
#include "dos_replay_fixture.h"

namespace {

// The numbers are hook ids. Each one goes with an argument layout that the tests write as 16-bit
// words with args(): a fill takes two leading words, then x, y, width, height and colour.
constexpr uint16_t kFillRect = 204;
constexpr uint16_t kFrameRect = 232;
constexpr uint16_t kTextInRect = 70;
constexpr uint16_t kTextBoxDraw = 45;

// Pixels of the colour inside and outside a rectangle of the entry's own surface.
struct DosRpSpread {
  // The two counts cover one colour between them, so a test can ask for a full rectangle and for
  // nothing spilled. The counts alone do not show where a stray pixel lies.
  int32_t inside = 0;
  int32_t outside = 0;
};
// Walks the entry's own surface row by row through its pitch, in surface pixels. The right and
// bottom edges are exclusive, so an empty rectangle such as 0-0 puts every pixel of the colour in
// outside.
DosRpSpread dos_rp_spread(const DosBitmapEntry* t, uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  DosRpSpread s;
  for (int32_t y = 0; y < t->own.height; ++y)
    for (int32_t x = 0; x < t->own.width; ++x) {
      if (t->own.pixels[y * t->own.pitch + x] != colour) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? s.inside : s.outside) += 1;
    }
  return s;
}

}  // namespace

// The same seven argument words are drawn twice, and the dialog port alone decides how they are
// read. Without it x = 10 becomes 6.25 and rounds to 6, y = 20 becomes 12.5 and rounds to 13, and
// the right edge 40 becomes 25.
TEST_F(DosReplayTest, FillsOnHostUnitsTakeLogicalPointsInADialogAndConvertOthers) {
  struct Case {
    const char* what;
    bool dialog;
    int32_t x0, y0, x1, y1;
  };
  const Case cases[] = {{"dialog port: logical as they are", true, 10, 20, 40, 25},
                        {"status window: host units converted", false, 6, 13, 25, 16}};
  for (const Case& c : cases) {
    // Resets the cache, the counters and the game memory for each case. The second case depends on
    // it: a dialog port left from the first would put the fill in bracket 3 again.
    arrange_game();
    DosBitmapEntry* t = target(1, 64, 48);
    replay_screen();
    // The pointer has to be in memory before drawn_call, whose probes run the replay. A nonzero
    // one selects the dialog reading.
    if (c.dialog) put_far(gg::g_currentDialogPort.base(), 0x14200010);
    args({0, 0, 10, 20, 30, 5, 9});
    drawn_call(kFillRect, 0x100);
    const DosRpSpread s = dos_rp_spread(t, 9, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(s.inside, (c.x1 - c.x0) * (c.y1 - c.y0)) << c.what;
    EXPECT_EQ(s.outside, 0) << c.what;
    EXPECT_EQ(counters().draws, 1u) << c.what;
    EXPECT_EQ(counters().brackets[c.dialog ? 3 : 1], 1u) << c.what;
    EXPECT_EQ(counters().muted + counters().nothing, 0u) << c.what;
    dos_bitmap_free(e_, t);
  }
}

// The plain way back from host units is times 5 / 8 with halves rounded up, so 100 gives 62.5 and
// then 63. That way cannot recover a value the game truncated, so a recorded conversion wins over
// it where one is found.
TEST_F(DosReplayTest, CoordinatesConvertThroughPreimagesOfTheCallAndTheOneBelow) {
  args({0, 0, 250, 5, 1, 1, 1});
  // Entered and not left, so this call stays open as items[0]. The conversion probed next is
  // recorded with it and takes no item of its own, which is why the next fill becomes items[1].
  probe(kFillRect, 1, 0x100);
  args({-3});
  probe(209, 1, 0x101);  // ScaleLogicalX(-3) gave -4
  DosReplayContext c{};
  // The context is filled by hand to test the conversion without a drawing. Zeroed first, it has a
  // port origin of 0 until the test sets one.
  c.engine = e_;
  c.units = 1;
  const DosReplayItem* first = &replay()->items[0];
  EXPECT_EQ(dos_replay_to_units(&c, first, 100, 0), 63);
  // Plain rounding would turn -4 into -2.5 and then -2. The recorded conversion answers -3, and
  // the counter goes up because the record was used.
  EXPECT_EQ(dos_replay_to_units(&c, first, -4, 0), -3);
  EXPECT_EQ(counters().preimages, 1u);
  EXPECT_EQ(dos_replay_to_units(&c, first, -4, 1), -2) << "the record is of the x axis";
  EXPECT_EQ(counters().preimages, 1u);
  args({0, 0, 250, 5, 1, 1, 1});
  probe(kFillRect, 1, 0x102);
  EXPECT_EQ(dos_replay_to_units(&c, &replay()->items[1], -4, 0), -3) << "from the call below";
  probe(kFillRect, 1, 0x103);
  EXPECT_EQ(dos_replay_to_units(&c, &replay()->items[2], -4, 0), -2) << "two below: not looked at";
  EXPECT_EQ(counters().preimages, 2u);
  // In units 2 the port origin is taken off before halving downwards: x = -3 gives (-3 - 1) / 2 =
  // -2 and x = 6 gives 5 / 2 = 2. The y origin is still 0, so -3 gives -1.5 and goes down to -2.
  c.units = 2;
  c.port.origin_x = 1;
  EXPECT_EQ(dos_replay_to_units(&c, first, -3, 0), -2);
  EXPECT_EQ(dos_replay_to_units(&c, first, -3, 1), -2);
  EXPECT_EQ(dos_replay_to_units(&c, first, 6, 0), 2);
  // Units 3 halve downwards too but leave the origin out: 7 gives 3 here, and -3 gives -2.
  // Division that truncates towards zero would give -1 for the latter.
  c.units = 3;
  EXPECT_EQ(dos_replay_to_units(&c, first, -3, 0), -2);
  EXPECT_EQ(dos_replay_to_units(&c, first, 7, 0), 3);
  // Host rectangles: exclusive edges, an empty one keeps its left and top.
  int32_t r[4];
  c.units = 1;
  dos_replay_rect(&c, first, 16, 16, 17, 16, r);
  EXPECT_EQ(r[0], 10);
  EXPECT_EQ(r[2], 11);
  EXPECT_EQ(r[3], 10);
  c.units = 3;
  // An exclusive edge is not converted like a point. Halving 9 downwards would give 4 and lose the
  // half-covered last pixel; the edge comes out as 5, the same as for 10.
  dos_replay_rect(&c, first, 4, 4, 9, 10, r);
  EXPECT_EQ(r[2], 5);
  EXPECT_EQ(r[3], 5);
}

// A device x of -3 has no whole port pixel on a double surface. With the origin at 1 it becomes
// port x (-3 - 1) / 2 = -2, and port x p covers the surface columns 1 + 2p and 2 + 2p.
TEST_F(DosReplayTest, AnOddAnchorOnADoubleSurfaceMovesThePortOrigin) {
  DosBitmapEntry* t = target(2, 64, 48);
  // The item is built by hand and passed straight to the draw, so no probe, game drawing or screen
  // on top takes part. The a[] words begin at x, without the leading words that some hooks'
  // arguments have.
  DosReplayItem item{};
  item.row = dos_replay_op_row(233);  // FrameRectDoubleDevice at (-3, 4), 20 x 10
  item.bracket = 1;
  item.a[0] = -3;
  item.a[1] = 4;
  item.a[2] = 20;
  item.a[3] = 10;
  item.a[4] = 12;
  item.font = 1;
  DosOverlaySummary summary{};
  summary.count = 1;
  dos_replay_draw(e_, &item, t, &summary);
  // Port x 7 and 6 are the two right edges: surface columns 15-16 and 13-14 with origin 1.
  EXPECT_EQ(pixel(t, 16, 8), 12);
  // Column 13 belongs to the inner of the two nested frames and column 16 to the outer. Columns 12
  // and 17, on either side of the pair, show that the right edge is two port pixels wide and no
  // more.
  EXPECT_EQ(pixel(t, 13, 8), 12);
  EXPECT_NE(pixel(t, 12, 8), 12);
  EXPECT_NE(pixel(t, 17, 8), 12);
  EXPECT_EQ(pixel(t, 1, 4), 12) << "the outer top edge clipped at port x 0, surface column 1";
  EXPECT_NE(pixel(t, 0, 4), 12);
  EXPECT_EQ(counters().draws, 1u);
}

// The flags 1, 2 and 3 centre, align left and align right. Centred, the text starts at (40 - 16) /
// 2 = 12; on the right it starts at 40 - 16 = 24. With 0 and 4 nothing is drawn, and the call
// still does not count as muted.
TEST_F(DosReplayTest, TextsInRectanglesByAlignment) {
  struct Case {
    int32_t flags;
    uint32_t draws;
    int32_t x0, x1;
  };
  // DOS rectangle 0-40 wide; "AB" is 16 pixels in font 1.
  const Case cases[] = {{4, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 12, 28}, {2, 1, 0, 16}, {3, 1, 24, 40}};
  for (const Case& c : cases) {
    arrange_game();
    DosBitmapEntry* t = target(1, 64, 48);
    replay_screen();
    text("AB");
    rect(0, 0, 64, 32);
    // Far pointers go in as two words, offset first and selector 0x1420 second. The colour 0x40 is
    // a system colour, not a DOS one.
    args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, static_cast<int32_t>(kRpRect & 0xFFFF), 0x1420, c.flags,
          0x40});
    // The other entries hold 0x50, so 0x40 is found at entry 9 alone and the text has to come out
    // in colour 9.
    std::vector<uint8_t> map(16, 0x50);
    map[9] = 0x40;
    vm_write_bytes(gg::g_egaToSystemColor.base(), map.data(), 16);
    drawn_call(kTextInRect, 0x100);
    EXPECT_EQ(counters().draws, c.draws) << c.flags;
    // The cases that draw nothing have x0 = x1 = 0. All pixels of colour 9 then count as outside,
    // so the next check covers the whole surface.
    const DosRpSpread s = dos_rp_spread(t, 9, c.x0, 0, c.x1, 48);
    EXPECT_EQ(s.outside, 0) << c.flags;
    EXPECT_EQ(s.inside > 0, c.draws == 1) << c.flags;
    EXPECT_EQ(counters().muted, 0u) << c.flags;
    dos_bitmap_free(e_, t);
  }
}

// The game's table is asked first and answers with the position of the match. A colour it lacks is
// looked up in the game palette and matched to the nearest entry of the DOS palette, and that
// search is what the counter notes.
TEST_F(DosReplayTest, ColoursFromTheGamesTableOrTheNearestEntry) {
  std::vector<uint8_t> map(16);
  for (int32_t i = 0; i < 16; ++i) map[i] = static_cast<uint8_t>(0x40 + i);
  map[9] = 0x33;
  vm_write_bytes(gg::g_egaToSystemColor.base(), map.data(), 16);
  DosPalette palette{};
  palette.rgb[3 * 5 + 0] = 2;    // entry 5: (8, 0, 0) nearly the wanted (10, 0, 0)
  palette.rgb[3 * 100 + 0] = 3;  // entry 100: (12, 0, 0), nearer
  // Full green moves the other entries far from any wanted red, so that the choice lies between 5
  // and 100. The later steps bring single entries back by clearing their green.
  for (int32_t i = 0; i < 256; ++i)
    if (i != 5 && i != 100) palette.rgb[3 * i + 1] = 63;
  EXPECT_EQ(dos_replay_palette_colour(e_, 0x33, &palette, 0), 9);
  EXPECT_EQ(dos_replay_palette_colour(e_, 0x4A, &palette, 0), 10);
  EXPECT_EQ(dos_data_counter(kRpNoteNearest), 0u);
  // The fake palette holds 8-bit values. Red 11 lies nearer to the 12 of entry 100 than to the 8
  // of entry 5, so entry 5 wins only where entry 100 may not be used.
  dos_rp_fakes().palette[0x77] = {11, 0, 0};
  EXPECT_EQ(dos_replay_palette_colour(e_, 0x77, &palette, 0), 100);
  EXPECT_EQ(dos_replay_palette_colour(e_, 0x77, &palette, 1), 5) << "the back screen's 96-127 are skipped";
  EXPECT_EQ(dos_data_counter(kRpNoteNearest), 2u);
  // An index the game palette lacks is black; a tie takes the lower entry.
  palette.rgb[3 * 7 + 1] = 0;
  palette.rgb[3 * 8 + 1] = 0;
  EXPECT_EQ(dos_replay_palette_colour(e_, 0x78, &palette, 0), 7);
  const uint8_t rgb[3] = {8, 0, 0};
  EXPECT_EQ(dos_replay_rgb_colour(rgb, &palette, 0), 5);
  // On the back screen exactly 96 to 127 are skipped.
  for (int32_t exact : {95, 96, 127, 128}) {
    DosPalette p{};
    for (int32_t i = 0; i < 256; ++i) p.rgb[3 * i + 1] = 63;
    p.rgb[3 * exact + 1] = 0;
    p.rgb[3 * exact] = 20;
    p.rgb[3 * 4 + 1] = 0;
    p.rgb[3 * 4] = 19;
    const uint8_t wanted[3] = {81, 0, 0};  // level 20
    const bool skipped = exact >= 96 && exact <= 127;
    EXPECT_EQ(dos_replay_rgb_colour(wanted, &p, 1), skipped ? 4 : exact) << exact;
    EXPECT_EQ(dos_replay_rgb_colour(wanted, &p, 0), exact) << exact;
  }
}

// A box takes two hooks. The exit of hook 43 ties the text and rectangle to the id the game
// returns, and hook 45 later names only that id and an alignment, so the order matters.
TEST_F(DosReplayTest, TextBoxesDrawWrappedOrAlignedLines) {
  auto setup = [&](uint16_t id, const std::string& t) {
    args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, static_cast<int32_t>(kRpRect & 0xFFFF), 0x1420});
    text(t);
    rect(0, 0, 64, 64);  // DOS 0-40: five columns
    probe(43, 1, 0x300);
    // The id is the return value, known only when the call ends. It has to be set before the exit
    // probe, which reads it from here.
    dos_rp_fakes().ax = id;
    probe(43, 2, 0x300);
  };
  DosBitmapEntry* t = target(1, 64, 48);
  replay_screen();
  setup(5, "AAAA^ BB");  // lines "AAAA " and "BB"
  // The second word is the alignment, with 3 for right. The five columns of the first line fill
  // the 40 pixels, so the alignment shows in the second line alone: 16 pixels wide, it starts at
  // 24.
  args({5, 3});
  drawn_call(kTextBoxDraw, 0x301);
  EXPECT_EQ(counters().text_boxes, 1u);
  EXPECT_EQ(counters().draws, 1u);
  const int32_t h = dos_font_height(1);
  ASSERT_GT(h, 0);
  EXPECT_GT(dos_rp_spread(t, 15, 0, 0, 40, h).inside, 0) << "the first line at the top";
  EXPECT_GT(dos_rp_spread(t, 15, 24, h, 40, 2 * h).inside, 0) << "the second one font height below";
  EXPECT_EQ(dos_rp_spread(t, 15, 0, h, 24, 2 * h).inside, 0) << "right-aligned: nothing left of 40 - 16";
  EXPECT_EQ(dos_rp_spread(t, 15, 0, 2 * h, 64, 48).inside, 0);
  EXPECT_EQ(dos_rp_spread(t, 15, 0, 0, 64, 48).outside, 0);
  // A box never set up draws and counts nothing.
  args({6, 3});
  drawn_call(kTextBoxDraw, 0x302);
  EXPECT_EQ(counters().text_boxes, 1u);
  EXPECT_EQ(counters().draws, 1u);
  // The colour of the game's text output: a palette index through the game's table.
  std::vector<uint8_t> map(16, 0x50);
  map[9] = 0x33;
  vm_write_bytes(gg::g_egaToSystemColor.base(), map.data(), 16);
  setup(7, "C");
  args({7, 2});
  // Entry and exit are probed separately because the text output has to fall between them.
  // drawn_call would put a fill there, which brings no text colour.
  probe(kTextBoxDraw, 1, 0x303);
  DrawRecord out = into_bitmap(kDrawTextOut, kRpBitmap);
  out.string = kRpText;
  out.count = 1;
  // The high byte 1 marks a palette index and the low part is the index 0x33. The table holds that
  // at entry 9, so the letter is looked for in colour 9.
  out.text_colour = 0x01000033;
  draw(out);
  probe(kTextBoxDraw, 2, 0x303);
  EXPECT_EQ(counters().text_boxes, 2u);
  EXPECT_GT(dos_rp_spread(t, 9, 0, 0, 8, h).inside, 0);
}

// Three outcomes are kept apart: a call during which the game drew nothing, a call held by an
// outer one, and a call that is redrawn. Each has its own counter.
TEST_F(DosReplayTest, ACallThatDrewNothingIsNotMutedAHeldOneIs) {
  DosBitmapEntry* t = target(1, 64, 48);
  replay_screen();
  args({0, 0, 30, 40, 5, 5, 3});
  drawn_call(kFillRect, 0x100, false);
  EXPECT_EQ(counters().nothing, 1u);
  EXPECT_EQ(counters().muted, 0u);
  EXPECT_EQ(counters().draws, 0u);
  EXPECT_EQ(dos_rp_spread(t, 3, 0, 0, 64, 48).inside, 0);
  // A call inside another on the same target is held by the outer one: it never reaches the
  // exit callback and is muted; the outer one is drawn.
  probe(kFillRect, 1, 0x101);
  probe(kFillRect, 1, 0x102);
  draw(into_bitmap(kDrawFillRect, kRpBitmap));
  probe(kFillRect, 2, 0x102);
  EXPECT_EQ(counters().muted, 1u);
  probe(kFillRect, 2, 0x101);
  EXPECT_EQ(counters().muted, 1u);
  EXPECT_EQ(counters().draws, 1u);
}

TEST_F(DosReplayTest, TheDrawFilterSeesChangesOrSuppressesEachRedraw) {
  struct Seen {
    int32_t answer = 1;
    std::vector<std::string> log;
  } seen;
  // The filter is a plain function pointer, so the lambda may capture nothing and gets its state
  // through data. It logs a[0] before changing it; the second call logs 0 again, so the change
  // does not reach later calls.
  auto filter = [](DosReplayDraw* r, DosBitmapEntry* entry, void* data) -> int32_t {
    Seen* s = static_cast<Seen*>(data);
    s->log.push_back(std::to_string(r->probe) + " " + std::to_string(r->place) + " b" + std::to_string(r->bracket) +
                     " " + std::to_string(r->a[0]) + " " + std::to_string(entry->handle));
    r->a[0] = static_cast<int16_t>(r->a[0] + 16);  // 10 DOS pixels to the right
    return s->answer;
  };
  DosBitmapEntry* t = target(1, 64, 48);
  replay_screen();
  dos_replay_set_provider(e_, filter, &seen);
  seen.answer = 0;
  args({0, 0, 0, 0, 16, 16, 3});
  drawn_call(kFillRect, 0x100);
  EXPECT_EQ(counters().draws, 0u);
  EXPECT_EQ(counters().muted, 0u) << "handed to the exit callback: drawn";
  EXPECT_EQ(dos_rp_spread(t, 3, 0, 0, 64, 48).inside, 0);
  seen.answer = 1;
  drawn_call(kFillRect, 0x101);
  EXPECT_EQ(counters().draws, 1u);
  // The 16 host units of each side become 10 DOS pixels, hence 100 pixels. The 16 added by the
  // filter move the square from column 0 to column 10.
  EXPECT_EQ(dos_rp_spread(t, 3, 10, 0, 20, 10).inside, 100);
  EXPECT_EQ(dos_rp_spread(t, 3, 10, 0, 20, 10).outside, 0);
  EXPECT_EQ(seen.log, (std::vector<std::string>{"204 256 b1 0 68", "204 257 b1 0 68"}));
}

// The DOS frame 10-29 x 10-19 covers the surface pixels 20-59 x 20-39. With coarse drawing each
// DOS pixel is a block of 2 x 2; with fine drawing the frame is one surface pixel thick and ends
// at (58, 38).
TEST_F(DosReplayTest, FineDrawingFramesAtFullResolutionOnADoubleSurface) {
  for (int32_t fine : {1, 0}) {
    arrange_game();
    // The scale of 2 comes from the provider's claim, so the entry is made by a bitmap event here
    // instead of by target(). The provider is removed at the end of each turn, so that the next
    // one can add it afresh.
    prov[0].claim = DosBitmapClaim{1, 64, 48, 2};
    ASSERT_GE(add("report", &prov[0]), 0);
    bitmap_event(kCoreBitmapCreated, kRpBitmap, 100, 76);
    DosBitmapEntry* t = get(kDosBitmapKindBitmap, kRpBitmap, 0, 1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(dos_surface_scale(&t->own), 2);
    replay_screen();
    dos_replay_set_enabled(e_, fine);
    args({16, 16, 32, 16, 14});  // DOS 10-29 x 10-19
    drawn_call(kFrameRect, 0x100);
    EXPECT_EQ(counters().draws, 1u) << fine;
    EXPECT_EQ(pixel(t, 20, 20), 14) << fine;
    EXPECT_EQ(pixel(t, 58, 38), 14) << fine;
    EXPECT_EQ(pixel(t, 21, 21), fine ? 0 : 14) << fine << ": one surface pixel thick when fine";
    EXPECT_EQ(pixel(t, 59, 39), fine ? 0 : 14) << fine;
    dos_bitmaps_remove_provider(e_, "report");
  }
}

// A report page as the game draws it in a dialog port: fills, a frame, lines, plain, centred and
// shadowed texts, a text in a rectangle and a text box.
class DosReplayPageTest : public DosReplayTest {
 protected:
  // Both canvases run this same list of calls, so a change here changes both golden pictures. The
  // caller makes the target entry first; the counts at the end expect that each of the eleven
  // calls was redrawn.
  void report_page() {
    const int32_t s = static_cast<int32_t>(kRpText & 0xFFFF);
    const int32_t r = static_cast<int32_t>(kRpRect & 0xFFFF);
    std::vector<uint8_t> map(16);
    // The table maps each colour to itself, so the colour words in the calls below are also the
    // DOS colours in the picture.
    for (int32_t i = 0; i < 16; ++i) map[i] = static_cast<uint8_t>(i);
    vm_write_bytes(gg::g_egaToSystemColor.base(), map.data(), 16);
    replay_screen();
    // The text box is set up before the dialog port opens, in host units.
    args({s, 0x1420, r, 0x1420});
    // Later texts and the rectangle for hook 70 are written to the same addresses. By the time
    // hook 45 runs, memory no longer holds this box's words or corners.
    text("THE WHEEL LETS CARTS ROLL^ ON THE ROADS");
    rect(40, 200, 480, 300);
    probe(43, 1, 0x200);
    dos_rp_fakes().ax = 3;
    probe(43, 2, 0x200);
    put_far(gg::g_currentDialogPort.base(), 0x14200010);
    uint32_t place = 0x100;
    // Writes the text before the probes run and gives each call a place of its own. The order of
    // the calls is the order of painting, so the fills come before what stands on them.
    auto page = [&](uint16_t hook, std::initializer_list<int32_t> words, const char* t = nullptr) {
      if (t) text(t);
      args(words);
      drawn_call(hook, place++);
    };
    page(204, {0, 0, 0, 0, 320, 200, 1});
    page(204, {0, 0, 8, 24, 304, 90, 8});
    page(232, {4, 4, 312, 192, 15});
    page(95, {10, 20, 310, 20, 14});
    page(95, {10, 120, 310, 180, 12});
    page(103, {s, 0x1420, 160, 8, 15}, "SCIENCE REPORT");
    page(98, {s, 0x1420, 16, 30, 14}, "ADVANCES 12");
    page(100, {s, 0x1420, 16, 50, 11, 4}, "SHADOWED");
    page(101, {s, 0x1420, 160, 70, 10}, "CENTRED SHADOW");
    rect(32, 240, 480, 280);
    page(70, {s, 0x1420, r, 0x1420, 0x11, 13}, "IN A BOX");
    page(45, {3, 1});
    EXPECT_EQ(counters().draws, 11u);
    EXPECT_EQ(counters().text_boxes, 1u);
  }
};

TEST_F(DosReplayPageTest, AReportPageOnTheVgaCanvas) {
  DosBitmapEntry* t = target(1, 320, 200);
  report_page();
  const std::vector<uint32_t> picture = dos_draw_test_picture(&t->own);
  dos_expect_golden(picture.data(), t->own.width, t->own.height, "replay_report_vga.png");
}

// The claim of 320 x 200 at scale 2 stands for a game bitmap of 512 x 320, the same 5 / 8 as
// elsewhere. The provider is added before the event, since the event is what makes the entry.
TEST_F(DosReplayPageTest, AReportPageWithFineDrawingOnThePc98Canvas) {
  DosTestEngine pc98{2};
  use(pc98);
  arrange_game();
  prov[0].claim = DosBitmapClaim{1, 320, 200, 2};
  ASSERT_GE(add("report", &prov[0]), 0);
  bitmap_event(kCoreBitmapCreated, kRpBitmap, 512, 320);
  DosBitmapEntry* t = get(kDosBitmapKindBitmap, kRpBitmap, 0, 1);
  ASSERT_NE(t, nullptr);
  dos_replay_set_enabled(e_, 1);
  report_page();
  const std::vector<uint32_t> picture = dos_draw_test_picture(&t->own);
  dos_expect_golden(picture.data(), t->own.width, t->own.height, "replay_report_pc98.png");
  // The second engine is local to this test. Its cache is freed while it is still the current one,
  // and the fixture's own engine is put back before the local one goes out of scope.
  dos_bitmaps_free(e_);
  use(engine);
}
