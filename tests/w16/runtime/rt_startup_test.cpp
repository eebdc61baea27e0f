// Start-up and exit of the runtime: the task comes up, the #pragma startup table runs in
// priority order, WinMain's result ends the process through atexit routines (last first), the
// exit table, the exit hooks and the DOS terminate service; argv[0] and the environment; the
// emulator hooks; signals and error exits with their message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/runtime/rt_heap.h"
#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_startup.h"
#include "machine/vm_callthru.h"
#include "game/game_routines.h"
#include "support/rt_fixture.h"
#include "w16/kernel/w16_kernel.h"
#include "w16/kernel/w16_platform.h"
#include "w16/w16_routines.h"

namespace {

std::vector<std::string> g_log;

struct BoxSeen {
  std::string text, caption;
  uint16_t style = 0;
  int count = 0;
};
BoxSeen g_box;

std::string text_at(FarPtr p) {
  if (p == 0) return "(null)";
  char buf[256];
  vm_read_string(p, buf, sizeof buf);
  return buf;
}

uint32_t watch_box(uint32_t, FarPtr text, FarPtr caption, uint16_t style) {
  g_box.text = text_at(text);
  g_box.caption = text_at(caption);
  g_box.style = style;
  ++g_box.count;
  return 1;
}

// Far routines of the start-up, exit and atexit tables; each notes its name.
template <int N>
uint32_t noted(uint32_t) {
  static const char* const kNames[] = {"routine A",  "routine B", "atexit first", "atexit second",
                                       "exit entry", "exitbuf",   "exitfopen",    "exitopen"};
  g_log.emplace_back(kNames[N]);
  return 0;
}
template <int N>
constexpr FarPtr noted_at() {
  return 0xFF000000u + static_cast<FarPtr>(N) * 0x10u;
}
template <int N>
void register_noted() {
  ASSERT_EQ(vm_register_far_code(noted_at<N>(), kVmClassFarNoArgs, 0, "noted", VmFarCodeFn{.far_noargs = &noted<N>}),
            0);
}

constexpr FunctionRecord kWinMain =
    vm_make_function_record(kGameWinMainAddress, "WinMain", 10, 10, kVmFrameFarDs, 1, 1, 276, 0, {kVmSaveSi, kVmSaveDi});

struct WinMainSeen {
  uint16_t instance = 0, prev_instance = 0, show = 0;
  FarPtr command_line = 0;
  std::string argv0, first_env;
  uint32_t fp_entry = 0;
  uint16_t code = 7;
  bool registers_atexit = true;
};
WinMainSeen g_winmain;

uint32_t test_winmain(uint32_t ret, uint16_t instance, uint16_t prev_instance, FarPtr command_line, uint16_t show) {
  const uint16_t bp = fr_enter(&kWinMain, ret);
  g_log.emplace_back("WinMain");
  g_winmain.instance = instance;
  g_winmain.prev_instance = prev_instance;
  g_winmain.command_line = command_line;
  g_winmain.show = show;
  g_winmain.argv0 = text_at(vm_read32(vm_far(kVmDataSelector, kRtArgv0Offset)));
  const FarPtr env_table = vm_read32(vm_far(kVmDataSelector, kRtEnvironOffset));
  g_winmain.first_env = env_table ? text_at(vm_read32(env_table)) : "";
  g_winmain.fp_entry = vm_read32(vm_far(kVmDataSelector, kRtFpMathEntryOffset));
  if (g_winmain.registers_atexit) {  // as two atexit calls would have left them
    vm_write32(vm_far(kVmDataSelector, kRtAtexitTableOffset), noted_at<2>());
    vm_write32(vm_far(kVmDataSelector, kRtAtexitTableOffset + 4), noted_at<3>());
    vm_write16(vm_far(kVmDataSelector, kRtAtexitCountOffset), 2);
  }
  vm_regs.ax = g_winmain.code;
  fr_leave(&kWinMain, bp);
  return g_winmain.code;
}

class RtStartup : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    w16_install_routines();
    g_log.clear();
    g_box = BoxSeen{};
    g_winmain = WinMainSeen{};
    vm_reset_far_code();
    w16_routines.message_box = &watch_box;
    game_routines.win_main = &test_winmain;
  }
  void TearDown() override {
    game_routines = GameRoutines{};
    vm_reset_far_code();
    RuntimeTest::TearDown();
  }
  static FarPtr ds(uint32_t offset) { return vm_far(kVmDataSelector, offset); }
  static uint32_t ds_word(uint32_t offset) { return vm_read16(ds(offset)); }

  // Runs a routine that must end the process; the exit code, or -1 when it returned.
  template <class Fn>
  static int32_t exit_code_of(Fn&& fn) {
    try {
      fn();
    } catch (const HostExit& e) {
      return e.code;
    }
    return -1;
  }

  // The chain's observers: exit hooks and one exit-table entry that note their names.
  void install_exit_observers() {
    register_noted<4>();
    register_noted<5>();
    register_noted<6>();
    register_noted<7>();
    DgroupBuilder b;
    b.pragma_entry(kRtPragmaExitOffset, kRtPragmaFar, 100, noted_at<4>());
    b.put32(kRtExitBufOffset, noted_at<5>()).put32(kRtExitFopenOffset, noted_at<6>());
    b.put32(kRtExitOpenOffset, noted_at<7>());
    b.install();
  }
};

