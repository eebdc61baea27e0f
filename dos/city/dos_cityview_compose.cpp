// The city view's picture: the hill, the large wonders, the rows of improvements, every cell of
// the game's layout grid and the title lines or the message box, composed on page 1 of the front
// screen from the DOS pictures (VGA, EGA) or the PC-98 sprite sheets; and the citizens row drawn
// onto the shown page.
#include <algorithm>
#include <cstring>

#include "dos/city/dos_cityview.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_pc98_set.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// A compose call builds the whole picture on page 1 from back to front: hill, large wonders, the
// first improvement row, the grid, two nearer rows, then the text, so later layers cover earlier
// ones. Grid values are first decoded into cells holding a kind, a value and a place on the 320 x
// 200 grid, and a separate routine for each picture set draws them. The reveal number leaves one
// building out of whichever layer holds it. The PC-98 path draws through a sheet cache that it
// empties at the start of each compose.
constexpr int32_t kCvcCitypix1 = 36, kCvcWonders = 107, kCvcWonders2 = 108, kCvcPop = 93, kCvcHill = 51;
constexpr int32_t kCvcDirDx = 74, kCvcDirDy = 75;
constexpr uint32_t kCvcBigWonders = 0x808A;  // wonders 1, 3, 7 and 15 are in WONDERS2.PIC
// This is the drawing order, so a later wonder covers an earlier one. Entries 4, 5 and 6 do not
// pass cvc_big and are skipped.
constexpr int32_t kCvcBigWonderOrder[] = {1, 15, 3, 4, 5, 6, 7};

// The range test comes first because a shift by a negative or too large count is undefined. For w
// = 7, 0x808A >> 7 is 0x101, whose lowest bit is set.
bool cvc_big(int32_t w) { return w >= 0 && w < 16 && (kCvcBigWonders >> w & 1) != 0; }

void cvc_directions(DosEngine* e, int16_t dx[9], int16_t dy[9]) {
  for (uint32_t i = 0; i < 9; ++i) {
    dx[i] = static_cast<int16_t>(e->cityview.readers.table_word(kCvcDirDx, i));
    dy[i] = static_cast<int16_t>(e->cityview.readers.table_word(kCvcDirDy, i));
  }
}

void cvc_text_port(DosScreen* screen, DosPort* port) {
  dos_port_init(port, &screen->pages[1], dos_screen_form(screen)->scale);
  port->font = 6;
}

const char* cvc_piece_sheet(const DosCityViewLayout* layout) {
  return layout->building_style ? "CITYPIX3.SPC" : "CITYPIX2.SPC";
}

// The large wonders the picture shows: 1, 15, 3 and 7 in that order, when the city owns them and
// the reveal does not leave them out.
template <typename Draw>
void cvc_large_wonders(const DosCityViewState& s, int32_t reveal, const DosCityViewRect* rects, Draw draw) {
  // Reveal numbers for wonders start at 24, so reveal 25 leaves out wonder 1.
  // dos_cityview_decode_cell follows the same numbering.
  for (int32_t w : kCvcBigWonderOrder)
    if (cvc_big(w) && s.layout.wonder_cities[w] == s.view_city && reveal != 24 + w) draw(w, rects[w]);
}

// The message box, or the two title lines each over its shadow, at k times the 320 x 200 places.
template <typename Text>
void cvc_texts(DosEngine* e, DosScreen* screen, DosPort* port, int32_t box_x, int32_t k, Text text) {
  const DosCityViewState& s = e->cityview.state;
  // A message takes the place of both title lines.
  if (s.message_present) {
    dos_cityview_text_box(e, screen, port, box_x, 8);
    return;
  }
  // The shadow goes first, one unit right and down in colour 0, so that the colour 15 text lies
  // over it.
  text(s.title_text, 161 * k, 3 * k, 0);
  text(s.title_text, 160 * k, 2 * k, 15);
  text(s.subtitle_text, 161 * k, 16 * k, 0);
  text(s.subtitle_text, 160 * k, 15 * k, 15);
}

