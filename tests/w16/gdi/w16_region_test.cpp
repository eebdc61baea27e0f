// Region operations and their rectangle order, the overflow to a bounding box (logged, or
// counted while presentation code runs) and the rectangle helpers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/host_double.h"
#include "support/machine_fixture.h"
#include "support/present_recorder.h"
#include "w16/gdi/w16_region.h"

namespace {

// Compares the four edges exactly, so two empty rectangles with different edges are not equal. The
// bounds and intersect checks depend on this to tell a cleared result from a merely empty one.
bool operator==(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Writes the rectangles in list order, so a comparison checks their order as well as the area they
// cover. A region with no rectangles gives an empty string.
std::string show(const W16Region& r) {
  std::string s;
  for (int32_t i = 0; i < r.count; ++i) {
    const W16Rect& q = r.rects[i];
    for (int32_t v : {q.left, q.top, q.right, q.bottom}) {
      // A parenthesis opens at the start of the string or right after a closed rectangle; between
      // the edges of one rectangle a comma is written.
      s += s.empty() || s.back() == ')' ? '(' : ',';
      s += std::to_string(v);
    }
    s += ')';
  }
  return s;
}

// Fills the slots directly, without the empty test or the overflow handling of
// w16_region_add_rect. The caller must pass no more than 256 rectangles.
W16Region region_of(std::initializer_list<W16Rect> rects) {
  W16Region r{};
  for (const W16Rect& q : rects) r.rects[r.count++] = q;
  return r;
}

const std::string kOverflowLine = std::string(kW16RegionOverflowText) + "\n";

}  // namespace

TEST(W16Region, OperationsKeepTheirRectangleOrder) {
  enum Op { kSubtract, kUnion, kClip, kAdd };
  struct Case {
    const char* what;
    std::vector<W16Rect> start;
    Op op;
    W16Rect rect;
    const char* expected;
  };
  // In the corner case the cut starts above the rectangle and runs past its right edge, so there
  // is no band above and no right side: the band below (0,2,4,4) comes first, then the left side
  // (0,0,2,2).
  const Case cases[] = {
      {"subtract a hole: bands above and below, then the sides", {{0, 0, 6, 6}}, kSubtract, {2, 2, 4, 4},
       "(0,0,6,2)(0,4,6,6)(0,2,2,4)(4,2,6,4)"},
      {"subtract covering one rectangle removes only it",
       {{0, 0, 2, 2}, {10, 10, 12, 12}, {20, 0, 22, 2}}, kSubtract, {9, 9, 13, 13}, "(0,0,2,2)(20,0,22,2)"},
      {"subtract missing everything keeps the order",
       {{0, 0, 2, 2}, {10, 10, 12, 12}}, kSubtract, {50, 50, 60, 60}, "(0,0,2,2)(10,10,12,12)"},
      {"subtract cutting a corner", {{0, 0, 4, 4}}, kSubtract, {2, -1, 9, 2}, "(0,2,4,4)(0,0,2,2)"},
      {"subtract an empty rectangle does nothing", {{0, 0, 4, 4}}, kSubtract, {1, 1, 1, 3}, "(0,0,4,4)"},
      {"union: the old area less the new, then the new last", {{2, 2, 6, 6}}, kUnion, {0, 0, 4, 4},
       "(2,4,6,6)(4,2,6,4)(0,0,4,4)"},
      {"union of an empty rectangle does nothing", {{2, 2, 6, 6}}, kUnion, {5, 5, 0, 9}, "(2,2,6,6)"},
      {"clip keeps the order and drops empty results",
       {{0, 0, 4, 4}, {20, 0, 25, 4}, {10, 0, 14, 4}, {2, 2, 12, 3}}, kClip, {3, 0, 11, 10}, "(3,0,4,4)(10,0,11,4)(3,2,11,3)"},
      {"add appends without an overlap test", {{0, 0, 4, 4}}, kAdd, {1, 1, 2, 2}, "(0,0,4,4)(1,1,2,2)"},
      {"add ignores an empty rectangle", {{0, 0, 4, 4}}, kAdd, {3, 3, 3, 8}, "(0,0,4,4)"},
  };
  for (const Case& c : cases) {
    W16Region r{};
    // The start list is stored directly, so the operation in the switch is the only region code
    // the case exercises.
    for (const W16Rect& q : c.start) r.rects[r.count++] = q;
    switch (c.op) {
      case kSubtract: w16_region_subtract_rect(&r, c.rect); break;
      case kUnion: w16_region_union_rect(&r, c.rect); break;
      case kClip: w16_region_clip_rect(&r, c.rect); break;
      case kAdd: w16_region_add_rect(&r, c.rect); break;
    }
    EXPECT_EQ(show(r), c.expected) << c.what;
  }
}

// The rectangles of the first region form the outer loop and those of the second the inner one.
// (0,0,10,10) meets (5,5,25,6) and then (8,0,22,2) before (20,0,30,10) has its turn; the pair with
// (100,100,101,101) is empty and adds nothing.
TEST(W16Region, IntersectTakesPairsInOrderAndAcceptsItselfAsOperand) {
  W16Region r = region_of({{0, 0, 10, 10}, {20, 0, 30, 10}});
  W16Region t = region_of({{5, 5, 25, 6}, {8, 0, 22, 2}, {100, 100, 101, 101}});
  w16_region_intersect(&r, &t);
  EXPECT_EQ(show(r), "(5,5,10,6)(8,0,10,2)(20,5,25,6)(20,0,22,2)");

  // Two rectangles against themselves make four pairs. The overlap (2,2,4,4) appears twice because
  // results are neither merged nor deduplicated, and the operand has to keep its old contents
  // until the last pair is taken.
  W16Region self = region_of({{0, 0, 4, 4}, {2, 2, 6, 6}});
  w16_region_intersect(&self, &self);
  EXPECT_EQ(show(self), "(0,0,4,4)(2,2,4,4)(2,2,4,4)(2,2,6,6)");
}

TEST(W16Region, BasicQueriesAndSetters) {
  W16Region r{};
  // Starts at nonzero values, so the check shows that the bounds of an empty region are written as
  // zeros and not left alone.
  W16Rect box{1, 1, 1, 1};
  w16_region_bounds(&r, &box);
  EXPECT_TRUE(box == (W16Rect{0, 0, 0, 0}));
  EXPECT_EQ(w16_region_is_empty(&r), 1);

  w16_region_set_rect(&r, W16Rect{0, 0, 5, 0});
  EXPECT_EQ(r.count, 0);
  w16_region_set_rect(&r, W16Rect{10, 20, 30, 40});
  EXPECT_EQ(show(r), "(10,20,30,40)");
  EXPECT_EQ(w16_region_contains(&r, 10, 20), 1);
  EXPECT_EQ(w16_region_contains(&r, 29, 39), 1);
  EXPECT_EQ(w16_region_contains(&r, 30, 25), 0);  // right edge is outside
  EXPECT_EQ(w16_region_contains(&r, 15, 40), 0);  // bottom edge too

  // The new rectangle lies apart from the first, so each edge of the box comes from the outermost
  // one: left -5 and bottom 60 from the new, top 20 and right 30 from the old.
  w16_region_add_rect(&r, W16Rect{-5, 50, 0, 60});
  w16_region_bounds(&r, &box);
  EXPECT_TRUE(box == (W16Rect{-5, 20, 30, 60}));

  W16Region copy{};
  w16_region_copy(&copy, &r);
  EXPECT_EQ(show(copy), show(r));
  w16_region_clear(&copy);
  EXPECT_EQ(w16_region_is_empty(&copy), 1);
}

// Each edge wraps by itself: 32760 + 10 = 32770 becomes -32766, and -10 - 32760 = -32770 becomes
// 32766. The top ends up greater than the bottom, and the rectangle is still kept as it is.
TEST(W16Region, OffsetWrapsInSixteenBits) {
  W16Region r = region_of({{32760, -10, 32767, 0}});
  w16_region_offset(&r, 10, -32760);
  EXPECT_EQ(show(r), "(-32766,32766,-32759,-32760)");
}

TEST(W16Region, The257thRectangleLeavesTheBoundingBoxOfAll) {
  HostDouble host;
  W16Region r{};
  // Two-wide rectangles with gaps of two; the last one ends at 4 x 255 + 2 = 1022. All 256 fit
  // without a log line.
  for (int16_t k = 0; k < 256; ++k) w16_region_add_rect(&r, W16Rect{int16_t(4 * k), 0, int16_t(4 * k + 2), 2});
  EXPECT_EQ(r.count, 256);
  EXPECT_TRUE(host.debug_outputs.empty());
  w16_region_add_rect(&r, W16Rect{-3, 7, -1, 9});
  EXPECT_EQ(show(r), "(-3,0,1022,9)");
  EXPECT_EQ(host.debug_outputs, std::vector<std::string>{kOverflowLine});
}

TEST(W16Region, OverflowWhileBuildingKeepsLaterPiecesAfterTheBox) {
  // Cutting a hole in the first of 256 rectangles makes 259: when the 257th would be
  // appended the list so far becomes its box, that rectangle grows the box, and the
  // remaining ones follow it.
  HostDouble host;
  W16Region r{};
  for (int16_t k = 0; k < 256; ++k) w16_region_add_rect(&r, W16Rect{int16_t(4 * k), 0, int16_t(4 * k + 3), 3});
  // The hole leaves four pieces, and the next 252 rectangles fill the list up to x = 1011. The
  // 257th, 1012 to 1015, widens the box to 1015, and the last two are appended after it.
  w16_region_subtract_rect(&r, W16Rect{1, 1, 2, 2});
  EXPECT_EQ(show(r), "(0,0,1015,3)(1016,0,1019,3)(1020,0,1023,3)");
  EXPECT_EQ(host.debug_outputs.size(), 1u);

  // Seventeen columns cross sixteen rows, each one unit wide with a gap of one. The first 16
  // columns give 256 pieces; the 257th is column 16 with row 0, which makes the box (0,0,33,31).
  // The other 15 rows of column 16 follow separately.
  W16Region many{};
  for (int16_t k = 0; k < 17; ++k) w16_region_add_rect(&many, W16Rect{int16_t(2 * k), 0, int16_t(2 * k + 1), 100});
  W16Region rows{};
  for (int16_t k = 0; k < 16; ++k) w16_region_add_rect(&rows, W16Rect{0, int16_t(2 * k), 100, int16_t(2 * k + 1)});
  w16_region_intersect(&many, &rows);  // 17 x 16 = 272 pieces
  EXPECT_EQ(show(many), "(0,0,33,31)(32,2,33,3)(32,4,33,5)(32,6,33,7)(32,8,33,9)(32,10,33,11)"
                        "(32,12,33,13)(32,14,33,15)(32,16,33,17)(32,18,33,19)(32,20,33,21)(32,22,33,23)"
                        "(32,24,33,25)(32,26,33,27)(32,28,33,29)(32,30,33,31)");
  EXPECT_EQ(host.debug_outputs.size(), 2u);
}

TEST(W16Region, OverflowIsCountedNotLoggedWhilePresentationCodeRuns) {
  HostDouble host;
  PresentRecorder present;
  W16Region r = region_of({{0, 0, 1, 1}, {5, 5, 6, 6}});
  // The flag is raised around this one collapse only, so the overflow goes to the recorder's
  // counter and the later calls go to the log.
  present.reentry_flag = 1;
  w16_region_collapse(&r);
  present.reentry_flag = 0;
  EXPECT_EQ(show(r), "(0,0,6,6)");
  EXPECT_EQ(present.region_overflows, 1u);
  EXPECT_TRUE(host.debug_outputs.empty());

  // The region is already a single rectangle here, so the report does not depend on the collapse
  // changing anything.
  w16_region_collapse(&r);  // logged every time, not once
  w16_region_collapse(&r);
  EXPECT_EQ(host.debug_outputs, (std::vector<std::string>{kOverflowLine, kOverflowLine}));
  EXPECT_EQ(present.region_overflows, 1u);
}

TEST(W16Region, IntersectRectHelpers) {
  W16Rect out{9, 9, 9, 9};
  // The rectangles share only the edge x = 2, which the right side excludes. The result is 0 and
  // the output is overwritten with zeros.
  EXPECT_EQ(w16_intersect_rect(&out, W16Rect{0, 0, 2, 2}, W16Rect{2, 0, 4, 2}), 0);
  EXPECT_TRUE(out == (W16Rect{0, 0, 0, 0}));
  EXPECT_EQ(w16_intersect_rect(&out, W16Rect{0, 0, 5, 5}, W16Rect{3, -2, 9, 4}), 1);
  EXPECT_TRUE(out == (W16Rect{3, 0, 5, 4}));
  W16Rect a{0, 0, 5, 5};
  EXPECT_EQ(w16_intersect_rect(&a, a, W16Rect{1, 1, 2, 2}), 1);  // out may alias an input
  EXPECT_TRUE(a == (W16Rect{1, 1, 2, 2}));
  EXPECT_EQ(w16_rect_is_empty(W16Rect{0, 0, 0, 5}), 1);
  // A right edge less than the left counts as empty, just as an equal one does.
  EXPECT_EQ(w16_rect_is_empty(W16Rect{3, 0, 2, 5}), 1);
  EXPECT_EQ(w16_rect_is_empty(W16Rect{0, 0, 1, 1}), 0);
}

class W16RegionFar : public MachineTest {};

TEST_F(W16RegionFar, FarRectanglesWrapInsideTheirSegment) {
  // The eight bytes start four below the end of the segment: left and top fill 0xFFFC and 0xFFFE,
  // then right and bottom wrap to offsets 0 and 2 under the same selector.
  const uint32_t at = vm_far(kVmDataSelector, 0xFFFC);
  w16_write_far_rect(at, W16Rect{-1, 2, 300, -32768});
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0xFFFC)), 0xFFFFu);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0xFFFE)), 2u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0x0000)), 300u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, 0x0002)), 0x8000u);
  W16Rect back{};
  // Reading back must wrap in the same way and restore the signs: 0xFFFF to -1 and 0x8000 to
  // -32768.
  w16_read_far_rect(at, &back);
  EXPECT_TRUE(back == (W16Rect{-1, 2, 300, -32768}));

  // The fault must carry the far address of the rectangle's first word, not just the kind of
  // failure.
  CapturedFault f = capture_fault([] {
    W16Rect r{};
    w16_read_far_rect(vm_far(0x1428, 0), &r);  // never allocated
  });
  EXPECT_EQ(f.kind, kVmFaultInvalidSelector);
  EXPECT_EQ(f.address, vm_far(0x1428, 0));
}