TEST_F(RtStartup, WinMainsResultEndsTheProcessThroughTheWholeExitChain) {
  register_noted<0>();
  register_noted<1>();
  register_noted<2>();
  register_noted<3>();
  DgroupBuilder b;
  b.runtime_startup();
  b.put16(kRtWin87emLoadFlagOffset, 1);
  // The game's kind of table: argv[0] and the environment, the emulator, and two of our own.
  b.pragma_entry(kRtPragmaStartupOffset + 0, kRtPragmaFar, 64, noted_at<0>());
  b.pragma_entry(kRtPragmaStartupOffset + 6, kRtPragmaFar, 16, 0x100042D8);   // _setargv0
  b.pragma_entry(kRtPragmaStartupOffset + 12, kRtPragmaFar, 16, 0x10004316);  // _ScanDosEnvironment
  b.pragma_entry(kRtPragmaStartupOffset + 18, kRtPragmaFar, 16, 0x10004366);  // _setenvp
  b.pragma_entry(kRtPragmaStartupOffset + 24, kRtPragmaNear, 3, 0x41B0);      // _Win87emInit
  b.pragma_entry(kRtPragmaStartupOffset + 30, kRtPragmaFar, 32, noted_at<1>());
  b.install();
  install_exit_observers();
  // Data the start-up clears: a stale atexit table entry would be called.
  vm_write32(ds(kRtAtexitTableOffset + 8), noted_at<0>());

  vm_regs.sp = kVmStackTop;
  EXPECT_EQ(exit_code_of([] { rt16::WinStartupEntry(0); }), 7);

  EXPECT_EQ(g_log, (std::vector<std::string>{"routine B", "routine A", "WinMain", "atexit second", "atexit first",
                                              "exit entry", "exitbuf", "exitfopen", "exitopen"}));
  // The task's registers, as stored and as handed to WinMain.
  EXPECT_EQ(g_winmain.instance, 0x1422);
  EXPECT_EQ(g_winmain.prev_instance, 0);
  EXPECT_EQ(g_winmain.show, 1);
  EXPECT_EQ(vm_off(g_winmain.command_line), 0x81);
  EXPECT_EQ(vm_sel(g_winmain.command_line), ds_word(kRtPspOffset));
  EXPECT_EQ(ds_word(kRtInstanceOffset), 0x1422u);
  EXPECT_EQ(ds_word(kRtCmdLineOffset), 0x81u);
  EXPECT_EQ(ds_word(kRtDosVersionOffset), 0x0005u);  // DOS 5.00: AL major, AH minor
  EXPECT_EQ(ds_word(kRtProtectedModeFlagOffset), 8u);
  EXPECT_EQ(ds_word(kRtWinFlagsHighBit2Offset), 0u);
  // The start-up table's routines ran before WinMain.
  EXPECT_EQ(g_winmain.argv0, "C:\\QOR\\QOR.EXE");
  EXPECT_EQ(g_winmain.first_env, "COMSPEC=C:\\COMMAND.COM");
  EXPECT_EQ(g_winmain.fp_entry, kRtFpMathService);
  for (uint32_t at = kRtPragmaStartupOffset; at < kRtPragmaEndOffset; at += kRtPragmaEntryBytes)
    EXPECT_EQ(vm_read8(ds(at)), kRtPragmaDone) << std::hex << at;
  EXPECT_EQ(ds_word(kRtAtexitCountOffset), 0u);
  EXPECT_EQ(vm_read32(ds(kRtAtexitTableOffset + 8)), 0u);
}

