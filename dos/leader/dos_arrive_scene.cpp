// The drawing half of the spaceship's arrival: PLANET1 slides in from the right with the ship as a
// blinking dot and PLANET2's turning planet, a text line in the band above it every 22 steps; then
// one chunk of the text at a time at the top of the final picture under a blinking mark. It knows
// nothing of the game: the arrival decides when each routine runs and on which screen.
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/leader/dos_arrive.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// A copy of page n's port in font 6, as every drawing of the scene takes it.
DosPort asc_port(DosScreen* screen, int32_t n) {
  // The font is changed on the copy, so the screen's own port keeps its font.
  DosPort port = *dos_screen_port(screen, n);
  port.font = 6;
  return port;
}

bool asc_sixteen(const DosScreen* screen) { return !screen->vga; }

}  // namespace

// Clips the picture to the page. Picture rows are packed by width, surface rows by pitch, so the
// two indexes differ. On a 16-colour screen each pixel is converted by its position in the
// picture. Without pixels the page is left untouched and the result is 0.
int32_t dos_screen_picture_to_page1(DosEngine* e, DosScreen* screen, const DosPicture* picture) {
  if (picture == nullptr || picture->pixels == nullptr || picture->width <= 0 || picture->height <= 0) return 0;
  DosSurface* s = &screen->pages[1];
  const bool ega = dos_surface_ega_screen(e, s) != nullptr;
  const int32_t w = picture->width < s->width ? picture->width : s->width;
  const int32_t h = picture->height < s->height ? picture->height : s->height;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t c = picture->pixels[y * picture->width + x];
      s->pixels[y * s->pitch + x] = ega ? dos_picture_ega_colour(picture, c, x, y) : c;
    }
  dos_surface_dirty(s, 0, 0, w, h);
  return 1;
}

int32_t dos_arrive_scene_setup(DosEngine* e, DosArriveScene* scene, DosScreen* screen, const DosPicture* picture,
                               const DosPicture* sprites) {
  scene->sprites = sprites;
  scene->steps_drawn = 0;
  scene->pan = 0;
  // One before the first frame, so that the first pan step draws frame 0.
  scene->planet_frame = -1;
  scene->dot_counter = -10;
  scene->page = 0;
  // On 16 colours the pan draws on the hidden one of pages 0 and 3 and then shows it; on 256
  // colours it draws on page 0 alone.
  scene->flip = asc_sixteen(screen) ? 1 : 0;
  scene->background = asc_sixteen(screen) ? 0 : 236;
  DosPort page0 = asc_port(screen, 0), page1 = asc_port(screen, 1);
  dos_fill_rect(e, &page0, 0, 0, 320, 200, scene->background);
  int32_t result = 0;
  if (dos_screen_picture_to_page1(e, screen, picture)) {
    dos_screen_palette_from_picture(e, screen, picture);
    // Page 1 becomes the pan's store. Picture rows 24-199 move up to 0-175, which frees rows
    // 176-199 as the strip where the text band is composed. The second copy reads rows already
    // moved, so the order matters.
    dos_blit(e, &page1, 0, 24, 320, 176, &page1, 0, 0);
    dos_blit(e, &page1, 0, 32, 320, 24, &page1, 0, 176);
    result = 1;
  }
  if (scene->flip) {
    DosPort page3 = asc_port(screen, 3);
    dos_fill_rect(e, &page3, 0, 0, 320, 200, 0);
  }
  dos_fill_rect(e, &page0, 0, 0, 320, 200, scene->background);
  dos_fill_rect(e, &page0, 0, 12, 320, 176, scene->background);
  return result;
}

void dos_arrive_scene_set_text(DosArriveScene* scene, const char* text, int32_t length, const DosMessageTexts* texts) {
  std::memset(scene->text, 0, sizeof scene->text);
  if (text != nullptr && length > 0) std::memcpy(scene->text, text, static_cast<size_t>(length < 511 ? length : 511));
  dos_expand_message(scene->text, 512, texts);
  const size_t n = strnlen(scene->text, 511);
  std::memset(scene->text + n, 0, sizeof scene->text - n);
  scene->length = static_cast<int16_t>(n);
  // The first byte is blanked, so the chunk starting at 0 draws as an empty string. With the
  // cursor at -1 the next search begins at 0.
  scene->text[0] = 0;
  scene->cursor = scene->chunk_start = -1;
}

