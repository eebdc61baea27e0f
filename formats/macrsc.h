// Resource files laid out as a Macintosh resource fork (big-endian fields): a parser into a flat
// list of references, lookup by type and id, and a merger that writes a base file's resources with
// chosen ones replaced or added. A plain library: no state of its own, any thread, one per record.
#pragma once
#include <cstdint>

struct MacResourceRef {
  uint8_t type[4];        // as the four bytes stand in the file
  uint32_t type_index;    // index of its entry in the type list
  int16_t id;
  uint8_t attributes;
  int16_t name_length;    // -1: no name
  const uint8_t* name;    // not terminated; null without a name
  const uint8_t* data;    // the resource's bytes, after the record's 4-byte length
  uint32_t size;          // bytes of data
};

// Pointers of the references point into the parsed image, which must outlive the record.
struct MacResourceFile {
  MacResourceRef* refs;   // type-list order, then reference-list order; from host_calloc
  uint32_t count;
  uint16_t attributes;    // the map's resource file attributes
};

// What macrsc_merge asks of its caller about each addition; either routine may be null.
struct MacResourceChoice {
  void* user;
  int32_t (*take)(void* user, const MacResourceRef* ref);     // non-zero: use this addition
  void (*dropped)(void* user, const MacResourceRef* ref);     // left out: the result would not fit
};

inline constexpr uint32_t kMacrscSearchBytes = 1500000;  // of an image parsed, and of a file written
inline constexpr uint32_t kMacrscMaxRefs = 8192;

// 0, or -1 with out empty.
int32_t macrsc_parse(const uint8_t* image, uint64_t length, MacResourceFile* out);
void macrsc_free(MacResourceFile* file);
// Index of the last reference with ref's type and this id, or -1.
int32_t macrsc_find_ref(const MacResourceFile* file, const MacResourceRef* ref, int16_t id);
// The number of additions written (out_image from host_calloc, the caller frees it), 0 with no
// image, or -1 when base and additions together hold more than 8,192 references. base may be null
// (an empty file); choice may be null (every addition is taken).
int32_t macrsc_merge(const MacResourceFile* base, const MacResourceFile* additions, const MacResourceChoice* choice,
                     uint8_t** out_image, uint32_t* out_length);
