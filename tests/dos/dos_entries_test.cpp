// One instance's entries: the reset's steps and the modules' fan-out orders as a part listener hears
// them, the styles' constants after the reset, the hold flags of the call entry, the watches over
// w16 windows, and the pointer image's change after a reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_fade.h"
#include "dos/play/dos_play_overlays.h"
#include "dos_engine_fixture.h"
#include "dos_input_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "machine/vm_regs.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "support/dos_part_recorder.h"
#include "zoom/zoom_routines.h"

namespace {

// The names of the log that end with the suffix, in order.
std::vector<std::string> dos_ent_only(const std::vector<std::string>& log, const std::string& suffix) {
  std::vector<std::string> out;
  for (const std::string& s : log)
    if (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(s);
  return out;
}


}  // namespace

TEST(DosEntries, ResetOrderAndStyles) {
  const std::vector<std::string> resets = {
      "dos_bitmaps_reset", "dos_setup_reset",  "dos_replay_reset",    "dos_saves_reset", "dos_preskin_reset",
      "dos_aplay_reset",   "dos_report_reset", "dos_palace_reset",    "dos_leader_reset", "dos_city_reset",
      "dos_space_reset",   "dos_cityview_reset", "dos_rdlg_reset",    "dos_lexo_reset",  "dos_news_reset",
      "dos_pointer_reset", "dos_title_reset"};
  struct Want {
    uint32_t ticks;
    int32_t stretch, double_front, sixteen;
  };
  const Want want[3] = {{17024, 7, 0, 0}, {19886, 7, 0, 1}, {21147, 0, 1, 1}};
  for (int32_t i = 0; i < kDosInstances; ++i) {
    DosTestEngine e(i);
    DosPartRecorder parts(e);
    dos_set_ega_style(e, 1);  // the EGA and PC-98 instances keep their own style
    dos_set_pc98_style(e, 1);
    if (i == 0) {
      dos_set_ega_style(e, 0);
      dos_set_pc98_style(e, 0);
    }
    dos_engine_reset(e);
    const std::vector<std::string> log = parts.heard();
    EXPECT_EQ(dos_ent_only(log, "_reset"), resets) << "instance " << i;
    EXPECT_EQ(dos_refresh_ticks(e), want[i].ticks);
    EXPECT_EQ(e->timing.tick_stretch, want[i].stretch);
    EXPECT_EQ(dos_front_screen(e)->double_size, want[i].double_front);
    EXPECT_EQ(dos_sixteen_colours(e), want[i].sixteen);
    // Without PC-98 files even the PC-98 instance clears BASE.PIC; only 256 colours set up cycles.
    EXPECT_EQ(dos_base_picture_set(e), nullptr) << "instance " << i;
    EXPECT_EQ(dos_colour_cycles(e)->cycles[2].count, want[i].sixteen ? 0 : 16) << "instance " << i;
    EXPECT_EQ(log.back(), "dos_pointer_update") << "the reset ends with the pointer update";
    // Only instance 0 files the counted problems under its screen ids.
    dos_data_reset_counters();
    dos_data_count(20);
    EXPECT_EQ(dos_data_issue_count(), i == 0 ? 1 : 0) << "instance " << i;
  }
}

TEST(DosEntries, CallFanOutOrders) {
  DosTestEngine e(0);
  DosPartRecorder parts(e);
  dos_engine_reset(e);
  parts.clear();
  CallEvent c = dos_test_call(5, 1);
  dos_engine_call(e, &c);
  EXPECT_EQ(dos_ent_only(parts.heard(), "_call"),
            (std::vector<std::string>{"dos_title_call", "dos_replay_call", "dos_bitmaps_call", "dos_preskin_call",
                                      "dos_saves_call", "dos_aplay_call", "dos_report_call", "dos_palace_call",
                                      "dos_leader_call", "dos_city_call", "dos_space_call", "dos_cityview_call",
                                      "dos_news_call", "dos_rdlg_call", "dos_lexo_call"}));
  EXPECT_TRUE(dos_ent_only(parts.heard(), "_frame").empty()) << "no title frame on an entry";
  for (uint8_t phase : {2, 0, 7}) {
    parts.clear();
    c = dos_test_call(5, phase);
    dos_engine_call(e, &c);
    const std::vector<std::string> log = parts.heard();
    EXPECT_EQ(log.front(), "dos_title_frame") << int{phase};
    EXPECT_EQ(dos_ent_only(log, "_call"),
              (std::vector<std::string>{"dos_bitmaps_call", "dos_replay_call", "dos_preskin_call", "dos_saves_call",
                                        "dos_aplay_call", "dos_report_call", "dos_palace_call", "dos_leader_call",
                                        "dos_city_call", "dos_space_call", "dos_cityview_call", "dos_lexo_call",
                                        "dos_news_call", "dos_title_call"}))
        << "no replica dialogs on an exit, phase " << int{phase};
  }
  // The map window's opening rebuilds the maps and cycles, then the screens follow.
  dos_colour_cycles_clear(dos_colour_cycles(e));
  c = dos_test_call(215, 2);
  dos_engine_call(e, &c);
  EXPECT_EQ(dos_front_screen(e)->textured, 1);
  EXPECT_EQ(dos_colour_cycles(e)->cycles[0].count, 8) << "set up again";
  // The palette cycles step on CyclePaletteColors' entry in 256 colours only.
  DosPalette* back = &dos_back_screen(e)->palette;
  const uint32_t changes = back->changes;
  c = dos_test_call(222, 1);
  dos_engine_call(e, &c);
  EXPECT_EQ(dos_colour_cycles(e)->cycles[2].phase, 15);
  EXPECT_EQ(back->changes, changes + 3) << "one step of each cycle";
  dos_request_return_fade(e, 1);
  ASSERT_EQ(dos_return_fade_start(e, back, nullptr, 0), 1);
  dos_engine_call(e, &c);
  EXPECT_EQ(dos_colour_cycles(e)->cycles[2].phase, 15) << "not while a return fade runs";
  // The engine's frame steps the fade on the back palette.
  const uint32_t faded = back->changes;
  dos_engine_frame(e, 1000000);
  EXPECT_EQ(back->changes, faded + 1);
  EXPECT_EQ(dos_return_fade_pending(e), 0);
  DosTestEngine ega(1);
  dos_engine_reset(ega);
  c = dos_test_call(222, 1);
  const uint32_t ega_changes = dos_back_screen(ega)->palette.changes;
  dos_engine_call(ega, &c);
  EXPECT_EQ(dos_back_screen(ega)->palette.changes, ega_changes) << "sixteen colours: no cycles";
}

TEST(DosEntries, MessageInvalidateAndFrameOrders) {
  DosTestEngine e(0);
  DosPartRecorder parts(e);
  dos_engine_reset(e);
  parts.clear();
  WindowEvent w{};
  w.kind = 5;
  dos_engine_message(e, &w);
  EXPECT_EQ(dos_ent_only(parts.heard(), "_message"),
            (std::vector<std::string>{"dos_title_message", "dos_setup_message", "dos_report_message",
                                      "dos_palace_message", "dos_leader_message", "dos_city_message",
                                      "dos_space_message", "dos_cityview_message", "dos_lexo_message",
                                      "dos_news_message", "dos_bitmaps_message", "dos_preskin_message",
                                      "dos_rdlg_message", "dos_aplay_message"}));
  parts.clear();
  dos_engine_frame(e, 1000);
  EXPECT_EQ(dos_ent_only(parts.heard(), "_frame"),
            (std::vector<std::string>{"dos_title_frame", "dos_palace_frame",
                                      "dos_space_frame", "dos_aplay_frame", "dos_city_frame", "dos_cityview_frame",
                                      "dos_rdlg_frame", "dos_report_frame", "dos_news_frame"}));
  parts.clear();
  const Rect r{-5, -5, 900, 900};
  dos_engine_invalidate(e, 640, 480, &r);
  std::vector<std::string> inv = parts.heard();
  inv.resize(5);
  EXPECT_EQ(inv, (std::vector<std::string>{"dos_aplay_invalidate", "dos_rdlg_invalidate", "dos_news_invalidate",
                                           "dos_preskin_set_client_anchor(0)", "dos_preskin_invalidate"}));
  // The pointer hides while a module is busy, the busy ones asked in their order.
  parts.clear();
  e->city.visit.active = e->city.visit.showing = 1;  // the city, a cursor open
  e->city.visit.submode = 'a';
  dos_update_pointer(e);
  EXPECT_EQ(parts.heard(), (std::vector<std::string>{"dos_title_busy", "dos_report_busy", "dos_palace_busy",
                                                      "dos_city_busy", "dos_set_pointer_hidden(1)",
                                                      "dos_pointer_update"}));
  e->city.visit = DosCityVisit{};
  e->title.load_filled = 1;  // a loaded game not yet in play keeps the title busy
  e->title.record.state = 2;
  e->saves.showing = 1;
  parts.clear();
  dos_update_pointer(e);
  ASSERT_GE(parts.heard().size(), 2u);
  EXPECT_EQ(parts.heard()[parts.heard().size() - 2], "dos_set_pointer_hidden(0)")
      << "the title's sequence leaves the pointer over the saved-game picker";
}

TEST(DosEntries, HoldFlagsOfTheCallEntry) {
  DosTestEngine e(0);
  dos_engine_reset(e);
  static ZoomView view{};
  view.serial = 41;
  zoom_routines.zoom_view = [] { return static_cast<const ZoomView*>(&view); };
  const uint32_t kTitleLoad = 0x11E00807;
  // New game setup: waits for the map, disarms the hold.
  e->watch.hold_armed = 1;
  e->watch.panels_drawn = 3;
  CallEvent c = dos_test_call(109, 1);
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.await_map, 1);
  EXPECT_EQ(e->watch.hold_armed, 0);
  EXPECT_EQ(e->watch.panels_drawn, 0);
  EXPECT_EQ(e->watch.map_view_serial, 41u);
  // The load dialog from anywhere else leaves the flags alone.
  dos_engine_reset(e);
  c = dos_test_call(130, 1, 0x11E00808);
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.await_map, 0);
  c = dos_test_call(130, 2, 0x11E00808);
  vm_regs.ax = 3;
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.hold_armed, 0);
  // From the title menu: armed on a successful return, all cleared on AX 0xFFFF.
  // The call site of the title menu's call when the probes' table has it, else its return address.
  const int16_t site = e->probes.find_callsite(130, kTitleLoad);
  c = dos_test_call(130, 1, kTitleLoad, site);
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.await_map, 1);
  c = dos_test_call(130, 2, kTitleLoad, site);
  vm_regs.ax = 3;
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.hold_armed, 1);
  EXPECT_EQ(e->watch.hold_through_setup, 1);
  EXPECT_EQ(e->watch.await_map, 1);
  vm_regs.ax = 0xFFFF;
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.hold_armed, 0);
  EXPECT_EQ(e->watch.hold_through_setup, 0);
  EXPECT_EQ(e->watch.await_map, 0);
  // The panels drawn on their functions' exits.
  c = dos_test_call(225, 2);
  dos_engine_call(e, &c);
  c = dos_test_call(211, 2);
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.panels_drawn, 3);
  // Waiting for input in play ends the hold.
  e->watch.hold_armed = 1;
  e->watch.await_map = 1;
  e->title.record.state = 9;
  c = dos_test_call(30, 1);
  dos_engine_call(e, &c);
  EXPECT_EQ(e->watch.hold_armed, 0);
  EXPECT_EQ(e->watch.await_map, 0);
  zoom_routines = ZoomRoutines{};
  vm_regs.ax = 0;
}

