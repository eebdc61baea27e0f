// Surfaces, ports and the four-page screens, and the instance's two screens made on first use.
#include "dos/core/surface/dos_surface.h"

#include <cassert>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "host/host_api.h"
#include "present/pres_surface.h"

namespace {

// Overwrites the whole record, so a buffer the surface still holds must be freed first. Sizes
// below 1 become 1, and the whole picture starts out dirty.
void alloc_pixels(DosSurface* s, int32_t width, int32_t height, int32_t screen_page) {
  std::memset(s, 0, sizeof *s);
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  s->width = width;
  s->height = height;
  s->pitch = width;
  // Widened before multiplying, so the byte count cannot overflow 32 bits.
  s->pixels = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(width) * static_cast<uint64_t>(height)));
  s->scale = 1;
  s->generation = 1;
  s->screen_page = screen_page != 0 ? 1 : 0;
  s->mode_word = s->screen_page ? 319 : -1;
  s->dirty = Rect{0, 0, width, height};
}

// A new buffer at the size with what the surface is part of kept, counting one change.
void realloc_keeping(DosSurface* s, int32_t width, int32_t height) {
  // Saved because alloc_pixels zeroes the record. The old pixels are not carried over.
  const uint8_t scale = s->scale;
  const uint8_t page = s->screen_page;
  const uint8_t colours = s->screen_colours;
  const int32_t generation = s->generation;
  int16_t* const ref = s->mode_word_ref;
  DosScreen* const owner = s->owner;
  host_free(s->pixels);
  alloc_pixels(s, width, height, page);
  s->scale = scale;
  s->screen_colours = colours;
  // Continues the old count instead of restarting at 1, so a reader that remembered generation 7
  // sees 8 and notices the new buffer.
  s->generation = generation + 1;
  s->mode_word_ref = ref;
  s->owner = owner;
}

void init_page(DosSurface* page) {
  alloc_pixels(page, 320, 200, 1);
}

}  // namespace

void dos_surface_alloc(DosSurface* s, int32_t width, int32_t height, int32_t screen_page) {
  alloc_pixels(s, width, height, screen_page);
}

// Leaves a zeroed record whose pixels are null, so freeing it again does nothing.
void dos_surface_free(DosSurface* s) {
  if (s->pixels) host_free(s->pixels);
  std::memset(s, 0, sizeof *s);
}

void dos_surface_resize(DosSurface* s, int32_t width, int32_t height) { realloc_keeping(s, width, height); }

void dos_surface_clear(DosSurface* s) {
  if (s->pixels) std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * static_cast<size_t>(s->height));
  s->mode_word = s->screen_page ? 319 : -1;
  host_rect_union(&s->dirty, Rect{0, 0, s->width, s->height});
  ++s->generation;
}

// Takes surface pixels, not DOS units: callers working in units multiply by the scale first, as
// dos_surface_copy_rect does.
void dos_surface_dirty(DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Rect r{x0, y0, x1, y1};
  host_rect_clip(&r, s->width, s->height);
  host_rect_union(&s->dirty, r);
  ++s->generation;
}

// Hands the damage over once; the generation stays, so readers that compare counters still see the
// change.
Rect dos_surface_take_dirty(DosSurface* s) {
  const Rect r = s->dirty;
  s->dirty = Rect{0, 0, 0, 0};
  return r;
}

// Reads every value but 2 as 1, including the 0 of a zeroed record, so the divisions by this scale
// are never by zero.
int32_t dos_surface_scale(const DosSurface* s) { return s->scale == 2 ? 2 : 1; }

// Pages lead to their screen's shared word, so a change through one page is seen by all four; a
// free surface uses its own.
int16_t* dos_surface_mode_word(DosSurface* s) { return s->mode_word_ref ? s->mode_word_ref : &s->mode_word; }

uint8_t dos_surface_get_pixel(const DosSurface* s, int32_t x, int32_t y) {
  const int32_t g = dos_surface_scale(s);
  assert(x >= 0 && y >= 0 && x < s->width / g && y < s->height / g);
  // On a double-size surface this reads the top-left pixel of the unit's 2 x 2 block: unit (10, 5)
  // is column 20, row 10.
  return s->pixels[static_cast<size_t>(y * g) * static_cast<size_t>(s->pitch) + static_cast<size_t>(x * g)];
}

void dos_surface_set_pixel(DosSurface* s, int32_t x, int32_t y, uint8_t colour) {
  const int32_t g = dos_surface_scale(s);
  assert(x >= 0 && y >= 0 && x < s->width / g && y < s->height / g);
  uint8_t* at = s->pixels + static_cast<size_t>(y * g) * static_cast<size_t>(s->pitch) + static_cast<size_t>(x * g);
  at[0] = colour;
  // Filling the whole block keeps its four pixels equal, so the one pixel dos_surface_get_pixel
  // reads stands for the unit.
  if (g == 2) {
    at[1] = colour;
    at[s->pitch] = colour;
    at[s->pitch + 1] = colour;
  }
}

