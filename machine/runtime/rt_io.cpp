// The runtime's handle layer over the emulated INT 21h. Every failure is reported through
// __IOerror; text mode drops the CR of CR LF pairs on input, stops at Ctrl-Z until the next
// seek, and writes a CR before every LF through a 128-byte chunk in the writer's frame.
#include "machine/runtime/rt_io.h"

#include <cstring>

#include "machine/runtime/rt_call.h"
#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

namespace rt16 {

namespace {
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;

constexpr uint32_t kTextChunkBytes = 128;  // a chunk is written once it holds this many or more
constexpr uint16_t kWriteChunkLocal = 130; // __write's frame buffer (an LF can push it to 129)
constexpr uint16_t kReadByteLocal = 2;     // read's one-byte local for the byte after a final CR

// The limit is read again for each check, so a change the program makes in DGROUP counts at once.
uint16_t nfile() { return rt_dgroup_word(kRtNfileOffset); }

// The 16-bit code indexes _openfd with any handle; here only the table's own 20 words are ever
// read or written, so a stray handle cannot reach _fmode and the data after it.
void set_openfd(uint32_t handle, uint32_t flags) {
  if (handle < kRtHandleCount) vm_write16(rt_dgroup(kRtOpenfdOffset + 2 * handle), flags);
}

// A non-zero result means that DOS refused the call and left its error code in AX. ds is the
// segment of the pointer in DX, for functions that take one.
int32_t dos(uint16_t ax, uint16_t ds) {
  vm_regs.ax = ax;
  return vm_int21(ds);
}

// isatty as the 16-bit code does it inline: IOCTL 0, carry not examined.
uint16_t device_bit(uint16_t handle) {
  // The call overwrites AX, BX and DX, so callers load their own registers after it. The answer is
  // 0x80 for a character device and 0 otherwise.
  vm_regs.bx = handle;
  dos(0x4400, vm_regs.ds);
  return vm_regs.dx & 0x80u;
}

// Must follow the failed DOS call directly, while AX still holds its error code. The result is
// __IOerror's 0xFFFF, which callers pass on as their own.
uint32_t error_from_ax(uint32_t from) { return rt_call_IOerror(from, vm_regs.ax); }

// A raw read or write: the refusal by the flag word, the console hook, DOS 3Fh or 40h.
uint32_t raw_transfer(const FunctionRecord* record, uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count,
                      bool writing) {
  const uint16_t bp = fr_enter(record, ret);
  uint32_t result;
  // A handle opened for the other direction only is refused with code 5, access denied, before DOS
  // is asked.
  if (rt_openfd(handle) & (writing ? kRtFdReadOnly : kRtFdWriteOnly)) {
    result = rt_call_IOerror(record->address, 5);
  } else {
    // A hook counts only for character devices; a disk file goes to DOS even when one is
    // installed. If both conditions hold, the program stops.
    const uint32_t hook = vm_read32(rt_dgroup(writing ? kRtWriteBufFPtrOffset : kRtReadBufFPtrOffset));
    if (hook != 0 && device_bit(handle) != 0)
      vm_fault(kVmFaultBadCall, hook, writing ? kRtWriteHookMessage : kRtReadHookMessage);
    vm_regs.bx = handle;
    vm_regs.cx = count;
    vm_regs.dx = vm_off(buffer);
    if (dos(writing ? 0x4000 : 0x3F00, vm_sel(buffer))) {
      result = error_from_ax(record->address);
    } else {
      result = vm_regs.ax;
      // Only a write that DOS accepted marks the handle as changed.
      if (writing) set_openfd(handle, rt_openfd(handle) | kRtFdChanged);
    }
  }
  rt_set_ax(result);
  fr_leave(record, bp);
  return result & 0xFFFFu;
}

// Text-mode input pass over the n bytes just read, in place from the start of the buffer.
// Returns the bytes kept; a Ctrl-Z sets *stop_at to its index.
uint32_t compact_text(uint8_t* p, uint32_t n, uint32_t* stop_at) {
  // kept never runs ahead of i, so compacting in place does not overwrite a byte still to be read.
  // The four bytes A, CR, LF, B become A, LF, B with a result of 3.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    if (c == kCtrlZ) {
      *stop_at = i;
      return kept;
    }
    // Each CR before the last position is dropped, whatever byte follows it.
    if (c == kCr && i + 1 < n) continue;
    p[kept++] = c;  // a final CR stays for now: the caller replaces it by the next byte
  }
  return kept;
}

