// The font table: FNT images parsed from vgasys.fon, from the font files the game adds and from
// the program's own built-in font; LOGFONT matching, the Win16 font records and the Win16 font
// functions. FNT and FON bytes are outside input: every field is read within the image, and a
// font whose glyph table does not fit its image is refused.
#include "w16/gdi/w16_font.h"

#include <cstdlib>
#include <cstring>

#include "host/host_api.h"
#include "host/host_bytes.h"
#include "host/host_files.h"
#include "machine/vm_callthru.h"
#include "machine/vm_memory.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_regs.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_dc.h"
#include "w16/kernel/w16_dos.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/kernel/w16_platform.h"

namespace {
#include "w16/gdi/w16_builtin_font.inc"

// A slot runs from the first successful AddFontResource of a name to the RemoveFontResource that
// drops its last reference. Its index in g_slots is the source value of its fonts, which is how
// they are found again when the slot goes.
struct FontFileSlot {
  int32_t in_use;
  char name[16];       // as the game wrote it, at most 15 characters
  uint8_t* contents;   // host memory; the fonts of the slot point into it
  int32_t size;
  int32_t references;
};

// Entries 0 to g_count - 1 are in use with no gaps. Font objects hold indices into this table and
// not pointers, so whatever moves entries must also rebind those objects.
W16Font g_fonts[kW16FontCapacity];
int32_t g_count = 0;
// -1 while there is no system font; start-up sets it to 0 when vgasys.fon gave at least one font.
int32_t g_system = -1;
// Only grows between start-ups, so the id of a removed font is not given to a later one.
int32_t g_next_id = 0;
// Kept outside g_fonts, so it is neither counted, matched by face nor enumerated; it is reached
// through its own index and its own id.
W16Font g_builtin;
int32_t g_builtin_present = 0;
FontFileSlot g_slots[kW16FontFileSlots];

uint32_t u16_at(const uint8_t* p, uint32_t at) { return load_le16(p + at); }
uint32_t u32_at(const uint8_t* p, uint32_t at) { return load_le32(p + at); }
int16_t i16_at(const uint8_t* p, uint32_t at) { return static_cast<int16_t>(load_le16(p + at)); }

// Keeps the low 16 bits, so a negative value is stored in two's complement.
void put16(uint8_t* out, uint32_t at, int32_t v) { store_le16(out + at, static_cast<uint32_t>(v)); }

// A new font at the end of the table, with the next id while ids last.
void append_font(const W16Font& font, uint16_t resource_id) {
  // Callers check g_count against the capacity before they come here.
  W16Font& f = g_fonts[g_count++];
  f = font;
  // An NE file marks an integer resource id with bit 15; 0x8001 is kept as 1.
  f.resource_id = resource_id & 0x7FFFu;
  if (g_next_id <= kW16LastFontId) {
    f.font_id = static_cast<uint8_t>(g_next_id++);
  } else {
    f.font_id = kW16NoFontId;
  }
}

// Reads a game string of at most 15 characters into 16 bytes; false when it is longer or a
// byte of it cannot be read.
bool read_font_file_name(FarPtr name, char out[16]) {
  for (uint32_t i = 0; i < 16; ++i) {
    // One byte is asked for at a time, so a short name that ends just before unreadable memory is
    // still accepted. The terminator has to be among the first 16 bytes.
    const uint8_t* p = vm_try_host(vm_far_add(name, i), 1);
    if (p == nullptr) return false;
    out[i] = static_cast<char>(*p);
    if (*p == 0) return true;
  }
  return false;
}

int32_t fonts_of_slot(int32_t slot) {
  int32_t n = 0;
  for (int32_t i = 0; i < g_count; ++i) n += g_fonts[i].source == slot ? 1 : 0;
  return n;
}

// Frees the memory that the slot's fonts point into, so those fonts must leave the table before
// anything reads them again.
void clear_slot(FontFileSlot& s) {
  host_free(s.contents);
  s = FontFileSlot{};
}

// The whole file through the emulated DOS's name rule; null when it cannot be had.
uint8_t* read_font_file(FarPtr name, int32_t* size_out) {
  char dos_name[16];
  if (w16_dos_file_name(name, dos_name, sizeof dos_name) != 0) return nullptr;
  const int32_t file = host_file_open(dos_name, 0, 0, 0);
  if (file < 0) return nullptr;
  const int32_t size = host_file_size(file);
  uint8_t* bytes = nullptr;
  // An empty file, one whose size cannot be told or one above the limit leaves bytes null, and
  // control still reaches the close below.
  if (size > 0 && static_cast<uint32_t>(size) <= kW16FontFileMaxBytes) {
    bytes = static_cast<uint8_t*>(host_calloc(static_cast<uint32_t>(size)));
    int32_t done = 0;
    while (done < size) {
      const int32_t n = host_file_read(file, bytes + done, static_cast<uint32_t>(size - done));
      // A read may deliver less than was asked for, so the loop goes on until the size is reached.
      // An error or an early end leaves done short of size, and the partial contents are dropped.
      if (n <= 0) break;
      done += n;
    }
    if (done != size) {
      host_free(bytes);
      bytes = nullptr;
    }
  }
  host_file_close(file);
  *size_out = size;
  return bytes;
}

// Font objects keep the face they were made for when fonts leave the table: their indices
// follow the table as it closes up, and an object whose face left falls back to the system font.
void rebind_font_objects(const int32_t* new_index, int32_t old_count) {
  auto rebind = [&](W16GdiObject* o) {
    if (o == nullptr || o->type != kW16ObjFont) return;
    const int32_t i = o->font.font_index;
    // A removed face maps to -1. An index outside the old table, -1 included, stays as it is.
    if (i >= 0 && i < old_count) o->font.font_index = new_index[i];
  };
  for (uint32_t slot = 0; slot < kW16GdiHandleCount; ++slot) rebind(w16_gdi_slot_object(slot));
  for (int32_t n = 0; n < kW16StockCount; ++n) rebind(w16_gdi_object(w16_stock_handle(n)));
}

// Copies at most 31 characters and writes no terminator; the caller's buffer is zeroed beforehand
// and supplies it.
void put_face(uint8_t* out, const char* face) {
  for (uint32_t i = 0; i < 31 && face[i] != 0; ++i) out[i] = static_cast<uint8_t>(face[i]);
}
}  // namespace

