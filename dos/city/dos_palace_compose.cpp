// The palace picture composed on page 1 the way the DOS edition drew it: the background and
// backdrop, the pieces of the built sections with their neighbours' shapes, and the two brushes;
// in the PC-98 look from the set's CBACK.PIC and castle sheets. Also the arrival backdrop that the
// spaceship-arrival screen prepares.
#include <algorithm>
#include <cstring>

#include "dos/city/dos_cityview.h"
#include "dos/city/dos_palace.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Kinds 0-4 of each cell [t][set].
constexpr int8_t kPalcYAdjust[80] = {
    20, 20, 26, 20, 20, 76, 24, 58, 24, 76, 2, 20, 0, 20, 2, 32, 20, 14, 20, 32,
    20, 20, 26, 20, 20, 76, 24, 58, 24, 76, 2, 20, 0, 20, 2, 32, 20, 14, 20, 32,
    20, 26, 26, 26, 20, 76, 24, 58, 24, 76, 2, 20, 0, 20, 2, 32, 20, 14, 20, 32,
    20, 26, 26, 26, 20, 76, 24, 58, 24, 76, 2, 20, 0, 20, 2, 31, 20, 14, 20, 31,
};
// Indexed by set, 0 to 3; the letter becomes the first character of that set's CASTLE file names.
constexpr char kPalcSetLetters[] = "EGAJ";

const DosPicture* palc_picture(DosEngine* e, int32_t n) {
  return e->palace_source.picture != nullptr ? e->palace_source.picture(n) : nullptr;
}

// The table word is taken as signed. Without a table reader every width is 0, so pieces that
// advance by a width then land on the same column.
int32_t palc_width(DosEngine* e, uint32_t entry) {
  return e->palace_source.table_word != nullptr ? static_cast<int16_t>(e->palace_source.table_word(kDosPalaceWidths, entry))
                                                : 0;
}

// Caps at the top alone: level 4 shares the PC-98 frames and offsets of level 3, while a level of
// -1 passes through as -1.
int32_t palc_cap3(int32_t level) { return level < 3 ? level : 3; }

// The PC-98 composition's sprite: drawn only when its frame has a size.
void palc_sprite(DosSurface* surface, const DosSpriteSheet* sheet, int32_t frame, int32_t x, int32_t y) {
  // Both sizes start at 0, so a frame for which no size is filled in draws nothing.
  int32_t w = 0, h = 0;
  dos_pc98_frame_size(sheet, frame, &w, &h);
  if (w > 0 && h > 0) dos_surface_draw_sprite(surface, sheet, frame, x, y);
}

// Clears the sheet first, then returns 1 only when the file was found and parsed with result 0.
int32_t palc_named_sheet(const char* name, DosSpriteSheet* out) {
  *out = DosSpriteSheet{};
  uint32_t size = 0;
  const uint8_t* data = dos_pc98_file(name, &size);
  return data != nullptr && dos_pc98_sheet_parse(data, size, out) == 0 ? 1 : 0;
}

}  // namespace

// Each t takes 20 entries and each set 5 within them: t 0, set 1, kind 0 reads entry 5, which is
// 76, and t 3, set 3, kind 4 reads the last entry, 79. Anything out of range gives 0.
int32_t dos_palace_pc98_yadjust(int32_t t, int32_t set, int32_t kind) {
  if (t < 0 || t > 3 || set < 0 || set > 3 || kind < 0 || kind > 4) return 0;
  return kPalcYAdjust[t * 20 + set * 5 + kind];
}

// The index is part + 5 * variant + 15 * level, so five parts, three variants and five levels fill
// 0 to 74. Outside that range, or without a table reader, the offset is 0.
int32_t dos_palace_yofs(DosEngine* e, int32_t index) {
  if (index < 0 || index > 74 || e->palace_source.table_byte == nullptr) return 0;
  return e->palace_source.table_byte(kDosPalaceYofs, static_cast<uint32_t>(index));
}

