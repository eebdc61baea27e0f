// Handle tables: fresh slots in order, then freed ones first-freed first, and the decoding
// that keeps handles of one table out of every other.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "w16/kernel/w16_handles.h"

namespace {

// Each caller gets a table of its own, already initialised, and the returned pointer releases it
// when the test ends.
std::unique_ptr<W16HandleTable> make_table(uint16_t base, uint32_t capacity) {
  auto t = std::make_unique<W16HandleTable>();
  w16_handle_table_init(t.get(), base, capacity);
  return t;
}

}  // namespace

// Handles go up in steps of 2 from the base, so slot n has handle 0x3000 + 2 * n and the 2048th
// slot ends the table at 0x3FFE. Zero is the failure result.
TEST(W16Handles, FreshSlotsInOrderThenFullTableGivesZero) {
  auto dc = make_table(kW16DcHandleBase, kW16DcHandleCount);
  for (uint32_t n = 0; n < kW16DcHandleCount; ++n) {
    ASSERT_EQ(w16_handle_alloc(dc.get()), 0x3000 + 2 * n);
  }
  EXPECT_EQ(w16_handle_alloc(dc.get()), 0);  // the 2049th
  // The refused request must not push the fresh-slot counter past the capacity.
  EXPECT_EQ(dc->next_never_used, kW16DcHandleCount);
  EXPECT_EQ(dc->free_length, 0);
}

TEST(W16Handles, FreedHandlesComeBackOldestFirstAfterTheFreshOnes) {
  auto t = make_table(0x2000, 8);
  std::vector<uint16_t> h;
  for (int i = 0; i < 4; ++i) h.push_back(w16_handle_alloc(t.get()));
  EXPECT_EQ(w16_handle_free(t.get(), h[2]), 0);
  EXPECT_EQ(w16_handle_free(t.get(), h[0]), 0);
  // Never-used slots still go out before the freed ones.
  for (uint16_t expect : {0x2008, 0x200A, 0x200C, 0x200E}) EXPECT_EQ(w16_handle_alloc(t.get()), expect);
  // h[3] joins the queue behind h[2] and h[0]. With no fresh slots left, the order out is 0x2004,
  // 0x2000, 0x2006 and then 0.
  EXPECT_EQ(w16_handle_free(t.get(), h[3]), 0);
  EXPECT_EQ(w16_handle_alloc(t.get()), h[2]);
  EXPECT_EQ(w16_handle_alloc(t.get()), h[0]);
  EXPECT_EQ(w16_handle_alloc(t.get()), h[3]);
  EXPECT_EQ(w16_handle_alloc(t.get()), 0);
  EXPECT_EQ(t->frees, 3u);
}

TEST(W16Handles, FreeQueueWrapsAroundItsRing) {
  auto t = make_table(0x4000, 3);
  // Uses up the fresh slots, so each later allocation has to come from the queue.
  for (int i = 0; i < 3; ++i) w16_handle_alloc(t.get());
  // Several rounds of free and reuse push the queue head around the 3-entry ring.
  const uint16_t order[] = {0x4004, 0x4000, 0x4002};
  // The order is not ascending, so an allocator that picked the lowest free slot would fail at
  // once, giving 0x4000 where 0x4004 is due.
  for (int round = 0; round < 4; ++round) {
    for (uint16_t h : order) ASSERT_EQ(w16_handle_free(t.get(), h), 0);
    for (uint16_t h : order) ASSERT_EQ(w16_handle_alloc(t.get()), h) << "round " << round;
  }
}

TEST(W16Handles, DecodingRejectsForeignOddAndOutOfRangeHandles) {
  auto dc = make_table(kW16DcHandleBase, kW16DcHandleCount);
  uint16_t h = w16_handle_alloc(dc.get());
  EXPECT_EQ(w16_handle_valid(dc.get(), h), 1);
  // (0x3FFE - 0x3000) / 2 = 2047: the slot is worked out from the handle's value alone, whether or
  // not it is in use.
  EXPECT_EQ(w16_handle_slot(dc.get(), 0x3FFE), 2047);
  EXPECT_EQ(w16_handle_valid(dc.get(), 0x3FFE), 0);  // in range but never used
  // In turn: odd, just below the base, just past the last slot, the failure value of an
  // allocation, and far above the table.
  for (uint16_t bad : {0x3001, 0x2FFE, 0x4000, 0x0000, 0xFFFE}) {
    EXPECT_EQ(w16_handle_slot(dc.get(), bad), -1) << std::hex << bad;
    EXPECT_EQ(w16_handle_valid(dc.get(), bad), 0) << std::hex << bad;
    EXPECT_EQ(w16_handle_free(dc.get(), bad), -1) << std::hex << bad;
  }
  EXPECT_EQ(dc->frees, 0u);
}

TEST(W16Handles, FreedHandleIsInvalidAndADoubleFreeIsRefused) {
  auto t = make_table(0x2000, 2);
  uint16_t a = w16_handle_alloc(t.get());
  uint16_t b = w16_handle_alloc(t.get());
  EXPECT_EQ(w16_handle_free(t.get(), a), 0);
  EXPECT_EQ(w16_handle_valid(t.get(), a), 0);
  EXPECT_EQ(w16_handle_free(t.get(), a), -1);
  EXPECT_EQ(t->free_length, 1);
  EXPECT_EQ(t->frees, 1u);
  EXPECT_EQ(w16_handle_alloc(t.get()), a);
  EXPECT_EQ(w16_handle_valid(t.get(), a), 1);
  EXPECT_EQ(w16_handle_alloc(t.get()), 0);  // the queue held the slot once
  EXPECT_EQ(w16_handle_valid(t.get(), b), 1);
}

TEST(W16Handles, InitClampsCapacityAndForgetsEverySlot) {
  // 8192 handles in steps of 2 from 0x4000 end at 0x7FFE.
  auto t = make_table(0x4000, 10000);
  EXPECT_EQ(t->capacity, 8192);
  EXPECT_EQ(t->base, 0x4000);
  uint16_t h = w16_handle_alloc(t.get());
  w16_handle_alloc(t.get());
  w16_handle_free(t.get(), h);
  // The second init meets one live handle, 0x4002, and one queued, 0x4000; neither may survive it.
  w16_handle_table_init(t.get(), 0x4000, kW16GdiHandleCount);
  EXPECT_EQ(t->next_never_used, 0);
  EXPECT_EQ(t->free_length, 0);
  EXPECT_EQ(t->frees, 0u);
  EXPECT_EQ(w16_handle_valid(t.get(), 0x4002), 0);
  EXPECT_EQ(w16_handle_alloc(t.get()), 0x4000);
}
