// The conquest screen's drawing.
#include "dos/reports/dos_conquest.h"

#include <algorithm>
#include <cstring>

#include "dos/core/surface/dos_surface.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos/reports/dos_report_text.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Draws the conquest screen in stages that the caller runs in turn, keeping no state between
// calls. Page 1 is the store behind page 0: dos_conquest_background must fill it before
// dos_conquest_head, which copies it forward and then lays the trophy sheet over its lower band as
// the source of the heads. dos_conquest_trophy_page builds the next picture on page 1,
// dos_conquest_face puts page 0's band over the sheet there, and dos_conquest_show_back brings the
// result to page 0. The PC-98 functions compose on page 2 instead.
constexpr DosPieceRect kConquestFaces[2] = {{1, 51, 59, 49}, {1, 151, 59, 49}};
// A head's x in page pixels by nation number: seven places 92 apart, taken from the outside in, so
// nation 0 stands at 14, nation 1 at 566 and nation 6 in the middle at 290.
constexpr int32_t kConquestHeadX[7] = {14, 566, 106, 474, 198, 382, 290};

// The colour a picture's pixel takes on the surface: through the picture's pairs on an EGA-mapped
// screen, else unchanged.
uint8_t conquest_colour(const DosPicture* p, bool ega, uint8_t c, int32_t parity) {
  if (!ega) return c;
  // The range test guards the index into the pair map. A colour outside it, or a picture without a
  // usable map, falls through to its low four bits, so 28 becomes 12.
  if (p->ega_map_seen && !p->ega_map_bad && p->ega_count != 0 && c >= p->ega_first && c <= p->ega_last) {
    const uint8_t pair = p->ega_map[c - p->ega_first];
    // Even squares take the pair's high half and odd ones its low half, which makes a
    // checkerboard: pair 0x3A gives 3, then 10.
    return static_cast<uint8_t>((parity & 1) == 0 ? pair >> 4 : pair & 15);
  }
  return static_cast<uint8_t>(c & 15);
}

// Works on a copy of the port, so the font change does not reach the screen's own. Either text may
// be null; the other keeps its row, 151 or 167.
void conquest_texts(DosEngine* engine, DosScreen* screen, const char* first, const char* second) {
  DosPort port = *dos_screen_port(screen, 0);
  port.font = 6;
  const uint16_t colour = dos_screen_colours(screen)->conquest_text;
  const char* texts[2] = {first, second};
  for (int32_t k = 0; k < 2; ++k) {
    if (texts[k] == nullptr) continue;
    char shown[256];
    dos_report_ascii(texts[k], shown, sizeof shown);
    const int32_t y = k == 0 ? 151 : 167;
    dos_draw_text_centred(engine, &port, shown, 160, y + 1, 20);
    dos_draw_text_centred(engine, &port, shown, 160, y, colour);
  }
}

}  // namespace

// Pictures 1 and 4 need only be present, as they serve for the palette alone. The sheet may have
// at most 67 rows because it is put at row 133 of a 200-row page.
int32_t dos_conquest_pictures_ok(const DosConquestPictures* set) {
  const DosPicture* const* p = set->pictures;
  auto whole = [](const DosPicture* q) { return q && q->pixels && q->width == 320 && q->height == 200; };
  if (!whole(p[0]) || !whole(p[2]) || !p[1] || !p[4]) return 0;
  const DosPicture* sheet = p[3];
  return sheet && sheet->pixels && sheet->width >= 1 && sheet->width <= 320 && sheet->height >= 1 &&
                 sheet->height <= 67
             ? 1
             : 0;
}

void dos_conquest_trophies_clear(DosConquestTrophies* trophies) {
  std::memset(trophies->slots, 0xFF, sizeof trophies->slots);
  trophies->count = 0;
}

int32_t dos_conquest_add_trophy(DosConquestTrophies* trophies, uint8_t leader) {
  const int32_t n = trophies->count;
  trophies->count = static_cast<int8_t>(n + 1);
  const int32_t r = n % 7, p = r / 2;
  // Even places count up from the left and odd ones down from the right: the first seven leaders
  // get slots 0, 6, 1, 5, 2, 4 and 3, and the eighth starts the upper row at 7. From the fifteenth
  // on, the upper row's slots are written again.
  int32_t slot = (r & 1) == 0 ? p : 6 - p;
  if (n >= 7) slot += 7;
  if (slot >= 0 && slot <= 13) trophies->slots[slot] = leader;
  return slot;
}

