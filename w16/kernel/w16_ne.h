// The NE reader: parses the program file's headers, segment table, relocations, entry table
// and resource table into one NeModule, then gives the segments their selectors in the
// machine. The file is outside input: every read is bounds-checked against the image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int32_t kNeMaxSegments = 256;
inline constexpr int32_t kNeMaxModuleRefs = 8;
inline constexpr int32_t kNeMaxResources = 128;
inline constexpr int32_t kNeNameSize = 16;      // 15 characters and a NUL
inline constexpr uint16_t kNeFirstSelector = 0x1000;

// ne_load results.
inline constexpr int32_t kNeErrNoMz = -1;            // shorter than 64 bytes, or no "MZ"
inline constexpr int32_t kNeErrNoNe = -2;            // NE header outside the file, or no "NE"
inline constexpr int32_t kNeErrTooMany = -3;         // over 256 segments or 8 module references
inline constexpr int32_t kNeErrBadShift = -4;        // alignment shift above 15
inline constexpr int32_t kNeErrBadResourceShift = -5;  // resource alignment shift above 15
// ne_define_segments results.
inline constexpr int32_t kNeErrCodeSegment = -1;     // a code selector could not be defined
inline constexpr int32_t kNeErrDataOutside = -2;     // a data segment's bytes pass the image end
inline constexpr int32_t kNeErrDataSegment = -3;     // a data selector could not be defined
inline constexpr int32_t kNeErrRelocRead = -4;       // a relocation record passes the image end
inline constexpr int32_t kNeErrRelocKind = -5;       // not an internal 16:16 far pointer
inline constexpr int32_t kNeErrRelocTarget = -6;     // target segment 0 or beyond the count

struct NeSegment {
  uint16_t number;          // 1-based
  uint16_t selector;        // 0x1000 + 8 x (number - 1)
  uint32_t file_offset;     // sector offset << alignment shift
  uint32_t file_length;     // bytes in the file (0 or 1 .. 65536)
  uint32_t alloc_size;      // minimum allocation, 65536 for 0
  uint16_t flags;           // bit 0 data, 0x0100 relocations present
  uint32_t reloc_offset;    // file offset of the relocation count word, 0 without relocations
  uint16_t reloc_count;
};

struct NeEntry {
  uint16_t ordinal;
  uint8_t segment;
  uint8_t flags;
  uint16_t offset;
};

struct NeResource {
  uint16_t type_id;          // integer type without its high bit, 0 for a string type
  uint16_t name_id;          // integer id without its high bit, 0 for a string name
  char type_name[kNeNameSize];
  char name[kNeNameSize];
  uint32_t file_offset;
  uint32_t length;
  uint16_t flags;
};

struct NeModule {
  const uint8_t* image;
  uint32_t image_length;
  uint16_t ne_offset;              // low word of the MZ header's field at 0x3C
  uint16_t entry_table_offset;     // table offsets are relative to the NE header
  uint16_t entry_table_length;
  uint16_t module_flags;
  uint16_t auto_data_segment;
  uint16_t heap_size;
  uint16_t stack_size;
  uint16_t initial_ip;
  uint16_t initial_cs;
  uint16_t initial_sp;
  uint16_t initial_ss;
  uint16_t segment_count;
  uint16_t module_ref_count;
  uint16_t segment_table_offset;
  uint16_t resource_table_offset;
  uint16_t resident_names_offset;
  uint16_t module_ref_table_offset;
  uint16_t imported_names_offset;
  uint32_t nonresident_names_offset;  // from the file's start
  uint16_t alignment_shift;
  NeSegment segments[kNeMaxSegments];       // segments[n - 1] is segment n
  char module_refs[kNeMaxModuleRefs + 1][kNeNameSize];  // slot 8: the module's own name
  std::vector<NeEntry> entries;  // every entry the file holds, in ordinal order
  int32_t resource_count;
  NeResource resources[kNeMaxResources];
};

// Parses the image (which must outlive the module); 0 or a kNeErr* load code.
int32_t ne_load(NeModule* module, const uint8_t* image, uint32_t image_length);
// Makes the module current, defines every segment's selector, copies the data segments'
// initial bytes and applies their far-pointer relocations; 0 or a kNeErr* define code.
int32_t ne_define_segments(NeModule* module);
// The current module, null before ne_define_segments.
NeModule* ne_module();
// The first resource, in table order, with these integer type and name ids; null if none.
const NeResource* ne_find_resource(const NeModule* module, uint16_t type_id, uint16_t name_id);
// The resource's bytes inside the image, or null when its span passes the image end
// (the table's offsets and lengths come from the file).
const uint8_t* ne_resource_data(const NeModule* module, const NeResource* resource);