uint8_t g_text_scratch[0x10000];  // text-mode reads whose buffer wraps at the segment's end
}  // namespace

// A handle outside the table reads as 0, so no flag is set for it: not text, not at end of file,
// not restricted to one direction.
uint16_t rt_openfd(uint32_t handle) {
  return handle < kRtHandleCount ? rt_dgroup_word(kRtOpenfdOffset + 2 * handle) : 0;
}

uint32_t __IOerror(uint32_t ret, uint16_t code) {
  const uint16_t bp = fr_enter(VM_FN(__IOerror), ret);
  const int16_t c = static_cast<int16_t>(code);
  // Negative codes down to -48 are errno values given directly: 0xFFFE stores errno 2 and sets
  // _doserrno to 0xFFFF, as no DOS error is behind it.
  if (c < 0 && -c <= 48) {
    vm_write16(rt_dgroup(kRtErrnoOffset), static_cast<uint16_t>(-c));
    vm_write16(rt_dgroup(kRtDoserrnoOffset), 0xFFFF);
  } else {
    // Any other code is a DOS error. Those outside 0 to 88 are treated as 87, which keeps the
    // table lookup below in range.
    const uint16_t k = (c < 0 || c > 88) ? 87 : static_cast<uint16_t>(c);
    vm_write16(rt_dgroup(kRtDoserrnoOffset), k);
    // The table entries are signed bytes, so they are sign-extended before errno is stored as a
    // word.
    const int8_t sv = static_cast<int8_t>(vm_read8(rt_dgroup(kRtDosErrorToSvOffset + k)));
    vm_write16(rt_dgroup(kRtErrnoOffset), static_cast<uint16_t>(static_cast<int16_t>(sv)));
  }
  // AX is always 0xFFFF here, so a caller can return this result as its own failure value.
  rt_set_ax(0xFFFF);
  fr_leave(VM_FN(__IOerror), bp);
  return 0xFFFF;
}

uint32_t __DOScreate(uint32_t ret, uint16_t attribute, FarPtr path) {
  return fr_framed(VM_FN(__DOScreate), ret, [&](uint16_t) {
    vm_regs.cx = attribute;
    vm_regs.dx = vm_off(path);
    const uint32_t result = dos(0x3C00, vm_sel(path)) ? error_from_ax(VM_FN(__DOScreate)->address) : vm_regs.ax;
    rt_set_ax(result);
    return result;
  });
}

uint32_t __DOStruncate(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(__DOStruncate), ret, [&](uint16_t) {
    // A DOS write of zero bytes cuts the file off at the current position, so the position has to
    // be where the file should end.
    vm_regs.bx = handle;
    vm_regs.cx = 0;
    vm_regs.dx = 0;
    dos(0x4000, vm_regs.ds);
    const uint32_t result = vm_regs.ax;
    return result;
  });
}

uint32_t isatty(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(isatty), ret, [&](uint16_t) {
    const uint32_t result = rt_set_ax(device_bit(handle));
    return result;
  });
}