// Cuts the text at the next "^" by writing a zero there. With a length of 7 and marks at 3 and 6,
// the chunks start at 0 and 4; the third call leaves the cursor at 7, the length, which means no
// chunk. A tail without "^" ends the same way.
void dos_arrive_scene_next_chunk(DosArriveScene* scene) {
  // Both stop at the buffer's end, so that asking on after the text ends never wraps them.
  int32_t c = scene->cursor + 1;
  if (c > kDosArriveText) c = kDosArriveText;
  scene->chunk_start = static_cast<int16_t>(c);
  while (c < scene->length && !(c < kDosArriveText && scene->text[c] == '^')) ++c;
  if (c < scene->length && c < kDosArriveText && scene->text[c] == '^') scene->text[c] = 0;
  scene->cursor = static_cast<int16_t>(c);
}

// Not a plain query: each call moves on by one chunk, so the caller must draw the found chunk
// before asking again.
int32_t dos_arrive_scene_has_chunk(DosArriveScene* scene) {
  dos_arrive_scene_next_chunk(scene);
  return scene->cursor < scene->length ? 1 : 0;
}

void dos_arrive_scene_drop_shown(DosArriveScene* scene) {
  const int32_t from = scene->cursor + 1;
  char kept[kDosArriveText]{};
  for (int32_t i = 0; i < 511 && from + i < kDosArriveText && scene->text[from + i] != 0; ++i)
    kept[i] = scene->text[from + i];
  std::memcpy(scene->text, kept, sizeof kept);
  // With length 7 and cursor 3, the three characters from index 4 move to the front. If the text
  // was used up, the length becomes -1 and no chunk is found afterwards.
  scene->length = static_cast<int16_t>(scene->length - from);
  scene->cursor = scene->chunk_start = -1;
}

void dos_arrive_scene_planet(DosEngine* e, DosArriveScene* scene, DosPort* port, int32_t frame, int32_t x,
                             int32_t y) {
  const DosPicture* sheet = scene->sprites;
  if (sheet == nullptr || sheet->pixels == nullptr || port == nullptr || port->surface == nullptr) return;
  DosSurface* s = port->surface;
  const bool ega = dos_surface_ega_screen(e, s) != nullptr;
  // Frames sit six to a row in cells of 50 with a border of one pixel: frame 7 starts at (51, 51).
  const int32_t sx0 = (frame % 6) * 50 + 1, sy0 = (frame / 6) * 50 + 1;
  for (int32_t i = 0; i < 49; ++i)
    for (int32_t k = 0; k < 49; ++k) {
      const int32_t sx = sx0 + k, sy = sy0 + i, tx = x + k, ty = y + i;
      if (sx >= sheet->width || sy >= sheet->height || tx < 0 || ty < 0 || tx >= s->width || ty >= s->height)
        continue;
      const uint8_t c = sheet->pixels[sy * sheet->width + sx];
      if (c == 0) continue;
      // Colour 0 is skipped as transparent. The 16-colour conversion uses the sheet's coordinates,
      // so a frame keeps its pattern wherever it is drawn.
      s->pixels[ty * s->pitch + tx] = ega ? dos_picture_ega_colour(sheet, c, sx, sy) : c;
    }
  dos_surface_dirty(s, x, y, x + 49, y + 49);
}

