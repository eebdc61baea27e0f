// The play screen module on a small game world: its elements over the core's windows, the small
// map read from the game and drawn, the status panel's records and layouts through its draw notes,
// the unit blink, the map palette and the nuclear blast.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/play/dos_play_overlays.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "support/dos_edition.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_draw_record.h"
#include "support/game_world.h"
#include "support/machine_fixture.h"
#include "tests/dos/dos_draw_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

constexpr uint16_t kArgSel = 0x2F00;  // the test's own segment: call arguments and the map window's data
constexpr uint16_t kSmallMapWindow = 0x51, kStatusWindow = 0x52, kMapWindow = 0x53;
constexpr uint16_t kMapDataHandle = 0x77;

std::map<uint16_t, DosWindowPlacement>& aplay_windows() {
  static std::map<uint16_t, DosWindowPlacement> w;
  return w;
}

int32_t aplay_test_place(DosEngine*, uint16_t window, DosWindowPlacement* out) {
  auto it = aplay_windows().find(window);
  if (window == 0 || it == aplay_windows().end()) return 0;
  *out = it->second;
  return 1;
}

int32_t aplay_test_block(uint16_t handle, uint32_t* address, uint32_t* size) {
  if (handle != kMapDataHandle) return 0;
  *address = vm_far(kArgSel, 0x100);
  *size = 64;
  return 1;
}

int32_t aplay_test_busy_flag = 0;
int32_t aplay_test_busy() { return aplay_test_busy_flag; }

uint16_t aplay_test_word(int32_t table, uint32_t row) { return table == 0 ? static_cast<uint16_t>(40 + row) : 0; }

std::map<int32_t, std::string>& aplay_texts() {
  static std::map<int32_t, std::string> t;
  return t;
}
const uint8_t* aplay_test_text(int32_t table, uint32_t row, uint32_t* length) {
  auto it = aplay_texts().find(table * 10 + static_cast<int32_t>(row));
  if (it == aplay_texts().end()) return nullptr;
  *length = static_cast<uint32_t>(it->second.size());
  return reinterpret_cast<const uint8_t*>(it->second.data());
}

std::map<int32_t, const DosPicture*>& aplay_pictures() {
  static std::map<int32_t, const DosPicture*> p;
  return p;
}
const DosPicture* aplay_test_picture(int32_t n) {
  auto it = aplay_pictures().find(n);
  return it == aplay_pictures().end() ? nullptr : it->second;
}

struct AplayNote {
  int32_t kind, x, y, colour, value;
  std::string text;
};
void aplay_test_note(void* data, const DosAplayDrawNote* n) {
  static_cast<std::vector<AplayNote>*>(data)->push_back({n->kind, n->x, n->y, n->colour, n->value, n->text});
}

DosWindowPlacement aplay_placement(int32_t left, int32_t top, int32_t w, int32_t h) {
  DosWindowPlacement p{};
  p.shown = 1;
  p.left = left;
  p.top = top;
  p.width = w;
  p.height = h;
  p.visible_count = 1;
  p.visible[0] = Rect{left, top, left + w, top + h};
  return p;
}

class DosAplayTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    world_ = std::make_unique<GameWorld>();
    ASSERT_EQ(vm_define_selector(kArgSel, kDescData, nullptr, 0, 0x1000), 0);
    aplay_windows().clear();
    aplay_texts().clear();
    aplay_pictures().clear();
    aplay_test_busy_flag = 0;
    vm_write16(gg::g_worldMapWindowPort.base(), kSmallMapWindow);
    vm_write16(gg::g_statusWindowPort.base(), kStatusWindow);
    vm_write16(gg::g_mapWindowPort.base(), kMapWindow);
    vm_write16(gg::g_hWorldMapWindowData.base(), kMapDataHandle);
    vm_write8(vm_far(kArgSel, 0x100 + 44), 1);
    for (uint32_t i = 0; i < 16; ++i) vm_write8(gg::g_egaToSystemColor.base() + i, 100 + i);
  }
  void TearDown() override {
    engine_.reset();
    world_.reset();
    MachineTest::TearDown();
  }
  DosEngine* make(int32_t index) {
    engine_ = std::make_unique<DosDrawEngine>(index);
    DosEngine* e = engine_->get();
    DosAplayReaders r{};
    r.placement = aplay_test_place;
    r.block_info = aplay_test_block;
    r.busy = aplay_test_busy;
    dos_aplay_set_readers(e, &r);
    dos_aplay_set_data_sources(e, aplay_test_text, aplay_test_picture, aplay_test_word);
    dos_aplay_reset(e);
    dos_set_refresh_ticks(e, static_cast<uint32_t>(e->style->refresh_ticks));
    e->aplay.draw_note = aplay_test_note;
    e->aplay.draw_note_data = &notes_;
    return e;
  }
  // A probed call with its argument words at the test's segment.
  void call(DosEngine* e, uint16_t hook, uint8_t phase, std::vector<uint16_t> args = {}, uint32_t ra = 0,
            uint64_t time = 0) {
    for (size_t i = 0; i < args.size(); ++i) vm_write16(vm_far(kArgSel, 2 * static_cast<uint32_t>(i)), args[i]);
    CallEvent c{};
    c.hook = hook;
    c.phase = phase;
    c.return_address = ra;
    c.site = -1;
    c.virtual_us = time;
    c.args = vm_far(kArgSel, 0);
    dos_aplay_call(e, &c);
  }
  // The small map's words: scale, view frame, view left and top, the viewer's bit.
  void small_map_words(int16_t scale, int16_t fl, int16_t ft, int16_t fr, int16_t fb, int16_t vl, int16_t vt) {
    vm_write16(gg::g_smMapScale.base(), static_cast<uint16_t>(scale));
    const int16_t frame[4] = {fl, ft, fr, fb};
    for (uint32_t i = 0; i < 4; ++i) vm_write16(gg::g_smMapViewFrame.base() + 2 * i, static_cast<uint16_t>(frame[i]));
    vm_write16(gg::g_mapViewLeft.base(), static_cast<uint16_t>(vl));
    vm_write16(gg::g_mapViewTop.base(), static_cast<uint16_t>(vt));
    vm_write16(gg::g_mapViewerQorMask.base(), 1u << 1);
  }
  static void unit(uint16_t nation, uint16_t slot, uint8_t status, uint8_t x, uint8_t y, uint8_t type,
                   uint8_t next = 255, uint8_t goto_x = 255) {
    const FarPtr at = vm_far(0x1420, 0x62FC + nation * 1536 + slot * 12);
    const uint8_t bytes[12] = {status, x, y, type, 1, 0, goto_x, 0, 0, 0, next, 255};
    for (uint32_t i = 0; i < 12; ++i) vm_write8(at + i, bytes[i]);
  }
  const uint32_t* counters(DosEngine* e) { return dos_aplay_counters(e); }
  // The map window, and the arguments of the blast's CopyPortToWindow into it at (left, top).
  std::vector<uint16_t> blast_window(uint16_t left, uint16_t top) {
    aplay_windows()[kMapWindow] = aplay_placement(0, 20, 400, 300);
    vm_write16(vm_far(kArgSel, 0x200), left);
    vm_write16(vm_far(kArgSel, 0x202), top);
    return {0, 0, 0, 0, 0, 0, 0x200, kArgSel};
  }
  // A text the core draws into an off-screen bitmap.
  void text(DosEngine* e, const char* s) {
    for (uint32_t i = 0; i < std::strlen(s); ++i) vm_write8(vm_far(kArgSel, 0x400 + i), static_cast<uint8_t>(s[i]));
    DrawRecord d{};
    d.kind = kDrawTextOut;
    d.string = vm_far(kArgSel, 0x400);
    d.count = static_cast<uint16_t>(std::strlen(s));
    WindowEvent w{};
    w.kind = kCoreEventDraw;
    w.draw = &d;
    dos_aplay_message(e, &w);
  }

  std::unique_ptr<GameWorld> world_;
  std::unique_ptr<DosDrawEngine> engine_;
  std::vector<AplayNote> notes_;
};