TEST(DosEntries, HoldByTitleState) {
  DosTestEngine e(0);
  dos_engine_reset(e);
  struct Case {
    uint8_t state, through_setup, armed_after, held;
  };
  // Without a screen on the stack and nothing foreign up, an armed hold holds unless its state ends it.
  const Case cases[] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {7, 1, 0, 0}, {8, 0, 0, 0}, {8, 1, 1, 1}, {3, 0, 1, 1}};
  for (const Case& k : cases) {
    e->watch.hold_armed = 1;
    e->watch.hold_through_setup = k.through_setup;
    e->title.record.state = k.state;
    dos_window_watch(e);
    EXPECT_EQ(e->watch.hold_armed, k.armed_after) << int{k.state};
    EXPECT_EQ(dos_frame_held(e), k.held) << int{k.state};
  }
  // State 9 without a map window: the map is not ready and the hold stays.
  e->watch.hold_armed = 1;
  e->title.record.state = 9;
  dos_window_watch(e);
  EXPECT_EQ(e->watch.hold_armed, 1);
  EXPECT_EQ(dos_frame_held(e), 1);
}

TEST(DosEntries, PointerChangedAfterReset) {
  DosTestEngine e(0);
  dos_engine_reset(e);
  PointerImage p{};
  int32_t changed = 7;
  // Without sheets the reset's update publishes "no pointer".
  EXPECT_EQ(dos_engine_pointer_image(e, &p, &changed), 1);
  EXPECT_EQ(changed, 1) << "the first image";
  EXPECT_EQ(p.pixels, nullptr);
  EXPECT_EQ(dos_engine_pointer_image(e, &p, &changed), 1);
  EXPECT_EQ(changed, 0);
  dos_engine_reset(e);
  EXPECT_EQ(dos_engine_pointer_image(e, &p, &changed), 1);
  EXPECT_EQ(changed, 1) << "the first image after a reset";
  EXPECT_EQ(dos_engine_pointer_image(e, &p, &changed), 1);
  EXPECT_EQ(changed, 0);
  dos_set_pointer_shape(e, 140);  // a cursor with no image of its own
  dos_pointer_update(e);
  EXPECT_EQ(dos_engine_pointer_image(e, &p, &changed), 0);
  dos_set_pointer_shape(e, 0);
  dos_pointer_update(e);
  EXPECT_EQ(dos_engine_pointer_image(e, &p, &changed), 1);
  EXPECT_EQ(changed, 1) << "back after none";
  EXPECT_EQ(dos_engine_follows_core_frames(e), 0);
}

