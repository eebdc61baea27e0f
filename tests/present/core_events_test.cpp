// The controller's stand-in records of core frames and damage notes: what is kept, the limits
// of the notes, the answer about layers, and the reentry rule of the reports.
#include <gtest/gtest.h>

#include "present/core_events.h"
#include "present/core_reentry.h"

namespace {

class CoreEvents : public ::testing::Test {
 protected:
  void SetUp() override { core_events_reset(); }
  void TearDown() override {
    core_reentry_flag = 0;
    core_events_reset();
  }
};

TEST_F(CoreEvents, DamageNotesKeepAtMostWhatTheFrameCanUse) {
  Rect rects[10];
  for (int32_t i = 0; i < 10; ++i) rects[i] = Rect{i, 0, i + 1, 1};
  pres_note_screen_damage(rects, 10, 1);
  EXPECT_EQ(pres_frame_log.pending.count, 8);
  EXPECT_EQ(pres_frame_log.pending.rects[7].x0, 7);
  pres_note_screen_damage(rects, -1, 0);
  EXPECT_EQ(pres_frame_log.pending.count, 0);

  const Rect outside{1, 2, 3, 4};
  pres_note_palette_damage(rects, rects, 2, &outside);
  EXPECT_EQ(pres_frame_log.pending.layer_count, 2);
  pres_note_palette_damage(rects, rects, 13, &outside);
  EXPECT_EQ(pres_frame_log.pending.layer_count, -1) << "more than 12 layers: unusable";
  pres_note_palette_damage(nullptr, rects, 2, &outside);
  EXPECT_EQ(pres_frame_log.pending.layer_count, -1);

  // A frame takes the notes in force and leaves none for the next.
  pres_note_screen_damage(rects, 3, 1);
  const Rect damage{0, 0, 3, 1};
  pres_core_frame(nullptr, 640, 480, nullptr, &damage);
  ASSERT_NE(pres_last_frame(), nullptr);
  EXPECT_EQ(pres_last_frame()->notes.count, 3);
  EXPECT_EQ(pres_frame_log.pending.count, 0);
  EXPECT_EQ(pres_frame_log.pending.layer_count, -1);
}

TEST_F(CoreEvents, FramesKeepTheNewestFourAndCountTheDamagedOnes) {
  EXPECT_EQ(pres_last_frame(), nullptr);
  for (int32_t i = 0; i < 6; ++i) {
    const Rect damage{0, 0, i, i};  // the first is empty
    pres_core_frame(nullptr, 100 + i, 50, nullptr, &damage);
  }
  EXPECT_EQ(pres_frame_log.frames, 6u);
  EXPECT_EQ(pres_frame_log.damaged_frames, 5u);
  EXPECT_EQ(pres_last_frame()->width, 105);
}

TEST_F(CoreEvents, LayersAreAnsweredOnlyWhenInUseAndTheyFit) {
  Rect out[12];
  EXPECT_EQ(pres_layer_rects(out, 12), -1);
  pres_frame_log.layer_count = 5;
  pres_frame_log.layers[4] = Rect{1, 1, 2, 2};
  EXPECT_EQ(pres_layer_rects(out, 4), -1);
  EXPECT_EQ(pres_layer_rects(out, 12), 5);
  EXPECT_EQ(out[4].x1, 2);
}

TEST_F(CoreEvents, ReportsWhileTheFlagIsHeldAreDropped) {
  core_emit_damage_event(W16Rect{0, 0, 1, 1});
  core_emit_palette_event(kCoreEventCreatePalette, 0x4000, 20, 0, 0, 0, 0);
  core_reentry_flag = 1;
  core_emit_damage_event(W16Rect{0, 0, 2, 2});
  core_emit_bitmap_event(kCoreBitmapCreated, 0x4000, 0, nullptr);
  DrawRecord r{};
  core_emit_draw_event(&r);
  EXPECT_EQ(core_event_log.delivered[kCoreEventDamage], 1u);
  EXPECT_EQ(core_event_log.delivered[kCoreEventCreatePalette], 1u);
  EXPECT_EQ(core_event_log.delivered[kCoreEventBitmap], 0u);
  EXPECT_EQ(core_event_log.dropped, 3u);
  EXPECT_EQ(core_event_log.last_damage.right, 1);
}

}  // namespace
