// Glyph runs, TextOut, GetTextExtent and DrawText. A glyph cell is drawn rectangle by rectangle
// of the clip region, cut to the store and the clip rectangle first, so the work stays inside
// the target whatever a font file claims about its glyph widths.
#include "w16/gdi/w16_text.h"

#include <algorithm>
#include <cstring>

#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_box.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_tags.h"

namespace {

// Tag writes of one drawing call: plane 0 is made on the first nonzero tag, plane 1 cleared.
struct TagWriter {
  // Null when the target has no record; put then returns at once, so the drawing loops need no
  // test of their own.
  W16TagBlock* record;
  // Both plane pointers are copies taken from the record for the length of one drawing call.
  // Freeing the record's planes while a writer is in use would leave them dangling.
  uint32_t* plane0;
  uint32_t* plane1;
  uint32_t entries;
  int32_t pitch;

  explicit TagWriter(const W16DrawTarget* t)
      : record(t->tags),
        plane0(t->tags != nullptr ? t->tags->plane0 : nullptr),
        plane1(t->tags != nullptr ? t->tags->plane1 : nullptr),
        entries(t->tags != nullptr ? t->tags->entries : 0),
        pitch(t->tag_pitch) {}

  void put(int32_t x, int32_t y, uint32_t tag) {
    if (record == nullptr) return;
    // The range test covers the plane as a whole, not the row: an x at or past the pitch would
    // land in the next row. Callers therefore cut to the store first.
    const uint64_t i = static_cast<uint64_t>(y) * static_cast<uint64_t>(pitch) + static_cast<uint64_t>(x);
    if (i >= entries) return;
    // The record keeps the new plane, so later writers find it; a zero tag needs no plane.
    if (tag != 0 && plane0 == nullptr) plane0 = w16_tag_plane0(record);
    if (plane0 != nullptr) plane0[i] = tag;
    if (plane1 != nullptr) plane1[i] = 0;
  }
};

// The bit of a glyph's pixel; bytes beyond the image count as 0 bits.
inline int32_t glyph_bit(const W16Font* f, uint32_t offset, int32_t column, int32_t row) {
  // Glyph images are stored in strips 8 pixels wide, each pixel_height bytes long. At height 16,
  // column 10 and row 3 lie in the second strip, at offset + 16 + 3, and the leftmost pixel of a
  // byte is its top bit, so the bit is 5.
  const uint64_t at = static_cast<uint64_t>(offset) +
                      static_cast<uint64_t>(column >> 3) * static_cast<uint64_t>(f->pixel_height) +
                      static_cast<uint64_t>(row);
  if (at >= f->length) return 0;
  return (f->data[at] >> (7 - (column & 7))) & 1;
}

// A monochrome target needs a one-bit colour and other targets a palette index, so the DC's
// colours are resolved against the target being drawn on.
uint8_t colour_index(uint16_t dc, const W16DrawTarget* t, uint32_t colour) {
  return t->monochrome ? w16_mono_of_color(dc, colour) : w16_color_to_index(dc, colour);
}

// What every text call takes from its DC.
struct TextState {
  int32_t font;
  int32_t opaque;
  uint8_t text_index;
  uint8_t bk_index;
};

TextState text_state(uint16_t dc, const W16Dc* d, const W16DrawTarget* t) {
  // Background mode 2 is Win16's OPAQUE; with any other value the background pixels are left
  // alone.
  return TextState{w16_font_of_object(d->font), d->bk_mode == 2 ? 1 : 0, colour_index(dc, t, d->text_colour),
                   colour_index(dc, t, d->bk_colour)};
}

// The region's rectangles cut to the store and the optional clip rectangle.
int32_t usable_clip(const W16DrawTarget* t, const W16Rect* clip, W16Box* out) {
  // The clip rectangle must be in store coordinates, with the target's origin already added,
  // because the result is cut against cells in those coordinates. The array behind out needs room
  // for kW16RegionCapacity boxes.
  const W16Box store = w16_store_box(t);
  const W16Box limit = clip != nullptr ? store.cut(w16_box_of(*clip)) : store;
  return w16_for_each_clipped(t, limit, [&](const W16Box& b) { *out++ = b; });
}

}  // namespace

