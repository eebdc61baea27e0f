// Function frames: the exact frame image of fr_enter and what fr_leave restores, the shadow
// checks (fault 9), the trace mark and step count, the entry stops, and the call-hook table
// with its install rules and its reports through the controller's report_call (a recorder plays
// the controller). Test functions keep their records here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/vm_frame.h"
#include "support/machine_fixture.h"
#include "support/present_recorder.h"

namespace {

// Checks how function frames are built on and removed from the machine's stack, and how calls are
// reported to hooks. A typical test sets vm_regs, passes a record and a return address to
// fr_enter, plays the function body by changing registers or stack words, then hands the BP it got
// back to fr_leave. Registers, shadow stack, trace mark and hook table are global, so the fixture
// resets what a test installs. Hook tests gather reports in g_reports and compare them whole. The
// last test checks the rules for table rows without running any frame.
constexpr FunctionRecord kFarDs = vm_make_function_record(0x10400010, "FarDs", 4, 4, kVmFrameFarDs, 1, 1, 4, 0,
                                                          {kVmSaveSi, kVmSaveDi});
// Near with no BP frame: the return address takes one word, and the callee pops 2 argument bytes,
// so a call that starts at SP C000 ends at C002.
constexpr FunctionRecord kNearNone = vm_make_function_record(0x10000200, "NearNone", 2, 2, kVmFrameNone, 0, 0, 0, 0,
                                                             {kVmSaveSi});
constexpr FunctionRecord kFarPlain = vm_make_function_record(0x10400020, "FarPlain", 0, 0, kVmFrameFar, 1, 0, 0, 0, {});
constexpr FunctionRecord kFarLocals = vm_make_function_record(0x10400030, "FarLocals", 0, 0, kVmFrameFar, 1, 0, 6, 0,
                                                              {});
// The pop count is 0 although the function takes arguments, and the final 1 turns on the reload of
// CX from the first local word when the function leaves.
constexpr FunctionRecord kNearBp = vm_make_function_record(0x10000300, "NearBp", 4, 0, kVmFrameBp, 0, 0, 2, 1,
                                                           {kVmSaveDi});

// Clears the hooks, the statement callback and the stop address after each test. They are globals,
// and vm_reset keeps installed hooks, so leftovers would reach the tests that follow.
class Frames : public MachineTest {
 protected:
  void TearDown() override {
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    vm_set_statement_callback(nullptr);
    vm_stop_entry = 0;
    MachineTest::TearDown();
  }
  PresentRecorder present_;
  // The low three bits of an x86 selector are not part of the table index, hence the shift. The
  // stack lies in this same segment, so frames can be compared here as raw bytes.
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
  uint16_t word_at(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_stack_ptr(offset))); }
};

TEST_F(Frames, FarFrameWithSavedDsIsBuiltAndRemovedByteForByte) {
  vm_regs.sp = 0xD000;
  vm_regs.bp = 0x0100;
  vm_regs.si = 0x5151;
  vm_regs.di = 0xD1D1;
  vm_regs.ds = 0x1420;
  // The filler makes the locals visible: fr_enter must move SP past those 4 bytes without writing
  // them, so EE has to survive at CFF4 to CFF7.
  std::memset(dgroup() + 0xCFF0, 0xEE, 0x10);

  const uint16_t bp = fr_enter(&kFarDs, 0x10080123);
  EXPECT_EQ(bp, 0xCFFA);
  EXPECT_EQ(vm_regs.bp, 0xCFFA);
  EXPECT_EQ(vm_regs.sp, 0xCFF0);
  EXPECT_EQ(vm_regs.low_water, 0xCFF0);
  // DI, SI, 4 bytes of locals (untouched), DS, BP + 1, return offset, return segment.
  const uint8_t frame[16] = {0xD1, 0xD1, 0x51, 0x51, 0xEE, 0xEE, 0xEE, 0xEE,
                             0x20, 0x14, 0x01, 0x01, 0x23, 0x01, 0x08, 0x10};
  EXPECT_EQ(0, std::memcmp(dgroup() + 0xCFF0, frame, sizeof frame));

  // The body uses the registers freely.
  vm_regs.si = vm_regs.di = 1;
  vm_regs.ds = 0x1428;
  // SP is moved away from CFF0 on purpose. With a BP frame, fr_leave must find the saved registers
  // from bp: DS at CFF8, SI at CFF2 and DI at CFF0.
  vm_regs.sp = 0xCF00;
  fr_leave(&kFarDs, bp);
  EXPECT_EQ(vm_regs.bp, 0x0100);
  EXPECT_EQ(vm_regs.ds, 0x1420);
  EXPECT_EQ(vm_regs.si, 0x5151);
  EXPECT_EQ(vm_regs.di, 0xD1D1);
  EXPECT_EQ(vm_regs.sp, 0xD004);  // return address and 4 popped argument bytes gone
  EXPECT_EQ(vm_shadow_depth, 0u);
}

