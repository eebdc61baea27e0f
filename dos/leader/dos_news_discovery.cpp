// The science discovery page that replaces CompleteResearch's dialog: the DISCOVR picture, the
// discovery sentence in a box, the advance's cell cut from the icon pages and, on 256-colour
// screens, the fade to the discovery palette.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_news.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "present/core_events.h"

namespace {

// The plain page takes pictures 41 and 125, variant 2 the number after each (42 and 126); icon
// pages count up from 52, so page 7 is picture 59.
constexpr int32_t kDiscPicture = 41, kDiscPalette = 125, kDiscIconPalette = 128, kDiscIconPage = 52;
// 72 positions are 8 pages of 9 cells, the same limit dos_news_icon_cell enforces with p / 9 > 7;
// change both together.
constexpr int32_t kDiscIconTable = 7, kDiscPositions = 72;
constexpr int32_t kDiscIdFirst = 23, kDiscIdSecond = 24;

// A picture's pixel as the target screen draws it: through the EGA pair map on the EGA instance.
uint8_t disc_pixel(const DosPicture* p, int32_t x, int32_t y, bool ega) {
  // No bounds check here: both callers clip x and y to the picture before asking.
  const uint8_t v = p->pixels[static_cast<size_t>(y) * static_cast<size_t>(p->width) + static_cast<size_t>(x)];
  if (!ega) return v;
  // A mapped value stands for two colours laid out as a checkerboard. A pair of 0x1E gives 1 where
  // x + y is even and 14 where it is odd. The coordinates are the picture's, so the pattern moves
  // with a cell wherever it is drawn.
  if (p->ega_map_seen && v >= p->ega_first && v <= p->ega_last) {
    const uint8_t pair = p->ega_map[v - p->ega_first];
    return static_cast<uint8_t>((x + y) % 2 == 0 ? pair >> 4 : pair & 15);
  }
  // Values outside the map keep their low four bits, so 0x2B becomes 11.
  return static_cast<uint8_t>(v & 15);
}

// Finds the researched advance's place on the icon pages by searching the order table for the
// game's target. An unreadable target, a missing table or no match gives -1, which
// dos_news_icon_cell refuses, so the page is drawn without an icon.
int32_t disc_position(DosEngine* e) {
  uint8_t b[2]{};
  if (e->news.sources.read == nullptr || e->news.sources.read(gg::g_researchTarget.base(), b, 2) != 2) return -1;
  const int16_t target = static_cast<int16_t>(b[0] | b[1] << 8);
  uint32_t size = 0;
  const uint8_t* order = e->news.sources.table != nullptr ? e->news.sources.table(kDiscIconTable, &size) : nullptr;
  if (order == nullptr) return -1;
  // The first match wins. Entries are compared as signed bytes, so 0xFF matches a target of -1 and
  // not 255.
  for (uint32_t i = 0; i < size && i < static_cast<uint32_t>(kDiscPositions); ++i)
    if (static_cast<int8_t>(order[i]) == target) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// Draws the whole page at once into the front screen; the only thing left for later is the palette
// fade, which the sequence player drives through dos_news_fade_step.
void dos_news_start(DosEngine* e, const CallEvent* ev) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  // A page still active is ended first, because the fields set below would overwrite what its end
  // relies on.
  if (s.state != kDosNewsOff) dos_news_end(e, ev->virtual_us);
  const uint16_t dialog = dos_news_arg(e, ev, 0);
  s.state = kDosNewsDiscovery;
  s.expected_dialog = dialog;
  s.waiting = 1;
  s.variant2 = dialog == 147 ? 1 : 0;
  // Must come before any drawing: page 0 is overwritten below and the end restores it from this
  // copy.
  dos_news_save_front(e, ev->virtual_us);
  const DosPicture* picture = m.sources.picture != nullptr ? m.sources.picture(s.variant2 ? 42 : kDiscPicture) : nullptr;
  dos_news_discovery_page_text(e, m.discovery_text, kDosNewsBody);
  DosNewsCell cell{};
  const DosPicture* cell_picture = nullptr;
  const int32_t position = disc_position(e);
  // The icon is centred at column 174, nine rows higher in variant 2. When the cell or its picture
  // is missing, a null cell is passed on and the drawing skips the icon.
  if (dos_news_icon_cell(position, 174, s.variant2 ? 87 : 96, &cell) && m.sources.picture != nullptr)
    cell_picture = m.sources.picture(cell.picture);
  DosScreen* front = dos_front_screen(e);
  dos_news_draw_discovery(e, front, picture, s.variant2, m.discovery_text, cell_picture,
                          cell_picture != nullptr ? &cell : nullptr);
  DosSurface& page = front->pages[0];
  dos_surface_dirty(&page, 0, 0, page.width, page.height);
  dos_mark_screen_dirty(e);
  // Both ids are marked whichever variant is shown; the report below names just the one in use.
  dos_news_mark(e, kDiscIdFirst);
  dos_news_mark(e, kDiscIdSecond);
  s.shown = 1;
  dos_news_report(e, "news", s.state, ev->virtual_us, s.variant2 ? kDiscIdSecond : kDiscIdFirst);
  if (!dos_sixteen_colours(e)) {
    const DosPicture* first = m.sources.picture != nullptr ? m.sources.picture(kDiscIconPalette) : nullptr;
    const DosPicture* second =
        m.sources.picture != nullptr ? m.sources.picture(s.variant2 ? kDiscPalette + 1 : kDiscPalette) : nullptr;
    // The target starts as a copy of the front palette, and the two pictures are then applied to
    // the copy, so building it does not touch the colours on screen.
    m.fade_target = front->palette;
    dos_palette_from_two_pictures(e, &m.fade_target, first, second);
    // Must be 0 before the player runs, otherwise dos_news_fade_step would take the fade as
    // already started and finish at once.
    m.fade_step = 0;
    dos_seq_start(&m.player, 3, ev->virtual_us);
  }
}

// Turns a position into a source rectangle and a destination centred on cx, cy; 0 when it is
// outside the 8 pages. Position 13 is page 1, column 1, row 1: picture 53, source (112, 70), size
// 110 by 68. Centred on (174, 96) it lands at (119, 62).
int32_t dos_news_icon_cell(int32_t p, int32_t cx, int32_t cy, DosNewsCell* out) {
  if (p < 0 || p / 9 > 7) return 0;
  const int32_t page = p / 9, column = p % 3, row = (p % 9) / 3;
  const int32_t x0 = 111 * column, y0 = 69 * row;
  // The last column and row are smaller: column 2 starts at 223 and is 318 - 222 = 96 wide, row 2
  // starts at 139 and is 198 - 138 = 60 high.
  int32_t w = x0 + 1 > 209 ? 318 - x0 : 110;
  const int32_t h = y0 + 1 > 131 ? 198 - y0 : 68;
  int32_t shift = 0;
  // A centre too near the left edge trims both sides equally, keeping the middle in place: cx 40
  // with width 110 skips 15 source columns, leaves 80 and gives dx 0.
  if (cx < w / 2) {
    shift = w / 2 - cx;
    w = 2 * cx;
  }
  out->picture = static_cast<int16_t>(kDiscIconPage + page);
  out->sx = static_cast<int16_t>(x0 + 1 + shift);
  out->sy = static_cast<int16_t>(y0 + 1);
  out->w = static_cast<int16_t>(w);
  out->h = static_cast<int16_t>(h);
  out->dx = static_cast<int16_t>(cx - w / 2);
  out->dy = static_cast<int16_t>(cy - h / 2);
  return 1;
}

int32_t dos_news_draw_discovery(DosEngine* e, DosScreen* front, const DosPicture* picture, int32_t variant2,
                                const char* text, const DosPicture* cell_picture, const DosNewsCell* cell) {
  DosPort* port = dos_screen_port(front, 0);
  if (port == nullptr) return 0;
  // The 640 by 400 version is looked up just for a doubled front screen; null selects the ordinary
  // picture path below.
  const Pc98Picture* pc98 = dos_double_front(e) && picture != nullptr ? dos_pc98_picture_for(picture) : nullptr;
  // Cleared first, so a missing or smaller picture leaves colour 0 and not the previous screen.
  dos_fill_rect(e, port, 0, 0, 320, 200, 0);
  if (pc98 != nullptr) {
    dos_page_show_picture_raw(e, front, 0, pc98, 1, 1);
  } else if (picture != nullptr) {
    dos_news_copy_picture(e, &front->pages[0], picture);
    dos_screen_palette_from_picture(e, front, picture);
  }
  if (text != nullptr && text[0] != 0) {
    // dos_news_text_box reads this from the module, so it is set around the call and put back to 0
    // after it; left at 15 it would recolour later boxes.
    e->news.box_scheme = pc98 != nullptr && variant2 ? 15 : 0;
    if (variant2)
      dos_news_text_box(e, front, port, text, 1, 96, 25, 0, nullptr);
    else
      dos_news_text_box(e, front, port, text, 6, 96, 1, 0, nullptr);
    e->news.box_scheme = 0;
  }
  if (cell != nullptr && cell_picture != nullptr) {
    const Pc98Picture* icons = dos_double_front(e) ? dos_pc98_picture_for(cell_picture) : nullptr;
    // Without a doubled icon page the ordinary cell is drawn through the port, even on a doubled
    // screen.
    if (icons == nullptr) {
      dos_news_draw_cell(e, port, cell_picture, cell);
    } else if (icons->pixels != nullptr && cell->sx >= 0 && cell->sy >= 0 && cell->dx >= 0 && cell->dy >= 0) {
      DosSurface& page = front->pages[0];
      // Cell units are doubled and cut at the picture's 400 rows and 640 columns. A cell at sy
      // 139, 60 high, gives 120 rows from row 278; one at sy 150 would be cut to 100.
      const int32_t rows0 = cell->sy + cell->h > 200 ? 400 - 2 * cell->sy : 2 * cell->h;
      const int32_t cols0 = cell->sx + cell->w > 320 ? 640 - 2 * cell->sx : 2 * cell->w;
      const int32_t tx = 2 * cell->dx, ty = 2 * cell->dy;
      // The row copy below does no clipping of its own, so the size is also limited to what
      // remains of the page; the sign checks above cover the top and left.
      const int32_t rows = std::min(rows0, page.height - ty), cols = std::min(cols0, page.width - tx);
      if (rows > 0 && cols > 0) {
        for (int32_t r = 0; r < rows; ++r)
          std::memcpy(page.pixels + static_cast<size_t>(ty + r) * static_cast<size_t>(page.pitch) + tx,
                      icons->pixels + static_cast<size_t>(2 * cell->sy + r) * 640 + 2 * cell->sx,
                      static_cast<size_t>(cols));
        dos_surface_dirty(&page, tx, ty, tx + cols, ty + rows);
      }
    }
  }
  DosSurface& page = front->pages[0];
  dos_surface_dirty(&page, 0, 0, page.width, page.height);
  return 1;
}

// Copies from the top left corner and clips to the smaller of the two sizes; the rest of the
// surface keeps its pixels. The palette is left to the caller.
void dos_news_copy_picture(DosEngine* e, DosSurface* surface, const DosPicture* picture) {
  if (surface == nullptr || surface->pixels == nullptr || picture == nullptr || picture->pixels == nullptr) return;
  const bool ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t rows = std::min<int32_t>(picture->height, surface->height);
  const int32_t cols = std::min<int32_t>(picture->width, surface->width);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < cols; ++x)
      surface->pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->pitch) + static_cast<size_t>(x)] =
          disc_pixel(picture, x, y, ega);
  if (rows > 0 && cols > 0) dos_surface_dirty(surface, 0, 0, cols, rows);
}

