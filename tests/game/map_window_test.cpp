// The main map window: its placement, metrics and origin, the procedure's table, the full,
// revealing and partial redraws with the city labels, scrolling, the move cursor, the navigation
// keys and the palette routines, and a picture of the window over the synthetic world.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/gr/gr_ports.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_window.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_active_loop.h"
#include "game/units/units_standins.h"
#include "golden_port.h"
#include "gr_fixture.h"
#include "machine/runtime/rt_dgroup.h"
#include "present/probe_tables.h"
#include "support/fnt_writer.h"
#include "support/game_rules.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_scroll.h"
#include "w16/user/w16_user_defs.h"

namespace {

using namespace gr_port;

constexpr uint32_t kLabelFont = 17;  // SetQorFont 8 chooses game font 17
// Byte offsets into emulated memory: the client rectangle and the shown byte in the window's data
// record, and the client rectangle in a port. The record and the port each hold their own copy of
// that rectangle, so client() has to write both.
constexpr uint32_t kDataClient = 4, kDataShown = 44, kPortClient = 10;

// A negative site, or one without a label, gives an empty string, so a call that is not watched
// simply fails the comparison and the table is not read out of range.
std::string site_label(int16_t site) {
  return site >= 0 && kProbeCallSites[site].label != nullptr ? kProbeCallSites[site].label : "";
}

// Gives each test a freshly opened map window over a uniform world that player 1 sees, and records
// the game calls made while the test acts. Helpers set sizes and origins directly in memory, so a
// test can start from states the window procedure would not itself leave behind.
class MapWindowTest : public GrTest {
 protected:
  struct Call {
    // Six words are copied for each call, however many arguments the callee takes, so a test may
    // read only those that its callee really has. A far pointer takes two words, offset first and
    // selector second.
    uint32_t callee;
    int16_t site;
    std::vector<int16_t> words;
    std::vector<int16_t> clip;  // DrawCityLabels' rectangle
  };

  // The order matters: stale far code is cleared before the window class registers its procedure,
  // the class exists before the window is opened, and the listener comes last, so that calls made
  // by the opening are not in calls_.
  void SetUp() override {
    GrTest::SetUp();
    GameRules::install_terrain_pieces();
    game_palette();
    FntDesc font;
    font.face = "Labels";
    font.pixel_height = 9;
    font.ascent = 8;
    font.average_width = font.maximum_width = 6;
    // Only the capitals A to Z get glyphs, so the city names in these tests keep to them. Each
    // glyph is the same block, 6 wide and 7 high, hollow in its fourth row, which makes labels
    // easy to see in a picture.
    for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
      std::vector<std::string> ink(7, "######");
      ink[3] = "#    #";
      font.glyphs.push_back({static_cast<uint8_t>(c), FntGlyph{6, ink}});
    }
    gg_write16(gg::g_qorFonts, kLabelFont, make_font(font));
    world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '5')));
    world().alive(0xFF);
    world().human(1);
    world().see_all(1);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    vm_write16(vm_far_add(gg_addr(gg::g_screenPort), 16), 1);
    gg_write32(gg::g_currentGrPort, 0, 0);
    gg_set_word(gg::g_mapViewerQorMask, 1u << 1);
    vm_reset_far_code();  // what an earlier suite may have left registered
    gg_write32(gg::g_lpszMainWndClass, 0, register_map_window_class());
    gg_set_word(gg::g_cxFrame, 4);
    gg_set_word(gg::g_hEraseBrush, GetStockObject(4));
    gg_set_word(gg::g_hMapWindowData, 0);
    call_(WdwMapOpen, VM_FN(WdwMapOpen));
    ASSERT_NE(window(), 0);
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &MapWindowTest::on_call, this}), 0);
  }
  void TearDown() override {
    vm_reset_far_code();
    GrTest::TearDown();
  }
  static void on_call(void* context, const CallEvent& e) {
    // One phase is kept, so a call appears once in the record. The arguments are still on the
    // emulated stack at this point and are read from there.
    if (e.phase != 1) return;
    Call c{e.callee, e.site, {}, {}};
    for (uint32_t i = 0; i < 6; ++i) c.words.push_back(s16(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))));
    // The rectangle is passed by far pointer, so its contents are copied now; the caller may reuse
    // that memory before the test looks at the record.
    if (e.callee == VM_FROM(DrawCityLabels))
      c.clip = rect(vm_far(static_cast<uint16_t>(c.words[1]), static_cast<uint16_t>(c.words[0])));
    static_cast<MapWindowTest*>(context)->calls_.push_back(c);
  }
  std::vector<Call> calls_of(uint32_t callee) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.callee == callee) out.push_back(c);
    return out;
  }

  // Builds the colour block the palette routines work on: a 4-byte header, then 236 entries of 4
  // bytes for screen colours 10 to 245. The same colours go into the screen palette so that both
  // agree. Colour 10, for example, is 0x30A050 + 10 * 0x030201 = 0x4EB45A, stored in entry 0 as
  // the bytes 5A, B4, 4E.
  static void game_palette() {
    const uint16_t block = GlobalAlloc(0x42, 4 + 4 * 236);
    const FarPtr p = GlobalLock(block);
    for (uint32_t i = 10; i < 246; ++i) {
      const uint32_t c = i < 40 ? 0x30A050 + i * 0x030201 : (i * 0x010305) & 0xFFFFFF;
      for (uint32_t k = 0; k < 3; ++k) {
        vm_write8(vm_far_add(p, 4 + 4 * (i - 10) + k), static_cast<uint8_t>(c >> (8 * k)));
        w16_screen_palette()[3 * i + k] = static_cast<uint8_t>(c >> (8 * k));
      }
    }
    GlobalUnlock(block);
    gg_write16(gg::g_hGodLogPalette, 0, block);
  }

  static uint16_t window() { return static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort))); }
  static FarPtr map_port() { return gg_addr(gg::g_mapWindowPort); }
  static FarPtr offscreen() { return gg_addr(gg::g_mapOffscreenPort); }
  // The block stays locked after this returns, so a caller pairs it with GlobalUnlock on the same
  // handle.
  static FarPtr data() { return GlobalLock(gg_word(gg::g_hMapWindowData)); }
  // Writes consecutive 16-bit words, so four values make a rectangle in the order left, top,
  // right, bottom.
  static void put(FarPtr p, std::vector<int16_t> v) {
    for (uint32_t i = 0; i < v.size(); ++i) vm_write16(vm_far_add(p, 2 * i), static_cast<uint16_t>(v[i]));
  }

  // The client area as the map takes it: the port's and the record's rectangle, the off-screen
  // port opened again at that size, the metrics.
  void client(int16_t width, int16_t height) {
    // The size is written straight into memory and no size message is sent, so the real window
    // keeps the frame it was created with.
    put(vm_far_add(map_port(), kPortClient), {0, 0, width, height});
    put(vm_far_add(data(), kDataClient), {0, 0, width, height});
    GlobalUnlock(gg_word(gg::g_hMapWindowData));
    // The off-screen port is closed before it is opened again, since its bitmap has the old size.
    // The metrics come last, when both rectangles already hold the new size.
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{offscreen()});
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{offscreen()}, Dword{rect_at(0xC200, 0, 0, width, height)}, w(0),
          Dword{0});
    call_(UpdateMapViewMetrics, VM_FN(UpdateMapViewMetrics), w(gg_word(gg::g_hMapWindowData)));
  }
  // Sets the origin without going through SetMapViewOrigin, so nothing is wrapped or limited.
  // Tests use this to start from rows above the map, such as -3.
  void view(int16_t left, int16_t top) {
    gg_set_word(gg::g_mapViewLeft, static_cast<uint16_t>(left));
    gg_set_word(gg::g_mapViewTop, static_cast<uint16_t>(top));
  }
  // A host exit raised inside the emulated call is turned into a test failure carrying the last
  // report, and 0 is returned, so the remaining checks of the test still run.
  uint32_t proc(uint16_t msg, uint16_t wparam, uint32_t lparam) {
    try {
      return call_(WdwMapProc, VM_FN(WdwMapProc), w(window()), w(msg), w(wparam), Dword{lparam});
    } catch (const HostExit&) {
      ADD_FAILURE() << "message " << msg << ": " << (host_.reports.empty() ? "" : host_.reports.back());
      return 0;
    }
  }
  void redraw(uint16_t mode) {
    // Clearing first means that squares_drawn() and calls_of() afterwards describe this redraw
    // alone. Mode 0 is the full redraw and mode 1 the revealing one.
    calls_.clear();
    call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{map_port()}, w(mode));
  }
  // The map squares drawn, in order.
  std::vector<std::pair<int16_t, int16_t>> squares_drawn() const {
    std::vector<std::pair<int16_t, int16_t>> out;
    for (const Call& c : calls_of(VM_FROM(RedrawMapSquare))) out.emplace_back(c.words[0], c.words[1]);
    return out;
  }
  // The state of the runtime's random generator in the data segment. Comparing it before and after
  // a call shows exactly how many numbers were drawn.
  static uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }
  static void set_seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  // Writes the whole word for player 1, at five words per player, so any other advance held in
  // that word is cleared along with bit 8.
  static void knows_advance_8(bool yes) { gg_write16(gg::g_qorKnownAdvances, 1 * 5, yes ? 1u << 8 : 0); }
  // Founds a city of player 1, marks its square as known to that player, and stores the name with
  // its closing zero. Labels need both the city and the known square.
  void city(uint16_t slot, int16_t x, int16_t y, const std::string& name) {
    world().city(slot, static_cast<uint16_t>(x), static_cast<uint16_t>(y), 1);
    world().known(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0x01);
    vm_write_bytes(gg_addr(gg::g_cityNames, slot), name.c_str(), static_cast<uint32_t>(name.size() + 1));
  }
  std::vector<uint16_t> labels() const {
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < gg_word(gg::g_cityLabelCount); ++i) out.push_back(gg_read16(gg::g_cityLabelCityIds, i));
    return out;
  }

  // Grows with each recorded call. Tests clear it just before the action they measure.
  std::vector<Call> calls_;
};