TEST_F(RtStartup, QuickExitRunsNothing) {
  DgroupBuilder().runtime_startup().install();
  install_exit_observers();
  register_noted<2>();
  vm_write32(ds(kRtAtexitTableOffset), noted_at<2>());
  vm_write16(ds(kRtAtexitCountOffset), 1);

  vm_push(5);
  EXPECT_EQ(exit_code_of([] { rt16::_exit(kRtTestReturn, 5); }), 5);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(ds_word(kRtAtexitCountOffset), 1u);

  vm_regs.sp = kVmStackTop;
  vm_push(0x1234);  // only the low byte reaches DOS
  EXPECT_EQ(exit_code_of([] { rt16::exit(kRtTestReturn, 0x1234); }), 0x34);
  EXPECT_EQ(g_log, (std::vector<std::string>{"atexit first", "exit entry", "exitbuf", "exitfopen", "exitopen"}));
}

TEST_F(RtStartup, DontExitRunsTheChainAndReturns) {
  DgroupBuilder().runtime_startup().install();
  install_exit_observers();
  const uint16_t sp = vm_regs.sp;
  vm_push(0);
  vm_push(1);
  vm_push(9);
  rt16::__exit(0x12D6, 0, 1, 9);
  EXPECT_EQ(vm_regs.sp, sp);  // the near routine popped its three words
  EXPECT_EQ(g_log, (std::vector<std::string>{"exit entry", "exitbuf"}));
  EXPECT_EQ(rt_call(rt16::__GetSS, VM_FN(__GetSS)), kVmDataSelector);
}

TEST_F(RtStartup, AFailedTaskSetUpExitsWith255) {
  DgroupBuilder().runtime_startup().install();
  install_exit_observers();
  while (GlobalAlloc(0, 16) != 0) {
  }
  EXPECT_EQ(exit_code_of([] { rt16::WinStartupEntry(0); }), 255);
  EXPECT_EQ(g_winmain.instance, 0);  // WinMain never ran; the exit chain did
  EXPECT_EQ(g_log, (std::vector<std::string>{"exit entry", "exitbuf", "exitfopen", "exitopen"}));
}