// Rows are the outer loop, so a lower row is drawn after the one above it and covers it where
// pictures overlap. Cells that decode to nothing or are invalid are passed over.
void cvc_grid(DosEngine* e, DosSurface* surface, int32_t reveal, const DosCityViewRect* rects, bool pc98) {
  const DosCityViewState& s = e->cityview.state;
  int16_t dx[9], dy[9];
  cvc_directions(e, dx, dy);
  for (int32_t r = 0; r < 12; ++r)
    for (int32_t c = 0; c < 19; ++c) {
      DosCityViewCell cell{};
      if (!dos_cityview_decode_cell(&s.layout, s.view_city, c, r, reveal, rects, dx, dy, &cell)) continue;
      if (pc98)
        dos_cityview_draw_cell_pc98(e, surface, cell, &s.layout);
      else
        dos_cityview_draw_cell(e, surface, cell, &s.layout, rects);
    }
}

}  // namespace

// Resetting the count is enough to drop every sheet, since a lookup stops at the count and a new
// entry overwrites the old slot.
void dos_cityview_sheets_clear(DosEngine* e) { e->cityview.sheets.count = 0; }

// Copies pixel by pixel, clipping against both the surface and the source picture, so x and y may
// be negative. Returns 0 when the picture is not available, but 1 even if clipping removed every
// pixel.
int32_t dos_cityview_draw_part(DosEngine* e, DosSurface* surface, int32_t x, int32_t y, const DosPicturePart& part) {
  if (part.picture < 0) return 0;
  const DosPicture* picture = e->cityview.readers.picture(part.picture);
  if (picture == nullptr || picture->pixels == nullptr) return 0;
  const int32_t ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t scale = dos_surface_scale(surface);
  for (int32_t r = 0; r < part.height; ++r)
    for (int32_t c = 0; c < part.width; ++c) {
      const int32_t tx = x + c, ty = y + r, sx = part.x + c, sy = part.y + r;
      // x and y are in unscaled units, so the surface size is divided by the scale before the
      // comparison.
      if (tx < 0 || ty < 0 || tx >= surface->width / scale || ty >= surface->height / scale) continue;
      if (sx < 0 || sy < 0 || sx >= picture->width || sy >= picture->height) continue;
      const uint8_t v = dos_cityview_map_pixel(picture, picture->pixels[sy * picture->width + sx], sx + sy, ega);
      // A mapped value of 0 is transparent and leaves the background in place.
      if (v != 0) dos_surface_set_pixel(surface, tx, ty, v);
    }
  // The dirty rectangle is in real surface pixels, hence the scale; its left and top are held at 0
  // for parts that begin off the surface.
  dos_surface_dirty(surface, std::max(x, 0) * scale, std::max(y, 0) * scale, (x + part.width) * scale,
                    (y + part.height) * scale);
  return 1;
}

// Looks the sheet up by name and loads it on first use. Returns 0 without drawing when the cache
// is full, the sheet is unusable or the frame has no size.
int32_t dos_cityview_draw_sprite(DosEngine* e, DosSurface* surface, const DosSheetSprite& sprite) {
  DosCityViewSheetCache& cache = e->cityview.sheets;
  DosCityViewSheet* found = nullptr;
  for (int32_t i = 0; i < cache.count && found == nullptr; ++i)
    if (std::strcmp(cache.entries[i].name, sprite.sheet) == 0) found = &cache.entries[i];
  if (found == nullptr) {
    if (cache.count >= kDosViewSheets) return 0;
    found = &cache.entries[cache.count++];
    // The entry keeps the pointer and not the text, so a sheet name must outlive it; string
    // literals do.
    found->name = sprite.sheet;
    found->sheet = DosSpriteSheet{};
    uint32_t size = 0;
    const uint8_t* data = dos_pc98_file(sprite.sheet, &size);
    // A sheet that is absent or does not parse stays in the cache as not valid, so it is not read
    // again for each sprite until the cache is cleared.
    found->valid = data != nullptr && dos_pc98_sheet_parse(data, size, &found->sheet) == kDosSheetSound ? 1 : 0;
  }
  if (!found->valid) return 0;
  int32_t w = 0, h = 0;
  dos_pc98_frame_size(&found->sheet, sprite.frame, &w, &h);
  if (w == 0 || h == 0) return 0;
  dos_surface_draw_sprite(surface, &found->sheet, sprite.frame, sprite.x, sprite.y);
  return 1;
}