TEST_F(DosAplayTest, ElementsFollowTheCoreWindows) {
  DosEngine* e = make(0);
  EXPECT_EQ(dos_aplay_module_panels_ready(e, 0), 1);
  EXPECT_EQ(dos_aplay_module_panels_ready(e, 3), 0);
  aplay_windows()[kSmallMapWindow] = aplay_placement(400, 20, 80, 50);
  aplay_windows()[kStatusWindow] = aplay_placement(400, 100, 160, 330);
  small_map_words(1, 0, 0, 20, 15, 0, 0);
  dos_aplay_invalidate(e);
  EXPECT_EQ(counters(e)[kAplayElemSets], 0u) << "nothing mirrored yet";
  call(e, 225, 2);
  call(e, 211, 1, {1, 128});
  call(e, 211, 2);
  EXPECT_EQ(dos_aplay_module_panels_ready(e, 3), 0) << "not before the invalidate";
  dos_aplay_invalidate(e);
  ASSERT_TRUE(dos_aplay_element(e, 0)->active);
  ASSERT_TRUE(dos_aplay_element(e, 1)->active);
  EXPECT_EQ(dos_aplay_element(e, 0)->item.key, kSmallMapWindow);
  EXPECT_EQ(dos_aplay_element(e, 0)->item.x, 400);
  EXPECT_EQ(dos_aplay_element(e, 1)->item.scale, 2);
  EXPECT_EQ(dos_aplay_module_panels_ready(e, 3), 1);
  EXPECT_EQ(counters(e)[kAplayElemSets], 2u);
  dos_aplay_invalidate(e);
  dos_aplay_invalidate(e);
  EXPECT_EQ(counters(e)[kAplayElemSets], 2u) << "idle invalidates change nothing";
  // Minimised, then restored without a new drawing of the core.
  const uint32_t draws = counters(e)[kAplayStatusDraws];
  aplay_windows()[kStatusWindow].minimised = 1;
  dos_aplay_invalidate(e);
  EXPECT_FALSE(dos_aplay_element(e, 1)->active);
  EXPECT_EQ(counters(e)[kAplayElemRemoves], 1u);
  EXPECT_EQ(dos_aplay_module_panels_ready(e, 2), 0);
  aplay_windows()[kStatusWindow].minimised = 0;
  dos_aplay_invalidate(e);
  EXPECT_TRUE(dos_aplay_element(e, 1)->active);
  EXPECT_EQ(counters(e)[kAplayStatusDraws], draws);
  // A window cut into more pieces than an overlay carries stays the core's own.
  aplay_windows()[kSmallMapWindow].visible_count = -1;
  dos_aplay_invalidate(e);
  EXPECT_FALSE(dos_aplay_element(e, 0)->active);
  // A moved window replaces the item.
  aplay_windows()[kStatusWindow].left = 300;
  dos_aplay_invalidate(e);
  EXPECT_EQ(dos_aplay_element(e, 1)->item.x, 300);
  EXPECT_EQ(e->frame.overlay_count, 1);
}

TEST_F(DosAplayTest, ZoomNestingAndTheStatisticsLine) {
  DosEngine* e = make(1);
  const std::string fresh = dos_aplay_stats(e);
  std::string want = "aplay";
  for (const char* key : kDosAplayCounterKeys) want += std::string(" ") + key + " 0";
  EXPECT_EQ(fresh, want);
  EXPECT_LT(fresh.size(), 640u);
  dos_aplay_set_zoom(e, 1, 10, 10, 10, 20);
  EXPECT_EQ(dos_aplay_small_map_record(e)->zoom_on, 0) << "an empty rectangle is off";
  EXPECT_EQ(counters(e)[kAplayZoomSets], 0u);
  dos_aplay_set_zoom(e, 1, 10, 10, 40000, 20);
  EXPECT_EQ(dos_aplay_small_map_record(e)->zoom_right, 32767);
  EXPECT_EQ(counters(e)[kAplayZoomSets], 1u);
  dos_aplay_set_zoom(e, 1, 10, 10, 40000, 20);
  EXPECT_EQ(counters(e)[kAplayZoomSets], 1u);
  // Exits without their entries leave the nesting at 0.
  for (uint16_t hook : {62, 63, 211, 227}) call(e, hook, 2);
  EXPECT_EQ(e->aplay.nest_nation + e->aplay.nest_palace + e->aplay.nest_unit + e->aplay.nest_redraw, 0);
  call(e, 62, 1);
  EXPECT_EQ(e->aplay.nest_nation, 1);
}

