// The cover slots, the cover surface and its overlay, and the keep rectangles of closing covers.
#include "dos/menus/dos_covers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dos/core/dos_engine.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_snapshot.h"

namespace {

// Keeps copies of screen pixels in one screen-sized surface and shows them through a single
// overlay item. A cover request sets the palette, then dos_box_draw claims a slot, fills the
// pixels and has dos_cover_send pass the new rectangle list to the overlay. A release only marks
// slots closing, which adds their rectangles to the keep rectangles; the slots stay in use, so
// their pixels stay listed and protected. The overlay item points into this state, so it has to be
// removed before the surface is freed.
constexpr int32_t kEventNoPixels = 9;
constexpr int32_t kEventFull = 21;
constexpr int32_t kDefaultW = 640, kDefaultH = 480;

bool inside(const DosCover& c, int32_t x, int32_t y) {
  return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

Rect rect_of(const DosCover& c) { return Rect{c.left, c.top, c.right, c.bottom}; }

}  // namespace

int32_t dos_box_draw(DosEngine* engine, int32_t menu, uint16_t key, int16_t sub_key, const int16_t rect[4],
                       const uint8_t* pixels, int32_t pitch, const int16_t source_rect[4], int32_t screen_w,
                       int32_t screen_h) {
  DosCoverState* s = &engine->covers;
  Rect r{rect[0], rect[1], rect[2], rect[3]};
  host_rect_clip(&r, screen_w, screen_h);
  if (host_rect_empty(&r)) return -1;
  // A new screen size drops every cover, open ones included. The palette survives, which matters
  // because the callers set it before drawing.
  if (s->surface.pixels && (s->surface.width != screen_w || s->surface.height != screen_h)) dos_cover_clear(engine);
  if (!s->surface.pixels) {
    dos_surface_alloc(&s->surface, screen_w, screen_h, 0);
    if (!s->surface.pixels) {
      dos_data_count(kEventNoPixels);
      ++s->refused;
      return -1;
    }
  }
  // Closing covers still hold their slots. The search comes before the pixel loop so that a
  // refusal leaves the surface untouched.
  int32_t slot = 0;
  while (slot < kDosCoverSlots && s->slots[slot].in_use) ++slot;
  if (slot == kDosCoverSlots) {
    ++s->refused;
    dos_data_count(kEventFull);
    return -1;
  }
  const Rect src{source_rect[0], source_rect[1], source_rect[2], source_rect[3]};
  // A row's pixels under older covers keep what those covers hold.
  std::vector<uint8_t> kept(static_cast<size_t>(r.x1 - r.x0));
  // Example: an older cover spans x 100 to 200 and the new one 150 to 250. r.x0 is 150, kept[0] to
  // kept[49] are set, and the row is written from x 200 on.
  for (int32_t y = r.y0; y < r.y1; ++y) {
    std::fill(kept.begin(), kept.end(), 0);
    for (const DosCover& c : s->slots) {
      if (!c.in_use || y < c.top || y >= c.bottom) continue;
      const int32_t a = std::max<int32_t>(c.left, r.x0), b = std::min<int32_t>(c.right, r.x1);
      if (a < b) std::fill(kept.begin() + (a - r.x0), kept.begin() + (b - r.x0), 1);
    }
    uint8_t* row = s->surface.pixels + static_cast<size_t>(y) * static_cast<size_t>(s->surface.pitch);
    const bool source_row = pixels && y >= src.y0 && y < src.y1;
    const uint8_t* from = source_row ? pixels + static_cast<size_t>(y - src.y0) * static_cast<size_t>(pitch) : nullptr;
    for (int32_t x = r.x0; x < r.x1; ++x) {
      if (kept[x - r.x0]) continue;
      // Source columns count from src.x0, not from the clipped edge: with src.x0 at -10, screen x
      // 0 takes from[10]. Pixels outside the source become 0, which also wipes what an earlier
      // cover left there.
      row[x] = from && x >= src.x0 && x < src.x1 ? from[x - src.x0] : 0;
    }
  }
  s->slots[slot] = DosCover{1, 0, static_cast<uint8_t>(menu != 0 ? 1 : 0), key, sub_key, static_cast<int16_t>(r.x0),
                            static_cast<int16_t>(r.y0), static_cast<int16_t>(r.x1), static_cast<int16_t>(r.y1)};
  dos_surface_dirty(&s->surface, r.x0, r.y0, r.x1, r.y1);
  ++s->drawn;
  dos_cover_send(engine);
  return 0;
}

int32_t dos_preskin_cover_menu(DosEngine* engine, int32_t level, uint16_t menu, const int16_t fallback[4]) {
  DosCoverState* s = &engine->covers;
  const int16_t sub_key = static_cast<int16_t>(menu);
  for (const DosCover& c : s->slots)
    if (c.in_use && !c.closing && c.menu && c.key == level && c.sub_key == sub_key) return 0;
  bool other = false;
  for (const DosCover& c : s->slots) other = other || (c.in_use && !c.closing && c.menu && c.key == level);
  // Sub-key 0 closes whatever popup this level covered. That slot stays taken, so the new cover
  // needs another one.
  if (other) dos_cover_release(engine, 1, static_cast<uint16_t>(level), 0);
  dos_box_set_palette(engine, core_screen_palette());
  int32_t w = kDefaultW, h = kDefaultH;
  core_screen(&w, &h);
  Rect16 saved{};
  const uint8_t* pixels = nullptr;
  if (core_menu_level_saved(level, &saved, &pixels) && pixels != nullptr) {
    const int16_t rect[4] = {saved.left, saved.top, saved.right, saved.bottom};
    return dos_box_draw(engine, 1, static_cast<uint16_t>(level), sub_key, rect, pixels, saved.right - saved.left,
                        rect, w, h);
  }
  // A popup at (100, 20, 180, 90) is covered as (100, 20, 182, 92).
  const int16_t rect[4] = {fallback[0], fallback[1], static_cast<int16_t>(fallback[2] + 2),
                           static_cast<int16_t>(fallback[3] + 2)};
  const int16_t none[4] = {0, 0, 0, 0};
  return dos_box_draw(engine, 1, static_cast<uint16_t>(level), sub_key, rect, nullptr, 0, none, w, h);
}

int32_t dos_preskin_cover_window(DosEngine* engine, const W16WindowInfo* window) {
  int32_t w = 0, h = 0;
  const uint8_t* screen = core_screen(&w, &h);
  if (screen == nullptr || w <= 0 || h <= 0) return -1;
  dos_box_set_palette(engine, core_screen_palette());
  const W16Rect& r = window->window_rect;
  const int16_t rect[4] = {r.left, r.top, r.right, r.bottom};
  // The source is the whole screen with its width as pitch, so each pixel is read from the place
  // where it will be shown.
  const int16_t whole[4] = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
  return dos_box_draw(engine, 0, window->hwnd, 0, rect, screen, w, whole, w, h);
}

void dos_box_set_palette(DosEngine* engine, const uint8_t palette[768]) {
  DosCoverState* s = &engine->covers;
  if (!palette || std::memcmp(palette, s->palette, sizeof s->palette) == 0) return;
  std::memcpy(s->palette, palette, sizeof s->palette);
  // The item holds only a pointer to s->palette, which stays the same when the colours change.
  // This count goes into the item too, so dos_cover_send sees a difference.
  ++s->palette_changes;
  dos_cover_send(engine);
}

void dos_cover_send(DosEngine* engine) {
  DosCoverState* s = &engine->covers;
  DosOverlayItem item;
  // Padding and unused rectangles must be zero as well, or the memcmp with the last sent item
  // could differ for equal contents.
  std::memset(&item, 0, sizeof item);
  for (const DosCover& c : s->slots)
    if (c.in_use && item.show_count < kDosShowRects) item.show_rects[item.show_count++] = rect_of(c);
  if (item.show_count == 0 || !s->surface.pixels) {
    if (s->sent_listed) dos_overlay_remove(engine, kDosCoverKey, 2);
    s->sent_listed = 0;
    std::memset(&s->sent, 0, sizeof s->sent);
    return;
  }
  item.key = kDosCoverKey;
  item.layer = 2;
  item.surface = &s->surface;
  item.scale = 1;
  item.opaque_zero = 1;
  item.visible = 1;
  item.own_palette = s->palette;
  item.own_palette_counter = static_cast<int32_t>(s->palette_changes);
  if (s->sent_listed && std::memcmp(&item, &s->sent, sizeof item) == 0) return;
  // Only an accepted item is remembered. After a failure the record is cleared, so the next send
  // tries again even with unchanged rectangles.
  if (dos_overlay_add_front(engine, &item) == 0) {
    std::memcpy(&s->sent, &item, sizeof item);
    s->sent_listed = 1;
  } else {
    std::memset(&s->sent, 0, sizeof s->sent);
    s->sent_listed = 0;
  }
}

void dos_cover_keep_rects(DosEngine* engine) {
  DosCoverState* s = &engine->covers;
  Rect rects[kDosCoverSlots];
  int32_t n = 0;
  for (const DosCover& c : s->slots)
    if (c.in_use && c.closing) rects[n++] = rect_of(c);
  dos_set_keep_rects(engine, rects, n);
  ++s->keep_generation;
}

// Covers already closing are skipped, so closes counts each one once. The overlay item needs no
// update, since closing slots stay in its list; the keep rectangles are rebuilt even when nothing
// matched.
void dos_cover_release(DosEngine* engine, int32_t menu, uint16_t key, int16_t sub_key) {
  DosCoverState* s = &engine->covers;
  for (DosCover& c : s->slots) {
    if (!c.in_use || c.closing || (c.menu != 0) != (menu != 0) || c.key != key) continue;
    if (sub_key != 0 && c.sub_key != sub_key) continue;
    c.closing = 1;
    ++s->closes;
  }
  dos_cover_keep_rects(engine);
}

void dos_cover_clear(DosEngine* engine) {
  DosCoverState* s = &engine->covers;
  std::memset(s->slots, 0, sizeof s->slots);
  // With no slot in use this takes the overlay off the list, which has to happen while the surface
  // still exists.
  dos_cover_send(engine);
  dos_cover_keep_rects(engine);
  dos_surface_free(&s->surface);
}

void dos_cover_reset(DosEngine* engine) {
  // The clear comes first because a fresh state would lose the surface's pointer and the note that
  // the overlay is listed.
  dos_cover_clear(engine);
  engine->covers = DosCoverState{};
}

int32_t dos_preskin_cover_rects(const DosEngine* engine, Rect* out, int32_t count, int32_t closing) {
  int32_t n = 0;
  for (const DosCover& c : engine->covers.slots) {
    if (n >= count) break;
    if (c.in_use && (closing < 0 || c.closing == closing)) out[n++] = rect_of(c);
  }
  return n;
}

uint32_t dos_preskin_keep_generation(const DosEngine* engine) { return engine->covers.keep_generation; }

void dos_cover_free_corner(const DosEngine* engine, int16_t* x, int16_t* y) {
  const DosCoverState* s = &engine->covers;
  const int32_t w = s->surface.pixels ? s->surface.width : kDefaultW;
  const int32_t h = s->surface.pixels ? s->surface.height : kDefaultH;
  // At 640 x 480 the order is (0, 479), (639, 479), (0, 0), (639, 0). Window covers and closing
  // covers do not block a corner.
  const int32_t corners[4][2] = {{0, h - 1}, {w - 1, h - 1}, {0, 0}, {w - 1, 0}};
  for (const auto& p : corners) {
    bool covered = s->bar_shown && p[0] >= s->bar.x0 && p[0] < s->bar.x1 && p[1] >= s->bar.y0 && p[1] < s->bar.y1;
    for (const DosCover& c : s->slots) covered = covered || (c.in_use && !c.closing && c.menu && inside(c, p[0], p[1]));
    if (!covered) {
      *x = static_cast<int16_t>(p[0]);
      *y = static_cast<int16_t>(p[1]);
      return;
    }
  }
  *x = 0;
  *y = static_cast<int16_t>(h - 1);
}
