// Table descriptors: a record that names a table of the DOS program by address space, segment,
// offset, element kind and size, resolved against a program image into a checked pointer and
// size. The data set resolves the 104 of kDosDataTables; the DOS engine resolves its own.
#pragma once
#include <cstdint>

#include "formats/dos/dosfmt_exe.h"

struct DosTableDescriptor {
  uint8_t space;    // 1 load module, 2 overlay, 3 driver load module
  uint8_t overlay;  // 1-23 for space 2
  uint8_t kind;     // 1 bytes, 2 words, 3/4 strings, 5 near pointers to strings, 6/7 fixed rows
  uint8_t check;    // 0 none, 1 last word FFFFh, 2 groups, 3 element range
  uint16_t segment; // space 1; with flags bit 0 the DGROUP offset of the segment word
  uint16_t offset;
  uint32_t count;   // rows or strings
  uint32_t stride;  // bytes a row
  uint32_t max;     // longest string allowed
  uint16_t flags;   // bit 0: segment indirection
  uint16_t low;     // smallest element, or the number of groups
  uint16_t high;    // largest element, or the group record size
  const char* name;
  const char* places;  // the program's code places that read it (diagnostics only)
};

// Fixed facts of the supported DOS program.
inline constexpr uint32_t kDosModuleSize = 203584;
inline constexpr uint32_t kDosDgroupStart = 176144;  // segment 2B01h
inline constexpr uint32_t kDosDgroupExtent = 27440;
inline constexpr uint32_t kDosFarDataStart = 155712;  // segment 2604h

inline constexpr uint32_t kDosDataTableCount = 104;
extern const DosTableDescriptor kDosDataTables[kDosDataTableCount];

// 1 accepted (pointer, size, empty text) or 0 (null, 0, one of the check texts).
int32_t dos_descriptor_check(const DosTableDescriptor* descriptor, const DosProgramImage* image,
                             const uint8_t** pointer, uint32_t* size, const char** text);
// Element i of a string table (kinds 3 and 4) or of a near-pointer table (kind 5), with its length.
const uint8_t* dos_descriptor_string(const DosTableDescriptor* descriptor, const DosProgramImage* image,
                                     const uint8_t* table, uint32_t element, uint32_t* length);
// The data of the descriptor's address space, or null.
const uint8_t* dos_descriptor_space(const DosTableDescriptor* descriptor, const DosProgramImage* image,
                                    uint32_t* size);