// A saved rectangle of at least 160 x 160 is used as it stands. One narrower or lower never
// reaches the game's own fallback beside the tool windows: w16's check of the stored positions,
// made as the window is created, puts its default (165, 0 to the screen's corner) there first.
TEST_F(MapWindowTest, PlacementFollowsThePreferences) {
  struct Case {
    std::vector<int16_t> saved, placed;
  };
  // The cases sit on both sides of the limit: 169 - 10 = 159 is one pixel too narrow, 170 - 10 by
  // 180 - 20 is exactly 160 x 160 and is kept, and 179 - 20 = 159 is one pixel too low.
  for (const Case& c : {Case{{0, 0, 0, 0}, {165, 0, 640, 480}}, Case{{10, 20, 169, 320}, {165, 0, 640, 480}},
                        Case{{10, 20, 170, 180}, {10, 20, 170, 180}}, Case{{10, 20, 410, 179}, {165, 0, 640, 480}},
                        Case{{200, 10, 600, 400}, {200, 10, 600, 400}}}) {
    // The window opened by SetUp, or by the previous case, has to go first, and the data handle is
    // zeroed so that opening builds a new record from the preferences just written.
    DestroyWindow(window());
    put(gg_addr(gg::g_preferences), c.saved);
    gg_set_word(gg::g_hMapWindowData, 0);
    call_(WdwMapOpen, VM_FN(WdwMapOpen));
    const FarPtr d = data();
    EXPECT_EQ(rect(vm_far_add(d, 20)), c.placed) << c.saved[2] - c.saved[0];
    EXPECT_EQ(vm_read16(d), 1u);
    EXPECT_EQ(vm_read8(vm_far_add(d, kDataShown)), 1u);
    EXPECT_EQ(rect(vm_far_add(d, 12)), (std::vector<int16_t>{450, 350, 0x7FFF, 0x7FFF}));
    GlobalUnlock(gg_word(gg::g_hMapWindowData));
  }
}

TEST_F(MapWindowTest, MetricsCountWholeSquares) {
  struct Case {
    int16_t width, height, cols, rows;
  };
  // A square is 32 pixels and a part square is not counted: 650 / 32 gives 20 with 10 pixels over,
  // 31 pixels hold no whole column, and 33 hold one row.
  for (const Case& c : {Case{640, 480, 20, 15}, Case{650, 490, 20, 15}, Case{31, 33, 0, 1}}) {
    client(c.width, c.height);
    EXPECT_EQ(gg_word(gg::g_mapViewCols), c.cols) << c.width;
    EXPECT_EQ(gg_word(gg::g_mapViewRows), c.rows) << c.height;
    EXPECT_EQ(rect(gg_addr(gg::g_mapClientBounds)), (std::vector<int16_t>{0, 0, c.width, c.height}));
  }
}

