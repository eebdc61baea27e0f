// The text layer: every glyph pixel goes through dos_port_plot, collected into one dirty rectangle
// per call. The loops over texts from outside are bounded, so a damaged text cannot hang a frame.
#include "dos/core/draw/dos_text_layer.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"

namespace {

// Clips strings against a port and draws them pixel by pixel, and breaks, shortens or fills texts
// in place. Every drawing entry point ends in dos_draw_text, most after setting the port's colour
// word or text_flags; these fields are the state that the calls share and leave behind. Shortening
// and centring rest on dos_text_width, which sums the same advances as the drawing, so the port's
// font must not change between measuring and drawing.
constexpr int32_t kDosCountLoopCap = 8;
constexpr int32_t kFitPasses = 65536;
constexpr int32_t kWrapSteps = 1 << 20;
constexpr int32_t kExpandTimes = 256;

// Colour codes from 0x80 up and characters outside the font's range give 0, so the measuring and
// clipping loops pass over them. The range test must come first, because widths starts at the
// font's first character.
int32_t advance(const DosFont* f, uint8_t c) {
  if (c < f->first || c > f->last || c >= 0x80) return 0;
  return (f->fixed_width != 0 ? f->fixed_width : f->widths[c - f->first]) + f->spacing;
}

// Rounds down where plain division rounds towards 0: -5 gives -3, so v - 2 * floor_half(v) is 0 or
// 1 for negative values too.
int32_t floor_half(int32_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

int32_t dos_draw_text(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const char* text) {
  if (!text || !*text || port->font == 0) return x;
  const DosFont* font = dos_data_font(port->font);
  if (!font || port->clip_right < 0 || x > port->clip_right) return x;
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  const int32_t n = static_cast<int32_t>(std::strlen(text));

  // The last character drawn, and how many of its columns fall past clip_right.
  int32_t last = n - 1, right_cut = 0, room = port->clip_right - x + 1;
  // With clip_right 319, x 310 and advances of 6, room goes 10, 4, -2: the second character is the
  // last one drawn and loses 2 columns.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = advance(font, s[i]);
    if (a == 0) continue;
    room -= a;
    if (room <= 0) {
      last = i;
      right_cut = -room;
      break;
    }
  }
  // The first character drawn, and how many of its columns fall left of column 0.
  int32_t first = 0, left_cut = 0;
  if (x < 0) {
    // With x -8 and advances of 6, the first character ends at -2 and is dropped; the second ends
    // at 4, so it loses 2 columns and starts at x 0.
    for (first = 0; first < n; ++first) {
      const int32_t a = advance(font, s[first]);
      if (x + a > 0) break;
      x += a;
    }
    if (first >= n) return 0;
    left_cut = -x;
    x = 0;
  }

  const bool ega = dos_surface_ega_screen(engine, port->surface) != nullptr;
  const uint16_t flags = port->text_flags;
  const bool opaque = flags == 1 || (flags != 0 && ega);
  const int32_t cell = font->rows_a + ((flags & 1) != 0 ? font->rows_b : 0);
  if (port->clip_bottom < 0 || (y < 0 && y + cell <= 0) || y > port->clip_bottom) return x;
  const int32_t row0 = y < 0 ? -y : 0;
  // The bottom limit counts from y, so row0 comes off after it: y -3 with a cell of 8 leaves 5
  // rows.
  const int32_t rows = (port->clip_bottom - y + 1 < cell ? port->clip_bottom - y + 1 : cell) - row0;
  const int32_t op = (port->colour >> 8) & 3;
  const int32_t opaque_op = ega ? op : kDosRopCopy;
  const int32_t background = port->background & 0xFF;
  int32_t colour = port->colour & 0xFF;

  Rect acc{};
  for (int32_t i = first; i <= last; ++i) {
    const uint8_t c = s[i];
    if (c >= 0x80) {
      colour = c & 0x7F;
      continue;
    }
    if (c < font->first || c > font->last) continue;
    const int32_t a = advance(font, c);
    const int32_t skip = i == first ? left_cut : 0;
    const int32_t end = a - (i == last ? right_cut : 0);
    // Transparent text away from the EGA screen skips a character's spacing columns unless it is
    // the last, so glyph bits lying there are not drawn. The pen still moves by end.
    const int32_t visit = !opaque && !ega && i != last ? (end < a - font->spacing ? end : a - font->spacing) : end;
    for (int32_t r = 0; r < rows && visit > skip; ++r) {
      const uint16_t bits = dos_data_glyph_row(port->font, c, row0 + r);
      for (int32_t col = skip; col < visit; ++col) {
        const bool set = col < 16 && (bits & (0x8000u >> col)) != 0;
        const int32_t px = x + col - skip, py = y + row0 + r;
        if (set)
          dos_port_plot(engine, port, px, py, colour, opaque ? opaque_op : op, &acc);
        else if (opaque)
          dos_port_plot(engine, port, px, py, background, opaque_op, &acc);
      }
    }
    if (end > skip) x += end - skip;
  }
  // A colour reached through codes in the text stays in the port for the next call; the high byte,
  // with the op, is kept.
  port->colour = static_cast<uint16_t>((port->colour & 0xFF00) | colour);
  if (!host_rect_empty(&acc)) dos_surface_dirty(port->surface, acc.x0, acc.y0, acc.x1, acc.y1);
  return x;
}

int32_t dos_draw_text_colour(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y,
                             uint16_t colour) {
  port->colour = colour;
  return dos_draw_text(engine, port, x, y, text);
}

int32_t dos_draw_text_plain(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour) {
  port->text_flags = 0;
  port->colour = colour;
  const int32_t pen = dos_draw_text(engine, port, x, y, text);
  port->text_flags = 1;
  return pen;
}

// The shadow goes first so that the text covers it. The colour is set again in between because the
// first pass overwrites the port's colour word.
int32_t dos_draw_text_shadow(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y,
                             uint16_t colour) {
  port->text_flags = 0;
  port->colour = 0;
  dos_draw_text(engine, port, x, y + 1, text);
  port->colour = colour;
  const int32_t pen = dos_draw_text(engine, port, x, y, text);
  port->text_flags = 1;
  return pen;
}

int32_t dos_draw_text_centred(DosEngine* engine, DosPort* port, const char* text, int32_t centre_x, int32_t y,
                              uint16_t colour) {
  return dos_draw_text_plain(engine, port, text, centre_x - dos_text_width(port, text) / 2, y, colour);
}

// Works on a copy, so the origin shift does not stay in the caller's port. A width of 30 in a = 25
// gives d -5, x -3 and an origin shift of 1.
void dos_draw_text_centred_box(DosEngine* engine, DosPort* port, const char* text, int32_t a, int32_t b,
                               uint16_t colour) {
  DosPort copy = *port;
  copy.text_flags = 0;
  copy.colour = colour;
  const int32_t d = a - dos_text_width(port, text);
  const int32_t x = floor_half(d), y = floor_half(b);
  copy.origin_x = static_cast<int16_t>(copy.origin_x + d - 2 * x);
  copy.origin_y = static_cast<int16_t>(copy.origin_y + b - 2 * y);
  dos_draw_text(engine, &copy, x, y, text);
  port->colour = copy.colour;
  port->text_flags = 1;
}

void dos_draw_text_half(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour) {
  DosPort copy;
  int32_t hx = 0, hy = 0;
  dos_port_offset(&copy, port, x, y, &hx, &hy);
  dos_draw_text_plain(engine, &copy, text, hx, hy, colour);
  port->colour = copy.colour;
  port->text_flags = copy.text_flags;
}

int32_t dos_text_width(const DosPort* port, const char* text) {
  if (!text || port->font == 0) return 0;
  const DosFont* font = dos_data_font(port->font);
  if (!font) return 0;
  uint16_t width = 0;
  for (const auto* s = reinterpret_cast<const uint8_t*>(text); *s; ++s)
    width = static_cast<uint16_t>(width + advance(font, *s));
  return width;
}

int32_t dos_glyph_width(int32_t font, int32_t character) {
  return character < 0 || character >= 0x80 ? 0 : dos_data_char_width(font, character);
}

int32_t dos_font_height(int32_t font) { return font == 0 ? 0 : dos_data_font_height(font) & 0xFF; }

void dos_fit_text(const DosPort* port, char* buffer, int32_t width) {
  for (int32_t pass = 0; pass < kFitPasses; ++pass) {
    const size_t n = std::strlen(buffer);
    if (n == 0 || dos_text_width(port, buffer) <= width) return;
    // The dot replaces the last character but one: "Warriors" becomes "Warrio.", then "Warri.". It
    // is not set right behind a space; that pass only cuts.
    if (n >= 3 && buffer[n - 3] != ' ') buffer[n - 2] = '.';
    if (n == 2) buffer[0] = '.';
    buffer[n - 1] = 0;
  }
}

// Sums advances and, on overflow, goes back to just after the last space. With columns 2 (limit
// 16) and advances of 6, "ab cd" overflows at the space, which is itself the break: "ab" is drawn,
// then "cd".
int32_t dos_draw_wrapped_text(DosEngine* engine, DosPort* port, char* buffer, int32_t columns, int32_t x, int32_t y,
                              uint16_t colour) {
  const int32_t limit = columns * 8;
  const int32_t line_height = dos_font_height(port->font);
  if (!buffer || !*buffer) return y;
  const DosFont* font = port->font != 0 ? dos_data_font(port->font) : nullptr;
  auto adv = [font](char c) { return font ? advance(font, static_cast<uint8_t>(c)) : 0; };
  // Draws [start, end) and moves y down a line; false when y passed the last row.
  auto draw_line = [&](int32_t start, int32_t end) {
    if (end < start) end = start;  // "^" followed by a break: its line is empty
    const char kept = buffer[end];
    buffer[end] = 0;
    dos_draw_text_plain(engine, port, buffer + start, x, y, colour);
    buffer[end] = kept;
    y += line_height;
    return y <= kDosWrapLastRow;
  };

  int32_t start = 0, brk = 0, width = 0, steps = 0;
  bool has_break = false;  // a break position lies inside the current line
  for (int32_t i = 0; buffer[i] != 0;) {
    if (++steps > kWrapSteps) {
      dos_data_count(kDosCountLoopCap);
      break;
    }
    const char c = buffer[i];
    if (c == '\n' || c == '^') {
      if (!draw_line(start, i)) return y;
      start = i + (c == '^' && buffer[i + 1] != 0 ? 2 : 1);
      brk = i;
      has_break = false;
      width = 0;
      ++i;
      continue;
    }
    if (c == ' ') {
      brk = i;
      // The character behind "^" is left out of the new line, so i can lie before start here; a
      // space in that place is no break.
      has_break = i >= start;
    }
    width += adv(c);
    if (width > limit) {
      if (has_break) {
        if (!draw_line(start, brk)) return y;
        start = brk + 1;
        i = brk + 1;
      } else {
        // A word longer than the limit: the line ends at the last character that fits, one at least.
        const int32_t end = i > start ? i : i + 1;
        if (!draw_line(start, end)) return y;
        start = end;
        i = end;
      }
      has_break = false;
      width = 0;
      continue;
    }
    ++i;
  }
  if (width > 0 && y <= kDosWrapLastRow) {
    dos_draw_text_plain(engine, port, buffer + start, x, y, colour);
    return y + line_height;
  }
  return y;
}

// Words are not split, so a line can run past the count: with columns 5, "abcdef gh" breaks at the
// space in column 7. In a run of spaces the last one becomes the newline.
void dos_wrap_text_columns(char* buffer, uint32_t size, int32_t columns) {
  if (size == 0 || !buffer || !*buffer) return;
  int32_t column = 0;
  for (uint32_t i = 0; i < std::strlen(buffer); ++i) {
    ++column;
    const char c = buffer[i];
    if (c == '^') {
      buffer[i] = ' ';
      // The character behind "^" is overwritten by the newline. A "^" at the end has none, so the
      // terminator first moves on by one, which needs index i + 2 inside size.
      if (i + 2 < size) {
        if (buffer[i + 1] == 0) buffer[i + 2] = 0;
        buffer[i + 1] = '\n';
      }
      column = 0;
    } else if (c == '\n') {
      column = 0;
    } else if (c == ' ' && column > columns && buffer[i + 1] != ' ') {
      buffer[i] = '\n';
      column = 0;
    }
  }
  const size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] != '\n' && n + 1 < size) {
    buffer[n] = '\n';
    buffer[n + 1] = 0;
  }
}

