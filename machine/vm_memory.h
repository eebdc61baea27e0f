// Far pointers, the descriptor table and the checked accessors through which the game, its
// runtime and w16 reach 16-bit memory. Every access carries the inline fast path below; a
// failing one goes to the single out-of-line slow path, which faults and never touches host memory.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "machine/vm_fault.h"

static_assert(std::endian::native == std::endian::little, "16-bit values are stored in host order");

// The access fast path (VM_FAST_PATH: vm_host and the reads and writes over it) is inlined wherever it is
// called. So are the helpers above it (VM_INLINE: far pointer arithmetic, the game's globals, the stack and
// the runtime's calls), except in the fuzz targets' copies of the libraries (QOR_VM_INLINE_BY_CHOICE), where
// the compiler chooses: forced, each helper brings its sanitizer and coverage checks into every caller, which
// doubles the compile of the game's and the machine's files, and there the code's speed only sets how many
// inputs a target tries in its time. Everywhere else the tests' run time is what counts: with the helpers
// left to the compiler in the libraries the tests link, they ran a third longer.
#if defined(__GNUC__)
#define VM_FAST_PATH [[gnu::always_inline]] inline
#define VM_LIKELY(x) __builtin_expect(!!(x), 1)
#if defined(QOR_VM_INLINE_BY_CHOICE)
#define VM_INLINE inline
#else
#define VM_INLINE [[gnu::always_inline]] inline
#endif
#else
#define VM_FAST_PATH inline
#define VM_INLINE inline
#define VM_LIKELY(x) (x)
#endif

// Selector in the high word, offset in the low word.
using FarPtr = uint32_t;

inline constexpr uint16_t kVmDataSelector = 0x1420;     // DGROUP, also the stack segment
inline constexpr uint16_t kVmFirstBlockSelector = 0x1428;
inline constexpr uint16_t kVmScratchSelector = 0x7FF8;
inline constexpr uint32_t kVmDescriptorCount = 4096;

enum DescriptorType : uint16_t {
  kDescUnused = 0,
  kDescCode = 1,      // no host memory; data access refused
  kDescData = 2,      // data segment of the NE image
  kDescBlockTile = 3, // tile of a global block
  kDescFreedTile = 4,
  kDescScratch = 5,   // platform scratch segment
};

// One cache line per entry, and an index that is a shift and a mask.
struct alignas(64) DescriptorEntry {
  uint8_t* base;            // host bytes of offset 0; null for unused, code and freed tiles
  uint32_t limit;           // last valid offset (at most 0xFFFF)
  uint16_t type;            // DescriptorType
  uint16_t handle;          // global handle of the block (first selector + 2); 0 for defined segments
  uint16_t first_selector;  // first tile of the block; the selector itself for a defined segment
  uint16_t tiles;           // 64 KiB tiles of the block; 1 for a defined segment
  uint32_t size;            // bytes asked for
  uint32_t alloc_serial;    // shared by all tiles of one block
  uint16_t lock_count;      // kept by the global memory services
  uint16_t alloc_flags;     // GlobalAlloc flags of the block
  uint32_t free_serial;     // the free that made this a freed tile
  // What the inline fast path reads instead of the fields above, set by vm_descriptor_seal whenever
  // type, base or limit change; an entry left at 0 is only slower, never wrong, since the slow path
  // checks everything again. On types with data: end = limit + 1; bound = the first far address
  // past the segment, selector << 16 plus end; host_bias = base less selector << 16, so that the
  // host address is host_bias plus the far address itself. On the other types all of them are 0.
  uint32_t end;
  uintptr_t host_bias;
  uint64_t bound;
  uint64_t last_address;    // on types with data bound less 1 (the last byte's far address), else 0
};

static_assert(sizeof(DescriptorEntry) == 64);
using DescriptorTable = DescriptorEntry[kVmDescriptorCount];
// Indexed by selector >> 3; owned by the machine, cleared by vm_reset.
extern DescriptorTable vm_descriptor_table;

VM_INLINE constexpr FarPtr vm_far(uint32_t selector, uint32_t offset) {
  return (selector << 16) | (offset & 0xFFFFu);
}
VM_INLINE constexpr uint16_t vm_sel(FarPtr p) { return static_cast<uint16_t>(p >> 16); }
VM_INLINE constexpr uint16_t vm_off(FarPtr p) { return static_cast<uint16_t>(p); }

// The checked translation: a host pointer, or a fault that does not return.
uint8_t* vm_host_checked(FarPtr p, uint32_t n, int write);
// The one out-of-line slow path of every inline accessor.
[[gnu::noinline]] uint8_t* vm_host_slow(FarPtr p, uint32_t n, int write);

