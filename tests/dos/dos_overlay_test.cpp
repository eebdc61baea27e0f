// Overlay items, keep-clear rectangles and the present mode: the list's adds, replacements and
// removals with the damage they leave, the cover test, the keep-clear bookkeeping, and which
// picture the instance presents after its reset, over replicated screens and under a hold.
#include <gtest/gtest.h>

#include "dos/core/surface/dos_frame.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "present/probe.h"

namespace {

// Overlay items are checked through the engine's frame record, which keeps pending damage apart
// for each layer: replica_pending for layer 1, layer2_pending for layer 2. Every test begins with
// fresh counters, reset screens and no damage, so that a rectangle found later comes from the
// calls under test.
class DosOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos_data_reset_counters();
    dos_engine_reset_screens(e);
    quiet();
  }
  // Forgets the damage so far.
  void quiet() {
    // Clears the two pending rectangles and nothing else: the items, their palette stamps and
    // composite_rebuild stay as they are, and a test that depends on those sets them itself.
    e->frame.replica_pending = Rect{0, 0, 0, 0};
    e->frame.layer2_pending = Rect{0, 0, 0, 0};
  }
  DosTestEngine e{0};
  DosTestSurface small{10, 8}, other{4, 4};
};

}  // namespace

// An item is identified by its key and layer together. Adding a listed pair again overwrites its
// slot, which keeps the drawing order, and damages the old place as well as the new one; without
// the old rectangle the previous picture would stay on the screen.
TEST_F(DosOverlayTest, ReplacingDamagesBothRectanglesInPlace) {
  DosOverlayItem a = dos_test_item(1, 1, small, 5, 5);
  DosOverlayItem b = dos_test_item(2, 1, other, 100, 100);
  ASSERT_EQ(dos_overlay_add(e, &a), 0);
  ASSERT_EQ(dos_overlay_add(e, &b), 0);
  // One rectangle holds all damage of a layer, so two items grow it to their common bounds: 5,5 to
  // 15,13 and 100,100 to 104,104 give 5,5 to 104,104.
  EXPECT_EQ(e->frame.replica_pending, (Rect{5, 5, 104, 104}));
  e->frame.palette_stamps[0] = 9;
  quiet();
  a.x = 40;
  ASSERT_EQ(dos_overlay_add(e, &a), 0);
  EXPECT_EQ(e->frame.overlay_count, 2);
  EXPECT_EQ(e->frame.items[0].x, 40) << "in place";
  EXPECT_EQ(e->frame.items[1].key, 2);
  // The planted 9 must be replaced by -1, because the slot now holds another picture and a stamp
  // from the old one must not pass as current.
  EXPECT_EQ(e->frame.palette_stamps[0], -1);
  // The old place runs from x 5 to 15 and the new one from 40 to 50, both from y 5 to 13, hence
  // 5,5 to 50,13.
  EXPECT_EQ(e->frame.replica_pending, (Rect{5, 5, 50, 13}));
  // The same key on the other layer is another item.
  DosOverlayItem c = dos_test_item(1, 2, small, 0, 0);
  ASSERT_EQ(dos_overlay_add(e, &c), 0);
  EXPECT_EQ(e->frame.overlay_count, 3);
  EXPECT_EQ(dos_overlay_count_layer(e, 2), 1);
  EXPECT_EQ(e->frame.layer2_pending, (Rect{0, 0, 10, 8}));
  EXPECT_EQ(e->frame.composite_rebuild, 1);
}

// Palette stamps run parallel to the items by index, so an insertion at the front must shift both:
// 7 and 8 move up one slot with their items, and the newcomer gets -1. A key that is already
// listed is updated where it stands, even through this call.
TEST_F(DosOverlayTest, AddFrontPutsNewItemsFirstAndKeepsListedOnes) {
  DosOverlayItem a = dos_test_item(1, 1, small, 0, 0), b = dos_test_item(2, 1, small, 0, 0);
  dos_overlay_add(e, &a);
  dos_overlay_add(e, &b);
  e->frame.palette_stamps[0] = 7;
  e->frame.palette_stamps[1] = 8;
  DosOverlayItem c = dos_test_item(3, 1, other, 1, 1);
  ASSERT_EQ(dos_overlay_add_front(e, &c), 0);
  EXPECT_EQ(e->frame.items[0].key, 3);
  EXPECT_EQ(e->frame.items[1].key, 1);
  EXPECT_EQ(e->frame.items[2].key, 2);
  EXPECT_EQ(e->frame.palette_stamps[0], -1);
  EXPECT_EQ(e->frame.palette_stamps[1], 7);
  EXPECT_EQ(e->frame.palette_stamps[2], 8);
  b.x = 9;
  ASSERT_EQ(dos_overlay_add_front(e, &b), 0);
  EXPECT_EQ(e->frame.items[2].key, 2) << "a listed key keeps its place";
  EXPECT_EQ(e->frame.items[2].x, 9);
  EXPECT_EQ(e->frame.overlay_count, 3);
}

