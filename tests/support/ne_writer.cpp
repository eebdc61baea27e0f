// The NE writer for tests: lays out the headers and tables the way a linker of the format
// does (tables after the NE header, then sector-aligned segments, then resources) and
// reports where each part went.
#include "ne_writer.h"

#include <map>
#include <stdexcept>

#include "host/host_bytes.h"

namespace {

void put8(std::vector<uint8_t>& b, uint8_t v) { b.push_back(v); }
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.resize(b.size() + 2);
  store_le16(b.data() + b.size() - 2, v);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  b.resize(b.size() + 4);
  store_le32(b.data() + b.size() - 4, v);
}
void put_counted(std::vector<uint8_t>& b, const std::string& s) {
  if (s.size() > 255) throw std::invalid_argument("NE name longer than 255 characters");
  put8(b, static_cast<uint8_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
void align(std::vector<uint8_t>& b, uint32_t unit) {
  while (b.size() % unit != 0) b.push_back(0);
}

}  // namespace

void ne_put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  store_le16(bytes.data() + at, value);
}

void ne_put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  store_le32(bytes.data() + at, value);
}

uint16_t NeWriter::add_segment(NeWriterSegment segment) {
  segments.push_back(std::move(segment));
  return static_cast<uint16_t>(segments.size());
}

void NeWriter::add_resource(NeWriterId type, NeWriterId name, std::vector<uint8_t> bytes) {
  resources.push_back(NeWriterResource{std::move(type), std::move(name), std::move(bytes)});
}