// With nothing pushed after them, the locals are the frame's deepest use of the stack: the mark must go below
// them as well as below the pushed words.
TEST_F(Frames, TheLowWaterMarkGoesBelowLocalsThatNoSavedRegisterFollows) {
  vm_regs.sp = 0xD000;
  vm_regs.bp = 0x0100;
  // Starts the mark high so that this frame has to lower it. The three pushed words reach only
  // CFFA; the 6 bytes of locals take SP on to CFF4.
  vm_regs.low_water = 0xFFFE;
  const uint16_t bp = fr_enter(&kFarLocals, 0x10080123);
  EXPECT_EQ(bp, 0xCFFA);
  EXPECT_EQ(vm_regs.sp, 0xCFF4);
  EXPECT_EQ(vm_regs.low_water, 0xCFF4);
  fr_leave(&kFarLocals, bp);
  EXPECT_EQ(vm_regs.sp, 0xD000);
  // Leaving raises SP again but not the mark, which records the deepest point reached.
  EXPECT_EQ(vm_regs.low_water, 0xCFF4);
}

TEST_F(Frames, NearFunctionWithoutFrameFindsItsReturnAboveTheSavedRegister) {
  vm_regs.sp = 0xC000;
  vm_regs.bp = 0x0BB0;
  vm_regs.si = 0x0A0A;
  const uint16_t bp = fr_enter(&kNearNone, 0x10080456);  // near: only the offset counts
  EXPECT_EQ(bp, 0x0BB0);
  EXPECT_EQ(vm_regs.sp, 0xBFFC);
  EXPECT_EQ(word_at(0xBFFE), 0x0456);  // SP + 2
  EXPECT_EQ(word_at(0xBFFC), 0x0A0A);
  EXPECT_EQ(vm_shadow_frame(0).return_address, 0x0456u);

  vm_regs.si = 0;
  // Without a BP frame everything is found from SP, so the body must bring SP back to BFFC before
  // leaving. The bp passed in is simply the caller's own.
  fr_leave(&kNearNone, bp);
  EXPECT_EQ(vm_regs.si, 0x0A0A);
  EXPECT_EQ(vm_regs.sp, 0xC002);  // SP + 4 + 2 popped
  EXPECT_EQ(vm_regs.bp, 0x0BB0);
}

TEST_F(Frames, PlainBpFrameReloadsCxFromItsFirstLocal) {
  vm_regs.sp = 0xC000;
  vm_regs.bp = 0x0100;
  vm_regs.di = 0x0D0D;
  // The return offset goes to BFFE, BP to BFFC, the local word to BFFA and DI to BFF8. No return
  // segment is pushed for a near function.
  const uint16_t bp = fr_enter(&kNearBp, 0x0000789A);
  EXPECT_EQ(bp, 0xBFFC);
  EXPECT_EQ(word_at(0xBFFC), 0x0100);  // a plain frame saves BP without the far mark
  vm_write16(vm_stack_ptr(bp - 2), 0xBEEF);  // first local word
  vm_regs.cx = 0;
  fr_leave(&kNearBp, bp);
  EXPECT_EQ(vm_regs.cx, 0xBEEF);
  EXPECT_EQ(vm_regs.di, 0x0D0D);
  EXPECT_EQ(vm_regs.bp, 0x0100);
  EXPECT_EQ(vm_regs.sp, 0xC000);  // only the near return address: the caller pops
}