TEST_F(DosAplayTest, SmallMapReadFromTheWorld) {
  world_->island({"00", "00"}, 10, 10);
  world_->human(1);
  for (uint16_t x : {2, 3, 6, 10, 11}) world_->see(1, x, 10);
  CityRecord other = world_->city(0, 30, 30, 2);
  other.set_seen_size(3);
  world_->city(1, 40, 40, 1).set_seen_size(0);
  world_->city(2, 44, 44, 3).set_seen_size(0);
  small_map_words(1, 0, 0, 20, 15, 5, 0);
  DosEngine* e = make(0);
  aplay_windows()[kSmallMapWindow] = aplay_placement(400, 20, 80, 50);
  call(e, 225, 2);
  const DosSmallMap* m = dos_aplay_small_map_record(e);
  ASSERT_EQ(m->valid, 1);
  EXPECT_EQ(counters(e)[kAplaySmDraws], 1u);
  EXPECT_EQ(m->cells[10][10], 2) << "seen land";
  EXPECT_EQ(m->cells[10][2], 1) << "seen ocean";
  EXPECT_EQ(m->cells[11][10], 0) << "unseen";
  EXPECT_EQ(m->cells[30][30], 42) << "a known city of another nation on unexplored land";
  EXPECT_EQ(m->cells[40][40], 41) << "the human's city with seen size 0";
  EXPECT_EQ(m->cells[44][44], 0) << "an unknown city";
  // Frame left 0 with view left 5: columns 0-4 at the right edge, column 5 at the left.
  const DosSurface* s = dos_aplay_small_map_surface(e);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width, 80);
  EXPECT_EQ(dos_surface_get_pixel(s, 77, 10), 1) << "column 2";
  EXPECT_EQ(dos_surface_get_pixel(s, 78, 10), 1) << "column 3";
  EXPECT_EQ(dos_surface_get_pixel(s, 1, 10), 1) << "column 6";
  EXPECT_EQ(dos_surface_get_pixel(s, 5, 10), 2) << "column 10";
  // A hidden small map keeps the picture.
  vm_write8(vm_far(kArgSel, 0x100 + 44), 0);
  call(e, 225, 2);
  EXPECT_EQ(counters(e)[kAplaySmHidden], 1u);
  EXPECT_EQ(counters(e)[kAplaySmDraws], 1u);
}

TEST_F(DosAplayTest, PlotsTakeTheirColourRule) {
  world_->island({"0"}, 10, 10);
  world_->human(1);
  world_->see(1, 10, 10);
  world_->see(1, 2, 2);
  world_->city(0, 30, 30, 4);
  small_map_words(1, 0, 0, 20, 15, 0, 0);
  DosEngine* e = make(0);
  call(e, 225, 2);
  const DosSmallMap* m = dos_aplay_small_map_record(e);
  ASSERT_EQ(m->valid, 1);
  struct Case {
    const char* what;
    uint16_t x, y, colour;
    uint32_t ra;
    int32_t want;
  };
  const Case cases[] = {
      {"EGA colour 6 stores 2", 2, 2, 106, 0, 2},
      {"EGA colour 3", 2, 2, 103, 0, 3},
      {"missing colour on ocean", 5, 5, 200, 0, 1},
      {"missing colour on land", 10, 10, 200, 0, 2},
      {"a city's plot", 30, 30, 200, 0x11C01276u, 44},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "missing colour on ocean") e->aplay.small_map.cells[5][5] = 1;
    if (std::string(c.what) == "missing colour on land") e->aplay.small_map.cells[10][10] = 5;
    call(e, 224, 1, {c.x, c.y, c.colour}, c.ra);
    call(e, 224, 2);
    EXPECT_EQ(m->cells[c.y][c.x], c.want) << c.what;
  }
  EXPECT_EQ(counters(e)[kAplaySmPlots], 5u);
  // The blink's own plots change nothing while the module blinks.
  unit(1, 3, 0, 10, 10, 0);
  call(e, 183, 1, {1, 3});
  ASSERT_TRUE(e->blink.active);
  const uint8_t before = m->cells[10][10];
  for (uint32_t ra : {0x11C01014u, 0x11C01145u}) {
    call(e, 224, 1, {10, 10, 103}, ra);
    call(e, 224, 2);
  }
  EXPECT_EQ(m->cells[10][10], before);
  EXPECT_EQ(counters(e)[kAplayBlinkCore], 2u);
}

TEST_F(DosAplayTest, SmallMapFramesBordersAndPc98Colours) {
  DosSurface s{};
  DosSmallMap m{};
  m.valid = 1;
  m.scale = 2;
  m.view_frame[0] = 10;
  m.view_frame[1] = 10;
  m.view_frame[2] = 30;
  m.view_frame[3] = 30;
  m.zoom_on = 1;
  m.zoom_left = 20;
  m.zoom_top = 20;
  m.zoom_right = 30;
  m.zoom_bottom = 30;
  m.cells[0][0] = 5;
  dos_surface_alloc(&s, 341, 101, 0);
  dos_aplay_draw_small_map(&s, &m);
  // Scale 2, odd width: the right border at 2 (W div 2) - 2, the bottom at 2 (H div 2) - 2.
  EXPECT_EQ(dos_surface_get_pixel(&s, 338, 50), 8);
  EXPECT_EQ(dos_surface_get_pixel(&s, 339, 50), 8);
  EXPECT_EQ(dos_surface_get_pixel(&s, 340, 50), 0);
  EXPECT_EQ(dos_surface_get_pixel(&s, 50, 98), 15);
  EXPECT_EQ(dos_surface_get_pixel(&s, 50, 100), 0);
  EXPECT_EQ(dos_surface_get_pixel(&s, 50, 1), 8) << "top rows";
  EXPECT_EQ(dos_surface_get_pixel(&s, 1, 50), 15) << "left edge";
  // Zoom frames at 0 and +160 (the -160 copy lies off the surface), two pixels wide; no view frame.
  for (int32_t x : {18, 19, 30, 31, 178, 179, 190, 191}) EXPECT_EQ(dos_surface_get_pixel(&s, x, 25), 15) << x;
  for (int32_t x : {8, 20, 29, 32, 177}) EXPECT_EQ(dos_surface_get_pixel(&s, x, 25), 0) << x;
  EXPECT_EQ(dos_surface_get_pixel(&s, 10, 10), 5) << "square (0, 0) at the view frame's corner";
  EXPECT_EQ(dos_surface_get_pixel(&s, 11, 11), 5);
  // A zoom rectangle with left = right draws only the view frame.
  m.zoom_right = 20;
  dos_aplay_draw_small_map(&s, &m);
  EXPECT_EQ(dos_surface_get_pixel(&s, 8, 25), 15);
  EXPECT_EQ(dos_surface_get_pixel(&s, 18, 25), 0);
  // PC-98: colours 16-31, borders 30 and 31, the frame one pixel wide in 30.
  m.pc98_colours = 1;
  dos_aplay_draw_small_map(&s, &m);
  EXPECT_EQ(dos_surface_get_pixel(&s, 10, 10), 16 + 10) << "colour 5 becomes 26";
  EXPECT_EQ(dos_surface_get_pixel(&s, 100, 100), 30) << "bottom row";
  EXPECT_EQ(dos_surface_get_pixel(&s, 0, 50), 30) << "left column";
  EXPECT_EQ(dos_surface_get_pixel(&s, 50, 0), 31) << "top row";
  EXPECT_EQ(dos_surface_get_pixel(&s, 340, 50), 31) << "right column";
  EXPECT_EQ(dos_surface_get_pixel(&s, 8, 25), 30) << "frame left at l - s";
  EXPECT_EQ(dos_surface_get_pixel(&s, 9, 25), 16) << "one pixel wide";
  EXPECT_EQ(dos_surface_get_pixel(&s, 300, 60), 16) << "ground";
  EXPECT_EQ(dos_aplay_pc98_colour(0), 16);
  EXPECT_EQ(dos_aplay_pc98_colour(15), 29);
  EXPECT_EQ(dos_aplay_pc98_colour(20), 20);
  dos_surface_free(&s);
}

