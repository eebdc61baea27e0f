// The controller's stand-ins as w16 and the machine reach them, through the routines
// present_install_routines puts in the table: the records of core frames and damage notes, the
// limits of the notes, the answer about layers, and the reentry rule of events, ticks and calls.
#include <gtest/gtest.h>

#include <vector>

#include "present/core_events.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "present/core_reentry.h"
#include "present/core_services.h"
#include "present/pres_controller.h"
#include "present/pres_siblings.h"
#include "modern/modern_routines.h"
#include "present/present_routines.h"

namespace {

class CoreEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    pres_controller_clear();
    pres_frame_notes = PresFrameParts{};
    present_install_routines();
  }
  void TearDown() override {
    present_routines = PresentRoutines{};
    core_reentry_flag = 0;
    pres_controller_clear();
  }
  static const PresentRoutines& pr() { return present_routines; }
};

TEST_F(CoreEvents, DamageNotesKeepAtMostWhatTheFrameCanUse) {
  Rect rects[10];
  for (int32_t i = 0; i < 10; ++i) rects[i] = Rect{i, 0, i + 1, 1};
  pr().note_screen_damage(rects, 10, 1);
  EXPECT_EQ(pres_ctl.reported_count, 8);
  EXPECT_EQ(pres_ctl.reported_parts[7].x0, 7);
  pr().note_screen_damage(rects, -1, 0);
  EXPECT_EQ(pres_ctl.reported_count, 0);

  const Rect outside{1, 2, 3, 4};
  pr().note_palette_damage(rects, rects, 2, &outside);
  EXPECT_EQ(pres_ctl.popup_count, 2);
  pr().note_palette_damage(rects, rects, 13, &outside);
  EXPECT_EQ(pres_ctl.popup_count, -1) << "more than 12 layers: unusable";
  pr().note_palette_damage(nullptr, rects, 2, &outside);
  EXPECT_EQ(pres_ctl.popup_count, -1);

  // A frame takes the notes in force and leaves none for the next.
  pr().note_screen_damage(rects, 3, 1);
  const Rect damage{0, 0, 3, 1};
  pr().core_frame(nullptr, 640, 480, nullptr, &damage);
  EXPECT_EQ(pres_ctl.core_frames, 1u);
  EXPECT_EQ(pres_frame_notes.count, 3);
  EXPECT_EQ(pres_ctl.reported_count, 0);
  EXPECT_EQ(pres_ctl.popup_count, -1);
}

// A presentation registered in the dos slot that records what each core frame tells it.
uint32_t g_told = 0;
int32_t g_told_width = 0;
void record_invalidate(void*, const uint8_t*, int32_t width, int32_t, const uint8_t*, const Rect*) {
  ++g_told;
  g_told_width = width;
}
const PresentationOps kRecording{.name = "recording", .invalidate = record_invalidate};

TEST_F(CoreEvents, FramesReachThePresentationsAndOnlyDamagedOnesCount) {
  g_told = 0;
  pres_ctl.registry[kKindDos] = &kRecording;
  for (int32_t i = 0; i < 6; ++i) {
    const Rect damage{0, 0, i, i};  // the first is empty
    pr().core_frame(nullptr, 100 + i, 50, nullptr, &damage);
  }
  EXPECT_EQ(g_told, 6u);
  EXPECT_EQ(pres_ctl.core_frames, 5u);
  EXPECT_EQ(g_told_width, 105);
}

// Window layers that present five client rectangles and refuse a capacity that cannot hold them.
bool g_layers_on = false;
int32_t fake_layers_on() { return g_layers_on ? 1 : 0; }
int32_t fake_layer_rects(Rect* out, int32_t capacity) {
  if (capacity < 5) return -1;
  for (int32_t i = 0; i < 5; ++i) out[i] = Rect{i, i, i + 1, i + 1};
  out[4] = Rect{1, 1, 2, 2};
  return 5;
}

