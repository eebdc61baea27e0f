// Segment 10E8 on the machine: the sprite shapes cut from the pattern sheet (every entry's pixels
// against the sheet's function, the cut order with the animation steps between, entries left alone,
// the key colours and the monochrome three), the colour tables (distances, nearest colours with
// their ties, the fixed EGA map, both displays' interface colours, the per-slot recolouring), the
// advisor portraits loaded twice, the spaceship reset and the government's newspaper.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/map/map_tiles.h"
#include "scenes_watch.h"
#include "game/world/world_new_game.h"
#include "gr_fixture.h"
#include "support/rsc_writer.h"

namespace {

// on_call compares these values with a call event's callee. A call to another function passes
// through the listener unrecorded.
constexpr uint32_t kTileExtract = 0x11A805C7, kUpdateAnimation = 0x10980157, kReplaceTileColor = 0x11A8022F,
                   kShowNewspaper = 0x11380000;
// Marks a shape entry as not yet written. load_sheet plants it in all the shape tables, so an
// entry that still holds it after the cutting was skipped.
constexpr uint16_t kPlanted = 0xBEEF;

// A cut: the table and entry it fills and the sheet rectangle; table nullptr marks an animation step.
struct Cut {
  // In expected cuts a null table means an animation step. In the records on_call makes, table is
  // null for both kinds, and entry tells them apart: 0 for a step, 1 for a cut.
  const GameGlobal* table;
  uint32_t entry;
  // Top left corner and size in sheet pixels, not two corners; on_call converts the machine's
  // rectangle to this form before storing it.
  int16_t x, y, w, h;
};

// The cuts in their order, as the sheet's layout gives them.
std::vector<Cut> expected_cuts() {
  std::vector<Cut> v;
  const auto a = [&] { v.push_back({nullptr, 0, 0, 0, 0, 0}); };
  // Takes plain ints so that the layout arithmetic below needs no casts; the narrowing to 16 bits
  // happens once, here.
  const auto c = [&](const GameGlobal& t, uint32_t e, int32_t x, int32_t y, int32_t w, int32_t h) {
    v.push_back({&t, e, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h)});
  };
  // Sixteen tiles to a sheet row, with one step before each row. Row 2, column 3 is entry 35, cut
  // at x 736, y 64.
  for (int r = 0; r < 10; ++r) {
    a();
    for (int k = 0; k < 16; ++k) c(gg::g_terrainShapes, 16 * r + k, 640 + 32 * k, 32 * r, 32, 32);
  }
  // This step and the first one inside the loop below follow each other with no cut between them.
  // The event lists are compared one by one, so merging the two would shift everything after them.
  a();
  for (int r = 0; r < 8; ++r) {
    a();
    // Four quarter tiles make up one 32 pixel block. Block 1 starts at x 672 and fills entries 4
    // to 7.
    const int x = 640 + 32 * r;
    c(gg::g_coastShapes, 4 * r, x, 352, 16, 16);  // clockwise from the top left
    c(gg::g_coastShapes, 4 * r + 1, x + 16, 352, 16, 16);
    c(gg::g_coastShapes, 4 * r + 2, x + 16, 368, 16, 16);
    c(gg::g_coastShapes, 4 * r + 3, x, 368, 16, 16);
  }
  a();
  // Whole 32 pixel pieces take entries 32 to 35, directly after the 32 quarters.
  for (int r = 0; r < 4; ++r) c(gg::g_coastShapes, 32 + r, 896 + 32 * r, 352, 32, 32);
  a();
  // The two halves of the table are cut alternately: entries 0, 16, 1, 17 and so on. Two separate
  // loops would give the same tiles but the wrong event order.
  for (int r = 0; r < 8; ++r) {
    c(gg::g_roadRailShapes, r, 32 * r, 96, 32, 32);
    c(gg::g_roadRailShapes, 16 + r, 256 + 32 * r, 192, 32, 32);
  }
  a();
  c(gg::g_roadRailShapes, 32, 96, 64, 32, 32);
  a();
  // Starts at 1, so entries 0 and 16 get no tile and must keep the planted value.
  for (int r = 1; r < 16; ++r) {
    c(gg::g_riverShapes, r, 32 * r, 128, 32, 32);
    c(gg::g_riverShapes, 16 + r, 32 * r, 160, 32, 32);
  }
  a();
  // Goes down a column of three before moving right, so the entries come as 0, 20, 40, 1, 21, 41.
  // The last, r 19 and k 2, is entry 59 at x 586, y 64.
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 3; ++k) c(gg::g_miniPalaceShapes, 20 * k + r, 320 + 14 * r, 32 * k, 14, 32);
  a();
  for (int r = 0; r < 4; ++r) c(gg::g_unexploredEdgeShapes, r, 160 + 32 * r, 256, 32, 32);
  a();
  // The entry number itself gives the column: entry 4 lies at x 128.
  for (int r = 4; r <= 6; ++r) c(gg::g_mapSprites, r, 32 * r, 64, 32, 32);
  a();
  // The low two bits of r choose the column and bit 2 the row. For r 5 that is entry 13 at x 274,
  // y 82.
  for (int r = 0; r < 8; ++r) c(gg::g_mapSprites, 8 + r, 258 + 16 * (r & 3), (r & 4) ? 82 : 66, 14, 14);
  a();
  for (int r = 0; r < 3; ++r) c(gg::g_cityIconShapes, r, 258 + 16 * r, 50, 14, 14);
  a();
  // Same split of r as for the sprites above, but with a 12 pixel pitch: r 6 is entry 9 at x 280,
  // y 37.
  for (int r = 0; r < 8; ++r) c(gg::g_cityIconShapes, 3 + r, 256 + 12 * (r & 3), (r & 4) ? 37 : 25, 12, 12);
  a();
  for (int r = 0; r < 9; ++r) c(gg::g_citizenShapes, r, 16 * r, 256, 16, 32);
  a();
  // Cells repeat every 32 pixels but the shapes are 30 wide, so each cut begins 2 pixels into its
  // cell.
  for (int r = 0; r < 16; ++r) c(gg::g_mapSprites, 16 + r, 2 + 32 * r, 226, 30, 30);
  a();
  for (int r = 0; r < 8; ++r) c(gg::g_mapSprites, 32 + r, 2 + 32 * r, 194, 30, 30);
  a();
  // The same rectangle as map sprite 15, cut a second time into a table of its own.
  c(gg::g_grasslandShieldShape, 0, 306, 82, 14, 14);
  a();
  // The rectangle depends on j alone, so all eight slots receive separate tiles of the same
  // pictures, which can then be recoloured slot by slot. Slot 1, picture 21 is entry 117, cut at x
  // 32, y 354. Each slot spans 32 entries, of which the last four stay unfilled.
  for (int n = 0; n < 8; ++n) {
    a();
    for (int j = 0; j < 28; ++j) c(gg::g_mapSprites, 64 + 32 * n + j, 32 * (j % 20), 322 + 32 * (j / 20), 30, 30);
  }
  a();
  // Columns of five: k 2, r 3 is entry 13 at x 1230, y 60.
  for (int k = 0; k < 8; ++k)
    for (int r = 0; r < 5; ++r) c(gg::g_improvementIcons, 5 * k + r, 1154 + 38 * k, 20 * r, 36, 20);
  a();
  c(gg::g_improvementIcons, 40, 1154, 100, 36, 20);
  c(gg::g_improvementIcons, 41, 1192, 100, 36, 20);
  a();
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 4; ++k) c(gg::g_statusIconShapes, 4 * r + k, 1152 + 16 * k, 140 + 16 * r, 16, 16);
  a();
  for (int k = 0; k < 7; ++k) c(gg::g_wholeTileShapes, k, 1248 + 32 * k, 100, 32, 32);
  a();
  // Continues the numbering of the seven tiles above with entries 7 to 10, from another place on
  // the sheet.
  for (int k = 0; k < 4; ++k) c(gg::g_wholeTileShapes, 7 + k, 1344 + 32 * k, 140, 32, 32);
  a();
  // Groups 0 and 1 lie one above the other at x 1216, groups 2 and 3 likewise at x 1280. Group 3,
  // k 2 is entry 14 at x 1312, y 156.
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < 4; ++k) c(gg::g_windowFrameShapes, 4 * g + k, (g < 2 ? 1216 : 1280) + 16 * k, 140 + 16 * (g & 1), 16, 16);
  // Two closing steps with no cut after them; they bring the number of steps to 50.
  a();
  a();
  return v;
}