// The status panel's pieces: texts, icons and unit pictures as the layouts place them.
class DosAplayStatusTest : public DosAplayTest {
 protected:
  std::vector<AplayNote> of_kind(int32_t kind) const {
    std::vector<AplayNote> out;
    for (const AplayNote& n : notes_)
      if (n.kind == kind) out.push_back(n);
    return out;
  }
};

TEST_F(DosAplayStatusTest, NationPanelTextsAndIcons) {
  DosEngine* e = make(0);
  dos_aplay_size_status(e, 160, 330);
  const uint16_t shapes[8] = {301, 302, 303, 304, 311, 312, 313, 314};
  for (uint32_t i = 0; i < 8; ++i) vm_write16(gg::g_statusIconShapes.base() + 2 * i, shapes[i]);
  call(e, 62, 1);
  text(e, "Qorvan");
  text(e, "1200 BC");
  call(e, 167, 1, {303, 0, 0, 5});
  call(e, 167, 1, {314, 0, 0, 5});
  call(e, 167, 1, {999, 0, 0, 5});
  call(e, 63, 1, {0, 0, 20});
  call(e, 167, 1, {401, 0, 0, 20 + 14 * 2});
  call(e, 63, 2);
  call(e, 62, 2);
  const DosNationPanel* p = dos_aplay_nation_panel(e);
  ASSERT_EQ(p->valid, 1);
  EXPECT_EQ(p->icon_a, 303);
  EXPECT_EQ(p->level_a, 2);
  EXPECT_EQ(p->icon_b, 314);
  EXPECT_EQ(p->level_b, 3);
  EXPECT_EQ(p->palace[2], 401);
  EXPECT_EQ(counters(e)[kAplayTilesIcon], 2u);
  EXPECT_EQ(counters(e)[kAplayTilesPalace], 1u);
  const auto texts = of_kind(kAplayNoteText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].y, 23);
  EXPECT_EQ(texts[1].y, 31);
  EXPECT_EQ(texts[0].text, "Qorvan");
  const auto elements = of_kind(kAplayNoteElement);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0].x, 8 + 14);
  EXPECT_EQ(elements[1].x, 48);
  EXPECT_EQ(elements[2].x, 56);
  // A fourth text is dropped.
  call(e, 62, 1);
  for (const char* s : {"a", "b", "c", "d"}) text(e, s);
  EXPECT_EQ(counters(e)[kAplayTextsDropped], 1u);
  call(e, 62, 2);
  // With the status back bitmap known, texts into other bitmaps are not the panel's.
  vm_write16(vm_far(gg::g_statusBackPort.segment, gg::g_statusBackPort.offset + 26), 0x321);
  call(e, 62, 1);
  text(e, "elsewhere");
  EXPECT_EQ(e->aplay.nation_staging.text_count, 0);
  EXPECT_EQ(e->aplay.status_back_bitmap, 0x321);
}

TEST_F(DosAplayTest, NineRulesUnderItsName) {
  DosEngine* e = make(0);
  const int32_t slot = dos_bitmaps_provider_slot(e, "aplay", 0);
  ASSERT_GE(slot, 0);
  int32_t rules = 0;
  for (int32_t i = 0; i < e->bitmaps.rule_count; ++i) rules += e->bitmaps.rules[i].provider == slot + 1;
  EXPECT_EQ(rules, kDosAplayRules);
  dos_aplay_reset(e);
  rules = 0;
  for (int32_t i = 0; i < e->bitmaps.rule_count; ++i) rules += e->bitmaps.rules[i].provider == slot + 1;
  EXPECT_EQ(rules, kDosAplayRules) << "a reset registers them again in place";
  // Each drawing function whose calls the module mirrors follows its target: the small map's, the
  // status window's, the palace's and the blast's.
  for (const uint16_t hook : {kHookDrawSmTiles, kHookRedrawSmMap, kHookPlotSmMapSquare, kHookRedrawStatusWindow,
                              kHookDrawStatusQorPanels, kHookDrawMiniPalace, kHookDrawUnitInfoPanel,
                              kHookAnimateNuclearExplosion}) {
    int32_t followed = 0;
    for (int32_t i = 0; i < e->bitmaps.rule_count; ++i)
      followed += e->bitmaps.rules[i].provider == slot + 1 && e->bitmaps.rules[i].rule.code == hook;
    EXPECT_GE(followed, 1) << "hook " << hook;
  }
  // The palace's resolver names the status window only inside the nation panels.
  const DosProbeRule* palace = nullptr;
  for (int32_t i = 0; i < e->bitmaps.rule_count; ++i)
    if (e->bitmaps.rules[i].rule.code == kHookDrawMiniPalace) palace = &e->bitmaps.rules[i].rule;
  ASSERT_NE(palace, nullptr);
  CallEvent c{};
  uint8_t kind = 0;
  uint16_t handle = 0;
  EXPECT_EQ(palace->resolve(&c, &kind, &handle, palace->data), 0);
  e->aplay.nest_nation = 1;
  EXPECT_EQ(palace->resolve(&c, &kind, &handle, palace->data), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(handle, kStatusWindow);
}

TEST_F(DosAplayStatusTest, UnitPanelStackVeteranAndMore) {
  aplay_texts()[420] = "Veteran";
  aplay_texts()[430] = "More";
  DosEngine* e = make(0);
  world_->human(1);
  // Unit 0 (veteran) with five more in its stack; a city on its square stores two units.
  unit(1, 0, 0x20, 12, 12, 3, 1);
  for (uint8_t k = 1; k <= 5; ++k) unit(1, k, k == 2 ? 1 : 0, 12, 12, static_cast<uint8_t>(k), k < 5 ? k + 1 : 0);
  CityRecord c = world_->city(0, 12, 12, 1);
  c.set_stored_unit(0, 0x45);
  c.set_stored_unit(1, 255);
  aplay_windows()[kStatusWindow] = aplay_placement(400, 100, 160, 330);
  dos_aplay_size_status(e, 160, 330);
  call(e, 211, 1, {1, 0});
  for (const char* s : {"Militia", "Moves 1", "Line 3"}) text(e, s);
  call(e, 211, 2);
  const DosUnitPanel* u = dos_aplay_unit_panel(e);
  ASSERT_EQ(u->valid, 1);
  EXPECT_EQ(u->veteran, 1);
  ASSERT_EQ(u->stored_count, 1);
  EXPECT_EQ(u->stored[0].type, 5);
  ASSERT_EQ(u->stack_count, 5);
  EXPECT_STREQ(u->texts[2], "Line 3") << "the captured text stays";
  std::vector<std::pair<int32_t, int32_t>> at;
  for (const AplayNote& n : of_kind(kAplayNotePicture))
    if (n.value >= 64) at.emplace_back(n.x, n.y);
  const int32_t y0 = 41 + 8 * 3 + 4;
  const std::vector<std::pair<int32_t, int32_t>> want = {{8, y0},  {24, y0}, {40, y0}, {56, y0},
                                                         {8, y0 + 16}, {24, y0 + 16}};
  EXPECT_EQ(at, want) << "the stored unit first, then the stack";
  bool veteran = false, line3 = false;
  for (const AplayNote& n : of_kind(kAplayNoteText)) {
    veteran |= n.text == "Veteran" && n.x == 8 && n.y == 57;
    line3 |= n.text == "Line 3";
  }
  EXPECT_TRUE(veteran);
  EXPECT_FALSE(line3);
  // A short panel: the stack stops before the row that would start at H - 16, and the "more" line shows.
  aplay_windows()[kStatusWindow] = aplay_placement(400, 100, 160, 153);
  dos_aplay_size_status(e, 160, 153);
  notes_.clear();
  call(e, 211, 1, {1, 0});
  call(e, 211, 2);
  const DosSurface* s = dos_aplay_status_surface(e);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->height, 77);
  int32_t pictures = 0;
  for (const AplayNote& n : of_kind(kAplayNotePicture)) pictures += n.value >= 64;
  bool more = false;
  for (const AplayNote& n : of_kind(kAplayNoteText)) more |= n.text == "More" && n.x == 74 && n.y == 77 - 8;
  EXPECT_EQ(pictures, 4) << "stored and three of the stack";
  EXPECT_TRUE(more);
  // Without the veteran bit line 3 is the core's own.
  unit(1, 0, 0, 12, 12, 3, 1);
  notes_.clear();
  call(e, 211, 1, {1, 0});
  for (const char* s3 : {"Militia", "Moves 1", "Line 3"}) text(e, s3);
  call(e, 211, 2);
  line3 = false;
  for (const AplayNote& n : of_kind(kAplayNoteText)) line3 |= n.text == "Line 3" && n.y == 57;
  EXPECT_TRUE(line3);
  // A narrow window still gets an 80-pixel surface.
  dos_aplay_size_status(e, 100, 60);
  EXPECT_EQ(dos_aplay_status_surface(e)->width, 80);
  EXPECT_EQ(dos_aplay_status_surface(e)->height, 40);
}

