// The KERNEL functions: file calls become INT 21h frames on the emulated DOS, global memory
// works on the machine's blocks, hmemcpy walks tiles as huge pointers, and the fixed answers
// stand where Windows would report its own state.
#include "w16/kernel/w16_kernel.h"

#include <cstring>

#include "host/host_api.h"
#include "machine/vm.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_platform.h"
#include "w16/w16_stubs.h"
#include "w16/gdi/w16_tags.h"

namespace {

// Set by the first GlobalFree of a locked block and not cleared again in this file, so later ones
// stay silent.
bool g_locked_free_logged = false;

// One DOS call with AX, BX, CX and DS:DX as given; the frame comes back for the caller to read.
DosRegs dos_call(uint16_t ax, uint16_t bx, uint16_t cx, FarPtr ds_dx) {
  // Value-initialised, so registers the caller does not name, and the carry flag, start at 0.
  DosRegs r{};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.ds = vm_sel(ds_dx);
  r.dx = vm_off(ds_dx);
  dos_int21(&r);
  return r;
}

// Carry marks a failed call. The DOS error code in AX is dropped and the caller sees only -1.
int16_t result16(const DosRegs& r) { return r.carry ? kW16HfileError : static_cast<int16_t>(r.ax); }

// Null when the handle names no block, so callers test it before touching the descriptor.
DescriptorEntry* live_block(uint16_t handle) {
  const uint16_t selector = vm_selector_of_handle(handle);
  return selector ? vm_descriptor(selector) : nullptr;
}

// Being noreturn lets lstrcpy and lstrlen end on this call without a return value.
[[noreturn]] void no_nul(FarPtr string, const char* message) { vm_fault(kVmFaultUnsupported, string, message); }

}  // namespace

// ---- files ---------------------------------------------------------------------------------

int16_t _lopen(FarPtr path, int16_t mode) {
  // AH holds 3Dh and AL the mode. The mask keeps a mode with high bits set from changing the
  // function number: mode 2 gives 0x3D02, -1 gives 0x3DFF.
  return result16(dos_call(static_cast<uint16_t>(0x3D00u | (static_cast<uint16_t>(mode) & 0xFFu)), 0, 0, path));
}

int16_t _lcreat(FarPtr path, int16_t attribute) {
  return result16(dos_call(0x3C00, 0, static_cast<uint16_t>(attribute), path));
}

int16_t _lclose(int16_t file) {
  const DosRegs r = dos_call(0x3E00, static_cast<uint16_t>(file), 0, 0);
  // Success is a plain 0, not whatever AX holds. After an error the handle is gone as well, so the
  // close must not be repeated.
  return r.carry ? kW16HfileError : 0;
}

