// The NE module in the machine: selectors by segment number, initial data, the automatic
// data segment's size, relocation chains applied from the image, and the result codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "support/machine_fixture.h"
#include "support/ne_writer.h"
#include "w16/kernel/w16_ne.h"

namespace {

// Tests describe a module with NeWriter and pass it to define(), which builds the file image,
// loads it and defines its segments. The image stays in the fixture, so a test can shorten it and
// run it again through redefine().
class NeDefine : public ::testing::Test {
 protected:
  void SetUp() override { vm_reset(); }
  void TearDown() override {
    // Removed before the reset, so that a callback set during one test can't be called in the
    // next.
    vm_set_fault_callback(nullptr);
    vm_reset();
  }

  // Builds, loads (expecting success) and defines; returns ne_define_segments' result.
  int32_t define(const NeWriter& w) {
    image_ = w.build(&layout_);
    module_ = std::make_unique<NeModule>();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so don't
    // compile in a function that returns one.
    EXPECT_EQ(ne_load(module_.get(), image_.data(), static_cast<uint32_t>(image_.size())), 0);
    return ne_define_segments(module_.get());
  }
  // Works on image_ as the test left it. Loading must still succeed on a shortened file, because
  // the tests look for the error from the define step. The reset releases the selectors taken by
  // the define before it.
  int32_t redefine() {
    vm_reset();
    module_ = std::make_unique<NeModule>();
    EXPECT_EQ(ne_load(module_.get(), image_.data(), static_cast<uint32_t>(image_.size())), 0);
    return ne_define_segments(module_.get());
  }

  HostDouble host_;
  std::vector<uint8_t> image_;
  NeWriterLayout layout_;
  std::unique_ptr<NeModule> module_;
};

NeWriterSegment data_segment(uint32_t size, uint32_t alloc = 0) {
  std::vector<uint8_t> bytes(size);
  // Byte i holds 0xA0 + i, wrapping to 0 at i = 96, so a test can tell image bytes from zero fill
  // and from patched pointers.
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
  return NeWriterSegment{bytes, 0x0001, alloc, {}};
}

// With a segment number in target1, target2 is an offset in that segment; with 0xFF it is an entry
// ordinal. The chain lists the locations to patch, in the order they are linked.
NeWriterReloc far_reloc(uint16_t segment, uint16_t offset, std::vector<uint16_t> chain) {
  NeWriterReloc r;
  r.target1 = segment;
  r.target2 = offset;
  r.chain = std::move(chain);
  return r;
}

}  // namespace

TEST_F(NeDefine, SegmentsGetSelectorsByNumberAndDataTheirBytes) {
  // 133 segments: the last is the automatic data segment and lands on the machine's DS.
  NeWriter w;
  // Segment n gets selector 0x1000 + 8 * (n - 1): the code segments end at 0x1410, segment 132
  // gets 0x1418 and segment 133 gets 0x1420.
  for (int n = 1; n <= 131; ++n) w.add_segment(NeWriterSegment{{}, 0x0000, 0x200, {}});
  w.add_segment(NeWriterSegment{{}, 0x0001, 0x40, {}});  // data without bytes in the file
  w.add_segment(data_segment(48, 0x4000));
  w.auto_data_segment = 133;
  w.heap_size = 0x2000;
  w.stack_size = 0x3000;
  ASSERT_EQ(define(w), 0);
  EXPECT_EQ(ne_module(), module_.get());

  EXPECT_EQ(module_->segments[132].selector, kVmDataSelector);
  const DescriptorEntry* code = vm_descriptor(0x1000);
  EXPECT_EQ(code->type, kDescCode);
  // A code segment has a limit but no memory behind it.
  EXPECT_EQ(code->base, nullptr);
  EXPECT_EQ(code->limit, 0x1FFu);
  EXPECT_EQ(vm_descriptor(0x1000 + 8 * 130)->type, kDescCode);

  const DescriptorEntry* empty = vm_descriptor(0x1418);
  EXPECT_EQ(empty->type, kDescData);
  EXPECT_EQ(empty->limit, 0x3Fu);
  EXPECT_EQ(vm_read32(vm_far(0x1418, 0x3C)), 0u);

  const DescriptorEntry* dgroup = vm_descriptor(kVmDataSelector);
  EXPECT_EQ(dgroup->type, kDescData);
  // 0x4000 + 0x2000 + 0x3000 = 0x9000. Past the 48 bytes from the file the rest must read as zero.
  EXPECT_EQ(dgroup->size, 0x9000u);   // allocation + heap + stack
  EXPECT_EQ(dgroup->limit, 0x8FFFu);
  EXPECT_EQ(vm_read8(vm_far(kVmDataSelector, 0)), 0xA0u);
  EXPECT_EQ(vm_read8(vm_far(kVmDataSelector, 47)), 0xA0u + 47);
  EXPECT_EQ(vm_read8(vm_far(kVmDataSelector, 48)), 0u);
  EXPECT_EQ(vm_read8(vm_far(kVmDataSelector, 0x8FFF)), 0u);
}