class DosEntriesWindows : public DosInputTest {};

TEST_F(DosEntriesWindows, MapReadyOnTheWorldsWindows) {
  DosTestEngine e(0);
  dos_engine_reset(e);
  register_class({"QOR"});
  register_class({"QOX"});
  const uint16_t map = create("QOR", "", kDosInPopup, 0, 20, 400, 300);
  const uint16_t small_map = create("QOX", "", kDosInPopup, 400, 20, 100, 100);
  static ZoomView view{};
  view = ZoomView{};
  zoom_routines.zoom_view = [] { return static_cast<const ZoomView*>(&view); };
  vm_write16(0x12B00004, map);
  vm_write16(0x12B0001C, small_map);
  vm_write16(0x12B00034, 0);
  // The play screen's small map and status panel over their windows.
  e->aplay.elements[0].active = e->aplay.elements[1].active = 1;
  EXPECT_EQ(dos_map_ready(e), 0) << "no zoom view yet";
  view.window = map;
  view.serial = 9;
  EXPECT_EQ(dos_map_ready(e), 1);
  e->watch.await_map = 1;
  e->watch.map_view_serial = 9;
  EXPECT_EQ(dos_map_ready(e), 0) << "the same view as when the load began";
  view.serial = 10;
  EXPECT_EQ(dos_map_ready(e), 0) << "the small map not drawn since";
  e->watch.panels_drawn = 1;
  EXPECT_EQ(dos_map_ready(e), 1);
  // With the status window shown both panels are wanted.
  const uint16_t status = create("QOX", "", kDosInPopup, 400, 200, 100, 100);
  vm_write16(0x12B00034, status);
  EXPECT_EQ(dos_map_ready(e), 0) << "the status panel not drawn since";
  e->watch.panels_drawn = 3;
  EXPECT_EQ(dos_map_ready(e), 1);
  e->aplay.elements[1].active = 0;
  EXPECT_EQ(dos_map_ready(e), 0) << "the status panel not over its window yet";
  e->aplay.elements[1].active = 1;
  e->watch.await_map = 0;
  e->watch.panels_drawn = 0;
  EXPECT_EQ(dos_map_ready(e), 1) << "panels count only while waiting for the map";
  register_class({"QOZ"});
  const uint16_t other = create("QOZ", "", kDosInPopup, 0, 20, 400, 300);
  vm_write16(0x12B00004, other);
  view.window = other;
  EXPECT_EQ(dos_map_ready(e), 0) << "class not exactly QOR";
  zoom_routines = ZoomRoutines{};
}