// ---- parsing ------------------------------------------------------------------------------

int32_t w16_parse_fnt(W16Font* font, const uint8_t* image, uint32_t length, int32_t source) {
  // Returns 0 when the font was accepted and -1 when not. The 118 bytes asked for here cover the
  // fixed header fields read below, the last of which is the face offset at 105 to 108, so those
  // reads need no check of their own.
  if (image == nullptr || length <= 117) return -1;
  *font = W16Font{};
  const uint32_t version = u16_at(image, 0);
  if (version != 0x0200 && version != 0x0300) return -1;
  if ((u16_at(image, 66) & 1u) != 0) return -1;  // a vector font
  const uint32_t first = image[95];
  const uint32_t last = image[96];
  if (last < first) return -1;
  const uint32_t table = version == 0x0200 ? 118u : 148u;
  const uint32_t entry = version == 0x0200 ? 4u : 6u;
  // The table has one entry per character and one more behind the last, hence the + 2. A version
  // 0x0200 font with characters 32 to 255 needs 225 entries of 4 bytes after the 118-byte header,
  // so at least 1018 bytes.
  if (static_cast<uint64_t>(table) + static_cast<uint64_t>(entry) * (last - first + 2) > length) return -1;

  // The image is not copied. It must stay in memory for as long as the font is in use.
  font->data = image;
  font->length = length;
  font->source = source;
  font->version = static_cast<uint16_t>(version);
  font->points = i16_at(image, 68);
  font->vertical_res = i16_at(image, 70);
  font->horizontal_res = i16_at(image, 72);
  font->ascent = i16_at(image, 74);
  font->internal_leading = i16_at(image, 76);
  font->external_leading = i16_at(image, 78);
  font->italic = image[80];
  font->underline = image[81];
  font->strike_out = image[82];
  font->weight = i16_at(image, 83);
  font->charset = image[85];
  font->pixel_width = i16_at(image, 86);
  font->pixel_height = i16_at(image, 88);
  font->pitch_family = image[90];
  font->average_width = i16_at(image, 91);
  font->maximum_width = i16_at(image, 93);
  font->first_char = static_cast<uint8_t>(first);
  font->last_char = static_cast<uint8_t>(last);
  // This and the break character are stored relative to first_char; add first_char to get a
  // character code.
  font->default_char = image[97];
  font->break_char = image[98];
  font->glyph_table = table;
  font->glyph_entry_size = entry;
  // The face name is given as an offset from the start of the image. The loop adds in 64 bits, so
  // an offset near the top of the 32-bit range cannot wrap back into the image; an offset past the
  // end gives an empty name.
  const uint32_t face = u32_at(image, 105);
  for (uint32_t i = 0; i < 31 && static_cast<uint64_t>(face) + i < length && image[face + i] != 0; ++i) {
    font->face[i] = static_cast<char>(image[face + i]);
  }
  return 0;
}