// Returns 1 with a cell to draw, or 0 for nothing. Kind 1 is a road piece, 2 a value from the
// shared range below, 3 an improvement and 4 a wonder. A value outside the known ranges also sets
// invalid, which the drawing routines check for themselves.
int32_t dos_cityview_decode_cell(const DosCityViewLayout* layout, int32_t city, int32_t c, int32_t r, int32_t reveal,
                                 const DosCityViewRect* rects, const int16_t* dx, const int16_t* dy,
                                 DosCityViewCell* cell) {
  // The grid is stored column by column, twelve rows to a column.
  const int32_t v = layout->grid[r + 12 * c];
  // Odd rows are shifted half a cell to the right: column 3, row 5 gives X = 56 and Y = 40.
  const int32_t X = 16 * c + 8 * (r % 2), Y = 8 * r;
  *cell = DosCityViewCell{};
  if (v == -1) {
    // An empty cell gets the plain road piece only to the right of a filled one and where c + r is
    // odd. Testing c < 3 first also keeps the neighbour index from going below the grid.
    if (c < 3 || layout->grid[r + 12 * (c - 1)] == -1 || (c + r) % 2 == 0) return 0;
    *cell = {1, 0, static_cast<int16_t>(X - 5), static_cast<int16_t>(Y + 50), 0};
    return 1;
  }
  if (v == 15) return 0;
  if (v == -2) {
    *cell = {1, static_cast<int16_t>(dos_cityview_road_mask(layout->grid, c, r, dx, dy)), static_cast<int16_t>(X - 5),
             static_cast<int16_t>(Y + 50), 0};
    return 1;
  }
  if (v >= 0 && v <= 14) {
    // The low bit picks one of two variants, by city for values 0 and 1 and by position for the
    // rest. Value 5 at column 2, row 1 gives 4 * 2 + 2 * 1 + 1 = 11. Values from 10 up give 20 or
    // more, which the drawing routines take as improvement pieces.
    const int32_t p = v <= 1 ? (city & 1) : ((c + r) & 1);
    *cell = {2, static_cast<int16_t>(4 * (v / 2) + 2 * (v % 2) + p), static_cast<int16_t>(X),
             static_cast<int16_t>(Y + 26), 0};
    return 1;
  }
  if (v < 0) {
    cell->invalid = 1;
    return 0;
  }
  // Leaves out the revealed building. Reveal 8 matches grid value 22, which is improvement piece
  // 6; reveal 25 matches 65, which is wonder 1.
  if (v == reveal + 14 || v == reveal + 40) return 0;
  // Column 0 of an even row would start at -9, so the left edge is held at 0.
  const int16_t x = static_cast<int16_t>(std::clamp(X - 9, 0, 999));
  if (v < 64) {
    *cell = {3, static_cast<int16_t>(v - 16), x, static_cast<int16_t>(Y + 16), static_cast<uint8_t>(v > 38)};
  } else {
    const int32_t w = v - 64;
    // rects is read only for wonders 1-21. Taking the height off makes all wonders in a row stand
    // on the same line: in row 5 a height of 40 gives y = 40 + 66 - 40 = 66 and a foot at 106.
    const bool valid = w >= 1 && w <= 21;
    *cell = {4, static_cast<int16_t>(w), x, static_cast<int16_t>(Y + 66 - (valid ? rects[w].height : 0)),
             static_cast<uint8_t>(!valid)};
  }
  return cell->invalid ? 0 : 1;
}