// The copied 13 bytes include the terminating zero; characters 0 and 7 are then replaced, so set 1
// with n 2 gives "GCASTLE2.SPC".
int32_t dos_palace_pc98_sheet(int32_t set, int32_t n, DosSpriteSheet* out) {
  *out = DosSpriteSheet{};
  if (set < 0 || set > 3 || n < 1 || n > 2) return 0;
  char name[16];
  std::memcpy(name, "?CASTLE?.SPC", 13);
  name[0] = kPalcSetLetters[set];
  name[7] = static_cast<char>('0' + n);
  return palc_named_sheet(name, out);
}

// Coordinates are DOS pixels, before the surface's scale. The mapping gets the source position
// plus parity, so a piece looks the same wherever it is placed; dos_palace_draw_rows passes the
// screen position instead.
void dos_palace_draw_part(DosEngine* e, DosSurface* surface, int32_t x, int32_t y, const DosPicture* picture,
                          const DosPieceRect* rect, int32_t parity) {
  if (picture == nullptr || picture->pixels == nullptr) return;
  const int32_t ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t scale = dos_surface_scale(surface);
  const int32_t odd = parity != 0 ? 1 : 0;
  for (int32_t i = 0; i < rect->h; ++i)
    for (int32_t k = 0; k < rect->w; ++k) {
      const int32_t tx = x + k, ty = y + i, sx = rect->x + k, sy = rect->y + i;
      // Clipping is per pixel on both sides, so a piece may start left of the screen, as section 1
      // does when the running x starts at -8.
      if (tx < 0 || ty < 0 || tx >= surface->width / scale || ty >= surface->height / scale) continue;
      if (sx < 0 || sy < 0 || sx >= picture->width || sy >= picture->height) continue;
      const uint8_t v = dos_cityview_map_pixel(picture, picture->pixels[sy * picture->width + sx], sx + sy + odd, ega);
      // Transparency is decided on the mapped value, not on the picture's own pixel. This lets a
      // neighbour's piece drawn earlier show through.
      if (v != 0) dos_surface_set_pixel(surface, tx, ty, v);
    }
  dos_surface_dirty(surface, std::max(x, 0) * scale, std::max(y, 0) * scale, (x + rect->w) * scale,
                    (y + rect->h) * scale);
}

// Draws a full-width picture without transparency, with its top at row y. Returns 0 for a negative
// n, a missing picture or a width other than 320, since the rows are addressed 320 pixels apart.
int32_t dos_palace_draw_rows(DosEngine* e, DosSurface* surface, int32_t n, int32_t y) {
  if (n < 0) return 0;
  const DosPicture* picture = palc_picture(e, n);
  if (picture == nullptr || picture->pixels == nullptr || picture->width != 320) return 0;
  const int32_t ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t scale = dos_surface_scale(surface);
  for (int32_t i = 0; i < picture->height; ++i) {
    const int32_t ty = y + i;
    // Rows below the surface end the loop, while rows above it are skipped because later ones may
    // still be visible.
    if (ty >= surface->height / scale) break;
    if (ty < 0) continue;
    for (int32_t c = 0; c < 320 && c < surface->width / scale; ++c)
      dos_surface_set_pixel(surface, c, ty, dos_cityview_map_pixel(picture, picture->pixels[i * 320 + c], c + ty, ega));
  }
  dos_surface_dirty(surface, 0, std::max(y, 0) * scale, 320 * scale, (y + picture->height) * scale);
  return 1;
}

// Slot 0 is the section's left piece and slot 1 its right one. The level a steps the row and picks
// the offset, whereas the picture comes from the level in the snapshot.
void dos_palace_draw_piece(DosPalaceDrawContext* c, int32_t a, int32_t s, int32_t x, int32_t y_base, int32_t slot) {
  // A code of -1 means that this slot has no piece; that is no failure, so ok stays as it is.
  const int32_t part = s >= 0 && s < 8 ? c->codes[s][slot] : -1;
  if (part < 0) return;
  const int32_t variant = s >= 0 && s <= 11 ? c->sections.variant[s] : 0;
  DosPieceRect rect{};
  if (!dos_palace_piece_rect(part, variant, variant == 1, &rect)) return;
  // Part 3 of variant 1 at level 2 reads entry 3 + 5 + 30 = 38.
  const int32_t offset = dos_palace_yofs(c->engine, part + 5 * variant + 15 * a);
  const int32_t level = dos_palace_level(&c->sections, s);
  // Each level from 0 to 4 has its own picture. A missing one clears ok, but the caller goes on
  // with the other pieces, so a result of 0 can still leave a partly drawn page.
  const DosPicture* picture = level >= 0 && level <= 4 ? palc_picture(c->engine, kDosPalaceCastle + level) : nullptr;
  if (picture == nullptr) {
    c->ok = 0;
    return;
  }
  // The game's own piece drawing adds the stepping level to the row as well.
  dos_palace_draw_part(c->engine, c->surface, x, a + y_base + offset, picture, &rect, 0);
}

