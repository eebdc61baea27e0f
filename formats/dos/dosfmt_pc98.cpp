// PC-98 pictures: a 56-byte header with the palette, then four bit planes, each an LZ77 code
// driven by 16-bit flag words. A plane never reads or writes outside its 32,000 bytes.
#include "formats/dos/dosfmt_pc98.h"

#include <cstring>

#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"
#include "host/host_bytes.h"
#include "host/host_pinned.h"

namespace {

// Decodes PC-98 pictures and keeps a whole set of pinned files in g_pc98_set. dos_pc98_load reads
// and verifies each file, sends pictures through dos_pc98_pic_decode, which runs
// dos_pc98_plane_decode four times and merges the planes into one byte a pixel, and keeps the
// other files raw. The set is all or nothing: one failure closes it, and the accessors return null
// until present is set.
constexpr uint32_t kHeaderBytes = 56;

// Indexed by the pinned list's file order. A picture has its entry in pictures and a null raw
// pointer, another file the reverse; all pixels pointers lead into the one pixel_block.
struct Pc98Set {
  int32_t present;
  Pc98Picture pictures[kPc98FileCount];
  uint8_t* raw[kPc98FileCount];
  uint8_t* pixel_block;
};
Pc98Set g_pc98_set;

bool is_picture(const char* name) {
  const size_t n = std::strlen(name);
  return n > 4 && std::strcmp(name + n - 4, ".PIC") == 0;
}

bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// Flag words and data bytes share one stream, and flags are taken lowest bit first. Because the
// next word is fetched early, it lies before the data bytes of the code whose flag was the
// sixteenth; fetching it later would misread both. pos must start at or below length, or the
// subtraction in refill wraps.
struct FlagReader {
  const uint8_t* data;
  uint64_t length;
  uint64_t pos;
  uint32_t word;
  uint32_t left;
  // A new word is read as soon as the last bit of the current one is taken.
  bool take(uint32_t* bit) {
    *bit = word & 1;
    word >>= 1;
    if (--left == 0) return refill();
    return true;
  }
  bool refill() {
    if (length - pos < 2) return false;
    word = load_le16(data + pos);
    pos += 2;
    left = 16;
    return true;
  }
  bool byte(uint32_t* b) {
    if (pos >= length) return false;
    *b = data[pos++];
    return true;
  }
};

}  // namespace

int32_t dos_pc98_plane_decode(const uint8_t* data, uint64_t length, uint64_t start, uint8_t* plane, uint64_t* stop) {
  FlagReader in{data, length, start, 0, 0};
  *stop = start;
  if (start > length || !in.refill()) return kDosTruncated;
  uint64_t produced = 0;
  // Bytes past the plane are counted, never stored, and a match reaching them copies nothing.
  auto put = [&](uint8_t b) {
    if (produced < kPc98PlaneBytes) plane[produced] = b;
    ++produced;
  };
  auto copy = [&](uint64_t distance, uint32_t count) {
    // A match may not reach back before the plane's first byte. Copying byte by byte lets a match
    // overlap its own output: distance 1 with count 4 repeats the last byte four times.
    if (distance > produced) return false;
    for (uint32_t k = 0; k < count; ++k) {
      const uint64_t from = produced - distance;
      put(from < kPc98PlaneBytes ? plane[from] : 0);
    }
    return true;
  };
  while (true) {
    uint32_t f, b;
    if (!in.take(&f)) return kDosTruncated;
    // Flag 1 is a literal byte, flags 0 1 a long match and flags 0 0 a short match.
    if (f == 1) {
      if (!in.byte(&b)) return kDosTruncated;
      put(static_cast<uint8_t>(b));
      continue;
    }
    if (!in.take(&f)) return kDosTruncated;
    if (f == 1) {
      uint32_t lo, hi;
      if (!in.byte(&lo) || !in.byte(&hi)) return kDosTruncated;
      // Thirteen bits give the distance, counted back from 8192: lo F0h and hi FFh make 31 * 256 +
      // 240 = 8176, so distance 16, and the low three bits 7 make count 9.
      const uint64_t distance = 8192 - ((hi >> 3) * 256 + lo);
      uint32_t count = (hi & 7) + 2;
      // Zero length bits call for a further byte: 0 ends the plane, 1 does nothing, and 2 to 255
      // give counts 3 to 256.
      if ((hi & 7) == 0) {
        uint32_t n;
        if (!in.byte(&n)) return kDosTruncated;
        if (n == 0) {
          *stop = in.pos;
          return produced < kPc98PlaneBytes ? kDosPictureSize : kDosDecoded;
        }
        if (n == 1) continue;
        count = n + 1;
      }
      if (!copy(distance, count)) return kDosLzwCode;
      continue;
    }
    uint32_t b1, b2, d;
    if (!in.take(&b1) || !in.take(&b2)) return kDosTruncated;
    if (!in.byte(&d)) return kDosTruncated;
    // Short matches reach back 1 to 256 bytes for 2 to 5 bytes: d FEh with b1 1 and b2 0 copies 4
    // bytes from distance 2.
    if (!copy(256 - d, 2 * b1 + b2 + 2)) return kDosLzwCode;
  }
}