VM_INLINE constexpr bool vm_selector_well_formed(uint32_t selector) { return (selector & 0xFFFF8007u) == 0; }

// Types 2, 3 and 5 carry data; 0, 1 and 4 do not.
VM_INLINE constexpr bool vm_type_has_data(uint32_t type) {
  return type == kDescData || type == kDescBlockTile || type == kDescScratch;
}

// Counts the changes of descriptors (seals, frees, resets): a host address worked out once from the
// table and kept stays the accessors' answer while the count stays as it was.
extern uint32_t vm_descriptor_generation;

VM_INLINE void vm_descriptor_seal(DescriptorEntry& d, uint32_t selector) {
  ++vm_descriptor_generation;
  const bool data = vm_type_has_data(d.type) && d.base != nullptr;
  d.end = data ? d.limit + 1u : 0u;
  d.bound = data ? (uint64_t{selector} << 16) + d.end : 0u;
  d.last_address = data ? d.bound - 1u : 0u;
  d.host_bias = data ? reinterpret_cast<uintptr_t>(d.base) - (uintptr_t{selector} << 16) : 0u;
}

// The fast path: one descriptor load, one compare, the load itself. Summed in 64 bits, the last
// byte's address never wraps back under a bound; n = 0 adds 0xFFFFFFFF (0xFFFFFFFE against the
// last address) and fails.
VM_FAST_PATH uint8_t* vm_host(FarPtr p, uint32_t n, int write) {
  // Entry (selector >> 3) as a byte offset: one shift and one mask.
  const auto& d = *reinterpret_cast<const DescriptorEntry*>(reinterpret_cast<const uint8_t*>(vm_descriptor_table) +
                                                             ((p >> 13) & 0x3FFC0u));
#if defined(__GNUC__)
  // A constant selector is checked at compile time; only the offset is left to compare, and the
  // entry's fields stay in registers across a loop. The selector is tested as a mask, not a
  // shift: the shift sanitizer wraps shifts in checks that hide their constness, and then the
  // sanitizer builds' tests would never come here.
  if (__builtin_constant_p(p & 0xFFFF0000u) && (p & 0x80070000u) == 0) {
    if (VM_LIKELY(uint64_t{p & 0xFFFFu} + (n - 1u) < d.end)) return d.base + (p & 0xFFFFu);
    return vm_host_slow(p, n, write);
  }
#endif
  // The bound covers exactly the far addresses of the selector's data: the other selectors that
  // share its entry (low three bits set, or bit 15) lie at or above it, and a type without data,
  // entry 0 (the null selector) among them, has bound 0. Wider accesses compare with the last
  // address instead, which spares adding n - 1 for a 16-bit one.
  const bool fits = n == 1 ? uint64_t{p} < d.bound : uint64_t{p} + (n - 2u) < d.last_address;
  if (VM_LIKELY(fits)) return reinterpret_cast<uint8_t*>(d.host_bias + p);
  return vm_host_slow(p, n, write);
}

// The fast path's answer alone: the host bytes, or null where an accessor would take its slow path
// (which may still find the access good, or fault). For code that works a call out on the host and
// makes the call instead when a read would need more than the fast path.
VM_FAST_PATH uint8_t* vm_host_fast(FarPtr p, uint32_t n) {
  const auto& d = *reinterpret_cast<const DescriptorEntry*>(reinterpret_cast<const uint8_t*>(vm_descriptor_table) +
                                                             ((p >> 13) & 0x3FFC0u));
  // A sealed entry has host memory wherever an access fits, so a host address found is never null
  // (which spares the caller's test of it).
#if defined(__GNUC__)
  if (__builtin_constant_p(p & 0xFFFF0000u) && (p & 0x80070000u) == 0) {
    if (!VM_LIKELY(uint64_t{p & 0xFFFFu} + (n - 1u) < d.end)) return nullptr;
    if (d.base == nullptr) __builtin_unreachable();
    return d.base + (p & 0xFFFFu);
  }
#endif
  const bool fits = n == 1 ? uint64_t{p} < d.bound : uint64_t{p} + (n - 2u) < d.last_address;
  if (!VM_LIKELY(fits)) return nullptr;
  uint8_t* host = reinterpret_cast<uint8_t*>(d.host_bias + p);
#if defined(__GNUC__)
  if (host == nullptr) __builtin_unreachable();
#endif
  return host;
}