// Returns the number of fonts added, 1 or 0. The font gets resource id 0 and goes on pointing into
// the caller's image.
int32_t w16_add_font_image(const uint8_t* image, uint32_t length, int32_t source) {
  if (g_count >= kW16FontCapacity) return 0;
  W16Font f;
  if (w16_parse_fnt(&f, image, length, source) != 0) return 0;
  append_font(f, 0);
  return 1;
}

// Walks the resource table: a shift word, then type records of 8 bytes, each followed by its
// entries of 12 bytes, up to a type of 0. A font that does not parse is skipped, and a table cut
// off by the end of the file keeps the fonts found so far. Returns how many were added.
int32_t w16_add_ne_fonts(const uint8_t* image, uint32_t length, int32_t source) {
  // Only the font walk's own fields are read: the MZ stub, the segment table and the rest of the
  // NE header play no part. Spans are summed in 64 bits so file fields cannot wrap them.
  if (image == nullptr || length < 64) return 0;
  const uint64_t ne = u32_at(image, 0x3C);
  // With 64 bytes of header inside the file, the 32-bit casts of the offsets below lose nothing.
  if (ne + 64 > length || image[ne] != 'N' || image[ne + 1] != 'E') return 0;
  // The word at 0x24 counts from the NE header, not from the start of the file.
  const uint64_t table = ne + u16_at(image, static_cast<uint32_t>(ne + 0x24));
  if (table + 2 + 8 > length) return 0;  // the alignment shift and the first type record
  const uint32_t shift = u16_at(image, static_cast<uint32_t>(table));
  // A larger shift could only point past the file; refused as the program's NE reader does.
  if (shift > 15) return 0;
  int32_t added = 0;
  uint64_t at = table + 2;
  while (at + 8 <= length) {
    const uint32_t type = u16_at(image, static_cast<uint32_t>(at));
    if (type == 0) break;
    const uint32_t count = u16_at(image, static_cast<uint32_t>(at + 2));
    at += 8;
    for (uint32_t k = 0; k < count; ++k, at += 12) {
      // Every later entry and record would pass the end as well.
      if (at + 12 > length) return added;
      // Entries of other types are still stepped over one by one, because the next type record
      // starts right behind the last of them.
      if (type != kW16RtFont || g_count >= kW16FontCapacity) continue;
      // Offset and size are in units of 1 << shift: with a shift of 4, the word 0x0123 means byte
      // 0x1230. A 16-bit word shifted by at most 15 stays below 2^31, so the size fits the cast
      // further down.
      const uint64_t offset = uint64_t{u16_at(image, static_cast<uint32_t>(at))} << shift;
      const uint64_t size = uint64_t{u16_at(image, static_cast<uint32_t>(at + 2))} << shift;
      if (offset + size > length) continue;
      W16Font f;
      if (w16_parse_fnt(&f, image + offset, static_cast<uint32_t>(size), source) != 0) continue;
      append_font(f, static_cast<uint16_t>(u16_at(image, static_cast<uint32_t>(at + 6))));
      ++added;
    }
  }
  return added;
}