// Placeholders are filled in table order, so one brought in by a replacement is filled too if its
// turn comes later. The limit of 256 ends the case of a replacement that contains its own
// placeholder.
void dos_expand_message(char* buffer, uint32_t size, const DosMessageTexts* texts) {
  static constexpr const char* kPlaceholders[5] = {"$US", "$THEM", "$BUCKS", "$RPLC1", "$RPLC2"};
  const char* replacements[5] = {};
  if (texts) {
    replacements[0] = texts->us;
    replacements[1] = texts->them;
    replacements[2] = texts->bucks;
    replacements[3] = texts->rplc1;
    replacements[4] = texts->rplc2;
  }
  if (!buffer || size == 0) return;
  for (int32_t p = 0; p < 5; ++p) {
    const char* with = replacements[p] ? replacements[p] : "";
    const size_t place_length = std::strlen(kPlaceholders[p]), with_length = std::strlen(with);
    for (int32_t time = 0; time < kExpandTimes; ++time) {
      char* at = std::strstr(buffer, kPlaceholders[p]);
      if (!at) break;
      const size_t offset = static_cast<size_t>(at - buffer);
      const size_t tail = std::strlen(at + place_length);
      if (offset + with_length + tail + 1 > size) break;
      // The tail moves first, terminator included, because a longer replacement would overwrite
      // it.
      std::memmove(at + with_length, at + place_length, tail + 1);
      std::memcpy(at, with, with_length);
    }
  }
}
