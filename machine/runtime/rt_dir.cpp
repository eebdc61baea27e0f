// The runtime's drive, directory and environment functions over the emulated INT 21h, and
// getenv's walk of the environ array. getcwd builds the path in its own frame first, so a
// caller's buffer is only written once the whole path is known to fit.
#include "machine/runtime/rt_dir.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_heap.h"
#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_startup.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "machine/vm_strops.h"

namespace rt16 {

namespace {
// Loads DOS function numbers and operands into the emulated registers, issues INT 21h and turns
// the answer into a C result. Each routine works inside an emulated stack frame, and results go
// both to the native caller and into AX or DX:AX for 16-bit callers. The drive queries build on
// _dos_getdrive, which answers through a far pointer, so their callers lend it a word of their own
// frame. getcwd combines getdisk and getcurdir before it copies or allocates anything.
constexpr uint16_t kGetcwdBufferLocal = 68;  // getcwd's frame holds the path at BP - 68
constexpr uint16_t kDriveLocal = 2;          // the word that _getdrive, getdisk and _chdrive fill

FarPtr frame_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(static_cast<uint16_t>(bp - below)); }

// _getdrive and getdisk: _dos_getdrive's answer through the frame word, drive A numbered as
// drive_a says.
uint32_t current_drive(const FunctionRecord* record, uint32_t ret, uint32_t from, uint32_t drive_a) {
  const uint16_t bp = fr_enter(record, ret);
  const FarPtr local = frame_local(bp, kDriveLocal);
  rt_call_caller_pops(_dos_getdrive, from, local);
  // The stored number counts A as 1. For drive C it is 3, so _getdrive gets 3 - 1 + 1 = 3 and
  // getdisk 3 - 1 + 0 = 2.
  const uint32_t result = rt_set_ax(vm_read16(local) - 1u + drive_a);
  fr_leave(record, bp);
  return result;
}
}  // namespace

uint32_t _dos_getdrive(uint32_t ret, FarPtr drive_out) {
  return fr_framed(VM_FN(_dos_getdrive), ret, [&](uint16_t) {
    vm_regs.ax = 0x1900;
    vm_int21(vm_regs.ds);
    // DOS function 19h answers in AL with A as 0, so AH is masked off and 1 added.
    vm_write16(drive_out, (vm_regs.ax & 0xFFu) + 1u);
  });
}

uint32_t _dos_setdrive(uint32_t ret, uint16_t drive, FarPtr count_out) {
  return fr_framed(VM_FN(_dos_setdrive), ret, [&](uint16_t) {
    vm_regs.ax = 0x0E00;
    vm_set_dl(drive - 1u);
    vm_int21(vm_regs.ds);
    vm_regs.ax &= 0x00FFu;
    vm_write16(count_out, vm_regs.ax);
  });
}

uint32_t _getdrive(uint32_t ret) { return current_drive(VM_FN(_getdrive), ret, VM_FROM(_getdrive), 1); }
uint32_t getdisk(uint32_t ret) { return current_drive(VM_FN(getdisk), ret, VM_FROM(getdisk), 0); }

uint32_t _chdrive(uint32_t ret, uint16_t drive) {
  return fr_framed(VM_FN(_chdrive), ret, [&](uint16_t bp) {
    const FarPtr local = frame_local(bp, kDriveLocal);
    rt_call_caller_pops(_dos_setdrive, VM_FROM(_chdrive), drive, local);
    // DOS function 0Eh reports no error for a drive that does not exist, so the current drive is
    // read back and compared. The same local first takes the drive count and is then overwritten.
    rt_call_caller_pops(_dos_getdrive, VM_FROM(_chdrive), local);
    const uint32_t result = rt_set_ax(vm_read16(local) == drive ? 0 : 0xFFFF);
    return result;
  });
}

uint32_t _dos_getdiskfree(uint32_t ret, uint16_t drive, FarPtr record) {
  return fr_framed(VM_FN(_dos_getdiskfree), ret, [&](uint16_t) {
    vm_regs.ax = 0x3600;
    vm_set_dl(drive);
    vm_int21(vm_regs.ds);
    uint32_t result;
    // DOS signals an invalid drive with FFFFh in AX; the caller's record is then left unwritten.
    if (vm_regs.ax == 0xFFFF) {
      vm_write16(rt_dgroup(kRtErrnoOffset), 19);
      result = 19;
    } else {
      vm_write16(record, vm_regs.dx);
      vm_write16(vm_far_add(record, 2), vm_regs.bx);
      vm_write16(vm_far_add(record, 4), vm_regs.ax);
      vm_write16(vm_far_add(record, 6), vm_regs.cx);
      result = 0;
    }
    rt_set_ax(result);
    return result;
  });
}

