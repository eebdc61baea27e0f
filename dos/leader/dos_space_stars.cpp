// The star field behind the ship, drawn the DOS way: each copy of the game's port puts the twenty
// stars where the game keeps them, and between copies the replica's own player moves them to the
// right, faster once the nation's ship is launched. A star lands only on colour 0, so it never
// covers a part; on the PC-98 screen it is one pixel of the 640 x 400 bitmap.
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_space_module.h"
#include "dos/core/dos_random.h"
#include "game/game_globals.h"
#include "present/probe.h"

namespace {

constexpr uint8_t kSstSequence = 3;

// The same remainder of 4 sets a star's speed in dos_space_move_stars, so colour and speed go
// together: 7 is the fastest, 3 the middle one and 8 the slowest.
uint8_t sst_colour(int32_t i) {
  const int32_t k = i % 4;
  return k == 0 ? 7 : k == 1 ? 3 : 8;
}

// With create false the entry is only looked up, which lets the motion step stop drawing when the
// port is gone. Either way an entry without the port tag is refused.
DosBitmapEntry* sst_port_entry(DosEngine* e, bool create) {
  const uint16_t handle = e->space.state.port_bitmap;
  if (handle == 0) return nullptr;
  DosBitmapEntry* entry = create ? dos_bitmap_get(e, kDosBitmapKindBitmap, handle, 0, 1)
                                 : dos_bitmap_find(e, kDosBitmapKindBitmap, handle, 0);
  return dos_space_bitmap_tag(e, entry) == kDosSpacePortTag ? entry : nullptr;
}

// All or nothing: a short read returns false and leaves out untouched.
bool sst_read_words(DosEngine* e, uint32_t address, int16_t* out) {
  uint8_t b[2 * kDosSpaceStars]{};
  if (e->space.source.read == nullptr || e->space.source.read(address, b, sizeof b) != sizeof b) return false;
  for (int32_t i = 0; i < kDosSpaceStars; ++i) out[i] = static_cast<int16_t>(b[2 * i] | b[2 * i + 1] << 8);
  return true;
}

// Star positions are kept in bytes, so anything outside 0-255 is pinned to the nearest end.
uint8_t sst_clamp(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void dos_space_port_plot(DosEngine* e, DosPort* port, int32_t x, int32_t y, int32_t colour) {
  if (port == nullptr || port->surface == nullptr) return;
  if (port->scale != 2) {
    dos_plot(e, port, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(colour & 0xFF));
    return;
  }
  DosSurface* s = port->surface;
  // A star is the top-left surface pixel of its DOS pixel: (100, 50) is plotted at (200, 100). The
  // pixel array is written directly, hence the bounds test that follows.
  const int32_t px = port->origin_x + 2 * x, py = port->origin_y + 2 * y;
  if (px < 0 || py < 0 || px >= s->width || py >= s->height) return;
  s->pixels[py * s->pitch + px] = static_cast<uint8_t>(colour);
  dos_surface_dirty(s, px, py, px + 1, py + 1);
}

// The 1 returned for a missing surface or a place outside it counts as occupied to the callers,
// which draw a star only on 0.
int32_t dos_space_port_pixel(const DosPort* port, int32_t x, int32_t y) {
  if (port == nullptr || port->surface == nullptr) return 1;
  if (port->scale != 2) return dos_port_get_pixel(port, x, y);
  const DosSurface* s = port->surface;
  const int32_t px = port->origin_x + 2 * x, py = port->origin_y + 2 * y;
  if (px < 0 || py < 0 || px >= s->width || py >= s->height) return 1;
  return s->pixels[py * s->pitch + px];
}

// Carries one DOS pixel from the port to the window, then from the window to the front screen, so
// the order matters. A null window makes the call do nothing.
void dos_space_copy_pixel(DosEngine* e, DosBitmapEntry* port_bitmap, DosBitmapEntry* window_bitmap, int32_t x,
                          int32_t y) {
  if (window_bitmap == nullptr || window_bitmap->surface == nullptr || port_bitmap == nullptr ||
      port_bitmap->surface == nullptr || x < 0 || y < 0)
    return;
  dos_surface_copy_rect(window_bitmap->surface, x, y, port_bitmap->surface, x, y, x + 1, y + 1);
  if (!e->space.state.showing) return;
  DosScreen* front = dos_front_screen(e);
  if (front == nullptr || window_bitmap->surface == &front->pages[0]) return;
  dos_surface_copy_rect(&front->pages[0], x, y, window_bitmap->surface, x, y, x + 1, y + 1);
  dos_mark_screen_dirty(e);
}

// Puts the replica's stars back on the game's positions. The state's star fields record what now
// stands in the port, to be erased next time, while e->space.stars is what the motion continues
// from.
void dos_space_draw_stars(DosEngine* e) {
  DosSpaceState& s = e->space.state;
  DosBitmapEntry* entry = sst_port_entry(e, true);
  if (entry == nullptr || entry->surface == nullptr) return;
  int16_t gx[kDosSpaceStars]{}, gy[kDosSpaceStars]{};
  // Both arrays are read before any pixel changes, so a failed read leaves the star field as it
  // was.
  if (!sst_read_words(e, gg::g_starX.base(), gx) || !sst_read_words(e, gg::g_starY.base(), gy)) return;
  DosPort port{};
  dos_bitmap_port(&port, entry);
  const int32_t g = dos_surface_scale(entry->surface);
  const int32_t w = entry->surface->width / g, h = entry->surface->height / g;
  DosSpaceStars& m = e->space.stars;
  for (int32_t i = 0; i < kDosSpaceStars; ++i) {
    if (s.star_drawn[i]) {
      dos_space_port_plot(e, &port, s.star_x[i], s.star_y[i], 0);
      s.star_drawn[i] = 0;
    }
    const int32_t sx = dos_coord_to_dos(1, gx[i]), sy = dos_coord_to_dos(1, gy[i]);
    // The stored position is clamped, but the tests below use the real one: a star at column 300
    // is kept as 255 and not drawn.
    m.x[i] = sst_clamp(sx);
    m.y[i] = sst_clamp(sy);
    m.visible[i] = 0;
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
    if (dos_space_port_pixel(&port, sx, sy) != 0) continue;
    dos_space_port_plot(e, &port, sx, sy, sst_colour(i));
    s.star_drawn[i] = 1;
    s.star_x[i] = static_cast<int16_t>(sx);
    s.star_y[i] = static_cast<int16_t>(sy);
    m.visible[i] = 1;
  }
}

void dos_space_start_stars(DosEngine* e, const CallEvent* ev) {
  DosSpaceModule& m = e->space;
  const DosSpaceState& s = m.state;
  if (s.mode == 0 || sst_port_entry(e, false) == nullptr) return;
  uint8_t b[2]{};
  if (m.source.read == nullptr || m.source.read(gg::g_spaceshipFlags.base(), b, 2) != 2) return;
  const uint16_t flags = static_cast<uint16_t>(b[0] | b[1] << 8);
  // The flags hold one bit per nation, so nation 3 is launched when bit 3 (0x0008) is set. The
  // limit of 15 keeps the shift within the 16 bits read.
  const bool launched = s.nation <= 15 && (flags >> s.nation & 1) != 0;
  // With a negative mode the stars move only while the ship is not launched; mode 0 never starts
  // them.
  if (s.mode < 0 && launched) return;
  m.star_wait = launched ? 2 : 4;
  dos_seed_random(e, &m.star_random, "space_stars",
                  static_cast<int32_t>(dos_named_counter_next(e, "space_stars")));
  dos_seq_start(&m.star_player, kSstSequence, ev->virtual_us);
  dos_seq_notify(m.observer, m.observer_data, "space_stars", "O18:0AF3", ev->virtual_us, m.star_wait);
}

int32_t dos_space_stars_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = static_cast<DosEngine*>(p->data);
  DosSpaceModule& m = e->space;
  DosSpaceState& s = m.state;
  // The first step only waits, so the first motion comes star_wait frames after the start.
  if (p->step_number != 0) {
    DosBitmapEntry* entry = sst_port_entry(e, false);
    // While the screen is hidden or the port is missing the motion pauses, but the player keeps
    // waiting and resumes later.
    if (entry != nullptr && entry->surface != nullptr && s.showing) {
      DosBitmapEntry* win = dos_bitmap_find(e, kDosBitmapKindWindow, s.window, 0);
      if (dos_space_bitmap_tag(e, win) != kDosSpaceWindowTag) win = nullptr;
      uint8_t old_x[kDosSpaceStars], old_y[kDosSpaceStars];
      // The move overwrites the positions, so the old ones are saved: both the erased and the new
      // pixel must be copied out, and only after all stars have moved.
      for (int32_t i = 0; i < kDosSpaceStars; ++i) old_x[i] = m.stars.x[i], old_y[i] = m.stars.y[i];
      DosPort port{};
      dos_bitmap_port(&port, entry);
      dos_space_move_stars(e, &m.stars, &port, &m.star_random);
      for (int32_t i = 0; i < kDosSpaceStars; ++i) {
        dos_space_copy_pixel(e, entry, win, old_x[i], old_y[i]);
        dos_space_copy_pixel(e, entry, win, m.stars.x[i], m.stars.y[i]);
        // Kept in step with the motion, so that dos_space_draw_stars erases the stars where they
        // now are.
        s.star_drawn[i] = m.stars.visible[i];
        s.star_x[i] = m.stars.x[i];
        s.star_y[i] = m.stars.y[i];
      }
    }
  }
  p->step_number = 1;
  dos_seq_wait(p, m.star_wait, "O18:0B18");
  return 1;
}

void dos_space_move_stars(DosEngine* e, DosSpaceStars* st, DosPort* port, uint32_t* random) {
  for (int32_t i = 0; i < kDosSpaceStars; ++i) {
    // A hidden star has no pixel of its own; erasing there would punch a hole in the part covering
    // it.
    if (st->visible[i]) dos_space_port_plot(e, port, st->x[i], st->y[i], 0);
    const int32_t k = i % 4;
    // Over two steps a star moves 4, 2 or 1 pixels by its class, the slowest only on odd frames.
    if (k == 0)
      st->x[i] = static_cast<uint8_t>(st->x[i] + 2);
    else if (k == 1 || (st->frame & 1) != 0)
      st->x[i] = static_cast<uint8_t>(st->x[i] + 1);
    // A star past column 239 comes back at column 1 on a new row, where a draw of 0 gives row 8
    // and 191 gives row 199. One loaded at 254 or 255 may instead wrap to the left edge and keep
    // its row.
    if (st->x[i] >= 240) {
      st->x[i] = 1;
      st->y[i] = static_cast<uint8_t>(dos_random(e, random, 192) + 8);
      st->visible[i] = 0;
    }
    // A star behind a part keeps moving unseen and shows again once it reaches colour 0.
    if (dos_space_port_pixel(port, st->x[i], st->y[i]) == 0) {
      st->visible[i] = 1;
      dos_space_port_plot(e, port, st->x[i], st->y[i], sst_colour(i));
    } else {
      st->visible[i] = 0;
    }
  }
  st->frame = static_cast<uint16_t>(st->frame + 1);
}