TEST_F(NeDefine, RelocationsWriteFarPointersAlongTheChain) {
  NeWriter w;
  w.add_segment(NeWriterSegment{{}, 0x0000, 0x100, {}});
  w.add_segment(NeWriterSegment{{}, 0x0000, 0x100, {}});
  NeWriterSegment data = data_segment(64);
  // The chain isn't in ascending order, so the walk has to follow the links rather than scan
  // upward.
  data.relocs.push_back(far_reloc(1, 0x1234, {4, 40, 12}));
  data.relocs.push_back(far_reloc(0xFF, 7, {20}));     // movable entry, ordinal 7
  data.relocs.push_back(far_reloc(3, 0x0077, {28}));    // the highest segment: this one
  NeWriterReloc none = far_reloc(2, 0, {});
  none.source_offset = 0xFFFF;                          // no location
  data.relocs.push_back(none);
  w.add_segment(data);
  // The first bundle has type 0 and skips ordinals 1 to 6, so the movable entry is number 7. It
  // names segment 2 at offset 0x0BCD, which becomes 1008:0BCD.
  w.bundles = {NeWriterBundle{0, 6, {}}, NeWriterBundle{0xFF, 0, {{1, 2, 0x0BCD}}}};
  ASSERT_EQ(define(w), 0);
  const uint16_t sel = 0x1010;
  for (uint16_t at : {4, 40, 12}) EXPECT_EQ(vm_read32(vm_far(sel, at)), 0x10001234u) << at;
  EXPECT_EQ(vm_read32(vm_far(sel, 20)), 0x10080BCDu);
  EXPECT_EQ(vm_read32(vm_far(sel, 28)), 0x10100077u);
  EXPECT_EQ(vm_read16(vm_far(sel, 8)), 0xA8u | 0xA9u << 8);  // untouched bytes keep the image's
}

TEST_F(NeDefine, ARelocationMayNameAnyEntryOfTheTable) {
  NeWriter w;
  w.add_segment(NeWriterSegment{{}, 0x0000, 0x400, {}});
  NeWriterSegment data = data_segment(16);
  data.relocs.push_back(far_reloc(0xFF, 100, {0}));
  data.relocs.push_back(far_reloc(0xFF, 300, {8}));
  w.add_segment(data);
  NeWriterBundle movable{0xFF, 0, {}};
  // An NE bundle keeps its entry count in one byte, so 400 entries need more than one bundle.
  // Entry k has offset 0x100 + k; ordinal 100 is k = 99, giving 0x163, and ordinal 300 is k = 99
  // of the second bundle.
  for (uint16_t k = 0; k < 200; ++k) movable.entries.push_back({1, 1, static_cast<uint16_t>(0x100 + k)});
  NeWriterBundle more = movable;
  w.bundles = {movable, more};
  ASSERT_EQ(define(w), 0);
  EXPECT_EQ(module_->entries.size(), 400u);
  EXPECT_EQ(vm_read32(vm_far(0x1008, 0)), 0x10000163u);  // ordinal 100: the 100th entry
  EXPECT_EQ(vm_read32(vm_far(0x1008, 8)), 0x10000163u);  // ordinal 300: the 100th of the second bundle
}

TEST_F(NeDefine, ChainWalksEndOnLoopsLimitsAndSegmentEnd) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> links;  // location, next offset written into the data
    uint16_t source;
    std::vector<uint16_t> patched;
  };
  const Case cases[] = {
      {"loops back to an earlier location", {{0, 10}, {10, 20}, {20, 10}}, 0, {0, 10, 20}},
      {"points at itself", {{6, 6}}, 6, {6}},
      {"runs past the segment's length", {{0, 200}}, 0, {0}},
      {"ends in 0xFFFF", {{2, 0xFFFF}}, 2, {2}},
      {"last word straddles the end", {{0, 63}}, 0, {0, 63}},
      {"a link in the last two bytes is followed", {{0, 62}, {62, 10}, {10, 0xFFFF}}, 0, {0, 62, 10}},
  };
  for (const Case& c : cases) {
    NeWriter w;
    w.add_segment(NeWriterSegment{{}, 0x0000, 0x20, {}});
    // The file holds 64 bytes but the allocation is 0x80, so a pointer written at 62 or 63 still
    // fits in memory. The 0xEE filler reads as link 0xEEEE, far past the segment's bytes, and so
    // ends a walk that reaches it.
    NeWriterSegment data{std::vector<uint8_t>(64, 0xEE), 0x0001, 0x80, {}};
    for (auto [at, next] : c.links) ne_put16(data.data, at, next);
    NeWriterReloc r = far_reloc(1, 0x5555, {});
    r.source_offset = c.source;
    data.relocs.push_back(r);
    w.add_segment(data);
    vm_reset();
    ASSERT_EQ(define(w), 0) << c.what;
    uint32_t patched = 0;
    for (uint16_t at = 0; at < 64; ++at) {
      // A location counts as patched when the offset 0x5555 is followed by selector 0x1000.
      if (vm_read16(vm_far(0x1008, at)) == 0x5555 && vm_read16(vm_far(0x1008, at + 2)) == 0x1000) {
        EXPECT_TRUE(std::find(c.patched.begin(), c.patched.end(), at) != c.patched.end()) << c.what << " " << at;
        ++patched;
      }
    }
    // Each hit was found in the expected list, so equal counts mean that no expected location was
    // missed.
    EXPECT_EQ(patched, c.patched.size()) << c.what;
  }

  // A chain through 100 locations stops after the first 64.
  NeWriter w;
  w.add_segment(NeWriterSegment{{}, 0x0000, 0x20, {}});
  NeWriterSegment data{std::vector<uint8_t>(512, 0), 0x0001, 0, {}};
  std::vector<uint16_t> chain;
  // Locations 4 bytes apart keep the patched pointers from overlapping. The 64th is at 252; the
  // one at 256 still holds its link, 260.
  for (uint16_t k = 0; k < 100; ++k) chain.push_back(static_cast<uint16_t>(4 * k));
  data.relocs.push_back(far_reloc(1, 0x0042, chain));
  w.add_segment(data);
  vm_reset();
  ASSERT_EQ(define(w), 0);
  EXPECT_EQ(vm_read32(vm_far(0x1008, 4 * 63)), 0x10000042u);
  EXPECT_EQ(vm_read16(vm_far(0x1008, 4 * 64)), 4u * 65);  // the 65th keeps its link
}