// Composes on page 1 and leaves page 0 alone; the caller brings the result into view. A doubled
// screen goes to the PC-98 composition, which takes no on_arrival.
int32_t dos_palace_draw(DosEngine* e, DosScreen* screen, const DosPalaceSections* sections, int32_t on_arrival) {
  if (screen == nullptr || sections == nullptr) return 0;
  if (dos_screen_form(screen)->doubled) return dos_palace_compose_pc98(e, screen, sections);
  DosPalaceDrawContext c{};
  c.engine = e;
  c.surface = &screen->pages[1];
  c.sections = *sections;
  c.ok = 1;
  const DosPalaceSections* s = &c.sections;
  // Both slots start at -1, and keep is 1 below, so a slot the shape rule doesn't set stays empty.
  // A left end at section 1 gets 3 and -1; row 0 stays empty throughout.
  for (int32_t j = 0; j < 8; ++j) {
    c.codes[j][0] = c.codes[j][1] = -1;
    if (j >= 1 && j <= 7 && dos_palace_built(s, j)) dos_palace_piece_shape(s, j, 1, c.codes[j]);
  }
  if (!dos_palace_draw_rows(e, c.surface, on_arrival ? kDosPalaceSad : kDosPalaceBack, 0)) c.ok = 0;
  const int32_t back_level = dos_palace_level(s, 10);
  // Levels 1 to 3 pick a backdrop. A higher level passes -1, which dos_palace_draw_rows refuses,
  // and so clears ok.
  if (back_level > 0 && !dos_palace_draw_rows(e, c.surface, back_level <= 3 ? kDosPalaceBacks + back_level : -1, 135))
    c.ok = 0;
  // Entry 0 is the step after the centre, 1 after an inner piece, 3 after a left end and 4 after a
  // right end.
  const int32_t w0 = palc_width(e, 0), w1 = palc_width(e, 1), w3 = palc_width(e, 3), w4 = palc_width(e, 4);
  int32_t x = (dos_palace_built(s, 2) ? 16 : -8) + (s->variant[4] == 1 ? 1 : 0);
  int32_t last = -1;
  // With section 8 built, last is 0 and the test last == j + 1 below can't hold, since j starts at
  // 1. Otherwise last is the highest built section, or -1.
  if (dos_palace_built(s, 8)) {
    last = 0;
  } else {
    for (int32_t j = 7; j >= 0 && last < 0; --j)
      if (dos_palace_built(s, j)) last = j;
  }
  int32_t left = 0;
  for (int32_t j = 1; j <= 7; ++j) {
    const int32_t v = s->level[j], V = s->variant[j];
    if (!dos_palace_built(s, j)) {
      // An unbuilt section still takes 48 pixels, the same spacing by which dos_palace_pick turns
      // a click into a section.
      x += 48;
    } else if (j < 4 && (j == 1 || !dos_palace_built(s, j - 1))) {
      // As a left end, section 3 borders the centre, so it needs its inner piece too. The inner
      // one goes down first and the end over it.
      if (j == 3) dos_palace_draw_piece(&c, v, 3, x + w3, 36, 1);
      if (V != 1 || j == 3) dos_palace_draw_piece(&c, v, j, x, 36, 0);
      x += w3 + (j == 3 ? w1 : 0);
      left = j;
    } else if (j == 4) {
      // Takes back the pixel added to the starting x for variant 1, so the centre keeps its
      // column. The step after it is also one shorter, which moves the right wing one pixel left.
      if (V == 1) x -= 1;
      dos_palace_draw_piece(&c, v, 4, x - 2, 36, 0);
      x += w0 - (V == 1 ? 1 : 0);
    } else if (j > 4 && (j == 7 || !dos_palace_built(s, j + 1))) {
      // Section 5 as a right end mirrors section 3: an inner piece first, then the end.
      if (j == 5) {
        dos_palace_draw_piece(&c, v, 5, x, 36, 0);
        x += w1;
      }
      const int32_t before = s->level[j - 1];
      // The end follows its higher left neighbour. With v 1 and before 3 the base is 39, and
      // dos_palace_draw_piece adds v, giving 40, which is before + 37 whatever v is.
      if (V == 1 && before > v)
        dos_palace_draw_piece(&c, v, j, x - 3, before - v + 37, 1);
      else
        dos_palace_draw_piece(&c, v, j, V == 1 ? x - 3 : x - 2, 36, 1);
      x += w4;
    } else {
      // The neighbouring end of the same variant is drawn again, two rows higher than usual and
      // reaching behind this section. It must come before the two inner pieces, which cover most
      // of it.
      if (j == left + 1 && s->variant[left] == V) dos_palace_draw_piece(&c, v, left, x + w1 - 17, 34, 0);
      if (last == j + 1 && s->variant[last] == V) dos_palace_draw_piece(&c, v, last, x + w1 - 17, 34, 1);
      dos_palace_draw_piece(&c, v, j, x, 36, 0);
      dos_palace_draw_piece(&c, v, j, x + w1, 36, 1);
      x += 2 * w1;
    }
  }
  // A left end of variant 1 away from the centre waits for its right neighbour's level.
  if (s->variant[left] == 1 && left != 3) {
    // dos_palace_draw_piece adds a back, so the row is the neighbour's level + 36. The column is
    // fixed by section: 12 for section 1, 60 for section 2. With no left end at all, left is 0 and
    // its empty codes draw nothing.
    const int32_t a = dos_palace_level(s, left);
    dos_palace_draw_piece(&c, a, left, 48 * left - 36, dos_palace_level(s, left + 1) - a + 36, 0);
  }
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t k = s->level[side == 0 ? 9 : 11];
    if (k == 0) continue;
    // The pictures alternate left and right within each level: level 2 on the right is
    // kDosPalaceBrush + 3. Level 0 means no brush; any other level outside 1 to 3 clears ok.
    const DosPicture* brush = k >= 1 && k <= 3 ? palc_picture(e, kDosPalaceBrush + side + 2 * (k - 1)) : nullptr;
    if (brush == nullptr) {
      c.ok = 0;
      continue;
    }
    const DosPieceRect whole{0, 0, brush->width, brush->height};
    dos_palace_draw_part(e, c.surface, side == 0 ? 0 : 184, k > 1 ? 94 : 105, brush, &whole, 1);
  }
  return c.ok;
}