uint32_t lseek(uint32_t ret, uint16_t handle, uint32_t offset, uint16_t whence) {
  return fr_framed(VM_FN(lseek), ret, [&](uint16_t) {
    // The end-of-file mark is cleared before DOS is called, so even a refused seek lets the next
    // read go to DOS again.
    set_openfd(handle, rt_openfd(handle) & ~kRtFdEof);
    vm_regs.bx = handle;
    vm_regs.cx = static_cast<uint16_t>(offset >> 16);
    vm_regs.dx = static_cast<uint16_t>(offset);
    uint32_t result;
    // Only the low byte of whence reaches DOS, as the subfunction in AL: 0 from the start, 1 from
    // the current position, 2 from the end.
    if (dos(static_cast<uint16_t>(0x4200u | (whence & 0xFFu)), vm_regs.ds)) {
      error_from_ax(VM_FN(lseek)->address);
      vm_regs.ax = 0xFFFF;
      // The result is 32 bits wide, so DX must hold 0xFFFF as well for DX:AX to read as -1.
      vm_regs.dx = 0xFFFF;  // the sign of AX
      result = 0xFFFFFFFFu;
    } else {
      result = static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax;
    }
    return result;
  });
}

// Delivers the bytes as DOS gives them; the CR and Ctrl-Z handling is left to read, which calls
// this.
uint32_t _read(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  return raw_transfer(VM_FN(_read), ret, handle, buffer, count, false);
}

uint32_t _write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  return raw_transfer(VM_FN(_write), ret, handle, buffer, count, true);
}

uint32_t unlink(uint32_t ret, FarPtr path) {
  return fr_framed(VM_FN(unlink), ret, [&](uint16_t) {
    // DOS gives no value back for a deletion, so AX is set to 0 on success.
    vm_regs.dx = vm_off(path);
    const uint32_t result = dos(0x4100, vm_sel(path)) ? error_from_ax(VM_FN(unlink)->address) : rt_set_ax(0);
    return result;
  });
}

uint32_t _chmod(uint32_t ret, FarPtr path, uint16_t function, uint16_t attribute) {
  return fr_framed(VM_FN(_chmod), ret, [&](uint16_t) {
    vm_regs.cx = attribute;
    vm_regs.dx = vm_off(path);
    uint32_t result;
    if (dos(static_cast<uint16_t>(0x4300u | (function & 0xFFu)), vm_sel(path))) {
      result = error_from_ax(VM_FN(_chmod)->address);
    } else {
      // DOS returns the attribute in CX, while callers expect it in AX, so the two registers are
      // exchanged. Function 0 reads the attribute and function 1 sets it.
      const uint16_t ax = vm_regs.ax;
      vm_regs.ax = vm_regs.cx;
      vm_regs.cx = ax;
      result = vm_regs.ax;
    }
    return result;
  });
}

uint32_t _close(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(_close), ret, [&](uint16_t) {
    vm_regs.bx = handle;
    uint32_t result;
    if (dos(0x3E00, vm_regs.ds)) {
      result = error_from_ax(VM_FN(_close)->address);
    } else {
      // Here the flag word is cleared only after DOS has closed the handle. On a refusal it stays
      // as it was.
      set_openfd(handle, 0);
      result = rt_set_ax(0);
    }
    return result;
  });
}

uint32_t close(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(close), ret, [&](uint16_t) {
    uint32_t result;
    // Code 6 is the DOS error for an invalid handle. It is reported without asking DOS.
    if (handle >= nfile()) {
      result = rt_call_IOerror(VM_FROM(close), 6);
    } else {
      // The flags are dropped before _close runs, so this word is 0 even if DOS then refuses to
      // close the handle.
      set_openfd(handle, 0);
      result = rt_call_caller_pops(_close, VM_FROM(close), handle);
    }
    rt_set_ax(result);
    return result;
  });
}