TEST_F(DosAplayStatusTest, EndOfTurnLinesAndTheirBlink) {
  aplay_texts()[410] = "End of Turn";
  aplay_texts()[411] = "Press Enter";
  aplay_texts()[412] = "to continue";
  for (int32_t index = 0; index < 3; ++index) {
    notes_.clear();
    DosEngine* e = make(index);
    aplay_windows()[kStatusWindow] = aplay_placement(400, 100, 160, 330);
    dos_aplay_size_status(e, 160, 330);
    call(e, 211, 1, {1, 128});
    call(e, 211, 2);
    std::vector<int32_t> ys;
    for (const AplayNote& n : of_kind(kAplayNoteText)) ys.push_back(n.y);
    EXPECT_EQ(ys, (std::vector<int32_t>{66, 78, 86})) << index;
    call(e, 183, 1, {1, 128}, 0, 0);
    EXPECT_EQ(dos_aplay_unit_panel(e)->blink_byte, 7) << index;
    const uint64_t ticks = uint64_t{dos_refresh_ticks(e)};
    auto frame_time = [&](uint64_t k) { return (k * ticks * 1000000u + 1193181u) / 1193182u; };
    dos_aplay_frame(e, frame_time(10) - 1);
    EXPECT_EQ(dos_aplay_unit_panel(e)->blink_byte, 7) << index;
    dos_aplay_frame(e, frame_time(10));
    EXPECT_EQ(dos_aplay_unit_panel(e)->blink_byte, 0) << index;
    dos_aplay_frame(e, frame_time(20));
    EXPECT_EQ(dos_aplay_unit_panel(e)->blink_byte, 7) << index;
    EXPECT_EQ(counters(e)[kAplayBlinkPhases], 3u) << index;
    // The core's own blink text is ignored while the module blinks.
    text(e, "End of Turn");
    EXPECT_EQ(counters(e)[kAplayBlinkCore], 1u) << index;
    call(e, 183, 2);
    EXPECT_FALSE(e->blink.active);
    EXPECT_EQ(dos_aplay_unit_panel(e)->blink_byte, 0);
  }
}

TEST_F(DosAplayTest, UnitBlinkOnTheSmallMap) {
  world_->human(1);
  world_->see(1, 2, 2);
  small_map_words(1, 0, 0, 20, 15, 0, 0);
  DosEngine* e = make(0);
  aplay_windows()[kSmallMapWindow] = aplay_placement(400, 20, 80, 50);
  call(e, 225, 2);
  unit(1, 7, 0, 2, 2, 5);
  call(e, 183, 1, {1, 7}, 0, 0);
  EXPECT_EQ(dos_aplay_small_map_record(e)->cells[2][2], 15);
  const uint64_t ticks = uint64_t{dos_refresh_ticks(e)};
  auto frame_time = [&](uint64_t k) { return (k * ticks * 1000000u + 1193181u) / 1193182u; };
  dos_aplay_frame(e, frame_time(10));
  EXPECT_EQ(dos_aplay_small_map_record(e)->cells[2][2], 1) << "an ocean square";
  EXPECT_EQ(dos_surface_get_pixel(dos_aplay_small_map_surface(e), 2, 2), 1);
  dos_aplay_frame(e, frame_time(20));
  EXPECT_EQ(dos_aplay_small_map_record(e)->cells[2][2], 15);
  // A menu open keeps phase 2; the first frame after it restarts the count.
  aplay_test_busy_flag = 1;
  dos_aplay_frame(e, frame_time(21));
  EXPECT_EQ(dos_aplay_small_map_record(e)->cells[2][2], 1);
  dos_aplay_frame(e, frame_time(35));
  EXPECT_EQ(e->blink.phase, 2);
  aplay_test_busy_flag = 0;
  dos_aplay_frame(e, frame_time(36));
  EXPECT_EQ(dos_aplay_small_map_record(e)->cells[2][2], 15);
  // The unit's last drawing ends the blink in phase 2.
  vm_write16(vm_far(kArgSel, 0), 0);
  call(e, 125, 1, {}, 0x11C011DFu);
  EXPECT_FALSE(e->blink.active);
  EXPECT_EQ(dos_aplay_small_map_record(e)->cells[2][2], 1);
}