// Lists the tables that load_sheet plants and that the untouched check walks. A table cut in
// expected_cuts has to be here too, or its entries would be neither planted nor counted.
const GameGlobal* const kShapeTables[] = {&gg::g_terrainShapes, &gg::g_coastShapes, &gg::g_roadRailShapes,
                                          &gg::g_riverShapes, &gg::g_miniPalaceShapes, &gg::g_unexploredEdgeShapes,
                                          &gg::g_mapSprites, &gg::g_cityIconShapes, &gg::g_citizenShapes,
                                          &gg::g_grasslandShieldShape, &gg::g_improvementIcons,
                                          &gg::g_statusIconShapes, &gg::g_wholeTileShapes, &gg::g_windowFrameShapes};

// Shared base of the tests below: it records the calls of interest while the machine code runs,
// and offers a drawn pattern sheet and readers for tile memory.
class NewGameTest : public GrTest {
 protected:
  ScenesWatch scenes_;
  void SetUp() override {
    GrTest::SetUp();
    // The listener is a static function, so the fixture passes itself as the context and on_call
    // casts it back.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &NewGameTest::on_call, this}), 0);
    scenes_.listen();
    // Five bytes, because the terminating zero is written along with the four letters.
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<NewGameTest*>(context);
    // Events of other phases are dropped here, before any argument is read.
    if (e.phase != 1) return;
    // Reads the i-th 16-bit argument word from the machine's data segment.
    const auto word = [&](uint32_t i) { return static_cast<uint16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    if (e.callee == kUpdateAnimation) self->seen_.push_back({nullptr, 0, 0, 0, 0, 0});
    if (e.callee == kTileExtract) {
      // The argument at byte 4 is a far pointer to a rectangle of left, top, right and bottom. A
      // rectangle 640, 32, 672, 64 is stored as position 640, 32 and size 32 by 32.
      const auto r = rect(vm_read32(vm_far(kVmDataSelector, e.args + 4)));
      self->seen_.push_back({nullptr, 1, r[0], r[1], static_cast<int16_t>(r[2] - r[0]), static_cast<int16_t>(r[3] - r[1])});
    }
    // The words are the tile, the colour to replace and the new colour, as the recolouring test
    // expects them.
    if (e.callee == kReplaceTileColor) self->recolours_.push_back({word(0), word(1), word(2)});
    // The return address identifies the place the newspaper was called from, not just that it was
    // shown.
    if (e.callee == kShowNewspaper) self->newspaper_returns_.push_back(e.return_address);
  }
  // The sheet in g_picturePort: the pattern, and the key colours at the start of the last row.
  void load_sheet() {
    const FarPtr port = gg_addr(gg::g_picturePort);
    // The width of 1472 is exactly where the rightmost whole tile ends. The lowest cuts end at row
    // 384, so the key colours in row 399 never fall inside a shape.
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{port}, Dword{rect_at(0xC000, 0, 0, 1472, 400)}, w(0), Dword{0});
    give_pixels(port, [](int32_t x, int32_t y) {
      // 21 key pixels: three general keys, a light and dark pair for each of eight slots, and two
      // panel colours.
      return y == 399 && x < 21 ? rsc_sheet_key(static_cast<uint32_t>(x)) : rsc_sheet_pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    });
    for (const GameGlobal* t : kShapeTables)
      for (uint32_t i = 0; i < t->count; ++i) gg_write16(*t, i, kPlanted);
  }
  // Pixels are stored row by row, so callers pass y * width + x. The byte is read before the
  // unlock, while the locked address is still valid.
  static uint8_t tile_pixel(uint16_t t, int32_t i) {
    const uint8_t v = vm_read8(vm_huge_add(GlobalLock(t), tile_record::kPixels + static_cast<uint32_t>(i)));
    GlobalUnlock(t);
    return v;
  }
  // Reads a signed 16-bit field of the tile's header, such as its width or height.
  static int16_t tile_word(uint16_t t, uint32_t offset) {
    const auto v = static_cast<int16_t>(vm_read16(vm_far_add(GlobalLock(t), offset)));
    GlobalUnlock(t);
    return v;
  }