// The play screen's default placement of a core window from the window snapshot.
TEST_F(DosEntriesWindows, PlayScreenPlacement) {
  DosTestEngine e(0);
  dos_engine_reset(e);
  register_class({"QOX"});
  const uint16_t shown = create("QOX", "", kDosInPopup, 400, 20, 100, 80);
  const uint16_t small = create("QOX", "", kDosInPopup | kWsMinimize, 10, 10, 50, 50);
  DosWindowPlacement p{};
  ASSERT_EQ(dos_aplay_default_placement(e, shown, &p), 1);
  W16WindowInfo info{};
  ASSERT_EQ(core_window_info(shown, &info), 1);
  EXPECT_EQ(p.shown, 1);
  EXPECT_EQ(p.minimised, 0);
  EXPECT_EQ(p.left, info.client_rect.left);
  EXPECT_EQ(p.width, info.client_rect.right - info.client_rect.left);
  EXPECT_EQ(p.height, info.client_rect.bottom - info.client_rect.top);
  ASSERT_EQ(p.visible_count, 1) << "nothing over it";
  EXPECT_EQ(p.visible[0], (Rect{info.client_rect.left, info.client_rect.top, info.client_rect.right,
                               info.client_rect.bottom}));
  EXPECT_EQ(p.cut_count, 0);
  ASSERT_EQ(dos_aplay_default_placement(e, small, &p), 1);
  EXPECT_EQ(p.minimised, 1);
  EXPECT_EQ(dos_aplay_default_placement(e, 0, &p), 0);
  EXPECT_EQ(dos_aplay_default_placement(e, 0x7777, &p), 0) << "no such window";
}

