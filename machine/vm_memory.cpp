// The descriptor table, the checked slow path behind every inline accessor, and the byte
// loops that walk far memory with each offset wrapping inside its own segment.
#include "machine/vm_memory.h"

DescriptorTable vm_descriptor_table{};
uint32_t vm_descriptor_generation = 0;

uint8_t* vm_host_checked(FarPtr p, uint32_t n, int write) {
  const uint32_t sel = vm_sel(p);
  const uint32_t off = vm_off(p);
  if (sel == 0) vm_fault(kVmFaultNullSelector, p, "null selector");
  if (!vm_selector_well_formed(sel)) vm_fault(kVmFaultInvalidSelector, p, "invalid selector");
  const DescriptorEntry& d = vm_descriptor_table[sel >> 3];
  if (d.type == kDescUnused || d.type == kDescFreedTile) vm_fault(kVmFaultInvalidSelector, p, "invalid selector");
  if (d.type == kDescCode) vm_fault(kVmFaultCodeSelector, p, "data access through a code selector");
  if (uint64_t{off} + n - 1 > d.limit) vm_fault(kVmFaultLimit, p, "offset beyond the selector limit");
  return d.base + off;
}

uint8_t* vm_host_slow(FarPtr p, uint32_t n, int write) { return vm_host_checked(p, n, write); }

uint8_t* mem_host(FarPtr p, uint32_t n) {
  if (n > 0x10000u) vm_fault(kVmFaultUnsupported, p, "mem_host span larger than a tile");
  if (n == 0) n = 1;
  return vm_host_checked(p, n, 0);
}

uint8_t* vm_try_host(FarPtr p, uint32_t n) {
  const uint32_t sel = vm_sel(p);
  if (n == 0 || !vm_selector_well_formed(sel)) return nullptr;
  const DescriptorEntry& d = vm_descriptor_table[sel >> 3];
  if (!vm_type_has_data(d.type)) return nullptr;
  const uint64_t end = static_cast<uint64_t>(vm_off(p)) + n - 1;
  if (end > d.limit) return nullptr;
  return d.base + vm_off(p);
}

namespace {
// The bytes from offset up to the wrap point of the segment, capped at n.
uint32_t run_to_wrap(uint32_t offset, uint32_t n) {
  const uint32_t room = 0x10000u - offset;
  return n < room ? n : room;
}

// A forward byte copy: memmove gives the same bytes unless the destination starts inside the
// source, where the forward order repeats the source's first bytes.
void copy_forward(uint8_t* d, const uint8_t* s, uint32_t n) {
  const auto da = reinterpret_cast<uintptr_t>(d), sa = reinterpret_cast<uintptr_t>(s);
  if (da <= sa || da >= sa + n) {
    std::memmove(d, s, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) d[i] = s[i];
  }
}
}  // namespace

// Each loop takes a whole run at once when every byte of it is accessible; otherwise it walks
// the run byte by byte through the accessors, so the fault comes at the same byte, after the
// same earlier bytes, as a plain byte loop.

void vm_read_bytes(FarPtr p, void* buf, uint32_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  const uint32_t sel = vm_sel(p);
  uint32_t off = vm_off(p);
  while (n > 0) {
    const uint32_t run = run_to_wrap(off, n);
    if (const uint8_t* h = vm_try_host(vm_far(sel, off), run)) {
      copy_forward(out, h, run);
    } else {
      for (uint32_t i = 0; i < run; ++i) out[i] = static_cast<uint8_t>(vm_read8(vm_far(sel, off + i)));
    }
    out += run;
    n -= run;
    off = (off + run) & 0xFFFFu;
  }
}

void vm_write_bytes(FarPtr p, const void* buf, uint32_t n) {
  const auto* in = static_cast<const uint8_t*>(buf);
  const uint32_t sel = vm_sel(p);
  uint32_t off = vm_off(p);
  while (n > 0) {
    const uint32_t run = run_to_wrap(off, n);
    if (uint8_t* h = vm_try_host(vm_far(sel, off), run)) {
      copy_forward(h, in, run);
    } else {
      for (uint32_t i = 0; i < run; ++i) vm_write8(vm_far(sel, off + i), in[i]);
    }
    in += run;
    n -= run;
    off = (off + run) & 0xFFFFu;
  }
}

void vm_copy_far(FarPtr dst, FarPtr src, uint32_t n) {
  const uint32_t dsel = vm_sel(dst), ssel = vm_sel(src);
  uint32_t doff = vm_off(dst), soff = vm_off(src);
  while (n > 0) {
    const uint32_t run = run_to_wrap(soff, run_to_wrap(doff, n));
    const uint8_t* s = vm_try_host(vm_far(ssel, soff), run);
    uint8_t* d = vm_try_host(vm_far(dsel, doff), run);
    if (s && d) {
      // Forward byte order is part of the result when the spans overlap.
      copy_forward(d, s, run);
    } else {
      for (uint32_t i = 0; i < run; ++i) vm_write8(vm_far(dsel, doff + i), vm_read8(vm_far(ssel, soff + i)));
    }
    n -= run;
    doff = (doff + run) & 0xFFFFu;
    soff = (soff + run) & 0xFFFFu;
  }
}

void vm_fill_far(FarPtr p, uint8_t value, uint32_t n) {
  const uint32_t sel = vm_sel(p);
  uint32_t off = vm_off(p);
  while (n > 0) {
    const uint32_t run = run_to_wrap(off, n);
    if (uint8_t* h = vm_try_host(vm_far(sel, off), run)) {
      std::memset(h, value, run);
    } else {
      for (uint32_t i = 0; i < run; ++i) vm_write8(vm_far(sel, off + i), value);
    }
    n -= run;
    off = (off + run) & 0xFFFFu;
  }
}

uint32_t vm_read_string(FarPtr p, char* buf, uint32_t n) {
  if (n == 0) return 0;
  uint32_t len = 0;
  if (p != 0) {
    for (; len + 1 < n; ++len) {
      const char c = static_cast<char>(vm_read8(vm_far_add(p, len)));
      if (c == '\0') break;
      buf[len] = c;
    }
  }
  buf[len] = '\0';
  return len;
}

int32_t vm_selector_valid(uint32_t selector) {
  if (!vm_selector_well_formed(selector)) return 0;
  const uint16_t t = vm_descriptor_table[selector >> 3].type;
  return (t == kDescCode || vm_type_has_data(t)) ? 1 : 0;
}

DescriptorEntry* vm_descriptor(uint32_t selector) {
  return vm_selector_well_formed(selector) ? &vm_descriptor_table[selector >> 3] : nullptr;
}
