// The synthetic 68000 editions: the file lists come from the framework's own tables (the .def
// files), every picture is made at the listed size in the plainest cells that still fit it.
#include "support/edition_m68.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "m68/core/m68_source.h"
#include "support/rnc_packer.h"

namespace {

// One listed file. The kind picks the maker: 1 a picture, 2 a font whose height is the row's
// height, 3 a text, and 4 gets no file. The size is that of the bytes before any RNC packing.
struct AmigaRow {
  const char* name;
  int32_t size, width, height, kind;
};
// A row's index also serves as its picture number, which sets its colours and palette, and decides
// whether the file is packed, so reordering the list changes what the files hold.
constexpr AmigaRow kRows[] = {
#define M68_AMIGA_FILE(name, size, width, height, kind) {name, size, width, height, kind},
#include "m68/m68_amiga_files.def"
#undef M68_AMIGA_FILE
};
constexpr uint32_t kRowCount = sizeof kRows / sizeof kRows[0];

struct AtariPictureRow {
  const char* name;
  int32_t width, height;
};
// The same list is included twice, each time with one of the two macros empty, to split pictures
// from texts. The macros are undefined after each pass so that the next can define them anew.
constexpr AtariPictureRow kAtariPictures[] = {
#define M68_ATARI_PICTURE(name, width, height) {name, width, height},
#define M68_ATARI_TEXT(name)
#include "m68/m68_atari_files.def"
#undef M68_ATARI_PICTURE
#undef M68_ATARI_TEXT
};
constexpr const char* kAtariTexts[] = {
#define M68_ATARI_PICTURE(name, width, height)
#define M68_ATARI_TEXT(name) name,
#include "m68/m68_atari_files.def"
#undef M68_ATARI_PICTURE
#undef M68_ATARI_TEXT
};

// A stretch of a block that the Atari program holds in one run: byte offset + k of the block lies
// at image + k, for k below length.
struct Piece {
  uint32_t block, offset, image, length;
};
constexpr Piece kPieces[] = {
#define M68_ATARI_PIECE(block, offset, image, length) {block, offset, image, length},
#define M68_ATARI_POINTERS(block, offset, image, count, base)
#include "m68/core/m68_atari_layout.def"
#undef M68_ATARI_PIECE
#undef M68_ATARI_POINTERS
};
// A table of count 32-bit pointers at image; the constructor points entry k at base + 16 * k.
struct PointerTable {
  uint32_t block, offset, image, count, base;
};
constexpr PointerTable kPointerTables[] = {
#define M68_ATARI_PIECE(block, offset, image, length)
#define M68_ATARI_POINTERS(block, offset, image, count, base) {block, offset, image, count, base},
#include "m68/core/m68_atari_layout.def"
#undef M68_ATARI_PIECE
#undef M68_ATARI_POINTERS
};

constexpr uint32_t kFontHeights[9] = {8, 6, 11, 17, 17, 15, 9, 10, 10};
constexpr char kVersion[] = "Qorvania (TM) - Version 855.04";
constexpr char kTitleMenu[] = " Start a New Game\n Load a Saved Game\n EARTH\n Customize World\n View Hall of Fame";
// Offsets into the Atari program's image. The fonts fill the room from the first of these up to
// the second, where their pointer table starts, so they must never grow past it.
constexpr uint32_t kAtariFontFiles = 322000, kAtariFontPointers = 353422, kAtariTitle = 420510,
                   kAtariShortString = 393251;
// The image's free room where the strings of the synthetic string map go.
constexpr uint32_t kAtariStringsStart = 4096, kAtariStringsEnd = 321000;
// The most bytes one row of the string map covers. A longer string is still stored whole, but its
// row claims only this much.
constexpr uint32_t kAtariRowLongest = 114;

// High byte first, the 68000's order. The checked access throws when the word would run past the
// end.
void be16(AmigaBytes& b, uint32_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v >> 8);
  b.at(at + 1) = static_cast<uint8_t>(v);
}

// The rectangle of spaceship part i in docker.pic: eight big-endian bytes x, y, w, h.
AmigaBytes spaceship_part(uint32_t i) {
  // The varying sizes make parts tell apart: part 5 is x 160, y 8, w 18, h 24.
  AmigaBytes b(8);
  be16(b, 0, static_cast<uint16_t>(32 * i));
  be16(b, 2, static_cast<uint16_t>(8 * (i % 4)));
  be16(b, 4, static_cast<uint16_t>(16 + 2 * (i % 4)));
  be16(b, 6, static_cast<uint16_t>(16 + 4 * (i % 3)));
  return b;
}

std::vector<uint16_t> amiga_palette(uint32_t picture) {
  // Each word is 0x0RGB with four bits a channel: red rises with the colour, blue falls, and green
  // is shifted by the picture number, so neighbouring pictures differ in palette. Colour 6 of
  // picture 2 is 0x659.
  std::vector<uint16_t> words(32);
  for (uint32_t i = 0; i < 32; ++i)
    words[i] = static_cast<uint16_t>((i & 15) << 8 | ((i >> 1) + picture) % 16 << 4 | (15 - (i & 15)));
  return words;
}

