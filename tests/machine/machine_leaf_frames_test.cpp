// Leaf frames without their epilogue's checks against the whole frame routines: for each frame
// shape, the stack segment, every register, the trace mark and the shadow level a leaf leaves,
// and what a fault inside it sees, with the leaf path taken and with a hook on the leaf (which
// takes fr_framed). A hook on another function leaves the leaf path taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/vm_frame.h"
#include "support/machine_fixture.h"
#include "support/present_recorder.h"

namespace {

// Runs the same leaf call by different routes from an identical starting machine and compares
// everything it leaves behind. A hook on the leaf's own address forces the whole frame routines,
// which serve as the reference; with no hook, or a hook elsewhere, the short path is taken and
// must match. The last two tests do the same for routines that store a finished frame image in one
// go, or refuse and leave the caller to make the real calls. The records here supply the frame
// shapes, and start() must run before each route so that both begin with equal bytes, registers
// and shadow depth.
constexpr FunctionRecord kLeafFarDs = vm_make_function_record(0x10400010, "LeafFarDs", 4, 4, kVmFrameFarDs, 1, 1, 4,
                                                              0, {kVmSaveSi, kVmSaveDi});
constexpr FunctionRecord kLeafNearNone = vm_make_function_record(0x10000200, "LeafNearNone", 2, 2, kVmFrameNone, 0,
                                                                 0, 2, 0, {kVmSaveSi, kVmSaveDi});
constexpr FunctionRecord kLeafFarPlain = vm_make_function_record(0x10400020, "LeafFarPlain", 0, 0, kVmFrameFar, 1, 0,
                                                                 0, 0, {});
constexpr FunctionRecord kLeafNearBp = vm_make_function_record(0x10000300, "LeafNearBp", 4, 0, kVmFrameBp, 0, 0, 6, 0,
                                                               {kVmSaveDi});
constexpr FunctionRecord kLeafReloadsCx = vm_make_function_record(0x10000400, "LeafReloadsCx", 4, 0, kVmFrameBp, 0, 0,
                                                                  2, 1, {});
// An address that none of these records carries: hooked, it must not disturb the leaf path; it
// also serves as a nonzero stop address.
constexpr uint32_t kLeafOtherKey = 0x10990000;

// What one run leaves. Equality compares raw bytes of the registers and the shadow level along
// with the fault text, so two runs match only if they also failed alike.
struct LeafState {
  std::vector<uint8_t> stack;
  VmRegisters regs;
  uint32_t mark, depth;
  uint64_t steps;
  uint32_t reports = 0;  // hook reports heard (not compared: only the leaf's own hook reports)
  ShadowFrame level;
  uint32_t result;
  std::string fault;
  bool operator==(const LeafState& o) const {
    return stack == o.stack && std::memcmp(&regs, &o.regs, sizeof regs) == 0 && mark == o.mark && depth == o.depth && steps == o.steps &&
           std::memcmp(&level, &o.level, sizeof level) == 0 && result == o.result && fault == o.fault;
  }
};

uint32_t leaf_frames_reports = 0;
int32_t leaf_frames_ignore(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
  ++leaf_frames_reports;
  return 0;
}

class LeafFramesTest : public MachineTest {
 protected:
  // start() installs the hook routine again on every call, so the last one of a test is still in
  // place here and is removed before the shared teardown.
  void TearDown() override {
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    MachineTest::TearDown();
  }
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
  PresentRecorder present_;

  // One leaf call from a fixed starting machine: its body reads a word above its frame (or, with
  // `fault`, an address past DGROUP), uses the registers, marks a statement and gives a result.
  // The fixed starting machine: DGROUP's bytes, the registers with the given SP, the trace mark, the shadow
  // depth, the stop address and the one hooked function (0: none).
  void start(uint16_t sp, uint32_t depth, uint32_t stop, const uint32_t& hooked_key) {
    // Neighbouring bytes differ, so a store that is missing, shifted or swapped shows up in the
    // comparison of the segment.
    for (uint32_t i = 0; i < 0x10000; ++i) dgroup()[i] = static_cast<uint8_t>(i * 5 + 1);
    // Mostly distinct values, so that a register restored from the wrong slot is noticed.
    vm_regs = VmRegisters{sp, 0x0BB0, 0x5151, 0xD1D1, 0x1420, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0xC100};
    vm_trace_mark = 0x10080040;
    vm_shadow_depth = depth;
    vm_stop_entry = stop;
    const uint8_t flags = kVmHookOnEntry | kVmHookOnLeave;
    // With key 0 the list is passed with a count of 0, so nothing is hooked.
    vm_set_call_hooks(&hooked_key, &flags, hooked_key != 0 ? 1 : 0, &leaf_frames_ignore);
  }