TEST_F(MapWindowTest, OriginWrapsColumnsAndLimitsRows) {
  struct Case {
    int16_t x, y;
    bool advance;
    int16_t height, left, top, scroll_y;
  };
  // Columns wrap modulo 80, so -1 and 159 both give 79. Rows are limited instead: with 15 rows and
  // without the advance, the top stays between -25 and 75. With the advance the view stays on the
  // map: 50 rows are 1600 pixels, 1600 - 470 = 1130, and that is row 35 plus a scroll of 10
  // pixels.
  for (const Case& c : {Case{-1, 10, false, 480, 79, 10, 0}, Case{80, 10, false, 480, 0, 10, 0},
                        Case{159, 10, false, 480, 79, 10, 0}, Case{5, -40, false, 480, 5, -25, 0},
                        Case{5, 90, false, 480, 5, 75, 0}, Case{5, 40, true, 470, 5, 35, 10},
                        Case{5, -3, true, 470, 5, 0, 0}}) {
    knows_advance_8(c.advance);
    // Cleared for each case, since the limited case leaves 10 here and the following one expects
    // 0.
    gg_set_word(gg::g_mapScrollY, 0);
    client(640, c.height);
    call_(SetMapViewOrigin, VM_FN(SetMapViewOrigin), w(c.x), w(c.y));
    EXPECT_EQ(s16(gg_word(gg::g_mapViewLeft)), c.left) << c.x << ", " << c.y;
    EXPECT_EQ(s16(gg_word(gg::g_mapViewTop)), c.top) << c.x << ", " << c.y;
    EXPECT_EQ(s16(gg_word(gg::g_mapScrollY)), c.scroll_y) << c.x << ", " << c.y;
    if (c.advance) {
      const FarPtr low = scratch(0xC300), high = scratch(0xC302);
      GetScrollRange(window(), 1, low, high);
      // The scroll bar counts pixels, and its upper end is the map's height less the client
      // height, 1600 - 470.
      EXPECT_EQ(s16(vm_read16(high)), 1130);
      const int16_t position = SetScrollPos(window(), 1, 0, 0);  // the position it had
      EXPECT_EQ(position, c.top * 32 + c.scroll_y);
    }
  }
}

TEST_F(MapWindowTest, TheProcedureRecordsInputAndReleasedThumbsMoveTheView) {
  client(640, 480);
  struct Thumb {
    uint16_t msg, pos;
    int16_t left, top;
  };
  // Code 4 is the released thumb, and its position is in pixels. Horizontally the view starts 30
  // columns before the thumb's square: 1280 / 32 = 40 gives 10, while 0 gives -30, which wraps to
  // 50. Vertically the square is the new top itself: 800 / 32 = 25.
  for (const Thumb& t : {Thumb{kWmHScroll, 1280, 10, 20}, Thumb{kWmHScroll, 0, 50, 20}, Thumb{kWmHScroll, 2560, 50, 20},
                         Thumb{kWmVScroll, 800, 10, 25}}) {
    // Both axes are set again for each case, so the check also shows that a thumb leaves the other
    // axis alone.
    view(10, 20);
    proc(t.msg, 4, t.pos);
    EXPECT_EQ(s16(gg_word(gg::g_mapViewLeft)), t.left) << t.pos;
    EXPECT_EQ(s16(gg_word(gg::g_mapViewTop)), t.top) << t.pos;
  }

  // Locked by the city screen: the size waits, closing is ignored.
  gg_set_word(gg::g_mapWindowLocked, 1);
  gg_set_word(gg::g_mapResizePending, 0);
  // The low word is the width and the high word the height: 0x140 by 0xC8 is 320 x 200. The locked
  // window must store this message whole, so that it can be carried out later.
  EXPECT_EQ(proc(kWmSize, 0, 0x00C80140), 0u);
  EXPECT_EQ(gg_word(gg::g_mapResizePending), 1);
  const FarPtr deferred = gg_addr(gg::g_deferredMapSizeMsg);
  // The stored message is laid out as window, message, wParam and lParam, which puts the last at
  // byte 6.
  EXPECT_EQ(vm_read16(deferred), window());
  EXPECT_EQ(vm_read16(vm_far_add(deferred, 2)), kWmSize);
  EXPECT_EQ(vm_read32(vm_far_add(deferred, 6)), 0x00C80140u);
  EXPECT_EQ(rect(vm_far_add(map_port(), kPortClient)), (std::vector<int16_t>{0, 0, 640, 480})) << "nothing resized";
  gg_set_word(gg::g_pendingCommand, 0);
  EXPECT_EQ(proc(kWmClose, 0, 0), 0u);
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 0);
  gg_set_word(gg::g_mapWindowLocked, 0);

  // Closing asks the quit command; the window stays.
  proc(kWmClose, 0, 0);
  EXPECT_EQ(gg_word(gg::g_pendingCommandId), 115);
  EXPECT_NE(w16_window_record(window()), nullptr);

  // Colours: a dialog gets the grey brush, a button nothing.
  gg_set_word(gg::g_hGrayBrush, 0x1234);
  // The high word of lParam tells the kind of control, 4 for a dialog and 3 for a button.
  EXPECT_EQ(proc(kWmCtlColor, GetDC(window()), 0x00040000), 0x1234u);
  EXPECT_EQ(proc(kWmCtlColor, GetDC(window()), 0x00030000), 0u);

  // A press while the move cursor shows a direction queues it and restores the normal cursor.
  gg_write16(gg::g_keyQueueCount, 0, 0);
  gg_set_word(gg::g_mouseDirectionKey, 3);
  // The last mouse position equals the position of the press below, x 0x60 and y 0x50, so the
  // press counts as made where the cursor was shown.
  gg_write32(gg::g_lastMouseLParam, 0, 0x00500060);
  gg_set_word(gg::g_mouseAnyButtonDown, 0);
  gg_write8(gg::g_cursorSetFlag, 0, 0);
  // This press also clears the direction, so the button cases further down take the ordinary path
  // and are recorded as clicks.
  proc(kWmLButtonDown, 1, 0x00500060);
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 1);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), 3);
  EXPECT_EQ(gg_word(gg::g_mouseDirectionKey), 0);
  EXPECT_EQ(gg_read16(gg::g_moveClickPos, 0), 0x60);
  EXPECT_EQ(gg_read16(gg::g_moveClickPos, 1), 0x50);
  EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), 0) << "not recorded as a click";

  // Buttons: left and right set the any-button flag, the middle one does not.
  struct Button {
    uint16_t msg;
    const GameGlobal* flag;
    uint16_t flag_value, any;
  };
  // Starting from 7, a value that no button writes, shows that the middle button leaves the flag
  // alone and does not merely set or clear it.
  gg_set_word(gg::g_mouseAnyButtonDown, 7);
  // The order of the cases matters, since the flag carries over: left down sets it, left up clears
  // it, right down sets it again, middle up must keep that 1, and right up clears it.
  for (const Button& b : {Button{kWmMButtonDown, &gg::g_middleButtonDown, 1, 7}, Button{kWmLButtonDown, &gg::g_mouseButtonDown, 1, 1},
                          Button{kWmLButtonUp, &gg::g_mouseButtonDown, 0, 0}, Button{kWmRButtonDown, &gg::g_rightButtonDown, 1, 1},
                          Button{kWmMButtonUp, &gg::g_middleButtonDown, 0, 1}, Button{kWmRButtonUp, &gg::g_rightButtonDown, 0, 0}}) {
    proc(b.msg, 0, 0x00210012);
    EXPECT_EQ(gg_word(*b.flag), b.flag_value) << b.msg;
    EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), b.any) << b.msg;
    EXPECT_EQ(gg_word(gg::g_mouseX), 0x12) << b.msg;
    EXPECT_EQ(gg_word(gg::g_mouseY), 0x21) << b.msg;
  }

  // A command waits for the pumps; characters go through the navigation table into the queue.
  proc(kW16WmCommand, 301, 0x55);
  EXPECT_EQ(gg_word(gg::g_pendingCommand), 1);
  EXPECT_EQ(gg_word(gg::g_pendingCommandId), 301);
  gg_write16(gg::g_keyQueueCount, 0, 0);
  // Code 0x26 is the up arrow in the navigation table, so the digit 8 is queued in place of the
  // character that came in.
  proc(kWmChar, 0x26, 0);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), '8');
  proc(kWmActivateApp, 0, 0);
  EXPECT_EQ(gg_word(gg::g_appInactive), 1);
  proc(kWmActivateApp, 1, 0);
  EXPECT_EQ(gg_word(gg::g_appInactive), 0);
}

