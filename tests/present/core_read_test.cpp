// The checked readers of game memory: the protected seed bytes, block reads across the tiles of
// a huge block, strings wrapping in their segment, failures counted in a ring with the hook in
// force, and every reader against a plain reference over random descriptor tables.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "machine/vm_blocks.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "support/machine_fixture.h"

namespace {

// Gives each test a data segment filled with a known pattern, zeroed read statistics and no hook
// in force. The hook is cleared again on the way out because it is a global that later tests would
// otherwise inherit.
class CoreRead : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    core_read_stats_reset();
    core_current_hook = kProbeNoHook;
    uint8_t* ds = vm_descriptor_table[kVmDataSelector >> 3].base;
    // Since 7 is odd, 256 neighbouring offsets hold 256 different values, so a read that is off by
    // a few bytes shows. The four protected bytes at 0x4EE0 to 0x4EE3 get 0x21, 0x28, 0x2F and
    // 0x36; none is zero, so a zero returned for them comes from the filter and not from memory.
    for (uint32_t i = 0; i < 0x10000; ++i) ds[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  void TearDown() override {
    core_current_hook = kProbeNoHook;
    MachineTest::TearDown();
  }
  static FarPtr ds(uint32_t offset) { return vm_far(kVmDataSelector, offset); }
};

TEST_F(CoreRead, TheSeedBytesAreNeverHandedOut) {
  int32_t ok = 1;
  // A word at 0x4EDF also takes in 0x4EE0, the first protected byte, so the whole read is refused.
  // The byte read at the same offset further down touches only 0x4EDF and succeeds.
  EXPECT_EQ(core_read16(ds(0x4EDF), &ok), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(core_read_stats().forbidden, 1u);
  // 0x4EE4 is the first offset past the protected range. The flag was left at 0 by the refusal, so
  // this also shows that a good read sets it back to 1.
  EXPECT_EQ(core_read16(ds(0x4EE4), &ok), static_cast<uint16_t>(vm_read16(ds(0x4EE4))));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(core_read8(ds(0x4EDF), &ok), static_cast<uint8_t>(vm_read8(ds(0x4EDF))));
  EXPECT_EQ(core_host_span(ds(0x4EE3), 1), nullptr);
  EXPECT_NE(core_host_ptr(ds(0x4EE3), 1), nullptr) << "the unfiltered pointer counts nothing";

  uint8_t buffer[16];
  EXPECT_EQ(core_read_block(ds(0x4EDC), buffer, 16), 16u);
  for (uint32_t i = 0; i < 16; ++i) {
    // Starting at 0x4EDC, indexes 4 to 7 are offsets 0x4EE0 to 0x4EE3. A block read does not stop
    // there: it writes zeros in their place and still counts them in its length of 16.
    const bool hidden = i >= 4 && i < 8;
    EXPECT_EQ(buffer[i], hidden ? 0 : static_cast<uint8_t>(vm_read8(ds(0x4EDC + i)))) << i;
  }
  EXPECT_EQ(core_read_stats().forbidden, 2u);

  char text[8];
  vm_write8(ds(0x4EDE), 'A');
  vm_write8(ds(0x4EDF), 'B');
  // The byte after 'B' is the protected 0x4EE0. Memory holds 0x21 there, so it is the filter that
  // ends the string, and that adds one to the forbidden count.
  EXPECT_EQ(core_read_string(ds(0x4EDE), text, sizeof text), 2u);
  EXPECT_STREQ(text, "AB");
  EXPECT_EQ(core_read_stats().forbidden, 3u);
}

TEST_F(CoreRead, BlocksReadOnAcrossTilesAndEndShortAtTheLast) {
  // Two full tiles and a short one of 0x100 bytes, reached through three selectors 8 apart. Each
  // tile gets its own marker at offset 0 (0xA0, 0xA1, 0xA2), so the byte read after a crossing
  // tells which tile it came from.
  const uint32_t size = 2 * 0x10000 + 0x100;
  const uint16_t sel = vm_alloc_block(size, 0, nullptr);
  ASSERT_NE(sel, 0);
  for (uint32_t t = 0; t < 3; ++t) vm_write8(vm_far(sel + 8 * t, 0), static_cast<uint8_t>(0xA0 + t));
  vm_write8(vm_far(sel, 0xFFFF), 0x5A);

  uint8_t buffer[4] = {};
  EXPECT_EQ(core_read_block(vm_far(sel, 0xFFFF), buffer, 2), 2u);
  EXPECT_EQ(buffer[0], 0x5A);
  EXPECT_EQ(buffer[1], 0xA1) << "goes on at offset 0 of the selector 8 higher";

  std::vector<uint8_t> big(0x300, 0xEE);
  // The limit is the last readable offset, so a read starting at limit - 0xF has exactly 0x10
  // bytes left. It is taken from the descriptor so that the test does not depend on how the
  // allocator rounds the size.
  const uint32_t last = vm_descriptor_table[(sel + 16) >> 3].limit;
  EXPECT_EQ(core_read_block(vm_far(sel + 16, last - 0xF), big.data(), 0x300), 0x10u);
  EXPECT_EQ(core_read_stats().bad_reads, 0u) << "a short copy is no failure";
}

TEST_F(CoreRead, FailuresAreCountedInARingWithTheHookInForce) {
  core_current_hook = 71;
  int32_t ok = 1;
  EXPECT_EQ(core_read32(vm_far(0, 0x10), &ok), 0u);
  EXPECT_EQ(ok, 0);
  CoreReadStats s = core_read_stats();
  EXPECT_EQ(s.bad_reads, 1u);
  EXPECT_EQ(s.records, 1u);
  EXPECT_EQ(s.ring[0].address, 0x10u);
  EXPECT_EQ(s.ring[0].hook, 71);
  core_current_hook = kProbeNoHook;

  uint8_t b;
  EXPECT_EQ(core_read_block(vm_far(0x2000, 0), &b, 1), 0u) << "no such selector";
  EXPECT_EQ(core_read16(ds(0xFFFF)), 0) << "a read past the limit";
  // One null selector, one unknown selector and one read past the limit come before these 14,
  // which makes 17 records in a ring of 16. The last handle, 0x4000 + 13 = 0x400D, therefore lands
  // in slot 0, while slot 1 keeps the second failure.
  for (uint32_t i = 0; i < 14; ++i) core_note_bad_handle(0x4000 + i);
  s = core_read_stats();
  EXPECT_EQ(s.records, 17u);
  EXPECT_EQ(s.bad_reads, 3u);
  EXPECT_EQ(s.bad_handles, 14u);
  EXPECT_EQ(s.ring[0].address, 0x400Du) << "the 17th failure overwrote the oldest";
  EXPECT_EQ(s.ring[1].address, vm_far(0x2000, 0));
  EXPECT_EQ(s.ring[0].hook, kProbeNoHook);
}

TEST_F(CoreRead, StringsStopAtTheBufferAndWrapInTheirSegment) {
  const char* six = "abcdef";
  // Seven bytes, so the terminator of the six letters is stored too.
  for (uint32_t i = 0; i < 7; ++i) vm_write8(ds(0x100 + i), static_cast<uint8_t>(six[i]));
  char buffer[4];
  EXPECT_EQ(core_read_string(ds(0x100), buffer, 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(core_read_string(ds(0x100), buffer, 1), 0u);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'x';
  EXPECT_EQ(core_read_string(ds(0x100), buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'x') << "size 0 writes nothing";

  vm_write8(ds(0xFFFE), 'y');
  vm_write8(ds(0xFFFF), 'z');
  vm_write8(ds(0x0000), 'w');
  vm_write8(ds(0x0001), 0);
  char wrap[8];
  // The offset runs 0xFFFE, 0xFFFF, 0x0000 and ends on the zero at 0x0001. A block read behaves
  // differently at the end of a segment: it moves on to the next tile or stops short.
  EXPECT_EQ(core_read_string(ds(0xFFFE), wrap, sizeof wrap), 3u);
  EXPECT_STREQ(wrap, "yzw");
}

// The rules of the readers written plainly over the same descriptor table.
bool reference_readable(uint32_t sel, uint32_t off) {
  // Selector 0 is null, the low three bits must be clear, and 0x8000 >> 3 would index past entry
  // 0xFFF, so these tests must come before the table is touched.
  if (sel == 0 || (sel & 7) != 0 || sel >= 0x8000) return false;
  const DescriptorEntry& d = vm_descriptor_table[sel >> 3];
  return d.base != nullptr && d.type != kDescUnused && d.type != kDescCode && d.type != kDescFreedTile &&
         off <= d.limit;
}

TEST_F(CoreRead, RandomTablesMatchAPlainReference) {
  // The fixed seed makes each run draw the same blocks and reads, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<uint16_t> sels;
  for (int i = 0; i < 12; ++i) {
    const uint32_t size = 1 + rng() % 0x28000;
    const uint16_t s = vm_alloc_block(size, 0, nullptr);
    ASSERT_NE(s, 0);
    sels.push_back(s);
    // A freed selector stays in the list on purpose, so that rounds also aim at freed descriptors.
    if (rng() % 4 == 0) vm_free_block(s);
  }
  sels.push_back(kVmDataSelector);
  for (int round = 0; round < 3000; ++round) {
    // Adding 0, 8 or 16 reaches the later tiles of a block, or runs beyond its end into whatever
    // descriptor follows.
    const uint32_t sel = sels[rng() % sels.size()] + 8 * (rng() % 3);
    const uint32_t off = rng() % 0x10000;
    const uint32_t n = rng() % 0x300;
    // The spare byte keeps the buffers non-empty when n is 0 and reveals a write past n. Bytes
    // that were not copied must still be 0xCC in both.
    std::vector<uint8_t> got(n + 1, 0xCC), want(n + 1, 0xCC);
    const uint32_t copied = core_read_block(vm_far(sel, off), got.data(), n);
    uint32_t s = sel, o = off, w = 0;
    while (w < n && reference_readable(s, o)) {
      const DescriptorEntry& d = vm_descriptor_table[s >> 3];
      const bool hidden = s == kVmDataSelector && o >= 0x4EE0 && o <= 0x4EE3;
      want[w++] = hidden ? 0 : d.base[o];
      if (o == d.limit) {
        // Reading goes on only from a full tile that has a successor in the same block. With three
        // tiles, index 1 gives 2 < 3 and continues, while index 2 gives 3 < 3 and ends the copy.
        const bool next = d.type == kDescBlockTile && d.limit == 0xFFFF && ((s - d.first_selector) >> 3) + 1 < d.tiles;
        if (!next) break;
        s += 8;
        o = 0;
      } else {
        ++o;
      }
    }
    ASSERT_EQ(copied, w) << std::hex << sel << ":" << off << " n " << n;
    ASSERT_EQ(got, want);

    const uint8_t* span = core_mem_span(vm_far(sel, off), n);
    // A span must lie within one segment, so testing its first and last byte is enough. The n > 0
    // test comes first because off + n - 1 would wrap for off 0 and n 0. Any overlap with the
    // protected bytes refuses the whole span: from 0x4EDE, two bytes pass and three do not.
    const bool span_ok = n > 0 && reference_readable(sel, off) && reference_readable(sel, off + n - 1) &&
                         !(sel == kVmDataSelector && off <= 0x4EE3 && off + n > 0x4EE0);
    ASSERT_EQ(span != nullptr, span_ok) << std::hex << sel << ":" << off << " n " << n;
  }
}

}  // namespace