  // Steps and cuts share one list, since the test needs their order relative to each other.
  std::vector<Cut> seen_;
  std::vector<std::array<uint16_t, 3>> recolours_;
  std::vector<uint32_t> newspaper_returns_;
};

TEST_F(NewGameTest, EveryShapeHoldsItsRectangleInTheCutOrder) {
  // The report sheet has to be available before the call; the last check reads the width of the
  // port filled from it.
  open_resources({rsc_picture(202, rsc_report_sheet())});
  load_sheet();
  call_(ExtractGameSpriteShapes, VM_FN(ExtractGameSpriteShapes));
  const std::vector<Cut> cuts = expected_cuts();
  // The order, animation steps included (the report sheet's own reading makes no tile).
  ASSERT_EQ(seen_.size(), cuts.size());
  uint32_t steps = 0;
  for (uint32_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "event " << i);
    // Compares only the kind of event. The entry must be tested as well, because a recorded cut
    // has a null table too.
    ASSERT_EQ(seen_[i].table == nullptr && seen_[i].entry == 0, cuts[i].table == nullptr);
    steps += cuts[i].table == nullptr ? 1 : 0;
    // A step carries no rectangle to compare.
    if (cuts[i].table == nullptr) continue;
    EXPECT_EQ(std::make_tuple(seen_[i].x, seen_[i].y, seen_[i].w, seen_[i].h),
              std::make_tuple(cuts[i].x, cuts[i].y, cuts[i].w, cuts[i].h));
  }
  EXPECT_EQ(steps, 50u);
  // Every filled entry holds its rectangle's pixels.
  std::map<std::pair<const GameGlobal*, uint32_t>, bool> filled;
  // The listener saw rectangles but not their destinations. This pass ties each table entry to its
  // rectangle through the tile's size and pixels.
  for (const Cut& c : cuts) {
    if (c.table == nullptr) continue;
    filled[{c.table, c.entry}] = true;
    const auto t = static_cast<uint16_t>(gg_read16(*c.table, c.entry));
    SCOPED_TRACE(testing::Message() << c.table->name << "[" << c.entry << "]");
    // Stops the test here, before the planted value could be locked as if it were a tile handle.
    ASSERT_NE(t, kPlanted);
    ASSERT_EQ(tile_word(t, tile_record::kWidth), c.w);
    ASSERT_EQ(tile_word(t, tile_record::kHeight), c.h);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        ASSERT_EQ(tile_pixel(t, y * c.w + x), rsc_sheet_pixel(static_cast<uint32_t>(c.x + x), static_cast<uint32_t>(c.y + y)))
            << x << "," << y;
  }
  // The others keep what they held.
  uint32_t untouched = 0;
  for (const GameGlobal* t : kShapeTables)
    for (uint32_t i = 0; i < t->count; ++i) {
      // An entry with an expected cut was checked above; what remains must still hold the planted
      // value.
      if (filled.count({t, i}) != 0) continue;
      ++untouched;
      EXPECT_EQ(gg_read16(*t, i), kPlanted) << t->name << "[" << i << "]";
    }
  // Terrain 160-191, road 8-15 and 24-31, rivers 0 and 16, sprites 0-3, 7, 40-63 and 4 per slot.
  EXPECT_EQ(untouched, 32u + 16u + 2u + 4u + 1u + 24u + 32u);
  EXPECT_EQ(gg_read16(gg::g_riverShapes, 0), kPlanted);
  // Entry 92 is the first one after slot 0's 28 pictures, and 319 is the last of slot 7's block.
  EXPECT_EQ(gg_read16(gg::g_mapSprites, 92), kPlanted);
  EXPECT_EQ(gg_read16(gg::g_mapSprites, 319), kPlanted);
  // The slots' unit pictures are the same pixels.
  EXPECT_EQ(tile_pixel(static_cast<uint16_t>(gg_read16(gg::g_mapSprites, 64 + 3)), 40),
            tile_pixel(static_cast<uint16_t>(gg_read16(gg::g_mapSprites, 64 + 32 * 7 + 3)), 40));
  // The key colours in their order.
  EXPECT_EQ(gg_read8(gg::g_shapeTransparentColor), rsc_sheet_key(0));
  // The light key comes before the dark one in the sheet's row, and the slot pairs follow the same
  // order: slot 7 takes key pixels 17 and 18.
  EXPECT_EQ(gg_read8(gg::g_qorLightKeyColor), rsc_sheet_key(1));
  EXPECT_EQ(gg_read8(gg::g_qorDarkKeyColor), rsc_sheet_key(2));
  for (uint32_t s = 0; s < 8; ++s) {
    EXPECT_EQ(gg_read8(gg::g_qorLightColor, s), rsc_sheet_key(3 + 2 * s)) << s;
    EXPECT_EQ(gg_read8(gg::g_qorDarkColor, s), rsc_sheet_key(4 + 2 * s)) << s;
  }
  EXPECT_EQ(gg_read8(gg::g_panelFillColor), rsc_sheet_key(19));
  EXPECT_EQ(gg_read8(gg::g_panelBorderColor), rsc_sheet_key(20));
  EXPECT_EQ(gg_read32(gg::g_currentGrPort), 0u) << "the sheet's port is forgotten";
  EXPECT_EQ(vm_read16(vm_far_add(gg_addr(gg::g_reportPicturesPort), gr_port::kWidth)), 64u) << "the reports' sheet read";
}