std::vector<uint8_t> NeWriter::build(NeWriterLayout* layout_out) const {
  NeWriterLayout layout;
  std::vector<uint8_t> out(ne_offset, 0);
  if (ne_offset < 64) throw std::invalid_argument("NE header inside the MZ header");
  out[0] = 'M';
  out[1] = 'Z';
  ne_put16(out, 0x08, 4);        // header paragraphs
  ne_put16(out, 0x18, 0x40);     // relocation table offset: marks a new-style header
  ne_put32(out, 0x3C, ne_offset);
  const uint32_t ne = ne_offset;
  layout.ne_offset = ne;
  out.resize(ne + 64, 0);

  // Segment table, filled in once the segments are placed.
  layout.segment_table = static_cast<uint32_t>(out.size());
  out.resize(out.size() + 8 * segments.size(), 0);

  // Resource table: types in order of first appearance, names in add order, strings after.
  std::vector<std::vector<size_t>> groups;
  {
    std::map<std::string, size_t> group_of;
    for (size_t i = 0; i < resources.size(); ++i) {
      const NeWriterId& t = resources[i].type;
      std::string key(1, t.text.empty() ? '#' : '$');
      key += t.text.empty() ? std::to_string(t.number) : t.text;
      auto it = group_of.find(key);
      if (it == group_of.end()) {
        group_of[key] = groups.size();
        groups.push_back({i});
      } else {
        groups[it->second].push_back(i);
      }
    }
  }
  std::vector<uint32_t> name_record_at(resources.size(), 0);
  layout.resource_table = static_cast<uint32_t>(out.size());
  if (!resources.empty()) {
    const uint32_t table = layout.resource_table;
    uint32_t strings_at = 2 + 2;
    for (const auto& g : groups) strings_at += 8 + 12 * static_cast<uint32_t>(g.size());
    std::vector<uint8_t> strings;
    auto id_word = [&](const NeWriterId& id) -> uint16_t {
      if (id.text.empty()) return static_cast<uint16_t>(0x8000 | id.number);
      uint32_t at = strings_at + static_cast<uint32_t>(strings.size());
      put_counted(strings, id.text);
      return static_cast<uint16_t>(at);
    };
    put16(out, resource_shift);
    for (const auto& g : groups) {
      put16(out, id_word(resources[g[0]].type));
      put16(out, static_cast<uint16_t>(g.size()));
      put32(out, 0);
      for (size_t i : g) {
        name_record_at[i] = static_cast<uint32_t>(out.size());
        put16(out, 0);  // offset and length, patched below
        put16(out, 0);
        put16(out, resources[i].flags);
        put16(out, id_word(resources[i].name));
        put32(out, 0);
      }
    }
    put16(out, 0);
    if (out.size() - table != strings_at) throw std::logic_error("resource table size");
    out.insert(out.end(), strings.begin(), strings.end());
    put8(out, 0);
  }

  layout.resident_names = static_cast<uint32_t>(out.size());
  put_counted(out, module_name);
  put16(out, 0);
  put8(out, 0);

  layout.module_ref_table = static_cast<uint32_t>(out.size());
  std::vector<uint8_t> imported{0};
  for (const std::string& ref : module_refs) {
    put16(out, static_cast<uint16_t>(imported.size()));
    put_counted(imported, ref);
  }
  layout.imported_names = static_cast<uint32_t>(out.size());
  out.insert(out.end(), imported.begin(), imported.end());

  layout.entry_table = static_cast<uint32_t>(out.size());
  uint16_t movable_entries = 0;
  for (const NeWriterBundle& b : bundles) {
    if (b.indicator == 0) {
      put8(out, b.unused_count);
      put8(out, 0);
      continue;
    }
    if (b.entries.empty() || b.entries.size() > 255) throw std::invalid_argument("bundle size");
    put8(out, static_cast<uint8_t>(b.entries.size()));
    put8(out, b.indicator);
    for (const NeWriterEntry& e : b.entries) {
      put8(out, e.flags);
      if (b.indicator == 0xFF) {
        ++movable_entries;
        put16(out, 0x3FCD);  // INT 3Fh
        put8(out, e.segment);
      }
      put16(out, e.offset);
    }
  }
  put8(out, 0);
  const uint32_t entry_length = static_cast<uint32_t>(out.size()) - layout.entry_table;

  layout.nonresident_names = static_cast<uint32_t>(out.size());
  put_counted(out, module_name);
  put16(out, 0);
  put8(out, 0);
  const uint32_t nonresident_length = static_cast<uint32_t>(out.size()) - layout.nonresident_names;

  // Segments, each at a sector boundary, relocation records right after its bytes.
  const uint32_t shift = alignment_shift == 0 ? 9 : alignment_shift;
  for (size_t n = 0; n < segments.size(); ++n) {
    NeWriterSegment s = segments[n];
    uint16_t flags = s.flags;
    for (const NeWriterReloc& r : s.relocs) {
      for (size_t k = 0; k < r.chain.size(); ++k) {
        uint16_t next = k + 1 < r.chain.size() ? r.chain[k + 1] : 0xFFFF;
        ne_put16(s.data, r.chain[k], next);
      }
    }
    if (!s.relocs.empty()) flags |= 0x0100;
    uint32_t sector = 0;
    uint32_t seg_offset = 0;
    uint32_t reloc_table = 0;
    if (!s.data.empty()) {
      if (s.data.size() > 65536) throw std::invalid_argument("segment over 64 KiB");
      align(out, 1u << shift);
      seg_offset = static_cast<uint32_t>(out.size());
      sector = seg_offset >> shift;
      if (sector > 0xFFFF) throw std::invalid_argument("segment beyond the sector range");
      out.insert(out.end(), s.data.begin(), s.data.end());
      if (!s.relocs.empty()) {
        reloc_table = static_cast<uint32_t>(out.size());
        put16(out, static_cast<uint16_t>(s.relocs.size()));
        for (const NeWriterReloc& r : s.relocs) {
          put8(out, r.address_type);
          put8(out, r.flags);
          put16(out, r.chain.empty() ? r.source_offset : r.chain[0]);
          put16(out, r.target1);
          put16(out, r.target2);
        }
      }
    }
    uint32_t alloc = s.alloc_size != 0 ? s.alloc_size : static_cast<uint32_t>(s.data.size());
    uint32_t at = layout.segment_table + 8 * static_cast<uint32_t>(n);
    ne_put16(out, at, static_cast<uint16_t>(sector));
    ne_put16(out, at + 2, static_cast<uint16_t>(s.data.size()));
    ne_put16(out, at + 4, flags);
    ne_put16(out, at + 6, static_cast<uint16_t>(alloc));
    layout.segment_offsets.push_back(seg_offset);
    layout.reloc_tables.push_back(reloc_table);
  }

  // Resources, each at a resource-sector boundary, lengths rounded up to whole sectors.
  const uint32_t unit = 1u << resource_shift;
  layout.resource_offsets.assign(resources.size(), 0);
  for (size_t i = 0; i < resources.size(); ++i) {
    align(out, unit);
    uint32_t at = static_cast<uint32_t>(out.size());
    layout.resource_offsets[i] = at;
    out.insert(out.end(), resources[i].bytes.begin(), resources[i].bytes.end());
    align(out, unit);
    uint32_t sectors = (static_cast<uint32_t>(resources[i].bytes.size()) + unit - 1) / unit;
    if ((at >> resource_shift) > 0xFFFF || sectors > 0xFFFF)
      throw std::invalid_argument("resource beyond the sector range");
    ne_put16(out, name_record_at[i], static_cast<uint16_t>(at >> resource_shift));
    ne_put16(out, name_record_at[i] + 2, static_cast<uint16_t>(sectors));
  }

  // The NE header; table offsets are relative to it.
  auto rel = [&](uint32_t abs) { return static_cast<uint16_t>(abs - ne); };
  out[ne] = 'N';
  out[ne + 1] = 'E';
  out[ne + 2] = 5;  // linker version
  ne_put16(out, ne + 0x04, rel(layout.entry_table));
  ne_put16(out, ne + 0x06, static_cast<uint16_t>(entry_length));
  ne_put16(out, ne + 0x0C, module_flags);
  ne_put16(out, ne + 0x0E, auto_data_segment);
  ne_put16(out, ne + 0x10, heap_size);
  ne_put16(out, ne + 0x12, stack_size);
  ne_put16(out, ne + 0x14, initial_ip);
  ne_put16(out, ne + 0x16, initial_cs);
  ne_put16(out, ne + 0x18, initial_sp);
  ne_put16(out, ne + 0x1A, initial_ss);
  ne_put16(out, ne + 0x1C, static_cast<uint16_t>(segments.size()));
  ne_put16(out, ne + 0x1E, static_cast<uint16_t>(module_refs.size()));
  ne_put16(out, ne + 0x20, static_cast<uint16_t>(nonresident_length));
  ne_put16(out, ne + 0x22, rel(layout.segment_table));
  ne_put16(out, ne + 0x24, rel(layout.resource_table));
  ne_put16(out, ne + 0x26, rel(layout.resident_names));
  ne_put16(out, ne + 0x28, rel(layout.module_ref_table));
  ne_put16(out, ne + 0x2A, rel(layout.imported_names));
  ne_put32(out, ne + 0x2C, layout.nonresident_names);
  ne_put16(out, ne + 0x30, movable_entries);
  ne_put16(out, ne + 0x32, alignment_shift);
  ne_put16(out, ne + 0x34, static_cast<uint16_t>(resources.size()));
  out[ne + 0x36] = 2;  // target: Windows
  ne_put16(out, ne + 0x3E, 0x030A);

  if (layout_out) *layout_out = std::move(layout);
  return out;
}

namespace {
void put_menu_items(std::vector<uint8_t>& out, const std::vector<NeMenuItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const NeMenuItem& item = items[i];
    uint16_t flags = item.flags;
    if (!item.popup.empty()) flags |= 0x0010;
    if (i + 1 == items.size()) flags |= 0x0080;
    out.push_back(static_cast<uint8_t>(flags));
    out.push_back(static_cast<uint8_t>(flags >> 8));
    if ((flags & 0x0010) == 0) {
      out.push_back(static_cast<uint8_t>(item.id));
      out.push_back(static_cast<uint8_t>(item.id >> 8));
    }
    out.insert(out.end(), item.text.begin(), item.text.end());
    out.push_back(0);
    if ((flags & 0x0010) != 0) put_menu_items(out, item.popup);
  }
}
}  // namespace

std::vector<uint8_t> ne_menu_resource(const std::vector<NeMenuItem>& items) {
  std::vector<uint8_t> out(4, 0);
  put_menu_items(out, items);
  return out;
}