TEST_F(CoreEvents, LayersAreAnsweredOnlyWhenInUseAndTheyFit) {
  modern_routines = ModernRoutines{.compose_layers_on = fake_layers_on, .compose_layer_client_rect = fake_layer_rects};
  g_layers_on = false;
  Rect out[12];
  EXPECT_EQ(pr().layer_rects(out, 12), -1);
  g_layers_on = true;
  EXPECT_EQ(pr().layer_rects(out, 4), -1);
  EXPECT_EQ(pr().layer_rects(out, 12), 5);
  EXPECT_EQ(out[4].x1, 2);
  modern_routines = ModernRoutines{};
}

std::vector<WindowEvent> g_events;
void keep_event(void*, const WindowEvent& e) { g_events.push_back(e); }

TEST_F(CoreEvents, ReportsWhileTheFlagIsHeldAreDropped) {
  probe_clear();
  g_events.clear();
  ASSERT_EQ(probe_add_listener(ProbeListener{keep_event, nullptr, nullptr}), 0);
  const uint32_t dropped = core_reentry_dropped;
  pr().emit_damage(W16Rect{0, 0, 1, 1});
  pr().emit_palette(kCoreEventCreatePalette, 0x4000, 20, 0, 0, 0, 0);
  DrawRecord r{};
  r.kind = kDrawFillRect;
  pr().emit_draw(&r);
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[2].kind, kCoreEventDraw);
  EXPECT_EQ(g_events[2].handle, 0) << "no DC: no window";
  EXPECT_EQ(g_events[1].palette.count, 20);

  core_reentry_flag = 1;
  pr().emit_damage(W16Rect{0, 0, 2, 2});
  pr().emit_bitmap(kCoreBitmapCreated, 0x4000, 0, nullptr);
  pr().emit_draw(&r);
  core_reentry_flag = 0;
  EXPECT_EQ(g_events.size(), 3u);
  EXPECT_EQ(probe_window_event_count(kCoreEventDamage), 1u);
  EXPECT_EQ(probe_window_event_count(kCoreEventBitmap), 0u);
  EXPECT_EQ(core_reentry_dropped, dropped + 3);
  probe_clear();
}

int32_t g_flag_in_callback = -1;
uint32_t g_calls = 0;
int32_t note_call(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
  g_flag_in_callback = core_reentry_flag;
  ++g_calls;
  return 0;
}

TEST_F(CoreEvents, TheFlagGuardsCallReportsTicksAndRegionCounts) {
  g_calls = 0;
  const uint32_t dropped = core_reentry_dropped, overflows = core_region_overflow_count;

  // Free: a call report runs its callback under the flag and releases it; so does a tick.
  pr().report_call(note_call, 7, kVmHookEventEntry, nullptr, 0x10080123, 0xCFFA, 0xCFF0);
  EXPECT_EQ(g_calls, 1u);
  EXPECT_EQ(g_flag_in_callback, 1);
  EXPECT_EQ(pr().reentry_held(), 0);
  pr().frame_tick();
  EXPECT_EQ(pr().reentry_held(), 0);
  EXPECT_EQ(core_reentry_dropped, dropped);

  // Held: nothing nests; the refusals are counted, and region overflows are counted as ever.
  ASSERT_EQ(pr().reentry_enter(0, 0), 1);
  EXPECT_EQ(pr().reentry_held(), 1);
  EXPECT_EQ(pr().reentry_enter(0, 0), 0);
  pr().report_call(note_call, 7, kVmHookEventLeave, nullptr, 0, 0, 0);
  pr().frame_tick();
  pr().count_region_overflow();
  const uint32_t none = 0;
  const uint8_t no_flags = 0;
  EXPECT_EQ(core_install_probes(&none, &no_flags, 1), -1);
  EXPECT_EQ(g_calls, 1u);
  EXPECT_EQ(core_reentry_dropped, dropped + 3) << "the enter, the call report and the tick";
  EXPECT_EQ(core_region_overflow_count, overflows + 1);
  EXPECT_EQ(core_read_stats().rgn_overflows, core_region_overflow_count);
  EXPECT_EQ(core_read_stats().dropped, core_reentry_dropped);
  pr().reentry_leave();
  EXPECT_EQ(pr().reentry_held(), 0);
}

}  // namespace