TEST_F(Frames, ReloadCxSkipsTheSavedDs) {
  FunctionRecord r = kFarDs;
  r.reload_cx = 1;
  const uint16_t bp = fr_enter(&r, 0x10080123);
  vm_write16(vm_stack_ptr(bp - 4), 0x4321);  // below the saved DS
  fr_leave(&r, bp);
  EXPECT_EQ(vm_regs.cx, 0x4321);
}

TEST_F(Frames, OverwrittenFrameWordsStopWithKind9) {
  struct Case {
    const char* what;
    const FunctionRecord* record;
    int32_t offset_from_bp;  // the word the body overwrites
  };
  const Case cases[] = {
      {"saved DS", &kFarDs, -2},
      {"saved BP", &kFarDs, 0},
      {"return offset", &kFarDs, 2},
      {"return segment", &kFarDs, 4},
      {"near return offset", &kNearBp, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh machine, because a call that ends in a fault is never
    // completed and would leave its frame behind.
    vm_reset();
    ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000), 0);
    // Must be set before fr_enter, which saves the mark for the return. The vm_statement call
    // below then replaces it, so finding this value in the fault proves that fr_leave restored it
    // before checking the frame.
    vm_trace_mark = 0x10081000;
    const uint16_t bp = fr_enter(c.record, 0x10080123);
    vm_statement(0x10402000);
    const FarPtr word = vm_stack_ptr(bp + c.offset_from_bp);
    // Flipping one bit guarantees a changed word whatever was stored there: the return offset 0123
    // becomes 0923.
    vm_write16(word, vm_read16(word) ^ 0x0800);
    const CapturedFault f = capture_fault([&] { fr_leave(c.record, bp); });
    EXPECT_EQ(f.kind, 9);
    EXPECT_EQ(f.address, c.record->address);
    EXPECT_EQ(f.trace_mark, 0x10081000u);  // the caller's statement, restored first
    EXPECT_EQ(f.message, "return through an overwritten saved DS, BP or return address");
    EXPECT_EQ(f.exit_code, 3);
  }
}

TEST_F(Frames, NearFrameWithoutBpChecksTheReturnOffset) {
  const uint16_t bp = fr_enter(&kNearNone, 0x0456);
  // SI was pushed last and lies at SP, so the return offset is the word above it. Here bp belongs
  // to the caller and cannot lead to it.
  vm_write16(vm_stack_ptr(vm_regs.sp + 2), 0x0457);
  EXPECT_EQ(capture_fault([&] { fr_leave(&kNearNone, bp); }).kind, 9);
}

TEST_F(Frames, FrameThatWrapsTheStackSegmentRoundTrips) {
  // SP near 0: the return address lands at 0002 and 0000, BP and DS wrap to FFFE and FFFC.
  vm_regs.sp = 0x0004;
  vm_regs.bp = 0x0200;
  const uint16_t bp = fr_enter(&kFarDs, 0x10080123);
  EXPECT_EQ(bp, 0xFFFE);
  EXPECT_EQ(word_at(0x0000), 0x0123);
  EXPECT_EQ(word_at(0xFFFE), 0x0201);
  EXPECT_EQ(vm_regs.low_water, 0x0000);  // the lowest SP on the way, not the wrapped end
  // The frame goes on down to SP FFF4, so leaving has to climb through FFFE to 0000 with 16-bit
  // arithmetic. Past the return address SP is back at 0004, and the 4 popped argument bytes make
  // it 0008.
  fr_leave(&kFarDs, bp);
  EXPECT_EQ(vm_regs.bp, 0x0200);
  EXPECT_EQ(vm_regs.sp, 0x0008);
}