TEST_F(NewGameTest, InMonochromeOnlyThreeKeyColoursAreSet) {
  load_sheet();
  gg_set_word(gg::g_monochromeMode, 1);
  // 77 differs from the three values expected afterwards, so a colour that was set can be told
  // from one left alone.
  for (const GameGlobal* g : {&gg::g_shapeTransparentColor, &gg::g_qorLightKeyColor, &gg::g_qorDarkKeyColor,
                              &gg::g_panelFillColor, &gg::g_panelBorderColor, &gg::g_qorLightColor, &gg::g_qorDarkColor})
    for (uint32_t i = 0; i < g->count; ++i) gg_write8(*g, i, 77);
  call_(ExtractGameSpriteShapes, VM_FN(ExtractGameSpriteShapes));
  EXPECT_EQ(gg_read8(gg::g_shapeTransparentColor), 1);
  EXPECT_EQ(gg_read8(gg::g_panelFillColor), 0);
  EXPECT_EQ(gg_read8(gg::g_panelBorderColor), 255);
  for (const GameGlobal* g : {&gg::g_qorLightKeyColor, &gg::g_qorDarkKeyColor, &gg::g_qorLightColor, &gg::g_qorDarkColor})
    for (uint32_t i = 0; i < g->count; ++i) EXPECT_EQ(gg_read8(*g, i), 77) << g->name << " " << i;
  EXPECT_NE(gg_read16(gg::g_terrainShapes, 0), kPlanted) << "the shapes are cut all the same";
}