TEST_F(MapWindowTest, TheVisibleRangeCoversEveryPartSquare) {
  struct Case {
    int16_t width, height, scroll_x, scroll_y;
    std::vector<int16_t> range;
  };
  view(70, 10);
  // The far ends are exclusive and round up after the scroll offset is added: 640 / 32 is 20
  // columns, while 641, or 640 scrolled by 5, needs 21. They are not wrapped, so a view from
  // column 70 ends at 90 or 91.
  for (const Case& c : {Case{640, 480, 0, 0, {70, 10, 90, 25}}, Case{650, 490, 0, 0, {70, 10, 91, 26}},
                        Case{640, 480, 5, 7, {70, 10, 91, 26}}, Case{641, 481, 0, 0, {70, 10, 91, 26}}}) {
    client(c.width, c.height);
    gg_set_word(gg::g_mapScrollX, static_cast<uint16_t>(c.scroll_x));
    gg_set_word(gg::g_mapScrollY, static_cast<uint16_t>(c.scroll_y));
    const FarPtr p = scratch(0xC300);
    // The four results are written to adjacent words in the order left, top, right, bottom, so
    // they can be read back as one rectangle.
    call_(GetVisibleTileRange, VM_FN(GetVisibleTileRange), Dword{offscreen()}, Dword{p}, Dword{vm_far_add(p, 2)},
          Dword{vm_far_add(p, 4)}, Dword{vm_far_add(p, 6)});
    EXPECT_EQ(rect(p), c.range) << c.width;
  }
  gg_set_word(gg::g_mapScrollX, 0);
  gg_set_word(gg::g_mapScrollY, 0);
  client(640, 480);
  redraw(0);
  std::set<int16_t> columns;
  for (const auto& [x, y] : squares_drawn()) columns.insert(x);
  std::set<int16_t> expected;
  for (int16_t x = 70; x < 80; ++x) expected.insert(x);
  for (int16_t x = 0; x < 10; ++x) expected.insert(x);
  EXPECT_EQ(columns, expected) << "view columns 80 to 89 are map columns 0 to 9";
  // 20 columns by 15 rows, each square drawn once. The set of columns alone would not show a
  // square drawn twice.
  EXPECT_EQ(squares_drawn().size(), 300u);
  for (const Call& c : calls_of(VM_FROM(RedrawMapSquare))) EXPECT_EQ(site_label(c.site), "RedrawMapSquare@1208:1C5F");
  uint32_t labels = 0;
  for (const Call& c : calls_of(VM_FROM(DrawCityLabels))) labels += site_label(c.site) == "DrawCityLabels@1208:1CA8";
  EXPECT_EQ(labels, 1u) << "the full redraw's labels are its watched call";
}

TEST_F(MapWindowTest, AViewAboveTheMapIsBlackAndItsLabelsFollowTheView) {
  client(640, 480);
  city(0, 12, 0, "AB");
  view(10, -3);
  for (const uint16_t mode : {uint16_t{0}, uint16_t{1}}) {
    const W16Bitmap& b = w16_gdi_object(port_word(offscreen(), kBitmap))->bitmap;
    // Filled with a colour other than black first, so the rows above the map can read as 0 only if
    // the redraw itself painted them.
    std::fill(b.pixels, b.pixels + b.width * b.height, uint8_t{200});
    redraw(mode);
    for (int32_t y : {0, 50, 95}) EXPECT_EQ(bitmap_pixel(offscreen(), 100, y), 0) << mode << " row " << y;
    // Three rows above the map are 3 * 32 = 96 pixels, so row 96 is the first that belongs to a
    // map square.
    EXPECT_NE(bitmap_pixel(offscreen(), 100, 96), 0) << mode;
    ASSERT_EQ(gg_word(gg::g_cityLabelCount), 1) << mode;
    // The city's place in the window follows from the origin: (0 + 3) * 32 = 96 down and (12 - 10)
    // * 32 = 64 across.
    EXPECT_EQ(s16(gg_read16(gg::g_cityLabelY, 0)), 96);
    EXPECT_EQ(s16(gg_read16(gg::g_cityLabelX, 0)), 64);
    EXPECT_EQ(gg_word(gg::g_autoFlushToWindow), 1);
  }
}

