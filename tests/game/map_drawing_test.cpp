// The logical 320 x 200 screen on the machine: its points mapped into the status window, the map
// or the open dialog, rewritten in the callers' own argument words; rectangles, lines, frames and
// sprites drawn through that mapping; the picture cut at double size, the scale, the fonts and
// upper-casing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_tiles.h"
#include "gr_fixture.h"
#include "support/game_rules.h"
#include "support/machine_fixture.h"

namespace {

using namespace gr_port;

// Runs the logical-coordinate routines on ports in machine memory and checks the pixels in a
// port's bitmap, the argument words as the routine left them, and the order of nested calls. SetUp
// installs a listener that copies the leading argument words at each reported event into seen_,
// and words() returns the first match, so tests clear seen_ before the call they examine. Pixels
// are read from the map's off-screen port, which the mapping selects for points on the map, or
// from a port that status_port makes current. SetUp's scroll values make a map point (x, y) land
// on pixel (2(x - 200) - 6, 2(y - 8) - 4), the formula behind many expected numbers.
class MapDrawingTest : public GrTest {
 protected:
  // A watched call's first argument words as a listener reads them at the event.
  struct Seen {
    uint32_t callee;
    uint8_t phase;
    // Signed, since mapped coordinates can be negative. A far pointer argument fills two entries,
    // low word first.
    std::vector<int16_t> words;
  };

  void SetUp() override {
    GrTest::SetUp();
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &MapDrawingTest::on_call, this}), 0);
    gg_write16(gg::g_mapScrollX, 0, 6);
    gg_write16(gg::g_mapScrollY, 0, 4);
  }
  // The words must be copied at the event itself, because the callee rewrites them and the stack
  // is reused after it returns.
  static void on_call(void* context, const CallEvent& e) {
    std::vector<int16_t> words;
    // Eight words are read however many the callee takes; those beyond its arguments are whatever
    // lies on the stack, so callers of words() ask just for the real ones.
    for (uint32_t i = 0; i < 8; ++i) words.push_back(static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))));
    static_cast<MapDrawingTest*>(context)->seen_.push_back(Seen{e.callee, e.phase, words});
  }
  // The words of the callee's first event of the phase since the last clear.
  std::vector<int16_t> words(uint32_t callee, uint8_t phase, uint32_t count) const {
    // Without a matching event the result is empty, which a test can use to show that a routine
    // was not called. The count must not exceed the eight words stored.
    for (const Seen& s : seen_)
      if (s.callee == callee && s.phase == phase) return {s.words.begin(), s.words.begin() + count};
    return {};
  }

  // The map's off-screen port and a status port of the given size, opened, and the status one current.
  FarPtr map_port(int16_t width = 120) {
    // The width matters when a test draws far to the right: pixels outside the port's bitmap are
    // not there to be counted.
    const FarPtr map = gg_addr(gg::g_mapOffscreenPort);
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{map}, Dword{rect_at(0xC000, 0, 0, width, 80)}, w(0), Dword{0});
    return map;
  }
  FarPtr status_port(int16_t width, int16_t height) {
    const FarPtr port = open_port(0xA000, width, height);
    call_(SetGrPort, VM_FN(SetGrPort), Dword{port});
    return port;
  }
  // The bounding box and count of the port's pixels of the colour.
  static std::vector<int32_t> painted(FarPtr port, uint8_t colour) {
    // Right and bottom are exclusive. If no pixel has the colour the result is {9999, 9999, -1,
    // -1, 0}, so tests for "nothing drawn" look at the count in element 4 alone.
    const W16Bitmap& b = w16_gdi_object(port_word(port, kBitmap))->bitmap;
    int32_t left = 9999, top = 9999, right = -1, bottom = -1, count = 0;
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x)
        if (b.pixels[y * b.width + x] == colour) {
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1);
          bottom = std::max(bottom, y + 1), ++count;
        }
    return {left, top, right, bottom, count};
  }

  std::vector<Seen> seen_;
};