// ---- colours ----

TEST_F(NewGameTest, ColourDistancesAreUnsignedSquares) {
  struct Case {
    std::array<uint8_t, 4> a, b;
    uint32_t d;
  };
  // The first pair differs only in its fourth byte, which must not count. 195075 needs more than
  // 16 bits, and 190 squared is 36100, which a signed 16-bit product would turn negative.
  const Case cases[] = {{{0, 0, 0, 9}, {0, 0, 0, 1}, 0},
                        {{1, 2, 3, 0}, {4, 6, 15, 0}, 9 + 16 + 144},
                        {{255, 255, 255, 0}, {0, 0, 0, 0}, 195075},
                        {{0, 200, 0, 0}, {0, 10, 0, 0}, 190 * 190}};
  for (const Case& c : cases) {
    vm_write_bytes(scratch(0xC100), c.a.data(), 4);
    vm_write_bytes(scratch(0xC110), c.b.data(), 4);
    EXPECT_EQ(call_(RgbDistanceSquared, VM_FN(RgbDistanceSquared), Dword{scratch(0xC100)}, Dword{scratch(0xC110)}), c.d);
  }
}

class ColourTablesTest : public NewGameTest {
 protected:
  // A colour table of 64 distinct colours, entry k at 4 + 4k; the system colours each an entry's.
  void SetUp() override {
    NewGameTest::SetUp();
    // Four bytes of header, then 256 entries of four bytes each.
    table_ = GlobalAlloc(0x42, 4 + 4 * 256);
    fill();
  }
  // Resets the whole input state, so a test can move entries and call it again for the next case.
  void fill() {
    // Neighbouring entries differ by 4, 4 and 1, a squared distance of 33 within the first 64. A
    // test can therefore shift an entry by one unit and still have it nearer than its unmoved
    // neighbours. Entry 10 is 40, 215, 10.
    for (uint32_t k = 0; k < 256; ++k) entry(k, {static_cast<uint8_t>(4 * (k % 64)), static_cast<uint8_t>(255 - 4 * (k % 64)), static_cast<uint8_t>(k)});
    gg_write16(gg::g_hColorTable, 0, table_);
    // Gives 3, 0, 5, 2, 7, 4, 1, 6 and then repeats: a permutation of 0 to 7, so no two colours of
    // one half share a slot. order() must use the same formula.
    for (uint32_t l = 0; l < 16; ++l) gg_write8(gg::g_rgbOrderToEgaIndex, l, static_cast<uint8_t>((5 * l + 3) % 8));
    // System colours 0 to 7 equal entries 10 to 17, and 8 to 19 equal entries 38 to 49, so every
    // one has an exact match in the table.
    for (uint32_t l = 0; l < 20; ++l) system_colour(l, colour_of(l < 8 ? 10 + l : 30 + l));
    for (uint32_t d = 0; d < 16; ++d) {
      const auto c = colour_of(40 + d);
      vm_write_bytes(gg_addr(gg::g_uiColorRgbTargets, d), c.data(), 3);
    }
  }
  // Reads the live table, so the answer changes once entry() has moved that colour.
  std::array<uint8_t, 3> colour_of(uint32_t k) const {
    const FarPtr p = vm_far_add(GlobalLock(table_), 4 + 4 * k);
    std::array<uint8_t, 3> c{static_cast<uint8_t>(vm_read8(p)), static_cast<uint8_t>(vm_read8(vm_far_add(p, 1))), static_cast<uint8_t>(vm_read8(vm_far_add(p, 2)))};
    GlobalUnlock(table_);
    return c;
  }
  void entry(uint32_t k, std::array<uint8_t, 3> c) {
    vm_write_bytes(vm_far_add(GlobalLock(table_), 4 + 4 * k), c.data(), 3);
    GlobalUnlock(table_);
  }
  static void system_colour(uint32_t l, std::array<uint8_t, 3> c) { vm_write_bytes(gg_addr(gg::g_staticSystemColors, l), c.data(), 3); }
  static uint8_t order(uint32_t l) { return static_cast<uint8_t>((5 * l + 3) % 8); }
  void init() { call_(InitGameColorTables, VM_FN(InitGameColorTables)); }
  uint16_t table_ = 0;
};

