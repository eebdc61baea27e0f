// The call-through table: lookups of the static rows, run-time registration at FF00..FFEF,
// every class dispatcher reaching its native function with the arguments unchanged, the
// class and address faults, and the pop check of a callee-pops procedure.
#include <gtest/gtest.h>

#include <vector>

#include "machine/vm_callthru.h"
#include "machine/vm_frame.h"
#include "support/machine_fixture.h"

namespace {

// Checks the table that maps far code addresses to native functions, where an entry carries a
// signature class and an argument size. Most tests register small functions that store what they
// receive in g_seen, call them through the dispatcher of their class and compare the record.
// Others provoke refusals and faults, and the last one runs window procedures with real emulated
// frames to see whether the stack balances. Run-time entries outlive a machine reset and their
// number is limited, so the fixture clears them both before and after a test.
class CallThrough : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    vm_reset_far_code();
  }
  void TearDown() override {
    vm_reset_far_code();
    MachineTest::TearDown();
  }
};

// What the last native test function saw: its class, return address and arguments.
struct Seen {
  int sig_class = 0;
  uint32_t ret = 0;
  std::vector<uint32_t> args;
};
// Global because the table holds plain function pointers, for which the lambdas may not capture
// anything. Each recorded call replaces the last one, so it must be examined before the next call.
Seen g_seen;

// The result names the class that ran, for example 0xA0000003 for class 3, and its high bits show
// that all 32 bits come back through the dispatcher.
uint32_t seen(int cls, uint32_t ret, std::vector<uint32_t> args) {
  g_seen = Seen{cls, ret, std::move(args)};
  return 0xA0000000u + static_cast<uint32_t>(cls);
}

TEST_F(CallThrough, StaticRowsAreSortedAndEachIsFound) {
  const FarCodeEntry* rows = vm_static_far_code();
  for (uint32_t i = 0; i < kVmStaticFarCodeCount; ++i) {
    if (i > 0) {
      // Strictly less, so a duplicate address fails as well as a wrong order.
      EXPECT_LT(rows[i - 1].address, rows[i].address);
    }
    EXPECT_EQ(vm_find_far_code(rows[i].address), &rows[i]);
    // A lookup must match the address exactly: one byte into a function is not an entry. This also
    // requires that no two rows lie one byte apart.
    EXPECT_EQ(vm_find_far_code(rows[i].address + 1), nullptr);
  }
  const FarCodeEntry* map = vm_find_far_code(0x12080054);
  // Ends the test here if the row is missing, because the following lines read through the
  // pointer.
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->name, "WdwMapProc");
  EXPECT_EQ(map->sig_class, kVmClassWindowProc);
  EXPECT_EQ(map->arg_bytes, 10);
  EXPECT_EQ(vm_find_far_code(0x1000127E)->sig_class, kVmClassFarNoArgs);
  EXPECT_EQ(vm_find_far_code(0x11C016A4)->arg_bytes, 4);
}