void w16_read_far_chars(uint32_t far_address, uint8_t* buffer, int32_t count) {
  // The address is worked out anew for every byte, so the string is not assumed to lie in one
  // contiguous piece of host memory.
  for (int32_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(vm_read8(vm_far_add(far_address, i)));
}

// Uses the same character mapping and glyph widths as w16_draw_glyphs, so the measured width
// equals the advance of the drawn run. Alignment and underline placement depend on that.
int32_t w16_text_width(int32_t font, const uint8_t* chars, int32_t count) {
  const W16Font* f = w16_font_record(font);
  if (count < 1 || f == nullptr) return 0;
  int32_t width = 0;
  for (int32_t i = 0; i < count; ++i) width += w16_glyph_entry(f, w16_map_char(f, chars[i])).width;
  return width;
}

int32_t w16_draw_glyphs(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, const uint8_t* chars,
                        int32_t count, int32_t opaque, uint8_t text_index, uint8_t bk_index, const W16Rect* clip,
                        W16Rect* drawn, int32_t* drawn_flag) {
  const W16Font* f = w16_font_record(font);
  if (f == nullptr || count < 1) return 0;
  // The clip is resolved once for the whole run, as it is the same for every glyph.
  W16Box parts[kW16RegionCapacity];
  const int32_t part_count = usable_clip(target, clip, parts);
  TagWriter tags(target);
  const uint8_t id = f->font_id;
  const uint32_t bk_tag = w16_colour_index_tag(bk_index);
  // A negative height would become a huge number in the unsigned size calculation for the glyph
  // below, so it counts as 0.
  const int32_t height = f->pixel_height > 0 ? f->pixel_height : 0;
  const int32_t top = target->origin_y + y;
  int32_t advance = 0;
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t c = w16_map_char(f, chars[k]);
    const W16Glyph g = w16_glyph_entry(f, c);
    const int32_t left = target->origin_x + x + advance;
    advance += g.width;
    // The whole cell is passed on before clipping, so the reported rectangle can be larger than
    // the pixels changed.
    w16_rect_accumulate(drawn, drawn_flag, left, top, g.width, height);
    const W16Box cell{left, top, left + g.width, top + height};
    // A glyph wholly inside the image is read without testing each byte.
    const bool inside = static_cast<uint64_t>(g.offset) + static_cast<uint64_t>((g.width + 7) / 8) *
                                                              static_cast<uint64_t>(height) <= f->length;
    for (int32_t p = 0; p < part_count; ++p) {
      const W16Box b = cell.cut(parts[p]);
      if (b.empty()) continue;
      for (int32_t py = b.top; py < b.bottom; ++py) {
        // Points at column 0 of the store row, so px indexes it directly. The product is taken in
        // 64 bits so that large stores do not overflow.
        uint8_t* row = target->pixels + static_cast<int64_t>(py) * target->pitch;
        const int32_t gy = py - top;
        for (int32_t px = b.left; px < b.right; ++px) {
          const int32_t gx = px - left;
          // Both branches pick the same bit; glyph_bit adds a length test for glyphs that run past
          // the image. At height 16, gx = 9 and gy = 4 give byte offset + 16 + 4, bit 6.
          const int32_t bit =
              inside ? (f->data[g.offset + static_cast<uint32_t>(gx >> 3) * static_cast<uint32_t>(height) + gy] >>
                        (7 - (gx & 7))) & 1
                     : glyph_bit(f, g.offset, gx, gy);
          if (bit) {
            row[px] = text_index;
            // The tag may be 0, for instance for font id 255 or a column past 31. It is still
            // written, so that an older tag does not stay on a pixel that now shows text.
            tags.put(px, py, w16_glyph_tag(id, c, static_cast<uint32_t>(gx), static_cast<uint32_t>(gy)));
          } else if (opaque) {
            // Without opaque, a 0 bit leaves both the pixel and its tag as they were.
            row[px] = bk_index;
            tags.put(px, py, bk_tag);
          }
        }
      }
    }
  }
  // The full advance is returned even if clipping hid the whole run.
  return advance;
}

int32_t w16_draw_text_run(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, const uint8_t* chars,
                          int32_t count, int32_t opaque, uint8_t text_index, uint8_t bk_index, const W16Rect* clip,
                          W16Rect* drawn) {
  // w16_draw_glyphs adds to the rectangle and flag it is given, which lets several runs share
  // them. A single run starts from a clear flag and reports an empty rectangle if no cell was
  // added.
  int32_t flag = 0;
  *drawn = W16Rect{};
  const int32_t advance =
      w16_draw_glyphs(target, font, x, y, chars, count, opaque, text_index, bk_index, clip, drawn, &flag);
  if (!flag) *drawn = W16Rect{};
  return advance;
}

