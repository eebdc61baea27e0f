// Checked far memory: limit and type checks, the exact fault reports, the byte loops that
// wrap inside their segment, and far, huge and DGROUP address arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/machine_fixture.h"

namespace {

class MachineMemory : public MachineTest {
 protected:
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
};

TEST_F(MachineMemory, ValuesAreLittleEndianAtAnyAlignment) {
  vm_write32(0x14200011, 0x12345678);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0x11, "\x78\x56\x34\x12", 4));
  EXPECT_EQ(vm_read16(0x14200012), 0x3456u);
  EXPECT_EQ(vm_read8(0x14200014), 0x12u);
  vm_write16(0x14200020, 0xABCDEF);  // only the low 16 bits are stored
  EXPECT_EQ(vm_read32(0x14200020), 0xCDEFu);
  // A variable selector takes the same path.
  volatile uint32_t sel = kVmDataSelector;
  EXPECT_EQ(vm_read32(vm_far(sel, 0x11)), 0x12345678u);
}

TEST_F(MachineMemory, LimitIsCheckedWithoutWrapping) {
  ASSERT_EQ(vm_define_selector(0x1000, kDescData, nullptr, 0, 0x20), 0);  // limit 0x1F
  struct Case {
    FarPtr p;
    uint32_t size;
    bool faults;
  } cases[] = {
      {0x1000001F, 1, false}, {0x1000001E, 2, false}, {0x1000001F, 2, true},  // first byte inside
      {0x1000001C, 4, false}, {0x1000001D, 4, true},  {0x10000020, 1, true},
      {0x1420FFFF, 1, false}, {0x1420FFFF, 2, true},  {0x1420FFFE, 4, true},  // never wraps to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.p << " size " << c.size);
    auto read = [&] {
      if (c.size == 1) vm_read8(c.p);
      if (c.size == 2) vm_read16(c.p);
      if (c.size == 4) vm_read32(c.p);
    };
    if (!c.faults) {
      read();
      EXPECT_NE(vm_try_host(c.p, c.size), nullptr);
      continue;
    }
    CapturedFault f = capture_fault(read);
    EXPECT_EQ(f.kind, kVmFaultLimit);
    EXPECT_EQ(f.address, c.p);
    EXPECT_EQ(vm_try_host(c.p, c.size), nullptr);
  }

  // A span so long that a 32-bit end would wrap back below the limit, on both paths.
  for (FarPtr p : {FarPtr{0x14200002}, FarPtr{0x10000002}}) {
    CapturedFault f = capture_fault([&] { vm_host(p, 0xFFFFFFFFu, 0); });
    EXPECT_EQ(f.kind, kVmFaultLimit) << std::hex << p;
    f = capture_fault([&] { vm_host_checked(p, 0xFFFFFFFFu, 1); });
    EXPECT_EQ(f.kind, kVmFaultLimit) << std::hex << p;
  }
}

TEST_F(MachineMemory, FaultReportsNameKindAddressStatementAndMessage) {
  ASSERT_EQ(vm_define_selector(0x1008, kDescCode, nullptr, 0, 0x400), 0);
  const uint16_t freed = vm_alloc_block(100, 0, nullptr);
  ASSERT_EQ(vm_free_block(freed), 0);
  struct Case {
    FarPtr p;
    int32_t kind;
    const char* message;
  } cases[] = {
      {0x00000010, kVmFaultNullSelector, "null selector"},
      {0x14210000, kVmFaultInvalidSelector, "invalid selector"},  // low bits set
      {0x80000000, kVmFaultInvalidSelector, "invalid selector"},  // not a data selector value
      {0x20000000, kVmFaultInvalidSelector, "invalid selector"},  // never defined
      {vm_far(freed, 4), kVmFaultInvalidSelector, "invalid selector"},
      {0x10080004, kVmFaultCodeSelector, "data access through a code selector"},
      {0x1420FFFF, kVmFaultLimit, "offset beyond the selector limit"},
  };
  vm_trace_mark = 0x10080123;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CapturedFault f = capture_fault([&] { vm_write16(c.p, 1); });
    EXPECT_EQ(f.exit_code, 3);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.trace_mark, 0x10080123u);
    EXPECT_EQ(f.report, gp_fault_report(c.kind, c.p, 0x10080123, c.message));
  }
  EXPECT_EQ(gp_fault_report(1, 0x1420FFFF, 0x10080123, "offset beyond the selector limit"),
            std::string(kHostProgramTitle) +
                "|General protection fault (kind 1) at 1420:FFFF in statement 1008:0123: offset beyond the selector "
                "limit\n\nqor64 stops here, as the original program would have been stopped.");
}

