// Chrome tags: the three tag encodings and the element names, tags following far and huge copies
// across 64 KiB tile edges, records that die with their block even when its selector is reused,
// the drawing-target writes with their clamping, and the switch that creates and frees it all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "support/machine_fixture.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"

namespace {

constexpr uint32_t kTile = 0x10000;

// A target over a tag record alone, as a bitmap of width x height would give.
struct TagSurface {
  W16TagBlock record{};
  W16DrawTarget target{};
  TagSurface(int32_t width, int32_t height) {
    record.entries = static_cast<uint32_t>(width * height);
    target.width = width;
    target.height = height;
    target.pitch = width;
    target.tags = &record;
    target.tag_pitch = width;
  }
  ~TagSurface() { w16_free_tag_planes(&record); }
  uint32_t at(int32_t x, int32_t y, int plane = 0) const {
    const uint32_t* p = plane == 0 ? record.plane0 : record.plane1;
    return p ? p[y * target.tag_pitch + x] : 0;
  }
};

class W16Tags : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    w16_set_chrome_tagging(1);
  }
  void TearDown() override {
    w16_set_chrome_tagging(0);
    MachineTest::TearDown();
  }

  // Gives each byte of a block's span a distinct plane-0 tag and plane-1 tag.
  static void stamp(uint16_t first, uint32_t linear, uint32_t n, uint32_t base) {
    uint32_t entries = 0;
    uint32_t* p0 = w16_chrome_tag_plane(first, 0, 1, &entries);
    uint32_t* p1 = w16_chrome_tag_plane(first, 1, 1, &entries);
    ASSERT_LE(linear + n, entries);
    for (uint32_t i = 0; i < n; ++i) {
      p0[linear + i] = base + i;
      p1[linear + i] = ~(base + i);
    }
  }
};

TEST(W16TagEncoding, ChromeColourAndGlyphTags) {
  struct Chrome {
    uint32_t element, x, y, tag;
  };
  for (const Chrome c : {Chrome{1, 0, 0, 0xA0800000u}, Chrome{45, 4095, 2047, 0xB6FFFFFFu},
                         Chrome{64, 0, 0, 0xA0000000u}, Chrome{2, 4096, 2048, 0xA1000000u},
                         Chrome{3, 5, 7, 0xA1800000u | 5u << 11 | 7u}}) {
    EXPECT_EQ(w16_chrome_tag_value(c.element, c.x, c.y), c.tag) << c.element;
    EXPECT_EQ(w16_tag_kind(c.tag), kW16TagKindChrome);
  }
  EXPECT_EQ(w16_colour_index_tag(0), 0x80000000u);
  EXPECT_EQ(w16_colour_index_tag(0x1F3), 0x800000F3u);
  EXPECT_EQ(w16_tag_kind(w16_colour_index_tag(7)), kW16TagKindColour);

  // Font 5, 'A', column 3, row 9.
  EXPECT_EQ(w16_glyph_tag(5, 0x41, 3, 9), 0x60000000u | 5u << 19 | 0x41u << 11 | 3u << 6 | 9u);
  EXPECT_EQ(w16_glyph_tag(63, 255, 31, 63), 0x61FFFFFFu);
  EXPECT_EQ(w16_glyph_tag(64, 0, 0, 0), 0x60000000u);  // the id keeps its low six bits
  EXPECT_EQ(w16_tag_kind(w16_glyph_tag(1, 1, 1, 1)), kW16TagKindGlyph);
  EXPECT_EQ(w16_glyph_tag(255, 0x41, 0, 0), 0u);
  EXPECT_EQ(w16_glyph_tag(5, 0x41, 32, 0), 0u);
  EXPECT_EQ(w16_glyph_tag(5, 0x41, 0, 64), 0u);
}