// ---- start-up and the index rules ---------------------------------------------------------

void w16_font_start() {
  // Frees the font files of an earlier run before the table that points into them is wiped.
  for (FontFileSlot& s : g_slots) clear_slot(s);
  std::memset(g_fonts, 0, sizeof g_fonts);
  g_count = 0;
  g_system = -1;
  g_next_id = 0;

  uint32_t size = 0;
  const uint8_t* vgasys = host_vgasys_font(&size);
  // These fonts go in first, so the system font is index 0 with id 0. Source -1 matches no slot,
  // so RemoveFontResource leaves them in place.
  if (vgasys != nullptr && size >= 64 && w16_add_ne_fonts(vgasys, size, -1) > 0) {
    g_system = 0;
  } else {
    host_log(kW16NoSystemFontText);
  }
  // Without vgasys.fon fonts, id 0 stays unused and the first font from a file gets 1.
  if (g_next_id == 0) g_next_id = 1;

  g_builtin_present = w16_parse_fnt(&g_builtin, kW16BuiltinFontImage, sizeof kW16BuiltinFontImage, -1) == 0;
  g_builtin.font_id = kW16BuiltinFontId;
  g_builtin.resource_id = 0;

  w16_font_routines = W16FontRoutines{
      .system_font = &w16_system_font, .fill_logfont = &w16_fill_logfont, .match_font = &w16_match_font};
}

int32_t w16_font_count() { return g_count; }
int32_t w16_system_font() { return g_system; }

// A handle that is not a font object gives the system font's index, which is -1 when there is
// none.
int32_t w16_font_of_object(uint16_t font_object) {
  const W16GdiObject* o = w16_gdi_object_of_type(font_object, kW16ObjFont);
  return o != nullptr ? o->font.font_index : g_system;
}

// Tries the table, then the built-in font, then the system font, or entry 0 when no system font is
// set. The result is null only when the table is empty and the built-in font was not what was
// asked for. The pointer leads into the table, so do not keep it across RemoveFontResource, which
// moves entries.
const W16Font* w16_font_record(int32_t index) {
  if (index >= 0 && index < g_count) return &g_fonts[index];
  if (index == kW16BuiltinFontIndex && g_builtin_present) return &g_builtin;
  const int32_t system = g_system == -1 ? 0 : g_system;
  return system < g_count ? &g_fonts[system] : nullptr;
}

int32_t w16_font_height(int32_t index) {
  const W16Font* f = w16_font_record(index);
  return f != nullptr ? f->pixel_height : 0;
}

int32_t w16_font_ascent(int32_t index) {
  const W16Font* f = w16_font_record(index);
  return f != nullptr ? f->ascent : 0;
}

uint8_t w16_font_id(int32_t index) {
  const W16Font* f = w16_font_record(index);
  return f != nullptr ? f->font_id : kW16NoFontId;
}

uint16_t w16_font_resource_id(int32_t index) {
  const W16Font* f = w16_font_record(index);
  return f != nullptr ? f->resource_id : 0;
}

const char* w16_font_face(int32_t index) {
  const W16Font* f = w16_font_record(index);
  return f != nullptr ? f->face : "";
}

uint8_t w16_map_char(const W16Font* font, uint8_t character) {
  if (character >= font->first_char && character <= font->last_char) return character;
  // The sum is taken in 32 bits so that it cannot wrap. For characters 32 to 255 and a stored
  // default of 96, character 10 maps to 128. With first_char 200 and a default of 100 the sum is
  // 300, which fails the range test, and first_char is used.
  const uint32_t fallback = font->first_char + static_cast<uint32_t>(font->default_char);
  if (fallback >= font->first_char && fallback <= font->last_char) return static_cast<uint8_t>(fallback);
  return font->first_char;
}