TEST_F(MapDrawingTest, PointsMapToTheStatusWindowTheMapOrNothing) {
  struct Case {
    int16_t x, y;
    uint8_t mode;
    int16_t px, py;
  };
  // Mode 1 is the status window, where points keep their values, mode 2 the map and 0 no window.
  // The map begins at (200, 8), which gives 2 x 0 - 6 = -6 and 2 x 0 - 4 = -4; (260, 58) gives 2 x
  // 60 - 6 = 114 and 2 x 50 - 4 = 96. One row higher, (200, 7) belongs to no window and is left as
  // it was.
  for (const Case& c : {Case{199, 0, 1, 199, 0}, {0, 199, 1, 0, 199}, {200, 7, 0, 200, 7}, {200, 8, 2, -6, -4},
                        {260, 58, 2, 114, 96}, {-1, 50, 0, -1, 50}, {-300, 8, 0, -300, 8}}) {
    // Recognisable values, so a port the mapping must not touch can be seen to be untouched.
    gg_write32(gg::g_curWindowPort, 0, 0x11111111);
    gg_write32(gg::g_currentGrPort, 0, 0x22222222);
    const FarPtr x = scratch(0xC100), y = scratch(0xC102);
    vm_write16(x, static_cast<uint16_t>(c.x));
    vm_write16(y, static_cast<uint16_t>(c.y));
    // Just the low byte of the result is compared, as the mode is a byte.
    EXPECT_EQ(call_(MapLogicalPointToPort, VM_FN(MapLogicalPointToPort), Dword{x}, Dword{y}) & 0xFFu, c.mode)
        << c.x << "," << c.y;
    EXPECT_EQ(static_cast<int16_t>(vm_read16(x)), c.px) << c.x << "," << c.y;
    EXPECT_EQ(static_cast<int16_t>(vm_read16(y)), c.py) << c.x << "," << c.y;
    const FarPtr window = c.mode == 1 ? gg_addr(gg::g_statusWindowPort)
                                      : c.mode == 2 ? gg_addr(gg::g_mapWindowPort) : FarPtr{0x11111111};
    // The status window replaces the window port but leaves the drawing port alone; the map
    // replaces both, and a point in no window neither.
    EXPECT_EQ(gg_read32(gg::g_curWindowPort), window) << c.x << "," << c.y;
    EXPECT_EQ(gg_read32(gg::g_currentGrPort), c.mode == 2 ? gg_addr(gg::g_mapOffscreenPort) : FarPtr{0x22222222})
        << c.x << "," << c.y;
  }
}

TEST_F(MapDrawingTest, WhileADialogIsOpenEveryPointIsItsOwn) {
  const FarPtr dialog = scratch(0xA100), last = scratch(0xA200);
  gg_write32(gg::g_currentDialogPort, 0, dialog);
  gg_write32(gg::g_lastNonMainGrPort, 0, last);
  const FarPtr x = scratch(0xC100), y = scratch(0xC102);
  // Outside city mode y is -3 x 160 / 100 = -4.8, cut towards zero to -4. In city mode the map
  // formula gives x -206 and y -26.
  for (const int16_t city : {0, 1}) {
    gg_write16(gg::g_cityTileDrawMode, 0, static_cast<uint16_t>(city));
    vm_write16(x, 100);
    vm_write16(y, static_cast<uint16_t>(-3));
    EXPECT_EQ(call_(MapLogicalPointToPort, VM_FN(MapLogicalPointToPort), Dword{x}, Dword{y}) & 0xFFu, 3u);
    // x 160 / 100, or the map's formula while the city screen draws squares.
    EXPECT_EQ(static_cast<int16_t>(vm_read16(x)), city ? 2 * (100 - 200) - 6 : 160) << city;
    EXPECT_EQ(static_cast<int16_t>(vm_read16(y)), city ? 2 * (-3 - 8) - 4 : -4) << city;
    EXPECT_EQ(gg_read32(gg::g_curWindowPort), dialog);
    EXPECT_EQ(gg_read32(gg::g_currentGrPort), last);
  }
  // The trace covers the last call and shows no nested SetGrPort, although the drawing port has
  // changed; on the map the same routine does call it.
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"MapLogicalPointToPort>", "MapLogicalPointToPort<"}));
}