// Returns 0 when the background or either castle sheet can't be had. A missing backdrop or brush
// file just leaves that part out and the result stays 1.
int32_t dos_palace_compose_pc98(DosEngine* e, DosScreen* screen, const DosPalaceSections* sections) {
  if (screen == nullptr || sections == nullptr) return 0;
  const Pc98Picture* back = dos_pc98_picture("CBACK.PIC");
  if (back == nullptr || !dos_page_show_picture_raw(e, screen, 1, back, 1, 0)) return 0;
  DosSurface* page = &screen->pages[1];
  const DosPalaceSections* s = sections;
  const int32_t set = dos_palace_sprite_set(e->palace_source.read);
  // Stored before the sheets are loaded, so the set is known to the palette code even when the
  // composition fails. dos_palace_start relies on this by drawing before it sets the palette.
  e->palace.cached_set = static_cast<uint8_t>(set);
  const int32_t backdrop = dos_palace_level(s, 10);
  if (backdrop > 0) {
    if (const Pc98Picture* bands = dos_pc98_picture("CBACKS.PIC")) {
      const int32_t k = palc_cap3(backdrop);
      // Each backdrop starts 133 rows after the one before, but 132 rows are copied: level 2
      // starts at source row 133 and fills page rows 268 to 399, or fewer on a lower page.
      for (int32_t i = 0; i < 132 && 268 + i < page->height; ++i)
        std::memcpy(page->pixels + (268 + i) * page->pitch, bands->pixels + ((k - 1) * 133 + i) * 640,
                    static_cast<size_t>(std::min(640, page->width)));
      dos_surface_dirty(page, 0, 268, page->width, page->height);
    }
  }
  DosSpriteSheet s1{}, s2{};
  if (set > 3 || !dos_palace_pc98_sheet(set, 1, &s1) || !dos_palace_pc98_sheet(set, 2, &s2)) return 0;
  // The kinds are kept in the engine between compositions, because the loop reads kind[last]
  // before it reaches that section.
  uint8_t* kind = e->palace.pc98_kinds;
  auto adj = [set](int32_t t, int32_t k) { return dos_palace_pc98_yadjust(t, set, k); };
  const bool j_set = set == 3;
  // Set 3 starts 12 pixels further right than the others; an unbuilt section 2 moves the start 48
  // pixels left.
  int32_t x = dos_palace_built(s, 2) ? (j_set ? 46 : 34) : (j_set ? -2 : -14);
  int32_t last = 0;
  for (int32_t j = 7; j >= 1 && last == 0; --j)
    if (dos_palace_built(s, j)) last = j;
  int32_t left = 0, left_x = 0, left_t = 0, centre_x = 0;
  for (int32_t j = 1; j <= 7; ++j) {
    const int32_t t = palc_cap3(s->level[j]);
    if (!dos_palace_built(s, j)) {
      x += 96;
    } else if (j < 4 && (j == 1 || !dos_palace_built(s, j - 1))) {
      if (j == 3) {
        kind[3] = 1;
        // In sheet 1 the frames 0 to 3 are the centre and the inner pieces follow in pairs: t 2
        // has 8 and 9. Sheet 2 pairs the ends, 2 * t for the left and 2 * t + 1 for the right.
        palc_sprite(page, &s1, j_set ? 2 * t + 5 : 2 * t + 4, x + 50, 136 + adj(t, 1));
        kind[3] = 0;
        palc_sprite(page, &s2, 2 * t, x + 6, 100 + adj(t, 0));
      }
      kind[j] = 0;
      left = j;
      // The place and level of a left end are kept because, except at section 3, it is drawn after
      // the loop, over its neighbour.
      left_x = x;
      left_t = t;
      x += j == 3 ? 98 : 50;
    } else if (j == 4) {
      // Only the centre's column is settled here, since the centre is drawn after both wings. The
      // column and the step to the right wing depend on the set.
      kind[4] = 2;
      if (set == 0) {
        centre_x = x - 5;
        x += 93;
      } else if (set == 2) {
        centre_x = x;
        x += 96;
      } else {
        centre_x = x - 12;
        x += 78;
      }
    } else if (j > 4 && (j == 7 || !dos_palace_built(s, j + 1))) {
      if (j == 5) {
        kind[5] = 3;
        palc_sprite(page, &s1, 2 * t + 4, x + 1, 136 + adj(t, 3));
        x += 48;
      }
      kind[j] = 4;
      palc_sprite(page, &s2, 2 * t + 1, j_set ? x : x - 6, 100 + adj(t, 4));
      x += 50;
    } else {
      // The neighbouring end goes in first, from base row 84 instead of 100, so that this
      // section's inner pieces cover its lower part. Set 3 does without it.
      if (j == left + 1 && !j_set) {
        const int32_t u = palc_cap3(dos_palace_level(s, left));
        palc_sprite(page, &s2, 2 * u, x + 18, 84 + adj(u, kind[left]));
      }
      if (j == last - 1 && !j_set) {
        // kind[last] is what an earlier composition left there.
        const int32_t u = palc_cap3(dos_palace_level(s, last));
        palc_sprite(page, &s2, 2 * u + 1, x + 28, 84 + adj(u, kind[last]));
      }
      kind[j] = j < 4 ? 1 : 3;
      int32_t w = 47;
      // Next to the left end, and at section 5, the first piece is the even frame of the pair and
      // 48 wide, making the section 95 wide; elsewhere it is 94. Set 3 uses the odd frame
      // throughout.
      if (j == 5 || j == left + 1) {
        palc_sprite(page, &s1, j_set ? 2 * t + 5 : 2 * t + 4, x, 136 + adj(t, kind[j]));
        w = 48;
      } else {
        palc_sprite(page, &s1, 2 * t + 5, x, 136 + adj(t, kind[j]));
      }
      palc_sprite(page, &s1, 2 * t + 5, x + w, 136 + adj(t, kind[j]));
      x += w + 47;
    }
  }
  // Drawn after the wings so that it overlaps them. For set 0 the row is 88 + 26 = 114.
  if (dos_palace_built(s, 4)) {
    const int32_t t = palc_cap3(s->level[4]);
    palc_sprite(page, &s1, t, centre_x, 88 + adj(t, 2));
  }
  // Section 3 as a left end was drawn in the loop. When section 3 is built, left is at least 1, so
  // left_x and left_t hold a real end.
  if (left != 3 && dos_palace_built(s, 3))
    palc_sprite(page, &s2, 2 * left_t, j_set ? left_x - 4 : left_x + 6, 100 + adj(left_t, kind[left]));
  // Indexed by side, then level - 1: level 2 on the right is BRUSH3.SPC.
  static const char* const kBrushes[2][3] = {{"BRUSH0.SPC", "BRUSH2.SPC", "BRUSH4.SPC"},
                                             {"BRUSH1.SPC", "BRUSH3.SPC", "BRUSH5.SPC"}};
  static const int32_t kRightY[3] = {170, 160, 194};
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t level = s->level[side == 0 ? 9 : 11];
    if (level <= 0) continue;
    const int32_t k = palc_cap3(level);
    DosSpriteSheet brush{};
    if (!palc_named_sheet(kBrushes[side][k - 1], &brush)) continue;
    if (side == 0)
      palc_sprite(page, &brush, 0, 0, k == 3 ? 200 : 170);
    else
      palc_sprite(page, &brush, 0, 340, kRightY[k - 1]);
  }
  return 1;
}