// An independent model of the reveal: n indices shuffled by 2n draws of the runtime's generator,
// then visited from the last.
std::vector<uint16_t> model_reveal_order(uint32_t* seed, uint16_t n) {
  // Advances the caller's seed and scales its 15-bit draw to 0 up to m - 1. From seed 1 the state
  // becomes 0x015A4E36, the draw is 0x015A = 346, and for 15 squares 346 * 15 >> 15 gives index 0.
  // The product fits 32 signed bits for any 16-bit m.
  const auto below = [&](uint16_t m) {
    *seed = *seed * 0x015A4E35u + 1u;
    return static_cast<uint16_t>((static_cast<int32_t>(m) * static_cast<int32_t>((*seed >> 16) & 0x7FFF)) >> 15);
  };
  std::vector<uint16_t> order(n);
  for (uint16_t i = 0; i < n; ++i) order[i] = i;
  // Two numbers are used up even when both name the same index and the swap changes nothing, so n
  // squares cost exactly 2n draws and n = 0 costs none.
  for (uint16_t k = 0; k < n; ++k) {
    const uint16_t a = below(n), b = below(n);
    std::swap(order[a], order[b]);
  }
  // The squares are visited from the end of the shuffled list, so reversing it gives the order in
  // which they appear.
  std::reverse(order.begin(), order.end());
  return order;
}

TEST_F(MapWindowTest, TheRevealDrawsTwoNumbersPerSquareAndShowsOnlyKnownSquares) {
  client(160, 96);  // 5 x 3 squares
  // The five columns are 78, 79, 0, 1 and 2, so the reveal crosses the seam of the map. The two
  // squares made unknown lie on either side of it, in row 11.
  view(78, 10);
  for (int16_t x : {78, 0}) gg_write8(gg::g_tileVisibility, static_cast<uint32_t>(x * 50 + 11), 0);
  for (const uint32_t start : {1u, 0x12345678u}) {
    set_seed(start);
    redraw(1);
    uint32_t model = start;
    const std::vector<uint16_t> order = model_reveal_order(&model, 15);
    // The model has advanced its own copy of the seed, so equal states prove the number of draws
    // as well as their formula.
    EXPECT_EQ(seed(), model) << "30 draws";
    std::vector<std::pair<int16_t, int16_t>> expected;
    for (const uint16_t v : order) {
      // An index counts along the rows of the view: 7 is column 78 + 2 = 80, wrapped to 0, in row
      // 10 + 1 = 11, which is one of the unknown squares. They still take their place in the order
      // but are not drawn, so 13 squares remain.
      const int16_t x = static_cast<int16_t>((78 + v % 5) % 80), y = static_cast<int16_t>(10 + v / 5);
      if (y == 11 && (x == 78 || x == 0)) continue;
      expected.emplace_back(x, y);
    }
    EXPECT_EQ(squares_drawn(), expected) << start;
    int32_t blacked = 0;
    for (const Call& c : calls_of(VM_FROM(DrawCityLabels))) blacked += site_label(c.site) == "DrawCityLabels@1208:1B66";
    EXPECT_EQ(blacked, 2) << "each unknown square blacked with its labels";
  }
  // No width: no draw, no square, no message.
  client(0, 96);
  set_seed(5);
  redraw(1);
  EXPECT_EQ(seed(), 5u);
  EXPECT_TRUE(squares_drawn().empty());
  EXPECT_TRUE(error_texts().empty());
}

TEST_F(MapWindowTest, ARevealWithoutMemoryForItsOrderSaysSoAndDrawsNothing) {
  client(160, 96);
  view(10, 10);
  const std::string text = "!No memory for the reveal";
  // The message is given a known text at the address the game passes, so the test can check both
  // the address and that the error was raised once.
  vm_write_bytes(gg_addr(gg::g_strMapOrderNoMemory), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  std::vector<uint16_t> hoard;
  // Takes small blocks until the heap gives no more, so the reveal's own allocation must fail.
  for (uint16_t h; (h = GlobalAlloc(0x42, 16)) != 0;) hoard.push_back(h);
  set_seed(5);
  redraw(1);
  // Released before the first assertion, so that a failure cannot leave the heap full, and so that
  // the second reveal below can have its memory.
  for (const uint16_t h : hoard) GlobalFree(h);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].value, 8u);
  EXPECT_EQ(errors_[0].text, gg_addr(gg::g_strMapOrderNoMemory));
  EXPECT_TRUE(squares_drawn().empty());
  // The unchanged seed shows that the allocation is tried before any number is drawn.
  EXPECT_EQ(seed(), 5u) << "no order drawn";
  // The window's record and the port were let go as on the normal path: the next reveal draws.
  redraw(1);
  EXPECT_EQ(squares_drawn().size(), 15u);
}

TEST_F(MapWindowTest, LabelsGoToSeenCitiesOnceEachAndAtMostThirtyTwo) {
  client(640, 480);
  view(0, 0);
  // 33 cities in columns 0 to 10, rows 0, 3 and 6: column order decides which 32 are labelled.
  uint16_t slot = 0;
  // Slots run down each column, so slot = 3 * x + y / 3 and the 33rd city, slot 32, is at (10, 6).
  for (int16_t x = 0; x <= 10; ++x)
    for (int16_t y : {0, 3, 6}) city(slot++, x, y, "C");
  call_(CollectVisibleCityLabels, VM_FN(CollectVisibleCityLabels), w(0), w(0), w(20), w(15));
  ASSERT_EQ(labels().size(), 32u);
  // Collecting column by column leaves out slot 32 and ends with 31 at (10, 3). Going row by row
  // would end with slot 29 at (9, 6).
  EXPECT_EQ(labels().back(), 31);
  // A known city square whose city is gone, and a foreign city never seen, get none.
  world().known(30, 5, 0x01);
  // This city belongs to player 2, so the city() helper, which founds for player 1, is not used. A
  // seen size of 0 stands for never seen, even though its square is known.
  world().city(40, 31, 5, 2).set_seen_size(0);
  world().known(31, 5, 0x01);
  call_(CollectVisibleCityLabels, VM_FN(CollectVisibleCityLabels), w(30), w(0), w(32), w(15));
  EXPECT_TRUE(labels().empty());
  // A view wider than the map meets column 5 twice: one label, at the left place.
  call_(CollectVisibleCityLabels, VM_FN(CollectVisibleCityLabels), w(5), w(0), w(86), w(1));
  const std::vector<uint16_t> wide = labels();
  ASSERT_FALSE(wide.empty());
  // Slot 15 is the city at (5, 0). View column 85 is the same map column, so a label placed from
  // there would sit at 85 * 32 instead of 5 * 32.
  EXPECT_EQ(std::count(wide.begin(), wide.end(), 15), 1);
  for (uint16_t i = 0; i < gg_word(gg::g_cityLabelCount); ++i)
    if (gg_read16(gg::g_cityLabelCityIds, i) == 15) { EXPECT_EQ(s16(gg_read16(gg::g_cityLabelX, i)), 5 * 32); }
}

