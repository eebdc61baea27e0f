// The fault routine and the wrap log: the callback runs before the report, repeated wraps of
// one statement are counted in one note, and the log keeps at most 1024 notes.
#include <gtest/gtest.h>

#include "support/machine_fixture.h"

namespace {

using MachineFault = MachineTest;

std::vector<std::string>* g_order = nullptr;

TEST_F(MachineFault, CallbackRunsBeforeTheReportAndTheProcessEndsWithCode3) {
  std::vector<std::string> order;
  g_order = &order;
  vm_set_fault_callback([](int32_t kind, uint32_t address, uint32_t mark, const char* message) {
    g_order->push_back("callback " + std::to_string(kind) + " " + std::to_string(address) + " " +
                       std::to_string(mark) + " " + message);
    EXPECT_TRUE(HostDouble::current()->reports.empty());
  });
  vm_trace_mark = 0x10080010;
  int32_t code = 0;
  try {
    vm_fault(kVmFaultFrame, 0x10080000, "return through an overwritten saved DS, BP or return address");
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 3);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "callback 9 268959744 268959760 return through an overwritten saved DS, BP or return address");
  ASSERT_EQ(host_.reports.size(), 1u);
  EXPECT_EQ(host_.reports[0], gp_fault_report(9, 0x10080000, 0x10080010,
                                              "return through an overwritten saved DS, BP or return address"));
  g_order = nullptr;
}

TEST_F(MachineFault, WrapNotesCountRepeatsPerStatementAndKeys) {
  vm_trace_mark = 0x10100010;
  vm_note_wrap(0x1420FFFF, 0x14200000, 0, 5);
  vm_note_wrap(0x14200001, 0x14200000, 0, 6);  // same statement and keys: a repeat
  vm_note_wrap(0x14200001, 0x14200000, 1, 6);  // another second key
  vm_trace_mark = 0x10100014;
  vm_note_wrap(0x14200001, 0x14200000, 0, 6);  // another statement
  const VmWrapLog& log = vm_wrap_log();
  ASSERT_EQ(log.count, 3u);
  EXPECT_EQ(log.notes[0].repeat_count, 2u);
  EXPECT_EQ(log.notes[0].operand, 0x1420FFFFu);  // the first note's values are kept
  EXPECT_EQ(log.notes[0].value, 5u);
  EXPECT_EQ(log.notes[1].second_key, 1u);
  EXPECT_EQ(log.notes[2].trace_mark, 0x10100014u);

  for (uint32_t i = 0; i < kVmWrapLogSize; ++i) vm_note_wrap(0, 0x20000 + i, 0, 0);
  EXPECT_EQ(log.count, kVmWrapLogSize);
  EXPECT_EQ(log.overflow, 3u);
  vm_note_wrap(0, 0x20000, 0, 0);  // a stored note still counts its repeats
  EXPECT_EQ(log.overflow, 3u);
  vm_reset();
  EXPECT_EQ(log.count, 0u);
  EXPECT_EQ(log.overflow, 0u);
}

TEST_F(MachineFault, CheckFarAddAndCheckIndexNoteOnlyAccessesOutsideTheObject) {
  struct Case {
    uint32_t p, b, object_size, access_size;
    bool noted;
  } cases[] = {
      {0x14200010, 0x14200010, 4, 4, false}, {0x14200012, 0x14200010, 4, 2, false},
      {0x14200013, 0x14200010, 4, 2, true},  {0x1420000F, 0x14200010, 4, 1, true},
      {0x14280010, 0x14200010, 4, 1, true},  {0x14200002, 0x1420FFFE, 8, 2, true},  // wrapped
      {0x1420FFFE, 0x1420FFF0, 0xFFFFFFFF, 2, false},
  };
  uint32_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.p << " in " << c.b);
    vm_trace_mark = c.p;  // one statement per case, so no two cases share a note
    EXPECT_EQ(vm_check_far_add(c.p, c.b, c.object_size, c.access_size), c.p);
    expected += c.noted;
    ASSERT_EQ(vm_wrap_log().count, expected);
    if (c.noted) {
      const WrapNote& n = vm_wrap_log().notes[expected - 1];
      EXPECT_EQ(n.operand, c.p);
      EXPECT_EQ(n.key, c.b);
    }
  }
  vm_trace_mark = 1;
  vm_check_index(7, 8, 9, 10, 11);
  EXPECT_EQ(vm_wrap_log().count, expected);
  vm_check_index(7, 8, 10, 10, 11);
  vm_check_index(7, 8, 0xFFFFFFFF, 10, 12);  // an index gone negative
  ASSERT_EQ(vm_wrap_log().count, expected + 2);
  const WrapNote& n = vm_wrap_log().notes[expected];
  EXPECT_EQ(n.operand, 7u);
  EXPECT_EQ(n.key, 8u);
  EXPECT_EQ(n.second_key, 11u);
  EXPECT_EQ(n.value, 10u);
}

}  // namespace