AmigaBytes pixels_of(uint32_t picture, uint32_t cell, uint32_t mask, int32_t w, int32_t h) {
  AmigaBytes p(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = picture_colour(picture, cell, mask, x, y);
  return p;
}

// A picture of one colour as the tightest delivered bytes: the colour, then runs of the last pixel
// one after another.
AmigaBytes one_colour_runs(const AmigaBytes& pixels) {
  // 0x90 marks a run, and its count includes the pixel already written, so n more pixels are
  // stored as n + 1 and 254 is the most a byte allows. 600 pixels take 7 bytes: the colour, then
  // counts 255, 255 and 92. The pixels must not be empty, and the Amiga mask of 31 keeps a colour
  // from being read as the marker.
  AmigaBytes out = {pixels[0]};
  for (size_t left = pixels.size() - 1; left > 0;) {
    const size_t n = left < 254 ? left : 254;
    out.push_back(0x90);
    out.push_back(static_cast<uint8_t>(n + 1));
    left -= n;
  }
  return out;
}

// The Amiga picture of a row in the plainest cells that fit its size, padded to it; its cell kind out.
AmigaBytes amiga_picture(uint32_t index, uint32_t* cell_out) {
  const AmigaRow& r = kRows[index];
  std::string sizes;
  // Cells go from single pixels to one colour for the whole picture. Coarser cells generally pack
  // smaller, so the first that fits is the most detailed one; if none fits, the error lists every
  // size tried.
  for (uint32_t cell = 0; cell < kM68CellKinds; ++cell) {
    const AmigaBytes pixels = pixels_of(index, cell, 31, r.width, r.height);
    AmigaBytes file;
    // Pictures of up to 200 rows use the packed format, taller ones a five-plane ILBM.
    if (r.height <= 200) {
      file = packed_picture(static_cast<uint16_t>(r.width), static_cast<uint16_t>(r.height), amiga_palette(index),
                            cell == kM68CellKinds - 1 ? one_colour_runs(pixels) : packed_runs(pixels));
    } else {
      IlbmWriter w;
      w.width = static_cast<uint16_t>(r.width);
      w.height = static_cast<uint16_t>(r.height);
      w.planes = 5;
      w.pixels = pixels;
      // Multiplying by 17 spreads four bits over eight, so 0xA becomes 0xAA and 15 becomes 255.
      for (uint16_t word : amiga_palette(index))
        for (int shift : {8, 4, 0}) w.cmap.push_back(static_cast<uint8_t>(((word >> shift) & 15) * 17));
      file = ilbm_build(w);
    }
    sizes += " " + std::to_string(file.size());
    if (file.size() <= static_cast<size_t>(r.size)) {
      // Zeros fill the file up to exactly its listed size.
      file.resize(static_cast<size_t>(r.size), 0);
      *cell_out = cell;
      return file;
    }
  }
  throw std::length_error(std::string("no synthetic picture fits ") + r.name + sizes);
}

AmigaBytes letters_font(uint16_t height, uint32_t size) {
  // Built once to learn the plain size, then again with the difference as padding. A size of 0
  // asks for no padding; otherwise the last check makes sure that the padding added exactly what
  // was missing.
  FontWriter f = font_writer_letters(height);
  const uint32_t plain = static_cast<uint32_t>(font_writer_build(f).bytes.size());
  if (size != 0) {
    if (plain > size) throw std::length_error("no synthetic font fits");
    f.pad_bytes = size - plain;
  }
  AmigaBytes bytes = font_writer_build(f).bytes;
  if (size != 0 && bytes.size() != size) throw std::length_error("the synthetic font misses its size");
  return bytes;
}

// Numbered lines "<name> line <n>" with CR LF, cut at the size.
AmigaBytes text_file(const std::string& name, uint32_t size) {
  std::string t;
  for (uint32_t n = 0; t.size() < size; ++n) t += name + " line " + std::to_string(n) + "\r\n";
  // The cut may fall in the middle of a line or between CR and LF.
  t.resize(size);
  return AmigaBytes(t.begin(), t.end());
}

// story.txt as the Birth scene reads it: eight group lines ("G1" to "G8"), each followed by its
// story lines, 44 in all, each "story.txt line <its line number>"; at least size bytes, the rest
// the end-of-text byte.
AmigaBytes story_file(uint32_t size) {
  static constexpr uint32_t kGroupLines[8] = {6, 6, 5, 5, 6, 5, 5, 6};
  std::string t;
  uint32_t line = 0;
  for (uint32_t g = 0; g < 8; ++g) {
    t += "G" + std::to_string(g + 1) + "\r\n";
    ++line;
    for (uint32_t k = 0; k < kGroupLines[g]; ++k) t += "story.txt line " + std::to_string(line++) + "\r\n";
  }
  // Only a shorter text is padded; a longer one is never cut, so a size of 0 gives the bare text.
  if (t.size() < size) t.resize(size, '\x1A');
  return AmigaBytes(t.begin(), t.end());
}

// The sizes bound what can be put: a write past a block's end throws, so a block must be enlarged
// here before anything is placed further in.
uint32_t hunk_size(uint32_t n) {
  if (n == 57) return 1252;
  if (n == 113) return 10512;
  return n == 0 ? 3400 : 3336;
}

}  // namespace

// Each cell is one colour: a step right adds 1, a step down adds 3, so touching cells differ.
// Picture 2 in cells of 8 at x 17, y 9 gives 10 + 2 + 3 = 15. The last cell kind is wider than a
// picture and gives a single colour, and any cell number past it counts as that kind.
uint8_t picture_colour(uint32_t picture, uint32_t cell, uint32_t mask, int32_t x, int32_t y) {
  static constexpr int32_t kCellW[kM68CellKinds] = {1, 8, 16, 64, 1 << 20};
  static constexpr int32_t kCellH[kM68CellKinds] = {1, 8, 16, 32, 1 << 20};
  const uint32_t c = cell < kM68CellKinds ? cell : kM68CellKinds - 1;
  return static_cast<uint8_t>((picture * 5 + static_cast<uint32_t>(x / kCellW[c]) +
                               3 * static_cast<uint32_t>(y / kCellH[c])) & mask);
}

// Three bits a channel, at bits 9, 5 and 1. Entry 3 is red 3, green 1, blue 4, or 0x628. Entries 8
// to 15 repeat the red and blue of 0 to 7 and differ in green alone.
uint16_t atari_palette_word(uint32_t i) {
  return static_cast<uint16_t>((i & 7) << 9 | ((i >> 1) & 7) << 5 | ((7 - i) & 7) << 1);
}

// Edition 0 is the Amiga and any other number the Atari, whose colours stay below 16 because its
// pictures use only that many.
uint8_t m68_nation_primary(uint32_t edition, uint32_t n) {
  static constexpr uint8_t kAmiga[8] = {15, 7, 20, 21, 22, 23, 24, 26}, kAtari[8] = {15, 7, 12, 13, 14, 9, 6, 5};
  return (edition == 0 ? kAmiga : kAtari)[n & 7];
}
uint8_t m68_nation_secondary(uint32_t edition, uint32_t n) {
  static constexpr uint8_t kAmiga[8] = {0, 1, 2, 3, 4, 9, 12, 13}, kAtari[8] = {0, 1, 3, 4, 8, 11, 2, 10};
  return (edition == 0 ? kAmiga : kAtari)[n & 7];
}