uint32_t eof(uint32_t ret, uint16_t handle) {
  const uint16_t bp = fr_enter(VM_FN(eof), ret);
  uint32_t result;
  if (handle >= nfile()) {
    result = rt_call_IOerror(VM_FROM(eof), 6);
  } else if (rt_openfd(handle) & kRtFdEof) {
    // An earlier text read met Ctrl-Z, so the file counts as ended even if bytes follow it on
    // disk.
    result = 1;
  } else {
    vm_regs.bx = handle;
    if (dos(0x4400, vm_regs.ds)) {
      result = error_from_ax(VM_FROM(eof));
    } else if (vm_regs.dx & 0x80u) {
      // A character device has no length to compare with, so it is never at its end.
      result = 0;
    } else {
      // Position, end, position again: three seeks, any of which may fail.
      uint32_t at = 0, end = 0;
      // This value stands for a failed seek. A completed comparison gives 0 or 1, so it cannot be
      // mistaken for an answer.
      result = 0xFFFFFFFFu;
      vm_regs.bx = handle;
      vm_regs.cx = 0;
      vm_regs.dx = 0;
      if (!dos(0x4201, vm_regs.ds)) {
        at = static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax;
        vm_regs.bx = handle;
        vm_regs.cx = 0;
        vm_regs.dx = 0;
        if (!dos(0x4202, vm_regs.ds)) {
          end = static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax;
          vm_regs.bx = handle;
          vm_regs.cx = static_cast<uint16_t>(at >> 16);
          vm_regs.dx = static_cast<uint16_t>(at);
          // The position is restored before the answer is given. At 100 of 100 bytes the result is
          // 1, at 99 it is 0, and a position past the end also counts as the end.
          if (!dos(0x4200, vm_regs.ds)) result = at >= end ? 1 : 0;
        }
      }
      // Nothing has run since the seek that failed, so AX still holds its DOS error code.
      if (result == 0xFFFFFFFFu) result = error_from_ax(VM_FROM(eof));
    }
  }
  rt_set_ax(result);
  fr_leave(VM_FN(eof), bp);
  return result & 0xFFFFu;
}

uint32_t ioctl(uint32_t ret, uint16_t handle, uint16_t function, uint32_t argdx, uint16_t argcx) {
  return fr_framed(VM_FN(ioctl), ret, [&](uint16_t) {
    // The functions listed here take no pointer in argdx. For all others its high word is a
    // selector that has to go into DS.
    const bool pointer = !(function == 0 || (function >= 6 && function <= 10) || function == 14 || function == 15);
    uint16_t ds = vm_regs.ds;
    uint32_t result;
    // In protected mode a pointer with an invalid selector is refused with code 19 before it is
    // loaded as DS for the DOS call.
    if (pointer && rt_dgroup_word(kRtProtectedModeFlagOffset) != 0 && !vm_selector_valid(argdx >> 16)) {
      result = rt_call_IOerror(VM_FN(ioctl)->address, 19);
    } else {
      if (pointer) ds = static_cast<uint16_t>(argdx >> 16);
      vm_regs.bx = handle;
      vm_regs.cx = argcx;
      vm_regs.dx = static_cast<uint16_t>(argdx);
      dos(static_cast<uint16_t>(0x4400u | (function & 0xFFu)), ds);
      // Function 0 delivers the device information word in DX; the other functions are answered
      // from AX.
      result = function == 0 ? vm_regs.dx : vm_regs.ax;
    }
    rt_set_ax(result);
    return result;
  });
}

uint32_t _open(uint32_t ret, FarPtr path, uint16_t oflag) {
  return fr_framed(VM_FN(_open), ret, [&](uint16_t) {
    // Turns the flag bits into the DOS access code: 0x0002 gives 1, read and write are told apart
    // by DOS as 0 for reading, 1 for writing and 2 for both, so 0x0004 gives 2 and neither bit
    // gives 0.
    const uint16_t access = (oflag & 0x0002u) ? 1 : (oflag & 0x0004u) ? 2 : 0;
    vm_regs.dx = vm_off(path);
    uint32_t result;
    if (dos(static_cast<uint16_t>(0x3D00u | access | (oflag & kRtFdSharing)), vm_sel(path))) {
      result = error_from_ax(VM_FN(_open)->address);
    } else {
      result = vm_regs.ax;
      // A handle from _open is always marked binary. When open is the caller, it replaces this
      // word with its own flags afterwards.
      set_openfd(result, (oflag & 0x38FFu) | kRtFdBinary);
    }
    rt_set_ax(result);
    return result;
  });
}