// All clipping is done in DOS units, before either scale is applied; only the row loop works in
// pixels. The result reports clipping at the destination's edges, not trimming at the source's.
int32_t dos_surface_copy_rect(DosSurface* dst, int32_t dx, int32_t dy, const DosSurface* src, int32_t sx0,
                              int32_t sy0, int32_t sx1, int32_t sy1) {
  const int32_t ds = dos_surface_scale(dst);
  const int32_t ss = dos_surface_scale(src);
  int32_t clipped = 0;
  // A source origin left of or above the surface moves the destination along: not a clip.
  if (sx0 < 0) {
    dx -= sx0;
    sx0 = 0;
  }
  if (sy0 < 0) {
    dy -= sy0;
    sy0 = 0;
  }
  if (sx1 > src->width / ss) sx1 = src->width / ss;
  if (sy1 > src->height / ss) sy1 = src->height / ss;
  // The hidden columns are skipped in the source: dx = -5 with sx0 = 0 becomes dx = 0 with sx0 =
  // 5.
  if (dx < 0) {
    sx0 -= dx;
    dx = 0;
    clipped = 1;
  }
  if (dy < 0) {
    sy0 -= dy;
    dy = 0;
    clipped = 1;
  }
  // dx - sx0 + sx1 is the destination's end column. On a 320-unit surface, dx = 300 with source
  // columns 0 to 40 would end at 340, so sx1 drops to 20.
  if (dx - sx0 + sx1 > dst->width / ds) {
    sx1 = dst->width / ds - dx + sx0;
    clipped = 1;
  }
  if (dy - sy0 + sy1 > dst->height / ds) {
    sy1 = dst->height / ds - dy + sy0;
    clipped = 1;
  }
  const int32_t cols = sx1 - sx0;
  const int32_t rows = sy1 - sy0;
  // Nothing left to copy: the destination's dirty rectangle and generation stay as they are.
  if (cols <= 0 || rows <= 0) return clipped;
  const int32_t out_rows = rows * ds;
  const int32_t out_cols = cols * ds;
  for (int32_t r = 0; r < out_rows; ++r) {
    // Maps a destination pixel row to its source row. From single to double size, r = 3 with sy0 =
    // 4 gives (3 + 8) * 1 / 2 = 5, so each source row is used twice; from double to single, every
    // second row is taken.
    const int32_t src_row = ((r + sy0 * ds) * ss) / ds;
    const uint8_t* from = src->pixels + static_cast<size_t>(src_row) * static_cast<size_t>(src->pitch);
    uint8_t* to = dst->pixels + static_cast<size_t>(dy * ds + r) * static_cast<size_t>(dst->pitch) +
                  static_cast<size_t>(dx * ds);
    if (ds == ss) {
      // A copy within one surface may overlap its own row.
      std::memmove(to, from + sx0 * ss, static_cast<size_t>(cols * ss));
    } else {
      // The same mapping across the row: pixels are doubled going up, and going down the left one
      // of each pair is taken.
      for (int32_t c = 0; c < out_cols; ++c) to[c] = from[((sx0 * ds + c) * ss) / ds];
    }
  }
  // Recorded once for the whole copy, in destination pixels, so the generation rises by one
  // however many rows were written.
  dos_surface_dirty(dst, dx * ds, dy * ds, (dx + cols) * ds, (dy - sy0 + sy1) * ds);
  return clipped;
}

DosScreen* dos_surface_ega_screen(DosEngine* engine, const DosSurface* s) {
  if (!s) return nullptr;
  // A page answers with its own screen. A free surface follows the default screen only when
  // screen_colours is set, and in both cases a screen that is not in EGA drawing gives null.
  DosScreen* screen = s->owner;
  if (!screen && s->screen_colours) screen = engine->frame.default_screen;
  if (!screen) return nullptr;
  return dos_screen_ega(screen) ? screen : nullptr;
}

void dos_port_init(DosPort* port, DosSurface* surface, int32_t scale_request) {
  // Either the request or the surface can make the port double. The clip edges are in port units:
  // a surface 640 pixels wide at scale 2 gets clip_right 319.
  const int32_t scale = scale_request == 2 || surface->scale == 2 ? 2 : 1;
  std::memset(port, 0, sizeof *port);
  port->surface = surface;
  port->clip_right = static_cast<int16_t>(surface->width / scale - 1);
  port->clip_bottom = static_cast<int16_t>(surface->height / scale - 1);
  port->text_flags = 1;
  port->colour = 15;
  port->font = 1;
  port->background = 0;
  port->scale = static_cast<uint8_t>(scale);
}

// Zeroes the record without freeing, so it is only for a screen that holds no buffers; one in use
// goes through dos_screen_clear instead.
void dos_screen_init(DosEngine* engine, DosScreen* screen) {
  std::memset(screen, 0, sizeof *screen);
  for (DosSurface& page : screen->pages) init_page(&page);
  dos_screen_reset_state(engine, screen);
}