TEST_F(MapDrawingTest, FillRectLogicalCoversTwoPixelsAUnitOnTheMapAndScalesElsewhere) {
  const FarPtr map = map_port();
  seen_.clear();
  // EGA 4 is palette index 1.
  call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(210), w(18), w(16), w(16), w(4));
  // Point (210, 18) maps to (2 x 10 - 6, 2 x 10 - 4) = (14, 16), and 16 units of 2 pixels reach to
  // (46, 48).
  EXPECT_EQ(painted(map, 1), (std::vector<int32_t>{14, 16, 46, 48, 32 * 32}));
  // The two leading zeros are the null far pointer, so x is the third word.
  EXPECT_EQ(words(VM_FROM(FillRectLogical), 1, 7), (std::vector<int16_t>{0, 0, 210, 18, 16, 16, 4}));
  EXPECT_EQ(words(VM_FROM(FillRectLogical), 2, 7), (std::vector<int16_t>{0, 0, 14, 16, 16, 16, 4}))
      << "on exit x and y hold the port's pixels";

  const FarPtr status = status_port(64, 32);
  seen_.clear();
  call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(3), w(2), w(10), w(5), w(2));
  // Position and size are treated differently here: (3, 2) stays as it is, while the size is
  // multiplied by 160 / 100, so the box ends at (19, 10).
  EXPECT_EQ(painted(status, 2), (std::vector<int32_t>{3, 2, 19, 10, 16 * 8})) << "10 x 5 units are 16 x 8 pixels";
  EXPECT_EQ(words(VM_FROM(FillRectLogical), 2, 4), (std::vector<int16_t>{0, 0, 3, 2})) << "unchanged in the status window";

  call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(250), w(7), w(4), w(4), w(3));
  // The point (250, 7) is one row above the map's first row, 8. Both ports are checked because
  // either could have been current.
  EXPECT_EQ(painted(map, 6)[4], 0) << "above the map: no window";
  EXPECT_EQ(painted(status, 6)[4], 0);
}

TEST_F(MapDrawingTest, APaletteDeviceStopsAFillFromPastPixelZeroAt511) {
  const FarPtr status = status_port(600, 2);
  // 263 units are 420 pixels: from x 100 the fill would reach 520.
  call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(100), w(0), w(263), w(1), w(1));
  // The cut leaves 511 - 100 = 411 pixels, the last one at x 510. One unit of height is 1.6 and
  // becomes a single row.
  EXPECT_EQ(painted(status, 4), (std::vector<int32_t>{100, 0, 511, 1, 411}));
  // 325 units are 520 pixels from x 0: not cut.
  call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(0), w(1), w(325), w(1), w(2));
  EXPECT_EQ(painted(status, 2), (std::vector<int32_t>{0, 1, 520, 2, 520}));
  // Without a palette nothing is cut.
  gg_write16(gg::g_noPaletteDevice, 0, 1);
  call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(100), w(0), w(263), w(1), w(3));
  // The same fill as the first, now in another colour over row 0, reaches its full 420 pixels.
  EXPECT_EQ(painted(status, 6), (std::vector<int32_t>{100, 0, 520, 1, 420}));
}

TEST_F(MapDrawingTest, MonochromeFillsOfColour15TakeTheWhiteBrush) {
  const FarPtr status = status_port(64, 32);
  // A white brush of a colour of its own, so that its fill shows.
  gg_write16(gg::g_hWhiteBrush, 0, static_cast<uint16_t>(call_(CreateBrushForColorIndex, VM_FN(CreateBrushForColorIndex), w(77))));
  gg_write8(gg::g_monoDrawColor, 0, 3);
  struct Case {
    uint16_t mono, colour;
    uint8_t painted;
  };
  int16_t x = 0;
  // Just the combination of monochrome mode and colour 15 takes the white brush: colour 14 in that
  // mode paints 251, and colour 15 without it paints 255.
  for (const Case& c : {Case{1, 15, 77}, Case{1, 14, 251}, Case{0, 15, 255}}) {
    gg_write16(gg::g_monochromeMode, 0, c.mono);
    call_(FillRectLogical, VM_FN(FillRectLogical), Dword{0}, w(x), w(0), w(5), w(5), w(c.colour));
    EXPECT_EQ(painted(status, c.painted), (std::vector<int32_t>{x, 0, x + 8, 8, 64})) << c.mono << "," << c.colour;
    // Five units are 8 pixels wide, so a step of 10 leaves two pixels between the squares.
    x = static_cast<int16_t>(x + 10);
  }
  gg_write16(gg::g_monochromeMode, 0, 0);
}