TEST(W16TagEncoding, ElementNames) {
  EXPECT_EQ(w16_chrome_element_name(0), nullptr);
  EXPECT_STREQ(w16_chrome_element_name(1), "desktop");
  EXPECT_STREQ(w16_chrome_element_name(13), "restorebox.pressed");
  EXPECT_STREQ(w16_chrome_element_name(23), "hscroll.left");
  EXPECT_STREQ(w16_chrome_element_name(36), "popup.shadow");
  EXPECT_STREQ(w16_chrome_element_name(45), "listbox.focus");
  EXPECT_EQ(w16_chrome_element_name(46), nullptr);
  EXPECT_EQ(w16_chrome_element_name(0xFFFFFFFFu), nullptr);
}

TEST_F(W16Tags, RecordsCoverTheWholeBlockAndOnlyFirstTiles) {
  const uint16_t sel = vm_alloc_block(2 * kTile + 40, 0, nullptr);  // tiles of 64 KiB, 64 KiB, 64 bytes
  ASSERT_NE(sel, 0);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 0), nullptr);  // none made yet
  W16TagBlock* r = w16_chrome_tags_of_block(sel, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->entries, 2 * kTile + 64);
  EXPECT_EQ(r->plane0, nullptr);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 0), r);
  EXPECT_EQ(w16_chrome_tags_of_block(sel + 8, 1), nullptr);  // second tile
  EXPECT_EQ(w16_chrome_tags_of_block(kVmDataSelector, 1), nullptr);

  uint16_t first = 0;
  uint32_t linear = 0;
  ASSERT_EQ(w16_block_offset(vm_far(sel + 16, 0x3F), &first, &linear), 0);
  EXPECT_EQ(first, sel);
  EXPECT_EQ(linear, 2 * kTile + 0x3F);
  EXPECT_EQ(w16_block_offset(vm_far(sel + 16, 0x40), &first, &linear), -1);  // past the last tile's limit
  EXPECT_EQ(w16_block_offset(vm_far(kVmDataSelector, 0), &first, &linear), -1);
  EXPECT_EQ(w16_block_offset(vm_far(sel + 3, 0), &first, &linear), -1);
}

TEST_F(W16Tags, FarCopyFromTileEndWrapsInsideTheSourceTile) {
  const uint16_t src = vm_alloc_block(2 * kTile, 0, nullptr);
  const uint16_t dst = vm_alloc_block(kTile, 0, nullptr);
  // Each source byte of tile 0 holds its offset's low byte and a tag naming its offset.
  for (uint32_t off = 0; off < kTile; ++off) vm_write8(vm_far(src, off), off & 0xFF);
  stamp(src, 0, kTile, 0x1000000);
  stamp(src, kTile, 16, 0x2000000);  // tile 1: must not be reached

  vm_copy_far(vm_far(dst, 0x10), vm_far(src, 0xFFF8), 16);
  w16_chrome_tags_follow_copy(vm_far(dst, 0x10), vm_far(src, 0xFFF8), 16, 0);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t from = (0xFFF8 + i) & 0xFFFF;
    ASSERT_EQ(vm_read8(vm_far(dst, 0x10 + i)), from & 0xFF);
    EXPECT_EQ(w16_chrome_tag_at(dst, 0x10 + i, 0), 0x1000000 + from) << i;
    EXPECT_EQ(w16_chrome_tag_at(dst, 0x10 + i, 1), ~(0x1000000 + from)) << i;
  }
  EXPECT_EQ(w16_chrome_tag_at(dst, 0x0F, 0), 0u);
  EXPECT_EQ(w16_chrome_tag_at(dst, 0x20, 0), 0u);
}

TEST_F(W16Tags, FarCopyToTileEndWrapsInsideTheDestinationTile) {
  const uint16_t src = vm_alloc_block(64, 0, nullptr);
  const uint16_t dst = vm_alloc_block(2 * kTile, 0, nullptr);
  stamp(src, 0, 64, 0x3000000);
  stamp(dst, kTile, 8, 0x4000000);  // the next tile keeps its tags

  w16_chrome_tags_follow_copy(vm_far(dst, 0xFFFC), vm_far(src, 4), 12, 0);
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t to = (0xFFFC + i) & 0xFFFF;
    EXPECT_EQ(w16_chrome_tag_at(dst, to, 0), 0x3000000 + 4 + i) << i;
  }
  EXPECT_EQ(w16_chrome_tag_at(dst, kTile, 0), 0x4000000u);
}