TEST_F(Frames, FramePastTheSegmentLimitFaultsAtItsFirstBadWord) {
  // SP, and where the first pushed word (the return segment) goes: wholly past the limit BFFF, or
  // across it by its last byte.
  const struct {
    uint16_t sp;
    // Selector in the high word and offset in the low word: pushing from SP C004 writes at
    // 1420:C002.
    uint32_t fault_at;
  } cases[] = {{0xC004, 0x1420C002u}, {0xC001, 0x1420BFFFu}};
  for (const auto& c : cases) {
    vm_reset();
    ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0xC000), 0);
    vm_regs.sp = c.sp;
    const CapturedFault f = capture_fault([] { fr_enter(&kFarDs, 0x10080123); });
    EXPECT_EQ(f.kind, 1) << std::hex << c.sp;
    EXPECT_EQ(f.address, c.fault_at) << std::hex << c.sp;
  }
  // A frame whose top word ends at the limit fits.
  vm_reset();
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0xC000), 0);
  vm_regs.sp = 0xC000;
  fr_enter(&kFarDs, 0x10080123);
  EXPECT_EQ(vm_read16(vm_stack_ptr(0xBFFE)), 0x1008u);
}

TEST_F(Frames, CallsBeyond4096LevelsRunUnchecked) {
  vm_trace_mark = 0x10080001;
  std::vector<uint16_t> bps;
  // One call more than the shadow stack can record. Each call is followed by a statement of its
  // own, so before call i, for i above 0, the mark is 10400000 + i - 1.
  for (uint32_t i = 0; i < kVmShadowLevels + 1; ++i) {
    bps.push_back(fr_enter(&kFarPlain, 0x10080000 + i));
    vm_statement(0x10400000 + i);
  }
  EXPECT_EQ(vm_shadow_depth, 4097u);
  // A far frame without locals is three words, namely BP, return offset and return segment, so BP
  // + 6 is the SP from before the call.
  const uint16_t sp_before_last = static_cast<uint16_t>(bps.back() + 6);

  // The 4097th level was not recorded: an overwritten return address goes unnoticed and the
  // trace mark stays the callee's, but the frame is still removed.
  vm_write16(vm_stack_ptr(bps.back() + 2), 0xFFFF);
  fr_leave(&kFarPlain, bps.back());
  bps.pop_back();
  EXPECT_EQ(vm_regs.sp, sp_before_last);
  EXPECT_EQ(vm_trace_mark, 0x10400000u + 4096);
  // The depth also counts levels that were not recorded. Without that, the leaves would no longer
  // pair up with their own shadow entries.
  EXPECT_EQ(vm_shadow_depth, 4096u);

  fr_leave(&kFarPlain, bps.back());  // recorded: the mark of the statement that called it
  bps.pop_back();
  EXPECT_EQ(vm_trace_mark, 0x10400000u + 4094);
  while (!bps.empty()) {
    fr_leave(&kFarPlain, bps.back());
    bps.pop_back();
  }
  EXPECT_EQ(vm_shadow_depth, 0u);
  EXPECT_EQ(vm_trace_mark, 0x10080001u);
  EXPECT_EQ(vm_regs.sp, kVmStackTop);
}

TEST_F(Frames, StatementsMarkCountAndCallBack) {
  // Static because the callback is a lambda without captures, which may still use a static local.
  // It is cleared first so that a repeated run starts empty.
  static std::vector<uint32_t> seen;
  seen.clear();
  // Runs before the callback is installed, so it adds to the step count but does not show up in
  // seen: three steps, two callbacks.
  vm_statement(0x10080010);
  vm_set_statement_callback([](uint32_t s) { seen.push_back(s); });
  vm_statement(0x10080014);
  vm_statement(0);  // keeps the mark, still a step
  EXPECT_EQ(vm_trace_mark, 0x10080014u);
  EXPECT_EQ(vm_step_count, 3u);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x10080014, 0}));
}

TEST_F(Frames, EntryStopsForTheStopAddressAndForTailJumpStubs) {
  vm_stop_entry = kFarDs.address;
  CapturedFault f = capture_fault([] { fr_enter(&kFarDs, 0x10080123); });
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.address, kFarDs.address);
  EXPECT_EQ(f.message, "stop at function entry (vm_stop_entry)");

  // Turns the address stop off, so the next fault can come only from the record's frame kind.
  vm_stop_entry = 0;
  const FunctionRecord stub = vm_make_function_record(0x1000402D, "write", 0, 0, kVmFrameTailJump, 0, 0, 0, 0, {});
  f = capture_fault([&] { fr_enter(&stub, 0x10080123); });
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.message, "fr_enter of a tail-jump stub");
}