TEST_F(ColourTablesTest, NearestColoursTakeTheFirstOfEqualDistances) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, std::array<int, 3>>> moves;  // entries put at an offset from the target
    // The expected byte is the index of the winning entry plus 11, so entry 3 gives 14.
    uint8_t result;
  };
  // In the second case entries 10 and 3 are both at distance 1, and 3 wins. In the fourth, entry 3
  // is at distance 2 and loses to 10. In the last, entry 64 matches exactly, yet entry 10 at
  // distance 4 is taken.
  const Case cases[] = {
      {"the exact entry", {}, 10 + 11},
      {"a tie: the lower index", {{10, {0, 0, 1}}, {3, {0, 1, 0}}}, 3 + 11},
      {"a tie the other way round", {{10, {1, 0, 0}}, {20, {0, 0, 1}}}, 10 + 11},
      {"nearer beats lower", {{10, {0, 0, 1}}, {3, {1, 1, 0}}}, 10 + 11},
      {"beyond entry 63 is not looked at", {{10, {0, 0, 2}}, {64, {0, 0, 0}}}, 10 + 11},
  };
  const auto target = colour_of(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill();
    // The target is fixed before the entries move, so the offsets below are true distances from
    // it.
    system_colour(0, target);
    for (const auto& [k, off] : c.moves)
      entry(k, {static_cast<uint8_t>(target[0] + off[0]), static_cast<uint8_t>(target[1] + off[1]), static_cast<uint8_t>(target[2] + off[2])});
    init();
    // System colour 0 goes through the order table, so its result is found at index 3.
    EXPECT_EQ(gg_read8(gg::g_egaNearestColors, order(0)), c.result);
  }
}

