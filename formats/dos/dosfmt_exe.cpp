// MZ headers, EXEPACK and the overlays. Every bound is checked before a byte is touched: a file
// of the right size may hold anything.
#include "formats/dos/dosfmt_exe.h"

#include <algorithm>
#include <cstring>

#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

// Builds a DosProgramImage from a program file, either by copying its load module (dos_exe_load)
// or by expanding an EXEPACK one (dos_exe_unpack), both after dos_exe_header has bounded the
// header. Relocations are recorded but not applied; their sorted linear addresses serve
// dos_exe_relocated. The loaders also leave image_end, the file position from which
// dos_exe_overlays is meant to search. Both reset the record without freeing it, so a loaded image
// must go through dos_exe_free before it is reused.
constexpr uint32_t kExepackRelocGap = 293;  // from the EXEPACK header to its relocation sections

// The ascending order is required by the binary search in dos_exe_relocated. The largest sum,
// 65535 * 16 + 65535, fits easily in 32 bits.
uint32_t* sorted_addresses(const DosRelocation* items, uint32_t count) {
  auto* linear = static_cast<uint32_t*>(host_calloc(uint64_t{count} * 4));
  for (uint32_t i = 0; i < count; ++i) linear[i] = uint32_t{items[i].segment} * 16 + items[i].offset;
  std::sort(linear, linear + count);
  return linear;
}

}  // namespace