TEST_F(CallThrough, EachClassReachesItsNativeFunctionThroughFF00) {
  // Up to 8 run-time entries exist at once, so the ninth class gets its own round.
  ASSERT_EQ(vm_register_far_code(0xFF000001, kVmClassFarNoArgs, 0, "NoArgs",
                                 {.far_noargs = [](uint32_t r) { return seen(1, r, {}); }}), 0);
  // The byte count is the size of the arguments on the emulated stack: three words and a
  // doubleword make 10. The initializer has to name the function member that belongs to the class
  // being registered.
  ASSERT_EQ(vm_register_far_code(0xFF000002, kVmClassTimerProc, 10, "Timer",
                                 {.timer_proc = [](uint32_t r, uint16_t h, uint16_t m, uint16_t id, uint32_t t) {
                                   return seen(2, r, {h, m, id, t});
                                 }}), 0);
  // Two far pointers, a word and a doubleword: 4 + 4 + 2 + 4 = 14 bytes.
  ASSERT_EQ(vm_register_far_code(0xFF000003, kVmClassEnumProc, 14, "Enum",
                                 {.enum_proc = [](uint32_t r, FarPtr lf, FarPtr tm, uint16_t type, uint32_t d) {
                                   return seen(3, r, {lf, tm, type, d});
                                 }}), 0);
  ASSERT_EQ(vm_register_far_code(0xFF000004, kVmClassMovieCallback, 12, "Movie",
                                 {.movie_callback = [](uint32_t r, uint32_t a, uint32_t b, uint32_t c) {
                                   return seen(4, r, {a, b, c});
                                 }}), 0);
  ASSERT_EQ(vm_register_far_code(0xFF000005, kVmClassWindowProc, 10, "Window",
                                 {.window_proc = [](uint32_t r, uint16_t h, uint16_t m, uint16_t w, uint32_t l) {
                                   return seen(5, r, {h, m, w, l});
                                 }}), 0);
  ASSERT_EQ(vm_register_far_code(0xFF000006, kVmClassListCallback, 10, "List",
                                 {.list_callback = [](uint32_t r, uint32_t a, uint16_t b, uint32_t c) {
                                   return seen(6, r, {a, b, c});
                                 }}), 0);
  ASSERT_EQ(vm_register_far_code(0xFF000007, kVmClassDialogProc, 10, "Dialog",
                                 {.dialog_proc = [](uint32_t r, uint16_t h, uint16_t m, uint16_t w, uint32_t l) {
                                   return seen(7, r, {h, m, w, l});
                                 }}), 0);
  ASSERT_EQ(vm_register_far_code(0xFF000008, kVmClassCompare, 8, "Compare",
                                 {.compare = [](uint32_t r, FarPtr a, FarPtr b) { return seen(8, r, {a, b}); }}), 0);

  EXPECT_EQ(vm_call_far_noargs(0xFF000001, 0x10000117), 0xA0000001u);
  EXPECT_EQ(g_seen.ret, 0x10000117u);
  EXPECT_EQ(g_seen.args, std::vector<uint32_t>{});

  // The four arguments all differ, so two that changed places on the way would be noticed.
  EXPECT_EQ(vm_call_timer_proc(0xFF000002, kW16ReturnTimerProc, 0x2002, 0x0113, 7, 0x00012345), 0xA0000002u);
  EXPECT_EQ(g_seen.ret, kW16ReturnTimerProc);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{0x2002, 0x0113, 7, 0x00012345}));

  EXPECT_EQ(vm_call_enum_proc(0xFF000003, kW16ReturnEnumProc, 0x7FF80000, 0x7FF80032, 1, 0xDEADBEEF), 0xA0000003u);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{0x7FF80000, 0x7FF80032, 1, 0xDEADBEEF}));

  EXPECT_EQ(vm_call_movie_callback(0xFF000004, 0x10100100, 1, 0x20000, 0xFFFFFFFF), 0xA0000004u);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{1, 0x20000, 0xFFFFFFFF}));

  // 0xFFFF and 0x80018002 have their top bits set, so a sign extension or a cut to 16 bits would
  // change what the function records.
  EXPECT_EQ(vm_call_window_proc(0xFF000005, kW16ReturnWindowProc, 0x2004, 0x000F, 0xFFFF, 0x80018002), 0xA0000005u);
  EXPECT_EQ(g_seen.ret, kW16ReturnWindowProc);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{0x2004, 0x000F, 0xFFFF, 0x80018002}));

  EXPECT_EQ(vm_call_list_callback(0xFF000006, 0x10680100, 0x14200010, 3, 0x14200020), 0xA0000006u);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{0x14200010, 3, 0x14200020}));

  EXPECT_EQ(vm_call_dialog_proc(0xFF000007, kW16ReturnDialogProc, 0x2006, 0x0110, 0, 0), 0xA0000007u);
  EXPECT_EQ(g_seen.sig_class, 7);

  EXPECT_EQ(vm_call_compare(0xFF000008, 0x10001234, 0x14200100, 0x14200104), 0xA0000008u);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{0x14200100, 0x14200104}));

  // All eight run-time places are taken by now; without this reset the ninth registration would be
  // refused.
  vm_reset_far_code();
  // FFEF is the last segment open to registration, so this also covers the upper end of the range.
  ASSERT_EQ(vm_register_far_code(0xFFEF0000, kVmClassUnitCallback, 4, "Unit",
                                 {.unit_callback = [](uint32_t r, uint16_t a, uint16_t b) { return seen(9, r, {a, b}); }}),
            0);
  EXPECT_EQ(vm_call_unit_callback(0xFFEF0000, 0x11C00100, 2, 0x0155), 0xA0000009u);
  EXPECT_EQ(g_seen.args, (std::vector<uint32_t>{2, 0x0155}));
}