TEST_F(MapWindowTest, ARectangleIsOnTheScreenOnlyWhereItOverlaps) {
  client(640, 480);
  struct Case {
    int16_t x, y, w, h;
    uint8_t on;
  };
  // Touching at a corner is not meeting; touching along the right or bottom edge reads as meeting,
  // as the game's SectRect calls an intersection empty only when it collapses to zero.
  for (const Case& c : {Case{-10, -10, 10, 10, 0}, Case{-10, -10, 11, 11, 1}, Case{639, 479, 32, 32, 1},
                        Case{640, 0, 32, 32, 1}, Case{0, 480, 32, 32, 1}, Case{-40, 100, 40, 32, 0}}) {
    // The answer is cut to one byte before it is tested, so whatever is left in the upper bits
    // cannot count as true.
    const auto on = static_cast<uint8_t>(call_(IsRectOnMapScreen, VM_FN(IsRectOnMapScreen), w(c.x), w(c.y), w(c.w), w(c.h)));
    EXPECT_EQ(on != 0, c.on != 0) << c.x << ", " << c.y << " " << c.w << " x " << c.h;
  }
}

TEST_F(MapWindowTest, ScrollingStepsWrapAndStayOnTheMap) {
  struct Case {
    uint16_t msg, code;
    int16_t width, left, top, new_left, new_top;
  };
  // Codes 0 and 1 are a line back and forward, 2 and 3 a page, and 5 a thumb still being dragged,
  // which does nothing. A page is half the whole squares in view: 640 pixels have 20 columns and
  // move 10, 600 have 18 and move 9, and 15 rows move 7. Going down stops at row 34, going up at
  // row 0, while columns wrap, as 5 - 10 becomes 75.
  for (const Case& c : {Case{kWmHScroll, 3, 640, 10, 5, 20, 5}, Case{kWmHScroll, 3, 600, 10, 5, 19, 5},
                        Case{kWmHScroll, 1, 640, 79, 5, 0, 5}, Case{kWmHScroll, 0, 640, 0, 5, 79, 5},
                        Case{kWmHScroll, 2, 640, 5, 5, 75, 5}, Case{kWmVScroll, 1, 640, 10, 40, 10, 34},
                        Case{kWmVScroll, 1, 640, 10, 34, 10, 34}, Case{kWmVScroll, 0, 640, 10, -5, 10, 0},
                        Case{kWmVScroll, 3, 640, 10, 20, 10, 27}, Case{kWmVScroll, 2, 640, 10, 3, 10, 0},
                        Case{kWmHScroll, 5, 640, 10, 5, 10, 5}}) {
    client(c.width, 480);
    view(c.left, c.top);
    calls_.clear();
    proc(c.msg, c.code, 0);
    EXPECT_EQ(s16(gg_word(gg::g_mapViewLeft)), c.new_left) << c.msg << " " << c.code << " from " << c.left << ", " << c.top;
    EXPECT_EQ(s16(gg_word(gg::g_mapViewTop)), c.new_top) << c.msg << " " << c.code << " from " << c.left << ", " << c.top;
    const bool moved = c.new_left != c.left || c.new_top != c.top;
    // A step that ends where it began must not redraw, and any real move takes exactly one strip
    // redraw.
    EXPECT_EQ(calls_of(VM_FROM(RedrawMapRect)).size(), moved ? 1u : 0u) << c.msg << " " << c.code;
  }
  // The strip's copy reaches a square further, kept inside the client area.
  struct Strip {
    uint16_t msg, code;
    std::vector<int16_t> clip;
  };
  // Moving left uncovers pixels 0 to 32, and the extra square takes the copy to 64. Moving right
  // uncovers 608 to 640, where the extra square would reach 672 and is cut at the client edge; the
  // bottom strip is cut at 480 in the same way.
  for (const Strip& t : {Strip{kWmHScroll, 1, {608, 0, 640, 480}}, Strip{kWmHScroll, 0, {0, 0, 64, 480}},
                         Strip{kWmVScroll, 1, {0, 448, 640, 480}}}) {
    client(640, 480);
    view(10, 10);
    calls_.clear();
    proc(t.msg, t.code, 0);
    const std::vector<Call> clips = calls_of(VM_FROM(DrawCityLabels));
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.back().clip, t.clip) << t.msg << " " << t.code;
  }
}

TEST_F(MapWindowTest, AStripRedrawReachesOneColumnFurtherWhenItsWidthIsNotWholeSquares) {
  client(640, 480);
  view(10, 10);
  struct Case {
    int16_t width;
    std::set<int16_t> columns;
  };
  // The count is the whole squares plus one, and one more if pixels are left over: 32 gives 1 + 1
  // = 2, 40 gives 1 + 1 + 1 = 3, 64 gives 2 + 1 = 3, and 70 gives 2 + 1 + 1 = 4.
  for (const Case& c : {Case{32, {10, 11}}, Case{40, {10, 11, 12}}, Case{64, {10, 11, 12}}, Case{70, {10, 11, 12, 13}}}) {
    SCOPED_TRACE(c.width);
    calls_.clear();
    call_(RedrawMapRect, VM_FN(RedrawMapRect), Dword{map_port()}, Dword{rect_at(0xC300, 0, 0, c.width, 32)});
    std::set<int16_t> columns, rows;
    for (const auto& [x, y] : squares_drawn()) columns.insert(x), rows.insert(y);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, (std::set<int16_t>{10, 11})) << "a whole square high: one row more";
  }
}