TEST_F(MapDrawingTest, AxisAlignedLinesBecomeOneUnitFills) {
  status_port(64, 32);
  struct Case {
    int16_t x1, y1, x2, y2;
    std::vector<int16_t> fill;  // FillRectLogical's x, y, width, height; none when empty
  };
  // A horizontal line starts at its smaller x and includes both ends: from 10 to 5 it is x 5 with
  // width 10 - 5 + 1 = 6. Equal end points give a single unit, and a slanted line makes no fill at
  // all.
  for (const Case& c : {Case{10, 3, 5, 3, {5, 3, 6, 1}}, {1, 1, 2, 2, {}}, {4, 4, 4, 4, {4, 4, 1, 1}},
                        {3, 9, 3, 2, {3, 9, 1, -6}}}) {
    seen_.clear();
    call_(DrawAxisAlignedLine, VM_FN(DrawAxisAlignedLine), Dword{0x14202990}, w(c.x1), w(c.y1), w(c.x2), w(c.y2), w(5));
    const std::vector<int16_t> entry = words(VM_FROM(FillRectLogical), 1, 7);
    if (c.fill.empty()) {
      EXPECT_TRUE(entry.empty()) << c.x1 << "," << c.y1;
      continue;
    }
    ASSERT_EQ(entry.size(), 7u);
    // The fill's first two words repeat the far pointer, so x, y, width and height are words 2 to
    // 5 and the colour is word 6.
    EXPECT_EQ(std::vector<int16_t>(entry.begin() + 2, entry.begin() + 6), c.fill) << c.x1 << "," << c.y1;
    EXPECT_EQ(entry[6], 5);
  }
}

TEST_F(MapDrawingTest, FramesInLogicalUnitsAndInPixels) {
  // The port is 260 wide because a later frame reaches pixel 240, which the default 120 would cut
  // off.
  const FarPtr map = map_port(260);
  seen_.clear();
  // 3 x 2 units on the map: 6 x 4 pixels from (2 x 5 - 6, 2 x 2 - 4) = (4, 0).
  call_(FrameRectLogical, VM_FN(FrameRectLogical), w(205), w(10), w(3), w(2), w(9));
  // A 6 x 4 outline one pixel thick has 2 x 6 + 2 x 2 = 16 pixels.
  EXPECT_EQ(painted(map, 252), (std::vector<int32_t>{4, 0, 10, 4, 16}));
  EXPECT_EQ(words(VM_FROM(FrameRectLogical), 2, 2), (std::vector<int16_t>{4, 0}));
  // In pixels, two thick, wherever the mapping would have put the point.
  call_(FrameRectDoubleDevice, VM_FN(FrameRectDoubleDevice), w(20), w(30), w(10), w(8), w(10));
  // The count is an outer ring of 10 x 8 (20 + 12) and an inner one of 8 x 6 (16 + 8), 56 in all.
  // The point (20, 30) belongs to the status window, yet the frame lands in the map's port: status
  // points do not change the drawing port, and the call before had selected the map's.
  EXPECT_EQ(painted(map, 250), (std::vector<int32_t>{20, 30, 30, 38, 2 * 10 + 2 * 6 + 2 * 8 + 2 * 4}));
  const W16Bitmap& b = w16_gdi_object(port_word(map, kBitmap))->bitmap;
  EXPECT_EQ(b.pixels[32 * b.width + 22], 0) << "the inside stays";
  // A point on the map: the frame stays at the pixels given, the argument words are converted.
  seen_.clear();
  call_(FrameRectDoubleDevice, VM_FN(FrameRectDoubleDevice), w(230), w(40), w(10), w(8), w(12));
  // Pixel (230, 40) is used as given, although the point maps to (54, 60); the mapped values show
  // up just in the argument words checked next.
  EXPECT_EQ(painted(map, 249), (std::vector<int32_t>{230, 40, 240, 48, 2 * 10 + 2 * 6 + 2 * 8 + 2 * 4}));
  EXPECT_EQ(words(VM_FROM(FrameRectDoubleDevice), 2, 2), (std::vector<int16_t>{2 * 30 - 6, 2 * 32 - 4}));
  call_(FrameRectDoubleDevice, VM_FN(FrameRectDoubleDevice), w(-1), w(30), w(10), w(8), w(11));
  EXPECT_EQ(painted(map, 254)[4], 0) << "a point in no window draws nothing";
}