int32_t w16_text_out_aligned(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, uint16_t align,
                             const uint8_t* chars, int32_t count, int32_t opaque, uint8_t text_index,
                             uint8_t bk_index, int32_t* out_x, int32_t* out_y, W16Rect* drawn, int32_t* drawn_flag) {
  const int32_t width = w16_text_width(font, chars, count);
  // The horizontal choice is a two-bit field, not separate flags: centre (6) contains the bit of
  // right (2), so the masked value is compared whole.
  const uint16_t horizontal = align & 6;
  if (horizontal == kW16TaRight) {
    x -= width;
  } else if (horizontal == kW16TaCenter) {
    x -= width / 2;
  }
  // Baseline (24) includes the bit of bottom (8), so it has to be tested first; otherwise baseline
  // text would be raised by the full height instead of the ascent.
  if ((align & kW16TaBaseline) == kW16TaBaseline) {
    y -= w16_font_ascent(font);
  } else if ((align & kW16TaBottom) != 0) {
    y -= w16_font_height(font);
  }
  *out_x = x;
  *out_y = y;
  w16_draw_glyphs(target, font, x, y, chars, count, opaque, text_index, bk_index, nullptr, drawn, drawn_flag);
  return width;
}

// The output is never longer than the input, so a buffer of count bytes is enough. "&File" gives
// "File" with underline 0, "a&&b" gives "a&b" with no underline, and a lone '&' at the end is
// dropped.
int32_t w16_strip_prefix(const uint8_t* line, int32_t count, uint8_t* out, int32_t* underline) {
  int32_t n = 0;
  *underline = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (line[i] != '&') {
      out[n++] = line[i];
    } else if (i + 1 < count) {
      // Records the position in the output, not in the input. The last mnemonic wins: "&A&B"
      // becomes "AB" with underline 1.
      if (line[i + 1] != '&') *underline = n;
      // Stepping over the character after the '&' keeps the second '&' of a pair from being read
      // as a prefix itself.
      out[n++] = line[++i];
    }
  }
  return n;
}

