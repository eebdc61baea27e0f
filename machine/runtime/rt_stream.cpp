// The runtime's buffered streams over the handle layer. The FILE records live in DGROUP where
// game code reads them too, so every field is read and written there; the loops over the table
// stop at its 20 records whatever _nfile says.
#include "machine/runtime/rt_stream.h"

#include <cstring>

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_heap.h"
#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_startup.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

namespace rt16 {

namespace {
// Passed with a null buffer by both _setupio and __openfp, so setvbuf takes a block of this size
// from the heap unless the type is 2.
constexpr uint16_t kDefaultBufferBytes = 512;
constexpr uint8_t kStreamCr = 0x0D;
constexpr uint8_t kStreamLf = 0x0A;
constexpr uint16_t kOpenfpPmodeLocal = 2;  // __openfp's frame: pmode at BP - 2, oflag at BP - 4
constexpr uint16_t kOpenfpOflagLocal = 4;


// The records the loops visit: _nfile of them, never past the table.
uint32_t stream_count() {
  const uint32_t n = rt_dgroup_word(kRtNfileOffset);
  return n < kRtHandleCount ? n : kRtHandleCount;
}

FarPtr at(FarPtr s, uint16_t field) { return vm_far_add(s, field); }
// The sign tells the direction. Above zero it counts unread input; below zero output is pending
// and bsize + level + 1 bytes wait. With bsize 512, a level of -413 means 100 bytes, and -513
// means an empty output buffer.
int16_t level(FarPtr s) { return static_cast<int16_t>(vm_read16(at(s, kRtFileLevel))); }
void set_level(FarPtr s, int32_t v) { vm_write16(at(s, kRtFileLevel), static_cast<uint32_t>(v)); }
uint16_t flags(FarPtr s) { return static_cast<uint16_t>(vm_read16(at(s, kRtFileFlags))); }
void set_flags(FarPtr s, uint32_t v) { vm_write16(at(s, kRtFileFlags), v); }
int16_t fd(FarPtr s) { return static_cast<int8_t>(vm_read8(at(s, kRtFileFd))); }  // widened as the code does
// Storing 0xFF frees the record, since fd() reads it back as -1 and __getfp takes a negative
// handle as free.
void set_fd(FarPtr s, uint32_t v) { vm_write8(at(s, kRtFileFd), v); }
int16_t bsize(FarPtr s) { return static_cast<int16_t>(vm_read16(at(s, kRtFileBsize))); }
FarPtr buffer(FarPtr s) { return vm_read32(at(s, kRtFileBuffer)); }
FarPtr curp(FarPtr s) { return vm_read32(at(s, kRtFileCurp)); }
void set_curp(FarPtr s, FarPtr p) { vm_write32(at(s, kRtFileCurp), p); }
// This address lies inside the record itself, so curp equal to it marks a stream that setvbuf left
// without a buffer.
FarPtr hold(FarPtr s) { return at(s, kRtFileHold); }
// Compares the offset part only. fclose leaves the token in place, so a closed record still passes
// and can be opened again.
bool token_ok(FarPtr s) { return vm_read16(at(s, kRtFileToken)) == vm_off(s); }

// The calls made most often between the stream functions.
uint32_t call_fflush(uint32_t ret, FarPtr s) { return rt_call_caller_pops(fflush, ret, s); }
uint32_t call_fclose(uint32_t ret, FarPtr s) { return rt_call_caller_pops(fclose, ret, s); }
// __bufferedByteCount's count, sign-extended for the 32-bit position arithmetic.
uint32_t buffered_bytes(uint32_t ret, FarPtr s) {
  return static_cast<uint32_t>(static_cast<int16_t>(rt_call_callee_pops(__bufferedByteCount, ret, s)));
}

// The bytes of the buffer that __bufferedByteCount looks at, LFs counted unless binary.
uint32_t count_lfs(FarPtr from, uint32_t n) {
  uint32_t lfs = 0;
  // Scans host memory directly when the whole range maps to it; otherwise each byte goes through
  // its far address.
  if (const uint8_t* p = vm_try_host(from, n)) {
    for (uint32_t i = 0; i < n; ++i) lfs += p[i] == kStreamLf;
  } else {
    for (uint32_t i = 0; i < n; ++i) lfs += vm_read8(vm_far_add(from, i)) == kStreamLf;
  }
  return lfs;
}
}  // namespace

uint32_t _setupio(uint32_t ret) {
  return fr_framed(VM_FN(_setupio), ret, [&](uint16_t) {
    // Records below 5 are skipped here, so their handles and tokens must already be in place;
    // setvbuf below refuses records 0 and 1 without a valid token.
    for (uint32_t h = 5; h < stream_count(); ++h) {
      vm_write16(rt_dgroup(kRtOpenfdOffset + 2 * h), 0);
      set_fd(rt_stream(h), 0xFF);
      vm_write16(at(rt_stream(h), kRtFileToken), vm_off(rt_stream(h)));
    }
    for (uint32_t i = 0; i < 2; ++i) {
      const FarPtr s = rt_stream(i);
      // The terminal flag is only ever cleared here, so it must already be set for a stream that
      // is a terminal.
      if (rt_call_isatty(VM_FROM(_setupio), static_cast<uint16_t>(fd(s))) == 0) set_flags(s, flags(s) & ~kRtStTerminal);
      const bool terminal = (flags(s) & kRtStTerminal) != 0;
      // In setvbuf's terms, terminal input becomes line buffered (1), terminal output unbuffered
      // (2), and a redirected stream of either kind fully buffered (0).
      const uint16_t type = terminal ? static_cast<uint16_t>(i == 0 ? 1 : 2) : 0;
      rt_call_caller_pops(setvbuf, VM_FROM(_setupio), s, 0, type, kDefaultBufferBytes);
    }
  });
}

// Returns the stream flags, or 0 for a mode that does not start with r, w or a. In that case
// neither output is written, so the caller must test the result before reading them.
uint32_t __getOpenMode(uint32_t ret, FarPtr pmode_out, FarPtr oflag_out, FarPtr mode) {
  return fr_framed(VM_FN(__getOpenMode), ret, [&](uint16_t) {
    uint16_t oflag = 0, stream_flags = 0, pmode = 0;
    uint32_t result = 0;
    switch (vm_read8(mode)) {
      case 'r': oflag = 0x0001, stream_flags = kRtStRead, pmode = 0; break;
      case 'w': oflag = 0x0302, stream_flags = kRtStWrite, pmode = kRtPermWrite; break;
      case 'a': oflag = 0x0902, stream_flags = kRtStWrite, pmode = kRtPermWrite; break;
      default: stream_flags = 0; break;
    }
    if (stream_flags != 0) {
      uint8_t c = static_cast<uint8_t>(vm_read8(vm_far_add(mode, 1)));
      bool update = false;
      // The plus sign may come before or after the t or b. "r+b" moves c on to the third
      // character, while "rb+" keeps c at b and only notes the update. Nothing past the third
      // character is read.
      if (c == '+') {
        c = static_cast<uint8_t>(vm_read8(vm_far_add(mode, 2)));
        update = true;
      } else if ((c == 't' || c == 'b') && vm_read8(vm_far_add(mode, 2)) == '+') {
        update = true;
      }
      if (update) {
        stream_flags = kRtStRead | kRtStWrite;
        pmode = kRtPermWrite | kRtPermRead;
        // Replaces the low two access bits and keeps the rest: "w+" turns 0x0302 into 0x0304, and
        // "a+" turns 0x0902 into 0x0904.
        oflag = static_cast<uint16_t>((oflag & ~3u) | 0x0004u);
      }
      if (c == 't') {
        oflag |= kRtFdText;
      } else if (c == 'b') {
        oflag |= kRtFdBinary;
        stream_flags |= kRtStBinary;
      } else {
        // With neither t nor b given, the top two bits of the _fmode word decide, and the stream
        // flag has to follow them because the position arithmetic reads only the stream flag.
        oflag = static_cast<uint16_t>(oflag | (rt_dgroup_word(kRtFmodeOffset) & 0xC000u));
        if (oflag & kRtFdBinary) stream_flags |= kRtStBinary;
      }
      // Any valid mode installs _xfclose as an exit hook, even if the open itself fails later.
      vm_write32(rt_dgroup(kRtExitFopenOffset), kRtXfcloseEntry);
      vm_write16(oflag_out, oflag);
      vm_write16(pmode_out, pmode);
      result = stream_flags;
    }
    rt_set_ax(result);
    return result;
  });
}

// Finds the first record with a negative handle, or returns 0 when none is free. The record is not
// reserved: it stays free until __openfp stores a handle in it.
uint32_t __getfp(uint32_t ret) {
  return fr_framed(VM_FN(__getfp), ret, [&](uint16_t) {
    FarPtr result = 0;
    for (uint32_t i = 0; i < stream_count() && result == 0; ++i)
      if (fd(rt_stream(i)) < 0) result = rt_stream(i);
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t fopen(uint32_t ret, FarPtr name, FarPtr mode) {
  return fr_framed(VM_FN(fopen), ret, [&](uint16_t) {
    const FarPtr s = __getfp(VM_FROM(fopen));
    const FarPtr result = s == 0 ? 0 : rt_call_callee_pops(__openfp, VM_FROM(fopen), 0, mode, name, s);
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t __openfp(uint32_t ret, uint16_t share, FarPtr mode, FarPtr name, FarPtr s) {
  return fr_framed(VM_FN(__openfp), ret, [&](uint16_t bp) {
    // Both outputs live in the emulated frame because __getOpenMode writes them through far
    // pointers.
    const FarPtr pmode_at = vm_stack_ptr(static_cast<uint16_t>(bp - kOpenfpPmodeLocal));
    const FarPtr oflag_at = vm_stack_ptr(static_cast<uint16_t>(bp - kOpenfpOflagLocal));
    FarPtr result = s;
    const uint16_t mode_flags =
        static_cast<uint16_t>(rt_call_callee_pops(__getOpenMode, VM_FROM(__openfp), pmode_at, oflag_at, mode));
    set_flags(s, mode_flags);
    bool failed = mode_flags == 0;
    // A record that already holds a handle keeps it, and only its flags and buffer are set up.
    if (!failed && fd(s) < 0) {
      const uint16_t oflag = static_cast<uint16_t>(vm_read16(oflag_at) | share);
      const uint32_t h = rt_call_open(VM_FROM(__openfp), name, oflag, static_cast<uint16_t>(vm_read16(pmode_at)));
      set_fd(s, h & 0xFFu);
      // Success is judged on the full 16-bit result, since the record keeps only its low byte.
      failed = static_cast<int16_t>(h) < 0;
    }
    if (failed) {
      // Puts the record back to free, so __getfp can hand it out again and the loops that test the
      // read and write flags skip it.
      set_fd(s, 0xFF);
      set_flags(s, 0);
      result = 0;
    } else {
      if (rt_call_isatty(VM_FROM(__openfp), static_cast<uint16_t>(fd(s))) != 0) set_flags(s, flags(s) | kRtStTerminal);
      const uint16_t type = (flags(s) & kRtStTerminal) ? 1 : 0;
      if (rt_call_caller_pops(setvbuf, VM_FROM(__openfp), s, 0, type, kDefaultBufferBytes) != 0) {
        // The handle is open by now, so a failed buffer allocation has to go through fclose rather
        // than just clearing the record.
        call_fclose(VM_FROM(__openfp), s);
        result = 0;
      } else {
        vm_write16(at(s, kRtFileIstemp), 0);
      }
    }
    rt_set_dx_ax(result);
    return result;
  });
}

// Returns 0, or 0xFFFF for a bad token, a type above 2, a size of 0x8000 or more, or a failed
// allocation. The size limit keeps bsize non-negative when read as a signed word.
uint32_t setvbuf(uint32_t ret, FarPtr s, FarPtr buf, uint16_t type, uint16_t size) {
  return fr_framed(VM_FN(setvbuf), ret, [&](uint16_t) {
    uint32_t result = 0;
    if (!token_ok(s) || type > 2 || static_cast<int16_t>(size) < 0) {
      result = 0xFFFF;
    } else {
      if (rt_dgroup_word(kRtStdoutBufferedOffset) == 0 && s == rt_stream(1)) {
        vm_write16(rt_dgroup(kRtStdoutBufferedOffset), 1);
      } else if (rt_dgroup_word(kRtStdinBufferedOffset) == 0 && s == rt_stream(0)) {
        vm_write16(rt_dgroup(kRtStdinBufferedOffset), 1);
      }
      // Must come before the old buffer is freed: the seek writes out pending output from it, or
      // moves the file position back over input not yet read.
      if (level(s) != 0) rt_call_caller_pops(fseek, VM_FROM(setvbuf), s, 0, 1);
      if (flags(s) & kRtStBufferOwned) rt_call_free(VM_FROM(setvbuf), buffer(s));
      set_flags(s, flags(s) & ~(kRtStBufferOwned | kRtStLineBuffered));
      vm_write16(at(s, kRtFileBsize), 0);
      // From here the record is a consistent unbuffered stream. Type 2, size 0 and a failed
      // allocation all leave it that way, with no pointer to the freed buffer.
      vm_write32(at(s, kRtFileBuffer), hold(s));
      set_curp(s, hold(s));
      if (type != 2 && size != 0) {
        vm_write32(rt_dgroup(kRtExitBufOffset), kRtXfflushEntry);
        if (buf == 0) {
          buf = rt_call_malloc(VM_FROM(setvbuf), size);
          // Only a block allocated here is marked as owned; a buffer supplied by the caller is
          // never freed by setvbuf or fclose.
          if (buf == 0) result = 0xFFFF;
          else set_flags(s, flags(s) | kRtStBufferOwned);
        }
        if (result == 0) {
          vm_write32(at(s, kRtFileBuffer), buf);
          set_curp(s, buf);
          vm_write16(at(s, kRtFileBsize), size);
          if (type == 1) set_flags(s, flags(s) | kRtStLineBuffered);
        }
      }
    }
    rt_set_ax(result);
    return result;
  });
}

uint32_t __flushTermOutputs(uint32_t ret) {
  return fr_framed(VM_FN(__flushTermOutputs), ret, [&](uint16_t) {
    for (uint32_t i = 0; i < kRtHandleCount; ++i) {
      const FarPtr s = rt_stream(i);
      // Both bits are required, so a terminal stream not currently in output is left alone.
      if ((flags(s) & (kRtStOutput | kRtStTerminal)) == (kRtStOutput | kRtStTerminal))
        call_fflush(VM_FROM(__flushTermOutputs), s);
    }
  });
}

// Refills an empty buffer and returns 0, or 0xFFFF at end of file or on error. The caller takes
// the first byte itself through level and curp.
uint32_t _ffill(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(_ffill), ret, [&](uint16_t) {
    // Pending terminal output, such as a prompt, has to appear before the read waits for a key.
    if (flags(s) & kRtStTerminal) __flushTermOutputs(VM_FROM(_ffill));
    set_curp(s, buffer(s));
    const uint32_t n =
        rt_call_read(VM_FROM(_ffill), static_cast<uint16_t>(fd(s)), buffer(s), static_cast<uint16_t>(bsize(s)));
    set_level(s, static_cast<int32_t>(n));
    uint32_t result;
    if (static_cast<int16_t>(n) >= 1) {
      set_flags(s, flags(s) & ~kRtStEof);
      result = 0;
    } else {
      if (n == 0xFFFF) {
        // The failed read stored -1 as the level, which would look like pending output, so it goes
        // back to 0.
        set_level(s, 0);
        set_flags(s, flags(s) | kRtStError);
      } else {
        // End of file also drops the direction, so the stream is no longer held to input.
        set_flags(s, (flags(s) & ~(kRtStInput | kRtStOutput)) | kRtStEof);
      }
      result = 0xFFFF;
    }
    rt_set_ax(result);
    return result;
  });
}

// Returns the byte zero-extended, so a data byte 0xFF comes back as 0x00FF and stays distinct from
// the failure value 0xFFFF. A null stream gives 0xFFFF.
uint32_t fgetc(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(fgetc), ret, [&](uint16_t) {
    uint32_t result = 0xFFFF;
    // The common case, a byte waiting in the buffer, touches the record's first 16 bytes once.
    uint8_t* const record = s != 0 ? vm_try_host(s, kRtFileIstemp) : nullptr;
    // Stays 0 when the record cannot be reached through a host pointer, which sends the call to
    // the loop below; that loop handles every level.
    int16_t waiting = 0;
    if (record != nullptr) std::memcpy(&waiting, record + kRtFileLevel, 2);
    if (waiting > 0) {
      FarPtr p;
      std::memcpy(&p, record + kRtFileCurp, 4);
      result = vm_read8(p);
      const int16_t left = static_cast<int16_t>(waiting - 1);
      const FarPtr next = vm_far_add(p, 1);
      std::memcpy(record + kRtFileLevel, &left, 2);
      std::memcpy(record + kRtFileCurp, &next, 4);
    } else if (s != 0) {
      for (;;) {
        const int16_t lv = level(s);
        if (lv > 0) {
          set_level(s, lv - 1);
          const FarPtr p = curp(s);
          result = vm_read8(p);
          set_curp(s, vm_far_add(p, 1));
          break;
        }
        const uint16_t f = flags(s);
        // Reading is refused while output is pending or the stream is in output, after an earlier
        // error, or without read access. fseek clears the direction and the level, but not the
        // error flag.
        if (lv < 0 || (f & (kRtStError | kRtStOutput)) || !(f & kRtStRead)) {
          set_flags(s, f | kRtStError);
          break;
        }
        set_flags(s, f | kRtStInput);
        if (bsize(s) != 0) {
          if (rt_call_callee_pops(_ffill, VM_FROM(fgetc), s) != 0) break;
          // Goes round again so that the freshly filled buffer is consumed by the branch for a
          // positive level.
          continue;
        }
        // Unbuffered: a byte at a time through the runtime's one-byte buffer.
        const FarPtr byte_at = rt_dgroup(kRtFgetcByteOffset);
        bool done = false;
        while (!done) {
          if (flags(s) & kRtStTerminal) __flushTermOutputs(VM_FROM(fgetc));
          const uint32_t n = rt_call_read(VM_FROM(fgetc), static_cast<uint16_t>(fd(s)), byte_at, 1);
          if (n == 1) {
            const uint8_t c = static_cast<uint8_t>(vm_read8(byte_at));
            // In text mode a CR is dropped and the next byte read in its place, so the bytes A,
            // CR, LF come out as A, LF.
            if (c == kStreamCr && !(flags(s) & kRtStBinary)) continue;
            set_flags(s, flags(s) & ~kRtStEof);
            result = c;
          } else if (n == 0 && rt_call_eof(VM_FROM(fgetc), static_cast<uint16_t>(fd(s))) == 1) {
            set_flags(s, (flags(s) & ~(kRtStInput | kRtStOutput)) | kRtStEof);
          } else {
            set_flags(s, flags(s) | kRtStError);
          }
          done = true;
        }
        break;
      }
    }
    rt_set_ax(result);
    return result;
  });
}

// Gives the size the buffered bytes have in the file: unread input for a positive level, unwritten
// output for a negative one. In text mode each LF stands for CR LF, so 100 bytes with 3 LFs count
// as 103.
uint32_t __bufferedByteCount(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(__bufferedByteCount), ret, [&](uint16_t) {
    const int16_t lv = level(s);
    uint32_t n;
    FarPtr from;
    if (lv < 0) {
      n = static_cast<uint16_t>(bsize(s) + lv + 1);
      // While writing, curp stands just past the last byte stored, so the pending bytes lie behind
      // it.
      from = vm_far_add(curp(s), static_cast<uint32_t>(-static_cast<int32_t>(n)));  // the n bytes before curp
    } else {
      n = static_cast<uint16_t>(lv);
      from = curp(s);
    }
    if (!(flags(s) & kRtStBinary) && n != 0) n += count_lfs(from, n);
    const uint32_t result = rt_set_ax(n);
    return result;
  });
}

// Writes pending output and returns 0, or 0xFFFF for a bad token or a failed write. A null stream
// flushes all open ones and returns 0 whatever they report.
uint32_t fflush(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(fflush), ret, [&](uint16_t) {
    uint32_t result = 0;
    if (s == 0) {
      flushall(VM_FROM(fflush));
    } else if (!token_ok(s)) {
      result = 0xFFFF;
    } else if (level(s) >= 0) {
      const bool unbuffered = curp(s) == hold(s);
      // Unread input is dropped only for line-buffered and unbuffered streams. A fully buffered
      // stream keeps its bytes, which is why fseek still has to account for them afterwards.
      if ((flags(s) & kRtStLineBuffered) || unbuffered) {
        set_level(s, 0);
        if (unbuffered) set_curp(s, buffer(s));
      }
    } else {
      const uint16_t n = static_cast<uint16_t>(bsize(s) + level(s) + 1);
      // Gives -(bsize + 1), the empty output buffer: at bsize 512 and level -413, n is 100 and the
      // level becomes -513. This happens before the write, so bytes that fail to go out are not
      // kept for another try.
      set_level(s, level(s) - n);
      set_curp(s, buffer(s));
      const uint32_t w = rt_call_write(VM_FROM(fflush), static_cast<uint16_t>(fd(s)), buffer(s), n);
      // A short write to a terminal is not treated as an error.
      if (w != n && !(flags(s) & kRtStTerminal)) {
        set_flags(s, flags(s) | kRtStError);
        result = 0xFFFF;
      }
    }
    rt_set_ax(result);
    return result;
  });
}

uint32_t flushall(uint32_t ret) {
  return fr_framed(VM_FN(flushall), ret, [&](uint16_t) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < stream_count(); ++i) {
      if (flags(rt_stream(i)) & (kRtStRead | kRtStWrite)) {
        call_fflush(VM_FROM(flushall), rt_stream(i));
        // Counts open streams, including those whose flush failed.
        ++count;
      }
    }
    rt_set_ax(count);
    return count;
  });
}

uint32_t fseek(uint32_t ret, FarPtr s, uint32_t offset, uint16_t whence) {
  return fr_framed(VM_FN(fseek), ret, [&](uint16_t) {
    uint32_t result = 0xFFFF;
    if (call_fflush(VM_FROM(fseek), s) == 0) {
      // The handle is ahead of the reader by the unread bytes, so a relative seek must take them
      // off. With the handle at 512 and 500 bytes unread, offset 0 becomes -500 and lands at 12.
      // The count needs the old level and curp, so it comes before the reset.
      if (whence == 1 && level(s) > 0) offset -= buffered_bytes(VM_FROM(fseek), s);
      set_flags(s, flags(s) & ~(kRtStEof | kRtStInput | kRtStOutput));
      // Even flushed output leaves a negative level, so zero is needed before the stream can turn
      // to reading.
      set_level(s, 0);
      set_curp(s, buffer(s));
      result = rt_call_lseek(VM_FROM(fseek), static_cast<uint16_t>(fd(s)), offset, whence) == 0xFFFFFFFFu ? 0xFFFF : 0;
    }
    rt_set_ax(result);
    return result;
  });
}

// Corrects the handle's position by the buffered bytes: added for pending output, subtracted for
// unread input. With the handle at 100 and 30 unread text bytes holding 2 LFs, the result is 68. A
// failed seek gives 0xFFFFFFFF.
uint32_t ftell(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(ftell), ret, [&](uint16_t) {
    const uint16_t handle = static_cast<uint16_t>(fd(s));
    uint32_t pos = rt_call_lseek(VM_FROM(ftell), handle, 0, 1);
    if (pos != 0xFFFFFFFFu) {
      if (level(s) < 0) {
        // Pending output on an append handle will land at the end of the file, so the count starts
        // from there; the handle is then put back where it was.
        if (rt_openfd(handle) & kRtFdAppend) {
          const uint32_t was = pos;
          pos = rt_call_lseek(VM_FROM(ftell), handle, 0, 2);
          if (pos != 0xFFFFFFFFu && rt_call_lseek(VM_FROM(ftell), handle, was, 0) == 0xFFFFFFFFu) pos = 0xFFFFFFFFu;
        }
        if (pos != 0xFFFFFFFFu) pos += buffered_bytes(VM_FROM(ftell), s);
      } else {
        pos -= buffered_bytes(VM_FROM(ftell), s);
      }
    }
    rt_set_dx_ax(pos);
    return pos;
  });
}