// ---- the Amiga edition

M68AmigaEdition::M68AmigaEdition() {
  // Made once a process: the pictures' packing is the slow part, and every test starts from it.
  static const M68AmigaEdition made(0);
  *this = made;
}

// The unnamed int only tells this constructor, which does the building, from the default one,
// which copies the finished result. The blocks must be sized first, as every put below checks
// against them.
M68AmigaEdition::M68AmigaEdition(int) : cells(kRowCount, 0) {
  // Stops the build when the list gains or loses a row.
  static_assert(kRowCount == 173);
  for (uint32_t n = 0; n < kHunks; ++n) hunks.emplace_back(hunk_size(n), 0);
  // The pointer: kind 7 (12 rows) at 872, kind 2 (11 rows) at 928; plane 0 then plane 1 of each row.
  for (uint32_t r = 0; r < 12; ++r) {
    // Plane 0 has the r + 1 leftmost pixels set: row 0 is 0x8000 and row 3 is 0xF000. The rows
    // start four bytes into the record and take two words each, so these twelve end at 924, short
    // of the next pointer at 928.
    put16(57, 876 + 4 * r, static_cast<uint16_t>(0xFFFF << (15 - r)));
    put16(57, 878 + 4 * r, static_cast<uint16_t>(0xA000 >> r));
  }
  for (uint32_t r = 0; r < 11; ++r) {
    put16(57, 932 + 4 * r, static_cast<uint16_t>(0x0FF0 ^ (0x1111 << (r & 3))));
    put16(57, 934 + 4 * r, static_cast<uint16_t>(0x3C3C >> (r & 1)));
  }
  put(57, 1214, AmigaBytes(kVersion, kVersion + sizeof kVersion));
  for (uint32_t n = 0; n < 8; ++n) {
    // Eight words from 9156 end at 9172, where the second colours begin.
    put16(113, 9156 + 2 * n, m68_nation_primary(0, n));
    put16(113, 9172 + 2 * n, m68_nation_secondary(0, n));
  }
  put_string(113, 10178, kTitleMenu);
  put_string(4, 7, "?");
  // The records are 26 bytes apart, and only the first eight bytes of each, the rectangle, are
  // filled.
  for (uint32_t i = 0; i < 10; ++i) put(94, 18 + 26 * i, spaceship_part(i));

  for (uint32_t i = 0; i < kRowCount; ++i) {
    const AmigaRow& r = kRows[i];
    AmigaBytes bytes;
    if (r.kind == 1) bytes = amiga_picture(i, &cells[i]);
    if (r.kind == 2) bytes = letters_font(static_cast<uint16_t>(r.height), static_cast<uint32_t>(r.size));
    if (r.kind == 3) {
      bytes = std::strcmp(r.name, "story.txt") == 0 ? story_file(static_cast<uint32_t>(r.size))
                                                     : text_file(r.name, static_cast<uint32_t>(r.size));
    }
    // The row gets no file, but its index still counts towards which files are packed.
    if (r.kind == 4) continue;
    // Every third file RNC-packed, as the edition's disks hold many of them.
    files[r.name] = i % 3 == 1 ? rnc_pack(bytes) : bytes;
  }
}

void M68AmigaEdition::put(uint32_t block, uint32_t offset, const AmigaBytes& bytes) {
  AmigaBytes& h = hunks.at(block);
  // Written as a subtraction so that a large offset cannot wrap round and pass; the first test
  // keeps the subtraction from going below zero.
  if (offset > h.size() || bytes.size() > h.size() - offset) throw std::out_of_range("amiga edition put");
  std::memcpy(h.data() + offset, bytes.data(), bytes.size());
}

void M68AmigaEdition::put_string(uint32_t block, uint32_t offset, const std::string& text) {
  AmigaBytes b(text.begin(), text.end());
  // The closing zero counts towards the room, so a text needs one byte more than its length.
  b.push_back(0);
  put(block, offset, b);
}