VM_FAST_PATH uint32_t vm_read8(FarPtr p) { return *vm_host(p, 1, 0); }
VM_FAST_PATH uint32_t vm_read16(FarPtr p) {
  uint16_t v;
  std::memcpy(&v, vm_host(p, 2, 0), 2);
  return v;
}
VM_FAST_PATH uint32_t vm_read32(FarPtr p) {
  uint32_t v;
  std::memcpy(&v, vm_host(p, 4, 0), 4);
  return v;
}
VM_FAST_PATH void vm_write8(FarPtr p, uint32_t v) { *vm_host(p, 1, 1) = static_cast<uint8_t>(v); }
VM_FAST_PATH void vm_write16(FarPtr p, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(vm_host(p, 2, 1), &w, 2);
}
VM_FAST_PATH void vm_write32(FarPtr p, uint32_t v) { std::memcpy(vm_host(p, 4, 1), &v, 4); }

// Spans of up to one tile; n above 65536 is fault 8, n = 0 counts as 1.
uint8_t* mem_host(FarPtr p, uint32_t n);
// Null instead of a fault: n = 0, a malformed selector, a type without data, or past the limit.
uint8_t* vm_try_host(FarPtr p, uint32_t n);

// Byte loops: each offset wraps inside its own segment; faults at the first bad byte.
void vm_read_bytes(FarPtr p, void* buf, uint32_t n);
void vm_write_bytes(FarPtr p, const void* buf, uint32_t n);
// Forward, byte by byte: an overlapping copy to a higher address repeats the first bytes.
void vm_copy_far(FarPtr dst, FarPtr src, uint32_t n);
void vm_fill_far(FarPtr p, uint8_t value, uint32_t n);
// Copies at most n - 1 bytes of a NUL-terminated string and always terminates when n > 0;
// a null far address gives "". Returns the bytes copied. Callers that cap at 255 pass n = 256.
uint32_t vm_read_string(FarPtr p, char* buf, uint32_t n);

// Element i of a far word array (offset + 2i, wrapping).
VM_INLINE FarPtr vm_far_add(FarPtr p, uint32_t k) {
  return (p & 0xFFFF0000u) | ((p + k) & 0xFFFFu);
}
VM_INLINE uint32_t vm_read_word_at(FarPtr p, uint32_t i) { return vm_read16(vm_far_add(p, 2 * i)); }
VM_INLINE void vm_write_word_at(FarPtr p, uint32_t i, uint32_t v) { vm_write16(vm_far_add(p, 2 * i), v); }

// Array element addresses: offset + the products, modulo 65536, selector kept.
VM_INLINE FarPtr vm_far_index(FarPtr p, int32_t i, int32_t size) {
  return vm_far_add(p, static_cast<uint32_t>(i) * static_cast<uint32_t>(size));
}
VM_INLINE FarPtr vm_far_index(FarPtr p, int32_t i, int32_t size, int32_t j, int32_t size2) {
  return vm_far_add(p, static_cast<uint32_t>(i) * static_cast<uint32_t>(size) +
                           static_cast<uint32_t>(j) * static_cast<uint32_t>(size2));
}
VM_INLINE FarPtr vm_far_index(FarPtr p, int32_t i, int32_t size, int32_t j, int32_t size2, int32_t k,
                              int32_t size3) {
  return vm_far_add(p, static_cast<uint32_t>(i) * static_cast<uint32_t>(size) +
                           static_cast<uint32_t>(j) * static_cast<uint32_t>(size2) +
                           static_cast<uint32_t>(k) * static_cast<uint32_t>(size3));
}

// Huge pointers: the selector index counts 64 KiB units, so the low three bits are dropped.
VM_INLINE constexpr uint32_t vm_huge_linear(FarPtr p) { return ((p >> 19) << 16) + (p & 0xFFFFu); }
VM_INLINE constexpr FarPtr vm_huge_add(FarPtr p, uint32_t n) {
  const uint32_t linear = vm_huge_linear(p) + n;
  return (((linear >> 16) * 8u) & 0xFFFFu) << 16 | (linear & 0xFFFFu);
}
VM_INLINE constexpr uint32_t vm_huge_diff(FarPtr a, FarPtr b) { return vm_huge_linear(a) - vm_huge_linear(b); }
VM_INLINE constexpr int32_t vm_cmp_u32(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Main data segment 0x1420.
VM_INLINE FarPtr vm_ds_ptr(uint32_t a, uint32_t b) { return vm_far(kVmDataSelector, a + b); }
VM_INLINE uint32_t vm_ds_read16(uint32_t a, uint32_t b) { return vm_read16(vm_ds_ptr(a, b)); }
VM_INLINE uint32_t vm_ds_read32(uint32_t a, uint32_t b) { return vm_read32(vm_ds_ptr(a, b)); }

// 1 when well-formed and of type 1, 2, 3 or 5.
int32_t vm_selector_valid(uint32_t selector);
// The entry of a well-formed selector (0 gives entry 0), else null.
DescriptorEntry* vm_descriptor(uint32_t selector);