TEST_F(ColourTablesTest, TheTablesOfBothDisplays) {
  init();
  // Dark colours through the order's first eight, bright ones (system 12 to 19) through 8 to 15.
  for (uint32_t l = 0; l < 8; ++l) EXPECT_EQ(gg_read8(gg::g_egaNearestColors, order(l)), 10 + l + 11) << l;
  // System colour 12 is l 2: it equals entry 42 and lands at index 8 + 3, with the value 53.
  for (uint32_t l = 2; l < 10; ++l) EXPECT_EQ(gg_read8(gg::g_egaNearestColors, 8 + order(l + 6)), 40 + l + 11) << l;
  const uint8_t ega[16] = {0, 4, 2, 6, 1, 5, 3, 7, 248, 252, 250, 254, 249, 253, 251, 255};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(gg_read8(gg::g_egaToSystemColor, i), ega[i]) << i;
  // 256 colours: each interface colour the entry of its target; g_monoDrawColor the last one.
  for (uint32_t d = 0; d < 16; ++d) EXPECT_EQ(gg_read8(gg::g_uiColors, d), 40 + d + 11) << d;
  EXPECT_EQ(gg_read8(gg::g_monoDrawColor), 40 + 15 + 11);
  // 16 colours: the display colours' system indexes.
  gg_set_word(gg::g_is16ColorDisplay, 1);
  // The flag is read during the call, so the tables have to be built again after it changes.
  init();
  const uint8_t display[16] = {15, 14, 12, 4, 5, 1, 9, 3, 10, 2, 6, 14, 7, 8, 8, 0};
  // A display colour is an index into the fixed map, not a result itself: for d 1 it is 14, which
  // gives 251.
  for (uint32_t d = 0; d < 16; ++d) EXPECT_EQ(gg_read8(gg::g_uiColors, d), ega[display[d]]) << d;
  EXPECT_EQ(gg_read8(gg::g_monoDrawColor), 0);
}

TEST_F(ColourTablesTest, EachSlotsUnitPicturesTakeItsColoursDarkThenLight) {
  // The keys 200 and 201 lie outside the slot colours 100 to 107 and 120 to 127, so the second
  // replacement can't catch pixels the first has just changed.
  gg_write8(gg::g_qorDarkKeyColor, 0, 200);
  gg_write8(gg::g_qorLightKeyColor, 0, 201);
  for (uint32_t s = 0; s < 8; ++s) {
    gg_write8(gg::g_qorDarkColor, s, static_cast<uint8_t>(100 + s));
    gg_write8(gg::g_qorLightColor, s, static_cast<uint8_t>(120 + s));
    for (uint32_t j = 0; j < 28; ++j) {
      const auto t = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(2), w(2), w(0)));
      // Two dark key pixels, one light, and a 7 that matches neither key and must survive.
      const uint8_t px[4] = {200, 201, 7, 200};
      vm_write_bytes(vm_far_add(GlobalLock(t), tile_record::kPixels), px, 4);
      GlobalUnlock(t);
      gg_write16(gg::g_mapSprites, 64 + 32 * s + j, t);
    }
  }
  // Drops whatever was recorded while the tiles were made, so that the final count covers the
  // colour setup alone.
  seen_.clear();
  init();
  ASSERT_EQ(recolours_.size(), 8u * 28u * 2u);
  for (uint32_t s = 0; s < 8; ++s)
    for (uint32_t j = 0; j < 28; ++j) {
      const auto t = static_cast<uint16_t>(gg_read16(gg::g_mapSprites, 64 + 32 * s + j));
      // Two calls per tile, in slot order: slot 1, picture 2 has its dark replacement at 60 and
      // its light one at 61.
      const uint32_t i = 2 * (28 * s + j);
      EXPECT_EQ(recolours_[i], (std::array<uint16_t, 3>{t, 200, static_cast<uint16_t>(100 + s)}));
      EXPECT_EQ(recolours_[i + 1], (std::array<uint16_t, 3>{t, 201, static_cast<uint16_t>(120 + s)}));
      EXPECT_EQ(tile_pixel(t, 0), 100 + s);
      EXPECT_EQ(tile_pixel(t, 1), 120 + s);
      EXPECT_EQ(tile_pixel(t, 2), 7);
    }
  EXPECT_EQ(seen_.size(), 8u) << "one animation step before each slot";
}

// ---- advisors, spaceship, government ----