TEST_F(W16Tags, HugeCopyRunsLinearlyAcrossTiles) {
  const uint16_t src = vm_alloc_block(2 * kTile, 0, nullptr);
  const uint16_t dst = vm_alloc_block(3 * kTile, 0, nullptr);
  stamp(src, 0xFFF0, 32, 0x5000000);
  // Starts on the destination's second tile, through a huge pointer's selector.
  w16_chrome_tags_follow_copy(vm_far(dst + 8, 0xFFF8), vm_far(src, 0xFFF0), 32, 1);
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(w16_chrome_tag_at(dst, kTile + 0xFFF8 + i, 0), 0x5000000 + i) << i;
    EXPECT_EQ(w16_chrome_tag_at(dst, kTile + 0xFFF8 + i, 1), ~(0x5000000 + i)) << i;
  }
}

TEST_F(W16Tags, CopyRulesForMissingPlanesOverlapAndEnds) {
  const uint16_t a = vm_alloc_block(256, 0, nullptr);
  const uint16_t b = vm_alloc_block(64, 0, nullptr);

  // A tagged source makes the destination's record and planes.
  stamp(a, 0, 256, 0x100);
  ASSERT_EQ(w16_chrome_tags_of_block(b, 0), nullptr);
  w16_copy_chrome_tags(b, 0, a, 0, 8);
  ASSERT_NE(w16_chrome_tags_of_block(b, 0), nullptr);
  EXPECT_EQ(w16_chrome_tag_at(b, 7, 0), 0x107u);
  EXPECT_EQ(w16_chrome_tag_at(b, 7, 1), ~0x107u);

  // Cut at the destination's end; the part of the source beyond its end gives 0.
  w16_copy_chrome_tags(b, 60, a, 254, 100);
  EXPECT_EQ(w16_chrome_tag_at(b, 60, 0), 0x100u + 254);
  EXPECT_EQ(w16_chrome_tag_at(b, 61, 0), 0x100u + 255);
  EXPECT_EQ(w16_chrome_tag_at(b, 62, 0), 0u);
  EXPECT_EQ(w16_chrome_tag_at(b, 63, 1), 0u);

  // Overlap in both directions: the destination gets what the source held before.
  w16_copy_chrome_tags(a, 4, a, 0, 8);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(w16_chrome_tag_at(a, 4 + i, 0), 0x100u + i) << i;
  w16_copy_chrome_tags(a, 100, a, 104, 8);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(w16_chrome_tag_at(a, 100 + i, 0), 0x100u + 104 + i) << i;

  // An untagged source (no block, or a block without planes) clears both planes.
  w16_chrome_tags_follow_copy(vm_far(b, 0), vm_far(kVmDataSelector, 0), 4, 0);
  EXPECT_EQ(w16_chrome_tag_at(b, 0, 0), 0u);
  EXPECT_EQ(w16_chrome_tag_at(b, 0, 1), 0u);
  EXPECT_EQ(w16_chrome_tag_at(b, 4, 0), 0x104u);
  const uint16_t plain = vm_alloc_block(64, 0, nullptr);
  w16_copy_chrome_tags(b, 4, plain, 0, 2);
  EXPECT_EQ(w16_chrome_tag_at(b, 5, 1), 0u);
  EXPECT_EQ(w16_chrome_tags_of_block(plain, 0), nullptr);
}

TEST_F(W16Tags, FillWrapsInsideTheTileAndClearsPlaneOne) {
  const uint16_t sel = vm_alloc_block(2 * kTile, 0, nullptr);
  // A zero tag on an untagged block makes nothing.
  w16_fill_chrome_tags(vm_far(sel, 0), 16, 0);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 0), nullptr);

  stamp(sel, 0, 8, 0x700);
  w16_fill_chrome_tags(vm_far(sel, 0xFFFE), 6, w16_colour_index_tag(9));
  for (uint32_t off : {0xFFFEu, 0xFFFFu, 0u, 1u, 2u, 3u}) {
    EXPECT_EQ(w16_chrome_tag_at(sel, off, 0), 0x80000009u) << off;
    EXPECT_EQ(w16_chrome_tag_at(sel, off, 1), 0u) << off;
  }
  EXPECT_EQ(w16_chrome_tag_at(sel, 4, 0), 0x704u);
  EXPECT_EQ(w16_chrome_tag_at(sel, kTile, 0), 0u);  // never into the next tile

  w16_fill_chrome_tags(vm_far(sel, 1), 2, 0);
  EXPECT_EQ(w16_chrome_tag_at(sel, 0, 0), 0x80000009u);
  EXPECT_EQ(w16_chrome_tag_at(sel, 1, 0), 0u);
  EXPECT_EQ(w16_chrome_tag_at(sel, 3, 0), 0x80000009u);
}