int32_t w16_draw_text_formatted(const W16DrawTarget* target, int32_t font, const uint8_t* chars, int32_t count,
                                const W16Rect& rect, uint16_t format, int32_t opaque, uint8_t text_index,
                                uint8_t bk_index, int32_t* widest, W16Rect* drawn, int32_t* drawn_flag) {
  const int32_t height = w16_font_height(font);
  count = std::clamp<int32_t>(count, 0, kW16TextMaxChars);  // strings are at most 512 characters

  // Line spans: a break followed by more text starts a new line; a trailing one adds none.
  int32_t starts[kW16TextMaxChars + 1];
  // Each recorded line but the last uses up at least one break character, so the arrays hold even
  // a text made up of breaks alone.
  int32_t lengths[kW16TextMaxChars + 1];
  int32_t lines = 0;
  // Break characters are not looked for here; they stay in the line and go through the font like
  // other characters.
  if ((format & kW16DtSingleLine) != 0) {
    starts[0] = 0;
    lengths[0] = count;
    lines = 1;
  } else {
    int32_t start = 0;
    int32_t i = 0;
    // "ab\r\ncd\n" gives the spans (0, 2) and (4, 2), so two lines. An empty text still gives one
    // line of length 0.
    for (;;) {
      while (i < count && chars[i] != '\r' && chars[i] != '\n') ++i;
      starts[lines] = start;
      lengths[lines] = i - start;
      ++lines;
      if (i >= count) break;
      // A CR LF pair is one break; taken as two it would put an empty line in between.
      i += (chars[i] == '\r' && i + 1 < count && chars[i + 1] == '\n') ? 2 : 1;
      if (i >= count) break;
      start = i;
    }
  }

  W16Rect clip{};
  const bool clipped = (format & kW16DtNoClip) == 0;
  if (clipped) {
    clip = w16_rect_of(w16_store_box(target, rect.left, rect.top, rect.right, rect.bottom));
  }
  // When only measuring, the loop still runs over the lines to find the widest one.
  const bool draw = (format & kW16DtCalcRect) == 0;
  const int32_t ascent = w16_font_ascent(font);
  const W16Font* f = w16_font_record(font);
  *widest = 0;

  // Stripping never lengthens a line, and a line is no longer than the clamped count, so one
  // buffer serves them all.
  uint8_t text[kW16TextMaxChars];
  for (int32_t n = 0; n < lines; ++n) {
    int32_t top = rect.top + height * n;
    if ((format & kW16DtSingleLine) != 0) {
      if ((format & kW16DtVCenter) != 0) {
        // In a rectangle from 10 to 50 with height 16, top is 10 + 24 / 2 = 22. Text taller than
        // the rectangle starts above it and is left to the clip.
        top = rect.top + (rect.bottom - rect.top - height) / 2;
      } else if ((format & kW16DtBottom) != 0) {
        top = rect.bottom - height;
      } else {
        top = rect.top;
      }
    }
    int32_t underline = -1;
    int32_t length = lengths[n];
    if ((format & kW16DtNoPrefix) == 0) {
      length = w16_strip_prefix(chars + starts[n], lengths[n], text, &underline);
    } else {
      std::memcpy(text, chars + starts[n], static_cast<size_t>(length));
    }
    // Measured after the prefixes are gone, so a '&' does not push centred or right-aligned text
    // aside.
    const int32_t width = w16_text_width(font, text, length);
    *widest = std::max(*widest, width);
    int32_t x = rect.left;
    if ((format & kW16DtCenter) != 0) {
      x = rect.left + (rect.right - rect.left - width) / 2;
    } else if ((format & kW16DtRight) != 0) {
      x = rect.right - width;
    }
    if (!draw) continue;
    w16_draw_glyphs(target, font, x, top, text, length, opaque, text_index, bk_index, clipped ? &clip : nullptr,
                    drawn, drawn_flag);
    if (underline < 0 || f == nullptr) continue;

    // The mnemonic's underline: one row of the text colour under its glyph.
    const int32_t ux = target->origin_x + x + w16_text_width(font, text, underline);
    // Glyph rows 0 to ascent - 1 lie above the baseline, so this is the first row beneath it.
    const int32_t uy = target->origin_y + top + ascent;
    const int32_t ulen = w16_glyph_entry(f, w16_map_char(f, text[underline])).width;
    W16Box parts[kW16RegionCapacity];
    const int32_t part_count = usable_clip(target, clipped ? &clip : nullptr, parts);
    TagWriter tags(target);
    const W16Box row{ux, uy, ux + ulen, uy + 1};
    for (int32_t p = 0; p < part_count; ++p) {
      const W16Box b = row.cut(parts[p]);
      if (b.empty()) continue;
      // The box has been cut to the store and is not empty, so row uy and this span lie within the
      // pixels.
      std::memset(target->pixels + static_cast<int64_t>(uy) * target->pitch + b.left, text_index,
                  static_cast<size_t>(b.right - b.left));
      // The underline is not part of a glyph image, so it takes a plain colour tag in place of the
      // glyph tags just written there.
      for (int32_t px = b.left; px < b.right; ++px) tags.put(px, uy, w16_colour_index_tag(text_index));
    }
  }
  // The count is the same whether the text was drawn or only measured, so callers can work out the
  // height from it in both cases.
  return lines;
}

// ---- Win16 functions ----------------------------------------------------------------------

int16_t TextOut(uint16_t dc, int16_t x, int16_t y, FarPtr text, int16_t count) {
  W16Dc* d = w16_dc_record(dc);
  W16DrawTarget t;
  if (d == nullptr || w16_dc_target(dc, &t) != 0) return 0;
  // A negative count becomes 0. Such a call draws nothing but still emits its record and returns
  // 1.
  const int32_t n = std::clamp<int32_t>(count, 0, kW16TextMaxChars);
  uint8_t chars[kW16TextMaxChars];
  w16_read_far_chars(text, chars, n);
  const TextState s = text_state(dc, d, &t);
  const bool update_cp = (d->text_align & kW16TaUpdateCp) != 0;
  // With the update flag the DC's current position replaces the x and y arguments. It is read
  // before the move below, so the record reports where the text was placed.
  const int32_t ref_x = update_cp ? d->x : x;
  const int32_t ref_y = update_cp ? d->y : y;
  int32_t ax = 0, ay = 0, flag = 0;
  W16Rect drawn{};
  const int32_t width = w16_text_out_aligned(&t, s.font, ref_x, ref_y, d->text_align, chars, n, s.opaque,
                                             s.text_index, s.bk_index, &ax, &ay, &drawn, &flag);
  if (update_cp) {
    const uint16_t horizontal = d->text_align & 6;
    // Right-aligned text moves the position left by the width and left-aligned text moves it
    // right; centred text leaves it. The y position does not change.
    if (horizontal == kW16TaRight) {
      d->x = static_cast<int16_t>(d->x - width);
    } else if (horizontal != kW16TaCenter) {
      d->x = static_cast<int16_t>(d->x + width);
    }
  }
  DrawRecord r;
  w16_note_and_describe(&r, kDrawTextOut, dc, &t, flag ? &drawn : nullptr);
  // The aligned box of the full run, not cut by any clip and without the target's origin.
  const W16Rect text_rect = w16_rect_of(W16Box{ax, ay, ax + width, ay + w16_font_height(s.font)});
  r.args[0] = text_rect.left;
  r.args[1] = text_rect.top;
  r.args[2] = text_rect.right;
  r.args[3] = text_rect.bottom;
  r.args[4] = static_cast<int16_t>(ref_x);
  r.args[5] = static_cast<int16_t>(ref_y);
  // The record carries the caller's far address with the clamped count, not the local copy of the
  // characters.
  r.string = text;
  r.count = static_cast<uint16_t>(n);
  present_routines.emit_draw(&r);
  return 1;
}