TEST_F(MapDrawingTest, SunkenFrameIsDarkAboveAndLeftLightBelowAndRight) {
  const FarPtr port = status_port(40, 40);
  // Counted before the call so that a pen left undeleted would show as a difference.
  const uint32_t objects = w16_gdi_live_count();
  call_(DrawSunkenFrame3, VM_FN(DrawSunkenFrame3), Dword{rect_at(0xC010, 10, 10, 20, 20)});
  EXPECT_EQ(w16_gdi_live_count(), objects) << "both pens deleted";
  const W16Bitmap& b = w16_gdi_object(port_word(port, kBitmap))->bitmap;
  const auto at = [&](int32_t x, int32_t y) { return b.pixels[y * b.width + x]; };
  // The rectangle covers 10 to 19, so three rings around it put the outermost left column at 7 and
  // the outermost right column at 22. The two colours are sampled there and not fixed in the test.
  const uint8_t dark = at(7, 12), light = at(22, 12);
  EXPECT_NE(dark, 0);
  EXPECT_NE(light, 0);
  EXPECT_NE(dark, light);
  // Ring 0 is the outermost, at 7 and 22; ring 2, at 9 and 20, touches the rectangle.
  for (int32_t ring = 0; ring < 3; ++ring) {
    EXPECT_EQ(at(7 + ring, 15), dark) << ring;
    EXPECT_EQ(at(15, 7 + ring), dark) << ring;
    EXPECT_EQ(at(22 - ring, 15), light) << ring;
    EXPECT_EQ(at(15, 22 - ring), light) << ring;
  }
  EXPECT_EQ(at(10, 10), 0) << "the rectangle itself is not drawn on";
  // One pixel further out than the outermost ring, so a fourth ring would be noticed.
  EXPECT_EQ(at(6, 15), 0);
}

