// The windows presentation's click regions: the open popup menu levels and the visible parts of
// the top-level windows' menu bars, rebuilt from w16's snapshots while the host asks about points.
#include <algorithm>

#include "host/host_api.h"
#include "present/core_snapshot.h"
#include "present/pres_overlays.h"

// Holds a bounded list of rectangles that pres_click_region_hit tests without asking the core.
// Refreshing does nothing until pres_click_regions_mark_in_use has run, or while from_outside is
// set. A rebuilt list replaces the old one only if it differs, and then raises the controller's
// layout_generation so that its readers can notice.
PresClickRegions pres_click_regions{};

namespace {

constexpr uint64_t kClickRefreshUs = 8000;
constexpr int32_t kClickMenuLevelsMax = 7;

Rect click_rect(const W16Rect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

void click_add(Rect* list, int32_t* n, const Rect& r) {
  if (host_rect_empty(&r) || *n >= kPresClickRegionsMax) return;
  list[(*n)++] = r;
}

int32_t click_build(Rect* list) {
  int32_t n = 0;
  if (!pres_shows_game_windows()) return 0;
  W16MenuState menus{};
  if (core_menu_state(&menus)) {
    const int32_t levels = std::min<int32_t>(menus.open_count, kClickMenuLevelsMax);
    // Levels count from 1; entry 0 is not used.
    for (int32_t level = 1; level <= levels; ++level) click_add(list, &n, click_rect(menus.levels[level].level_rect));
  }
  static W16Region region;
  for (uint16_t w = core_first_child(core_desktop_window()); w != 0 && n < kPresClickRegionsMax;
       w = core_next_sibling(w)) {
    W16WindowInfo info{};
    if (!core_window_info(w, &info) || !info.visible) continue;
    uint16_t menu = 0;
    Rect16 bar{};
    Rect16 items[kCoreMenuBarRects];
    if (core_menu_bar_items(w, &menu, &bar, items, kCoreMenuBarRects) <= 0) continue;
    if (core_client_region(w, &region) != 0) continue;
    const Rect b = click_rect(bar);
    for (int32_t i = 0; i < region.count; ++i) {
      const Rect v = click_rect(region.rects[i]);
      // Keeps the part of the bar inside one visible rectangle: bar (0,20)-(300,40) and visible
      // (100,0)-(640,480) give (100,20)-(300,40). If they do not meet, the result is empty and
      // click_add drops it.
      click_add(list, &n, Rect{std::max(v.x0, b.x0), std::max(v.y0, b.y0), std::min(v.x1, b.x1), std::min(v.y1, b.y1)});
    }
  }
  return n;
}

}  // namespace

void pres_click_regions_refresh(int32_t limited) {
  PresClickRegions& r = pres_click_regions;
  if (!r.in_use || r.from_outside) return;
  const uint64_t now = host_clock_us();
  // A last_us of 0 means never built or reset, which bypasses the 8 ms limit; a clock reading of 0
  // is therefore stored as 1.
  if (limited && r.last_us != 0 && now - r.last_us < kClickRefreshUs) return;
  r.last_us = now == 0 ? 1 : now;
  Rect list[kPresClickRegionsMax];
  const int32_t n = click_build(list);
  bool same = n == r.count;
  for (int32_t i = 0; same && i < n; ++i) {
    same = list[i].x0 == r.rects[i].x0 && list[i].y0 == r.rects[i].y0 && list[i].x1 == r.rects[i].x1 &&
           list[i].y1 == r.rects[i].y1;
  }
  if (same) return;
  std::copy(list, list + n, r.rects);
  r.count = n;
  ++pres_ctl.layout_generation;
}

void pres_click_regions_refresh_reset() { pres_click_regions.last_us = 0; }

void pres_click_regions_clear() {
  PresClickRegions& r = pres_click_regions;
  r.count = 0;
  r.from_outside = 0;
  r.in_use = 0;
  r.last_us = 0;
}

int32_t pres_click_region_hit(int32_t x, int32_t y) {
  const PresClickRegions& r = pres_click_regions;
  for (int32_t i = 0; i < r.count; ++i) {
    const Rect& q = r.rects[i];
    // Right and bottom edges are outside, so touching rectangles share no point.
    if (x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1) return 1;
  }
  return 0;
}

void pres_click_regions_mark_in_use() { pres_click_regions.in_use = 1; }