// Resets ports, palette and colour state but leaves the pixels, page sizes and double_size alone.
// It also sets the pointers into the screen itself, which is why the record must stay at its
// address.
void dos_screen_reset_state(DosEngine* engine, DosScreen* screen) {
  for (int32_t i = 0; i < kDosPages; ++i) {
    DosPort& port = screen->ports[i];
    DosSurface& page = screen->pages[i];
    std::memset(&port, 0, sizeof port);
    port.surface = &page;
    // DOS units also on double-size pages.
    port.clip_right = 319;
    port.clip_bottom = 199;
    port.colour = 15;
    port.background = 4;
    port.scale = page.scale == 2 ? 2 : 1;
    // Only port 0 starts with a font; the others keep font 0 and draw no text until one is set.
    if (i == 0) {
      port.text_flags = 1;
      port.font = 1;
    }
    page.mode_word_ref = &screen->mode_word;
    page.owner = screen;
  }
  screen->mode_word = 319;
  screen->port = &screen->ports[0];
  std::memset(screen->palette.rgb, 0, sizeof screen->palette.rgb);
  screen->palette.changes = 1;
  dos_palettes_changed(engine);
  screen->vga = 1;
  screen->textured = 0;
  dos_clear_ega_map(screen->ega_map);
  dos_ega_default_attributes(screen->ega_attributes);
  screen->shown_page = 0;
}

void dos_screen_clear(DosEngine* engine, DosScreen* screen) {
  for (DosSurface& page : screen->pages) {
    if (page.pixels) {
      // Existing buffers are blanked in place, so a doubled screen keeps its size and the
      // generation goes on counting; a page without a buffer gets a new one.
      std::memset(page.pixels, 0, static_cast<size_t>(page.pitch) * static_cast<size_t>(page.height));
      page.mode_word = page.screen_page ? 319 : -1;
      host_rect_union(&page.dirty, Rect{0, 0, page.width, page.height});
      ++page.generation;
    } else {
      init_page(&page);
    }
  }
  dos_screen_reset_state(engine, screen);
}

void dos_screen_free(DosEngine* engine, DosScreen* screen) {
  for (DosSurface& page : screen->pages) host_free(page.pixels);
  // Also nulls the page pointers, so a later dos_screen_clear allocates new pages.
  std::memset(screen, 0, sizeof *screen);
  dos_palettes_changed(engine);
}

DosPort* dos_screen_port(DosScreen* screen, int32_t n) {
  // The cast turns a negative n into a large number, so one comparison rejects both -1 and 4.
  return static_cast<uint32_t>(n) <= 3u ? &screen->ports[n] : nullptr;
}

void dos_screen_set_double(DosScreen* screen, int32_t on) {
  // Set before dos_screen_form is asked, because the form is chosen by this flag.
  screen->double_size = on != 0 ? 1 : 0;
  const uint8_t scale = dos_screen_form(screen)->scale;
  const int32_t width = 320 * scale;
  const int32_t height = 200 * scale;
  for (int32_t i = 0; i < kDosPages; ++i) {
    DosSurface& page = screen->pages[i];
    // A page already at the right size keeps its picture; any other gets a zeroed buffer, so
    // switching the size loses what was drawn.
    if (!page.pixels || page.width != width || page.height != height) realloc_keeping(&page, width, height);
    page.scale = scale;
    screen->ports[i].scale = scale;
    // The clip edges are in DOS units and so are the same at both sizes.
    screen->ports[i].clip_right = 319;
    screen->ports[i].clip_bottom = 199;
  }
}

void dos_frame_ready(DosEngine* engine) {
  DosFrameState& f = engine->frame;
  if (f.initialised) return;
  dos_screen_init(engine, &f.front);
  dos_screen_init(engine, &f.back);
  dos_set_default_screen(engine, &f.back);
  pres_surface_create(&f.replica, 320, 200);
  f.bitmap_scale = 1;
  // Set last, so nothing called during the set-up above may come back through dos_frame_ready: it
  // would start the set-up again.
  f.initialised = 1;
}

DosScreen* dos_front_screen(DosEngine* engine) {
  dos_frame_ready(engine);
  return &engine->frame.front;
}

const DosScreenForm* dos_front_form(const DosEngine* engine) { return dos_screen_form(&engine->frame.front); }
int32_t dos_double_front(const DosEngine* engine) { return dos_front_form(engine)->doubled; }
int32_t dos_front_scale(const DosEngine* engine) { return dos_front_form(engine)->scale; }

DosScreen* dos_back_screen(DosEngine* engine) {
  dos_frame_ready(engine);
  return &engine->frame.back;
}

// Makes the screens first if needed; a new back screen has vga set, so a fresh instance answers
// with the 256-colour form.
const DosColourForm* dos_colour_form(DosEngine* engine) { return dos_screen_colours(dos_back_screen(engine)); }

int32_t dos_screen_scale(DosEngine* engine) {
  dos_frame_ready(engine);
  return engine->frame.front.pages[0].scale == 2 ? 2 : 1;
}

void dos_set_default_screen(DosEngine* engine, DosScreen* screen) { engine->frame.default_screen = screen; }

DosPaletteCycles* dos_colour_cycles(DosEngine* engine) {
  dos_frame_ready(engine);
  return &engine->frame.cycles;
}