TEST_F(MapDrawingTest, ShapesDrawAtTheMappedPointWithTheTransparentColourAndFlushOnlyWithAWindowRecord) {
  const FarPtr map = map_port();
  // The tile is 4 x 3 in colour 77 with a single pixel of colour 9 at (1, 1): FillTileRect's right
  // and bottom are exclusive, so (1, 1, 2, 2) covers one pixel.
  const auto shape = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(4), w(3), w(0)));
  call_(FillTileRect, VM_FN(FillTileRect), w(shape), w(0), w(0), w(4), w(3), w(77));
  call_(FillTileRect, VM_FN(FillTileRect), w(shape), w(1), w(1), w(2), w(2), w(9));
  gg_write8(gg::g_shapeTransparentColor, 0, 9);
  seen_.clear();
  call_(DrawShapeAndFlush, VM_FN(DrawShapeAndFlush), Dword{0}, w(220), w(30), w(shape));
  // Point (220, 30) maps to (2 x 20 - 6, 2 x 22 - 4) = (34, 40). Of the 12 pixels, 11 are painted.
  EXPECT_EQ(painted(map, 77), (std::vector<int32_t>{34, 40, 38, 43, 11})) << "the key pixel left out";
  EXPECT_EQ(words(VM_FROM(DrawShapeAndFlush), 2, 4), (std::vector<int16_t>{0, 0, 34, 40}));
  // DrawTile gets the port as low and high word, then the mapped point, and last the transparent
  // colour.
  EXPECT_EQ(words(VM_FROM(DrawTile), 1, 6), (std::vector<int16_t>{static_cast<int16_t>(shape),
                                                                   static_cast<int16_t>(map & 0xFFFF),
                                                                   static_cast<int16_t>(map >> 16), 34, 40, 9}));
  // Counts entries into CopyPortToWindow during the latest call, since each call_ starts a new
  // trace.
  const auto copies = [&] {
    const std::vector<std::string> t = call_.trace();
    return std::count(t.begin(), t.end(), "CopyPortToWindow>");
  };
  EXPECT_EQ(copies(), 0) << "no copy while g_autoFlushToWindow is 0";
  // The flag alone is not enough: g_hMapWindowData must also hold a handle, which the next call
  // still lacks.
  gg_write16(gg::g_autoFlushToWindow, 0, 1);
  call_(DrawShapeAndFlush, VM_FN(DrawShapeAndFlush), Dword{0}, w(220), w(30), w(shape));
  EXPECT_EQ(copies(), 0) << "a window without a data record is not flushed";
  // The map window's record: its client rectangle at bytes 4 to 11.
  const uint16_t data = GlobalAlloc(0x42, 32);
  const FarPtr record = GlobalLock(data);
  for (uint32_t i = 0; const int16_t v : {0, 0, 36, 100}) vm_write16(vm_far_add(record, 4 + 2 * i++), static_cast<uint16_t>(v));
  GlobalUnlock(data);
  // From here both conditions for a flush hold.
  gg_write16(gg::g_hMapWindowData, 0, data);
  seen_.clear();
  call_(DrawShapeAndFlush, VM_FN(DrawShapeAndFlush), Dword{0}, w(220), w(30), w(shape));
  EXPECT_EQ(copies(), 1);
  seen_.clear();
  call_(FlushSquareToWindow, VM_FN(FlushSquareToWindow), w(220), w(30));
  // The mapping selects the drawing port before the copy starts, so the copy depends on that call
  // having come first.
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"FlushSquareToWindow>", "MapLogicalPointToPort>", "SetGrPort>",
                                                      "SetGrPort<", "MapLogicalPointToPort<", "CopyPortToWindow>",
                                                      "CopyPortToWindow<", "FlushSquareToWindow<"}));
  EXPECT_EQ(words(VM_FROM(FlushSquareToWindow), 2, 2), (std::vector<int16_t>{34, 40}));
  EXPECT_FALSE(GlobalUnlock(data)) << "the record is unlocked";
}

TEST_F(MapDrawingTest, PictureTilesAreCutAtDoubleSize) {
  const FarPtr picture = gg_addr(gg::g_picturePort);
  call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{picture}, Dword{rect_at(0xC000, 0, 0, 64, 360)}, w(0), Dword{0});
  // Each pixel holds x + y modulo 256, so its value tells whether a tile was cut from the right
  // place.
  give_pixels(picture, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x + y); });
  seen_.clear();
  // The cut starts at twice the given point: (16, 161) becomes pixel (32, 322), and 15 x 15
  // becomes 30 x 30.
  const auto t = static_cast<uint16_t>(
      call_(ExtractPictureTile2x, VM_FN(ExtractPictureTile2x), w(0), w(16), w(161), w(15), w(15)));
  ASSERT_NE(t, 0u);
  const FarPtr p = GlobalLock(t);
  // A tile begins with its width and height as two words; the pixels follow from byte 4, row by
  // row.
  EXPECT_EQ(vm_read16(p), 30u);
  EXPECT_EQ(vm_read16(vm_far_add(p, 2)), 30u);
  EXPECT_EQ(vm_read8(vm_far_add(p, 4)), static_cast<uint8_t>(32 + 322));
  // The last pixel, row 29 and column 29, comes from (32 + 29, 322 + 29) = (61, 351), whose value
  // is 412 - 256 = 156.
  EXPECT_EQ(vm_read8(vm_far_add(p, 4 + 29 * 30 + 29)), static_cast<uint8_t>(61 + 351)) << "to (62, 352) exclusive";
  GlobalUnlock(t);
  EXPECT_EQ(words(VM_FROM(ExtractPictureTile2x), 2, 5), (std::vector<int16_t>{0, 16, 161, 30, 30}))
      << "width and height doubled in place";
}