void M68AmigaEdition::put16(uint32_t block, uint32_t offset, uint16_t value) {
  put(block, offset, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

AmigaBytes M68AmigaEdition::game() const {
  HunkWriterFile file;
  // Block n becomes hunk n, so the order is the numbering. Even blocks are written as code hunks
  // (0x3E9) and odd ones as data hunks (0x3EA).
  for (uint32_t n = 0; n < hunks.size(); ++n) {
    HunkWriterHunk h;
    h.type = n % 2 == 0 ? 0x3E9 : 0x3EA;
    h.data = hunks[n];
    file.hunks.push_back(h);
  }
  return hunk_writer_build(file);
}

EditionFiles M68AmigaEdition::all() const {
  EditionFiles out = files;
  // The program is built anew from the blocks on each call, so puts made since the last one are in
  // it.
  out["game"] = game();
  return out;
}

// ---- the Atari ST edition

M68AtariEdition::M68AtariEdition() {
  // Built once and then copied, as for the Amiga, so changes to one edition never reach another.
  static const M68AtariEdition made(0);
  *this = made;
}

M68AtariEdition::M68AtariEdition(int)
    : program(st_prg_edition()), cells(sizeof kAtariPictures / sizeof kAtariPictures[0]) {
  for (uint32_t i = 0; i < 16; ++i) put_image16(420188 + 2 * i, atari_palette_word(i));
  // The fonts follow one another, each start rounded up to a multiple of four: a font of 1001
  // bytes takes 1004. Pointer i receives the image offset of font i.
  uint32_t at = kAtariFontFiles;
  for (uint32_t i = 0; i < 9; ++i) {
    const AmigaBytes font = letters_font(i == 0 ? 9 : static_cast<uint16_t>(kFontHeights[i]), 0);
    put_image(at, font);
    put_image32(kAtariFontPointers + 4 * i, at);
    at += static_cast<uint32_t>((font.size() + 3) / 4 * 4);
  }
  // Kept so that put_font can add further fonts behind these.
  fonts_end_ = at;
  // The pointer: row r opaque over its r + 1 leftmost pixels, in colours that change along the row.
  for (uint32_t r = 0; r < 16; ++r) {
    // A row is ten bytes: a mask word whose clear bits are the opaque pixels, then four plane
    // words. Row 2 has the mask 0x1FFF, three opaque pixels on the left.
    const uint32_t row = 321400 + 10 * r;
    put_image16(row, static_cast<uint16_t>(0xFFFF >> (r + 1)));
    put_image16(row + 2, 0xAAAA);
    put_image16(row + 4, 0xCCCC);
    put_image16(row + 6, static_cast<uint16_t>(0xF0F0 >> (r & 3)));
    put_image16(row + 8, static_cast<uint16_t>(r < 8 ? 0xFF00 : 0x00FF));
  }
  // The steps of 16 give each entry of a table its own target.
  for (const PointerTable& t : kPointerTables)
    for (uint32_t k = 0; k < t.count; ++k) put_image32(t.image + 4 * k, t.base + 16 * k);
  for (uint32_t n = 0; n < 8; ++n) {
    // The same block offsets as on the Amiga, but put_block turns them into places in the image.
    // The leading 0 is the high byte of a big-endian word.
    put_block(113, 9156 + 2 * n, {0, m68_nation_primary(1, n)});
    put_block(113, 9172 + 2 * n, {0, m68_nation_secondary(1, n)});
  }
  put_image(kAtariTitle, AmigaBytes(kTitleMenu, kTitleMenu + sizeof kTitleMenu));
  put_image(kAtariShortString, {'?', 0});
  // The two rows the program's map is known by.
  string_rows[{4, 7}] = StringRow{kAtariShortString, 2};
  string_rows[{113, 10178}] = StringRow{kAtariTitle, 81};
  // Strings that no piece holds are placed from here upwards.
  strings_end_ = kAtariStringsStart;
  for (uint32_t i = 0; i < 10; ++i) put_block(94, 18 + 26 * i, spaceship_part(i));

  for (uint32_t n = 0; n < cells.size(); ++n) {
    const AtariPictureRow& r = kAtariPictures[n];
    // The edition's own layout: each plane row width / 8 bytes, ByteRun1, five planes.
    IlbmWriter w;
    w.width = static_cast<uint16_t>(r.width);
    w.height = static_cast<uint16_t>(r.height);
    w.planes = 5;
    // Only 16 colours are listed although there are five planes: the pixels below are masked to
    // 15, so the fifth plane stays zero. Multiplying by 36 spreads three bits over eight, 7
    // becoming 252.
    for (uint32_t i = 0; i < 16; ++i)
      for (int shift : {9, 5, 1}) w.cmap.push_back(static_cast<uint8_t>(((atari_palette_word(i) >> shift) & 7) * 36));
    // The sheets the map art cuts from in single pixels, so that every source rectangle shows; the
    // rest in cells of 8, which keeps the edition small.
    const bool sheet = std::strcmp(r.name, "sp257.lbm") == 0 || std::strcmp(r.name, "ter257.lbm") == 0 ||
                       std::strcmp(r.name, "sp299.lbm") == 0;
    cells[n] = sheet ? 0 : 1;
    const AmigaBytes pixels = pixels_of(n, cells[n], 15, r.width, r.height);
    AmigaBytes body;
    // Plain ILBM rounds a plane row up to a whole 16-bit word; this layout does not, so the body
    // is put together here.
    const uint32_t row_bytes = static_cast<uint32_t>(r.width) / 8;
    for (int32_t y = 0; y < r.height; ++y) {
      // Each row stores its five planes one after another, and every plane row is packed by
      // itself, so no run crosses from one to the next.
      for (uint32_t plane = 0; plane < 5; ++plane) {
        AmigaBytes row(row_bytes, 0);
        // The leftmost pixel of eight is the top bit of its byte.
        for (uint32_t x = 0; x < row_bytes * 8; ++x)
          if ((pixels[static_cast<size_t>(y) * r.width + x] >> plane) & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        const AmigaBytes packed = byterun1(row);
        body.insert(body.end(), packed.begin(), packed.end());
      }
    }
    files[r.name] = iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(w)), iff_chunk("CMAP", w.cmap), iff_chunk("BODY", body)});
  }
  for (const char* name : kAtariTexts) files[name] = text_file(name, 600);
  // Size 0: the story ends with its last line and has no end-of-text bytes.
  files["story.txt"] = story_file(0);
}

void M68AtariEdition::put_image(uint32_t image_offset, const AmigaBytes& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) program.put8(image_offset + static_cast<uint32_t>(i), bytes[i]);
}

void M68AtariEdition::put_image16(uint32_t image_offset, uint16_t value) { program.put16(image_offset, value); }

void M68AtariEdition::put_image32(uint32_t image_offset, uint32_t value) {
  // High word first, as the 68000 reads a long word.
  program.put16(image_offset, static_cast<uint16_t>(value >> 16));
  program.put16(image_offset + 2, static_cast<uint16_t>(value));
}

void M68AtariEdition::put_block(uint32_t block, uint32_t offset, const AmigaBytes& bytes) {
  for (const Piece& p : kPieces) {
    // The whole range must lie inside one piece. Bytes that cross from one piece into another are
    // refused, even where both pieces are known.
    if (p.block != block || offset < p.offset || offset + bytes.size() > p.offset + p.length) continue;
    put_image(p.image + (offset - p.offset), bytes);
    return;
  }
  throw std::out_of_range("no piece holds that (block, offset)");
}