// An item without a surface, one with scale 3 and one on layer 3 are turned down before anything
// is counted. Counter 21 rises just when a valid new item finds all 16 slots taken, once for each
// of the two ways to add.
TEST_F(DosOverlayTest, RefusalsAndAFullList) {
  DosOverlayItem none = dos_test_item(1, 1, nullptr, 0, 0), big = dos_test_item(1, 1, small, 0, 0, 3),
                 nowhere = dos_test_item(1, 3, small, 0, 0);
  EXPECT_EQ(dos_overlay_add(e, &none), -1);
  EXPECT_EQ(dos_overlay_add(e, &big), -1);
  EXPECT_EQ(dos_overlay_add(e, &nowhere), -1);
  EXPECT_EQ(dos_data_counter(21), 0u) << "refused silently";
  for (uint16_t k = 0; k < 16; ++k) {
    DosOverlayItem item = dos_test_item(k, 1, small, k, 0);
    ASSERT_EQ(dos_overlay_add(e, &item), 0);
  }
  DosOverlayItem seventeenth = dos_test_item(99, 1, small, 0, 0);
  EXPECT_EQ(dos_overlay_add(e, &seventeenth), -1);
  EXPECT_EQ(dos_overlay_add_front(e, &seventeenth), -1);
  EXPECT_EQ(dos_data_counter(21), 2u);
  EXPECT_EQ(e->frame.overlay_count, 16);
  // The keys were added in rising order, so key 7 sits in slot 7.
  DosOverlayItem again = dos_test_item(7, 1, other, 50, 50);
  EXPECT_EQ(dos_overlay_add(e, &again), 0) << "a replacement needs no room";
  EXPECT_EQ(e->frame.items[7].x, 50);
}

// Removal closes the gap: item 2 moves to slot 0 together with its stamp 5, and the vacated slot
// loses its surface pointer. The removed item's rectangle, 10,20 to 20,28, becomes damage.
// composite_rebuild stays 0 as long as another layer-2 item is left.
TEST_F(DosOverlayTest, RemoveAndTouch) {
  DosOverlayItem a = dos_test_item(1, 2, small, 10, 20), b = dos_test_item(2, 2, other, 0, 0, 2);
  dos_overlay_add(e, &a);
  dos_overlay_add(e, &b);
  e->frame.palette_stamps[1] = 5;
  e->frame.composite_rebuild = 0;
  quiet();
  dos_overlay_remove(e, 1, 1);  // not on layer 1
  EXPECT_EQ(e->frame.overlay_count, 2);
  dos_overlay_remove(e, 1, 2);
  EXPECT_EQ(e->frame.overlay_count, 1);
  EXPECT_EQ(e->frame.items[0].key, 2);
  EXPECT_EQ(e->frame.palette_stamps[0], 5);
  EXPECT_EQ(e->frame.items[1].surface, nullptr);
  EXPECT_EQ(e->frame.layer2_pending, (Rect{10, 20, 20, 28}));
  EXPECT_EQ(e->frame.composite_rebuild, 0);
  // A double-size surface maps half as many units, rounded outward.
  quiet();
  other->scale = 2;
  DosOverlayItem d = dos_test_item(3, 1, other, 7, 7, 1);
  dos_overlay_add(e, &d);
  EXPECT_EQ(dos_overlay_rect(&e->frame.items[1]), (Rect{7, 7, 9, 9}));
  quiet();
  // Pixels 1 to 3 of the double-size surface are units 0.5 to 1.5. Rounded outward they become 0
  // to 2, and the item's position of 7 makes that 7 to 9.
  dos_overlay_touch(e, 3, 1, Rect{1, 1, 3, 3});
  EXPECT_EQ(e->frame.replica_pending, (Rect{7, 7, 9, 9}));
  quiet();
  // The item's scale of 2 and the surface's scale of 2 cancel out, so the touched rectangle
  // arrives unchanged.
  dos_overlay_touch(e, 2, 2, Rect{1, 0, 2, 1});  // scale 2 over a double-size surface
  EXPECT_EQ(e->frame.layer2_pending, (Rect{1, 0, 2, 1}));
  dos_overlay_touch(e, 9, 2, Rect{0, 0, 4, 4});
  EXPECT_EQ(e->frame.layer2_pending, (Rect{1, 0, 2, 1}));
  dos_overlay_remove(e, 2, 2);
  EXPECT_EQ(e->frame.composite_rebuild, 1) << "the last layer-2 item went";
}

