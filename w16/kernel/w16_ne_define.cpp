// Brings a parsed NE module into the machine: every segment gets its selector, data segments
// their initial bytes, and their far-pointer relocation chains are applied. Chains come from
// the file, so a walk is bounded by the segment's length and by 64 locations, and ends on
// any location it has already visited.
#include <cstring>

#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/kernel/w16_ne.h"

namespace {

NeModule* g_current_module = nullptr;

constexpr uint32_t kMaxChainLocations = 64;

uint16_t image_u16(const NeModule* m, uint64_t at) {
  if (at + 2 > m->image_length) return 0;
  return static_cast<uint16_t>(m->image[at] | m->image[at + 1] << 8);
}

uint16_t selector_of_segment(uint32_t n) { return static_cast<uint16_t>(kNeFirstSelector + 8 * (n - 1)); }

int32_t define_one(const NeModule* m, const NeSegment& s) {
  if ((s.flags & 0x0001) == 0) {
    return vm_define_selector(s.selector, kDescCode, nullptr, 0, s.alloc_size) == 0 ? 0 : kNeErrCodeSegment;
  }
  const uint32_t length = s.file_offset == 0 ? 0 : s.file_length;
  if (static_cast<uint64_t>(s.file_offset) + length > m->image_length) return kNeErrDataOutside;
  uint32_t size = s.alloc_size;
  if (s.number == m->auto_data_segment) size += static_cast<uint32_t>(m->heap_size) + m->stack_size;
  const uint8_t* bytes = length != 0 ? m->image + s.file_offset : nullptr;
  return vm_define_selector(s.selector, kDescData, bytes, length, size) == 0 ? 0 : kNeErrDataSegment;
}

int32_t apply_relocation(const NeModule* m, const NeSegment& s, uint32_t r) {
  const uint64_t at = static_cast<uint64_t>(s.reloc_offset) + 2 + 8 * static_cast<uint64_t>(r);
  if (at + 8 > m->image_length) return kNeErrRelocRead;
  const uint8_t address_type = m->image[at];
  const uint8_t flags = m->image[at + 1];
  const uint16_t source = image_u16(m, at + 2);
  const uint16_t word1 = image_u16(m, at + 4);
  const uint16_t word2 = image_u16(m, at + 6);
  // Only internal references that are plain 16:16 far pointers occur in the program's data.
  if ((flags & 3) != 0 || address_type != 3 || (flags & 0x04) != 0) return kNeErrRelocKind;

  uint32_t target_segment = word1 & 0xFF;
  uint16_t target_offset = word2;
  if (target_segment == 0xFF) {
    target_segment = 0;  // stays 0 when no stored entry has the ordinal
    for (const NeEntry& e : m->entries) {
      if (e.ordinal == word2) {
        target_segment = e.segment;
        target_offset = e.offset;
        break;
      }
    }
  }
  if (target_segment == 0 || target_segment > m->segment_count) return kNeErrRelocTarget;
  if (source == 0xFFFF) return 0;

  uint16_t locations[kMaxChainLocations];
  uint32_t count = 0;
  uint32_t offset = source;
  while (offset < s.file_length && count < kMaxChainLocations) {
    bool seen = false;
    for (uint32_t k = 0; k < count; ++k) seen |= locations[k] == offset;
    if (seen) break;
    locations[count++] = static_cast<uint16_t>(offset);
    if (offset + 2 > s.file_length) break;
    offset = image_u16(m, static_cast<uint64_t>(s.file_offset) + offset);
    if (offset == 0xFFFF) break;
  }
  const uint32_t pointer = static_cast<uint32_t>(selector_of_segment(target_segment)) << 16 | target_offset;
  for (uint32_t k = 0; k < count; ++k) vm_write32(vm_far(s.selector, locations[k]), pointer);
  return 0;
}

}  // namespace

NeModule* ne_module() { return g_current_module; }

int32_t ne_define_segments(NeModule* m) {
  g_current_module = m;
  for (uint32_t n = 1; n <= m->segment_count; ++n) {
    int32_t rc = define_one(m, m->segments[n - 1]);
    if (rc != 0) return rc;
  }
  for (uint32_t n = 1; n <= m->segment_count; ++n) {
    const NeSegment& s = m->segments[n - 1];
    if ((s.flags & 0x0001) == 0 || s.reloc_offset == 0) continue;
    for (uint32_t r = 0; r < s.reloc_count; ++r) {
      int32_t rc = apply_relocation(m, s, r);
      if (rc != 0) return rc;
    }
  }
  return 0;
}