TEST_F(NeDefine, ResultCodesForBadSegmentsAndRelocations) {
  // A valid module, built anew for each use, so that each case breaks one thing and the result
  // code can be traced to it.
  auto base = [] {
    NeWriter w;
    w.add_segment(NeWriterSegment{{}, 0x0000, 0x20, {}});
    NeWriterSegment data = data_segment(32);
    data.relocs.push_back(far_reloc(1, 0, {0}));
    w.add_segment(data);
    return w;
  };
  struct Case {
    const char* what;
    std::function<void(NeWriter&)> edit;
    int32_t expected;
  };
  const Case cases[] = {
      {"additive relocation", [](NeWriter& w) { w.segments[1].relocs[0].flags = 0x04; }, kNeErrRelocKind},
      {"imported ordinal", [](NeWriter& w) { w.segments[1].relocs[0].flags = 0x01; }, kNeErrRelocKind},
      {"16-bit offset fixup", [](NeWriter& w) { w.segments[1].relocs[0].address_type = 5; }, kNeErrRelocKind},
      {"target segment 0", [](NeWriter& w) { w.segments[1].relocs[0].target1 = 0; }, kNeErrRelocTarget},
      {"target segment past the count", [](NeWriter& w) { w.segments[1].relocs[0].target1 = 3; },
       kNeErrRelocTarget},
      {"movable entry that does not exist", [](NeWriter& w) { w.segments[1].relocs[0].target1 = 0xFF; },
       kNeErrRelocTarget},
  };
  for (const Case& c : cases) {
    NeWriter w = base();
    c.edit(w);
    // define() doesn't reset the machine itself, so selectors left from the case before would give
    // a different error.
    vm_reset();
    EXPECT_EQ(define(w), c.expected) << c.what;
  }

  // Relocation records cut off by the end of the file.
  vm_reset();
  ASSERT_EQ(define(base()), 0);
  // The table starts with a 2-byte count, and a record takes 8 bytes; keeping 7 of them leaves the
  // single record incomplete.
  image_.resize(layout_.reloc_tables[1] + 2 + 7);
  EXPECT_EQ(redefine(), kNeErrRelocRead);

  // A data segment whose bytes pass the end of the file.
  vm_reset();
  ASSERT_EQ(define(base()), 0);
  // Leaves 31 of the segment's 32 bytes in the file.
  image_.resize(layout_.segment_offsets[1] + 31);
  EXPECT_EQ(redefine(), kNeErrDataOutside);

  // Selectors already in use.
  vm_reset();
  // Taking 0x1000, the selector of segment 1, blocks the code segment; 0x1008 below does the same
  // to the data segment, and the two have separate codes.
  ASSERT_EQ(vm_define_selector(0x1000, kDescData, nullptr, 0, 16), 0);
  EXPECT_EQ(define(base()), kNeErrCodeSegment);
  vm_reset();
  ASSERT_EQ(vm_define_selector(0x1008, kDescData, nullptr, 0, 16), 0);
  EXPECT_EQ(define(base()), kNeErrDataSegment);
}

TEST_F(NeDefine, LocationPastTheSegmentLimitFaults) {
  // 64 bytes in the file but an allocation of 32: a location at 30 needs bytes 30 to 33.
  NeWriter w;
  w.add_segment(NeWriterSegment{{}, 0x0000, 0x20, {}});
  NeWriterSegment data = data_segment(64, 32);
  data.relocs.push_back(far_reloc(1, 0, {30}));
  w.add_segment(data);
  CapturedFault f = capture_fault([&] { define(w); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  // The limit is 31, so the four-byte write at 30 goes over it. The fault reports where the write
  // starts, not the first byte outside.
  EXPECT_EQ(f.address, vm_far(0x1008, 30));
  EXPECT_EQ(f.exit_code, 3);
}