// A point is covered if it lies in a show rectangle, or if there are none, and in no cut-out. Each
// rectangle is one unit wide, so the x tested names the last entry that was read.
TEST(DosOverlayCovers, ShowAndCutoutRectangles) {
  DosOverlayItem item{};
  EXPECT_EQ(dos_overlay_covers(&item, 3, 3), 1);
  // The count is larger than the array on purpose. It has to be limited to the 32 stored
  // rectangles: x 131 is the last one, and 132 is not covered.
  item.show_count = 40;
  for (int32_t i = 0; i < kDosShowRects; ++i) item.show_rects[i] = Rect{100 + i, 0, 101 + i, 1};
  EXPECT_EQ(dos_overlay_covers(&item, 131, 0), 1) << "the 32nd show rectangle";
  EXPECT_EQ(dos_overlay_covers(&item, 132, 0), 0);
  EXPECT_EQ(dos_overlay_covers(&item, 3, 3), 0);
  // Again more than fits, with 12 stored. At x 111 the cut-out wins over the show rectangle below
  // it, while at 112 the show rectangle stands alone.
  item.cutout_count = 15;
  for (int32_t i = 0; i < kDosCutoutRects; ++i) item.cutout_rects[i] = Rect{100 + i, 0, 101 + i, 1};
  EXPECT_EQ(dos_overlay_covers(&item, 111, 0), 0) << "the 12th cut-out";
  EXPECT_EQ(dos_overlay_covers(&item, 112, 0), 1);
  EXPECT_EQ(dos_overlay_covers(&item, 100, 1), 0) << "bottom edge exclusive";
  item.show_count = 0;
  EXPECT_EQ(dos_overlay_covers(&item, 100, 0), 0);
  EXPECT_EQ(dos_overlay_covers(&item, -5, -5), 1);
}

