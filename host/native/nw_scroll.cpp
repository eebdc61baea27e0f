// The native scroll bars of the host window. The OS's own scroll loop never runs: a press is
// turned into w16 scroll codes at once, repeated by host timer 20055 (400 ms, then every 100 ms)
// while the pointer stays in the pressed zone, and a thumb drag reports each new position once.
#include "host/native/nw_scroll.h"

#include "host/native/nw_caption.h"
#include "host/native/nw_geometry.h"
#include "host/native/nw_os.h"
#include "host/native/nw_table.h"
#include "present/present_routines.h"

namespace {

constexpr uint32_t kWmMouseMove = 0x0200, kWmLButtonUp = 0x0202;
constexpr uint32_t kSifPos = 0x0004, kSifAllNoScroll = 0x0017 | 0x0008;
constexpr int32_t kThumb = 5, kSbThumbPosition = 4, kSbEndScroll = 8;
constexpr uint32_t kUnusable = 0x18001;  // invisible, off-screen or unavailable

NwOsOps& scroll_os() { return nw_os_ops; }
NwScrollState g_s{0, {}, 0, 0, 0, 0, 0, 0, -1, {}};

void send(int32_t bar, int32_t code, int32_t position) { present_routines.w16_scroll_repeat(bar, code, position); }

bool same(const NwScrollRecord& a, const NwScrollRecord& b) {
  return a.present == b.present && a.min == b.min && a.max == b.max && a.pos == b.pos && a.page == b.page;
}

// The pointer's offset along the bar and the bar's length: false when the bar is not usable.
bool bar_offset(int32_t bar, int32_t x, int32_t y, NwScrollBarInfo* info, int32_t* d, int32_t* length) {
  if (!scroll_os().scroll_info(bar, info) || (info->state & kUnusable) != 0) return false;
  *d = bar == 0 ? x - info->bar.x0 : y - info->bar.y0;
  *length = bar == 0 ? info->bar.x1 - info->bar.x0 : info->bar.y1 - info->bar.y0;
  return true;
}

void release_host_capture() {
  void* host = scroll_os().host_window();
  if (host == nullptr || !scroll_os().has_capture(host)) return;
  g_s.releasing = 1;
  scroll_os().release_capture();
  g_s.releasing = 0;
}

void end_press() {
  scroll_os().host_kill_timer(kNwScrollTimer);
  g_s.pressed = 0;
  release_host_capture();
}

void release() {
  const int32_t bar = g_s.bar, zone = g_s.zone;
  const int16_t pos = g_s.thumb_pos;
  g_s.pressed = 0;
  scroll_os().host_kill_timer(kNwScrollTimer);
  release_host_capture();
  if (zone == kThumb) {
    send(bar, kSbThumbPosition, pos);
    g_s.bars[bar].pos = -32768;  // the next synchronisation applies w16's position again
  }
  send(bar, kSbEndScroll, 0);
}

int32_t client_w, client_h;

// A window edge past the work area's far edge moves back by the overshoot, as far as there is room.
void pull_back(int32_t* lo, int32_t* hi, int32_t work_lo, int32_t work_hi) {
  if (*hi <= work_hi) return;
  const int32_t over = *hi - work_hi, room = *lo - work_lo;
  const int32_t m = over < room ? over : room;
  if (m <= 0) return;
  *lo -= m;
  *hi -= m;
}

}  // namespace

NwScrollState& nw_scroll_state() { return g_s; }
void nw_scroll_reset() { g_s = NwScrollState{0, {}, 0, 0, 0, 0, 0, 0, -1, {}}; }

void nw_scroll_set(int32_t bar, const NwScrollRecord& r, int32_t position_only) {
  int32_t min = 0, max = 0, page = 0, pos = 0;
  if (r.present && r.min < r.max) {
    page = r.page > 0 ? r.page : 1;
    min = r.min;
    max = r.max + page - 1;
    pos = r.pos;
  }
  scroll_os().scroll_set(bar, position_only ? kSifPos : kSifAllNoScroll, min, max, page, pos);
}

void nw_scroll_sync() {
  void* host = scroll_os().host_window();
  if (host == nullptr) return;
  const int32_t show = nw_windows_active();
  if (nw_appearance_mode() != nw_theme_mode_applied()) nw_theme_changed();
  if (show != g_s.bars_shown) {
    g_s.bars_shown = show;
    nw_scroll_theme();
    g_s.bars[0] = g_s.bars[1] = NwScrollRecord{};
    if (!show) {
      end_press();
      scroll_os().scroll_show(0);
      nw_shrink_host(&g_s.growth);
      return;
    }
    for (int32_t b = 0; b < 2; ++b) {
      nw_scroll_set(b, g_s.bars[b], 0);
      g_s.bars[b].min = -1;
    }
    scroll_os().client_size(host, &client_w, &client_h);
    scroll_os().scroll_show(1);
    nw_grow_host(&g_s.growth, client_w, client_h);
  }
  if (!g_s.bars_shown) return;
  for (int32_t b = 0; b < 2; ++b) {
    int32_t min, max, pos, page;
    NwScrollRecord r{};
    r.present = present_routines.w16_scroll_track_info(b, &min, &max, &pos, &page) ? 1 : 0;
    r.min = static_cast<int16_t>(min);
    r.max = static_cast<int16_t>(max);
    r.pos = static_cast<int16_t>(pos);
    r.page = static_cast<int16_t>(page);
    NwScrollRecord& have = g_s.bars[b];
    if (same(r, have)) continue;
    if (g_s.pressed && g_s.bar == b && g_s.zone == kThumb && r.present == have.present && r.min == have.min &&
        r.max == have.max && r.page == have.page) {
      continue;  // the dragged thumb stays where the player holds it
    }
    have = r;
    nw_scroll_set(b, have, 0);
  }
}