TEST_F(MapWindowTest, TheMoveCursorPointsAtTheNeighbourUnderThePointer) {
  client(640, 480);
  view(10, 10);
  gg_set_word(gg::g_activeUnitX, 12);
  gg_set_word(gg::g_activeUnitY, 12);
  const int16_t cx = 2 * 32 + 16, cy = 2 * 32 + 16;  // the unit's middle in the window
  struct Case {
    int16_t dx, dy;
    uint16_t direction;
  };
  // Directions run clockwise from 1 for up to 8 for up and left, and 0 is the normal cursor.
  // Offsets of up to 10 pixels both ways are the unit's own middle, and 32 pixels out is too far.
  // A diagonal needs the smaller offset to be more than half the larger: at 20 across, 10 up still
  // points right and 11 up points up and right.
  for (const Case& c : {Case{20, -5, 3}, Case{20, -10, 3}, Case{20, -11, 2}, Case{5, -20, 1}, Case{-20, 12, 6},
                        Case{8, 8, 0}, Case{10, -10, 0}, Case{11, -10, 2}, Case{32, 0, 0}, Case{0, 20, 5}, Case{-20, -20, 8}, Case{20, 20, 4}, Case{-20, 0, 7}}) {
    // A click position far from the pointer keeps the rule about a recent click, tested below,
    // from hiding the direction.
    gg_write16(gg::g_moveClickPos, 0, 0xFFFF);
    gg_write16(gg::g_moveClickPos, 1, 0xFFFF);
    // 99 is no direction, so finding 0 afterwards proves that the move wrote it.
    gg_set_word(gg::g_mouseDirectionKey, 99);
    gg_write8(gg::g_cursorSetFlag, 0, 0);
    const auto at = static_cast<uint32_t>(static_cast<uint16_t>(cy + c.dy)) << 16 | static_cast<uint16_t>(cx + c.dx);
    proc(kWmMouseMove, 0, at);
    EXPECT_EQ(gg_word(gg::g_mouseDirectionKey), c.direction) << c.dx << ", " << c.dy;
    EXPECT_EQ(gg_read8(gg::g_cursorSetFlag), 1) << c.dx << ", " << c.dy;
  }
  // After a direction click the normal cursor stays until the pointer has moved 3 pixels.
  for (const auto& [off, direction] : {std::pair{2, 0}, {3, 3}}) {
    gg_write16(gg::g_moveClickPos, 0, static_cast<uint16_t>(cx + 20));
    gg_write16(gg::g_moveClickPos, 1, static_cast<uint16_t>(cy));
    // The state a direction click leaves behind: no direction, with the click position at the
    // pointer. Two pixels away it stays 0, and at three the right-hand direction returns.
    gg_set_word(gg::g_mouseDirectionKey, 0);
    proc(kWmMouseMove, 0, static_cast<uint32_t>(cy) << 16 | static_cast<uint16_t>(cx + 20 + off));
    EXPECT_EQ(gg_word(gg::g_mouseDirectionKey), direction) << off;
  }
  // No cursor while a dialog is open or the game is inactive.
  gg_write32(gg::g_currentDialogPort, 0, scratch(0xC400));
  // With a dialog port set, the move must leave the direction untouched, neither computing a new
  // one nor clearing the old.
  gg_set_word(gg::g_mouseDirectionKey, 42);
  proc(kWmMouseMove, 0, static_cast<uint32_t>(cy) << 16 | static_cast<uint16_t>(cx + 20));
  EXPECT_EQ(gg_word(gg::g_mouseDirectionKey), 42);
  gg_write32(gg::g_currentDialogPort, 0, 0);
}

TEST_F(MapWindowTest, NavigationKeysBecomeKeypadDigits) {
  // The arrows, Home, End and the page keys map to the digits at their places on the keypad. Codes
  // 0x20 and 0x29 lie just outside that run, and these, Insert and ordinary letters give 0.
  const std::pair<uint16_t, char> cases[] = {{0x21, '9'}, {0x22, '3'}, {0x23, '1'}, {0x24, '7'}, {0x25, '4'}, {0x26, '8'},
                                             {0x27, '6'}, {0x28, '2'}, {0x2D, 0},   {0x20, 0},   {0x29, 0},   {'a', 0}};
  for (const auto& [key, digit] : cases)
    EXPECT_EQ(static_cast<uint8_t>(call_(TranslateNavKeyToDigit, VM_FN(TranslateNavKeyToDigit), w(key))),
              static_cast<uint8_t>(digit))
        << key;
}

TEST_F(MapWindowTest, PaletteCyclingRotatesSixtyFourToSeventyOne) {
  const uint16_t block = gg_word(gg::g_hGodLogPalette);
  // Reads all 236 entries past the 4-byte header, flag bytes included, so a change outside the
  // cycling range would be noticed too.
  const auto entries = [&] {
    std::vector<uint32_t> out;
    const FarPtr p = GlobalLock(block);
    for (uint32_t i = 0; i < 236; ++i) out.push_back(vm_read32(vm_far_add(p, 4 + 4 * i)));
    GlobalUnlock(block);
    return out;
  };
  const std::vector<uint32_t> start = entries();
  gg_set_word(gg::g_noPaletteDevice, 0);
  call_(CyclePaletteColors, VM_FN(CyclePaletteColors), w(0));
  std::vector<uint32_t> once = start;
  // One tick moves each entry down a place: 65 goes to 64, and the old 64 goes to 71. The end of
  // the rotated range is exclusive, hence 72.
  std::rotate(once.begin() + 64, once.begin() + 65, once.begin() + 72);
  EXPECT_EQ(entries(), once);
  // Seven more ticks after the one above make eight, the length of the range.
  for (int32_t i = 1; i < 8; ++i) call_(CyclePaletteColors, VM_FN(CyclePaletteColors), w(0));
  EXPECT_EQ(entries(), start) << "eight ticks bring the range back";
  gg_set_word(gg::g_noPaletteDevice, 1);
  // Sent through the window procedure this time, with the flag set that says there is no palette
  // to animate.
  proc(kWmTimer, 1, 0);
  EXPECT_EQ(entries(), start) << "no palette device";
}