// The character must have come through w16_map_char; one outside first_char to last_char would
// index outside the table. In a version 0x0200 font starting at 32, 'A' (65) has its entry at 118
// + 4 * 33 = 250, with the width there and the offset at 252.
W16Glyph w16_glyph_entry(const W16Font* font, uint8_t mapped) {
  // The parse made sure the whole glyph table lies inside the image.
  const uint32_t at = font->glyph_table + font->glyph_entry_size * static_cast<uint32_t>(mapped - font->first_char);
  W16Glyph g;
  g.width = static_cast<int32_t>(u16_at(font->data, at));
  // Version 0x0200 stores a 16-bit offset, 0x0300 a 32-bit one. The parse checked the table but
  // not where its offsets lead, so code that reads glyph bits has to compare them with
  // font->length.
  g.offset = font->version == 0x0200 ? u16_at(font->data, at + 2) : u32_at(font->data, at + 2);
  return g;
}

// Looks the font up by id, which stays with a font when the table closes up, while its index may
// change. Each output pointer may be null; an unknown id returns 0 and writes nothing.
int32_t w16_font_glyph(uint8_t font_id, uint8_t character, int32_t* width, int32_t* height, int32_t* ascent,
                       uint16_t* resource_id) {
  const W16Font* f = nullptr;
  if (font_id == kW16BuiltinFontId && g_builtin_present) {
    f = &g_builtin;
  } else {
    for (int32_t i = 0; i < g_count && f == nullptr; ++i) {
      if (g_fonts[i].font_id == font_id) f = &g_fonts[i];
    }
  }
  if (f == nullptr) return 0;
  if (width != nullptr) *width = w16_glyph_entry(f, w16_map_char(f, character)).width;
  if (height != nullptr) *height = f->pixel_height;
  if (ascent != nullptr) *ascent = f->ascent;
  if (resource_id != nullptr) *resource_id = f->resource_id;
  return 1;
}

// ---- matching and the Win16 records --------------------------------------------------------

int32_t w16_face_equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    uint8_t x = static_cast<uint8_t>(*a);
    uint8_t y = static_cast<uint8_t>(*b);
    // Only ASCII letters are folded; bytes from 0x80 up must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<uint8_t>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<uint8_t>(y + 32);
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}

// Chooses by face name and height alone; weight, italic and charset of the LOGFONT play no part.
// An empty or unknown face gives the system font's index.
int32_t w16_match_font(const uint8_t* logfont) {
  const int32_t height = static_cast<int16_t>(logfont[0] | logfont[1] << 8);
  // One byte longer than the LOGFONT field, so a name that fills all 32 bytes still ends in a
  // zero.
  char face[33] = {};
  std::memcpy(face, logfont + 18, 32);
  if (face[0] == 0) return g_system;
  const int32_t wanted = std::abs(height);
  int32_t best = -1;
  int32_t best_distance = 0;
  for (int32_t i = 0; i < g_count; ++i) {
    const W16Font& f = g_fonts[i];
    if (!w16_face_equal(f.face, face)) continue;
    // Height 0 leaves the size open, so the first font with that face is taken.
    if (height == 0) return i;
    // A positive height means the whole cell, a negative one the cell without internal leading.
    // For a font 16 high with a leading of 3, a request of -13 is an exact match, while 13 is 3
    // away.
    const int32_t candidate = height > 0 ? f.pixel_height : f.pixel_height - f.internal_leading;
    const int32_t distance = std::abs(candidate - wanted);
    // On equal distance the smaller font wins: with 14 wanted, 13 beats 15 in either table order.
    // Between fonts of equal height the earlier one stays.
    if (best < 0 || distance < best_distance ||
        (distance == best_distance && f.pixel_height < g_fonts[best].pixel_height)) {
      best = i;
      best_distance = distance;
    }
  }
  return best >= 0 ? best : g_system;
}

// Escapement and orientation stay 0 from the memset; when there is no font at all, the whole
// record does.
void w16_fill_logfont(int32_t index, uint8_t* out) {
  std::memset(out, 0, kW16LogFontBytes);
  const W16Font* f = w16_font_record(index);
  if (f == nullptr) return;
  put16(out, 0, f->pixel_height);
  put16(out, 2, f->average_width);
  put16(out, 8, f->weight);
  out[10] = f->italic;
  out[11] = f->underline;
  out[12] = f->strike_out;
  out[13] = f->charset;
  out[14] = 1;  // OUT_STRING_PRECIS
  out[15] = 2;  // CLIP_STROKE_PRECIS
  out[16] = 1;  // DRAFT_QUALITY
  // The FNT's bit 0 says "proportional"; LOGFONT wants VARIABLE_PITCH (2) or FIXED_PITCH (1).
  out[17] = static_cast<uint8_t>((f->pitch_family & 0xF1) + 1);
  put_face(out + 18, f->face);
}