TEST_F(W16Tags, FreedBlockLosesItsTagsBeforeItsSelectorIsReused) {
  const uint16_t sel = vm_alloc_block(100, 0, nullptr);
  ASSERT_EQ(sel, kVmFirstBlockSelector);
  stamp(sel, 0, 100, 0x900);
  ASSERT_EQ(vm_free_block(sel), 0);

  // Use up the fresh selectors until the freed one is handed out again.
  uint16_t again = 0;
  while ((again = vm_alloc_block(100, 0, nullptr)) != sel) ASSERT_NE(again, 0);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 0), nullptr);
  EXPECT_EQ(w16_chrome_tag_at(sel, 0, 0), 0u);
  EXPECT_EQ(w16_chrome_tag_plane(sel, 0, 0, nullptr), nullptr);
  W16TagBlock* r = w16_chrome_tags_of_block(sel, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->plane0, nullptr);
  EXPECT_EQ(r->plane1, nullptr);
}

TEST_F(W16Tags, SerialKeepsOldTagsHiddenEvenWithoutTheFreeHook) {
  const uint16_t sel = vm_alloc_block(100, 0, nullptr);
  stamp(sel, 0, 100, 0xA00);
  w16_routines.drop_block_tags = w16_unset_drop_block_tags;  // the free does not report to w16
  ASSERT_EQ(vm_free_block(sel), 0);
  uint16_t again = 0;
  while ((again = vm_alloc_block(100, 0, nullptr)) != sel) ASSERT_NE(again, 0);
  EXPECT_EQ(w16_chrome_tag_at(sel, 5, 0), 0u);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 0), nullptr);
}

TEST_F(W16Tags, ResetClearsEveryRecord) {
  const uint16_t sel = vm_alloc_block(100, 0, nullptr);
  stamp(sel, 0, 100, 0xB00);
  vm_reset();
  ASSERT_EQ(vm_alloc_block(100, 0, nullptr), sel);  // same selector and, after reset, same serial
  EXPECT_EQ(w16_chrome_tag_at(sel, 0, 0), 0u);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 0), nullptr);
}

TEST_F(W16Tags, ChromeRectClampsToTheElementsExtent) {
  TagSurface s(64, 8);
  s.record.plane1 = static_cast<uint32_t*>(host_calloc(s.record.entries * 4));
  for (uint32_t i = 0; i < s.record.entries; ++i) s.record.plane1[i] = 0x1234;
  // The element's origin lies 5000 columns to the left, and below the rectangle.
  w16_tag_chrome_rect(&s.target, W16Rect{2, 1, 6, 3}, 29, -5000, 2);
  EXPECT_EQ(s.at(2, 1), w16_chrome_tag_value(29, 4095, 0));
  EXPECT_EQ(s.at(5, 2), w16_chrome_tag_value(29, 4095, 0));
  EXPECT_EQ(s.at(2, 1, 1), 0u);
  EXPECT_EQ(s.at(6, 1, 1), 0x1234u);  // outside the rectangle
  EXPECT_EQ(s.at(6, 1), 0u);

  w16_tag_chrome_rect(&s.target, W16Rect{10, 4, 12, 6}, 64 + 4, 11, 4);
  EXPECT_EQ(s.at(10, 4), w16_chrome_tag_value(4, 0, 0));  // left of the origin: 0; element wraps
  EXPECT_EQ(s.at(11, 5), w16_chrome_tag_value(4, 0, 1));
  EXPECT_EQ(s.at(10, 5), w16_chrome_tag_value(4, 0, 1));
}