namespace {
// Per byte value: eight bytes in memory order, byte k holding bit 7 - k of the value in its bit 0.
struct PlaneSpread {
  uint64_t bits[256];
  PlaneSpread() {
    for (uint32_t v = 0; v < 256; ++v) {
      uint8_t pixels[8];
      for (uint32_t k = 0; k < 8; ++k) pixels[k] = static_cast<uint8_t>(v >> (7 - k) & 1);
      std::memcpy(&bits[v], pixels, 8);
    }
  }
};
}  // namespace

// The front of work receives the pixels and the planes are unpacked behind them. out->pixels
// points into work, so a caller that reuses the buffer must copy the pixels first.
int32_t dos_pc98_pic_decode(const uint8_t* data, uint64_t length, Pc98Picture* out, uint8_t* work) {
  *out = Pc98Picture{};
  if (length <= 57) return kDosTruncated;
  if (load_le16(data) != 0x4800 || load_le16(data + 2) != kHeaderBytes) return kDosPictureChunk;
  if (load_le16(data + 4) != kPc98Width || load_le16(data + 6) != kPc98Height) return kDosPictureSize;
  for (int i = 0; i < 48; ++i) out->palette[i] = data[8 + i] & 0x0F;
  uint8_t* planes = work + kPc98Pixels;
  uint64_t at = kHeaderBytes;
  for (uint32_t p = 0; p < 4; ++p) {
    if (length - at < 2) return kDosTruncated;
    const uint32_t declared = load_le16(data + at);
    at += 2;
    // The last plane may declare more than the file holds.
    if (p < 3 && declared > length - at) return kDosTruncated;
    uint64_t stop = 0;
    // The decoder gets the file's full length, so a plane that runs past its declared bytes shows
    // in stop. That is an error for the first three planes and merely noted in overrun for the
    // last.
    if (int32_t code = dos_pc98_plane_decode(data, length, at, planes + p * kPc98PlaneBytes, &stop)) return code;
    if (stop > at + declared) {
      if (p < 3) return kDosPictureChunk;
      out->overrun = 1;
    }
    at += declared;
    if (at > length) at = length;
  }
  // A plane byte covers eight pixels of its row, leftmost in bit 7; rows are 80 bytes, so the pixels
  // of byte n start at 8 n. Each plane byte is spread to one bit of eight pixel bytes through a
  // table, as the pictures are decoded at every load of the set.
  static const PlaneSpread spread;
  const uint8_t* p0 = planes;
  const uint8_t* p1 = planes + kPc98PlaneBytes;
  const uint8_t* p2 = planes + 2 * kPc98PlaneBytes;
  const uint8_t* p3 = planes + 3 * kPc98PlaneBytes;
  for (uint32_t byte = 0; byte < kPc98PlaneBytes; ++byte) {
    // Each spread byte holds 0 or 1, so shifts up to 3 stay within their byte; a pixel set in
    // planes 0 and 2 gets colour 1 + 4 = 5.
    const uint64_t eight = spread.bits[p0[byte]] | spread.bits[p1[byte]] << 1 | spread.bits[p2[byte]] << 2 |
                           spread.bits[p3[byte]] << 3;
    std::memcpy(work + 8 * byte, &eight, 8);
  }
  out->pixels = work;
  return kDosDecoded;
}

