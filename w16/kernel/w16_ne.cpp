// Parsing of the NE program file into an NeModule, and the resource look-ups. Every field
// comes through readers that see bytes outside the image as 0, so a damaged file can
// give wrong tables or an error code but never a read outside the buffer.
#include "w16/kernel/w16_ne.h"

#include <cstring>

#include "host/host_bytes.h"

namespace {

// Bounded little-endian reads; offsets are 64-bit so that sums of file fields cannot wrap.
struct ImageReader {
  const uint8_t* bytes;
  uint64_t length;

  uint8_t u8(uint64_t at) const { return at < length ? bytes[at] : 0; }
  uint16_t u16(uint64_t at) const { return at + 2 <= length ? load_le16(bytes + at) : 0; }
  uint32_t u32(uint64_t at) const { return at + 4 <= length ? load_le32(bytes + at) : 0; }
  // A length byte and that many characters: at most 15 kept, stopping at the image end.
  void counted_string(uint64_t at, char out[kNeNameSize]) const {
    std::memset(out, 0, kNeNameSize);
    uint32_t n = u8(at);
    if (n > kNeNameSize - 1) n = kNeNameSize - 1;
    for (uint32_t i = 0; i < n && at + 1 + i < length; ++i) out[i] = static_cast<char>(bytes[at + 1 + i]);
  }
};

void read_header(NeModule* m, const ImageReader& img, uint64_t ne) {
  m->entry_table_offset = img.u16(ne + 0x04);
  m->entry_table_length = img.u16(ne + 0x06);
  m->module_flags = img.u16(ne + 0x0C);
  m->auto_data_segment = img.u16(ne + 0x0E);
  m->heap_size = img.u16(ne + 0x10);
  m->stack_size = img.u16(ne + 0x12);
  m->initial_ip = img.u16(ne + 0x14);
  m->initial_cs = img.u16(ne + 0x16);
  m->initial_sp = img.u16(ne + 0x18);
  m->initial_ss = img.u16(ne + 0x1A);
  m->segment_count = img.u16(ne + 0x1C);
  m->module_ref_count = img.u16(ne + 0x1E);
  m->segment_table_offset = img.u16(ne + 0x22);
  m->resource_table_offset = img.u16(ne + 0x24);
  m->resident_names_offset = img.u16(ne + 0x26);
  m->module_ref_table_offset = img.u16(ne + 0x28);
  m->imported_names_offset = img.u16(ne + 0x2A);
  m->nonresident_names_offset = img.u32(ne + 0x2C);
  m->alignment_shift = img.u16(ne + 0x32);
}

void read_segments(NeModule* m, const ImageReader& img, uint64_t ne) {
  uint32_t shift = m->alignment_shift == 0 ? 9 : m->alignment_shift;
  uint64_t table = ne + m->segment_table_offset;
  for (uint32_t n = 1; n <= m->segment_count; ++n) {
    uint64_t at = table + 8 * static_cast<uint64_t>(n - 1);
    uint16_t sector = img.u16(at);
    uint16_t length = img.u16(at + 2);
    uint16_t flags = img.u16(at + 4);
    uint16_t min_alloc = img.u16(at + 6);
    NeSegment& s = m->segments[n - 1];
    s.number = static_cast<uint16_t>(n);
    s.selector = static_cast<uint16_t>(kNeFirstSelector + 8 * (n - 1));
    s.file_offset = static_cast<uint32_t>(sector) << shift;
    s.file_length = length != 0 ? length : (sector != 0 ? 65536u : 0u);
    s.alloc_size = min_alloc != 0 ? min_alloc : 65536u;
    s.flags = flags;
    if ((flags & 0x0100) != 0 && sector != 0) {
      s.reloc_offset = s.file_offset + s.file_length;
      s.reloc_count = img.u16(s.reloc_offset);
    }
  }
}

void read_entries(NeModule* m, const ImageReader& img, uint64_t ne) {
  uint64_t at = ne + m->entry_table_offset;
  uint64_t end = at + m->entry_table_length;
  uint32_t ordinal = 1;
  // Relocations may name any ordinal, so every entry is kept; the walk ends where the file does,
  // which bounds the list however the bundle counts are damaged.
  while (at < end && at < img.length) {
    uint8_t count = img.u8(at);
    uint8_t indicator = img.u8(at + 1);
    if (count == 0) break;
    at += 2;
    if (indicator == 0) {
      ordinal += count;
      continue;
    }
    const uint64_t size = indicator == 0xFF ? 6 : 3;
    for (uint32_t k = 0; k < count && at + size <= img.length; ++k, ++ordinal) {
      NeEntry e{};
      e.ordinal = static_cast<uint16_t>(ordinal);
      e.flags = img.u8(at);
      if (indicator == 0xFF) {
        e.segment = img.u8(at + 3);
        e.offset = img.u16(at + 4);
        at += 6;
      } else {
        e.segment = indicator;
        e.offset = img.u16(at + 1);
        at += 3;
      }
      m->entries.push_back(e);
    }
  }
}

int32_t read_resources(NeModule* m, const ImageReader& img, uint64_t ne) {
  if (m->resource_table_offset == m->resident_names_offset) return 0;
  uint64_t table = ne + m->resource_table_offset;
  uint16_t shift = img.u16(table);
  if (shift > 15) return kNeErrBadResourceShift;
  uint64_t at = table + 2;
  // Past the 128th record nothing more is kept, so the walk ends there.
  while (m->resource_count < kNeMaxResources) {
    uint16_t type = img.u16(at);
    if (type == 0) break;
    uint16_t count = img.u16(at + 2);
    at += 8;
    for (uint32_t k = 0; k < count && m->resource_count < kNeMaxResources; ++k, at += 12) {
      NeResource& r = m->resources[m->resource_count++];
      r.file_offset = static_cast<uint32_t>(img.u16(at)) << shift;
      r.length = static_cast<uint32_t>(img.u16(at + 2)) << shift;
      r.flags = img.u16(at + 4);
      uint16_t id = img.u16(at + 6);
      if (type & 0x8000) {
        r.type_id = type & 0x7FFF;
      } else {
        img.counted_string(table + type, r.type_name);
      }
      if (id & 0x8000) {
        r.name_id = id & 0x7FFF;
      } else {
        img.counted_string(table + id, r.name);
      }
    }
  }
  return 0;
}

}  // namespace