TEST_F(CallThrough, RegistrationRefusals) {
  // A null function is accepted at registration. It matters when the entry is called, which faults
  // as not ported.
  const VmFarCodeFn none{.far_noargs = nullptr};
  EXPECT_EQ(vm_register_far_code(0xFF100000, kVmClassFarNoArgs, 0, "A", none), 0);
  EXPECT_EQ(vm_register_far_code(0xFF100000, kVmClassFarNoArgs, 0, "A", none), -1);  // already known
  EXPECT_EQ(vm_register_far_code(0x10000000, kVmClassFarNoArgs, 0, "B", none), -1);  // not FF00..FFEF
  EXPECT_EQ(vm_register_far_code(0xFEFF0000, kVmClassFarNoArgs, 0, "B", none), -1);
  EXPECT_EQ(vm_register_far_code(0xFFF00001, kVmClassFarNoArgs, 0, "B", none), -1);  // w16's return segment
  // The first entry took one place and this loop fills the rest. That it succeeds to the end shows
  // that the refused attempts above used up none.
  for (uint32_t i = 1; i < kVmRuntimeFarCodeMax; ++i)
    EXPECT_EQ(vm_register_far_code(0xFF100000 + i, kVmClassFarNoArgs, 0, "C", none), 0);
  // The address is new and within the allowed range, so a full table is the one reason left to
  // refuse it.
  EXPECT_EQ(vm_register_far_code(0xFF200000, kVmClassFarNoArgs, 0, "ninth", none), -1);

  // The run-time part outlives a machine reset and goes only with vm_reset_far_code.
  vm_reset();
  EXPECT_NE(vm_find_far_code(0xFF100007), nullptr);
  vm_reset_far_code();
  EXPECT_EQ(vm_find_far_code(0xFF100000), nullptr);
}

TEST_F(CallThrough, DispatcherFaults) {
  ASSERT_EQ(vm_register_far_code(0xFF000010, kVmClassWindowProc, 10, "Window",
                                 {.window_proc = [](uint32_t r, uint16_t, uint16_t, uint16_t, uint32_t) { return 0u; }}),
            0);
  // Address and class are both right here and only the function is null, which keeps this fault
  // apart from the wrong-class one.
  ASSERT_EQ(vm_register_far_code(0xFF000020, kVmClassWindowProc, 10, "NotPorted", {.window_proc = nullptr}), 0);
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and spell out their
    // target addresses themselves.
    void (*call)();
    int32_t kind;
    uint32_t address;
    const char* message;
  };
  // Kind 6 covers an unknown address and a wrong class, which differ in their message; kind 8
  // means the address and class are known but there is no native function to run. The fault
  // address is the call's target, not the return address passed along with it.
  const Case cases[] = {
      {"static row through the wrong class",
       [] { vm_call_dialog_proc(0x12080054, kW16ReturnDialogProc, 0, 0, 0, 0); }, 6, 0x12080054,
       "call with a signature class the target does not have"},
      {"one byte off", [] { vm_call_window_proc(0x12080055, kW16ReturnWindowProc, 0, 0, 0, 0); }, 6, 0x12080055,
       "call through a value that is not a code pointer"},
      {"registered entry through the wrong class", [] { vm_call_compare(0xFF000010, 0, 0, 0); }, 6, 0xFF000010,
       "call with a signature class the target does not have"},
      {"known address, not ported", [] { vm_call_window_proc(0xFF000020, kW16ReturnWindowProc, 0, 0, 0, 0); }, 8,
       0xFF000020, "call of a function that is not ported yet"},
      {"null far address", [] { vm_call_far_noargs(0, 0); }, 6, 0, "call through a value that is not a code pointer"},
      {"unit callback whose game slot is empty", [] { vm_call_unit_callback(0x11C02151, 0x11C01F00, 1, 2); }, 8,
       0x11C02151, "call of a function that is not ported yet"},
      {"timer procedure whose game slot is empty",
       [] { vm_call_timer_proc(0x10080D68, kW16ReturnTimerProc, 0, 0x0113, 1, 0); }, 8, 0x10080D68,
       "call of a function that is not ported yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CapturedFault f = capture_fault(c.call);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.address, c.address);
    EXPECT_EQ(f.message, c.message);
  }
}