// Pointers handed out by dos_pc98_picture_at and dos_pc98_file_at are dead after this.
void dos_pc98_close() {
  for (uint32_t i = 0; i < kPc98FileCount; ++i) host_free(g_pc98_set.raw[i]);
  host_free(g_pc98_set.pixel_block);
  std::memset(&g_pc98_set, 0, sizeof(g_pc98_set));
}

int32_t dos_data_pc98_present() { return g_pc98_set.present; }

// Any earlier set is closed first, so it is gone even if this load fails. The reader is asked for
// the size with a null buffer, then for the bytes. failing_name needs room for 64 characters and
// stays empty when no file was at fault.
int32_t dos_pc98_load(Pc98Reader reader, void* source, char* failing_name) {
  dos_pc98_close();
  if (failing_name) failing_name[0] = 0;
  if (!reader) return 0;
  uint32_t count = 0;
  const PinnedFile* rows = pinned_rows(PinnedList::pc98, &count);
  if (count != kPc98FileCount) return 0;
  uint32_t pictures = 0;
  for (uint32_t i = 0; i < count; ++i) pictures += is_picture(rows[i].name);
  g_pc98_set.pixel_block = static_cast<uint8_t*>(host_calloc(uint64_t{pictures} * kPc98Pixels));
  auto* work = static_cast<uint8_t*>(host_calloc(kPc98WorkBytes));
  uint32_t slot = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const PinnedFile& row = rows[i];
    bool ok = reader(source, row.name, nullptr, 0) == row.size;
    uint8_t* buffer = nullptr;
    if (ok) {
      buffer = static_cast<uint8_t*>(host_calloc(row.size));
      ok = reader(source, row.name, buffer, row.size) == row.size && pinned_match(&row, buffer, row.size) == 0;
    }
    if (ok && is_picture(row.name)) {
      Pc98Picture picture;
      ok = dos_pc98_pic_decode(buffer, row.size, &picture, work) == kDosDecoded;
      if (ok) {
        // slot counts pictures alone, while i counts files, so the block has no gaps for the
        // others.
        uint8_t* pixels = g_pc98_set.pixel_block + uint64_t{slot++} * kPc98Pixels;
        std::memcpy(pixels, picture.pixels, kPc98Pixels);
        picture.pixels = pixels;
        g_pc98_set.pictures[i] = picture;
      }
      host_free(buffer);
      buffer = nullptr;
    }
    if (!ok) {
      // This buffer is not yet in raw, so dos_pc98_close would miss it.
      host_free(buffer);
      host_free(work);
      if (failing_name) {
        std::strncpy(failing_name, row.name, 63);
        failing_name[63] = 0;
      }
      dos_pc98_close();
      return 0;
    }
    g_pc98_set.raw[i] = buffer;
  }
  host_free(work);
  g_pc98_set.present = 1;
  return 1;
}

const Pc98Picture* dos_pc98_picture_at(uint32_t index) {
  // Null pixels mark a file that is not a picture.
  if (!g_pc98_set.present || index >= kPc98FileCount || !g_pc98_set.pictures[index].pixels) return nullptr;
  return &g_pc98_set.pictures[index];
}

const uint8_t* dos_pc98_file_at(uint32_t index, uint32_t* size) {
  *size = 0;
  if (!g_pc98_set.present || index >= kPc98FileCount || !g_pc98_set.raw[index]) return nullptr;
  uint32_t count = 0;
  *size = pinned_rows(PinnedList::pc98, &count)[index].size;
  return g_pc98_set.raw[index];
}

// Needs no loaded set, ignores ASCII case, and gives -1 for a null or unknown name.
int32_t dos_pc98_index(const char* name) {
  uint32_t count = 0;
  const PinnedFile* rows = pinned_rows(PinnedList::pc98, &count);
  for (uint32_t i = 0; name && i < count; ++i) {
    if (same_name(rows[i].name, name)) return static_cast<int32_t>(i);
  }
  return -1;
}