void dos_cityview_draw_cell(DosEngine* e, DosSurface* surface, const DosCityViewCell& cell,
                            const DosCityViewLayout* layout, const DosCityViewRect* rects) {
  if (cell.invalid) return;
  const int32_t v = cell.value;
  switch (cell.kind) {
    case 1: {
      // Road pieces lie eight to a row, 24 x 8 pixels each. Mask 11 is column 3 of the second row:
      // x = 72, y = 8 + 65 = 73, or 89 in the other road style.
      const DosPicturePart part{kCvcCitypix1, static_cast<int16_t>(24 * (v % 8)),
                                static_cast<int16_t>(8 * (v / 8) + (layout->road_style ? 81 : 65)), 24, 8};
      dos_cityview_draw_part(e, surface, cell.x, cell.y, part);
      break;
    }
    case 2:
      if (v >= 0 && v < 20) {
        // Four values share a 2 x 2 block of 32-pixel cells. Value 11 falls in block 2, right
        // column, lower row, so x = 32 * 5 + 1 = 161 and y = 33.
        const DosPicturePart part{kCvcCitypix1, static_cast<int16_t>(32 * (2 * (v / 4) + v % 2) + 1),
                                  static_cast<int16_t>(32 * ((v % 4) / 2) + 1), 31, 31};
        dos_cityview_draw_part(e, surface, cell.x, cell.y, part);
      } else if (v >= 20 && v <= 42) {
        dos_cityview_draw_improvement(e, surface, v - 20, cell.x, cell.y, layout);
      }
      break;
    case 3: dos_cityview_draw_improvement(e, surface, v, cell.x, cell.y, layout); break;
    case 4:
      // The range test protects the rects index, and a wonder with an empty rectangle is not
      // drawn.
      if (v >= 1 && v <= 21 && rects[v].width >= 1 && rects[v].height >= 1) {
        const DosCityViewRect& r = rects[v];
        dos_cityview_draw_part(e, surface, cell.x, cell.y,
                               DosPicturePart{cvc_big(v) ? kCvcWonders2 : kCvcWonders, r.x, r.y, r.width, r.height});
      }
      break;
    default: break;
  }
}

void dos_cityview_draw_cell_pc98(DosEngine* e, DosSurface* surface, const DosCityViewCell& cell,
                                 const DosCityViewLayout* layout) {
  if (cell.invalid) return;
  const int32_t v = cell.value;
  // Cell places are doubled for this screen and moved down 10 rows. Wonders use their own offset
  // of 2 instead.
  const int16_t x = static_cast<int16_t>(2 * cell.x), y = static_cast<int16_t>(2 * cell.y + 10);
  switch (cell.kind) {
    case 1:
      // Frames 0-19 of this sheet serve the kind 2 values, so the road pieces begin at 20 or 36
      // according to the style.
      dos_cityview_draw_sprite(e, surface,
                               {"CITYPIX1.SPC", static_cast<uint16_t>((layout->road_style ? 36 : 20) + v), x, y});
      break;
    case 2:
      if (v >= 0 && v < 20)
        dos_cityview_draw_sprite(e, surface, {"CITYPIX1.SPC", static_cast<uint16_t>(v), x, y});
      else if (v >= 20 && v <= 42)
        dos_cityview_draw_sprite(e, surface, {cvc_piece_sheet(layout), static_cast<uint16_t>(v - 20), x, y});
      break;
    case 3: dos_cityview_draw_sprite(e, surface, {cvc_piece_sheet(layout), static_cast<uint16_t>(v), x, y}); break;
    case 4:
      // The sheets are split by number here, not by kCvcBigWonders: up to 7 in the first, the rest
      // in the second counting from 8, so wonder 15 is frame 7.
      dos_cityview_draw_sprite(e, surface,
                               {v <= 7 ? "WONDERS1.SPC" : "WONDERS2.SPC", static_cast<uint16_t>(v <= 7 ? v : v - 8), x,
                                static_cast<int16_t>(2 * cell.y + 2)});
      break;
    default: break;
  }
}