uint32_t fgetpos(uint32_t ret, FarPtr s, FarPtr position) {
  return fr_framed(VM_FN(fgetpos), ret, [&](uint16_t) {
    const uint32_t pos = rt_call_caller_pops(ftell, VM_FROM(fgetpos), s);
    // Written even when ftell fails, so the caller's position then holds 0xFFFFFFFF.
    vm_write32(position, pos);
    const uint32_t result = rt_set_ax(pos == 0xFFFFFFFFu ? 0xFFFF : 0);
    return result;
  });
}

uint32_t fsetpos(uint32_t ret, FarPtr s, FarPtr position) {
  return fr_framed(VM_FN(fsetpos), ret, [&](uint16_t) {
    const uint32_t result = rt_set_ax(rt_call_caller_pops(fseek, VM_FROM(fsetpos), s, vm_read32(position), 0));
    return result;
  });
}

uint32_t fclose(uint32_t ret, FarPtr s) {
  const uint16_t bp = fr_enter(VM_FN(fclose), ret);
  uint32_t result = 0xFFFF;
  if (s != 0 && token_ok(s)) {
    bool flush_failed = false;
    if (bsize(s) != 0) {
      // Pending output is flushed before an owned buffer is freed. If the flush fails, the buffer
      // is kept, the handle stays open and the record is left in use, with 0xFFFF returned.
      if (level(s) < 0 && call_fflush(VM_FROM(fclose), s) != 0) flush_failed = true;
      else if (flags(s) & kRtStBufferOwned) rt_call_free(VM_FROM(fclose), buffer(s));
    }
    if (!flush_failed) {
      // A record without a handle is still reset below, but the result stays 0xFFFF.
      if (fd(s) >= 0) result = rt_call_close(VM_FROM(fclose), static_cast<uint16_t>(fd(s)));
      set_flags(s, 0);
      vm_write16(at(s, kRtFileBsize), 0);
      set_level(s, 0);
      set_fd(s, 0xFF);
      const uint16_t istemp = static_cast<uint16_t>(vm_read16(at(s, kRtFileIstemp)));
      if (istemp != 0) {
        // The name is rebuilt from the stored number with the default prefix and buffer, and the
        // file is deleted only after its handle is closed.
        rt_call_unlink(VM_FROM(fclose), rt_call_callee_pops(__mkname, VM_FROM(fclose), istemp, 0, 0));
        vm_write16(at(s, kRtFileIstemp), 0);
      }
    }
  }
  rt_set_ax(result);
  fr_leave(VM_FN(fclose), bp);
  return result & 0xFFFFu;
}