void w16_fill_textmetric(int32_t index, uint8_t* out) {
  std::memset(out, 0, kW16TextMetricBytes);
  const W16Font* f = w16_font_record(index);
  if (f == nullptr) return;
  put16(out, 0, f->pixel_height);
  put16(out, 2, f->ascent);
  // Descent is not read from the FNT but derived: height 16 with ascent 13 gives 3.
  put16(out, 4, f->pixel_height - f->ascent);
  put16(out, 6, f->internal_leading);
  put16(out, 8, f->external_leading);
  put16(out, 10, f->average_width);
  put16(out, 12, f->maximum_width);
  put16(out, 14, f->weight);
  out[16] = f->italic;
  out[17] = f->underline;
  out[18] = f->strike_out;
  out[19] = f->first_char;
  out[20] = f->last_char;
  // The Win16 record wants character codes, so the relative values get first_char added; a stored
  // break character of 0 in a font starting at 32 becomes 32, the space.
  out[21] = static_cast<uint8_t>(f->first_char + f->default_char);
  out[22] = static_cast<uint8_t>(f->first_char + f->break_char);
  // Copied unchanged, unlike in the LOGFONT: in a TEXTMETRIC, as in the FNT, a set bit 0 means
  // variable pitch.
  out[23] = f->pitch_family;
  out[24] = f->charset;
  put16(out, 25, 0);  // tmOverhang
  put16(out, 27, f->horizontal_res);
  put16(out, 29, f->vertical_res);
}

// ---- Win16 functions ----------------------------------------------------------------------

int16_t AddFontResource(FarPtr filename) {
  char name[16];
  // A value below 0x10000 has a zero segment half, as when a module handle is passed instead of a
  // name, and is refused.
  if (filename < 0x10000u || !read_font_file_name(filename, name)) return 0;
  for (int32_t i = 0; i < kW16FontFileSlots; ++i) {
    FontFileSlot& s = g_slots[i];
    // Names are compared byte for byte, so two spellings of one file name take a slot each. A
    // repeated name only gains a reference, and the file is not read again.
    if (s.in_use && std::strcmp(s.name, name) == 0) {
      ++s.references;
      return static_cast<int16_t>(fonts_of_slot(i));
    }
  }
  int32_t slot = -1;
  for (int32_t i = 0; i < kW16FontFileSlots && slot < 0; ++i) {
    if (!g_slots[i].in_use) slot = i;
  }
  if (slot < 0) return 0;  // all eight in use: a slot in use is never taken over
  int32_t size = 0;
  uint8_t* contents = read_font_file(filename, &size);
  if (contents == nullptr) return 0;
  // The fonts carry the slot's number before the slot is marked in use. When none was added,
  // nothing points into the contents, so they can be freed and the slot stays free.
  const int32_t added = w16_add_ne_fonts(contents, static_cast<uint32_t>(size), slot);
  if (added == 0) {
    host_free(contents);
    return 0;
  }
  FontFileSlot& s = g_slots[slot];
  s.in_use = 1;
  std::memcpy(s.name, name, sizeof s.name);
  s.contents = contents;
  s.size = size;
  s.references = 1;
  return static_cast<int16_t>(added);
}