void dos_cityview_compose(DosEngine* e, int32_t reveal) {
  DosScreen* screen = dos_front_screen(e);
  if (dos_double_front(e)) {
    dos_cityview_compose_pc98(e, reveal);
    return;
  }
  const DosCityViewState& s = e->cityview.state;
  const DosCityViewLayout* layout = &s.layout;
  DosSurface* page = &screen->pages[1];
  DosPort port;
  cvc_text_port(screen, &port);
  DosCityViewRect rects[kDosViewWonders];
  dos_cityview_wonder_rects(e, rects);
  dos_cityview_draw_picture(e, page, kCvcHill);
  cvc_large_wonders(s, reveal, rects, [&](int32_t w, const DosCityViewRect& r) {
    if (r.width <= 0 || r.height <= 0) return;
    // Wonder 3 stands 80 pixels further right than its place in the source picture. With r.x = 1
    // it lands at 1 - 1 + 80 = 80.
    const int32_t x = r.x + (r.x < 10 ? -1 : 2) + (w == 3 ? 80 : 0);
    dos_cityview_draw_part(e, page, x, w > 7 ? r.y - 6 : 0, DosPicturePart{kCvcWonders2, r.x, r.y, r.width, r.height});
  });
  // In these row tests the reveal number is the improvement bit plus one. The row holds seven
  // pieces from 0 to 270, or begins one step in, at 45, when wonder 7 belongs to this city.
  if ((layout->improvements >> 18 & 1) != 0 && reveal != 19)
    for (int32_t x = layout->wonder_cities[7] == s.view_city ? 45 : 0; x < 310; x += 45)
      dos_cityview_draw_improvement(e, page, 17, x, 2, layout);
  cvc_grid(e, page, reveal, rects, false);
  if ((layout->improvements >> 7 & 1) != 0 && reveal != 8) {
    for (int32_t x = 0; x < 320; x += 43) {
      // The row runs 0, 43, 86, 129 and then jumps to 191, leaving the gap where piece 6 is put at
      // 142. The last two pieces are at 234 and 277.
      if (x == 172) x = 191;
      dos_cityview_draw_improvement(e, page, 22, x, 108, layout);
    }
    dos_cityview_draw_improvement(e, page, 6, 142, 108, layout);
  }
  if ((layout->improvements >> 12 & 1) != 0 && reveal != 13) {
    for (int32_t x = 0; x < 310; x += 46) dos_cityview_draw_improvement(e, page, 21, x, 115, layout);
    // Drawn after the row so that piece 11 covers its first piece at the left edge.
    dos_cityview_draw_improvement(e, page, 11, 0, 115, layout);
  }
  cvc_texts(e, screen, &port, 80, 1, [&](const char* text, int32_t x, int32_t y, uint16_t colour) {
    dos_draw_text_centred(e, &port, text, x, y, colour);
  });
}