// The frame is built by hand because DX is half of the offset here, not part of a DS:DX pointer.
// An offset of -2 goes out as CX = 0xFFFF, DX = 0xFFFE, and the new position comes back in DX:AX.
int32_t _llseek(int16_t file, int32_t offset, int16_t origin) {
  DosRegs r{};
  r.ax = static_cast<uint16_t>(0x4200u | (static_cast<uint16_t>(origin) & 0xFFu));
  r.bx = static_cast<uint16_t>(file);
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  dos_int21(&r);
  return r.carry ? -1 : static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

uint16_t _lread(int16_t file, FarPtr buffer, uint16_t bytes) {
  return static_cast<uint16_t>(result16(dos_call(0x3F00, static_cast<uint16_t>(file), bytes, buffer)));
}

uint16_t _lwrite(int16_t file, FarPtr buffer, uint16_t bytes) {
  // Must come before the DOS call, which writes the buffer as this leaves it.
  w16_patch_window_positions(buffer, bytes);
  return static_cast<uint16_t>(result16(dos_call(0x4000, static_cast<uint16_t>(file), bytes, buffer)));
}

int32_t w16_huge_io(int16_t file, FarPtr buffer, int32_t bytes, int32_t write) {
  const uint16_t function = write ? 0x4000 : 0x3F00;
  const uint16_t handle = static_cast<uint16_t>(file);
  if (bytes < 0) return -1;
  if (bytes == 0) {
    const DosRegs r = dos_call(function, handle, 0, buffer);
    return r.carry ? -1 : r.ax;
  }
  int32_t total = 0;
  uint32_t remaining = static_cast<uint32_t>(bytes);
  FarPtr at = buffer;
  for (;;) {
    // A DOS call never crosses the end of the buffer's segment, and moves at most 0xFFFF bytes.
    uint32_t chunk = 0x10000u - vm_off(at);
    if (remaining < chunk) chunk = remaining;
    // CX cannot hold 0x10000. From offset 0, a transfer of 0x10000 bytes therefore takes two
    // calls, of 0xFFFF bytes and then 1.
    if (chunk > 0xFFFFu) chunk = 0xFFFFu;
    const DosRegs r = dos_call(function, handle, static_cast<uint16_t>(chunk), at);
    // An error after some progress returns the count so far.
    if (r.carry) return total ? total : -1;
    total += r.ax;
    // A short transfer ends the loop. So does a complete one: another pass would issue a call with
    // count 0, which on a write cuts the file.
    if (r.ax < chunk || r.ax == remaining) return total;
    at = vm_huge_add(at, r.ax);
    remaining -= r.ax;
  }
}

int32_t _hread(int16_t file, FarPtr buffer, int32_t bytes) { return w16_huge_io(file, buffer, bytes, 0); }
int32_t _hwrite(int16_t file, FarPtr buffer, int32_t bytes) { return w16_huge_io(file, buffer, bytes, 1); }

// ---- global memory -------------------------------------------------------------------------

uint16_t GlobalAlloc(uint16_t flags, uint32_t size) {
  if (size > kW16GlobalMaxBytes) return 0;
  uint16_t handle = 0;
  return vm_alloc_block(size, flags, &handle) ? handle : 0;
}

// Follows the Windows convention: 0 on success, the handle itself on failure. A lock does not
// prevent the free.
uint16_t GlobalFree(uint16_t handle) {
  const DescriptorEntry* d = live_block(handle);
  if (d == nullptr) return handle;
  if (d->lock_count != 0 && !g_locked_free_logged) {
    host_log(kW16LockedFreeText);
    g_locked_free_logged = true;
  }
  vm_free_block(d->first_selector);
  return 0;
}

FarPtr GlobalLock(uint16_t handle) {
  DescriptorEntry* d = live_block(handle);
  if (d == nullptr) return 0;
  // The count sticks at 0xFFFF, since wrapping to 0 would make the block look unlocked.
  if (d->lock_count != 0xFFFF) ++d->lock_count;
  return vm_far(d->first_selector, 0);
}

// Returns 1 while locks remain. A 0 means the last lock went, the block was not locked, or the
// handle names no block.
int16_t GlobalUnlock(uint16_t handle) {
  DescriptorEntry* d = live_block(handle);
  if (d == nullptr || d->lock_count == 0) return 0;
  --d->lock_count;
  return d->lock_count > 0 ? 1 : 0;
}

uint32_t GlobalSize(uint16_t handle) {
  const DescriptorEntry* d = live_block(handle);
  if (d == nullptr) return 0;
  // Tiles sit 8 selectors apart and all but the last count as a full 64 KB. Three tiles with a
  // last limit of 0x0FFF give 0x20000 + 0x1000 = 0x21000 bytes.
  const DescriptorEntry* last = vm_descriptor(d->first_selector + 8u * (d->tiles - 1u));
  return (d->tiles - 1u) * 0x10000u + last->limit + 1u;
}

// A selector of any tile leads to the block's first selector, returned in the high word with the
// handle in the low word. Selectors that are not block tiles give 0.
uint32_t GlobalHandle(uint16_t selector) {
  const DescriptorEntry* d = vm_descriptor(selector);
  if (d == nullptr || d->type != kDescBlockTile) return 0;
  return static_cast<uint32_t>(d->first_selector) << 16 | d->handle;
}

// The same ceiling GlobalAlloc accepts, whatever is already allocated.
uint32_t GlobalCompact(uint32_t) { return kW16GlobalMaxBytes; }
uint32_t GetFreeSpace(uint16_t) { return kW16GlobalMaxBytes; }

// Percentages free. Windows defines kind 0 as the lower of GDI (1) and USER (2), hence 75 for it.
uint16_t GetFreeSystemResources(uint16_t kind) {
  switch (kind) {
    case 0:
    case 2: return 75;
    case 1: return 80;
    default: return 0;
  }
}

int32_t w16_locked_free_logged() { return g_locked_free_logged ? 1 : 0; }

// ---- copies and strings --------------------------------------------------------------------

void hmemcpy(FarPtr dest, FarPtr source, int32_t bytes) {
  if (bytes <= 0) return;
  if (w16_chrome_tagging_on()) w16_chrome_tags_follow_copy(dest, source, static_cast<uint32_t>(bytes), 1);
  FarPtr dst = dest;
  FarPtr src = source;
  uint32_t remaining = static_cast<uint32_t>(bytes);
  while (remaining > 0) {
    // Each chunk stops at the first of three ends: the source segment, the destination segment or
    // the count. With the source at offset 0xFFF0, the destination at 0x8000 and 0x20 bytes to
    // copy, two chunks of 0x10 result.
    uint32_t chunk = 0x10000u - vm_off(src);
    const uint32_t dst_room = 0x10000u - vm_off(dst);
    if (dst_room < chunk) chunk = dst_room;
    if (remaining < chunk) chunk = remaining;
    const uint8_t* s = mem_host(src, chunk);
    uint8_t* d = mem_host(dst, chunk);
    // The spans overlap when each starts before the other ends, where memcpy is undefined. Short
    // chunks take the loop too, with the same result as memcpy.
    if ((s < d + chunk && d < s + chunk) || chunk < 16) {
      // Front to back, byte by byte: an overlapping copy upward repeats its first bytes, as the
      // 16-bit copy did.
      for (uint32_t i = 0; i < chunk; ++i) d[i] = s[i];
    } else {
      std::memcpy(d, s, chunk);
    }
    src = vm_huge_add(src, chunk);
    dst = vm_huge_add(dst, chunk);
    remaining -= chunk;
  }
}

FarPtr lstrcpy(FarPtr dest, FarPtr source) {
  if (vm_sel(dest) == 0 || vm_sel(source) == 0) return 0;
  // Every offset of the segment read once without a NUL: the 16-bit loop would never end.
  for (uint32_t i = 0; i <= 0xFFFFu; ++i) {
    const uint32_t c = vm_read8(vm_far_add(source, i));
    vm_write8(vm_far_add(dest, i), c);
    // Tested after the write, so the NUL is copied too.
    if (c == 0) return dest;
  }
  no_nul(source, "lstrcpy: no NUL in the string's segment");
}

int16_t lstrlen(FarPtr text) {
  if (vm_sel(text) == 0) return 0;
  for (uint32_t i = 0; i <= 0xFFFFu; ++i) {
    if (vm_read8(vm_far_add(text, i)) == 0) return static_cast<int16_t>(i);
  }
  no_nul(text, "lstrlen: no NUL in the string's segment");
}

// ---- fixed answers -------------------------------------------------------------------------

int16_t GetModuleFileName(uint16_t, FarPtr filename, int16_t size) {
  const int32_t room = size;
  if (room < 1) return 0;
  const uint32_t path_len = static_cast<uint32_t>(std::strlen(kW16ModulePath));
  const uint32_t n = static_cast<uint32_t>(room - 1) < path_len ? static_cast<uint32_t>(room - 1) : path_len;
  vm_write_bytes(filename, kW16ModulePath, n);
  vm_write8(vm_far_add(filename, n), 0);
  return static_cast<int16_t>(n);
}

FarPtr GetDOSEnvironment() {
  const uint16_t selector = w16_environment_selector();
  return selector ? vm_far(selector, 0) : 0;
}

uint32_t GetWinFlags() { return kW16WinFlags; }
// The procedure address serves as its own instance thunk, which leaves FreeProcInstance nothing to
// release.
FarPtr MakeProcInstance(FarPtr proc, uint16_t) { return proc; }
void FreeProcInstance(FarPtr) {}