// Both source and target are checked per pixel, so a cell may hang over any edge. Colour 0 is
// copied like the others, not treated as transparent.
void dos_news_draw_cell(DosEngine* e, DosPort* port, const DosPicture* picture, const DosNewsCell* cell) {
  DosSurface* s = port->surface;
  if (s == nullptr || s->pixels == nullptr || picture == nullptr || picture->pixels == nullptr) return;
  const bool ega = dos_surface_ega_screen(e, s) != nullptr;
  const int32_t ox = port->origin_x + cell->dx, oy = port->origin_y + cell->dy;
  for (int32_t r = 0; r < cell->h; ++r)
    for (int32_t c = 0; c < cell->w; ++c) {
      const int32_t sx = cell->sx + c, sy = cell->sy + r, tx = ox + c, ty = oy + r;
      if (sx < 0 || sy < 0 || sx >= picture->width || sy >= picture->height) continue;
      if (tx < 0 || ty < 0 || tx >= s->width || ty >= s->height) continue;
      s->pixels[static_cast<size_t>(ty) * static_cast<size_t>(s->pitch) + static_cast<size_t>(tx)] =
          disc_pixel(picture, sx, sy, ega);
    }
  dos_surface_dirty(s, ox, oy, ox + cell->w, oy + cell->h);
}

// Two-step sequence: the first call starts the fade and returns 1, the next reports the end and
// returns 0. The reason is ignored, so whatever brings the second call ends it the same way. The
// player's data must be the engine.
int32_t dos_news_fade_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = static_cast<DosEngine*>(p->data);
  DosNewsModule& m = e->news;
  if (!m.fade_step) {
    m.fade_step = 1;
    dos_seq_fade(p, &m.fade_target, 30, "R:0ADE:198C");
    dos_seq_skippable(p);
    return 1;
  }
  dos_seq_report(p, "disc_faded", "R:0ADE:1991", 0);
  return 0;
}
