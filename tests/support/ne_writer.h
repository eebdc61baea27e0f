// Builds NE program files in memory for tests: an MZ header, the NE header, code and data
// segments with relocation records, entry bundles and resources named by integer or string.
// Template writers (dialogs, menus, cursors, fonts) produce resource bytes for it.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A resource type or name: an integer id, or a string when text is not empty.
struct NeWriterId {
  uint16_t number = 0;
  std::string text;

  static NeWriterId of(uint16_t n) { return NeWriterId{n, {}}; }
  static NeWriterId of(const std::string& s) { return NeWriterId{0, s}; }
};

struct NeWriterReloc {
  uint8_t address_type = 3;       // 3: 16:16 far pointer
  uint8_t flags = 0;              // target kind in bits 0-1, 0x04 additive
  uint16_t source_offset = 0xFFFF;
  uint16_t target1 = 0;           // internal reference: segment number, or 0xFF for a movable entry
  uint16_t target2 = 0;           // the target offset, or the entry's ordinal
  // When not empty: the writer links these locations in the segment's bytes (each holds the
  // next, the last 0xFFFF) and takes the first as the source offset.
  std::vector<uint16_t> chain;
};

struct NeWriterSegment {
  std::vector<uint8_t> data;      // bytes in the file; empty: no file data (sector offset 0)
  uint16_t flags = 0;             // bit 0 data segment; 0x0100 is added when relocs exist
  uint32_t alloc_size = 0;        // minimum allocation; 0 takes the data's size (written mod 65536)
  std::vector<NeWriterReloc> relocs;
};

struct NeWriterEntry {
  uint8_t flags = 1;              // exported
  uint8_t segment = 0;            // movable bundles only; fixed ones take the indicator
  uint16_t offset = 0;
};

struct NeWriterBundle {
  uint8_t indicator = 0;          // 0 unused ordinals, 0xFF movable, else the fixed segment
  uint8_t unused_count = 0;       // indicator 0 only
  std::vector<NeWriterEntry> entries;
};

struct NeWriterResource {
  NeWriterId type;
  NeWriterId name;
  std::vector<uint8_t> bytes;
  uint16_t flags = 0x0030;        // movable, pure
};

// Where the writer put things, so tests can damage a chosen table (absolute file offsets).
struct NeWriterLayout {
  uint32_t ne_offset = 0;
  uint32_t segment_table = 0;
  uint32_t resource_table = 0;    // equals resident_names when there are no resources
  uint32_t resident_names = 0;
  uint32_t module_ref_table = 0;
  uint32_t imported_names = 0;
  uint32_t entry_table = 0;
  uint32_t nonresident_names = 0;
  std::vector<uint32_t> segment_offsets;  // file offset of each segment's bytes (0 when none)
  std::vector<uint32_t> reloc_tables;     // file offset of each relocation count word (0 when none)
  std::vector<uint32_t> resource_offsets; // file offset of each resource's bytes, in add order
};

class NeWriter {
 public:
  std::string module_name = "QORTEST";
  std::vector<std::string> module_refs;   // imported module names, at most 8 for the loader
  uint16_t ne_offset = 0x40;
  uint16_t module_flags = 0x0302;
  uint16_t auto_data_segment = 0;
  uint16_t heap_size = 0;
  uint16_t stack_size = 0;
  uint16_t initial_ip = 0;
  uint16_t initial_cs = 0;
  uint16_t initial_sp = 0;
  uint16_t initial_ss = 0;
  uint16_t alignment_shift = 4;           // 0 is read as 9
  uint16_t resource_shift = 4;
  std::vector<NeWriterSegment> segments;  // segment n is segments[n - 1]
  std::vector<NeWriterBundle> bundles;
  std::vector<NeWriterResource> resources;  // grouped by type in order of first appearance

  // Appends a segment and returns its number.
  uint16_t add_segment(NeWriterSegment segment);
  void add_resource(NeWriterId type, NeWriterId name, std::vector<uint8_t> bytes);

  std::vector<uint8_t> build(NeWriterLayout* layout = nullptr) const;
};

// Little-endian stores into a byte vector at a given offset (growing it when needed).
void ne_put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value);
void ne_put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value);

// One item of a MENU resource: a command (id, text), a separator (id 0, text "") or, when
// popup is not empty, a popup whose item list follows it. The writer sets MF_POPUP for popups
// and MF_END on the last item of each list; flags adds any other bits.
struct NeMenuItem {
  NeMenuItem(uint16_t item_flags, uint16_t item_id, std::string item_text, std::vector<NeMenuItem> items = {})
      : flags(item_flags), id(item_id), text(std::move(item_text)), popup(std::move(items)) {}
  uint16_t flags;
  uint16_t id;
  std::string text;
  std::vector<NeMenuItem> popup;
};
// The RT_MENU resource bytes: the 4-byte header (version and offset 0), then the item lists.
std::vector<uint8_t> ne_menu_resource(const std::vector<NeMenuItem>& items);
