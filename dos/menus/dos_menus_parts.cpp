// The menu bar and boxes' parts of the engine's entries (reset, window events, game calls and the
// invalidate) and ops slots 10 to 20; the replica dialogs' parts are dos_rdlg.cpp's.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_palette.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_menu_stats.h"
#include "dos/menus/dos_rdlg.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/probe.h"

namespace {

// Copies a statistics line into the caller's buffer as far as it fits; the line's length.
int32_t parts_copy_line(const char* line, char* out, int32_t capacity) {
  const int32_t n = static_cast<int32_t>(std::strlen(line));
  if (out != nullptr && capacity > 0) {
    const int32_t k = n < capacity - 1 ? n : capacity - 1;
    std::memcpy(out, line, static_cast<size_t>(k));
    out[k] = 0;
  }
  return n;
}

// A box's rectangle on its layer: DOS pixels on layer 1, host pixels (twice its DOS size) on 2.
Rect parts_box_rect(const DosBoxRecord& b) {
  const int32_t scale = dos_surface_scale(&b.surface);
  const int32_t w = b.surface.width / scale, h = b.surface.height / scale;
  if (b.layer == 2) return Rect{b.host_x, b.host_y, b.host_x + 2 * w, b.host_y + 2 * h};
  return Rect{b.x, b.y, b.x + w, b.y + h};
}

bool parts_menu_cover_open(const DosEngine* e, int32_t level) {
  for (const DosCover& c : e->covers.slots)
    if (c.in_use && !c.closing && c.menu && c.key == level) return true;
  return false;
}

}  // namespace

void dos_preskin_reset(DosEngine* e) {
  dos_boxes_reset(e);
  dos_preskin_bar_remove(e);
  e->bar = DosBarState{};
  e->boxes.stats.log_last[0] = e->boxes.stats.log_last[1] = -1;
  dos_cover_reset(e);
  dos_descriptions_reset(e);
}

void dos_preskin_message(DosEngine* e, const WindowEvent* event) {
  e->bar.last_event_time = event->virtual_us;
  if (event->kind == kWinEvShown && e->bar.hold_state != 0) dos_preskin_hold_end(e);
  if (event->kind >= kWinEvMenuTracking && event->kind <= kWinEvPopupClosed) {
    dos_preskin_dropdown_sync(e, event->virtual_us);
    dos_preskin_bar_sync(e);
  }
  dos_descriptions_message(e, event);
}

void dos_preskin_call(DosEngine* e, const CallEvent* event) {
  e->bar.last_event_time = event->virtual_us;
  dos_descriptions_call(e, event);
}

// The core may have drawn over the bar, closed a popup or moved a window since the last event; a
// held drop-down has its second to run out in; a closing cover goes once no core window is over it.
void dos_preskin_invalidate(DosEngine* e) {
  if (e->bar.hold_state != 0) dos_preskin_dropdown_sync(e, e->bar.last_event_time);
  dos_preskin_bar_sync(e);
  dos_preskin_follow_anchors(e);
  dos_stats_log_focus(e);
  dos_box_set_palette(e, core_screen_palette());
  DosCoverState& covers = e->covers;
  bool freed = false;
  for (DosCover& c : covers.slots) {
    if (!c.in_use || !c.closing) continue;
    const Rect16 r{c.left, c.top, c.right, c.bottom};
    if (core_rect_covered(&r)) {
      ++covers.kept;
      continue;
    }
    ++covers.released;
    c = DosCover{};
    freed = true;
  }
  if (freed) {
    dos_cover_send(e);
    dos_cover_keep_rects(e);
  }
}

void dos_preskin_set_client_anchor(DosEngine* e, int32_t flag) {
  e->boxes.client_anchor = flag ? 1 : 0;
}

int32_t dos_preskin_has_box(DosEngine* e, uint16_t window) { return dos_preskin_box_by_key(e, window) >= 0 ? 1 : 0; }

int32_t dos_preskin_stats(DosEngine* e, char* out, int32_t capacity) {
  return parts_copy_line(dos_preskin_stats_line(e), out, capacity);
}
int32_t dos_preskin_stats2(DosEngine* e, char* out, int32_t capacity) {
  return parts_copy_line(dos_preskin_stats_line2(e), out, capacity);
}

int32_t dos_preskin_boxes(DosEngine* e, Rect* out, int32_t capacity) {
  return dos_preskin_boxes_flags(e, out, nullptr, capacity);
}