void dos_cityview_compose_pc98(DosEngine* e, int32_t reveal) {
  DosScreen* screen = dos_front_screen(e);
  const DosCityViewState& s = e->cityview.state;
  const DosCityViewLayout* layout = &s.layout;
  DosSurface* page = &screen->pages[1];
  DosPort port;
  cvc_text_port(screen, &port);
  const Pc98Picture* hill = dos_pc98_picture("HILL.PIC");
  // Must come before the first sprite, so that all the sheets used below are loaded afresh.
  dos_cityview_sheets_clear(e);
  DosCityViewRect rects[kDosViewWonders];
  dos_cityview_wonder_rects(e, rects);
  // Without the hill picture page 1 keeps what it held, and the rest is drawn over that.
  if (hill != nullptr) dos_page_show_picture_raw(e, screen, 1, hill, 1, 0);
  cvc_large_wonders(s, reveal, rects, [&](int32_t w, const DosCityViewRect& r) {
    const int32_t x = 2 * r.x + (r.x < 5 ? -1 : 2) + (w == 3 ? 160 : 0);
    const int32_t y = w > 7 ? 2 * r.y - 6 : 0;
    dos_cityview_draw_sprite(e, page,
                             {w > 7 ? "WONDERS2.SPC" : "WONDERS1.SPC", static_cast<uint16_t>(w > 7 ? w - 8 : w),
                              static_cast<int16_t>(x), static_cast<int16_t>(y)});
  });
  const char* pieces = cvc_piece_sheet(layout);
  if ((layout->improvements >> 18 & 1) != 0 && reveal != 19)
    for (int32_t x = layout->wonder_cities[7] == s.view_city ? 90 : 0; x < 620; x += 90)
      dos_cityview_draw_sprite(e, page, {pieces, 17, static_cast<int16_t>(x), 14});
  cvc_grid(e, page, reveal, rects, true);
  if ((layout->improvements >> 7 & 1) != 0 && reveal != 8) {
    for (int32_t x = 0; x < 640; x += 86) {
      // The same gap on the doubled grid: after 258 the row goes on at 382, and piece 6 fills the
      // space at 284.
      if (x == 344) x = 382;
      dos_cityview_draw_sprite(e, page, {pieces, 22, static_cast<int16_t>(x), 226});
    }
    dos_cityview_draw_sprite(e, page, {pieces, 6, 284, 226});
  }
  if ((layout->improvements >> 12 & 1) != 0 && reveal != 13) {
    for (int32_t x = 0; x <= 552; x += 92) dos_cityview_draw_sprite(e, page, {pieces, 21, static_cast<int16_t>(x), 240});
    dos_cityview_draw_sprite(e, page, {pieces, 11, 0, 240});
  }
  cvc_texts(e, screen, &port, 120, 2, [&](const char* text, int32_t x, int32_t y, uint16_t colour) {
    dos_draw_text_centred_box(e, &port, text, x, y, colour);
  });
}

// Places the citizens from left to right as happy, content, unhappy and specialists, with a gap of
// 8 * variant after each of the first two groups that is not empty. Kinds 0-1, 2-3 and 4-5
// alternate within a group.
int32_t dos_cityview_citizen_layout(int32_t variant, int32_t size, int32_t happy, int32_t unhappy, int32_t specialists,
                                    uint16_t codes, int32_t start_x, int32_t width, DosCitizenItem* items,
                                    int32_t max_items) {
  int32_t spacing = 12 * variant;
  // A crowded row is squeezed by integer division: at variant 1, size 30 and width 256, 360 is too
  // wide and the spacing becomes 8. The gaps between groups come on top of that.
  if (size > 0 && 12 * variant * size > width) spacing = width / size;
  happy = std::clamp(happy, 0, std::max(size, 0));
  unhappy = std::clamp(unhappy, 0, std::max(size, 0));
  const int32_t room = std::min(std::max(size - specialists, 0), 99);
  // Takes one from both groups in each pass, so it can end below the room: 5 happy and 3 unhappy
  // with room for 5 become 4 and 2, then 3 and 1. The place left over goes to a content citizen.
  // It ends because both stop at 0 and room is not negative.
  while (happy + unhappy > room) {
    happy = std::max(happy - 1, 0);
    unhappy = std::max(unhappy - 1, 0);
  }
  int32_t count = 0;
  auto put = [&](int32_t kind, int32_t x) {
    // Items past the end of the array are counted but not stored; the return value is cut back to
    // max_items.
    if (count < max_items) items[count] = {static_cast<uint8_t>(kind), static_cast<int16_t>(x)};
    ++count;
  };
  int32_t x = start_x;
  for (int32_t i = 0; i < happy; ++i, x += spacing) put(i % 2, x);
  if (happy > 0) x += 8 * variant;
  // This may be negative when there are more specialists than citizens; the loop then does not run
  // and no gap is added.
  const int32_t content = size - happy - unhappy - specialists;
  for (int32_t j = 0; j < content; ++j, x += spacing) put(2 + j % 2, x);
  if (content > 0) x += 8 * variant;
  for (int32_t k = 0; k < unhappy; ++k, x += spacing) put(4 + k % 2, x);
  x += 12 * variant;
  // codes holds two bits for each of the first eight specialists, giving kinds 5-8. With codes = 6
  // the first has 2 and becomes kind 7, the second has 1 and becomes kind 6. From the ninth on the
  // kind is 6.
  for (int32_t k = 0; k < specialists; ++k, x += spacing) put(k < 8 ? 5 + (codes >> (2 * k) & 3) : 6, x);
  return std::min(count, max_items);
}