void dos_surface_put_picture(DosEngine* engine, DosSurface* s, const DosPicture* p, int32_t x, int32_t y) {
  if (p == nullptr || p->pixels == nullptr || x < 0 || x >= s->width) return;
  const bool ega = dos_surface_ega_screen(engine, s) != nullptr;
  const int32_t w = std::min<int32_t>(p->width, s->width - x);
  for (int32_t r = 0; r < p->height && y + r < s->height; ++r) {
    if (y + r < 0) continue;
    uint8_t* out = s->pixels + (y + r) * s->pitch + x;
    const uint8_t* in = p->pixels + r * p->width;
    for (int32_t c = 0; c < w; ++c) out[c] = conquest_colour(p, ega, in[c], x + c + y + r);
  }
  dos_surface_dirty(s, x, std::max(y, 0), x + w, y + p->height);
}

void dos_surface_put_picture_part(DosEngine* engine, DosSurface* s, int32_t x, int32_t y, const DosPicture* p,
                                  const DosPieceRect* rect) {
  if (p == nullptr || p->pixels == nullptr) return;
  const bool ega = dos_surface_ega_screen(engine, s) != nullptr;
  for (int32_t r = 0; r < rect->h; ++r)
    for (int32_t c = 0; c < rect->w; ++c) {
      const int32_t tx = x + c, ty = y + r, px = rect->x + c, py = rect->y + r;
      if (tx < 0 || ty < 0 || tx >= s->width || ty >= s->height) continue;
      if (px < 0 || py < 0 || px >= p->width || py >= p->height) continue;
      const uint8_t colour = conquest_colour(p, ega, p->pixels[py * p->width + px], px + py);
      // The test is on the colour after mapping, so on an EGA-mapped screen a pair with a zero
      // half leaves that half's squares of the surface untouched.
      if (colour != 0) s->pixels[ty * s->pitch + tx] = colour;
    }
  dos_surface_dirty(s, std::max(x, 0), std::max(y, 0), x + rect->w, y + rect->h);
}

int32_t dos_conquest_draw_trophies(DosEngine* engine, DosScreen* screen, DosPort* target,
                                   const DosConquestTrophies* trophies) {
  DosPort* sheet = dos_screen_port(screen, 1);
  int32_t drawn = 0;
  for (int32_t i = 0; i < 14; ++i) {
    const int32_t v = trophies->slots[i];
    if (v > 13) continue;
    // Page 1 must hold the sheet from row 133 at this point. Head 9 is column 2, row 1 of the
    // sheet, read from (57, 167); slot 8 puts it at (54, 7).
    dos_blit(engine, sheet, (v % 7) * 28 + 1, (v / 7) * 34 + 133, 27, 33, target, (i % 7) * 46 + 8,
             49 - (i / 7) * 42);
    ++drawn;
  }
  return drawn;
}

void dos_conquest_background(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures) {
  dos_surface_put_picture(engine, &screen->pages[1], pictures->pictures[2], 0, 0);
}

int32_t dos_conquest_head(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures,
                          const DosConquestTrophies* trophies, int32_t face_x, int32_t face_y) {
  DosPort* page0 = dos_screen_port(screen, 0);
  // The whole background has to reach page 0 before the next line covers page 1 from row 133 with
  // the sheet.
  dos_blit(engine, dos_screen_port(screen, 1), 0, 0, 320, 200, page0, 0, 0);
  dos_surface_put_picture(engine, &screen->pages[1], pictures->pictures[3], 0, 133);
  const int32_t drawn = dos_conquest_draw_trophies(engine, screen, page0, trophies);
  DosPieceRect portrait;
  dos_leader_portrait_rect(&portrait);
  dos_surface_put_picture_part(engine, &screen->pages[0], 90, 0, pictures->pictures[0], &portrait);
  dos_surface_put_picture_part(engine, &screen->pages[0], face_x, face_y - 2, pictures->pictures[0],
                               &kConquestFaces[0]);
  return drawn;
}

int32_t dos_conquest_trophy_page(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures,
                                 const DosConquestTrophies* trophies) {
  dos_surface_put_picture(engine, &screen->pages[1], pictures->pictures[2], 0, 0);
  dos_surface_put_picture(engine, &screen->pages[1], pictures->pictures[3], 0, 133);
  // Source and target are both page 1. The heads end at row 81, above the sheet, so drawing them
  // does not disturb it.
  return dos_conquest_draw_trophies(engine, screen, dos_screen_port(screen, 1), trophies);
}