void M68AtariEdition::put_font(uint32_t n, uint16_t rows) {
  if (n < 1 || n > 9) throw std::out_of_range("atari edition font number");
  const AmigaBytes font = letters_font(rows, 0);
  // The fonts' free room ends where their pointers begin.
  if (fonts_end_ + font.size() > kAtariFontPointers) throw std::length_error("no room for another atari font");
  put_image(fonts_end_, font);
  // The old font's bytes stay where they are; only pointer n - 1 moves to the new one. Each call
  // therefore uses up more of the room.
  put_image32(kAtariFontPointers + 4 * (n - 1), fonts_end_);
  fonts_end_ += static_cast<uint32_t>((font.size() + 3) / 4 * 4);
}

void M68AtariEdition::put_string(uint32_t block, uint32_t offset, const std::string& text) {
  AmigaBytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  // A string that fits a piece is written in place; any other goes to the free room and gets a row
  // in the string map.
  if (covers(block, offset, static_cast<uint32_t>(bytes.size()))) {
    put_block(block, offset, bytes);
    return;
  }
  uint32_t at = offset;
  // An empty string is only a zero, so its row starts one byte earlier with a '.' before it: an
  // empty text at 200 becomes a two-byte row at 199 whose second byte, at 200, is the zero.
  if (text.empty()) {
    if (offset == 0) throw std::out_of_range("an empty atari string at offset 0 has no row before it");
    --at;
    bytes.insert(bytes.begin(), '.');
  }
  if (strings_end_ + bytes.size() > kAtariStringsEnd) throw std::length_error("no room for another atari string");
  put_image(strings_end_, bytes);
  const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(bytes.size()), kAtariRowLongest);
  // Rows of one block must not overlap, so those the new row touches give way. With a new row at
  // 105 of length 3, an old one at 100 of length 10 is cut to 5 and loses its tail too. An old row
  // that starts only one byte before the new one, or within it, is dropped.
  for (auto it = string_rows.lower_bound({block, 0}); it != string_rows.end() && it->first.first == block;) {
    const uint32_t o = it->first.second;
    if (o + it->second.length <= at || o >= at + length) {
      ++it;
    } else if (o < at && at - o >= 2) {
      it->second.length = at - o;
      ++it;
    } else {
      // erase returns the next row, so the loop must not step on by itself here.
      it = string_rows.erase(it);
    }
  }
  string_rows[{block, at}] = StringRow{strings_end_, length};
  strings_end_ += static_cast<uint32_t>(bytes.size());
}

bool M68AtariEdition::covers(uint32_t block, uint32_t offset, uint32_t length) {
  // The same test as in put_block, so a range accepted here is one that put_block will not refuse.
  for (const Piece& p : kPieces)
    if (p.block == block && offset >= p.offset && offset + length <= p.offset + p.length) return true;
  return false;
}

namespace {
// The strings with their zeros, by the edition's string map where no piece holds them.
void em68_put_atari_strings(M68AtariEdition& e, const std::vector<M68ProgramString>& strings) {
  for (const M68ProgramString& s : strings) e.put_string(s.block, s.offset, s.text);
}
}  // namespace

EditionFiles m68_edition_with_strings(bool atari, const std::vector<M68ProgramString>& strings) {
  if (!atari) {
    // A fresh copy of the built edition, so the strings put here stay out of every other one.
    M68AmigaEdition e;
    for (const M68ProgramString& s : strings) e.put_string(s.block, s.offset, s.text);
    return e.all();
  }
  M68AtariEdition e;
  em68_put_atari_strings(e, strings);
  return e.all();
}

std::vector<M68ProgramString> m68_saves_strings() {
  return {{77, 70, "SAVE GAME...\n"}, {77, 12, "LOAD GAME...\n"}, {77, 60, " (EMPTY)\n"}};
}

std::vector<M68ProgramString> m68_advisors_strings() {
  return {{36, 524, " Cities\n Military\n Intelligence\n"}, {36, 616, " Attitude\n Trade\n Science\n"},
          {84, 42, "SCIENCE"},  {84, 72, "MILITARY"},  {84, 120, "LOSSES"},   {84, 136, "TRADE"},
          {84, 284, "SPIES"},   {84, 384, "DOSSIER"},  {84, 630, "ATTITUDE"}, {84, 712, "CITIES"},
          {60, 546, "govt0a.pix"}};
}

std::vector<M68ProgramString> m68_setup_strings() {
  std::vector<M68ProgramString> out = {{60, 32, "LEVEL\n CHIEFTAIN\n WARLORD\n PRINCE\n KING\n EMPEROR\n"},
                                       {60, 118, "HOW MANY\n "},
                                       {60, 144, " NATIONS\n "},
                                       {60, 162, "NATION\n "},
                                       {60, 184, "\n "},
                                       {60, 188, "\n_"},
                                       {60, 192, " LAND"},
                                       {107, 14, "LEADER"},
                                       {107, 28, "NAME"}};
  // Sixteen records of 58 bytes, the leader's name at the start and the tribe's 16 bytes on:
  // record 1 has "KING B" at 4778 and "TRIBE B" at 4794.
  for (uint32_t n = 0; n < 16; ++n) {
    const std::string letter(1, static_cast<char>('A' + n));
    out.push_back({113, 4720 + 58 * n, "KING " + letter});
    out.push_back({113, 4736 + 58 * n, "TRIBE " + letter});
  }
  return out;
}

M68AmigaEdition m68_trial_amiga() {
  M68AmigaEdition amiga;
  // The lexicon must go in first. The production strings land on some of the same offsets of block
  // 113, 3752 + 34 * v and 2328 + 30 * n, and the later write is the one that stays: "Unit0"
  // replaces "Unit00".
  m68_put_lexicon(amiga);
  for (const auto& strings : {m68_production_strings(), m68_saves_strings(), m68_advisors_strings(), m68_setup_strings()})
    for (const M68ProgramString& s : strings) amiga.put_string(s.block, s.offset, s.text);
  amiga.put_string(60, 200, ", ");
  amiga.put_string(60, 204, "AND ");
  amiga.put_string(60, 206, ".");
  m68_put_plain_text(amiga.files, "king.txt", "*INIT\nYOU ARE $RPLC1 OF THE $US.^\nRULE WELL.\n\n*END\n");
  return amiga;
}