  LeafState run(const FunctionRecord* record, uint32_t hooked_key, bool fault) {
    // Passes the stop address through unchanged. The tests that set one clear it again afterwards,
    // since the image routines refuse while it is set.
    start(0xC000, 3, vm_stop_entry, hooked_key);
    vm_step_count = 100;
    leaf_frames_reports = 0;
    LeafState s;
    s.result = 0;
    const auto call = [&] {
      s.result = fr_framed_leaf(record, 0x10080123, [&](uint16_t) {
        // SP was 0xC000 before the call, so this word lies just above the frame and keeps its fill
        // bytes 0x01 and 0x06: 0x0601, which makes the result 0x0602.
        const uint32_t above = vm_read16(vm_stack_ptr(0xC000));
        // The selector after the data segment has no segment behind it, so this read faults. It
        // comes before the body changes any register or marks a statement, so the fault sees the
        // machine as the frame's entry left it.
        const uint32_t beyond = fault ? vm_read8(vm_far(kVmDataSelector + 8, 0xFFFF)) : 0;
        vm_regs.dx = static_cast<uint16_t>(above);
        // The registers a body may use and the statement marks of its own.
        vm_regs.si = vm_regs.di = 0x0101;
        // SI, DI and DS are overwritten so that the way out has something to restore; where a
        // shape does not save one of them, both paths must leave the body's value.
        vm_regs.ds = 0x1428;
        vm_regs.cx = 0x7777;
        if (record->kind == kVmFrameNone) vm_regs.bp = 0x0CC0;
        vm_statement(0x10400044);
        return rt_ax(above + beyond + 1);
      });
    };
    // When the body faults, the assignment to the result is never reached and it stays 0.
    if (fault) s.fault = capture_fault(call).report;
    else call();
    s.stack.assign(dgroup(), dgroup() + 0x10000);
    s.regs = vm_regs;
    s.mark = vm_trace_mark;
    s.steps = vm_step_count;
    s.reports = leaf_frames_reports;
    s.depth = vm_shadow_depth;
    // The call started at depth 3, so its shadow entry is level 3, read here after the call is
    // over.
    s.level = vm_shadow_frame(3);
    return s;
  }
  // Puts the low word in AX and returns the same word, so the register and the result can be
  // checked against each other.
  static uint32_t rt_ax(uint32_t v) {
    vm_regs.ax = static_cast<uint16_t>(v);
    return v & 0xFFFFu;
  }
};

TEST_F(LeafFramesTest, LeafPathLeavesWhatTheWholeFrameRoutinesLeave) {
  for (const FunctionRecord* r : {&kLeafFarDs, &kLeafNearNone, &kLeafFarPlain, &kLeafNearBp, &kLeafReloadsCx}) {
    for (const bool fault : {false, true}) {
      // The reference run: hooking the leaf's own address is what sends it through the whole frame
      // routines.
      const LeafState whole = run(r, r->address, fault);  // a hook on the leaf: fr_framed
      const LeafState leaf = run(r, 0, fault);
      const LeafState other = run(r, kLeafOtherKey, fault);
      EXPECT_TRUE(leaf == whole) << r->name << (fault ? " faulting" : "");
      EXPECT_TRUE(other == whole) << r->name << (fault ? " faulting" : "") << " with another function hooked";
      EXPECT_EQ(whole.fault.empty(), !fault) << r->name;
      // A body that faults never gets to its leave, so only the entry is reported.
      EXPECT_EQ(whole.reports, fault ? 1u : 2u) << r->name << ": the probe on the leaf hears its entry and leave";
      EXPECT_EQ(other.reports, 0u) << r->name;
    }
  }
}

// Entry 5 is hooked and its neighbours 4 and 6 are not, which would show a lookup that is off by
// one. Either flag alone is enough: one key is hooked on entry only, the other on leave only.
TEST_F(LeafFramesTest, OnlyARecordsOwnHookCountsAsWatched) {
  const uint32_t keys[] = {kLeafOtherKey, vm_function_table[5].address};
  const uint8_t flags[] = {kVmHookOnEntry, kVmHookOnLeave};
  ASSERT_EQ(vm_set_call_hooks(keys, flags, 2, &leaf_frames_ignore), 0);
  EXPECT_TRUE(vm_frame_detail::record_hooked(&vm_function_table[5]));
  EXPECT_FALSE(vm_frame_detail::record_hooked(&vm_function_table[4]));
  EXPECT_FALSE(vm_frame_detail::record_hooked(&vm_function_table[6]));
  EXPECT_FALSE(vm_frame_detail::record_hooked(&kLeafFarDs));
  // The copy differs from the unhooked record in its address alone, so the answer must follow the
  // address.
  FunctionRecord copy = kLeafFarDs;
  copy.address = kLeafOtherKey;
  EXPECT_TRUE(vm_frame_detail::record_hooked(&copy)) << "a record outside the table is looked up";
  ASSERT_EQ(vm_set_call_hooks(nullptr, nullptr, 0, nullptr), 0);
  EXPECT_FALSE(vm_frame_detail::record_hooked(&vm_function_table[5])) << "cleared with the hooks";
}

constexpr FunctionRecord kPairOuter = vm_make_function_record(0x10400030, "PairOuter", 4, 0, kVmFrameFar, 1, 0, 0, 0,
                                                              {});
constexpr FunctionRecord kPairOuterSaves = vm_make_function_record(0x10400050, "PairOuterSaves", 4, 0, kVmFrameFar, 1,
                                                                   0, 0, 0, {kVmSaveSi, kVmSaveDs, kVmSaveDi});
constexpr FunctionRecord kPairInner = vm_make_function_record(0x10400040, "PairInner", 4, 0, kVmFrameFar, 1, 0, 0, 0,
                                                              {});

// The outer leaf's frame, its two argument words for the inner leaf, the inner leaf's frame.
uint32_t leaf_pair_by_calls(const FunctionRecord* outer, uint32_t ret, uint16_t a0, uint16_t a1) {
  return fr_framed_leaf(outer, ret, [&](uint16_t) {
    // The last argument goes first, leaving a0 at the lower address; after the inner call these
    // two words, 4 bytes, are dropped again by the outer body.
    vm_push(a1);
    vm_push(a0);
    fr_framed_leaf(&kPairInner, outer->address, [](uint16_t) { return 0u; });
    vm_sp_add(4);
    return 0u;
  });
}

// The image may be used only with neither leaf hooked, no stop address, two free shadow levels and
// enough stack. The loops try each condition at its edge, with the expected answer worked out
// separately below.
TEST_F(LeafFramesTest, LeafPairImageStoresWhatTheTwoCallsStore) {
  struct PairState {
    std::vector<uint8_t> stack;
    VmRegisters regs;
    uint32_t mark, depth;
    ShadowFrame levels[2];
    bool operator==(const PairState& o) const {
      return stack == o.stack && std::memcmp(&regs, &o.regs, sizeof regs) == 0 && mark == o.mark &&
             depth == o.depth && std::memcmp(levels, o.levels, sizeof levels) == 0;
    }
  };
  uint32_t taken = 0;
  for (const FunctionRecord* outer : {&kPairOuter, &kPairOuterSaves})
    for (const uint32_t hooked : {0u, outer->address, kPairInner.address, kLeafOtherKey})
      for (const uint32_t stop : {0u, kLeafOtherKey})
        for (const uint32_t depth : {3u, kVmShadowLevels - 2, kVmShadowLevels - 1})
          for (const uint16_t sp : {uint16_t{0xC000}, uint16_t{0x0016}, uint16_t{0x0010}, uint16_t{0x000E}}) {
            PairState ends[2];
            bool image = false;
            // The first pass makes the real calls, the second tries the image. When the image is
            // refused, the second pass makes the calls as well, so a refusal that had already
            // stored something would show as a difference.
            for (int by_image = 0; by_image < 2; ++by_image) {
              start(sp, depth, stop, hooked);
              if (by_image) image = fr_leaf_pair_image(outer, 0x10080123, &kPairInner, outer->address, 0xA0A0, 0xA1A1);
              if (!image) leaf_pair_by_calls(outer, 0x10080123, 0xA0A0, 0xA1A1);
              // Cleared in every pass, so that no stop address reaches a later run.
              vm_stop_entry = 0;
              PairState& st = ends[by_image];
              st.stack.assign(dgroup(), dgroup() + 0x10000);
              st.regs = vm_regs;
              st.mark = vm_trace_mark;
              st.depth = vm_shadow_depth;
              st.levels[0] = vm_shadow_frame(depth);
              st.levels[1] = vm_shadow_frame(depth + 1);
            }
            // The inner leaf uses level depth + 1, so kVmShadowLevels - 2 is the deepest start
            // that still works.
            const bool expected = (hooked == 0 || hooked == kLeafOtherKey) && stop == 0 &&
                                  depth + 1 < kVmShadowLevels && sp >= 16 + 2 * outer->saved_count;
            const std::string where = std::string(outer->name) + " hook " + std::to_string(hooked) + " stop " +
                                      std::to_string(stop) + " depth " + std::to_string(depth) + " SP " +
                                      std::to_string(sp);
            EXPECT_EQ(image, expected) << where;
            EXPECT_TRUE(ends[1] == ends[0]) << where;
            taken += image;
          }
  EXPECT_GT(taken, 0u);
  // A leaf with DS or locals in its frame, or an inner leaf saving registers, is never an image.
  EXPECT_FALSE(fr_leaf_pair_image(&kLeafFarDs, 0x10080123, &kPairInner, kLeafFarDs.address, 1, 2));
  EXPECT_FALSE(fr_leaf_pair_image(&kPairOuter, 0x10080123, &kLeafNearBp, kPairOuter.address, 1, 2));
  EXPECT_FALSE(fr_leaf_pair_image(&kPairOuter, 0x10080123, &kPairOuterSaves, kPairOuter.address, 1, 2));
}

// The single-leaf counterpart: one shadow level and 6 bytes of stack are enough, so SP 0x0006 just
// fits and 0x0004 does not, and a start at depth kVmShadowLevels - 1 is still accepted.
TEST_F(LeafFramesTest, LeafImageStoresWhatTheLeafsFrameStores) {
  uint32_t taken = 0;
  for (const uint32_t hooked : {0u, kPairOuter.address, kLeafOtherKey})
    for (const uint32_t stop : {0u, kLeafOtherKey})
      for (const uint32_t depth : {3u, kVmShadowLevels - 1, kVmShadowLevels})
        for (const uint16_t sp : {uint16_t{0xC000}, uint16_t{0x0006}, uint16_t{0x0004}}) {
          std::vector<uint8_t> stacks[2];
          VmRegisters regs[2];
          uint32_t marks[2], depths[2];
          ShadowFrame levels[2];
          bool image = false;
          for (int by_image = 0; by_image < 2; ++by_image) {
            start(sp, depth, stop, hooked);
            if (by_image) image = fr_leaf_image(&kPairOuter, 0x10080123);
            if (!image) fr_framed_leaf(&kPairOuter, 0x10080123, [](uint16_t) { return 0u; });
            vm_stop_entry = 0;
            stacks[by_image].assign(dgroup(), dgroup() + 0x10000);
            regs[by_image] = vm_regs;
            marks[by_image] = vm_trace_mark;
            depths[by_image] = vm_shadow_depth;
            levels[by_image] = vm_shadow_frame(depth);
          }
          const std::string where = "hook " + std::to_string(hooked) + " stop " + std::to_string(stop) + " depth " +
                                    std::to_string(depth) + " SP " + std::to_string(sp);
          // A nonzero stop address rules the image out even when it names another function,
          // whereas a hook on another function does not.
          EXPECT_EQ(image, (hooked == 0 || hooked == kLeafOtherKey) && stop == 0 && depth < kVmShadowLevels &&
                               sp >= 6)
              << where;
          EXPECT_TRUE(stacks[1] == stacks[0]) << where;
          EXPECT_EQ(std::memcmp(&regs[1], &regs[0], sizeof regs[0]), 0) << where;
          EXPECT_EQ(marks[1], marks[0]) << where;
          EXPECT_EQ(depths[1], depths[0]) << where;
          EXPECT_EQ(std::memcmp(&levels[1], &levels[0], sizeof levels[0]), 0) << where;
          taken += image;
        }
  EXPECT_GT(taken, 0u);
  // The same record is accepted as the outer leaf of a pair above; only the single-leaf image
  // refuses saved registers.
  EXPECT_FALSE(fr_leaf_image(&kPairOuterSaves, 0x10080123)) << "a leaf saving registers is never an image";
}

}  // namespace