uint32_t GetTextExtent(uint16_t dc, FarPtr text, int16_t count) {
  const W16Dc* d = w16_dc_record(dc);
  if (d == nullptr) return 0;
  const int32_t n = std::clamp<int32_t>(count, 0, kW16TextMaxChars);
  uint8_t chars[kW16TextMaxChars];
  w16_read_far_chars(text, chars, n);
  const int32_t font = w16_font_of_object(d->font);
  // The cast keeps an oversized width out of the height's half of the result. A text 100 wide and
  // 16 high returns 0x00100064.
  const uint32_t width = static_cast<uint16_t>(w16_text_width(font, chars, n));
  const uint32_t height = static_cast<uint16_t>(w16_font_height(font));
  return height << 16 | width;
}

int16_t DrawText(uint16_t dc, FarPtr text, int16_t count, FarPtr rect_address, uint16_t format) {
  const W16Dc* d = w16_dc_record(dc);
  W16DrawTarget t;
  if (d == nullptr || w16_dc_target(dc, &t) != 0) return 0;
  uint8_t chars[kW16TextMaxChars];
  int32_t n = 0;
  // A negative count means a zero-terminated string, read up to the terminator or the buffer's
  // end. With a count given, zero bytes are copied like other characters.
  if (count < 0) {
    while (n < kW16TextMaxChars) {
      const uint8_t c = static_cast<uint8_t>(vm_read8(vm_far_add(text, static_cast<uint32_t>(n))));
      if (c == 0) break;
      chars[n++] = c;
    }
  } else {
    n = std::min<int32_t>(count, kW16TextMaxChars);
    w16_read_far_chars(text, chars, n);
  }
  W16Rect rect;
  w16_read_far_rect(rect_address, &rect);
  const TextState s = text_state(dc, d, &t);
  int32_t widest = 0, flag = 0;
  W16Rect drawn{};
  const int32_t lines = w16_draw_text_formatted(&t, s.font, chars, n, rect, format, s.opaque, s.text_index,
                                                s.bk_index, &widest, &drawn, &flag);
  const int32_t height = w16_font_height(s.font) * lines;
  // Measuring changes just the right and bottom edges of the caller's rectangle, then returns
  // without emitting a draw record.
  if ((format & kW16DtCalcRect) != 0) {
    rect.right = static_cast<int16_t>(rect.left + widest);
    rect.bottom = static_cast<int16_t>(rect.top + height);
    w16_write_far_rect(rect_address, rect);
    return static_cast<int16_t>(height);
  }
  DrawRecord r;
  w16_note_and_describe(&r, kDrawText, dc, &t, flag ? &drawn : nullptr);
  r.args[0] = rect.left;
  r.args[1] = rect.top;
  r.args[2] = rect.right;
  r.args[3] = rect.bottom;
  // These two slots hold the reference point in TextOut's record; here the rectangle's top left
  // corner takes its place.
  r.args[4] = rect.left;
  r.args[5] = rect.top;
  r.string = text;
  // The number of characters actually read, so a record never carries the negative count of a
  // zero-terminated call.
  r.count = static_cast<uint16_t>(n);
  r.format = format;
  present_routines.emit_draw(&r);
  return static_cast<int16_t>(height);
}