M68AtariEdition m68_trial_atari() {
  M68AtariEdition atari;
  m68_put_lexicon(atari);
  // Unlike the Amiga trial, this one takes neither the setup strings as a whole nor a king.txt;
  // the two strings of block 107 that it needs from them are put below.
  for (const auto& strings : {m68_production_strings(), m68_saves_strings(), m68_advisors_strings()})
    for (const M68ProgramString& s : strings) atari.put_string(s.block, s.offset, s.text);
  // Without its prompt a text entry is the game's own box; without its lead the science page is given up and the
  // game's own report shows.
  for (const M68ProgramString& s : std::vector<M68ProgramString>{
           {107, 0, "Name?"}, {107, 14, "LEADER"}, {107, 28, "NAME"}, {84, 58, "RESEARCH: "}})
    atari.put_string(s.block, s.offset, s.text);
  return atari;
}

std::vector<M68ProgramString> m68_production_strings() {
  std::vector<M68ProgramString> out = {
      {16, 0, "What shall we build in "}, {16, 54, "More"}, {16, 64, "Next"}, {39, 150, "F1 Help"}};
  for (uint32_t v = 0; v < 28; ++v) out.push_back({113, 3752 + 34 * v, "Unit" + std::to_string(v)});
  // Numbered from 1, so the first name is at 2358 and byte 2328 is left alone.
  for (uint32_t n = 1; n <= 45; ++n) out.push_back({113, 2328 + 30 * n, "Works" + std::to_string(n)});
  return out;
}

AmigaBytes m68_aerial_block97() {
  AmigaBytes b(354, 0);
  // Negative values go in as two's complement, high byte first: -4 is FF FC.
  const auto put = [&b](uint32_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
  };
  // Seven rectangles to a row, 44 across and 60 down, stored as left, top, right, bottom. Number 9
  // is 44, 60, 83, 109. Numbering from 1 leaves the first eight bytes zero.
  for (int32_t w = 1; w <= 21; ++w) {
    const int32_t x0 = 44 * ((w - 1) % 7), y0 = 60 * ((w - 1) / 7);
    put(8 * static_cast<uint32_t>(w), x0);
    put(8 * static_cast<uint32_t>(w) + 2, y0);
    put(8 * static_cast<uint32_t>(w) + 4, x0 + 39);
    put(8 * static_cast<uint32_t>(w) + 6, y0 + 49);
  }
  const int32_t xs[4] = {0, 40, 80, 120}, ys[4] = {0, -4, 2, -2};
  // Four x offsets and then four y offsets, which end exactly at the block's 354 bytes.
  for (uint32_t k = 0; k < 4; ++k) put(338 + 2 * k, xs[k]), put(346 + 2 * k, ys[k]);
  return b;
}

EditionFiles m68_aerial_edition(bool atari) {
  const AmigaBytes b = m68_aerial_block97();
  if (!atari) {
    M68AmigaEdition e;
    e.put(97, 0, b);
    return e.all();
  }
  M68AtariEdition e;
  // The block goes in as its two filled stretches, since put_block needs each range within one
  // piece. The 162 bytes between them are zero in b and are not put.
  e.put_block(97, 0, AmigaBytes(b.begin(), b.begin() + 176));
  e.put_block(97, 338, AmigaBytes(b.begin() + 338, b.end()));
  return e.all();
}

// Runs through -2 to 2 and repeats every five: index 0 gives -2 and index 7 gives 0.
int32_t m68_palace_offset(int32_t index) { return index % 5 - 2; }

AmigaBytes m68_palace_block91() {
  // Five big-endian words, then 75 signed offsets: 85 bytes in all, so the block ends before the
  // strings that m68_palace_edition puts at 104 and 140.
  AmigaBytes b = {0, 48, 0, 24, 0, 24, 0, 25, 0, 25};
  for (int32_t i = 0; i < 75; ++i) b.push_back(static_cast<uint8_t>(static_cast<int8_t>(m68_palace_offset(i))));
  return b;
}

std::string m68_palace_king() {
  return "*INIT\nWelcome.\n\n*PALACE\nYour people wish to honour you^ with a new palace.\n"
         "Choose what to build.\n*END\n";
}

EditionFiles m68_palace_edition(bool atari, const std::string& king) {
  EditionFiles files;
  if (atari) {
    M68AtariEdition e;
    e.put_block(91, 0, m68_palace_block91());
    e.put_string(91, 104, "Which part?\n");
    e.put_string(91, 140, "Which style?");
    files = e.all();
  } else {
    M68AmigaEdition e;
    e.put(91, 0, m68_palace_block91());
    e.put_string(91, 104, "Which part?\n");
    e.put_string(91, 140, "Which style?");
    files = e.all();
  }
  // Put into the finished file set, where it replaces the king.txt that the edition made.
  m68_put_plain_text(files, "king.txt", king);
  return files;
}

AmigaBytes m68_endings_block63() {
  AmigaBytes b(1092, 0);
  // Sixteen entries over 14 numbers, so the last two repeat 0 and 1.
  for (uint32_t n = 0; n < 16; ++n) b[4 + n] = static_cast<uint8_t>(n % 14);
  const auto put = [&b](uint32_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
  };
  // Two tables of 14 four-byte entries, of which only the first word is filled. The first ends at
  // 1036, where the second starts, and the second ends with the block at 1092.
  for (uint32_t l = 0; l < 14; ++l) {
    put(980 + 4 * l, 190 + l);
    put(1036 + 4 * l, 76 + l);
  }
  return b;
}

std::string m68_endings_king(int32_t space_lines, int32_t space2_lines, int32_t arch_lines) {
  // Every line but the last ends in '^', and a blank line closes the section: two lines of ARCH
  // read "*ARCH", "Line0^", "Line1", blank. A count of 0 leaves only the heading.
  const auto section = [](const std::string& name, int32_t n) {
    std::string out = "*" + name + "\n";
    for (int32_t i = 0; i < n; ++i) out += "Line" + std::to_string(i) + (i + 1 < n ? "^" : "") + "\n";
    return out + "\n";
  };
  return "*INIT\nx\n\n" + section("SPACE", space_lines) + section("SPACE2", space2_lines) +
         section("ARCH", arch_lines) + "*END\n";
}