// A palette-only picture with every entry of first..last set to one level.
DosPicture aplay_palette_picture(int32_t first, int32_t last, uint8_t level) {
  DosPicture p{};
  p.has_palette = 1;
  p.palette_first = static_cast<uint8_t>(first);
  p.palette_last = static_cast<uint8_t>(last);
  for (int32_t i = first; i <= last; ++i) p.palette[3 * i] = p.palette[3 * i + 1] = p.palette[3 * i + 2] = level;
  return p;
}

TEST_F(DosAplayTest, MapPaletteByGovernment) {
  struct Choice {
    int32_t government, bit, file;
  };
  const Choice table[] = {{0, 0, 109}, {1, 1, 110}, {2, 0, 111}, {2, 1, 112}, {3, 0, 115}, {3, 1, 115},
                          {4, 0, 113}, {5, 1, 114}, {6, 0, 115}, {7, 1, -1},  {-2, 0, -1}, {8, 0, -1}};
  for (const Choice& c : table)
    EXPECT_EQ(dos_aplay_palette_file(c.government, c.bit), c.file) << c.government << " " << c.bit;
  static DosPicture sp = aplay_palette_picture(0, 255, 20);
  static DosPicture back3 = aplay_palette_picture(128, 255, 40);
  aplay_pictures()[145] = &sp;
  aplay_pictures()[115] = &back3;
  world_->human(2);
  DosEngine* e = make(0);
  vm_write16(gg::g_government.base() + 4, 3);
  dos_aplay_map_palette(e);
  EXPECT_EQ(counters(e)[kAplayPalBack], 1u) << "government 3";
  GameWorld::learn(2, 20);
  dos_aplay_map_palette(e);
  EXPECT_EQ(counters(e)[kAplayPalSame], 1u) << "government 3 either way, now in place";
  // A difference inside the cycle range only is the same palette.
  e->frame.back.palette.rgb[3 * 100] ^= 1;
  dos_aplay_map_palette(e);
  EXPECT_EQ(counters(e)[kAplayPalSame], 2u);
  e->frame.back.palette.rgb[3 * 130] ^= 1;
  dos_aplay_map_palette(e);
  EXPECT_EQ(counters(e)[kAplayPalBack], 2u);
  vm_write16(gg::g_government.base() + 4, 6);
  dos_aplay_map_palette(e);
  EXPECT_EQ(counters(e)[kAplayPalNone], 1u) << "government 6 with advance 20";
  aplay_pictures().erase(145);
  vm_write16(gg::g_government.base() + 4, 3);
  dos_aplay_map_palette(e);
  EXPECT_EQ(counters(e)[kAplayPalNone], 2u) << "no base palette";
  // Sixteen colours: counted, and a requested fade becomes kind 0 at the return to the map.
  DosEngine* ega = make(1);
  dos_request_return_fade(ega, 2);
  call(ega, 216, 1);
  EXPECT_EQ(counters(ega)[kAplayPalEga], 1u);
  EXPECT_EQ(dos_return_fade_kind(ega), -1) << "taken";
  EXPECT_EQ(ega->fade.running, 0) << "kind 0 shows no fade";
}

// NUKE1.PIC: frame e filled with e + 1, an EGA map giving colours by parity.
DosPicture aplay_blast_picture(std::vector<uint8_t>* pixels) {
  DosPicture p = aplay_palette_picture(0, 255, 50);
  p.width = 320;
  p.height = 200;
  pixels->assign(320 * 200, 0);
  for (int32_t f = 0; f < 28; ++f)
    for (int32_t y = 0; y < 44; ++y)
      for (int32_t x = 0; x < 44; ++x) (*pixels)[(45 * (f / 7) + 1 + y) * 320 + 45 * (f % 7) + 1 + x] = f + 1;
  p.pixels = pixels->data();
  p.ega_map_seen = 1;
  p.ega_first = 0;
  p.ega_last = 31;
  p.ega_count = 32;
  for (int32_t i = 0; i < 32; ++i) p.ega_map[i] = static_cast<uint8_t>((i & 15) << 4 | ((i + 1) & 15));
  return p;
}

TEST_F(DosAplayTest, NuclearBlastFramesPaletteAndReturn) {
  static std::vector<uint8_t> pixels;
  static DosPicture nuke = aplay_blast_picture(&pixels);
  static DosPicture sp = aplay_palette_picture(0, 255, 20);
  static DosPicture back = aplay_palette_picture(128, 255, 40);
  aplay_pictures()[90] = &nuke;
  aplay_pictures()[145] = &sp;
  aplay_pictures()[109] = &back;
  world_->human(0);
  const std::vector<uint16_t> copy_args = blast_window(30, 40);
  for (int32_t index : {0, 1}) {
    DosEngine* e = make(index);
    call(e, 179, 1);
    call(e, 93, 1, copy_args, 0x11B80E96u);
    EXPECT_FALSE(dos_aplay_element(e, 2)->active) << "no frame before the first tile";
    for (int32_t n = 0; n < 30; ++n) call(e, 167, 1, {0}, 0x11B80E78u);
    EXPECT_EQ(e->aplay.blast.frame_index, 22);
    call(e, 93, 1, copy_args, 0x11B80E96u);
    ASSERT_TRUE(dos_aplay_element(e, 2)->active) << index;
    const DosAplayElement* el = dos_aplay_element(e, 2);
    EXPECT_EQ(el->item.key, kDosAplayBlastKey);
    EXPECT_EQ(el->item.x, 30);
    EXPECT_EQ(el->item.y, 60);
    EXPECT_EQ(el->item.opaque_zero, 0);
    const DosSurface* s = dos_aplay_blast_surface(e);
    const int32_t col = 45 * (22 % 7) + 1, row = 45 * (22 / 7) + 1;
    if (index == 0) {
      EXPECT_EQ(dos_surface_get_pixel(s, 0, 0), 23);
      EXPECT_EQ(counters(e)[kAplayNukePalettes], 1u);
    } else {
      EXPECT_EQ(dos_surface_get_pixel(s, 0, 0), (col + row) % 2 == 0 ? 23 & 15 : 24 & 15);
      EXPECT_EQ(dos_surface_get_pixel(s, 1, 0), (col + 1 + row) % 2 == 0 ? 23 & 15 : 24 & 15);
      EXPECT_EQ(counters(e)[kAplayNukePalettes], 0u);
      // Frame 21 starts at column 1, row 136: the parity is the picture's, not the surface's.
      e->aplay.blast.frame_index = 21;
      call(e, 93, 1, copy_args, 0x11B80E96u);
      EXPECT_EQ(dos_surface_get_pixel(s, 0, 0), 23 & 15) << "137 is odd: the low four bits";
      EXPECT_EQ(dos_surface_get_pixel(s, 1, 0), 22 & 15);
    }
    // A minimised map window clears the element; the next frame after restoring brings it back.
    aplay_windows()[kMapWindow].minimised = 1;
    dos_aplay_invalidate(e);
    EXPECT_FALSE(dos_aplay_element(e, 2)->active);
    aplay_windows()[kMapWindow].minimised = 0;
    call(e, 167, 1, {0}, 0x11B80E78u);
    call(e, 93, 1, copy_args, 0x11B80E96u);
    EXPECT_TRUE(dos_aplay_element(e, 2)->active);
    call(e, 179, 2, {}, 0, 1000);
    EXPECT_FALSE(dos_aplay_element(e, 2)->active);
    EXPECT_EQ(counters(e)[kAplayNukeReturns], index == 0 ? 1u : 0u);
    EXPECT_EQ(e->aplay.blast.frame_index, -1);
  }
  // An unreadable rectangle and a missing picture.
  DosEngine* e = make(0);
  call(e, 179, 1);
  call(e, 167, 1, {0}, 0x11B80E78u);
  call(e, 93, 1, {0, 0, 0, 0, 0, 0, 0, 0}, 0x11B80E96u);
  EXPECT_EQ(counters(e)[kAplayNukeUnread], 1u);
  aplay_pictures().erase(90);
  call(e, 93, 1, copy_args, 0x11B80E96u);
  EXPECT_EQ(counters(e)[kAplayNukePicMissing], 1u);
}

}  // namespace