uint32_t open(uint32_t ret, FarPtr path, uint16_t oflag, uint16_t pmode) {
  const uint16_t bp = fr_enter(VM_FN(open), ret);
  // A value below 0x4000 has neither of the two top bits that choose text or binary mode, so the
  // default comes from _fmode.
  if (oflag < 0x4000) oflag = static_cast<uint16_t>(oflag | (rt_dgroup_word(kRtFmodeOffset) & 0xC000u));
  // 0xFFFF means the attribute could not be read, with the reason left in _doserrno for the
  // creation branch below. Otherwise bit 0 says whether the file is read-only.
  uint16_t attribute = static_cast<uint16_t>(rt_call_caller_pops(_chmod, VM_FROM(open), path, 0, 0));
  uint32_t result = 0;
  bool failed = false;
  bool created = false;  // made by __DOScreate and ready for its flag word
  int32_t handle = -1;

  if (oflag & kRtOpenCreate) {
    pmode = static_cast<uint16_t>(pmode & rt_dgroup_word(kRtNotUmaskOffset));
    // Code 1 also lands in _doserrno, so for a missing file the comparison with 2 below fails and
    // open returns an error. A file that already exists is not held back by this.
    if (!(pmode & (kRtPermWrite | kRtPermRead))) rt_call_IOerror(VM_FROM(open), 1);
    if (attribute == 0xFFFF) {
      const uint16_t doserrno = rt_dgroup_word(kRtDoserrnoOffset);
      // Only code 2, file not found, leads to creation. Any other reason, such as a missing
      // directory, is reported as it is.
      if (doserrno != 2) {
        result = rt_call_IOerror(VM_FROM(open), doserrno);
        failed = true;
      } else {
        // Attribute 1 is the DOS read-only mark, used when the permissions left after the mask
        // include no writing.
        attribute = (pmode & kRtPermWrite) ? 0 : 1;
        // Without sharing bits the handle from creation is used as it is. Creation cannot take a
        // sharing mode, so otherwise the file is created with attribute 0, closed, and opened
        // again by _open with the wanted mode.
        if ((oflag & kRtFdSharing) == 0) {
          result = rt_call_callee_pops(__DOScreate, VM_FROM(open), attribute, path);
          if (static_cast<int16_t>(result) < 0) failed = true;
          else handle = static_cast<int32_t>(result), created = true;
        } else {
          result = rt_call_callee_pops(__DOScreate, VM_FROM(open), 0, path);
          if (static_cast<int16_t>(result) < 0) failed = true;
          else rt_call_caller_pops(_close, VM_FROM(open), static_cast<uint16_t>(result));
        }
      }
    } else if (oflag & kRtOpenExclusive) {
      // Code 80 means the file exists, which an exclusive creation does not accept.
      result = rt_call_IOerror(VM_FROM(open), 80);
      failed = true;
    }
  }

  if (!failed && !created) {
    result = rt_call_caller_pops(_open, VM_FROM(open), path, oflag);
    if (static_cast<int16_t>(result) < 0) {
      failed = true;
    } else {
      handle = static_cast<int32_t>(result);
      const uint16_t info =
          static_cast<uint16_t>(rt_call_caller_pops(ioctl, VM_FROM(open), static_cast<uint16_t>(handle), 0, 0, 0));
      if (info & 0x80u) {
        oflag |= kRtFdDevice;
        // A device opened in binary mode is switched to raw mode by setting bit 0x20 of its
        // information word. The high byte is cleared because DOS expects DH to be 0 when the word
        // is set.
        if (oflag & kRtFdBinary)
          rt_call_caller_pops(ioctl, VM_FROM(open), static_cast<uint16_t>(handle), 1, (info & 0x00FFu) | 0x20u, 0);
      } else if (oflag & kRtOpenTruncate) {
        vm_regs.bx = static_cast<uint16_t>(handle);  // __DOStruncate inline
        vm_regs.cx = 0;
        vm_regs.dx = 0;
        dos(0x4000, vm_regs.ds);
      }
      // A file created for sharing got attribute 0 so that _open could open it for writing. The
      // read-only mark is added now that the handle exists.
      if ((attribute & 1) && (oflag & kRtOpenCreate) && (oflag & kRtFdSharing))
        rt_call_caller_pops(_chmod, VM_FROM(open), path, 1, 1);
    }
  }

  if (!failed) {
    // Replaces the word _open may have stored. The bits in 0x0700 are dropped, creating or
    // truncating counts as a change, and kRtFdWritable follows from the read-only bit of the
    // attribute.
    const uint16_t flags = static_cast<uint16_t>((oflag & 0xF8FFu) |
                                                 ((oflag & (kRtOpenCreate | kRtOpenTruncate)) ? kRtFdChanged : 0) |
                                                 ((attribute & 1) ? 0 : kRtFdWritable));
    set_openfd(static_cast<uint32_t>(handle), flags);
    result = static_cast<uint32_t>(handle);
  }
  rt_set_ax(result);
  fr_leave(VM_FN(open), bp);
  return result & 0xFFFFu;
}