EditionFiles m68_endings_edition(bool atari, const std::string& king) {
  std::vector<M68ProgramString> strings = {{103, 52, "L"}, {103, 56, "R"}, {103, 114, " Go on\n"}};
  for (uint32_t c = 0; c < 4; ++c) strings.push_back({39, 40 + 18 * c, "Cap" + std::to_string(c) + "."});
  EditionFiles files;
  if (atari) {
    M68AtariEdition e;
    e.put_block(91, 0, m68_palace_block91());
    // The Atari ST's layout holds block 63 in pieces: the leaders' numbers and the face tables.
    const AmigaBytes b63 = m68_endings_block63();
    // Bytes 932 to 979 are left out; they are zero in the block.
    e.put_block(63, 0, AmigaBytes(b63.begin(), b63.begin() + 932));
    e.put_block(63, 980, AmigaBytes(b63.begin() + 980, b63.end()));
    em68_put_atari_strings(e, strings);
    files = e.all();
  } else {
    M68AmigaEdition e;
    e.put(91, 0, m68_palace_block91());
    e.put(63, 0, m68_endings_block63());
    for (const M68ProgramString& s : strings) e.put_string(s.block, s.offset, s.text);
    files = e.all();
  }
  m68_put_plain_text(files, "king.txt", king);
  return files;
}

EditionFiles M68AtariEdition::all() const {
  EditionFiles out = files;
  out["game.prg"] = program.bytes();
  // Each row takes 16 bytes: block, offset, image and length, low byte first, unlike the
  // big-endian program. The map's keys keep the rows sorted by block and then offset.
  // em68_read_string_map undoes this layout, so the two must change together.
  std::vector<uint8_t> map;
  for (const auto& [at, row] : string_rows)
    for (const uint32_t v : {at.first, at.second, row.image, row.length})
      for (uint32_t k = 0; k < 4; ++k) map.push_back(static_cast<uint8_t>(v >> (8 * k)));
  out[kM68StringMapFile] = std::move(map);
  return out;
}

namespace {

// The string map beside the files, through the open's own reader.
uint32_t em68_read_string_map(M68ReadRoutine read, void* user, M68AtariString* rows, uint32_t capacity) {
  // A null buffer asks for the size alone. A missing or empty map answers kM68AtariNoMap, while a
  // broken one, one with too many rows or a short read answers capacity + 1, a count that no good
  // map can give.
  const int64_t size = read(user, kM68StringMapFile, nullptr, 0);
  if (size <= 0) return kM68AtariNoMap;
  if (size % 16 != 0 || static_cast<uint64_t>(size) / 16 > capacity) return capacity + 1;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && read(user, kM68StringMapFile, bytes.data(), bytes.size()) != size) return capacity + 1;
  const uint32_t count = static_cast<uint32_t>(size / 16);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v[4] = {};
    for (uint32_t f = 0; f < 4; ++f)
      for (uint32_t k = 0; k < 4; ++k) v[f] |= static_cast<uint32_t>(bytes[16 * i + 4 * f + k]) << (8 * k);
    rows[i] = M68AtariString{v[0], v[1], v[2], v[3]};
  }
  return count;
}

// Every test's Atari ST open takes the synthetic edition's map where the files carry one.
[[maybe_unused]] const bool em68_string_map_installed = [] {
  m68_use_edition_string_maps();
  return true;
}();

}  // namespace

void m68_use_edition_string_maps() { m68_atari_strings_override.read = em68_read_string_map; }

int64_t M68Reader::read(void* user, const char* name, uint8_t* buffer, uint64_t capacity) {
  auto* r = static_cast<M68Reader*>(user);
  // Recorded before the lookup, so requests for missing files show too.
  r->asked.emplace_back(name);
  const auto it = r->files.find(name);
  if (it == r->files.end()) return -1;
  if (buffer == nullptr) {
    // A claimed size replaces the true one in the answer to a size request only, so a test can
    // make a file's stated size disagree with its bytes.
    const auto c = r->claimed.find(name);
    return c != r->claimed.end() ? c->second : static_cast<int64_t>(it->second.size());
  }
  uint64_t n = std::min<uint64_t>(capacity, it->second.size());
  const auto s = r->short_by.find(name);
  // Makes the read come back short by the set amount; taking at most n keeps the unsigned count
  // from wrapping below zero.
  if (s != r->short_by.end()) n -= std::min(n, s->second);
  std::memcpy(buffer, it->second.data(), n);
  return static_cast<int64_t>(n);
}

void M68AmigaEdition::put_font(uint32_t n, uint16_t rows) {
  if (n < 1 || n > 9) throw std::out_of_range("amiga edition font number");
  const std::string name = "fonts/qor/" + std::to_string(n);
  // The font is padded to its listed size and stored unpacked; one too tall to fit throws in
  // letters_font, and a name the list lacks changes nothing.
  for (uint32_t i = 0; i < kRowCount; ++i)
    if (name == kRows[i].name) files[name] = letters_font(rows, static_cast<uint32_t>(kRows[i].size));
}

void m68_put_plain_text(EditionFiles& files, const std::string& name, const std::string& body) {
  std::string text = body;
  for (uint32_t i = 0; i < kRowCount; ++i) {
    const size_t listed = static_cast<size_t>(kRows[i].size);
    if (name != kRows[i].name) continue;
    // A listed file must keep its size: a longer text throws and a shorter one is filled with
    // spaces. A name not in the list is stored as it is.
    if (text.size() > listed) throw std::length_error("the text misses its listed size");
    text.append(listed - text.size(), ' ');
  }
  files[name] = std::vector<uint8_t>(text.begin(), text.end());
}

void m68_put_text(EditionFiles& files, const std::string& name, const std::string& body) {
  // 511 dashes and a newline make 512 bytes, so the body always starts at offset 512. The closing
  // "*" line comes before any padding.
  std::string text(511, '-');
  text += "\n" + body + "*\n";
  size_t listed = 0;
  for (uint32_t i = 0; i < kRowCount; ++i)
    if (name == kRows[i].name) listed = static_cast<size_t>(kRows[i].size);
  if (listed != 0 && text.size() > listed) throw std::length_error("the text misses its listed size");
  if (text.size() < listed) text.append(listed - text.size(), ' ');
  files[name] = std::vector<uint8_t>(text.begin(), text.end());
}