// Draws the picture's left p columns at the right edge. Page 1 rows 0-19 go to screen rows 12-31,
// the strip at 176-199 to 32-55, and rows 44-175 to 56-187. The strip takes its background from
// rows 20-43, so the text never spoils the stored picture.
int32_t dos_arrive_scene_pan_step(DosEngine* e, DosArriveScene* scene, DosScreen* screen) {
  const int32_t p = scene->pan;
  if (p > 319) return 0;
  DosPort page1 = asc_port(screen, 1);
  dos_fill_rect(e, &page1, 0, 176, 320 - p, 24, scene->background);
  if (p > 0) dos_blit(e, &page1, 0, 20, p, 24, &page1, 320 - p, 176);
  // A new chunk comes at p = 0, 22, 44 and so on to 308, fifteen times in a full pan.
  if (p % 22 == 0) dos_arrive_scene_next_chunk(scene);
  if (scene->cursor < scene->length && scene->chunk_start >= 0 && scene->chunk_start <= kDosArriveText - 1) {
    const char* chunk = scene->text + scene->chunk_start;
    // Drawn twice, the second time one row higher in another colour, which leaves the first as a
    // shadow.
    dos_draw_text_centred(e, &page1, chunk, 160, 184, scene->flip ? 7 : 56);
    dos_draw_text_centred(e, &page1, chunk, 160, 183, scene->flip ? 15 : 60);
  }
  scene->planet_frame = static_cast<int16_t>(scene->planet_frame + 1 > 22 ? 0 : scene->planet_frame + 1);
  dos_arrive_scene_planet(e, scene, &page1, scene->planet_frame, 135, 51);
  if (scene->flip) scene->page = static_cast<int8_t>(scene->page == 0 ? 3 : 0);
  DosPort drawing = asc_port(screen, scene->page);
  dos_fill_rect(e, &drawing, 0, 12, 319, 20, scene->background);
  if (p > 0) dos_blit(e, &page1, 0, 0, p, 20, &drawing, 320 - p, 12);
  dos_blit(e, &page1, 0, 176, 320, 24, &drawing, 0, 32);
  dos_fill_rect(e, &drawing, 0, 56, 320 - p, 132, scene->background);
  if (p > 0) {
    dos_blit(e, &page1, 0, 44, p, 132, &drawing, 320 - p, 56);
    // Plotted on odd steps only, so the dot blinks. The counter gains 1 on even steps and 2 on odd
    // ones, which moves the dot right one pixel every two steps: x is -9 at p = 1, 0 at p = 19 and
    // 150 at p = 319.
    if (p % 2 == 1) {
      scene->dot_counter = static_cast<int16_t>(scene->dot_counter + 1);
      dos_plot(e, &drawing, static_cast<int16_t>(scene->dot_counter - p), 92, 15);
    }
  }
  scene->dot_counter = static_cast<int16_t>(scene->dot_counter + 1);
  if (scene->flip) {
    DosPort page0 = asc_port(screen, 0);
    dos_plot(e, &page0, 0, 0, 0);
    dos_screen_show_page(screen, scene->page);
  }
  scene->pan = static_cast<int16_t>(p + 1);
  scene->steps_drawn += 1;
  return 1;
}

void dos_arrive_scene_show_chunk(DosEngine* e, DosArriveScene* scene, DosScreen* screen) {
  DosPort page0 = asc_port(screen, 0), page1 = asc_port(screen, 1);
  // Page 1 still holds the final picture without text, so copying its top 32 rows wipes the
  // previous chunk. The mark at row 32 lies just below them and is drawn separately.
  dos_blit(e, &page1, 0, 0, 320, 32, &page0, 0, 0);
  const char* chunk = scene->chunk_start < 0 || scene->chunk_start > kDosArriveText - 1
                          ? scene->text
                          : scene->text + scene->chunk_start;
  dos_draw_text_centred(e, &page0, chunk, 160, 5, 11);
  dos_draw_text_centred(e, &page0, chunk, 160, 4, 15);
  dos_plot(e, &page0, 280, 32, 15);
}

void dos_arrive_scene_mark(DosEngine* e, DosScreen* screen, int32_t on) {
  DosPort page0 = asc_port(screen, 0);
  dos_plot(e, &page0, 280, 32, on ? 15 : 0);
}

void dos_arrive_scene_show_page0(DosArriveScene* scene, DosScreen* screen) {
  // Reset together with the shown page, so that the scene's record matches the screen.
  scene->page = 0;
  dos_screen_show_page(screen, 0);
}

void dos_arrive_scene_show_picture(DosEngine* e, DosScreen* screen, const DosPicture* picture) {
  DosPort page0 = asc_port(screen, 0), page1 = asc_port(screen, 1);
  // Page 0 is blanked before the palette changes, so the old image never appears in the new
  // colours. Page 1 must already hold the picture.
  dos_fill_rect(e, &page0, 0, 0, 320, 200, 0);
  dos_screen_palette_from_picture(e, screen, picture);
  dos_blit(e, &page1, 0, 0, 320, 200, &page0, 0, 0);
}

// Page 1 keeps its copy, from which dos_arrive_scene_show_chunk restores the background.
void dos_arrive_scene_copy_page(DosEngine* e, DosScreen* screen) {
  DosPort page0 = asc_port(screen, 0), page1 = asc_port(screen, 1);
  dos_blit(e, &page1, 0, 0, 320, 200, &page0, 0, 0);
}

void dos_arrive_scene_finish(DosEngine* e, DosScreen* screen, const DosPicture* picture) {
  // On 16 colours the pan used page 3 as its second page, so its contents are replaced here.
  if (!screen->vga && picture != nullptr) dos_page_load_picture(e, screen, 3, picture, 1, 0);
  DosPort page0 = asc_port(screen, 0);
  dos_fill_rect(e, &page0, 0, 0, 320, 200, 0);
}