// The picture has nine cells side by side, one per kind, 35 pixels apart: kind 8 starts at 281.
// The citizen style picks the upper or the lower row of them.
void dos_cityview_citizens(DosEngine* e, DosSurface* surface) {
  const DosCityViewLayout& l = e->cityview.state.layout;
  DosCitizenItem items[64];
  const int32_t n = dos_cityview_citizen_layout(1, l.size, l.happy, l.unhappy, l.specialists, l.specialist_codes, 24,
                                                256, items, 64);
  for (int32_t i = 0; i < n; ++i)
    dos_cityview_draw_part(e, surface, items[i].x, 140,
                           DosPicturePart{kCvcPop, static_cast<int16_t>(35 * items[i].kind + 1),
                                          static_cast<int16_t>(l.citizen_style ? 1 : 52), 34, 50});
}

void dos_cityview_citizens_pc98(DosEngine* e, DosSurface* surface) {
  const DosCityViewLayout& l = e->cityview.state.layout;
  DosCitizenItem items[64];
  const int32_t n = dos_cityview_citizen_layout(2, l.size, l.happy, l.unhappy, l.specialists, l.specialist_codes, 48,
                                                256, items, 64);
  for (int32_t i = 0; i < n; ++i)
    dos_cityview_draw_sprite(e, surface,
                             {"POP.SPC", static_cast<uint16_t>(items[i].kind + (l.citizen_style ? 0 : 9)), items[i].x,
                              280});
}

// Cuts text in place by writing zeros over the breaks, and lines points into it, so the buffer
// must be writable and outlive the result. "A\r\nB" gives A and B. Empty text gives one empty
// line, and lines after the eighth are dropped.
int32_t dos_cityview_split_lines(char* text, char* lines[8]) {
  int32_t count = 0;
  char* start = text;
  // open is true while start marks a line not yet stored, which keeps the second half of a CR LF
  // pair from adding an empty line.
  bool open = true;
  for (char* p = text; *p != 0; ++p) {
    if (*p != '\r' && *p != '\n') continue;
    *p = 0;
    if (open && count < 8) lines[count++] = start;
    open = false;
    // A break at the end or before a line feed starts no line: CR LF and runs of LF break once.
    if (p[1] != 0 && p[1] != '\n') {
      start = p + 1;
      open = true;
    }
  }
  if (open && count < 8) lines[count++] = start;
  return count;
}

void dos_cityview_text_box(DosEngine* e, DosScreen* screen, DosPort* port, int32_t x, int32_t y) {
  // Works on a copy because splitting writes into the text, and the stored message must stay whole
  // for the next compose. The extra byte guarantees an end even if the message fills its buffer.
  char text[kDosViewText + 1];
  std::memcpy(text, e->cityview.state.message_text, kDosViewText);
  text[kDosViewText] = 0;
  char* lines[8]{};
  const int32_t count = dos_cityview_split_lines(text, lines);
  if (count == 0) return;
  DosMenu menu;
  std::memset(&menu, 0, sizeof menu);
  const DosScreenForm* form = dos_screen_form(screen);
  menu.scheme = form->city_menu_scheme;
  dos_menu_layout(e, &menu, screen, port, lines, count, x, y);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  dos_menu_bounds(&menu, &left, &top, &right, &bottom);
  // The box width is known only after a layout, so a box that passes 320 is laid out again from a
  // cleared menu, moved left by the excess: from x = 120 with right = 360 it moves to 80, and not
  // below 0.
  if (form->doubled && right > 320) {
    std::memset(&menu, 0, sizeof menu);
    menu.scheme = form->city_menu_scheme;
    dos_menu_layout(e, &menu, screen, port, lines, count, std::max(x - right + 320, 0), y);
  }
  // lines still points into the local text here, so the drawing has to happen before this function
  // returns.
  dos_menu_draw(e, screen, port, &menu, lines);
}