namespace {

// Where strings 21 to 92 start in block 69. The distance to the next start is the room a string
// has, its closing zero included.
constexpr uint32_t kLexiconStringAt[72] = {
    394,  396,  426,  456,  462,  468,  472,  484,  508,  530,  544,  554,  572,  592,  604,  616,  630,  644,
    654,  668,  682,  684,  686,  696,  702,  712,  720,  722,  730,  732,  738,  752,  760,  770,  792,  806,
    820,  822,  832,  840,  850,  866,  876,  898,  906,  918,  936,  956,  972,  980,  982,  986,  988,  1006,
    1014, 1028, 1032, 1036, 1038, 1052, 1060, 1068, 1070, 1072, 1076, 1090, 1098, 1140, 1184, 1200, 1204, 1222};

std::string lexicon_numbered(const char* head, uint32_t n) {
  char text[16];
  // Two digits keep all names of one kind equally long, so 7 gives "Adv07".
  std::snprintf(text, sizeof text, "%s%02u", head, n);
  return text;
}

}  // namespace

std::string m68_lexicon_string(int32_t n) {
  if (n < 21 || n > 92) return "";
  const uint32_t k = static_cast<uint32_t>(n - 21);
  // The last string's room ends at 1224. "S28" needs four bytes with its zero and has 24; string
  // 41 has only two, from 682 to 684, and becomes the single letter "u".
  const uint32_t room = (k + 1 < 72 ? kLexiconStringAt[k + 1] : 1224) - kLexiconStringAt[k];
  if (n == 21) return "";
  if (n == 26) return "zzz";
  if (room < 4) return std::string(1, static_cast<char>('a' + k % 26));
  return "S" + std::to_string(n);
}

namespace {

struct LexiconTables {
  std::vector<std::pair<uint32_t, std::string>> names;  // block 113
  AmigaBytes slots = AmigaBytes(72);
  LexiconTables() {
    for (uint32_t i = 0; i < 72; ++i) names.emplace_back(600 + 22 * i, lexicon_numbered("Adv", i));
    for (uint32_t n = 1; n <= 45; ++n) names.emplace_back(2358 + 30 * (n - 1), lexicon_numbered("Imp", n));
    for (uint32_t v = 0; v < 28; ++v) names.emplace_back(3752 + 34 * v, lexicon_numbered("Unit", v));
    for (uint32_t t = 0; t < 24; ++t) names.emplace_back(19 * t, lexicon_numbered("Ter", t));
    // Slot i simply holds i, so each entry leads to the name of its own number.
    for (uint32_t i = 0; i < 72; ++i) slots[i] = static_cast<uint8_t>(i);
  }
};

AmigaBytes lexicon_bytes(const std::string& s) {
  AmigaBytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

}  // namespace

void m68_put_lexicon(M68AmigaEdition& e) {
  const LexiconTables t;
  for (const auto& [at, text] : t.names) e.put_string(113, at, text);
  for (uint32_t i = 0; i < 21; ++i) {
    e.put_string(69, 9 * i, lexicon_numbered("Con", i));
    // A big-endian long word holding the string's offset within the block. The largest is 9 * 20 =
    // 180, so the last byte is enough; a wider spacing would need more than one.
    e.put(69, 200 + 4 * i, AmigaBytes{0, 0, 0, static_cast<uint8_t>(9 * i)});
  }
  for (int32_t n = 21; n <= 92; ++n) e.put_string(69, kLexiconStringAt[n - 21], m68_lexicon_string(n));
  e.put(69, 284, t.slots);
  e.put(69, 352, AmigaBytes(t.slots.begin(), t.slots.begin() + 28));
  e.put(69, 381, AmigaBytes(t.slots.begin(), t.slots.begin() + 12));
}

void m68_put_lexicon(M68AtariEdition& e) {
  const LexiconTables t;
  // Goes through put_block, so a name that no piece holds throws instead of landing in the string
  // map.
  for (const auto& [at, text] : t.names) e.put_block(113, at, lexicon_bytes(text));
  for (uint32_t i = 0; i < 21; ++i) {
    e.put_block(69, 9 * i, lexicon_bytes(lexicon_numbered("Con", i)));
    // On the Atari the pointers hold places in the image, not offsets in the block: 402224 is
    // where the block's first byte lies, and the pointers stand 200 bytes on, as on the Amiga.
    // These numbers must follow the layout's piece if it moves.
    e.put_image32(402424 + 4 * i, 402224 + 9 * i);
  }
  // These strings use put_string, which falls back on the string map where the pieces leave gaps.
  for (int32_t n = 21; n <= 92; ++n) e.put_string(69, kLexiconStringAt[n - 21], m68_lexicon_string(n));
  e.put_block(69, 284, t.slots);
  e.put_block(69, 352, AmigaBytes(t.slots.begin(), t.slots.begin() + 28));
  e.put_block(69, 381, AmigaBytes(t.slots.begin(), t.slots.begin() + 12));
}

void m68_put_blurbs(EditionFiles& files, const std::vector<M68LexiconBlurb>& blurbs) {
  // Two blurbs of one category write the same file, so the later one stays.
  for (const M68LexiconBlurb& b : blurbs) m68_put_text(files, "blurb" + std::to_string(b.category) + ".txt", b.body);
}

EditionFiles m68_lexicon_edition(bool atari, const std::vector<M68LexiconBlurb>& blurbs) {
  EditionFiles files;
  if (atari) {
    M68AtariEdition e;
    m68_put_lexicon(e);
    files = e.all();
  } else {
    M68AmigaEdition e;
    m68_put_lexicon(e);
    files = e.all();
  }
  // Last, on the finished files, so that the blurbs replace the numbered texts the edition put
  // there.
  m68_put_blurbs(files, blurbs);
  return files;
}
