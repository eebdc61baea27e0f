// Resolving a table descriptor against the program image, in the order of its checks; the first
// failing check names the defect.
#include "formats/dos/dosfmt_descriptor.h"

#include "host/host_bytes.h"

namespace {

// Turns a descriptor into a pointer and size inside the load module, an overlay or the driver, and
// reads single strings out of string tables. dos_descriptor_check picks the address space, works
// out start and length, tests both against the space, then tests the contents, and hands out a
// pointer only when all of it passes. dos_descriptor_string finds the space again from the
// descriptor and image, so it needs the table pointer the check gave for that same pair. Nothing
// is copied or allocated: results point into the image's data and last no longer than it does.
constexpr uint32_t kDgroupEnd = kDosDgroupStart + kDosDgroupExtent;

// The length of a NUL-terminated text at start that must end within limit bytes and before end.
bool text_ends(const uint8_t* data, uint64_t start, uint64_t limit, uint64_t end, uint32_t* length) {
  // Callers pass Max + 1 as limit so the NUL may sit just past the longest text: with Max 8 it may
  // be at index 0 to 8.
  for (uint64_t i = 0; i < limit && start + i < end; ++i) {
    if (data[start + i] == 0) {
      *length = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

int32_t refuse(const uint8_t** pointer, uint32_t* size, const char** text, const char* why) {
  *pointer = nullptr;
  *size = 0;
  *text = why;
  return 0;
}

}  // namespace

const uint8_t* dos_descriptor_space(const DosTableDescriptor* d, const DosProgramImage* image, uint32_t* size) {
  *size = 0;
  switch (d->space) {
    case 1:
      *size = image->module_size;
      return image->module;
    case 2: {
      if (d->overlay < 1 || d->overlay > kDosOverlayCount || !image->program) return nullptr;
      const DosOverlay& o = image->overlays[d->overlay];
      // A cleared overlay record has number 0 and fails this match, so overlays that
      // dos_exe_overlays refused cannot be addressed.
      if (o.number != d->overlay || uint64_t{o.data_offset} + o.data_size > image->program_size) return nullptr;
      *size = o.data_size;
      return image->program + o.data_offset;
    }
    case 3:
      *size = image->driver_size;
      return image->driver_module;
    default:
      return nullptr;
  }
}

int32_t dos_descriptor_check(const DosTableDescriptor* d, const DosProgramImage* image, const uint8_t** pointer,
                             uint32_t* size, const char** text) {
  uint32_t space_size = 0;
  const uint8_t* space = dos_descriptor_space(d, image, &space_size);
  if (!space || space_size == 0) return refuse(pointer, size, text, "no such address space");
  const bool wide = d->kind == 2 || d->kind == 5 || d->kind == 7;
  // These limits keep 65536 rows of 256 bytes at 16,777,216, well inside the 32-bit size returned,
  // and give the word reads below a row of at least two bytes.
  if (d->count < 1 || d->count > 65536 || d->stride < 1 || d->stride > 256 || d->max > 4096 ||
      (wide && d->stride < 2)) {
    return refuse(pointer, size, text, "a malformed descriptor");
  }
  const bool indirect = d->flags & 1;
  uint64_t start = d->offset;
  if (d->space == 1) {
    uint32_t segment = d->segment;
    if (indirect) {
      const uint32_t w = d->segment;
      if (w > kDosDgroupExtent - 2 || uint64_t{w} + kDosDgroupStart + 2 > space_size) {
        return refuse(pointer, size, text, "its segment word lies beyond the initialised extent");
      }
      if (!dos_exe_relocated(image, kDosDgroupStart + w)) {
        return refuse(pointer, size, text, "its segment word is not relocated");
      }
      // The loaders in dosfmt_exe.cpp record relocations without applying them, so this word still
      // counts paragraphs from the module's start: 2604h gives 9732 * 16 = 155712.
      segment = load_le16(space + kDosDgroupStart + w);
    }
    start = uint64_t{segment} * 16 + d->offset;
  }
  if (start >= space_size) return refuse(pointer, size, text, "its address leaves the image");

  uint64_t length = 0;
  if (d->kind == 1 || d->kind == 2 || d->kind == 5 || d->kind == 6 || d->kind == 7) {
    length = uint64_t{d->count} * d->stride;
  } else if (d->kind == 3 || d->kind == 4) {
    // The strings lie back to back, so the table's length is known only after walking them; each
    // NUL counts, so "AB" and "C" take 5 bytes.
    uint64_t at = start;
    for (uint32_t i = 0; i < d->count; ++i) {
      uint32_t n = 0;
      if (!text_ends(space, at, uint64_t{d->max} + 1, space_size, &n)) {
        return refuse(pointer, size, text, "a string does not end within its Max");
      }
      at += n + 1;
    }
    length = at - start;
  } else {
    return refuse(pointer, size, text, "an unknown kind");
  }
  // start is already below space_size, so the subtraction cannot wrap.
  if (length > space_size - start) return refuse(pointer, size, text, "its range leaves the image");
  if (d->space == 1) {
    if (indirect && (start < kDosFarDataStart || start + length > kDosDgroupStart)) {
      return refuse(pointer, size, text, "its range lies outside the far data segments");
    }
    if (start + length > kDgroupEnd) return refuse(pointer, size, text, "its range passes DGROUP's initialised extent");
  }
  const uint8_t* table = space + start;
  if (d->kind == 5) {
    if (d->space != 1 || d->stride < 2) return refuse(pointer, size, text, "pointers outside the root");
    // The strings must end inside DGROUP's extent and inside the image.
    const uint64_t end = space_size < kDgroupEnd ? space_size : kDgroupEnd;
    for (uint32_t i = 0; i < d->count; ++i) {
      // The pointer is an offset in DGROUP, not in the module: 10h stands for linear address
      // 176144 + 16 = 176160.
      const uint32_t near = load_le16(table + uint64_t{i} * d->stride);
      if (near > kDosDgroupExtent - 1) return refuse(pointer, size, text, "a pointer leaves the initialised extent");
      uint32_t n = 0;
      if (!text_ends(space, kDosDgroupStart + uint64_t{near}, uint64_t{d->max} + 1, end, &n)) {
        return refuse(pointer, size, text, "a string does not end within its Max");
      }
    }
  }
  switch (d->check) {
    case 0:
      break;
    case 1:
      if (d->kind != 2 || load_le16(table + uint64_t{d->count - 1} * d->stride) != 0xFFFF) {
        return refuse(pointer, size, text, "its last word is not FFFFh");
      }
      break;
    case 2: {
      if (d->kind != 1 || d->high == 0) return refuse(pointer, size, text, "a group check of a non-byte table");
      uint64_t f = 0;
      // A group is a run of high-byte records closed by one zero byte, so a record's first byte
      // cannot be zero. With low 2 and high 3, the bytes 5 1 1 0 0 pass: f goes 0, 3, then 4 past
      // the first zero and 5 past the second, which is an empty group, and 5 equals the length.
      for (uint32_t g = 0; g < d->low; ++g) {
        while (true) {
          if (f >= length) return refuse(pointer, size, text, "its groups run past the table");
          if (table[f] == 0) break;
          f += d->high;
        }
        ++f;
      }
      if (f != length) return refuse(pointer, size, text, "its groups do not fill the table");
      break;
    }
    case 3:
      if (d->kind == 1 || d->kind == 2) {
        // The step is the stride, so in wider rows just the first byte or word of each row is
        // compared.
        for (uint32_t i = 0; i < d->count; ++i) {
          const uint64_t at = uint64_t{i} * d->stride;
          const uint32_t v = d->kind == 1 ? table[at] : load_le16(table + at);
          if (v < d->low || v > d->high) return refuse(pointer, size, text, "an element lies outside its range");
        }
      } else {
        return refuse(pointer, size, text, "a range check of a string table");
      }
      break;
    default:
      return refuse(pointer, size, text, "an unknown shape");
  }
  *pointer = table;
  *size = static_cast<uint32_t>(length);
  *text = "";
  return 1;
}

const uint8_t* dos_descriptor_string(const DosTableDescriptor* d, const DosProgramImage* image, const uint8_t* table,
                                     uint32_t element, uint32_t* length) {
  *length = 0;
  if (!table || element >= d->count) return nullptr;
  uint32_t space_size = 0;
  const uint8_t* space = dos_descriptor_space(d, image, &space_size);
  if (!space || table < space || table >= space + space_size) return nullptr;
  const uint64_t start = static_cast<uint64_t>(table - space);
  uint32_t n = 0;
  if (d->kind == 3 || d->kind == 4) {
    // Each call walks from the first string, so later elements cost more. The index is tested
    // after text_ends so that n holds the wanted string's length.
    uint64_t at = start;
    for (uint32_t i = 0;; ++i) {
      if (!text_ends(space, at, uint64_t{d->max} + 1, space_size, &n)) return nullptr;
      if (i == element) break;
      at += n + 1;
    }
    *length = n;
    return space + at;
  }
  if (d->kind == 5 && d->space == 1) {
    const uint64_t at = start + uint64_t{element} * d->stride;
    if (at + 2 > space_size) return nullptr;
    const uint64_t text_at = kDosDgroupStart + uint64_t{load_le16(space + at)};
    const uint64_t end = space_size < kDgroupEnd ? space_size : kDgroupEnd;
    if (!text_ends(space, text_at, uint64_t{d->max} + 1, end, &n)) return nullptr;
    *length = n;
    return space + text_at;
  }
  return nullptr;
}