namespace {

// The PC-98 style's blast from the synthetic set's NUKE1.SPC, parsed again for each blast.
TEST_F(DosAplayTest, Pc98BlastFromTheSpriteSheet) {
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr), 1);
  const std::vector<uint16_t> copy_args = blast_window(8, 4);
  DosEngine* e = make(2);
  ASSERT_EQ(e->frame.front.double_size, 1);
  for (int32_t blast = 0; blast < 2; ++blast) {
    call(e, 179, 1);
    EXPECT_EQ(e->aplay.blast.sheet_parsed, 0) << "forgotten at the start";
    call(e, 167, 1, {0}, 0x11B80E78u);
    call(e, 93, 1, copy_args, 0x11B80E96u);
    EXPECT_EQ(e->aplay.blast.sheet_parsed, 1);
    EXPECT_EQ(e->aplay.blast.sheet.count, 28);
    ASSERT_TRUE(dos_aplay_element(e, 2)->active) << blast;
    const DosSurface* s = dos_aplay_blast_surface(e);
    ASSERT_EQ(s->width, 88);
    EXPECT_EQ(s->scale, 2);
    int32_t low = 0, high = 0;
    for (int32_t i = 0; i < 88 * 88; ++i) {
      low += s->pixels[i] != 0 && s->pixels[i] < 16;
      high += s->pixels[i] >= 16 && s->pixels[i] < 32;
    }
    EXPECT_EQ(low, 0) << "frame colours moved to 16-31";
    EXPECT_GT(high, 0);
    call(e, 179, 2);
  }
  EXPECT_EQ(counters(e)[kAplayNukes], 2u);
  EXPECT_EQ(counters(e)[kAplayNukeFrames], 2u);
  EXPECT_EQ(counters(e)[kAplayNukeReturns], 0u) << "no palette in sixteen colours";
  EXPECT_EQ(dos_aplay_nuke(e, 28), 0) << "past the sheet";
  dos_pc98_close();
}

}  // namespace

namespace {

// The PC-98 layout marks a sentried unit with the letter S; the DOS layout greys it instead.
TEST_F(DosAplayStatusTest, SentriedUnitInBothLayouts) {
  DosEngine* e = make(2);
  DosNationPanel nation{};
  DosUnitPanel u{};
  u.valid = 1;
  u.nation = 1;
  u.unit = 0;
  u.human = 3;
  u.stack_count = 1;
  u.stack[0] = DosUnitEntry{2, 0x01, 255, 0};
  for (int32_t scale : {2, 1}) {
    notes_.clear();
    DosSurface s{};
    dos_surface_alloc(&s, 80 * scale, 100 * scale, 0);
    s.scale = static_cast<uint8_t>(scale);
    dos_aplay_draw_status(e, &s, &nation, &u);
    std::vector<AplayNote> letters = of_kind(kAplayNoteText);
    if (scale == 2) {
      ASSERT_EQ(letters.size(), 1u);
      EXPECT_EQ(letters[0].text, "S");
      EXPECT_EQ(letters[0].colour, 25) << "nation 1's letter colour";
      EXPECT_EQ(letters[0].x, 2 * 4 + 10);
      EXPECT_EQ(letters[0].y, 2 * 45 + 10);
    } else {
      EXPECT_TRUE(letters.empty());
    }
    std::vector<AplayNote> pictures = of_kind(kAplayNotePicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].value, 1 * 32 + 2 + 64);
    EXPECT_EQ(pictures[0].x, scale == 2 ? 4 : 8);
    dos_surface_free(&s);
  }
}

// The status panel's surface: single size in the default screen's colour mode (dithered on the EGA
// instance) without the PC-98 pieces, double size in its own colours with them.
TEST_F(DosAplayStatusTest, TheStatusSurfaceTakesThePiecesForm) {
  for (int32_t index : {0, 1}) {
    DosEngine* e = make(index);
    ASSERT_EQ(dos_base_pieces_look(e), 0) << index;
    dos_aplay_size_status(e, 160, 330);
    const DosSurface* s = dos_aplay_status_surface(e);
    ASSERT_NE(s, nullptr) << index;
    EXPECT_EQ(s->scale, 1) << index;
    EXPECT_EQ(s->width, 80) << index;
    EXPECT_EQ(s->screen_colours, 1) << index;
  }
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr), 1);
  DosEngine* e = make(2);
  if (dos_base_picture_set(e) == nullptr) ASSERT_EQ(dos_base_pictures_cut(e, nullptr), 0);
  ASSERT_EQ(dos_base_pieces_look(e), 1);
  dos_aplay_size_status(e, 160, 330);
  const DosSurface* s = dos_aplay_status_surface(e);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->scale, 2);
  EXPECT_EQ(s->width, 160);
  EXPECT_EQ(s->screen_colours, 0);
  dos_pc98_close();
}