uint32_t read(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  const uint16_t bp = fr_enter(VM_FN(read), ret);
  uint32_t result;
  if (handle >= nfile()) {
    result = rt_call_IOerror(VM_FROM(read), 6);
  } else if (count == 0 || count == 0xFFFF || (rt_openfd(handle) & kRtFdEof)) {
    // After a Ctrl-Z each read gives 0 until lseek clears the mark. A count of 0xFFFF is answered
    // with 0 too, since that value is the failure result.
    result = 0;
  } else {
    result = rt_call_caller_pops(_read, VM_FROM(read), handle, buffer, count);
    if (result != 0 && result != 0xFFFF && (rt_openfd(handle) & kRtFdText)) {
      const uint32_t n = result;
      // A buffer that wraps at the segment's end has no single host range. Its bytes are then
      // compacted in the scratch array, which holds a full 64 KiB, and only the kept ones are
      // copied back.
      uint8_t* host = vm_try_host(buffer, n);
      uint8_t* p = host ? host : g_text_scratch;
      if (!host) vm_read_bytes(buffer, p, n);
      uint32_t stop_at = n;
      // Without a Ctrl-Z the last byte read is always kept, so kept is at least 1 and p[kept - 1]
      // below is valid.
      uint32_t kept = compact_text(p, n, &stop_at);
      if (!host) vm_write_bytes(buffer, p, kept);
      if (stop_at < n) {
        // Moves back so that the next read would start at the Ctrl-Z itself: with 10 bytes read
        // and Ctrl-Z at index 4, the seek is -6 from the current position.
        rt_call_lseek(VM_FROM(read), handle, static_cast<uint32_t>(-static_cast<int32_t>(n - stop_at)), 1);
        // Has to come after the seek, because lseek clears this very flag.
        set_openfd(handle, rt_openfd(handle) | kRtFdEof);
      } else if (p[kept - 1] == kCr) {
        // The chunk ended on a CR: the byte after it takes its place. Should nothing follow,
        // the local still holds the CR, so a file ending in a lone CR keeps it.
        const FarPtr local = vm_stack_ptr(static_cast<uint16_t>(bp - kReadByteLocal));
        vm_write8(local, kCr);
        rt_call_caller_pops(_read, VM_FROM(read), handle, local, 1);
        // If the file holds A, B, CR, LF and 3 bytes are asked for, the LF read here replaces the
        // CR and the caller gets A, B, LF. The write goes to the far buffer, since p may be the
        // scratch copy.
        vm_write8(vm_far_add(buffer, kept - 1), vm_read8(local));
      }
      result = kept;
    }
  }
  rt_set_ax(result);
  fr_leave(VM_FN(read), bp);
  return result & 0xFFFFu;
}