int32_t ne_load(NeModule* m, const uint8_t* image, uint32_t image_length) {
  *m = NeModule{};
  m->image = image;
  m->image_length = image_length;
  ImageReader img{image, image ? image_length : 0u};

  if (img.length < 64 || img.u8(0) != 'M' || img.u8(1) != 'Z') return kNeErrNoMz;
  m->ne_offset = img.u16(0x3C);
  uint64_t ne = m->ne_offset;
  if (img.length < ne + 64 || img.u8(ne) != 'N' || img.u8(ne + 1) != 'E') return kNeErrNoNe;

  read_header(m, img, ne);
  if (m->segment_count > kNeMaxSegments || m->module_ref_count > kNeMaxModuleRefs) return kNeErrTooMany;
  if (m->alignment_shift > 15) return kNeErrBadShift;

  for (uint32_t i = 0; i < m->module_ref_count; ++i) {
    uint16_t name_at = img.u16(ne + m->module_ref_table_offset + 2 * i);
    img.counted_string(ne + m->imported_names_offset + name_at, m->module_refs[i]);
  }
  img.counted_string(ne + m->resident_names_offset, m->module_refs[kNeMaxModuleRefs]);

  read_segments(m, img, ne);
  read_entries(m, img, ne);
  return read_resources(m, img, ne);
}

const NeResource* ne_find_resource(const NeModule* m, uint16_t type_id, uint16_t name_id) {
  if (m == nullptr) return nullptr;
  for (int32_t i = 0; i < m->resource_count; ++i) {
    const NeResource& r = m->resources[i];
    // Only integer ids match: a string-named record also carries id 0.
    if (r.type_name[0] != 0 || r.name[0] != 0) continue;
    if (r.type_id == type_id && r.name_id == name_id) return &r;
  }
  return nullptr;
}

const uint8_t* ne_resource_data(const NeModule* m, const NeResource* r) {
  if (m == nullptr || r == nullptr || m->image == nullptr) return nullptr;
  if (static_cast<uint64_t>(r->file_offset) + r->length > m->image_length) return nullptr;
  return m->image + r->file_offset;
}
