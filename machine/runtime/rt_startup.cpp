// Start-up, exit, argv[0] and the environment, the coprocessor-emulator hooks and the signal and
// error-exit paths of the runtime. The order of every step follows the 16-bit routines: which
// routine runs when (priority ties, last-registered-first atexit calls, hooks) is what the game
// and its files see of them. The process ends only in the DOS terminate service.
#include "machine/runtime/rt_startup.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_heap.h"
#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_stream.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_callthru.h"
#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "game/game_routines.h"
#include "w16/w16_routines.h"

namespace rt16 {

namespace {

// Carries the emulated program from task set-up to its DOS terminate call, keeping its state in
// emulated registers, the emulated stack and DGROUP words instead of host variables.
// WinStartupEntry saves the set-up registers in DGROUP, clears the zero data, runs the startup
// table and passes WinMain's result to exit. Normal exits and error exits meet in __exit, whose
// quick flag decides whether atexit routines, the exit table and the exit hooks run. The
// environment routines form a chain: _setenvp reads the size, length and segment words that
// _ScanDosEnvironment stores. Signal and floating-point errors end in _ErrorExit, which shows a
// message box before the quick exit.
void set_ds_word(uint32_t offset, uint32_t value) { vm_write16(rt_dgroup(offset), value); }


// Return addresses the 16-bit start-up and exit code leaves on the stack.
constexpr uint32_t kRetFromTaskSetUp = 0x10000005;
constexpr uint32_t kRetFromGetWinFlags = 0x1000006F;
constexpr uint32_t kRetFromWinMain = 0x100000AC;
constexpr uint32_t kRetFromExit = 0x100000B2;
constexpr uint32_t kRetFromFailedSetUp = 0x100000D7;
// The table scan makes near and far calls from different places, so run_pragma_table picks one of
// these four by the entry's call type and by which table it is running.
constexpr uint32_t kRetStartupFar = 0x10000117;
constexpr uint32_t kRetStartupNear = 0x1000011E;
constexpr uint32_t kRetExitFar = 0x10000158;
constexpr uint32_t kRetExitNear = 0x1000015F;

// Near #pragma routines by their offset in segment 1000.
struct NearPragmaRoutine {
  uint16_t offset;
  uint32_t (*routine)(uint32_t ret);
};
// A near entry holds only an offset, which cannot be called on the host, so each one must be
// listed here with its host routine; an unlisted offset faults in run_pragma_table.
constexpr NearPragmaRoutine kNearPragmaRoutines[] = {
    {0x17D8, _setupio},
    {0x41A7, _Win87emTerminate},
    {0x41B0, _Win87emInit},
};

// Runs the table entries from ES:SI up to ES:DI once each: the startup table lowest priority
// first with the earliest of equals, the exit table highest first with the latest of equals.
void run_pragma_table(bool exit_table) {
  // The bounds are copied out of the registers first, because the routines called below may change
  // ES, SI and DI.
  const uint16_t segment = vm_regs.es;
  const uint16_t first = vm_regs.si;
  const uint16_t end = vm_regs.di;
  for (;;) {
    // 256 lies above every priority byte, so the first pending startup entry is accepted with <; 0
    // does the same for the exit table with >=. For priorities 2, 1, 1 the startup order is
    // second, third, first, and the exit order is first, third, second.
    uint32_t best = exit_table ? 0 : 256;
    bool found = false;
    uint16_t chosen = 0;
    // The 32-bit counter cannot wrap to zero when an entry ends near the top of the 64 KiB
    // segment; the end offset itself is excluded.
    for (uint32_t at = first; at < end; at += kRtPragmaEntryBytes) {
      const FarPtr entry = vm_far(segment, at);
      if (vm_read8(entry) == kRtPragmaDone) continue;
      const uint32_t priority = vm_read8(vm_far_add(entry, 1));
      if (exit_table ? priority >= best : priority < best) {
        best = priority;
        chosen = static_cast<uint16_t>(at);
        found = true;
      }
    }
    // Each pass rescans the whole table for one entry, so the loop ends only when every entry
    // carries the done mark.
    if (!found) return;
    const FarPtr entry = vm_far(segment, chosen);
    const uint8_t type = static_cast<uint8_t>(vm_read8(entry));
    // The mark is written before the call: if the routine itself leads to another scan of this
    // table, as a call of exit from an exit routine does, that scan goes on with the remaining
    // entries instead of running this one again.
    vm_write8(entry, kRtPragmaDone);
    vm_push(segment);
    // Every type other than near takes the far path, not just kRtPragmaFar.
    if (type != kRtPragmaNear) {
      vm_call_far_noargs(vm_read32(vm_far_add(entry, 2)), exit_table ? kRetExitFar : kRetStartupFar);
    } else {
      const uint16_t offset = static_cast<uint16_t>(vm_read16(vm_far_add(entry, 2)));
      const NearPragmaRoutine* known = nullptr;
      for (const NearPragmaRoutine& r : kNearPragmaRoutines)
        if (r.offset == offset) known = &r;
      if (known == nullptr)
        vm_fault(kVmFaultBadCall, vm_far(0x1000, offset), "near #pragma entry that is not in rt's segment-1000 table");
      known->routine(exit_table ? kRetExitNear : kRetStartupNear);
    }
    // Takes back the segment pushed before the call, which both rebalances the emulated stack and
    // undoes any change the routine made to ES.
    vm_regs.es = vm_pop();
  }
}

// The hook pointer is read from DGROUP at the moment of the call, so a hook replaced during the
// run, or by an earlier exit step, takes effect.
void call_exit_hook(uint32_t offset, uint32_t ret) { vm_call_far_noargs(vm_read32(rt_dgroup(offset)), ret); }

// Calls of routines that never return (their arguments are never dropped).
[[noreturn]] void call_exit(uint32_t ret, uint16_t status) {
  rt_push_args(status);
  exit(ret, status);
}

[[noreturn]] void call_error_exit(uint32_t ret, FarPtr message, uint16_t code) {
  rt_push_args(message, code);
  _ErrorExit(ret, message, code);
}

[[noreturn]] void call_fp_error_exit(uint32_t ret, uint16_t code) {
  rt_push_args(code);
  _FloatingPointErrorExit(ret, code);
}

// Both stop routines end in _ErrorExit; raise's own "returns 0" is never reached for them.
[[noreturn]] void call_signal_default(uint32_t ret, uint16_t sig) {
  rt_push_args(sig);
  _SignalDefaultAction(ret, sig);
}

// The service number travels in BX, not on the stack; other inputs, such as the callback address
// for service 3, must already be in their registers.
void request_fpmath(uint32_t ret, uint16_t service) {
  vm_regs.bx = service;
  rt_fpmath_service(ret);
}

// exit and _exit: __exit with their quick flag, in their own frame; __exit never comes back.
[[noreturn]] void exit_through(const FunctionRecord* record, uint32_t ret, uint16_t quick, uint16_t status) {
  // The record selects whose frame is built, so exit and _exit share this body yet each leaves its
  // own frame on the stack.
  fr_enter(record, ret);
  rt_call_pascal(__exit, record->address, quick, 0, status);
  // __exit returns only for a non-zero dontexit, and 0 is passed above; the fault keeps the
  // noreturn promise should that ever change.
  vm_fault(kVmFaultUnsupported, record->address, "exit returned");
}

// Handlers are 4-byte far pointers in the slot order of _SignalIndex: index 2 is read 8 bytes into
// the table.
FarPtr sig_handler(uint32_t index) { return vm_read32(rt_dgroup(kRtSigHandlersOffset + 4u * index)); }

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

void WinStartupEntry(uint32_t ret) {
  fr_enter(VM_FN(WinStartupEntry), ret);

  // SP is kept so that the return address pushed for the set-up call can be dropped afterwards,
  // whatever SP the loaded task registers bring.
  const uint16_t sp = vm_regs.sp;
  vm_push_far(kRetFromTaskSetUp);
  W16TaskRegisters task{};
  if (w16_routines.init_task(&task) == 0) {
    vm_load_regs(task);
  } else {
    // A non-zero result from init_task is turned into AX = 0, the same failure value the loaded
    // registers can carry, so one test below covers both cases.
    vm_regs.ax = 0;
  }
  vm_regs.sp = sp;
  if (vm_regs.ax == 0) call_exit(kRetFromFailedSetUp, 255);

  // The set-up values must be saved now, since ES, BX, SI, DI and DX are reused below. The words
  // are read back for WinMain after the clear, so their offsets have to stay outside the cleared
  // block.
  set_ds_word(kRtPspOffset, vm_regs.es);
  set_ds_word(kRtCmdLineOffset, vm_regs.bx);
  set_ds_word(kRtPrevInstanceOffset, vm_regs.si);
  set_ds_word(kRtInstanceOffset, vm_regs.di);
  set_ds_word(kRtCmdShowOffset, vm_regs.dx);

  vm_regs.es = vm_regs.ds;
  vm_fill_far(rt_dgroup(kRtZeroDataOffset), 0, kRtZeroDataBytes);
  // DI, CX and AL are left as a 16-bit string fill would leave them: DI just past the block, CX at
  // 0 and AL at the fill value.
  vm_regs.di = static_cast<uint16_t>(kRtZeroDataOffset + kRtZeroDataBytes);
  vm_regs.cx = 0;
  vm_set_al(0);

  // Two calls of the 16-bit start-up into the task services are answered without being made:
  // the one taking the word 0 with 0, the one taking the instance handle with 1.
  vm_regs.ax = 0;
  vm_regs.ax = 1;

  DosRegs ticks{};
  ticks.ax = 0;
  w16_routines.dos_int1a(&ticks);
  vm_regs.ax = ticks.ax;
  vm_regs.cx = ticks.cx;
  vm_regs.dx = ticks.dx;
  // DX holds the low half of the tick count and CX the high half, so the two words together read
  // as one little-endian 32-bit value.
  set_ds_word(kRtStartupTicksOffset, ticks.dx);
  set_ds_word(kRtStartupTicksOffset + 2u, ticks.cx);
  if ((ticks.ax & 0xFFu) != 0)
    vm_fault(kVmFaultUnsupported, VM_FN(WinStartupEntry)->address,
             "INT 1Ah reported a passed midnight (never emulated)");
  // AH = 30h asks DOS for its version; the whole AX answer is stored, major number in the low byte
  // and minor in the high byte.
  vm_regs.ax = 0x3000;
  vm_int21(vm_regs.ds);
  set_ds_word(kRtDosVersionOffset, vm_regs.ax);

  w16_routines.get_win_flags(kRetFromGetWinFlags);
  // The flags come back as 32 bits in DX:AX, so bit 2 of DX is bit 18 of the whole. Both words are
  // written only when their bit is set and otherwise keep their present contents.
  if (vm_regs.ax & 1u) set_ds_word(kRtProtectedModeFlagOffset, 8);
  if (vm_regs.dx & 4u) set_ds_word(kRtWinFlagsHighBit2Offset, 1);

  vm_regs.ax = vm_regs.es = vm_regs.ds;
  // The startup table ends where the exit table begins, so the two must stay adjacent and in this
  // order in DGROUP.
  vm_regs.si = kRtPragmaStartupOffset;
  vm_regs.di = kRtPragmaExitOffset;
  RunPragmaStartupTable(kRetStartupNear);

  // The arguments are reloaded from DGROUP because the registers that brought them have been
  // reused and the startup routines have run since.
  const uint16_t instance = rt_dgroup_word(kRtInstanceOffset);
  const uint16_t prev_instance = rt_dgroup_word(kRtPrevInstanceOffset);
  const uint16_t psp = rt_dgroup_word(kRtPspOffset);
  const uint16_t command_line = rt_dgroup_word(kRtCmdLineOffset);
  const uint16_t show = rt_dgroup_word(kRtCmdShowOffset);
  // The command tail is not copied: WinMain gets a far pointer into the PSP's own segment.
  const FarPtr command_tail = vm_far(psp, command_line);
  rt_push_args_pascal(instance, prev_instance, command_tail, show);
  const uint16_t code =
      static_cast<uint16_t>(game_routines.win_main(kRetFromWinMain, instance, prev_instance, command_tail, show));
  vm_regs.ax = code;
  call_exit(kRetFromExit, code);
}

uint32_t __GetSS(uint32_t ret) {
  const uint16_t bp = fr_enter(VM_FN(__GetSS), ret);
  fr_leave(VM_FN(__GetSS), bp);
  // Stack and data share one segment here, so the answer is the constant data selector. AX is set
  // after the frame is gone, as the last step.
  return rt_set_ax(kVmDataSelector);
}

uint32_t RunPragmaStartupTable(uint32_t ret) {
  return fr_framed(VM_FN(RunPragmaStartupTable), ret, [](uint16_t) { run_pragma_table(false); });
}

uint32_t RunPragmaExitTable(uint32_t ret) {
  return fr_framed(VM_FN(RunPragmaExitTable), ret, [](uint16_t) { run_pragma_table(true); });
}

// ---- exit ----------------------------------------------------------------------------------

uint32_t exit(uint32_t ret, uint16_t status) { exit_through(VM_FN(exit), ret, 0, status); }
// quick = 1 passes over the atexit routines, _cleanup and all three exit hooks, leaving only the
// two empty routines and the terminate call. _ErrorExit relies on this path.
uint32_t _exit(uint32_t ret, uint16_t status) { exit_through(VM_FN(_exit), ret, 1, status); }

uint32_t __exit(uint32_t ret, uint16_t quick, uint16_t dontexit, uint16_t status) {
  const uint16_t bp = fr_enter(VM_FN(__exit), ret);
  const uint32_t self = VM_FROM(__exit);
  if (quick == 0) {
    // Last registered first.
    while (rt_dgroup_word(kRtAtexitCountOffset) > 0) {
      // The count is lowered and stored before the call. With 3 registered, the count becomes 2
      // and the pointer 8 bytes into the table is called. A routine that calls exit itself
      // therefore continues with the remaining ones, and one registered meanwhile is picked up by
      // the loop.
      const uint16_t count = static_cast<uint16_t>(rt_dgroup_word(kRtAtexitCountOffset) - 1u);
      set_ds_word(kRtAtexitCountOffset, count);
      vm_call_far_noargs(vm_read32(rt_dgroup(kRtAtexitTableOffset + 4u * count)), self);
    }
    // The exit table runs only after the last atexit routine has returned, so those routines can
    // still use what the exit table shuts down.
    _cleanup(self);
    call_exit_hook(kRtExitBufOffset, self);
  }
  _restorezero(self);
  _checknull(self);
  // A caller with dontexit set gets the clean-up but keeps running; the two hooks below are left
  // uncalled and AX is whatever the last step left in it.
  if (dontexit != 0) {
    fr_leave(VM_FN(__exit), bp);
    return vm_regs.ax;
  }
  if (quick == 0) {
    call_exit_hook(kRtExitFopenOffset, self);
    call_exit_hook(kRtExitOpenOffset, self);
  }
  rt_push_args(status);
  _terminate(self, status);
}

uint32_t _cleanup(uint32_t ret) {
  return fr_framed(VM_FN(_cleanup), ret, [&](uint16_t) {
    // SI and DI carry the table bounds into RunPragmaExitTable, so the caller's values are kept
    // aside and put back afterwards.
    const uint16_t si = vm_regs.si;
    const uint16_t di = vm_regs.di;
    vm_regs.es = kVmDataSelector;
    vm_regs.si = kRtPragmaExitOffset;
    vm_regs.di = kRtPragmaEndOffset;
    RunPragmaExitTable(VM_FROM(_cleanup));
    vm_regs.si = si;
    vm_regs.di = di;
  });
}

// Routines whose 16-bit bodies are empty: only their frames are built and removed.
uint32_t _checknull(uint32_t ret) { return fr_framed(VM_FN(_checknull), ret, [](uint16_t) {}); }
uint32_t _restorezero(uint32_t ret) { return fr_framed(VM_FN(_restorezero), ret, [](uint16_t) {}); }
uint32_t NullExitHook(uint32_t ret) { return fr_framed(VM_FN(NullExitHook), ret, [](uint16_t) {}); }

uint32_t _terminate(uint32_t ret, uint16_t status) {
  fr_enter(VM_FN(_terminate), ret);
  // AH = 4Ch terminates and AL carries the exit code, so only the low byte of the status survives:
  // 255 gives 4CFFh and 0x0103 gives 4C03h.
  vm_regs.ax = static_cast<uint16_t>(0x4C00u | (status & 0xFFu));
  vm_int21(vm_regs.ds);
  vm_fault(kVmFaultUnsupported, VM_FN(_terminate)->address, "_terminate: INT 21h 4Ch returned");
}

// ---- argv[0] and the environment -----------------------------------------------------------

uint32_t _setargv0(uint32_t ret) {
  return fr_framed(VM_FN(_setargv0), ret, [&](uint16_t) {
    const uint32_t self = VM_FROM(_setargv0);
    // One byte more than the length of 80 given to get_module_file_name below.
    const FarPtr argv0 = rt_call_malloc(self, 81);
    // The pointer is stored before it is tested, so after a failed allocation _ErrorMessage finds
    // 0 here and shows the box without a title.
    vm_write32(rt_dgroup(kRtArgv0Offset), argv0);
    if (argv0 == 0) call_error_exit(self, rt_dgroup(kRtArgv0NoMemoryOffset), 3);
    const uint16_t instance = rt_dgroup_word(kRtInstanceOffset);
    rt_call_pascal(w16_routines.get_module_file_name, self, instance, argv0, 80);
  });
}

uint32_t _ScanDosEnvironment(uint32_t ret) {
  return fr_framed(VM_FN(_ScanDosEnvironment), ret, [&](uint16_t) {
    const FarPtr block = w16_routines.get_dos_environment(VM_FROM(_ScanDosEnvironment));
    // A scan 64 KiB long has tried every string start of the segment: going round again would
    // never meet the empty string that ends the block.
    const auto byte_at = [block](uint32_t offset) {
      if (offset > 0xFFFFu)
        vm_fault(kVmFaultUnsupported, block, "_ScanDosEnvironment: no empty string ends the environment's segment");
      return vm_read8(vm_far_add(block, offset));
    };
    uint32_t count = 0;
    uint32_t offset = 0;
    // The outer test looks at the start of each string, so an empty string ends the block. For
    // "A=1", "B=2" and the closing empty string, count ends at 2 and offset at 8, the position of
    // the final zero byte.
    while (byte_at(offset) != 0) {
      while (byte_at(offset) != 0) ++offset;
      ++offset;
      ++count;
    }
    // Stored as the byte size of one far pointer per string: 8 for two strings. The length below
    // includes the final zero byte, giving 9; an empty block gives 0 and 1.
    set_ds_word(kRtEnvSizeOffset, 4u * count);
    set_ds_word(kRtEnvLngOffset, offset + 1u);
    set_ds_word(kRtEnvSegOffset, vm_sel(block));
  });
}

uint32_t _setenvp(uint32_t ret) {
  return fr_framed(VM_FN(_setenvp), ret, [&](uint16_t) {
    const uint32_t self = VM_FROM(_setenvp);
    // Whole global blocks for both copies: the flag makes every heap request special.
    const uint16_t saved_flags = rt_dgroup_word(kRtWinAllocFlagOffset);
    set_ds_word(kRtWinAllocFlagOffset, saved_flags | 0x2000u);

    const uint16_t length = rt_dgroup_word(kRtEnvLngOffset);
    const FarPtr copy = rt_call_malloc(self, length);
    if (copy == 0) abort(self);
    const uint16_t env_segment = rt_dgroup_word(kRtEnvSegOffset);
    // The block is copied from offset 0 of the environment's segment, so the pointers built below
    // refer to the program's own copy and not to the DOS block.
    rt_call_caller_pops(movedata, self, env_segment, 0, vm_sel(copy), vm_off(copy), length);

    const uint16_t strings = static_cast<uint16_t>(rt_dgroup_word(kRtEnvSizeOffset) / 4u);
    // Four zeroed slots follow the strings, so the pointer table ends in null entries: two strings
    // give 6 slots, 24 bytes.
    const FarPtr table = rt_call_calloc(self, static_cast<uint16_t>(strings + 4u), 4);
    vm_write32(rt_dgroup(kRtEnvironOffset), table);
    if (table == 0) abort(self);
    FarPtr s = copy;
    for (uint32_t i = 0; i < strings; ++i) {
      vm_write32(vm_far_add(table, 4u * i), s);
      uint32_t n = 0;
      while (vm_read8(vm_far_add(s, n)) != 0) ++n;
      // Steps over the string and its terminator to the start of the next one; the string count,
      // not the empty string, ends this walk.
      s = vm_far_add(s, n + 1u);
    }
    // Grows the size word to the table's real size, 8 + 16 = 24 bytes for two strings. The word no
    // longer equals 4 times the string count after this, so the routine needs a new
    // _ScanDosEnvironment before it could run again.
    set_ds_word(kRtEnvSizeOffset, rt_dgroup_word(kRtEnvSizeOffset) + 16u);
    set_ds_word(kRtWinAllocFlagOffset, saved_flags);
  });
}

// ---- coprocessor emulator ------------------------------------------------------------------

uint32_t _Win87emInit(uint32_t ret) {
  return fr_framed(VM_FN(_Win87emInit), ret, [&](uint16_t) {
    const uint32_t self = VM_FROM(_Win87emInit);
    if (rt_dgroup_word(kRtWin87emLoadFlagOffset) != 0) {
      // The lookup of the emulator by the name at 4F92 is answered with its selector.
      vm_push_far(rt_dgroup(kRtEmulatorNameOffset));
      // The name pointer is dropped at once, leaving SP as it would be after a call that pops its
      // own argument.
      vm_sp_add(4);
      vm_regs.ax = static_cast<uint16_t>(kRtFpMathService >> 16);
    }
    // The service entry is stored whether or not the load flag was set; the flag affects only the
    // lookup above.
    vm_write32(rt_dgroup(kRtFpMathEntryOffset), kRtFpMathService);
    request_fpmath(self, 0);
    // DX:AX is the far address of the exception callback, segment 1000 and its offset, which
    // service 3 takes in registers. It is loaded after service 0 so that nothing comes between it
    // and the request.
    vm_regs.dx = 0x1000;
    vm_regs.ax = static_cast<uint16_t>(VM_FN(_Win87emExceptionCallback)->address);
    request_fpmath(self, 3);
  });
}

uint32_t _Win87emTerminate(uint32_t ret) {
  return fr_framed(VM_FN(_Win87emTerminate), ret, [](uint16_t) { request_fpmath(VM_FROM(_Win87emTerminate), 2); });
}

uint32_t rt_fpmath_service(uint32_t) {
  const uint16_t service = vm_regs.bx;
  if (service != 0 && service != 2 && service != 3)
    vm_fault(kVmFaultUnsupported, kRtFpMathService, "WIN87EM __fpMath service not emulated");
  // AX is passed through unchanged, so the accepted services have no effect on the caller's
  // registers.
  return vm_regs.ax;
}

uint32_t _Win87emExceptionCallback(uint32_t ret) {
  // Read before fr_enter, because building the frame moves the stack top away from the exception
  // code.
  const uint16_t code = static_cast<uint16_t>(vm_stack_read16(0));
  const uint16_t bp = fr_enter(VM_FN(_Win87emExceptionCallback), ret);
  // The callback can be entered with any DS, so the data selector is loaded before the dispatcher
  // runs.
  vm_regs.ds = kVmDataSelector;
  rt_call_caller_pops(_FpeSignalDispatch, VM_FROM(_Win87emExceptionCallback), code);
  fr_leave(VM_FN(_Win87emExceptionCallback), bp);
  return vm_regs.ax;
}

// ---- signals and error exits ---------------------------------------------------------------

uint32_t abort(uint32_t ret) {
  return fr_framed(VM_FN(abort), ret, [&](uint16_t) {
    // With the default handler in place this leads through raise and _SignalDefaultAction to
    // _ErrorExit with code 3. It comes back only when the slot holds kRtSigIgn.
    rt_call_caller_pops(raise, VM_FROM(abort), kRtSigAbrt);
  });
}

uint32_t _SignalIndex(uint32_t ret, uint16_t sig) {
  const uint16_t bp = fr_enter(VM_FN(_SignalIndex), ret);
  uint16_t index = 0xFFFF;
  for (uint16_t i = 0; i < 6; ++i) {
    // The table holds one byte per signal while sig is a full word, so a value above 255 matches
    // nothing and yields 0xFFFF.
    if (vm_read8(rt_dgroup(kRtSigNumbersOffset + i)) == sig) {
      index = i;
      break;
    }
  }
  fr_leave(VM_FN(_SignalIndex), bp);
  return rt_set_ax(index);
}

uint32_t raise(uint32_t ret, uint16_t sig) {
  const uint16_t bp = fr_enter(VM_FN(raise), ret);
  const uint32_t self = VM_FROM(raise);
  const uint16_t index = static_cast<uint16_t>(rt_call_caller_pops(_SignalIndex, self, sig));
  uint16_t result = 0;
  if (index == 0xFFFF) {
    result = 1;
  } else {
    const FarPtr handler = sig_handler(index);
    // An ignored signal falls through to the result 0, the same value as a handled one; only an
    // unknown signal gives 1.
    if (handler != kRtSigIgn) {
      if (handler != kRtSigDfl)
        vm_fault(kVmFaultUnsupported, handler,
                 "raise: user signal handler (unreachable: signal() is dead, the image holds SIG_DFL)");
      // A raised SIGFPE has no exception code of its own, so 140 is used, which selects the last
      // text of kDetail. This also means raise does not send SIGFPE on to _SignalDefaultAction.
      if (sig == kRtSigFpe) call_fp_error_exit(self, 140);
      call_signal_default(self, sig);
    }
  }
  fr_leave(VM_FN(raise), bp);
  return rt_set_ax(result);
}

uint32_t _SignalDefaultAction(uint32_t ret, uint16_t sig) {
  fr_enter(VM_FN(_SignalDefaultAction), ret);
  uint16_t text = kRtSigOtherTextOffset;
  // Exit code 1 and the general text are the defaults; SIGABRT alone changes the code, to 3.
  uint16_t code = 1;
  switch (sig) {
    case kRtSigInt:
      vm_fault(kVmFaultUnsupported, VM_FN(_SignalDefaultAction)->address,
               "_SignalDefaultAction: INT 23h for SIGINT (unreachable: only abort raises)");
    case kRtSigIll: text = kRtSigIllTextOffset; break;
    case kRtSigFpe: text = kRtSigFpeTextOffset; break;
    case kRtSigSegv: text = kRtSigSegvTextOffset; break;
    case kRtSigTerm: text = kRtSigTermTextOffset; break;
    case kRtSigAbrt:
      text = kRtSigAbrtTextOffset;
      code = 3;
      break;
    default: break;
  }
  call_error_exit(VM_FROM(_SignalDefaultAction), rt_dgroup(text), code);
}

uint32_t _FpeSignalDispatch(uint32_t ret, uint16_t code) {
  return fr_framed(VM_FN(_FpeSignalDispatch), ret, [&](uint16_t) {
    // The slot is fixed instead of looked up through _SignalIndex, so it must change together with
    // the order of the signal number table.
    const FarPtr handler = sig_handler(2);  // SIGFPE's slot
    if (handler != kRtSigIgn) {
      // 0xFFFFFFFF is treated like the default handler here, unlike in raise, where it would
      // fault.
      if (handler != kRtSigDfl && handler != 0xFFFFFFFFu)
        vm_fault(kVmFaultUnsupported, handler,
                 "_FpeSignalDispatch: user SIGFPE handler (unreachable: signal() is dead)");
      call_fp_error_exit(VM_FROM(_FpeSignalDispatch), code);
    }
  });
}

uint32_t _FloatingPointErrorExit(uint32_t ret, uint16_t code) {
  fr_enter(VM_FN(_FloatingPointErrorExit), ret);
  const uint32_t self = VM_FROM(_FloatingPointErrorExit);
  // The specific texts of codes 129-135 and 138-140; 136 and 137 keep the image's own part.
  static constexpr uint16_t kDetail[] = {0x501F, 0x5027, 0x5030, 0x503F, 0x5048, 0x5052,
                                         0x505A, 0,      0,      0x5065, 0x5074, 0x5084};
  // Codes index the table from 129: 129 takes entry 0 (0x501F) and 140 takes entry 11 (0x5084). A
  // zero entry or a code outside the range skips the copy and leaves the detail text in DGROUP as
  // it is.
  if (code >= 129 && code <= 140 && kDetail[code - 129] != 0) {
    const FarPtr source = rt_dgroup(kDetail[code - 129]);
    const FarPtr destination = rt_dgroup(kRtFpErrorDetailOffset);
    rt_call_strcpy(self, destination, source);
  }
  // The floating-point code selects only the text; the process exit code is 3 in every case.
  call_error_exit(self, rt_dgroup(kRtFpErrorMessageOffset), 3);
}

uint32_t _ErrorExit(uint32_t ret, FarPtr message, uint16_t code) {
  fr_enter(VM_FN(_ErrorExit), ret);
  const uint32_t self = VM_FROM(_ErrorExit);
  // The message comes first because _exit does not return; its argument is then pushed separately
  // below, as there is no caller left to drop it.
  rt_call_caller_pops(_ErrorMessage, self, message);
  rt_push_args(code);
  _exit(self, code);
}

uint32_t _ErrorMessage(uint32_t ret, FarPtr message) {
  const uint16_t bp = fr_enter(VM_FN(_ErrorMessage), ret);
  const uint32_t self = VM_FROM(_ErrorMessage);
  const FarPtr argv0 = vm_read32(rt_dgroup(kRtArgv0Offset));
  // Without argv[0] (its allocation is what failed) the box goes without a title rather than
  // searching a null pointer for the backslash.
  FarPtr title = 0;
  if (argv0 != 0) {
    // The title is the part after the last backslash: C:\DIR\PROG.EXE gives PROG.EXE. It points
    // into the argv[0] string itself, and a path without a backslash is used whole.
    const FarPtr slash = rt_call_caller_pops(strrchr, self, argv0, '\\');
    title = slash != 0 ? vm_far_add(slash, 1) : argv0;
  }
  const uint32_t result = w16_routines.message_box(self, message, title, kRtMessageBoxStyle);
  fr_leave(VM_FN(_ErrorMessage), bp);
  return rt_set_ax(result);
}

}  // namespace rt16