TEST_F(RtStartup, PragmaTablesRunByPriority) {
  register_noted<0>();
  register_noted<1>();
  DgroupBuilder b;
  b.runtime_startup();
  // Startup: lowest first, the first of equals; exit: highest first, the last of equals.
  b.pragma_entry(0x9000, kRtPragmaFar, 64, noted_at<0>());
  b.pragma_entry(0x9006, kRtPragmaFar, 32, noted_at<1>());
  b.pragma_entry(0x900C, kRtPragmaDone, 0, noted_at<0>());
  b.pragma_entry(0x9100, kRtPragmaFar, 32, noted_at<0>());
  b.pragma_entry(0x9106, kRtPragmaFar, 32, noted_at<1>());
  b.pragma_entry(0x9200, kRtPragmaFar, 7, noted_at<0>());
  b.pragma_entry(0x9206, kRtPragmaFar, 7, noted_at<1>());
  b.pragma_entry(0x9300, kRtPragmaFar, 0, noted_at<0>());
  b.pragma_entry(0x9306, kRtPragmaFar, 0, noted_at<1>());
  b.install();

  const auto run = [](bool exit_table, uint16_t from, uint16_t to) {
    g_log.clear();
    vm_regs.es = kVmDataSelector;
    vm_regs.si = from;
    vm_regs.di = to;
    const uint16_t sp = vm_regs.sp;
    if (exit_table) rt16::RunPragmaExitTable(0x10000122);
    else rt16::RunPragmaStartupTable(0x100000DE);
    EXPECT_EQ(vm_regs.sp, sp);
    EXPECT_EQ(vm_regs.es, kVmDataSelector);
    return g_log;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(run(false, 0x9000, 0x9012), (Names{"routine B", "routine A"}));
  EXPECT_EQ(run(false, 0x9000, 0x9012), Names{});  // each entry runs once
  EXPECT_EQ(run(false, 0x9100, 0x910C), (Names{"routine A", "routine B"}));
  EXPECT_EQ(run(true, 0x9200, 0x920C), (Names{"routine B", "routine A"}));
  EXPECT_EQ(run(true, 0x9300, 0x930C), (Names{"routine B", "routine A"}));  // priority 0 counts
}

TEST_F(RtStartup, NearPragmaEntriesAreKnownByOffset) {
  DgroupBuilder b;
  b.runtime_startup();
  b.pragma_entry(0x9000, kRtPragmaNear, 1, 0x41B0);  // _Win87emInit
  b.pragma_entry(0x9006, kRtPragmaNear, 2, 0x41A7);  // _Win87emTerminate
  b.pragma_entry(0x9100, kRtPragmaNear, 1, 0x1234);
  b.install();
  vm_regs.es = kVmDataSelector;
  vm_regs.si = 0x9000;
  vm_regs.di = 0x900C;
  rt16::RunPragmaStartupTable(0x100000DE);
  EXPECT_EQ(vm_read32(ds(kRtFpMathEntryOffset)), kRtFpMathService);

  vm_regs.si = 0x9100;
  vm_regs.di = 0x9106;
  const CapturedFault f = capture_fault([] { rt16::RunPragmaStartupTable(0x100000DE); });
  EXPECT_EQ(f.kind, kVmFaultBadCall);
  EXPECT_EQ(f.address, 0x10001234u);
  EXPECT_EQ(f.message, "near #pragma entry that is not in rt's segment-1000 table");

  // 0x17D8 is the stream set-up: stopping at its entry shows the entry reaches it.
  DgroupBuilder().pragma_entry(0x9200, kRtPragmaNear, 1, 0x17D8).install();
  vm_regs.si = 0x9200;
  vm_regs.di = 0x9206;
  vm_stop_entry = 0x100017D8;
  const CapturedFault g = capture_fault([] { rt16::RunPragmaStartupTable(0x100000DE); });
  vm_stop_entry = 0;
  EXPECT_EQ(g.message, "stop at function entry (vm_stop_entry)");
}

TEST_F(RtStartup, Argv0AndTheEnvironmentFromTheTask) {
  DgroupBuilder().runtime_startup().install();
  W16TaskRegisters task{};
  ASSERT_EQ(w16_init_task(&task), 0);
  vm_write16(ds(kRtInstanceOffset), task.di);

  rt_call(rt16::_setargv0, VM_FN(_setargv0));
  const FarPtr argv0 = vm_read32(ds(kRtArgv0Offset));
  EXPECT_EQ(vm_off(argv0), 0x0FAAu);  // malloc(81): 88 bytes at the top of a fresh segment
  EXPECT_EQ(text_at(argv0), "C:\\QOR\\QOR.EXE");

  rt_call(rt16::_ScanDosEnvironment, VM_FN(_ScanDosEnvironment));
  EXPECT_EQ(ds_word(kRtEnvLngOffset), 58u);
  EXPECT_EQ(ds_word(kRtEnvSizeOffset), 12u);
  EXPECT_EQ(ds_word(kRtEnvSegOffset), w16_environment_selector());

  rt_call(rt16::_setenvp, VM_FN(_setenvp));
  EXPECT_EQ(ds_word(kRtEnvSizeOffset), 28u);
  EXPECT_EQ(ds_word(kRtWinAllocFlagOffset), 0u);
  const FarPtr env_table = vm_read32(ds(kRtEnvironOffset));
  EXPECT_EQ(vm_off(env_table), 0u);  // whole global blocks while the flag asked for them
  const char* const expected[] = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\WINDOWS", "windir=C:\\WINDOWS"};
  for (uint32_t i = 0; i < 3; ++i) {
    const FarPtr s = vm_read32(vm_far_add(env_table, 4 * i));
    EXPECT_EQ(text_at(s), expected[i]);
    EXPECT_NE(vm_sel(s), ds_word(kRtEnvSegOffset));  // the copy, not the task's block
  }
  EXPECT_EQ(vm_read32(vm_far_add(env_table, 12)), 0u);
  EXPECT_EQ(GlobalSize(static_cast<uint16_t>(GlobalHandle(vm_sel(env_table)))), 32u);  // 7 x 4 bytes
}

uint16_t g_environment_selector = 0;
FarPtr test_environment(FarPtr) { return vm_far(g_environment_selector, 0); }

// The scan counts strings until an empty one; a 64 KiB block without one would have it go round
// the segment for ever.
TEST_F(RtStartup, AnEnvironmentSegmentWithoutItsEmptyStringStopsTheScan) {
  w16_routines.get_dos_environment = &test_environment;
  const auto environment = [](const std::string& pattern, std::string tail = "") {
    g_environment_selector = vm_sel(GlobalLock(GlobalAlloc(0, 0x10000)));
    DgroupBuilder b(g_environment_selector, 0x10000);
    for (uint32_t i = 0; i < 0x10000; i += static_cast<uint32_t>(pattern.size()))
      b.put_bytes(i, pattern.data(), static_cast<uint32_t>(pattern.size()));
    b.put_bytes(0x10000 - static_cast<uint32_t>(tail.size()), tail.data(), static_cast<uint32_t>(tail.size()));
    b.install();
  };
  const VmRegisters regs = vm_regs;  // a fault leaves the scan's frame behind
  for (const std::string& pattern : {std::string("x"), std::string("A\0", 2)}) {
    environment(pattern);
    const CapturedFault f = capture_fault([] { rt_call(rt16::_ScanDosEnvironment, VM_FN(_ScanDosEnvironment)); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << pattern.size();
    EXPECT_EQ(f.address, vm_far(g_environment_selector, 0));
    EXPECT_EQ(f.message, "_ScanDosEnvironment: no empty string ends the environment's segment");
    vm_regs = regs;
    vm_shadow_depth = 0;
  }

  // One string filling the segment up to the empty string in its last byte: the length word
  // wraps to 0 as the 16-bit count does.
  environment("x", std::string("\0\0", 2));
  rt_call(rt16::_ScanDosEnvironment, VM_FN(_ScanDosEnvironment));
  EXPECT_EQ(ds_word(kRtEnvSizeOffset), 4u);
  EXPECT_EQ(ds_word(kRtEnvLngOffset), 0u);
  EXPECT_EQ(ds_word(kRtEnvSegOffset), g_environment_selector);
}

TEST_F(RtStartup, Argv0WithoutMemoryEndsWithItsMessage) {
  DgroupBuilder().runtime_startup().install();
  while (GlobalAlloc(0, 16) != 0) {
  }
  EXPECT_EQ(exit_code_of([] { rt_call(rt16::_setargv0, VM_FN(_setargv0)); }), 3);
  EXPECT_EQ(g_box.text, "Not enough memory for argv");
  EXPECT_EQ(g_box.caption, "(null)");  // argv[0] is what failed: the box has no title
  EXPECT_EQ(g_box.style, kRtMessageBoxStyle);
}

TEST_F(RtStartup, SignalsTakeTheirDefaultActions) {
  DgroupBuilder().runtime_startup().install();
  const FarPtr argv0 = put_text(kTextArea, "C:\\QOR\\QOR.EXE");
  vm_write32(ds(kRtArgv0Offset), argv0);

  EXPECT_EQ(rt_call(rt16::raise, VM_FN(raise), Word{99}), 1u);
  EXPECT_EQ(rt_call(rt16::_SignalIndex, VM_FN(_SignalIndex), Word{kRtSigAbrt}), 5u);
  EXPECT_EQ(rt_call(rt16::_SignalIndex, VM_FN(_SignalIndex), Word{3}), 0xFFFFu);

  struct Case {
    uint16_t sig;
    const char* text;
    int32_t code;
  } cases[] = {
      {kRtSigAbrt, "Abnormal end", 3},
      {kRtSigIll, "Illegal operation", 1},
      {kRtSigSegv, "Segment violation", 1},
      {kRtSigTerm, "Termination asked", 1},
      {kRtSigFpe, "Floating error: Raised by code", 3},  // code 140's text
  };
  for (const Case& c : cases) {
    g_box = BoxSeen{};
    vm_regs.sp = kVmStackTop;
    EXPECT_EQ(exit_code_of([&] { rt_call(rt16::raise, VM_FN(raise), Word{c.sig}); }), c.code) << c.sig;
    EXPECT_EQ(g_box.count, 1);
    EXPECT_EQ(g_box.text, c.text);
    EXPECT_EQ(g_box.caption, "QOR.EXE");
    EXPECT_EQ(g_box.style, 0x1010);
  }

  vm_regs.sp = kVmStackTop;
  vm_push(42);
  EXPECT_EQ(exit_code_of([] { rt16::_SignalDefaultAction(kRtTestReturn, 42); }), 1);
  EXPECT_EQ(g_box.text, "Unknown signal");

  // abort is raise(SIGABRT); an ignored signal returns 0 and nothing ends.
  vm_regs.sp = kVmStackTop;
  vm_write32(ds(kRtSigHandlersOffset + 5 * 4), kRtSigIgn);
  g_box = BoxSeen{};
  EXPECT_EQ(rt_call(rt16::raise, VM_FN(raise), Word{kRtSigAbrt}), 0u);
  rt_call(rt16::abort, VM_FN(abort));
  EXPECT_EQ(g_box.count, 0);
}

TEST_F(RtStartup, UnreachableSignalPathsStop) {
  DgroupBuilder().runtime_startup().install();
  struct Case {
    FarPtr handler;
    uint16_t sig;
    const char* message;
  } cases[] = {
      {kRtSigDfl, kRtSigInt, "_SignalDefaultAction: INT 23h for SIGINT (unreachable: only abort raises)"},
      {0x10081234, kRtSigTerm, "raise: user signal handler (unreachable: signal() is dead, the image holds SIG_DFL)"},
  };
  for (const Case& c : cases) {
    vm_regs.sp = kVmStackTop;
    vm_write32(ds(kRtSigHandlersOffset + 4 * (c.sig == kRtSigInt ? 0 : 4)), c.handler);
    const CapturedFault f = capture_fault([&] { rt_call(rt16::raise, VM_FN(raise), Word{c.sig}); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported);
    EXPECT_EQ(f.message, c.message);
    EXPECT_EQ(f.trace_mark, kRtTestStatement);  // the runtime keeps the caller's statement
  }
  vm_regs.sp = kVmStackTop;
  vm_write32(ds(kRtSigHandlersOffset + 2 * 4), 0x10081234);
  const CapturedFault f = capture_fault([] { rt_call(rt16::_FpeSignalDispatch, VM_FN(_FpeSignalDispatch), Word{131}); });
  EXPECT_EQ(f.message, "_FpeSignalDispatch: user SIGFPE handler (unreachable: signal() is dead)");
}

TEST_F(RtStartup, FloatingPointErrorsNameTheirCode) {
  DgroupBuilder().runtime_startup().install();
  vm_write32(ds(kRtArgv0Offset), put_text(kTextArea, "QOR"));  // no backslash: the whole path titles
  struct Case {
    uint16_t code;
    const char* text;
  } cases[] = {
      {129, "Floating error: Invalid"},
      {131, "Floating error: Zero divide"},
      {135, "Floating error: Unemulated"},
      {136, "Floating error: no detail"},  // no text of its own: the part stays as it is
      {138, "Floating error: Stack overflow"},
      {141, "Floating error: no detail"},
  };
  for (const Case& c : cases) {
    DgroupBuilder().put_string(kRtFpErrorDetailOffset, "no detail").install();
    vm_regs.sp = kVmStackTop;
    EXPECT_EQ(exit_code_of([&] { rt_call(rt16::_FloatingPointErrorExit, VM_FN(_FloatingPointErrorExit), Word{c.code}); }),
              3);
    EXPECT_EQ(g_box.text, c.text);
    EXPECT_EQ(g_box.caption, "QOR");
  }

  // The emulator's exception callback passes the code it was given on to the SIGFPE dispatch.
  vm_regs.sp = kVmStackTop;
  vm_push(133);
  EXPECT_EQ(exit_code_of([] { vm_call_far_noargs(0x10004198, kRtFpMathService); }), 3);
  EXPECT_EQ(g_box.text, "Floating error: Underflow");

  // An ignored SIGFPE returns.
  vm_regs.sp = kVmStackTop;
  vm_write32(ds(kRtSigHandlersOffset + 2 * 4), kRtSigIgn);
  rt_call(rt16::_FpeSignalDispatch, VM_FN(_FpeSignalDispatch), Word{131});
  vm_write32(ds(kRtSigHandlersOffset + 2 * 4), 0xFFFFFFFF);  // taken as SIG_DFL
  EXPECT_EQ(exit_code_of([] { rt_call(rt16::_FpeSignalDispatch, VM_FN(_FpeSignalDispatch), Word{130}); }), 3);
  EXPECT_EQ(g_box.text, "Floating error: Denormal");
}

TEST_F(RtStartup, EmulatorServiceAcceptsOnlyItsThreeRequests) {
  DgroupBuilder().runtime_startup().install();
  rt_call(rt16::_Win87emTerminate, VM_FN(_Win87emTerminate));
  vm_regs.bx = 1;
  const CapturedFault f = capture_fault([] { rt16::rt_fpmath_service(0x10004198); });
  EXPECT_EQ(f.kind, kVmFaultUnsupported);
  EXPECT_EQ(f.address, kRtFpMathService);
  EXPECT_EQ(f.message, "WIN87EM __fpMath service not emulated");
}

TEST_F(RtStartup, WinMainMustBeRegistered) {
  DgroupBuilder().runtime_startup().install();
  game_routines = GameRoutines{};
  const CapturedFault f = capture_fault([] { rt16::WinStartupEntry(0); });
  EXPECT_EQ(f.address, kGameWinMainAddress);
  EXPECT_EQ(f.message, "call of a function that is not ported yet");
}

}  // namespace