int32_t dos_exe_header(const uint8_t* data, uint64_t length, uint64_t position, DosMzHeader* out) {
  *out = DosMzHeader{};
  // Fourteen words are read below, hence 28 bytes; testing position first keeps the subtraction
  // from wrapping.
  if (position > length || length - position < 28) return kDosTruncated;
  const uint8_t* h = data + position;
  const uint64_t room = length - position;
  auto word = [h](int i) { return load_le16(h + 2 * i); };
  const bool signature = (h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M');
  const uint32_t last = word(1), pages = word(2), relocs = word(3);
  if (!signature || last >= 512 || pages == 0) return kDosMzHeader;
  const uint32_t header_size = uint32_t{word(4)} * 16;
  // The last word gives the bytes used in the final page, with 0 meaning a full one: 3 pages with
  // last 100 make 1536 - 412 = 1124 bytes.
  const uint32_t image_size = pages * 512 - (last ? 512 - last : 0);
  if (image_size < header_size || image_size > room) return kDosMzHeader;
  // Keeps the whole relocation table inside the header, which lets dos_exe_load read the entries
  // without further bounds tests.
  if (relocs != 0 && uint32_t{word(12)} + relocs * 4 > header_size) return kDosMzHeader;
  out->position = static_cast<uint32_t>(position);
  out->header_size = header_size;
  out->image_size = image_size;
  out->cs = word(11);
  out->ip = word(10);
  out->ss = word(7);
  out->sp = word(8);
  out->overlay = word(13);
  out->reloc_count = static_cast<uint16_t>(relocs);
  out->reloc_offset = word(12);
  return kDosDecoded;
}

int32_t dos_exe_load(const uint8_t* data, uint64_t length, DosProgramImage* out) {
  *out = DosProgramImage{};
  DosMzHeader mz;
  if (int32_t code = dos_exe_header(data, length, 0, &mz)) return code;
  const uint32_t module_size = mz.image_size - mz.header_size;
  if (module_size > kDosMaxLoadModule) return kDosMzHeader;
  const uint8_t* table = data + mz.reloc_offset;
  // Every entry is tested before the first allocation, so a refusal leaves nothing to free. The +
  // 2 covers the relocated word itself.
  for (uint32_t i = 0; i < mz.reloc_count; ++i) {
    const uint64_t end = uint64_t{load_le16(table + 4 * i + 2)} * 16 + load_le16(table + 4 * i) + 2;
    if (end > module_size) return kDosMzHeader;
  }
  out->module = static_cast<uint8_t*>(host_calloc(module_size));
  std::memcpy(out->module, data + mz.header_size, module_size);
  out->module_size = module_size;
  out->reloc_count = mz.reloc_count;
  out->relocations = static_cast<DosRelocation*>(host_calloc(uint64_t{mz.reloc_count} * sizeof(DosRelocation)));
  for (uint32_t i = 0; i < mz.reloc_count; ++i) {
    out->relocations[i] = {load_le16(table + 4 * i), load_le16(table + 4 * i + 2)};
  }
  out->relocated = sorted_addresses(out->relocations, mz.reloc_count);
  out->cs = mz.cs;
  out->ip = mz.ip;
  out->ss = mz.ss;
  out->sp = mz.sp;
  out->image_end = mz.image_size;
  return kDosDecoded;
}

// Works from the end of the buffer downwards, s reading packed bytes and d writing output. Below
// trailing FFh padding, each command is read as an opcode, a count high byte and a count low byte:
// B0h fills with the one byte below, B2h copies the count of bytes below, and bit 0 set marks the
// last command. The bytes 41h 05h 00h B1h thus write five times 41h and stop. Bytes that no
// command wrote stay as they are, and running out without a last command is a failure.
int32_t dos_exepack_run(uint8_t* buffer, uint32_t packed_length, uint32_t destination_length,
                        uint32_t* command_count) {
  // Signed 64-bit indices: every requirement below is compared before any byte moves, so an
  // index that would step below 0 or past the buffer is refused rather than wrapped.
  int64_t s = int64_t{packed_length} - 1;
  int64_t d = int64_t{destination_length} - 1;
  const uint32_t limit = packed_length / 3 + 1;
  uint32_t count = 0;
  if (command_count) *command_count = 0;
  if (packed_length > destination_length) return kDosExepack;
  while (s >= 0 && buffer[s] == 0xFF) --s;
  while (s > 1) {
    const uint8_t c = buffer[s];
    const int64_t n = int64_t{buffer[s - 1]} * 256 + buffer[s - 2];
    if ((c & 0xFE) == 0xB0) {
      // The last test keeps the fill above index s - 4, the next packed byte still to be read.
      if (s < 3 || n > d + 1 || d - n < s - 4) return kDosExepack;
      std::memset(buffer + (d - n + 1), buffer[s - 3], static_cast<size_t>(n));
      s -= 4;
    } else if ((c & 0xFE) == 0xB2) {
      if (n > s - 2 || n > d + 1 || d < s - 3) return kDosExepack;
      // Source and destination may overlap with the destination higher or equal, so the copy must
      // run downwards to read each byte before it is overwritten.
      for (int64_t k = 0; k < n; ++k) buffer[d - k] = buffer[s - 3 - k];
      s = s - 3 - n;
    } else {
      return kDosExepack;
    }
    d -= n;
    ++count;
    if (command_count) *command_count = count;
    if (c & 1) return kDosDecoded;
    if (count >= limit) return kDosExepack;
  }
  return kDosExepack;
}

int32_t dos_exe_unpack(const uint8_t* data, uint64_t length, DosProgramImage* out) {
  *out = DosProgramImage{};
  DosMzHeader mz;
  if (int32_t code = dos_exe_header(data, length, 0, &mz)) return code;
  if (mz.reloc_count != 0 || mz.cs == 0) return kDosExepack;
  const uint8_t* module = data + mz.header_size;
  const uint32_t m = mz.image_size - mz.header_size;
  const uint32_t p = uint32_t{mz.cs} * 16;
  if (p > m || m - p < 16 || mz.ip != 16) return kDosExepack;
  const uint8_t* xh = module + p;
  const uint16_t real_ip = load_le16(xh), real_cs = load_le16(xh + 2), exepack_size = load_le16(xh + 6);
  const uint16_t real_sp = load_le16(xh + 8), real_ss = load_le16(xh + 10);
  const uint32_t dest = uint32_t{load_le16(xh + 12)} * 16;
  // The expansion runs in place with the packed bytes at the front of the buffer, so dest may not
  // be smaller than p.
  if (xh[14] != 'R' || xh[15] != 'B' || exepack_size != m - p || dest < p || dest > kDosMaxLoadModule) {
    return kDosExepack;
  }
  // The packed relocations: 16 sections of a count and that many offsets, ending the module.
  uint64_t at = uint64_t{p} + kExepackRelocGap;
  uint32_t total = 0;
  for (uint32_t j = 0; j < 16; ++j) {
    if (at + 2 > m) return kDosExepack;
    const uint32_t n = load_le16(module + at);
    if (at + 2 + uint64_t{n} * 2 > m) return kDosExepack;
    for (uint32_t k = 0; k < n; ++k) {
      // Section j holds offsets from segment j * 1000h: offset 34h in section 2 is linear 131072 +
      // 52 = 131124, and its word must end within dest.
      if (uint64_t{load_le16(module + at + 2 + 2 * k)} + uint64_t{j} * 65536 + 2 > dest) return kDosExepack;
    }
    at += 2 + uint64_t{n} * 2;
    total += n;
  }
  if (at != m) return kDosExepack;

  auto* buffer = static_cast<uint8_t*>(host_calloc(dest));
  std::memcpy(buffer, module, p);
  uint32_t commands = 0;
  if (dos_exepack_run(buffer, p, dest, &commands) != kDosDecoded) {
    host_free(buffer);
    return kDosExepack;
  }
  out->module = buffer;
  out->module_size = dest;
  out->reloc_count = total;
  out->relocations = static_cast<DosRelocation*>(host_calloc(uint64_t{total} * sizeof(DosRelocation)));
  // Second walk over the same sections, without bounds tests because the first walk made them all.
  at = uint64_t{p} + kExepackRelocGap;
  uint32_t i = 0;
  for (uint32_t j = 0; j < 16; ++j) {
    const uint32_t n = load_le16(module + at);
    for (uint32_t k = 0; k < n; ++k) {
      out->relocations[i++] = {load_le16(module + at + 2 + 2 * k), static_cast<uint16_t>(j * 0x1000)};
    }
    at += 2 + uint64_t{n} * 2;
  }
  out->relocated = sorted_addresses(out->relocations, total);
  out->cs = real_cs;
  out->ip = real_ip;
  out->ss = real_ss;
  out->sp = real_sp;
  out->image_end = mz.image_size;
  out->unpack_count = commands;
  return kDosDecoded;
}

int32_t dos_exe_overlays(const uint8_t* data, uint64_t length, uint32_t image_end, DosOverlay* overlays) {
  auto refuse = [overlays](int32_t code) {
    for (uint32_t i = 0; i <= kDosOverlayCount; ++i) overlays[i] = DosOverlay{};
    return code;
  };
  refuse(0);
  uint64_t at = image_end;
  for (uint32_t i = 1; i <= kDosOverlayCount; ++i) {
    while (at < length && data[at] == 0) ++at;
    if (at >= length || length - at < 28) return refuse(1);
    DosMzHeader mz;
    if (dos_exe_header(data, length, at, &mz) != kDosDecoded || mz.overlay != i) return refuse(2);
    overlays[i] = {static_cast<uint32_t>(at), static_cast<uint32_t>(at + mz.header_size),
                   mz.image_size - mz.header_size, mz.overlay, mz.reloc_count};
    at += mz.image_size;
  }
  // The file must end exactly where overlay 23 does; even trailing zeros are refused, and the
  // records are cleared again.
  return at == length ? 0 : refuse(2);
}

void dos_exe_free(DosProgramImage* image) {
  host_free(image->module);
  host_free(image->relocations);
  host_free(image->relocated);
  *image = DosProgramImage{};
}

int32_t dos_exe_relocated(const DosProgramImage* image, uint32_t linear_address) {
  if (!image->relocated) return 0;
  return std::binary_search(image->relocated, image->relocated + image->reloc_count, linear_address) ? 1 : 0;
}