TEST_F(NewGameTest, AdvisorsOfTheCourtStyleAndASecondLoadFreesTheFirst) {
  open_resources(rsc_court_portraits());
  const int16_t xs[4] = {0, 60, 130, 250};
  for (uint32_t k = 0; k < 4; ++k) gg_write16(gg::g_advisorPortraitX, k, static_cast<uint16_t>(xs[k]));
  gg_set_word(gg::g_humanPlayer, 2);
  struct Case {
    uint16_t government, known;
    uint32_t style;
  };
  // Zero until the first load has set the baseline. The comparison proves something from the
  // second load on, when tiles left behind would raise the count.
  uint32_t live = 0;
  for (const Case& c : {Case{4, 0, 2}, Case{3, 0, 3}, Case{1, 1, 4}}) {
    SCOPED_TRACE(testing::Message() << "government " << c.government);
    gg_write16(gg::g_government, 2, c.government);
    // Each nation has five words of advance bits. Advance 20 is bit 4 of the second word, so
    // nation 2 has it in word 11.
    gg_write16(gg::g_qorKnownAdvances, 5 * 2 + 1, static_cast<uint16_t>(c.known << 4));  // advance 20
    call_(LoadAdvisors, VM_FN(LoadAdvisors));
    ASSERT_EQ(error_texts(), std::vector<std::string>{});
    if (live == 0) live = live_blocks();
    EXPECT_EQ(live_blocks(), live) << "the earlier tiles and colour table are freed";
    EXPECT_NE(gg_read16(gg::g_hAdvisorColorTable), 0);
    for (uint32_t k = 0; k < 4; ++k) {
      const auto t = static_cast<uint16_t>(gg_read16(gg::g_advisorShapes, k));
      ASSERT_EQ(tile_word(t, tile_record::kWidth), 53);
      ASSERT_EQ(tile_word(t, tile_record::kHeight), 96);
      // Each portrait starts at its own x and at row 161 of the sheet. With style 2, portrait 1 at
      // x 52, y 95 gives 60 + 52 + 768 + 34 = 914, and so 82 + 14 = 96.
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{52, 0}, std::pair{0, 95}, std::pair{30, 40}})
        EXPECT_EQ(tile_pixel(t, y * 53 + x), 82 + (xs[k] + x + 3 * (161 + y) + 17 * c.style) % 100) << k << " " << x << "," << y;
    }
  }
}

TEST_F(NewGameTest, ASpaceshipResetEmptiesOneNation) {
  // 7 is neither the empty value 255 nor zero, so writes outside the chosen nation's part show up.
  for (uint32_t i = 0; i < gg::g_spaceshipGrid.count; ++i) gg_write8(gg::g_spaceshipGrid, i, 7);
  for (uint32_t n = 0; n < 8; ++n) gg_write16(gg::g_spaceshipArrivalYear, n, 1990);
  call_(ResetSpaceship, VM_FN(ResetSpaceship), w(3));
  // A nation owns 180 consecutive bytes, so nation 3 covers 540 to 719.
  for (uint32_t i = 0; i < gg::g_spaceshipGrid.count; ++i)
    ASSERT_EQ(gg_read8(gg::g_spaceshipGrid, i), i / 180 == 3 ? 255 : 7) << i;
  // The year is read as signed, because -1 is stored as 65535.
  for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_spaceshipArrivalYear, n)), n == 3 ? -1 : 1990);
}

TEST_F(NewGameTest, TheNewGovernmentIsInTheNewspaper) {
  open_resources({rsc_string_list(141, {"Anarchy", "Despotism", "Monarchy", "Communism"})});
  gg_set_word(gg::g_humanPlayer, 1);
  gg_write16(gg::g_government, 1, 0);
  // Seven bytes with the terminator. The text must survive the first call, which shows that
  // government 0 doesn't even build a message.
  vm_write_bytes(gg_addr(gg::g_messageText), "before", 7);
  call_(AnnounceGovernmentChange, VM_FN(AnnounceGovernmentChange));
  EXPECT_TRUE(newspaper_returns_.empty()) << "government 0 announces nothing";
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "before");
  // Government numbers index the string list from zero, so 2 picks "Monarchy".
  gg_write16(gg::g_government, 1, 2);
  call_(AnnounceGovernmentChange, VM_FN(AnnounceGovernmentChange));
  const std::string text = GameWorld::text(gg::g_qorAdjectives, 1) + GameRules::kGovernmentNews1 + "Monarchy" +
                           GameRules::kGovernmentNews2;
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), text);
  // Exactly one newspaper over both calls, and from this one place in the code.
  EXPECT_EQ(newspaper_returns_, std::vector<uint32_t>{0x10E83363u});
  EXPECT_EQ(scenes_.newspapers, std::vector<int16_t>{-2});
  EXPECT_EQ(scenes_.newspaper_texts, std::vector<std::string>{text});
}

}  // namespace