TEST_F(MapWindowTest, APicturesColoursGoIntoTheGamePaletteCutAtItsEnd) {
  const uint16_t table = GlobalAlloc(0x42, 1024);
  const FarPtr t = GlobalLock(table);
  for (uint32_t i = 0; i < 256; ++i) vm_write32(vm_far_add(t, 4 * i), 0x00010203u * (i % 50) + 1);
  GlobalUnlock(table);
  const uint16_t block = gg_word(gg::g_hGodLogPalette);
  const auto entry = [&](uint32_t i) {
    const uint32_t v = vm_read32(vm_far_add(GlobalLock(block), 4 + 4 * i)) & 0xFFFFFF;
    GlobalUnlock(block);
    return v;
  };
  // The colour expected for a table entry, without the fourth byte, which is no part of the
  // colour. Entry 217 is 17 * 0x010203 + 1 = 0x112234.
  const auto table_entry = [&](uint32_t i) { return (0x00010203u * (i % 50) + 1) & 0xFFFFFF; };
  const uint32_t before_199 = entry(199);
  gg_set_word(gg::g_hGodPalette, 0x2222);
  // First 200 and count 80 would run to 279, but the game's block ends at entry 235. Table entry i
  // goes to palette entry i, so nothing shifts when the count is cut.
  call_(AnimatePortPalette, VM_FN(AnimatePortPalette), Dword{map_port()}, w(table), w(200), w(80));
  for (uint32_t i : {200u, 217u, 235u}) EXPECT_EQ(entry(i), table_entry(i)) << i;
  EXPECT_EQ(entry(199), before_199);
  EXPECT_EQ(vm_read16(vm_far_add(map_port(), 6)), 0x2222u);

  // Only the low bytes of first and count: 0x1448 and 0x1450 are 72 and 80.
  const FarPtr port = scratch(0xC500);
  // Here the colour table is found through the port, so its handle is stored in the port's palette
  // field.
  vm_write16(vm_far_add(port, gr_port::kPalette), table);
  const uint32_t before_71 = entry(71), before_152 = entry(152);
  call_(AnimatePaletteFromGrPort, VM_FN(AnimatePaletteFromGrPort), Dword{map_port()}, Dword{port}, w(0x1448), w(0x1450));
  // 72 + 80 = 152 is the first entry past the range, so 151 must change while 71 and 152 keep
  // their old colours.
  for (uint32_t i : {72u, 100u, 151u}) EXPECT_EQ(entry(i), table_entry(i)) << i;
  EXPECT_EQ(entry(71), before_71);
  EXPECT_EQ(entry(152), before_152);
}

TEST_F(MapWindowTest, TheWindowOverTheSyntheticWorldMakesTheGoldenPicture) {
  client(640, 480);
  const std::vector<std::string> sketch = {"..........5555555.........", ".......5555+555555........",
                                           "......55522555115555......", ".....5553355555555555.....",
                                           "......555555555555........", "........555555.....0000...",
                                           "..........55.......0000...", "....................00....",
                                           "..........................", "......44444...............",
                                           "......4444444.............", ".......44444..............",
                                           "..........................", ".........................."};
  world().island(sketch, 4, 4);
  city(0, 12, 6, "ALPHA");
  city(1, 14, 14, "BETA");
  // Five squares of row 10 are made unknown inside the view, so the picture covers unknown squares
  // as well. The visibility table is indexed by column * 50 + row.
  for (int16_t x = 16; x < 21; ++x) gg_write8(gg::g_tileVisibility, static_cast<uint32_t>(x * 50 + 10), 0);
  view(2, 2);
  redraw(0);
  expect_golden_port(offscreen(), "map_window.png");
}

// A whole turn of the human played by keys posted to the map window as each wait begins: the first
// unit fortified, the second sentried, the settlers passed over (no end-of-turn prompt is asked for);
// the window shows the units with their orders' marks.
struct KeysAtEachWait {
  // One character is used for each wait, in order; next is the first one not yet posted.
  std::string keys;
  size_t next = 0;
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<KeysAtEachWait*>(context);
    if (e.callee != 0x11C00EC2 || e.phase != 1) return;
    // Out of keys means the turn waited more often than planned. The failure is recorded, a quit
    // is requested and a space is still posted, so the wait gets its input and does not hang the
    // test.
    if (self->next >= self->keys.size()) {
      ADD_FAILURE() << "the turn outlived its keys";
      gg_set_word(gg::g_quitRequested, 1);
    }
    const char key = self->next < self->keys.size() ? self->keys[self->next++] : ' ';
    // Posted as a character message, not sent, so it goes through the queue and is taken by the
    // wait that is just beginning.
    w16_queue_post(static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort))), 0x0102, static_cast<uint16_t>(key), 0,
                   0, 0);
  }
};

TEST_F(MapWindowTest, AWholeTurnOfTheHumanByKeysMakesTheGoldenPicture) {
  // 10 by 7 squares: from origin (3, 3) the view covers columns 3 to 12 and rows 3 to 9, which
  // holds all three units.
  client(320, 224);
  const std::vector<std::string> sketch = {"..5555555...", ".555555555..", "55555555555.", ".5555555555.",
                                           "..555555....", "............"};
  world().island(sketch, 4, 4);
  // 0xFFFF in each entry means no city holds that wonder.
  for (uint32_t i = 0; i < gg::g_wonderCities.count; ++i) gg_write16(gg::g_wonderCities, i, 0xFFFF);
  units_standin_notes = UnitsStandinNotes{};
  world().unit(1, 0, 1, 7, 6);
  world().unit(1, 1, 2, 9, 6);
  world().unit(1, 2, 0, 10, 7);
  view(3, 3);
  redraw(0);
  const uint16_t timer = SetTimer(0, 0, 5, VM_FROM(TimerProc));
  ASSERT_NE(timer, 0);
  // Static because the listener keeps a pointer to it after this test has ended. Assigning it
  // again restores the full key list if the test is repeated.
  static KeysAtEachWait player;
  player = KeysAtEachWait{"fs ", 0};
  static bool installed = false;
  // Installed once per process, since a second listener would post two keys at each wait.
  if (!installed) { ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &KeysAtEachWait::on_call, &player}), 0); }
  installed = true;
  EXPECT_EQ(s16(call_(MoveQorUnits, VM_FN(MoveQorUnits), w(1))), 0);
  KillTimer(0, timer);
  // Together with the failure for running out of keys, this proves that the turn waited exactly
  // three times.
  EXPECT_EQ(player.next, player.keys.size()) << "every key taken";
  // Both bits are masked so that only the first stage passes: 0x04 must be set and 0x08 clear.
  EXPECT_EQ(unit_record(1, 0).status() & 0x0C, 0x04) << "fortifying";
  EXPECT_EQ(unit_record(1, 1).status() & 0x01, 0x01) << "sentried";
  EXPECT_EQ(unit_record(1, 2).moves_left(), 0) << "passed over";
  expect_golden_port(offscreen(), "units_whole_turn.png");
}

}  // namespace