uint32_t chdir(uint32_t ret, FarPtr path) {
  return fr_framed(VM_FN(chdir), ret, [&](uint16_t) {
    vm_regs.ax = 0x3B00;
    vm_regs.dx = vm_off(path);
    // DOS wants the path in DS:DX, so its selector goes along with the interrupt. A nonzero return
    // means failure, with the DOS error code in AX for the errno translation.
    const uint32_t result = vm_int21(vm_sel(path)) ? rt_call_IOerror(VM_FROM(chdir), vm_regs.ax) : rt_set_ax(0);
    return result;
  });
}

uint32_t getcurdir(uint32_t ret, uint16_t drive, FarPtr buffer) {
  return fr_framed(VM_FN(getcurdir), ret, [&](uint16_t) {
    vm_regs.ax = 0x4700;
    vm_set_dl(drive);
    vm_regs.si = vm_off(buffer);
    const uint32_t result = vm_int21(vm_sel(buffer)) ? rt_call_IOerror(VM_FROM(getcurdir), vm_regs.ax) : rt_set_ax(0);
    return result;
  });
}

uint32_t getcwd(uint32_t ret, FarPtr buffer, uint16_t size) {
  return fr_framed(VM_FN(getcwd), ret, [&](uint16_t bp) {
    const FarPtr path = frame_local(bp, kGetcwdBufferLocal);
    FarPtr result = 0;
    vm_write8(path, 'A' + getdisk(VM_FROM(getcwd)));
    vm_write8(vm_far_add(path, 1), ':');
    vm_write8(vm_far_add(path, 2), '\\');
    // Drive 0 means the current one. DOS returns the path without drive or leading backslash,
    // hence the three bytes written first; with at most 64 bytes from DOS that makes 67, within
    // the 68 of the local.
    if (rt_call_caller_pops(getcurdir, VM_FROM(getcwd), 0, vm_far_add(path, 3)) == 0) {
      const uint32_t length = rt_call_strlen(VM_FROM(getcwd), path);
      // The length leaves out the terminating zero, so equality is already too long: C:\GAMES has
      // 8 characters and needs a size of 9.
      if (length >= size) {
        vm_write16(rt_dgroup(kRtErrnoOffset), 34);
      } else {
        if (buffer == 0) {
          buffer = rt_call_malloc(VM_FROM(getcwd), size);
          if (buffer == 0) vm_write16(rt_dgroup(kRtErrnoOffset), 8);
        }
        if (buffer != 0) result = rt_call_strcpy(VM_FROM(getcwd), buffer, path);
      }
    }
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t getenv(uint32_t ret, FarPtr name) {
  return fr_framed(VM_FN(getenv), ret, [&](uint16_t) {
    FarPtr result = 0;
    const FarPtr environ_array = vm_read32(rt_dgroup(kRtEnvironOffset));
    if (name != 0 && vm_read8(name) != 0 && environ_array != 0) {
      uint16_t length = 0;
      while (vm_read8(vm_far_add(name, length)) != 0 && length != 0xFFFF) ++length;
      // One pass over the array's segment at most: an array without its terminating entry ends
      // the search where the 16-bit code would have wrapped round for ever.
      for (uint32_t i = 0; i < 0x4000; ++i) {
        const FarPtr entry = vm_read32(vm_far_add(environ_array, 4 * i));
        if (entry == 0) break;
        const uint32_t first = vm_read8(entry);
        // An empty string ends the search just as a null entry does.
        if (first == 0) break;
        if (first != vm_read8(name)) continue;
        FarPtr a = entry, b = name;
        uint16_t count = length;
        // The equals sign must follow the matched bytes directly: PATH finds PATH=C:\DOS but not
        // PATHEXT=.COM. The compare is case-sensitive.
        if (vm_repe_cmpsb(a, b, count) && vm_read8(vm_far_add(entry, length)) == '=') {
          // The result points into the environment string itself, just past the equals sign, so it
          // is not a copy the caller may free.
          result = vm_far_add(entry, length + 1u);
          break;
        }
      }
    }
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t rt_call_getenv(uint32_t ret, FarPtr name) { return rt_call_caller_pops(getenv, ret, name); }

}  // namespace rt16