TEST_F(DosEntriesWindows, WindowsOverTheReplicaCounted) {
  DosTestEngine e(0);
  dos_engine_reset(e);
  register_class({"QOR"});
  const uint16_t screen = create("QOR", "", kDosInPopup, 100, 100, 200, 200);
  W16WindowInfo info{};
  ASSERT_EQ(core_window_info(screen, &info), 1);
  // A kind-1 screen with its replica active, bound to the window.
  int32_t id = 0;
  for (const DosScreenDef& d : kDosScreenDefTable)
    if (d.kind == 1 && id == 0) id = d.id;
  e->screens.entries[0] = DosScreenEntry{&kDosScreenDefTable[id - 1], screen, 0, 0, 0, -1};
  e->screens.count = 1;
  dos_set_replica_active(e, id, 1);
  const W16Rect c = info.client_rect;
  // Touching the client's left edge only: not covering it.
  create("QOR", "", kDosInPopup, static_cast<int16_t>(c.left - 50), c.top, 50, 20);
  dos_watch_windows(e);
  EXPECT_EQ(dos_foreign_windows(e), 0);
  const uint16_t boxed = create("QOR", "", kDosInPopup, static_cast<int16_t>(c.left - 49), c.top, 50, 20);
  dos_watch_windows(e);
  EXPECT_EQ(dos_foreign_windows(e), 1);
  dos_test_box(e, boxed, 1, 2, DosMenu{});
  ++e->screens.serial;
  dos_watch_windows(e);
  EXPECT_EQ(dos_foreign_windows(e), 0) << "a window with a DOS box is the engine's own";
}