TEST_F(W16Tags, TargetFillsAndPixels) {
  TagSurface s(16, 4);
  w16_fill_chrome_tags_rect(&s.target, W16Rect{0, 0, 16, 4}, 0);
  EXPECT_EQ(s.record.plane0, nullptr);  // clearing makes no plane
  w16_fill_chrome_tags_rect(&s.target, W16Rect{4, 1, 8, 3}, 0x80000011u);
  EXPECT_EQ(s.at(4, 1), 0x80000011u);
  EXPECT_EQ(s.at(7, 2), 0x80000011u);
  EXPECT_EQ(s.at(8, 2), 0u);
  EXPECT_EQ(s.record.plane1, nullptr);
  w16_tag_pixel(&s.target, 5, 2, 0x60000001u);
  EXPECT_EQ(s.at(5, 2), 0x60000001u);
  w16_fill_chrome_tags_rect(&s.target, W16Rect{5, 1, 6, 3}, 0);
  EXPECT_EQ(s.at(5, 2), 0u);
  EXPECT_EQ(s.at(4, 2), 0x80000011u);

  // Rectangles the caller failed to clip stay inside the store.
  w16_fill_chrome_tags_rect(&s.target, W16Rect{-4, -4, 100, 100}, 7);
  EXPECT_EQ(s.at(0, 0), 7u);
  EXPECT_EQ(s.at(15, 3), 7u);
  w16_tag_pixel(&s.target, 16, 0, 9);
  w16_tag_pixel(&s.target, -1, 0, 9);
  EXPECT_EQ(s.at(0, 1), 7u);

  W16DrawTarget none{};
  w16_fill_chrome_tags_rect(&none, W16Rect{0, 0, 4, 4}, 7);
  w16_tag_chrome_rect(&none, W16Rect{0, 0, 4, 4}, 1, 0, 0);
}

TEST_F(W16Tags, SwitchingOnTagsThePristineScreenAndOffFreesAll) {
  const uint32_t* screen = w16_screen_tags();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen[0], 0xA0800000u);
  EXPECT_EQ(screen[479 * 640 + 639], w16_chrome_tag_value(1, 639, 479));
  EXPECT_EQ(screen[480 * 640], 0u);
  EXPECT_EQ(w16_screen_tag_record()->entries, 2726u * 1600u);

  const uint16_t sel = vm_alloc_block(64, 0, nullptr);
  stamp(sel, 0, 64, 0xC00);
  w16_set_chrome_tagging(0);
  EXPECT_EQ(w16_chrome_tagging_on(), 0);
  EXPECT_EQ(w16_screen_tag_record(), nullptr);
  EXPECT_EQ(w16_screen_tags(), nullptr);
  EXPECT_EQ(w16_chrome_tag_at(sel, 0, 0), 0u);

  // While off, writes are ignored and nothing is made.
  w16_fill_chrome_tags(vm_far(sel, 0), 8, 5);
  w16_chrome_tags_follow_copy(vm_far(sel, 0), vm_far(sel, 8), 8, 0);
  EXPECT_EQ(w16_chrome_tags_of_block(sel, 1), nullptr);
  EXPECT_EQ(w16_chrome_tag_plane(sel, 0, 1, nullptr), nullptr);

  w16_set_chrome_tagging(1);
  EXPECT_EQ(w16_chrome_tag_at(sel, 0, 0), 0u);
  EXPECT_EQ(w16_screen_tags()[0], 0xA0800000u);
}

TEST_F(W16Tags, PlaneMemoryRunningOutEndsTheProgram) {
  const uint16_t sel = vm_alloc_block(64, 0, nullptr);
  host_.fail_allocations = true;
  try {
    w16_fill_chrome_tags(vm_far(sel, 0), 8, 5);
    ADD_FAILURE() << "the allocation failure returned";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 4);
  }
  host_.fail_allocations = false;
  ASSERT_FALSE(host_.reports.empty());
  EXPECT_NE(host_.reports.back().find("Out of host memory."), std::string::npos);
}

}  // namespace