// Returns 1 when a reference was dropped, 0 for a name that has no slot. The fonts leave only with
// the last reference.
int16_t RemoveFontResource(FarPtr filename) {
  char name[16];
  if (filename < 0x10000u || !read_font_file_name(filename, name)) return 0;
  int32_t slot = -1;
  for (int32_t i = 0; i < kW16FontFileSlots && slot < 0; ++i) {
    if (g_slots[i].in_use && std::strcmp(g_slots[i].name, name) == 0) slot = i;
  }
  if (slot < 0) return 0;
  if (--g_slots[slot].references > 0) return 1;

  int32_t new_index[kW16FontCapacity];
  const int32_t old_count = g_count;
  int32_t kept = 0;
  for (int32_t i = 0; i < old_count; ++i) {
    // If the slot owns entries 1 and 2 of five, new_index becomes 0, -1, -1, 1, 2 and three fonts
    // are kept.
    if (g_fonts[i].source == slot) {
      new_index[i] = -1;
      continue;
    }
    new_index[i] = kept;
    // kept never exceeds i, so a copy cannot overwrite an entry that is still to be read.
    if (kept != i) g_fonts[kept] = g_fonts[i];
    ++kept;
  }
  // The vacated tail still holds pointers into font images, so it is cleared.
  for (int32_t i = kept; i < old_count; ++i) g_fonts[i] = W16Font{};
  g_count = kept;
  if (g_system >= g_count) g_system = -1;
  rebind_font_objects(new_index, old_count);
  // Last, because the contents may be freed only when no table entry points into them any more.
  clear_slot(g_slots[slot]);
  return 1;
}

// With a face name, each font of that face is reported; without one, the first font of each
// distinct face. Returns the callback's last answer, or 0 when it was never called.
int16_t EnumFonts(uint16_t dc, FarPtr face, FarPtr enum_proc, uint32_t data) {
  if (w16_dc_record(dc) == nullptr) return 0;
  char wanted[33] = {};
  if (face != 0) vm_read_string(face, wanted, sizeof wanted);
  int16_t result = 0;
  for (int32_t i = 0; i < g_count; ++i) {  // the callback may change the table
    if (face != 0) {
      if (!w16_face_equal(g_fonts[i].face, wanted)) continue;
    } else {
      bool seen = false;
      // Compares with the earlier entries, so a face present in three sizes is reported once, for
      // the size that comes first in the table.
      for (int32_t j = 0; j < i && !seen; ++j) seen = w16_face_equal(g_fonts[j].face, g_fonts[i].face) != 0;
      if (seen) continue;
    }
    // Scratch memory is marked and released for each font, so a long enumeration uses no more of
    // it than one round.
    const uint32_t mark = w16_scratch_mark();
    const FarPtr logfont = w16_scratch_alloc(kW16LogFontBytes);
    const FarPtr metric = logfont != 0 ? w16_scratch_alloc(32) : 0;
    if (metric == 0) {
      w16_scratch_release(mark);
      break;
    }
    uint8_t record[kW16LogFontBytes];
    w16_fill_logfont(i, record);
    vm_write_bytes(logfont, record, kW16LogFontBytes);
    // The same host buffer serves both records; the text metrics end at byte 31, inside the 50
    // bytes of a LOGFONT.
    w16_fill_textmetric(i, record);
    vm_write_bytes(metric, record, kW16TextMetricBytes);

    // Taken before the arguments are pushed. A Pascal callback pops its own arguments, and the
    // check after the call compares against this value.
    const uint16_t sp = vm_regs.sp;
    rt_push_args_pascal(logfont, metric, uint16_t{1} /* RASTER_FONTTYPE */, data);
    const uint32_t answer = vm_call_enum_proc(enum_proc, kW16ReturnEnumProc, logfont, metric, 1, data);
    vm_check_popped(sp, enum_proc, kVmEnumProcNotPopped);
    w16_scratch_release(mark);
    result = static_cast<int16_t>(answer);
    // A 0 from the callback ends the enumeration; only the low 16 bits of its answer count.
    if (result == 0) break;
  }
  return result;
}

// Returns 0 only for a DC that does not exist. With no font to describe, the caller gets a zeroed
// record and still 1.
int16_t GetTextMetrics(uint16_t dc, FarPtr metrics) {
  const W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return 0;
  uint8_t record[kW16TextMetricBytes];
  w16_fill_textmetric(w16_font_of_object(d->font), record);
  vm_write_bytes(metrics, record, kW16TextMetricBytes);
  return 1;
}