// A window procedure as game code writes it: frame by fr_enter/fr_leave, callee pops. The
// second record is the corrupted one that pops 8 bytes instead of 10.
constexpr FunctionRecord kGoodProc =
    vm_make_function_record(0x12300000, "GoodProc", 10, 10, kVmFrameFarDs, 1, 1, 2, 0, {kVmSaveSi});
constexpr FunctionRecord kShortProc =
    vm_make_function_record(0x12300100, "ShortProc", 10, 8, kVmFrameFarDs, 1, 1, 2, 0, {kVmSaveSi});

// The record is a template parameter because a registered function pointer cannot carry data. Each
// record gives a separate function with the same body, so the good and the short procedure differ
// just in the bytes they pop.
template <const FunctionRecord* Record>
uint32_t test_window_proc(uint32_t ret, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  const uint16_t bp = fr_enter(Record, ret);
  // The arguments lie above the far frame in Win16 order: lParam at BP+6, hwnd at BP+14.
  EXPECT_EQ(vm_read32(vm_stack_ptr(bp + 6)), lparam);
  EXPECT_EQ(vm_read16(vm_stack_ptr(bp + 10)), wparam);
  EXPECT_EQ(vm_read16(vm_stack_ptr(bp + 12)), msg);
  EXPECT_EQ(vm_read16(vm_stack_ptr(bp + 14)), hwnd);
  // The result is a 32-bit value in DX:AX, so DX is cleared to agree with the plain msg returned
  // below. Both are set before the frame is closed.
  vm_regs.ax = msg;
  vm_regs.dx = 0;
  fr_leave(Record, bp);
  return msg;
}

// w16's side of a call back into a window procedure.
uint32_t call_back_window_proc(FarPtr proc, uint16_t hwnd, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // Noted before the pushes, since a callee that pops its arguments must bring SP back to exactly
  // this value.
  const uint16_t sp = vm_regs.sp;
  // Pushing from left to right leaves hwnd at the highest address and lparam nearest the frame,
  // the layout test_window_proc reads. The pushes add up to 2 + 2 + 2 + 4 = 10 bytes.
  vm_push(hwnd);
  vm_push(msg);
  vm_push(wparam);
  vm_push_far(lparam);
  // The same values go over as native arguments. They must match the pushed ones, because the
  // procedure compares the two sets.
  const uint32_t result = vm_call_window_proc(proc, kW16ReturnWindowProc, hwnd, msg, wparam, lparam);
  // Compares SP with the noted value once the procedure has returned, so a wrong pop count is
  // reported against proc rather than upsetting some later call.
  vm_check_popped(sp, proc, kVmWindowProcNotPopped);
  return result;
}

TEST_F(CallThrough, CalleeThatDoesNotPopItsArgumentsStopsWithKind7) {
  ASSERT_EQ(vm_register_far_code(0xFF000000, kVmClassWindowProc, 10, "GoodProc",
                                 {.window_proc = &test_window_proc<&kGoodProc>}), 0);
  ASSERT_EQ(vm_register_far_code(0xFF010000, kVmClassWindowProc, 10, "ShortProc",
                                 {.window_proc = &test_window_proc<&kShortProc>}), 0);
  EXPECT_EQ(call_back_window_proc(0xFF000000, 0x2002, 0x000F, 1, 0x12345678), 0x000Fu);
  // With all 10 bytes popped and the frame closed, both the stack pointer and the shadow depth are
  // back at their starting values.
  EXPECT_EQ(vm_regs.sp, kVmStackTop);
  EXPECT_EQ(vm_shadow_depth, 0u);

  const CapturedFault f = capture_fault([] { call_back_window_proc(0xFF010000, 0x2002, 0x000F, 1, 0); });
  EXPECT_EQ(f.kind, 7);
  // The fault names the address the procedure was registered and called under, not the 0x12300100
  // in its record.
  EXPECT_EQ(f.address, 0xFF010000u);
  EXPECT_EQ(f.message, "window procedure did not pop its 10 argument bytes");
  // Ten bytes were pushed and 8 popped. The check reports the difference without repairing SP.
  EXPECT_EQ(vm_regs.sp, kVmStackTop - 2);  // left 2 bytes low
}

}  // namespace