TEST_F(MapDrawingTest, ScaleFontsAndUpperCase) {
  // The scale is v x 160 / 100, cut towards zero: -1 gives -1.6 and so -1, and 3 gives 4.8 and so
  // 4. The last two are the largest and smallest inputs whose result fits 16 bits: 20479 gives
  // 32766 and -20480 exactly -32768.
  for (const auto& [v, scaled] : {std::pair<int16_t, int16_t>{-1, -1}, {3, 4}, {320, 512}, {200, 320}, {20479, 32766},
                                  {-20480, -32768}}) {
    EXPECT_EQ(static_cast<int16_t>(call_(ScaleLogicalX, VM_FN(ScaleLogicalX), w(v))), scaled) << v;
    EXPECT_EQ(static_cast<int16_t>(call_(ScaleLogicalY, VM_FN(ScaleLogicalY), w(v))), scaled) << v;
  }
  // 20480 would give 32768, one more than a signed 16-bit quotient can hold, so the division
  // faults and no wrapped number is returned.
  const CapturedFault f = capture_fault([&] { call_(ScaleLogicalX, VM_FN(ScaleLogicalX), w(20480)); });
  EXPECT_EQ(f.kind, kVmFaultDivide);

  // SetQorFont writes the line height into the current port, so one must be open before the loop.
  const FarPtr port = status_port(16, 16);
  struct Font {
    int16_t kind, index, height;
  };
  for (const Font& c : {Font{1, 15, 12}, {8, 17, 18}, {4, 19, 30}, {5, 18, 24}, {213, 16, 14}, {200, 0, 14},
                        {206, 6, 14}, {208, 7, 14}, {212, 11, 14}, {214, 12, 14}, {215, 13, 14}, {333, 20, 36}}) {
    call_(SetQorFont, VM_FN(SetQorFont), w(c.kind));
    EXPECT_EQ(gg_read16(gg::g_currentFontIndex), c.index) << c.kind;
    // The height is kept in two places, byte 18 of the port g_graf points to and word 40 of the
    // graphics port, and both have to agree.
    EXPECT_EQ(vm_read16(vm_far_add(gg_read32(gg::g_graf), 18)), static_cast<uint16_t>(c.height)) << c.kind;
    EXPECT_EQ(port_word(port, 40), static_cast<uint16_t>(c.height)) << c.kind;
  }
  // Unknown kinds leave everything alone, so index 20 and height 36 from the table's last row,
  // kind 333, must survive each of them.
  for (const int16_t kind : {9, 0, 199, 216, -1}) {
    call_(SetQorFont, VM_FN(SetQorFont), w(kind));
    EXPECT_EQ(gg_read16(gg::g_currentFontIndex), 20u) << kind << " changes nothing";
    EXPECT_EQ(port_word(port, 40), 36u) << kind;
  }

  const FarPtr empty = scratch(0xC200), text = scratch(0xC210);
  // The string ends at its first byte, and the x behind the zero shows whether the loop tests for
  // the end before it converts.
  vm_write_bytes(empty, "\0x", 2);
  EXPECT_EQ(call_(StrUpper, VM_FN(StrUpper), Dword{empty}), empty);
  EXPECT_EQ(vm_read8(vm_far_add(empty, 1)), static_cast<uint32_t>('x')) << "nothing past the end";
  // The text holds 'a' and 'z', both ends of the range to convert, plus a digit, a space and a
  // capital that must stay; the q after the zero marks where conversion has to stop.
  vm_write_bytes(text, "abz1 Q\0q", 8);
  EXPECT_EQ(call_(StrUpper, VM_FN(StrUpper), Dword{text}), text);
  EXPECT_EQ(read_text(text), "ABZ1 Q");
  EXPECT_EQ(vm_read8(vm_far_add(text, 7)), static_cast<uint32_t>('q'));
}

}  // namespace