TEST_F(MachineMemory, FaultBeforeAnyStatementNamesStatementZero) {
  CapturedFault f = capture_fault([] { vm_read8(0x00000000); });
  EXPECT_EQ(f.report, gp_fault_report(2, 0, 0, "null selector"));
}

TEST_F(MachineMemory, NothingIsWrittenByAFaultingAccess) {
  std::memset(dgroup() + 0xFFFC, 0x11, 4);
  capture_fault([] { vm_write32(0x1420FFFE, 0xAABBCCDD); });
  EXPECT_EQ(0, std::memcmp(dgroup() + 0xFFFC, "\x11\x11\x11\x11", 4));
  EXPECT_EQ(dgroup()[0], 0);
}

TEST_F(MachineMemory, MemHostAndTryHost) {
  ASSERT_EQ(vm_define_selector(0x1008, kDescCode, nullptr, 0, 0x400), 0);
  EXPECT_EQ(mem_host(0x14200000, 0x10000), dgroup());
  EXPECT_EQ(mem_host(0x1420FFFF, 0), dgroup() + 0xFFFF);  // 0 counts as 1
  CapturedFault f = capture_fault([] { mem_host(0x14200000, 0x10001); });
  EXPECT_EQ(f.report, gp_fault_report(8, 0x14200000, 0, "mem_host span larger than a tile"));

  EXPECT_EQ(vm_try_host(0x14200010, 0), nullptr);
  EXPECT_EQ(vm_try_host(0x14210010, 1), nullptr);
  EXPECT_EQ(vm_try_host(0x10080000, 1), nullptr);
  EXPECT_EQ(vm_try_host(0x1420FFFF, 2), nullptr);
  EXPECT_EQ(vm_try_host(0x1420FFFF, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(vm_try_host(0x14200010, 16), dgroup() + 0x10);
}

TEST_F(MachineMemory, DescriptorLookupAndSelectorValidity) {
  ASSERT_EQ(vm_define_selector(0x1008, kDescCode, nullptr, 0, 0x400), 0);
  const uint16_t freed = vm_alloc_block(1, 0, nullptr);
  vm_free_block(freed);
  EXPECT_EQ(vm_descriptor(0), &vm_descriptor_table[0]);
  EXPECT_EQ(vm_descriptor(0x8000), nullptr);
  EXPECT_EQ(vm_descriptor(0x1421), nullptr);
  EXPECT_EQ(vm_descriptor(0x1420), &vm_descriptor_table[0x1420 >> 3]);
  EXPECT_EQ(vm_selector_valid(0x1420), 1);
  EXPECT_EQ(vm_selector_valid(0x1008), 1);  // code counts
  EXPECT_EQ(vm_selector_valid(freed), 0);
  EXPECT_EQ(vm_selector_valid(0x2000), 0);
  EXPECT_EQ(vm_selector_valid(0), 0);
  EXPECT_EQ(vm_selector_valid(0x1424), 0);
}

TEST_F(MachineMemory, ByteLoopsWrapInsideTheirSegment) {
  for (int i = 0; i < 4; ++i) dgroup()[(0xFFFE + i) & 0xFFFF] = static_cast<uint8_t>(0xA0 + i);
  uint8_t got[4];
  vm_read_bytes(0x1420FFFE, got, 4);
  EXPECT_EQ(0, std::memcmp(got, "\xA0\xA1\xA2\xA3", 4));

  vm_write_bytes(0x1420FFFF, "xyz", 3);
  EXPECT_EQ(dgroup()[0xFFFF], 'x');
  EXPECT_EQ(dgroup()[0], 'y');
  EXPECT_EQ(dgroup()[1], 'z');

  vm_fill_far(0x1420FFFD, 0x5A, 5);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0xFFFD, "\x5A\x5A\x5A", 3));
  EXPECT_EQ(0, std::memcmp(dgroup(), "\x5A\x5A", 2));

  // Each side of a copy wraps in its own segment.
  const uint16_t blk = vm_alloc_block(0x10000, 0, nullptr);
  uint8_t* b = vm_descriptor(blk)->base;
  b[0xFFFF] = 1;
  b[0] = 2;
  b[1] = 3;
  vm_copy_far(0x1420FFFE, vm_far(blk, 0xFFFF), 3);
  EXPECT_EQ(dgroup()[0xFFFE], 1);
  EXPECT_EQ(dgroup()[0xFFFF], 2);
  EXPECT_EQ(dgroup()[0], 3);
}