void dos_conquest_face(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures, int32_t face_x,
                       int32_t face_y) {
  // Copied before the face is drawn, so that no part of the face gets into the band. This also
  // covers the trophy sheet, which must be put back on page 1 before trophies are drawn again.
  dos_blit(engine, dos_screen_port(screen, 0), 0, 133, 320, 67, dos_screen_port(screen, 1), 0, 133);
  dos_surface_put_picture_part(engine, &screen->pages[0], face_x, face_y - 2, pictures->pictures[0],
                               &kConquestFaces[1]);
}

void dos_conquest_show_back(DosEngine* engine, DosScreen* screen) {
  dos_blit(engine, dos_screen_port(screen, 1), 0, 0, 320, 200, dos_screen_port(screen, 0), 0, 0);
}

void dos_conquest_palette(DosEngine* engine, DosPalette* palette, const DosConquestPictures* pictures) {
  dos_palette_from_pictures(engine, palette, pictures->pictures[4], pictures->pictures[1]);
}

void dos_conquest_text(DosEngine* engine, DosScreen* screen, const char* first, const char* second) {
  conquest_texts(engine, screen, first, second);
}

void dos_conquest_final_text(DosEngine* engine, DosScreen* screen, const char* first, const char* second) {
  // Colours 23 and 34 exist only in the 256-colour conquest palette.
  DosPort port = *dos_screen_port(screen, 0);
  dos_fill_rect(engine, &port, 18, 150, 284, 32, dos_screen_colours(screen)->conquest_band);
  conquest_texts(engine, screen, first, second);
}

int32_t dos_conquest_load_slam_pc98(DosEngine* engine, DosScreen* screen, const Pc98Picture* picture,
                                    uint8_t palette[48]) {
  if (picture == nullptr || !dos_page_show_picture_raw(engine, screen, 2, picture, 1, 0)) return 0;
  std::memcpy(palette, picture->palette, 48);
  // Colour 15 is raised to the full level because dos_conquest_text_pc98 draws its texts in it.
  palette[45] = palette[46] = palette[47] = 15;
  return 1;
}

int32_t dos_conquest_head_pc98(DosEngine* engine, DosScreen* screen, const DosSpriteSheet* heads, int32_t leader,
                               int32_t nation) {
  dos_blit(engine, dos_screen_port(screen, 0), 0, 133, 320, 67, dos_screen_port(screen, 2), 0, 133);
  // Leaders 2 and 3 share frame 2 and the later ones move down by one, so 13 uses frame 12. For
  // other numbers no head is drawn, but the band has already been copied.
  const int32_t frame = leader >= 0 && leader <= 2 ? leader : leader >= 3 && leader <= 13 ? leader - 1 : -1;
  const int32_t x = nation >= 0 && nation <= 6 ? kConquestHeadX[nation] : -1;
  if (heads == nullptr || frame < 0 || x < 0) return 0;
  dos_surface_draw_sprite(&screen->pages[2], heads, frame, x, 96);
  return 1;
}

void dos_conquest_show_page2(DosEngine* engine, DosScreen* screen) {
  dos_blit(engine, dos_screen_port(screen, 2), 0, 0, 320, 200, dos_screen_port(screen, 0), 0, 0);
}

void dos_conquest_text_pc98(DosEngine* engine, DosScreen* screen, const char* first, const char* second,
                            int32_t closing) {
  DosPort port = *dos_screen_port(screen, 0);
  port.font = 6;
  dos_fill_pixels(engine, &port, 36, 300, 568, 64, 7);
  const char* texts[2] = {first, second};
  // These are the shadows' pixel rows. The text lands one pixel higher in the second pass: 303 and
  // 335 when closing, else 302 and 337.
  const int32_t shadow_y[2] = {closing ? 304 : 303, closing ? 336 : 338};
  for (int32_t k = 0; k < 2; ++k) {
    if (texts[k] == nullptr) continue;
    char shown[256];
    dos_report_ascii(texts[k], shown, sizeof shown);
    for (int32_t pass = 0; pass < 2; ++pass) {
      DosPort placed;
      int32_t hx = 0, hy = 0;
      dos_port_offset(&placed, &port, 320, shadow_y[k] - pass, &hx, &hy);
      dos_draw_text_centred(engine, &placed, shown, hx, hy, pass == 0 ? (closing ? 40 : 20) : 15);
    }
  }
}