int32_t nw_scroll_press(int32_t bar, int32_t x, int32_t y) {
  if (!g_s.bars_shown) return 0;
  if (g_s.pressed) return 1;
  const NwScrollRecord& r = g_s.bars[bar];
  if (!r.present || r.min >= r.max) return 1;
  NwScrollBarInfo info;
  int32_t d, length;
  if (!bar_offset(bar, x, y, &info, &d, &length)) return 1;
  const int32_t zone = nw_geom_zone(d, length, info.arrow, info.thumb_top, info.thumb_bottom);
  if (zone < 0) return 1;
  g_s.pressed = 1;
  g_s.bar = bar;
  g_s.zone = zone;
  g_s.thumb_offset = d - info.thumb_top;
  g_s.thumb_pos = r.pos;
  scroll_os().set_capture(scroll_os().host_window());
  if (zone != kThumb) {
    send(bar, zone, 0);
    scroll_os().host_timer(kNwScrollTimer, 400);
  }
  return 1;
}

void nw_scroll_timer() {
  if (!g_s.pressed || g_s.zone == kThumb) {
    scroll_os().host_kill_timer(kNwScrollTimer);
    return;
  }
  int32_t x, y, d, length;
  NwScrollBarInfo info;
  if (scroll_os().cursor_pos(&x, &y) && bar_offset(g_s.bar, x, y, &info, &d, &length) &&
      nw_geom_zone(d, length, info.arrow, info.thumb_top, info.thumb_bottom) == g_s.zone) {
    send(g_s.bar, g_s.zone, 0);
  }
  scroll_os().host_timer(kNwScrollTimer, 100);
}

int32_t nw_scroll_mouse(uint32_t message) {
  if (!g_s.pressed) return 0;
  if (message == kWmMouseMove && g_s.zone == kThumb) {
    int32_t x, y, d, length;
    NwScrollBarInfo info;
    if (!scroll_os().cursor_pos(&x, &y) || !bar_offset(g_s.bar, x, y, &info, &d, &length)) return 1;
    NwScrollRecord& r = g_s.bars[g_s.bar];
    const int32_t pos = nw_geom_thumb_position(d - g_s.thumb_offset, length, info.arrow,
                                               info.thumb_bottom - info.thumb_top, r.min, r.max);
    if (pos != g_s.thumb_pos) {
      g_s.thumb_pos = static_cast<int16_t>(pos);
      r.pos = g_s.thumb_pos;
      nw_scroll_set(g_s.bar, r, 1);
      send(g_s.bar, kThumb, pos);
    }
  } else if (message == kWmLButtonUp) {
    release();
  }
  return 1;
}

void nw_scroll_capture_lost() {
  if (!g_s.releasing && g_s.pressed) release();
}

void nw_scroll_theme() {
  const int32_t mode = nw_appearance_mode();
  const int32_t wanted = g_s.bars_shown ? (mode != 0 ? 1 : 0) : -1;
  if (wanted == g_s.theme) return;
  const bool only_record = wanted < 0 && g_s.theme < 0;
  g_s.theme = wanted;
  if (only_record) return;
  nw_theme_hold(1);
  scroll_os().scroll_theme(wanted == 1 ? 1 : 0);
  nw_theme_hold(0);
}

void nw_scroll_theme_again() {
  if (!g_s.bars_shown) return;
  g_s.theme = -2;
  nw_scroll_theme();
}

void nw_resize_host(int32_t dx, int32_t dy) {
  void* host = scroll_os().host_window();
  if (host == nullptr) return;
  Rect r;
  scroll_os().window_rect(host, &r);
  r.x1 += dx;
  r.y1 += dy;
  Rect work;
  if ((dx > 0 || dy > 0) && scroll_os().host_work_area(&work)) {
    pull_back(&r.x0, &r.x1, work.x0, work.x1);
    pull_back(&r.y0, &r.y1, work.y0, work.y1);
  }
  scroll_os().host_place(&r);
}

void nw_grow_host(NwGrowth* g, int32_t cw, int32_t ch) {
  *g = NwGrowth{};
  void* host = scroll_os().host_window();
  if (host == nullptr || scroll_os().host_state() != 0) return;
  int32_t w, h;
  scroll_os().client_size(host, &w, &h);
  if (w == cw && h == ch) return;
  Rect before, after;
  scroll_os().window_rect(host, &before);
  nw_resize_host(cw - w, ch - h);
  scroll_os().window_rect(host, &after);
  g->grown = 1;
  g->dx = (after.x1 - after.x0) - (before.x1 - before.x0);
  g->dy = (after.y1 - after.y0) - (before.y1 - before.y0);
}

void nw_shrink_host(NwGrowth* g) {
  if (!g->grown) return;
  g->grown = 0;
  if (g->dx == 0 && g->dy == 0) return;
  const int32_t state = scroll_os().host_state();
  if (state == 3) {
    scroll_os().host_shrink_normal(g->dx, g->dy, 1);
  } else if (state == 1 || state == 2) {
    scroll_os().host_shrink_normal(g->dx, g->dy, 0);
  } else {
    nw_resize_host(-g->dx, -g->dy);
  }
  g->dx = g->dy = 0;
}