// The end-of-turn panel's first line: the PC-98 layout lights it in fixed colours by the blink byte,
// the DOS layout draws it in the byte itself; the other two lines take the layout's ink.
TEST_F(DosAplayStatusTest, EndOfTurnLinesInBothLayouts) {
  aplay_texts()[410] = "End of Turn";
  aplay_texts()[411] = "Press Enter";
  aplay_texts()[412] = "to continue";
  DosEngine* e = make(2);
  DosNationPanel nation{};
  DosUnitPanel u{};
  u.valid = 1;
  u.nation = 1;
  u.unit = 128;
  struct Case {
    int32_t scale;
    uint8_t blink_byte;
    int32_t first, ink;
  };
  for (const Case& c : {Case{2, 7, 29, 16}, Case{2, 0, 16, 16}, Case{1, 7, 7, 0}, Case{1, 3, 3, 0}}) {
    notes_.clear();
    u.blink_byte = c.blink_byte;
    DosSurface s{};
    dos_surface_alloc(&s, 80 * c.scale, 100 * c.scale, 0);
    s.scale = static_cast<uint8_t>(c.scale);
    dos_aplay_draw_status(e, &s, &nation, &u);
    const std::vector<AplayNote> lines = of_kind(kAplayNoteText);
    ASSERT_EQ(lines.size(), 3u) << c.scale;
    EXPECT_EQ(lines[0].text, "End of Turn");
    EXPECT_EQ(lines[0].colour, c.first) << c.scale << " byte " << int(c.blink_byte);
    EXPECT_EQ(lines[1].colour, c.ink) << c.scale;
    EXPECT_EQ(lines[2].colour, c.ink) << c.scale;
    dos_surface_free(&s);
  }
}

}  // namespace

namespace {

// The module's default DOS data sources on the synthetic DOS edition.
class DosAplayDataTest : public DosAplayTest {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    DosAplayTest::SetUp();
    ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  }
  DosEngine* make_with_data(int32_t index) {
    DosEngine* e = make(index);
    dos_aplay_set_data_sources(e, nullptr, nullptr, nullptr);
    return e;
  }
  static inline DosDrawData* data_ = nullptr;
};

TEST_F(DosAplayDataTest, BlastAndMapPaletteFromTheEditionFiles) {
  ASSERT_STREQ(dos_file_entry(90).name, "NUKE1.PIC");
  ASSERT_STREQ(dos_file_entry(145).name, "SP256.PAL");
  ASSERT_STREQ(dos_file_entry(115).name, "BACK3A.PAL");
  world_->human(1);
  vm_write16(gg::g_government.base() + 2, 3);
  const std::vector<uint16_t> copy_args = blast_window(30, 40);
  for (int32_t index : {0, 1}) {
    DosEngine* e = make_with_data(index);
    call(e, 179, 1);
    for (int32_t n = 0; n < 30; ++n) call(e, 167, 1, {0}, 0x11B80E78u);
    call(e, 93, 1, copy_args, 0x11B80E96u);
    ASSERT_TRUE(dos_aplay_element(e, 2)->active) << index;
    const DosSurface* s = dos_aplay_blast_surface(e);
    // Frame 22 at column 46, row 136: even sums take the map's high four bits.
    EXPECT_EQ(dos_surface_get_pixel(s, 0, 0), index == 0 ? 23 : 23 & 15) << index;
    EXPECT_EQ(dos_surface_get_pixel(s, 43, 43), index == 0 ? 23 : 23 & 15) << index;
    EXPECT_EQ(dos_surface_get_pixel(s, 1, 0), index == 0 ? 23 : 24 & 15) << index;
    call(e, 179, 2, {}, 0, 5000);
    EXPECT_EQ(counters(e)[kAplayNukeReturns], index == 0 ? 1u : 0u) << index;
    EXPECT_EQ(counters(e)[kAplayPalBack], index == 0 ? 1u : 0u) << "the map palette of SP256.PAL and BACK3A.PAL";
    EXPECT_EQ(counters(e)[kAplayPalEga], 0u) << "the EGA blast sets no palette, so it asks for none";
  }
}

}  // namespace

namespace {

// The small map and the status panel over the game's windows on the host frame, in each style,
// and a blast frame.
TEST_F(DosAplayDataTest, GoldensOverTheHostFrame) {
  world_->island({"0000", "0000", "0000"}, 20, 20);
  world_->human(1);
  world_->see_all(1);
  world_->city(0, 21, 21, 1).set_seen_size(1);
  world_->city(1, 60, 30, 3).set_seen_size(2);
  small_map_words(2, 40, 20, 70, 40, 20, 10);
  unit(1, 0, 0, 21, 20, 3, 1);
  unit(1, 1, 8, 21, 20, 1, 2);
  unit(1, 2, 0x02, 21, 20, 0, 0);
  aplay_windows()[kSmallMapWindow] = aplay_placement(400, 20, 160, 100);
  aplay_windows()[kStatusWindow] = aplay_placement(400, 130, 160, 330);
  const char* const names[3] = {"aplay_vga.png", "aplay_ega.png", "aplay_pc98.png"};
  for (int32_t index = 0; index < 3; ++index) {
    DosEngine* e = make_with_data(index);
    dos_test_ramp_palette(&e->frame.back.palette);
    call(e, 225, 2);
    call(e, 62, 1);
    text(e, "Qorvan Empire");
    text(e, "3000 BC");
    call(e, 62, 2);
    call(e, 211, 1, {1, 0});
    text(e, "Qorvan Militia");
    text(e, "Moves: 1");
    call(e, 211, 2);
    dos_aplay_set_zoom(e, 1, 60, 30, 90, 50);
    dos_aplay_invalidate(e);
    ASSERT_TRUE(dos_aplay_element(e, 0)->active && dos_aplay_element(e, 1)->active) << index;
    DosTestHost host(640, 480, 3);
    dos_compose_host_overlays(e, host);
    ASSERT_TRUE(e->frame.composite_exists);
    const Surface& c = e->frame.composite;
    std::vector<uint32_t> crop;
    for (int32_t y = 10; y < 470; ++y)
      for (int32_t x = 390; x < 570; ++x) crop.push_back(c.pixels[y * c.width + x]);
    dos_expect_golden(crop.data(), 180, 460, names[index]);
  }
  // A blast frame from NUKE1.PIC.
  DosEngine* e = make_with_data(0);
  const std::vector<uint16_t> copy_args = blast_window(30, 40);
  call(e, 179, 1);
  for (int32_t n = 0; n < 12; ++n) call(e, 167, 1, {0}, 0x11B80E78u);
  call(e, 93, 1, copy_args, 0x11B80E96u);
  ASSERT_NE(dos_aplay_blast_surface(e), nullptr);
  const std::vector<uint32_t> blast = dos_draw_test_picture(dos_aplay_blast_surface(e));
  dos_expect_golden(blast.data(), 44, 44, "aplay_blast.png");
}

}  // namespace