int32_t dos_preskin_boxes_flags(DosEngine* e, Rect* out, uint8_t* flags, int32_t capacity) {
  constexpr uint8_t kDropDownKind = 4;
  int32_t n = 0;
  for (const DosBoxRecord& b : e->boxes.records) {
    if (n >= capacity) return n;
    if (!b.in_use || b.layer != 2 || b.surface.pixels == nullptr) continue;
    out[n] = parts_box_rect(b);
    if (flags != nullptr) flags[n] = b.content.kind == kDropDownKind ? 1 : 0;
    ++n;
  }
  const DosBarState& bar = e->bar;
  if (n < capacity && bar.shown && bar.count > 0) {
    out[n] = Rect{bar.left, bar.top, bar.right, bar.bottom};
    if (flags != nullptr) flags[n] = 0;
    ++n;
  }
  const int32_t replicas = dos_rdlg_box_rects(e, out + n, capacity - n);
  for (int32_t i = 0; flags != nullptr && i < replicas; ++i) flags[n + i] = 0;
  return n + replicas;
}

const W16Rect* dos_preskin_bar(DosEngine* e) {
  const DosBarState& bar = e->bar;
  if (!bar.shown) return nullptr;
  e->boxes.stats.bar_rect = W16Rect{bar.left, bar.top, bar.right, bar.bottom};
  return &e->boxes.stats.bar_rect;
}

int32_t dos_preskin_bar_pixel(DosEngine* e, int32_t x, int32_t y, uint32_t* colour) {
  const DosBarState& bar = e->bar;
  const DosScreen* back = dos_back_screen(e);
  const DosSurface& s = bar.surface;
  if (!bar.shown || back == nullptr || colour == nullptr || s.pixels == nullptr) return 0;
  // Toward zero, as the DOS program divides.
  const int32_t row = (y - bar.top) / 2, column = (x - bar.left) / 2;
  if (row < 0 || column < 0 || row >= s.height) return 0;
  const uint8_t index = column < s.width ? s.pixels[static_cast<size_t>(row) * static_cast<size_t>(s.pitch) + column] : 0;
  DosPreskinStats& stats = e->boxes.stats;
  if (!stats.bar_rgb_valid || stats.bar_rgb_changes != back->palette.changes) {
    dos_palette_to_rgb8(&back->palette, stats.bar_rgb);
    stats.bar_rgb_changes = back->palette.changes;
    stats.bar_rgb_valid = 1;
  }
  const uint8_t* c = stats.bar_rgb + 3 * index;
  *colour = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
  return 1;
}

int32_t dos_preskin_held_windows(DosEngine* e, uint16_t* out, int32_t capacity) {
  int32_t n = 0;
  for (const DosCover& c : e->covers.slots) {
    if (n >= capacity) break;
    if (c.in_use && !c.closing && !c.menu && c.key != 0) out[n++] = c.key;
  }
  return n;
}

int32_t dos_preskin_box_for(DosEngine* e, int32_t level) { return parts_menu_cover_open(e, level) ? 1 : 0; }

int32_t dos_preskin_dropdowns(DosEngine* e, Rect* out, int32_t capacity) {
  W16MenuState state;
  std::memset(&state, 0, sizeof state);
  if (core_menu_state(&state) != 1) return 0;
  int32_t n = 0;
  for (int32_t level = 1; level <= state.open_count && level < kW16MenuLevels && level <= kDosDropDownLevels;
       ++level) {
    if (capacity - n < 3) break;
    if (parts_menu_cover_open(e, level)) continue;
    const W16Rect& r = state.levels[level].level_rect;
    out[n++] = Rect{r.left, r.top, r.right, r.bottom};
    out[n++] = Rect{r.right, r.top + 2, r.right + 2, r.bottom + 2};
    out[n++] = Rect{r.left + 2, r.bottom, r.right, r.bottom + 2};
  }
  return n;
}

int32_t dos_preskin_box_count(DosEngine* e) {
  int32_t n = 0;
  for (const DosBoxRecord& b : e->boxes.records) n += b.in_use && b.surface.pixels != nullptr ? 1 : 0;
  return n;
}

int32_t dos_preskin_box_rects(DosEngine* e, int32_t layer, Rect* out, int32_t capacity) {
  int32_t n = 0;
  for (const DosBoxRecord& b : e->boxes.records) {
    if (n >= capacity) break;
    if (b.in_use && b.surface.pixels != nullptr && b.layer == layer) out[n++] = parts_box_rect(b);
  }
  return n;
}