TEST_F(MachineMemory, OverlappingCopyToAHigherAddressRepeatsTheFirstBytes) {
  std::memcpy(dgroup() + 0x100, "abcdef", 6);
  vm_copy_far(0x14200102, 0x14200100, 4);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0x100, "ababab", 6));
  std::memcpy(dgroup() + 0x200, "abcdef", 6);
  vm_copy_far(0x14200200, 0x14200202, 4);  // downward overlap is a plain move
  EXPECT_EQ(0, std::memcmp(dgroup() + 0x200, "cdefef", 6));
}

TEST_F(MachineMemory, ByteLoopFaultsAtTheFirstBadByteAfterTheGoodOnes) {
  ASSERT_EQ(vm_define_selector(0x1000, kDescData, nullptr, 0, 0x20), 0);
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CapturedFault f = capture_fault([&] { vm_write_bytes(0x1000001C, src, 8); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, 0x10000020u);
  EXPECT_EQ(0, std::memcmp(vm_descriptor(0x1000)->base + 0x1C, src, 4));

  // A copy whose destination fails before its source does reports the destination.
  f = capture_fault([] { vm_copy_far(0x1000001E, 0x10000000, 0x30); });
  EXPECT_EQ(f.address, 0x10000020u);
  vm_read_bytes(0x00000000, nullptr, 0);  // a zero count touches nothing, not even the selector
}

TEST_F(MachineMemory, ReadStringTruncatesTerminatesAndWraps) {
  std::memcpy(dgroup() + 0x40, "Qorvania", 9);
  char buf[16];
  EXPECT_EQ(vm_read_string(0x14200040, buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "Qorvania");
  EXPECT_EQ(vm_read_string(0x14200040, buf, 4), 3u);
  EXPECT_STREQ(buf, "Qor");
  EXPECT_EQ(vm_read_string(0, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  dgroup()[0xFFFF] = 'A';
  dgroup()[0] = 'B';
  dgroup()[1] = 0;
  EXPECT_EQ(vm_read_string(0x1420FFFF, buf, sizeof buf), 2u);
  EXPECT_STREQ(buf, "AB");
}

TEST_F(MachineMemory, FarAndHugeArithmetic) {
  EXPECT_EQ(vm_far_add(0x1420FFFE, 4), 0x14200002u);
  EXPECT_EQ(vm_huge_add(0x1428FFFE, 4), 0x14300002u);
  EXPECT_EQ(vm_huge_diff(0x14300002, 0x1428FFFE), 4u);
  EXPECT_EQ(static_cast<int32_t>(vm_huge_diff(0x1428FFFE, 0x14300002)), -4);
  EXPECT_EQ(vm_huge_add(0x142F0010, 0), 0x14280010u);  // the low selector bits are dropped
  EXPECT_EQ(vm_huge_add(0x14280000, 3 * 0x10000 + 5), 0x14400005u);
  EXPECT_EQ(vm_far_index(0x1420FFF0, 3, 8), 0x14200008u);
  EXPECT_EQ(vm_far_index(0x14200100, -1, 2), 0x142000FEu);
  EXPECT_EQ(vm_far_index(0x14200000, 2, 0x100, 3, 4), 0x1420020Cu);
  EXPECT_EQ(vm_far_index(0x14200000, 1, 0x8000, 1, 0x8000, 1, 6), 0x14200006u);
  EXPECT_EQ(vm_cmp_u32(1, 0xFFFFFFFF), -1);
  EXPECT_EQ(vm_cmp_u32(0xFFFFFFFF, 1), 1);
  EXPECT_EQ(vm_cmp_u32(7, 7), 0);
}

TEST_F(MachineMemory, DataSegmentAndRegisterHelpers) {
  vm_write16(0x14200002, 0xBEEF);
  EXPECT_EQ(vm_ds_ptr(0xFFFF, 3), 0x14200002u);
  EXPECT_EQ(vm_ds_read16(0xFFFF, 3), 0xBEEFu);
  vm_write32(0x14200010, 0x12D842FE);
  EXPECT_EQ(vm_ds_read32(0x10, 0), 0x12D842FEu);
  EXPECT_EQ(vm_les(0x14200010), 0x12D842FEu);
  EXPECT_EQ(vm_regs.es, 0x12D8);
  vm_regs.ax = 0x1234;
  vm_set_al(0x1FF);
  EXPECT_EQ(vm_regs.ax, 0x12FF);
  vm_set_ah(0xAB);
  EXPECT_EQ(vm_regs.ax, 0xABFF);
  vm_write_word_at(0x1420FFFE, 1, 0x4321);  // element 1 wraps to offset 0
  EXPECT_EQ(vm_read_word_at(0x1420FFFE, 1), 0x4321u);
  EXPECT_EQ(vm_read16(0x14200000), 0x4321u);
}

// The inline check indexes the table with the selector's low three bits and bit 15 dropped, so
// these selectors share a live entry (DGROUP's, a block's) and must still fault, whether the far
// address is known at compile time or only at run time.
TEST_F(MachineMemory, SelectorsSharingALiveEntryFaultOnEveryAccessor) {
  const uint16_t block = vm_alloc_block(0x100, 0, nullptr);
  ASSERT_NE(block, 0);
  dgroup()[0x10] = 0x5A;
  struct Case {
    FarPtr p;
    int32_t kind;
  } cases[] = {
      {0x94200010, kVmFaultInvalidSelector},  // bit 15 over DGROUP
      {0x14210010, kVmFaultInvalidSelector},  {0x14270010, kVmFaultInvalidSelector},
      {vm_far(block | 0x8000u, 0), kVmFaultInvalidSelector}, {vm_far(block + 5u, 0), kVmFaultInvalidSelector},
      {0x00000000, kVmFaultNullSelector},     {0x00070000, kVmFaultInvalidSelector},
      {vm_far(block, 0xFF), kVmFaultLimit},   // one byte inside, the second one past the limit
  };
  for (const Case& c : cases) {
    for (const bool run_time : {false, true}) {
      volatile FarPtr hidden = c.p;
      const FarPtr p = run_time ? hidden : c.p;
      SCOPED_TRACE(testing::Message() << std::hex << c.p << (run_time ? " at run time" : ""));
      EXPECT_EQ(capture_fault([&] { vm_read16(p); }).kind, c.kind);
      EXPECT_EQ(capture_fault([&] { vm_write16(p, 1); }).kind, c.kind);
      EXPECT_EQ(capture_fault([&] { vm_read32(p); }).kind, c.kind);
      EXPECT_EQ(capture_fault([&] { vm_host(p, 2, 0); }).address, c.p);
    }
  }
  // Literal addresses, whose selector the compiler sees.
  EXPECT_EQ(capture_fault([] { vm_read16(0x94200010); }).kind, kVmFaultInvalidSelector);
  EXPECT_EQ(capture_fault([] { vm_write16(0x14210010, 1); }).kind, kVmFaultInvalidSelector);
  EXPECT_EQ(capture_fault([] { vm_read32(0x14270010); }).kind, kVmFaultInvalidSelector);
  EXPECT_EQ(capture_fault([] { vm_read8(0x00000010); }).kind, kVmFaultNullSelector);
  EXPECT_EQ(dgroup()[0x10], 0x5A);
  // The same entries answer for their own selectors; a size of 0 never passes the inline check
  // but the slow path still gives the address for a non-zero offset.
  volatile uint32_t sel = kVmDataSelector;
  EXPECT_EQ(vm_read8(vm_far(sel, 0x10)), 0x5Au);
  EXPECT_EQ(vm_host(vm_far(sel, 0x10), 0, 0), dgroup() + 0x10);
  vm_write16(vm_far(block, 0xFE), 0x1234);
  EXPECT_EQ(vm_descriptor(block)->base[0xFE], 0x34);
  EXPECT_EQ(capture_fault([] { vm_host(0x14200000, 0, 0); }).kind, kVmFaultLimit);
  // A freed block's entry follows its new type.
  ASSERT_EQ(vm_free_block(block), 0);
  EXPECT_EQ(capture_fault([&] { vm_read8(vm_far(block, 0)); }).kind, kVmFaultInvalidSelector);
}

// What one access gives: the host address, or the fault's kind and address.
struct Access {
  uint8_t* host = nullptr;
  int32_t kind = 0;
  uint32_t address = 0;
  bool operator==(const Access&) const = default;
};

// Inlined into its caller, so a selector the caller knows stays known to the inline check.
template <uint32_t N>
[[gnu::always_inline]] inline Access inline_access(FarPtr p) {
  Access a;
  try {
    a.host = vm_host(p, N, 0);
  } catch (const HostExit&) {
    a.kind = machine_fixture_detail::last_fault().kind;
    a.address = machine_fixture_detail::last_fault().address;
  }
  return a;
}

Access checked_access(FarPtr p, uint32_t n) {
  Access a;
  try {
    a.host = vm_host_checked(p, n, 0);
  } catch (const HostExit&) {
    a.kind = machine_fixture_detail::last_fault().kind;
    a.address = machine_fixture_detail::last_fault().address;
  }
  return a;
}

// Offsets around the ends of the test segments and of a tile.
std::vector<uint32_t> edge_offsets() {
  std::vector<uint32_t> offsets;
  for (uint32_t o = 0; o <= 0x24; ++o) offsets.push_back(o);
  for (uint32_t o = 0xFA; o <= 0x104; ++o) offsets.push_back(o);
  for (uint32_t o = 0xFFF8; o <= 0xFFFF; ++o) offsets.push_back(o);
  return offsets;
}

// Every 1-, 2- and 4-byte access at every edge offset of selector Sel, once with the selector
// known at compile time and once only at run time, against the plain checked translation.
template <bool KnownSelector, uint32_t Sel>
void compare_inline_paths(std::vector<std::string>* mismatches) {
  volatile uint32_t hidden = Sel;
  for (uint32_t off : edge_offsets()) {
    FarPtr p;
    if constexpr (KnownSelector) {
      p = vm_far(Sel, off);
    } else {
      p = vm_far(hidden, off);
    }
    const Access got[3] = {inline_access<1>(p), inline_access<2>(p), inline_access<4>(p)};
    const uint32_t sizes[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
      if (got[i] == checked_access(p, sizes[i])) continue;
      char line[96];
      std::snprintf(line, sizeof line, "%04X:%04X size %u%s", Sel, off, sizes[i], KnownSelector ? "" : " at run time");
      mismatches->push_back(line);
    }
  }
}

template <bool KnownSelector, uint32_t... Sels>
void compare_all(std::vector<std::string>* mismatches) {
  (compare_inline_paths<KnownSelector, Sels>(mismatches), ...);
}

// Both inline checks, the one for a selector the compiler knows and the general one, against the
// plain checked path on data, code, unused, freed, null and malformed selectors. While the known
// selectors run, the general check's host bias is moved aside, so an access that leaves the
// known-selector branch (as it once did in the sanitizer builds) gives a wrong address here.
TEST_F(MachineMemory, InlineChecksAgreeWithThePlainPath) {
  ASSERT_EQ(vm_define_selector(0x1000, kDescData, nullptr, 0, 0x20), 0);  // limit 0x1F
  ASSERT_EQ(vm_define_selector(0x1008, kDescCode, nullptr, 0, 0x400), 0);
  ASSERT_EQ(vm_alloc_block(0x100, 0, nullptr), 0x1428);                     // limit 0xFF
  ASSERT_EQ(vm_alloc_block(0x100, 0, nullptr), 0x1430);
  ASSERT_EQ(vm_free_block(0x1430), 0);
  vm_set_fault_callback(&machine_fixture_detail::record_fault);
  const uint32_t data_selectors[] = {0x1000, kVmDataSelector, 0x1428};
  for (uint32_t sel : data_selectors) vm_descriptor(sel)->host_bias += 0x1000;

  std::vector<std::string> mismatches;
  compare_all<true, 0x1420, 0x1000, 0x1428, 0x1008, 0x2000, 0x1430, 0x0000, 0x1421, 0x9420, 0x142F>(&mismatches);
  for (uint32_t sel : data_selectors) vm_descriptor_seal(*vm_descriptor(sel), sel);
  compare_all<false, 0x1420, 0x1000, 0x1428, 0x1008, 0x2000, 0x1430, 0x0000, 0x1421, 0x9420, 0x142F>(&mismatches);
  vm_set_fault_callback(nullptr);
  EXPECT_EQ(mismatches.size(), 0u) << "the first: " << (mismatches.empty() ? "" : mismatches.front());
}

}  // namespace