// Set 2 gives "ACASTLE.PIC". A set outside 0 to 3 or a missing picture leaves the palette as it
// was.
void dos_palace_pc98_palette(DosEngine* e, DosScreen* screen, int32_t set) {
  if (set < 0 || set > 3) return;
  char name[16];
  std::memcpy(name, "?CASTLE.PIC", 12);
  name[0] = kPalcSetLetters[set];
  if (const Pc98Picture* picture = dos_pc98_picture(name)) dos_pc98_palette_from16(e, &screen->palette, picture);
}

// Returns a copy, so choosing font 1 here doesn't change the screen's own port.
DosPort dos_palace_page0_port(DosScreen* screen) {
  DosPort port{};
  if (DosPort* own = dos_screen_port(screen, 0))
    port = *own;
  else
    dos_port_init(&port, &screen->pages[0], 0);
  port.font = 1;
  return port;
}

// Clears page 0 and sets the palette, but draws no picture; that comes from dos_palace_draw with
// on_arrival set.
void dos_palace_arrival_backdrop(DosEngine* e, DosScreen* screen) {
  DosPort port = dos_palace_page0_port(screen);
  dos_fill_rect(e, &port, 0, 0, 320, 200, 0);
  if (dos_screen_form(screen)->doubled) {
    // The set of the last composition is preferred, so the colours match the picture it drew; the
    // game's memory is read when none is cached.
    const int32_t set = e->palace.cached_set != kDosPalaceNoSet ? e->palace.cached_set
                                                               : dos_palace_sprite_set(e->palace_source.read);
    dos_palace_pc98_palette(e, screen, set);
    return;
  }
  const DosPicture* sad = palc_picture(e, kDosPalaceSad);
  dos_screen_palette_from_picture(e, screen, sad);
}