// The list is cut to 12 entries first and then freed of empty ones, so 20 rectangles leave 11 and
// rects[4] moves into slot 3. A changed list damages the whole 640 by 480 composite, since the old
// rectangles had left areas undrawn.
TEST_F(DosOverlayTest, KeepRects) {
  DosTestHost host(640, 480, 1);
  DosOverlayItem a = dos_test_item(1, 2, small, 0, 0);
  dos_overlay_add(e, &a);
  dos_note_host_frame(e, host);
  Rect rects[20];
  for (int32_t i = 0; i < 20; ++i) rects[i] = Rect{i * 10, 0, i * 10 + 5, 5};
  rects[3] = Rect{9, 9, 9, 20};  // empty: dropped
  dos_set_keep_rects(e, rects, 20);
  EXPECT_EQ(e->frame.keep_count, 11) << "the first 12, less the empty one";
  EXPECT_EQ(e->frame.keep_rects[3], rects[4]);
  EXPECT_EQ(e->frame.last_host, host.get()) << "what was pending was composed under the old rectangles";
  EXPECT_EQ(e->frame.composite_damage, (Rect{0, 0, 640, 480}));
  // Equal again: nothing happens.
  Rect stored[12];
  for (int32_t i = 0; i < 11; ++i) stored[i] = e->frame.keep_rects[i];
  // A planted value that any real update would change; finding it intact proves that an equal list
  // returns early.
  e->frame.kept = Rect{1, 1, 2, 2};
  e->frame.last_host = nullptr;
  e->frame.host_frame = nullptr;
  dos_set_keep_rects(e, stored, 11);
  EXPECT_EQ(e->frame.kept, (Rect{1, 1, 2, 2}));
  // None: the kept area comes back as damage.
  quiet();
  // A null pointer means no rectangles, whatever the count says. The area kept until now must be
  // drawn again, so it moves from kept into the layer-2 damage.
  dos_set_keep_rects(e, nullptr, 5);
  EXPECT_EQ(e->frame.keep_count, 0);
  EXPECT_EQ(e->frame.kept, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(e->frame.layer2_pending, (Rect{1, 1, 2, 2}));
  dos_set_keep_rects(e, rects, -1);
  EXPECT_EQ(e->frame.keep_count, 0);
}

// Mode 2 persists once page 0 has changed, so the screens are reset before each way of changing
// it: a dirty surface, an invalidated rectangle and a marked screen. Each must lead from 1 to 2 by
// itself.
TEST(DosPresentMode, ModeOneAfterTheResetUntilPageZeroChanges) {
  DosTestEngine e(0);
  dos_engine_reset_screens(e);
  const CallEvent c = dos_test_call(198, 1);
  dos_screens_reset(e);
  dos_screens_call(e, &c);
  ASSERT_EQ(dos_screen_stack_count(e), 1);
  EXPECT_EQ(dos_present_mode(e), 1) << "a screen without a replica on top, nothing drawn yet";
  EXPECT_EQ(dos_present_kind(e), 1);
  dos_surface_dirty(&dos_front_screen(e)->pages[1], 0, 0, 1, 1);
  EXPECT_EQ(dos_present_mode(e), 1) << "page 1 is not presented";
  dos_surface_dirty(&dos_front_screen(e)->pages[0], 0, 0, 1, 1);
  EXPECT_EQ(dos_present_mode(e), 2);
  EXPECT_EQ(dos_present_kind(e), 2);
  dos_engine_reset_screens(e);
  EXPECT_EQ(dos_present_mode(e), 1);
  dos_invalidate_rect(e, Rect{0, 0, 1, 1});
  EXPECT_EQ(dos_present_mode(e), 2);
  dos_engine_reset_screens(e);
  dos_mark_screen_dirty(e);
  EXPECT_EQ(dos_present_mode(e), 2);
  // The PC-98 instance's first switch to double size re-allocates page 0.
  DosTestEngine pc98(2);
  // Called twice because the first reset replaces page 0, which counts as a change and gives mode
  // 2. The second finds the size already right and behaves as on the other instance.
  dos_engine_reset_screens(pc98);
  EXPECT_EQ(dos_present_mode(pc98), 2);
  dos_engine_reset_screens(pc98);
  EXPECT_EQ(dos_present_mode(pc98), 1) << "already double size";
  EXPECT_EQ(pc98->frame.bitmap_scale, 2);
}

// The rules have an order: foreign windows force mode 2 even over a replica or a hold; without
// them an active replica or a hold gives mode 1; otherwise the changed page 0 decides.
TEST(DosPresentMode, ReplicatedScreensForeignWindowsAndTheHold) {
  DosTestEngine e(0);
  dos_engine_reset_screens(e);
  dos_screens_reset(e);
  dos_data_reset_counters();
  // Changes page 0 first, so that a later mode 1 can come from the replica or the hold and not
  // from an untouched screen.
  dos_mark_screen_dirty(e);
  EXPECT_EQ(dos_present_mode(e), 2) << "no replicated screen";
  const CallEvent c = dos_test_call(198, 1);
  dos_screens_call(e, &c);
  dos_set_replica_active(e, 1, 1);
  EXPECT_EQ(dos_present_mode(e), 1);
  dos_set_foreign_windows(e, 2);
  EXPECT_EQ(dos_present_mode(e), 2);
  EXPECT_EQ(dos_data_counter(20), 1u);
  dos_set_foreign_windows(e, 3);
  EXPECT_EQ(dos_data_counter(20), 1u) << "counted when the count leaves 0";
  // A negative count is stored as 0, which brings the replica back.
  dos_set_foreign_windows(e, -4);
  EXPECT_EQ(dos_foreign_windows(e), 0);
  EXPECT_EQ(dos_present_mode(e), 1);
  dos_set_replica_active(e, 1, 0);
  dos_set_foreign_windows(e, 1);
  EXPECT_EQ(dos_data_counter(20), 1u) << "not counted over a screen without a replica";
  dos_set_foreign_windows(e, 0);
  e->frame.replica_damage = Rect{0, 0, 0, 0};
  // Any nonzero value means held. Starting the hold damages the full 320 by 200 replica; going
  // from 5 to 1 below is the same state and adds nothing.
  dos_hold_replica(e, 5);
  EXPECT_EQ(dos_present_mode(e), 1) << "held";
  EXPECT_EQ(e->frame.replica_damage, (Rect{0, 0, 320, 200}));
  e->frame.replica_damage = Rect{0, 0, 0, 0};
  dos_hold_replica(e, 1);
  EXPECT_EQ(e->frame.replica_damage, (Rect{0, 0, 0, 0})) << "no change, no damage";
  dos_set_foreign_windows(e, 1);
  EXPECT_EQ(dos_present_mode(e), 2);
}