uint32_t __write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  const uint16_t bp = fr_enter(VM_FN(__write), ret);
  uint32_t result;
  if (handle >= nfile()) {
    result = rt_call_IOerror(VM_FROM(__write), 6);
  } else if (count == 0 || count == 0xFFFF) {
    result = 0;
  } else {
    // The seek to the end is made for each call, so appended data goes to the end even if the
    // position was moved in between.
    if (rt_openfd(handle) & kRtFdAppend) rt_call_lseek(VM_FROM(__write), handle, 0, 2);
    if (!(rt_openfd(handle) & kRtFdText)) {
      result = rt_call_caller_pops(_write, VM_FROM(__write), handle, buffer, count);
    } else {
      set_openfd(handle, rt_openfd(handle) & ~kRtFdEof);
      // _write needs a far address in 16-bit memory, so the chunk is gathered in a host array and
      // copied into the frame before each write.
      const FarPtr chunk_at = vm_stack_ptr(static_cast<uint16_t>(bp - kWriteChunkLocal));
      uint8_t chunk[kWriteChunkLocal];
      uint32_t filled = 0;
      uint32_t taken = 0;
      // On full success the result is the number of source bytes; the CRs added on the way are not
      // counted.
      result = count;
      // Writes the chunk; false when writing stops, with the result set.
      auto flush = [&]() {
        vm_write_bytes(chunk_at, chunk, filled);
        const uint32_t w =
            rt_call_caller_pops(_write, VM_FROM(__write), handle, chunk_at, static_cast<uint16_t>(filled));
        if (w == 0xFFFF) {
          result = 0xFFFF;
          return false;
        }
        if (w < filled) {
          // The bytes of the chunk that were not written are taken off the source bytes consumed
          // so far: with 100 plain bytes taken and 60 of them written, the result is 100 + 60 -
          // 100 = 60.
          result = (taken + w - filled) & 0xFFFFu;
          return false;
        }
        filled = 0;
        return true;
      };
      bool going = true;
      while (going && taken < count) {
        const uint8_t c = static_cast<uint8_t>(vm_read8(vm_far_add(buffer, taken)));
        ++taken;
        if (c == kLf) chunk[filled++] = kCr;
        chunk[filled++] = c;
        // At most 127 bytes are waiting when a character is taken, so an LF with its CR brings the
        // chunk to 129 at the most, which still fits.
        if (filled >= kTextChunkBytes) going = flush();
      }
      // Writes what is left below the 128-byte mark. The return value is not needed, because flush
      // has already stored the result if it failed.
      if (going && filled > 0) flush();
    }
  }
  rt_set_ax(result);
  fr_leave(VM_FN(__write), bp);
  return result & 0xFFFFu;
}

uint32_t write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  // No frame of its own is entered, so the call appears under __write's record with the caller's
  // return address.
  return __write(ret, handle, buffer, count);
}

uint32_t _readEntry(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  return read(ret, handle, buffer, count);
}

// ---- calls from other runtime functions ---------------------------------------------------

uint32_t rt_call_IOerror(uint32_t ret, uint16_t code) { return rt_call_callee_pops(__IOerror, ret, code); }
uint32_t rt_call_isatty(uint32_t ret, uint16_t handle) { return rt_call_caller_pops(isatty, ret, handle); }
// Passes on the full 32-bit position, so failure is 0xFFFFFFFF here and not 0xFFFF as with the
// other calls.
uint32_t rt_call_lseek(uint32_t ret, uint16_t handle, uint32_t offset, uint16_t whence) {
  return rt_call_caller_pops(lseek, ret, handle, offset, whence);
}
uint32_t rt_call_read(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  return rt_call_caller_pops(read, ret, handle, buffer, count);
}
uint32_t rt_call_write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count) {
  return rt_call_caller_pops(__write, ret, handle, buffer, count);
}
uint32_t rt_call_unlink(uint32_t ret, FarPtr path) { return rt_call_caller_pops(unlink, ret, path); }
uint32_t rt_call_close(uint32_t ret, uint16_t handle) { return rt_call_caller_pops(close, ret, handle); }
uint32_t rt_call_eof(uint32_t ret, uint16_t handle) { return rt_call_caller_pops(eof, ret, handle); }
uint32_t rt_call_open(uint32_t ret, FarPtr path, uint16_t oflag, uint16_t pmode) {
  return rt_call_caller_pops(open, ret, path, oflag, pmode);
}

}  // namespace rt16