// Builds prefix, number and suffix in buf and returns buf. A null buf selects one shared DGROUP
// buffer, so the next such call overwrites the name.
uint32_t __mkname(uint32_t ret, uint16_t number, FarPtr prefix, FarPtr buf) {
  return fr_framed(VM_FN(__mkname), ret, [&](uint16_t) {
    if (buf == 0) buf = rt_dgroup(kRtTmpNameBufferOffset);
    if (prefix == 0) prefix = rt_dgroup(kRtTmpNamePrefixOffset);
    // stpcpy returns the address of the terminating NUL, so the number continues the prefix
    // directly.
    const FarPtr end = rt_call_stpcpy(VM_FROM(__mkname), buf, prefix);
    rt_call_utoa(VM_FROM(__mkname), number, end);
    rt_call_strcat(VM_FROM(__mkname), buf, rt_dgroup(kRtTmpNameSuffixOffset));
    rt_set_dx_ax(buf);
    return buf;
  });
}

// Leaves the first five records open. One failed close does not stop the loop, but it turns the
// result from the count into 0xFFFF.
uint32_t fcloseall(uint32_t ret) {
  return fr_framed(VM_FN(fcloseall), ret, [&](uint16_t) {
    uint32_t closed = 0;
    bool failed = false;
    for (uint32_t i = 5; i < stream_count(); ++i) {
      if (fd(rt_stream(i)) < 0) continue;
      if (call_fclose(VM_FROM(fcloseall), rt_stream(i)) != 0) failed = true;
      else ++closed;
    }
    const uint32_t result = rt_set_ax(failed ? 0xFFFF : closed);
    return result;
  });
}

// Unlike fcloseall it starts at record 0 and selects by the read and write flags, which fclose
// clears, so streams already closed are passed over.
uint32_t _xfclose(uint32_t ret) {
  return fr_framed(VM_FN(_xfclose), ret, [&](uint16_t) {
    for (uint32_t i = 0; i < stream_count(); ++i)
      if (flags(rt_stream(i)) & (kRtStRead | kRtStWrite)) call_fclose(VM_FROM(_xfclose), rt_stream(i));
  });
}

// Installed by setvbuf as soon as a stream asks for a buffer. It flushes open streams among the
// first four records and closes none.
uint32_t _xfflush(uint32_t ret) {
  return fr_framed(VM_FN(_xfflush), ret, [&](uint16_t) {
    for (uint32_t i = 0; i < 4; ++i)
      if (flags(rt_stream(i)) & (kRtStRead | kRtStWrite)) call_fflush(VM_FROM(_xfflush), rt_stream(i));
  });
}

}  // namespace rt16