// ---- call hooks

struct HookReport {
  // The position of the function's key in the list given to vm_set_call_hooks, not a slot of the
  // hash table.
  uint16_t index;
  uint8_t event;
  uint32_t address;
  uint32_t ret;
  uint16_t bp, sp;
  // Lets a whole list of reports be compared with the expected one in a single EXPECT_EQ, order
  // included.
  bool operator==(const HookReport&) const = default;
};
// The hook signature has no user pointer, so the callbacks need a global to write to. Tests clear
// it before the calls they want to observe.
std::vector<HookReport> g_reports;

int32_t record_hook(uint16_t index, uint8_t event, const FunctionRecord* record, uint32_t ret, uint16_t bp,
                    uint16_t sp) {
  EXPECT_EQ(PresentRecorder::current()->reentry_flag, 1) << "reports run under the reentry flag";
  g_reports.push_back(HookReport{index, event, record->address, ret, bp, sp});
  return 0;
}

TEST_F(Frames, HookInstallRefusalsLeaveNoHooks) {
  const uint32_t good[2] = {0x10400010, 0x10400020};
  // One flag byte for each of the 257 keys, so that the oversized case has an entry for every key.
  const uint8_t flags[257] = {};
  std::vector<uint32_t> many(257);
  // The keys are distinct and not zero, which leaves their number as the only reason for refusal.
  // The first 256 of them are accepted further down.
  for (uint32_t i = 0; i < 257; ++i) many[i] = 0x11000000 + i;
  const uint32_t with_zero[3] = {0x10400010, 0, 0x10400030};
  // The equal keys are not neighbours, so comparing each key only with the one before it would
  // miss them.
  const uint32_t twice[3] = {0x10400010, 0x10400020, 0x10400010};

  struct Case {
    const char* what;
    const uint32_t* keys;
    uint32_t count;
    VmCallHook callback;
  };
  const Case refused[] = {
      {"257 keys", many.data(), 257, record_hook},
      {"a key of 0", with_zero, 3, record_hook},
      {"a key twice", twice, 3, record_hook},
      {"no callback", good, 2, nullptr},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Installs a working table first. A refused call must therefore also remove the hooks already
    // there, not merely decline the new ones.
    ASSERT_EQ(vm_set_call_hooks(good, flags, 2, record_hook), 0);
    EXPECT_EQ(vm_set_call_hooks(c.keys, flags, c.count, c.callback), -1);
    EXPECT_EQ(vm_hook_count(), 0u);
    EXPECT_EQ(vm_find_hook(0x10400010), nullptr);
  }
  EXPECT_EQ(vm_set_call_hooks(many.data(), flags, 256, record_hook), 0);
  EXPECT_EQ(vm_hook_count(), 256u);

  // No keys: accepted, nothing reported.
  g_reports.clear();
  EXPECT_EQ(vm_set_call_hooks(nullptr, nullptr, 0, record_hook), 0);
  fr_leave(&kFarDs, fr_enter(&kFarDs, 0x10080123));
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(Frames, HooksReportEntryAndLeaveAsTheirFlagsAsk) {
  const FunctionRecord entry_only = vm_make_function_record(0x10500000, "A", 0, 0, kVmFrameFar, 1, 0, 0, 0, {});
  const FunctionRecord leave_only = vm_make_function_record(0x10500010, "B", 0, 0, kVmFrameNone, 0, 0, 2, 0, {});
  const FunctionRecord both = kFarDs;
  const uint32_t keys[3] = {entry_only.address, leave_only.address, both.address};
  const uint8_t flags[3] = {kVmHookOnEntry, kVmHookOnLeave, kVmHookOnEntry | kVmHookOnLeave};
  ASSERT_EQ(vm_set_call_hooks(keys, flags, 3, record_hook), 0);
  EXPECT_EQ(vm_hook_count(), 3u);
  g_reports.clear();

  vm_regs.sp = 0xD000;
  uint16_t bp = fr_enter(&entry_only, 0x10080100);
  fr_leave(&entry_only, bp);
  bp = fr_enter(&leave_only, 0x10080200);  // near: the offset alone
  // A near call from SP D000 puts the offset at CFFE and 2 bytes of locals below it, so this is
  // CFFC.
  const uint16_t leave_sp = vm_regs.sp;
  fr_leave(&leave_only, bp);
  bp = fr_enter(&both, 0x10080300);
  const uint16_t entry_sp = vm_regs.sp;
  // The leave report must show SP as the body left it, CFE8 here, so it has to be made before the
  // frame is taken down.
  vm_regs.sp = static_cast<uint16_t>(entry_sp - 8);  // the body pushed arguments of its own
  fr_leave(&both, bp);

  const std::vector<HookReport> expected = {
      {0, kVmHookEventEntry, entry_only.address, 0x10080100, 0xCFFA, 0xCFFA},
      {1, kVmHookEventLeave, leave_only.address, 0x0200, 0x0000, leave_sp},  // no frame: BP as it was
      {2, kVmHookEventEntry, both.address, 0x10080300, 0xCFFA, entry_sp},
      {2, kVmHookEventLeave, both.address, 0x10080300, 0xCFFA, static_cast<uint16_t>(entry_sp - 8)},
  };
  EXPECT_EQ(g_reports, expected);
  EXPECT_EQ(present_.reentry_flag, 0);
  EXPECT_EQ(present_.calls_reported, 4u);
}

TEST_F(Frames, HeldReentryFlagDropsReports) {
  const uint32_t keys[1] = {kFarDs.address};
  const uint8_t flags[1] = {kVmHookOnEntry | kVmHookOnLeave};
  ASSERT_EQ(vm_set_call_hooks(keys, flags, 1, record_hook), 0);
  g_reports.clear();
  const uint32_t dropped = present_.reentry_dropped;
  present_.reentry_flag = 1;
  // Both the entry and the leave report are dropped, hence the count of 2, while the frame itself
  // is still built and removed.
  fr_leave(&kFarDs, fr_enter(&kFarDs, 0x10080123));
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(present_.reentry_dropped, dropped + 2);
  present_.reentry_flag = 0;
  fr_leave(&kFarDs, fr_enter(&kFarDs, 0x10080123));
  EXPECT_EQ(g_reports.size(), 2u);
}

TEST_F(Frames, WithoutAControllerReportsGoStraightToTheCallback) {
  // Empties the routine table so that there is no report_call to go through. The hook below is a
  // separate lambda because record_hook expects the recorder's reentry flag to be set, which only
  // the controller route does.
  present_routines = PresentRoutines{};
  const uint32_t keys[1] = {kFarDs.address};
  const uint8_t flags[1] = {kVmHookOnEntry | kVmHookOnLeave};
  ASSERT_EQ(vm_set_call_hooks(keys, flags, 1, [](uint16_t index, uint8_t event, const FunctionRecord* record,
                                                 uint32_t ret, uint16_t bp, uint16_t sp) {
              g_reports.push_back(HookReport{index, event, record->address, ret, bp, sp});
              return 0;
            }),
            0);
  g_reports.clear();
  vm_regs.sp = 0xD000;
  fr_leave(&kFarDs, fr_enter(&kFarDs, 0x10080123));
  const std::vector<HookReport> expected = {
      {0, kVmHookEventEntry, kFarDs.address, 0x10080123, 0xCFFA, 0xCFF0},
      {0, kVmHookEventLeave, kFarDs.address, 0x10080123, 0xCFFA, 0xCFF0},
  };
  EXPECT_EQ(g_reports, expected);
}

TEST_F(Frames, CollidingKeysProbeUpwardAndWrapAtTheTableEnd) {
  // Keys whose hash lands on the last slot: the second and third wrap to slots 0 and 1.
  std::vector<uint32_t> keys;
  // Keeps the top 11 bits of the 32-bit product, a value from 0 to 2047. The formula has to match
  // the table's own hash: if the two differed, the lookups below could still pass without any key
  // colliding or wrapping.
  for (uint32_t k = 1; keys.size() < 3; ++k)
    if (((k * 0x9E3779B1u) >> 21) == kVmHookSlots - 1) keys.push_back(k);
  const uint8_t flags[3] = {1, 2, 3};
  ASSERT_EQ(vm_set_call_hooks(keys.data(), flags, 3, record_hook), 0);
  for (uint16_t i = 0; i < 3; ++i) {
    const CallHookSlot* slot = vm_find_hook(keys[i]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->hook_index, i);
    EXPECT_EQ(slot->flags, flags[i]);
  }
  EXPECT_EQ(vm_find_hook(keys[2] + 1), nullptr);
  // A key of 0 is refused at install, so looking it up must find nothing, not an empty slot.
  EXPECT_EQ(vm_find_hook(0), nullptr);
}

TEST_F(Frames, ResetKeepsHooksAndClearsTheShadowStack) {
  const uint32_t keys[1] = {kFarDs.address};
  const uint8_t flags[1] = {kVmHookOnEntry};
  ASSERT_EQ(vm_set_call_hooks(keys, flags, 1, record_hook), 0);
  // Left open on purpose, so that the reset has a shadow entry to clear.
  fr_enter(&kFarDs, 0x10080123);
  vm_reset();
  EXPECT_EQ(vm_shadow_depth, 0u);
  EXPECT_EQ(vm_hook_count(), 1u);
}

// ---- the FunctionTable's rules

TEST(FunctionTable, RowRulesAreEnforced) {
  const FunctionRecord ok1 = vm_make_function_record(0x10000100, "a", 0, 0, kVmFrameNone, 0, 0, 0, 0, {});
  // A valid row at the edge of the rules: four saved registers is the most allowed, DS may be
  // among them, and a register may appear twice.
  const FunctionRecord ok2 = vm_make_function_record(0x10080000, "b", 4, 0, kVmFrameFarDs, 1, 1, 6, 1,
                                                     {kVmSaveSi, kVmSaveDi, kVmSaveDs, kVmSaveSi});
  EXPECT_EQ(ok2.saved_count, 4);
  struct Case {
    const char* what;
    FunctionRecord bad;
  };
  // Each bad row breaks one rule. Apart from the two address cases they use 10080010, which lies
  // above ok2, so the required ascending order is not what fails them.
  const Case cases[] = {
      {"kind 1 near", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameFarDs, 0, 1, 0, 0, {})},
      {"kind 2 near", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameFar, 0, 0, 0, 0, {})},
      {"kind 1 without DS", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameFarDs, 1, 0, 0, 0, {})},
      {"kind 3 saving DS", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameBp, 1, 1, 0, 0, {})},
      {"kind 0 saving DS", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameNone, 0, 1, 0, 0, {})},
      {"kind 5", vm_make_function_record(0x10080010, "c", 0, 0, 5, 1, 0, 0, 0, {})},
      {"five saved registers", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameFar, 1, 0, 0, 0, {1, 1, 1, 1, 1})},
      {"register code 4", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameFar, 1, 0, 0, 0, {4})},
      {"register code 0", vm_make_function_record(0x10080010, "c", 0, 0, kVmFrameFar, 1, 0, 0, 0, {0})},
      {"same address", vm_make_function_record(0x10080000, "c", 0, 0, kVmFrameFar, 1, 0, 0, 0, {})},
      {"lower address", vm_make_function_record(0x10000000, "c", 0, 0, kVmFrameFar, 1, 0, 0, 0, {})},
  };
  const FunctionRecord good[2] = {ok1, ok2};
  // The result is the index of the faulty row, or -1 when all rows are good.
  EXPECT_EQ(vm_function_table_fault(good, 2), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FunctionRecord rows[3] = {ok1, ok2, c.bad};
    // The bad row comes third, after two good ones, so its index is 2.
    EXPECT_EQ(vm_function_table_fault(rows, 3), 2);
  }
  // Applies the same rules to the function table the program itself uses.
  EXPECT_EQ(vm_function_table_fault(vm_function_table.data(), vm_function_table.size()), -1);
}

}  // namespace
