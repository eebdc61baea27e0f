// The FNT and FON builders for tests.
#include "fnt_writer.h"

#include <stdexcept>

#include "ne_writer.h"

// Lays out a font image in the order header, character table, glyph bits, face name. The glyph
// loop writes each table entry while collecting its bits in a separate buffer, so offsets can be
// computed before the bits are joined on. Header fields are patched in last, when the total size
// and the face name's position are known. fon_build wraps finished images as resources of an NE
// file and does not look inside them.
std::vector<uint8_t> fnt_build(const FntDesc& desc) {
  const bool v3 = desc.version == 0x0300;
  const uint32_t table = v3 ? 148 : 118;
  const uint32_t entry = v3 ? 6 : 4;
  // One entry per character plus a closing one: 32..127 gives 97 entries, the last of them blank.
  const uint32_t entries = static_cast<uint32_t>(desc.last - desc.first + 2);
  std::vector<FntGlyph> glyphs(entries);
  for (uint32_t i = 0; i < entries; ++i) glyphs[i].width = desc.blank_width;
  for (const auto& [c, g] : desc.glyphs) {
    // The closing entry cannot be set from the desc. A character given twice keeps its later
    // glyph.
    if (c < desc.first || c > desc.last) throw std::invalid_argument("glyph outside first..last");
    glyphs[c - desc.first] = g;
  }
  std::vector<uint8_t> out(table + entry * entries, 0);
  std::vector<uint8_t> bits;
  for (uint32_t i = 0; i < entries; ++i) {
    const FntGlyph& g = glyphs[i];
    // out keeps its size during this loop, so this is the glyph's final position from the start of
    // the image.
    const uint32_t offset = static_cast<uint32_t>(out.size() + bits.size());
    ne_put16(out, table + entry * i, static_cast<uint16_t>(g.width));
    if (v3) {
      ne_put32(out, table + entry * i + 2, offset);
    } else {
      ne_put16(out, table + entry * i + 2, static_cast<uint16_t>(offset));
    }
    // Bits are stored in strips eight pixels wide, each strip written top to bottom before the
    // next: a glyph 10 wide and 8 high takes 16 bytes.
    for (int32_t strip = 0; strip < (g.width + 7) / 8; ++strip) {
      for (int32_t row = 0; row < desc.pixel_height; ++row) {
        uint8_t byte = 0;
        for (int32_t bit = 0; bit < 8; ++bit) {
          const size_t x = static_cast<size_t>(strip * 8 + bit);
          // Rows that are missing or too short read as paper. Ink at x 10 falls in strip 1, bit 2,
          // and sets 0x20.
          if (static_cast<size_t>(row) < g.rows.size() && x < g.rows[row].size() && g.rows[row][x] == '#') {
            byte = static_cast<uint8_t>(byte | 0x80 >> bit);
          }
        }
        bits.push_back(byte);
      }
    }
  }
  out.insert(out.end(), bits.begin(), bits.end());
  const uint32_t face_at = static_cast<uint32_t>(out.size());
  out.insert(out.end(), desc.face.begin(), desc.face.end());
  out.push_back(0);

  ne_put16(out, 0, desc.version);
  ne_put32(out, 2, static_cast<uint32_t>(out.size()));
  ne_put16(out, 66, desc.type);
  ne_put16(out, 68, static_cast<uint16_t>(desc.points));
  ne_put16(out, 70, 96);
  ne_put16(out, 72, 96);
  ne_put16(out, 74, static_cast<uint16_t>(desc.ascent));
  ne_put16(out, 76, static_cast<uint16_t>(desc.internal_leading));
  ne_put16(out, 78, static_cast<uint16_t>(desc.external_leading));
  ne_put16(out, 83, static_cast<uint16_t>(desc.weight));
  out[85] = desc.charset;
  ne_put16(out, 88, static_cast<uint16_t>(desc.pixel_height));
  out[90] = desc.pitch_family;
  ne_put16(out, 91, static_cast<uint16_t>(desc.average_width));
  ne_put16(out, 93, static_cast<uint16_t>(desc.maximum_width));
  out[95] = desc.first;
  out[96] = desc.last;
  out[97] = desc.default_char;
  out[98] = desc.break_char;
  ne_put32(out, 105, face_at);
  ne_put32(out, 113, table + entry * entries);
  return out;
}

std::vector<uint8_t> fon_build(const std::vector<std::vector<uint8_t>>& fonts, const std::vector<uint16_t>& ids,
                               uint16_t resource_shift) {
  NeWriter w;
  w.module_name = "FONTLIB";
  w.module_flags = 0x8000;  // a library
  w.resource_shift = resource_shift;
  w.add_resource(NeWriterId::of(7), NeWriterId::of("FONTDIR"), std::vector<uint8_t>(16, 0));
  for (size_t i = 0; i < fonts.size(); ++i) {
    // Fonts beyond the end of ids take their position: three fonts with ids {5} become 5, 2 and 3.
    const uint16_t id = i < ids.size() ? ids[i] : static_cast<uint16_t>(i + 1);
    w.add_resource(NeWriterId::of(8), NeWriterId::of(id), fonts[i]);
  }
  return w.build();
}
