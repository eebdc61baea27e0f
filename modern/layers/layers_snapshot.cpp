// The snapshot of the game's windows that the layout is made from, read only through the
// controller's read-only readers of w16 and of the game's memory; nothing here changes the game.
#include <algorithm>
#include <cstring>

#include "dos/dos_routines.h"
#include "modern/layers/layers.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"

namespace {

// A far address where the game keeps a window handle, and the class name that window must have
// before the handle is accepted.
struct SnapWindow {
  FarPtr port;
  const char* cls;
};
constexpr SnapWindow kSnapWindows[3] = {
    {0x12B00004u, "QOR"}, {0x12B0001Cu, "WdwSmMap"}, {0x12B00034u, "WdwStatus"}};
constexpr uint32_t kSnapMinimized = 0x20000000u;
constexpr FarPtr kSnapSkinColourIndex = 0x12D845FBu;  // element 13 of the UI colours
constexpr FarPtr kSnapPatternHandle = 0x142098C0u;    // word 9 of the whole-tile shapes
constexpr int32_t kSnapHeldMax = 12;
constexpr int32_t kSnapMenuLevelsHeld = 3;  // popup levels 1 to 3 of the menu state

Rect snap_rect(const W16Rect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// Compares without regard to ASCII case. Names of different length fail where one ends, since its
// zero differs from the other's letter.
bool snap_class_is(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// Gives minus one when more than kLayersRegionMax pieces remain. Stored as a region count, that
// reads as the whole rectangle in present_part_rects, so too complex a region shows too much
// instead of too little.
int32_t snap_region_clip(const W16Region& region, Rect limit, Rect* out) {
  static Rect rects[kW16RegionCapacity];
  const int32_t n = region.count < kW16RegionCapacity ? region.count : kW16RegionCapacity;
  for (int32_t i = 0; i < n; ++i) rects[i] = snap_rect(region.rects[i]);
  return compose_region_clip(rects, n, limit, out);
}

uint16_t snap_port_handle(int32_t i) { return core_read16(kSnapWindows[i].port); }

bool snap_is_game_window(uint16_t h, const uint16_t* game) { return h != 0 && (h == game[0] || h == game[1] || h == game[2]); }

bool snap_is_held(uint16_t h, const uint16_t* held, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (held[i] == h) return true;
  return false;
}

// The visible part of a window's whole area: in the dos kind with the held windows not covering.
int32_t snap_window_area(uint16_t h, int32_t kind, const uint16_t* held, int32_t nheld, W16Region* out) {
  return kind == 1 ? core_window_rects(h, held, nheld, out) : core_client_region(h, out);
}

// Fills one record, or leaves it all zero when the handle is null, unknown or of another class;
// callers test handle for zero.
void snap_window(LayersWindowRecord* rec, int32_t i, int32_t kind, const uint16_t* held, int32_t nheld) {
  std::memset(rec, 0, sizeof(*rec));
  const uint16_t h = snap_port_handle(i);
  if (h == 0) return;
  static W16WindowInfo info;
  if (!core_window_info(h, &info) || !snap_class_is(info.class_name, kSnapWindows[i].cls)) return;
  rec->handle = h;
  rec->shown = info.shown && !(info.style & kSnapMinimized) ? 1 : 0;
  rec->window = snap_rect(info.window_rect);
  rec->client = snap_rect(info.client_rect);
  static W16Region region;
  int32_t x = 0, y = 0;
  const int32_t rc = kind == 1 ? core_client_rects(h, held, nheld, &x, &y, &region) : core_window_region(h, &x, &y, &region);
  // A region that cannot be read counts as nothing visible, unlike the minus one that stands for
  // the whole client area.
  rec->region_count = rc == 0 ? snap_region_clip(region, rec->client, rec->region) : 0;
}

int32_t snap_held(int32_t kind, uint16_t* held) {
  if (kind != 1) return 0;
  const int32_t n = dos_routines.dos_preskin_held_windows(held, kSnapHeldMax);
  // A negative answer becomes none and a large one is cut to the array's size, so the count can be
  // used as a loop bound. Kinds other than dos hold no windows back.
  return n < 0 ? 0 : (n > kSnapHeldMax ? kSnapHeldMax : n);
}

// The union of the region's pieces. An L-shaped visible area gives the full box around it,
// including the covered corner.
Rect snap_bounds(const W16Region& region) {
  Rect b{};
  for (int32_t i = 0; i < region.count && i < kW16RegionCapacity; ++i) host_rect_union(&b, snap_rect(region.rects[i]));
  return b;
}

// The desktop's top-level windows above the game's, topmost first; their bounding boxes.
// The window's rectangle as the screen shows it: where the host draws a window's frame (a frameless
// window), only its content is w16's pixels.
Rect snap_shown_part(const W16WindowInfo& info, Rect r) {
  if (!info.frameless) return r;
  const Rect inner = snap_rect(info.content_rect);
  // If a window covers columns 10 to 110 and its content 14 to 106, only 14 to 106 remain; no
  // overlap gives an empty rectangle.
  const Rect shown{std::max(r.x0, inner.x0), std::max(r.y0, inner.y0), std::min(r.x1, inner.x1),
                   std::min(r.y1, inner.y1)};
  return host_rect_empty(&shown) ? Rect{} : shown;
}

// The result is topmost first, and callers walk it backwards to get the lowest first. With
// controller_list set, minimized windows are left out and frameless ones are cut to their content;
// the snapshot itself asks for neither.
int32_t snap_desktop_popups(int32_t kind, const uint16_t* game, const uint16_t* held, int32_t nheld,
                            bool controller_list, Rect* out) {
  int32_t n = 0;
  static W16WindowInfo info;
  static W16Region region;
  for (uint16_t h = core_first_child(core_desktop_window()); h != 0 && n < kLayersPopupMax; h = core_next_sibling(h)) {
    if (snap_is_game_window(h, game) || snap_is_held(h, held, nheld)) continue;
    if (!core_window_info(h, &info) || !info.shown) continue;
    if (controller_list && (info.style & kSnapMinimized)) continue;
    // A window that is fully covered has no visible pieces and gives no popup, even though it is
    // shown.
    if (snap_window_area(h, kind, held, nheld, &region) != 0 || region.count <= 0) continue;
    Rect b = snap_bounds(region);
    if (controller_list) b = snap_shown_part(info, b);
    if (host_rect_empty(&b)) continue;
    out[n++] = b;
  }
  return n;
}

// The open menu levels of a menu state that it holds: its drop-down and the save-under with the
// two-pixel shadow.
int32_t snap_menu_levels(const W16MenuState& state) {
  // Slot 0 is the bar; the tracker holds three popup levels, and the slots past them are zero,
  // not levels: reading them would add empty or stale drop-downs.
  const int32_t held = kSnapMenuLevelsHeld;
  return state.open_count < held ? state.open_count : held;
}

// The running menu loop's state; no levels (a zeroed record) when none runs.
const W16MenuState& snap_menu_state() {
  static W16MenuState state;
  // A failed read may leave the static record as it was, so it is zeroed and a closed menu cannot
  // linger from an earlier call.
  if (!core_menu_state(&state)) std::memset(&state, 0, sizeof(state));
  return state;
}

Rect snap_save_under(const W16Rect& level, int32_t w, int32_t h) {
  // A level ending at (100, 50) gives (102, 52) before it is clipped to the screen. A level fully
  // outside gives an empty rectangle.
  Rect r{level.left, level.top, level.right + 2, level.bottom + 2};
  host_rect_clip(&r, w, h);
  return host_rect_empty(&r) ? Rect{} : r;
}

// The caller must have checked popup_count against kLayersPopupMax. Any popup_menu, popup_box or
// popup_skin for the entry has to be set before this call, because the count moves on here.
void snap_append(GameWindowSnapshot* s, Rect visible, Rect whole) {
  s->popup_visible[s->popup_count] = visible;
  s->popup_window[s->popup_count] = whole;
  s->popup_count += 1;
}

}  // namespace

int32_t compose_region_clip(const Rect* region, int32_t count, Rect limit, Rect* out) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Rect r = layers_rect_and(region[i], limit);
    if (host_rect_empty(&r)) continue;
    // Only a piece that is not empty after clipping can overflow the list. By then out is full but
    // incomplete, so on minus one its contents must not be used.
    if (n == kLayersRegionMax) return -1;
    out[n++] = r;
  }
  return n;
}

// Reads the colour and pattern that present_skin paints with. The pattern's size is left alone on
// an early return, so the snapshot must have been zeroed before.
void compose_snapshot_colours(GameWindowSnapshot* snap) {
  snap->skinned = 1;
  // Light grey stands in until both the palette and the colour index have been read.
  snap->skin_colour = 0xC0C0C0u;
  const uint8_t* palette = core_screen_palette();
  int32_t ok = 0;
  const uint8_t index = core_read8(kSnapSkinColourIndex, &ok);
  // The palette has three bytes to an entry, red first: index 2 reads bytes 6, 7 and 8 and packs
  // them as 0xRRGGBB.
  if (ok && palette != nullptr)
    snap->skin_colour = (uint32_t{palette[index * 3]} << 16) | (uint32_t{palette[index * 3 + 1]} << 8) | palette[index * 3 + 2];
  const uint16_t handle = core_read16(kSnapPatternHandle, &ok);
  uint32_t address = 0, size = 0;
  // The block opens with a four-byte header, so one of three bytes or fewer has no size to read.
  if (!ok || handle == 0 || palette == nullptr || !core_global_info(handle, &address, &size) || size <= 3) return;
  static uint8_t block[4 + kLayersPatternMax * kLayersPatternMax];
  // Reads no more than the largest pattern the record can hold. The true block size is passed on
  // beside the count read, and compose_pattern_block checks the pattern against both.
  const uint32_t want = size < sizeof(block) ? size : static_cast<uint32_t>(sizeof(block));
  const uint32_t got = core_read_block(address, block, want);
  compose_pattern_block(block, got, size, palette, snap);
}

void compose_pattern_block(const uint8_t* bytes, uint32_t got, uint32_t block_size, const uint8_t* palette,
                           GameWindowSnapshot* snap) {
  if (got < 4) return;
  // Width and height are little-endian signed words: bytes 08 00 give 8, and FF FF gives -1, which
  // the range test refuses. An 8 by 8 pattern then needs 64 index bytes and the header, 68 in all.
  const int32_t w = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  const int32_t h = static_cast<int16_t>(bytes[2] | (bytes[3] << 8));
  snap->pattern_width = w;
  snap->pattern_height = h;
  // The block announces its own size: a pattern larger than the block, or than the record
  // holds, is no pattern.
  const bool fits = w > 0 && w <= kLayersPatternMax && h > 0 && h <= kLayersPatternMax &&
                    block_size >= static_cast<uint32_t>(w * h + 4) && got >= static_cast<uint32_t>(w * h + 4);
  if (!fits) {
    snap->pattern_width = 0;
    snap->pattern_height = 0;
    return;
  }
  for (int32_t i = 0; i < w * h; ++i) {
    // Pattern bytes are palette indices, turned into colours now; a later palette change needs a
    // new snapshot to show in the pattern.
    const uint8_t* e = palette + bytes[4 + i] * 3;
    snap->pattern[i] = (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | e[2];
  }
}

// Takes the full snapshot. Without a screen it stays zero, and without the map window it holds
// only the kind and the screen size, so a zero handle in windows[0] tells that there is nothing to
// lay out.
void compose_snapshot_windows(GameWindowSnapshot* snap, int32_t kind) {
  uint16_t held[kSnapHeldMax];
  const int32_t nheld = snap_held(kind, held);
  std::memset(snap, 0, sizeof(*snap));
  snap->dos = kind == 1 ? 1 : 0;
  snap->snes = kind == 4 ? 1 : 0;
  int32_t W = 0, H = 0;
  if (core_screen(&W, &H) == nullptr) return;
  snap->screen_width = W;
  snap->screen_height = H;
  snap_window(&snap->windows[0], 0, kind, held, nheld);
  if (snap->windows[0].handle == 0) return;
  snap_window(&snap->windows[1], 1, kind, held, nheld);
  snap_window(&snap->windows[2], 2, kind, held, nheld);
  // The dos and snes kinds keep skinned at zero, so present_skin is not called for them.
  if (!snap->dos && !snap->snes) compose_snapshot_colours(snap);

  const uint16_t map = snap->windows[0].handle;
  uint16_t menu = 0;
  Rect16 bar{};
  static Rect16 items[kCoreMenuBarRects];
  static W16Region region;
  if (core_menu_bar_items(map, &menu, &bar, items, kCoreMenuBarRects) > 0) {
    Rect b = snap_rect(bar);
    host_rect_clip(&b, W, H);
    snap->menu_bar = host_rect_empty(&b) ? Rect{} : b;
    // The bar belongs to the map window, so its visible part comes from that window's whole area
    // cut to the bar. If the read fails, the count stays zero and no part of the bar counts as
    // visible.
    if (snap_window_area(map, kind, held, nheld, &region) == 0)
      snap->menu_region_count = snap_region_clip(region, snap->menu_bar, snap->menu_region);
  }

  const uint16_t game[3] = {snap->windows[0].handle, snap->windows[1].handle, snap->windows[2].handle};
  Rect found[kLayersPopupMax];
  const int32_t nfound = snap_desktop_popups(kind, game, held, nheld, false, found);
  // The found list is topmost first, so it is appended from its end and the lowest window gets the
  // lowest index.
  for (int32_t i = nfound - 1; i >= 0 && snap->popup_count < kLayersPopupMax; --i) snap_append(snap, found[i], found[i]);

  compose_snapshot_menus(snap, &snap_menu_state());

  Rect16 outline{};
  int32_t g = 0;
  if (core_tracking_rect(&outline, &g) && g > 0 && snap->popup_count < kLayersPopupMax) {
    const Rect o = snap_rect(outline);
    // A tracking outline is kept as four thin strips, so what lies inside it is not taken for a
    // popup. For (10, 10) to (110, 60) with g = 2, the top strip covers rows 10 and 11. Each strip
    // carries the full outline as its window.
    const Rect pieces[4] = {{o.x0, o.y0, o.x1, o.y0 + g},
                            {o.x0, o.y1 - g, o.x1, o.y1},
                            {o.x0, o.y0, o.x0 + g, o.y1},
                            {o.x1 - g, o.y0, o.x1, o.y1}};
    for (const Rect& p : pieces)
      if (!host_rect_empty(&p) && snap->popup_count < kLayersPopupMax) snap_append(snap, p, o);
  }

  if (snap->dos) {
    Rect boxes[kLayersPopupMax];
    uint8_t flags[kLayersPopupMax] = {};
    int32_t n = dos_routines.dos_preskin_boxes_flags(boxes, flags, kLayersPopupMax);
    if (n > kLayersPopupMax) n = kLayersPopupMax;
    const Rect& mb = snap->menu_bar;
    for (int32_t i = 0; i < n && snap->popup_count < kLayersPopupMax; ++i) {
      const Rect& b = boxes[i];
      // A box lying within the menu bar's rows is part of the bar, which is a layer of its own,
      // and would otherwise be taken twice.
      if (!host_rect_empty(&mb) && b.y0 >= mb.y0 && b.y1 <= mb.y1) continue;
      if (host_rect_empty(&b)) continue;
      // These marks go in at popup_count before snap_append raises it.
      snap->popup_menu[snap->popup_count] = flags[i] ? 1 : 0;
      snap->popup_box[snap->popup_count] = 1;
      snap_append(snap, b, b);
    }
  }
}

void compose_snapshot_menus(GameWindowSnapshot* snap, const W16MenuState* state) {
  const int32_t levels = snap_menu_levels(*state);
  for (int32_t j = 1; j <= levels; ++j) {
    // In the dos kind a level for which the dos routines have a box of their own is left out here.
    if (snap->dos && dos_routines.dos_preskin_box_for(j)) continue;
    const Rect r = snap_save_under(state->levels[j].level_rect, snap->screen_width, snap->screen_height);
    if (snap->popup_count >= kLayersPopupMax || host_rect_empty(&r)) continue;
    snap->popup_menu[snap->popup_count] = 1;
    // The skin is limited to the level itself, while the popup's area also takes in the two shadow
    // columns and rows, so the shadow is never recoloured.
    snap->popup_skin[snap->popup_count] = snap_rect(state->levels[j].level_rect);
    snap_append(snap, r, r);
  }
}

// A plainer snapshot with the same windows but no popups, colours or visible regions. The region
// counts of minus one make every found window, and the bar, count as wholly visible.
void compose_snapshot_scene(GameWindowSnapshot* snap) {
  std::memset(snap, 0, sizeof(*snap));
  int32_t W = 0, H = 0;
  if (core_screen(&W, &H) == nullptr) return;
  snap->screen_width = W;
  snap->screen_height = H;
  static W16WindowInfo info;
  for (int32_t i = 0; i < 3; ++i) {
    LayersWindowRecord& rec = snap->windows[i];
    const uint16_t h = snap_port_handle(i);
    if (h == 0 || !core_window_info(h, &info) || !snap_class_is(info.class_name, kSnapWindows[i].cls)) continue;
    rec.handle = h;
    rec.shown = info.shown && !(info.style & kSnapMinimized) ? 1 : 0;
    rec.window = snap_rect(info.window_rect);
    rec.client = snap_rect(info.client_rect);
    rec.region_count = -1;
  }
  snap->menu_region_count = -1;
  uint16_t menu = 0;
  Rect16 bar{};
  static Rect16 items[kCoreMenuBarRects];
  if (snap->windows[0].shown && core_menu_bar_items(snap->windows[0].handle, &menu, &bar, items, kCoreMenuBarRects) > 0)
    snap->menu_bar = snap_rect(bar);
}

// Gives popup windows and menus as two lists: the return value counts wins and *m counts menus.
// Both stay empty when the map window's handle is zero.
int32_t compose_popup_rects(int32_t kind, Rect* wins, int32_t nw, Rect* menus, int32_t nm, int32_t* m) {
  *m = 0;
  uint16_t held[kSnapHeldMax];
  const int32_t nheld = snap_held(kind, held);
  const uint16_t game[3] = {snap_port_handle(0), snap_port_handle(1), snap_port_handle(2)};
  if (game[0] == 0) return 0;
  Rect found[kLayersPopupMax];
  const int32_t nfound = snap_desktop_popups(kind, game, held, nheld, true, found);
  int32_t w = 0;
  for (int32_t i = nfound - 1; i >= 0 && w < nw; --i) wins[w++] = found[i];
  int32_t W = 0, H = 0;
  core_screen(&W, &H);
  const W16MenuState& state = snap_menu_state();
  const int32_t levels = snap_menu_levels(state);
  // An off-screen level still takes an entry here, as an empty rectangle, whereas
  // compose_snapshot_menus leaves it out.
  for (int32_t j = 1; j <= levels && *m < nm; ++j) menus[(*m)++] = snap_save_under(state.levels[j].level_rect, W, H);
  if (kind == 1) {
    Rect boxes[kLayersPopupMax];
    uint8_t flags[kLayersPopupMax] = {};
    int32_t n = dos_routines.dos_preskin_boxes_flags(boxes, flags, kLayersPopupMax);
    if (n > kLayersPopupMax) n = kLayersPopupMax;
    uint16_t menu = 0;
    Rect16 bar16{};
    static Rect16 items[kCoreMenuBarRects];
    core_menu_bar_items(game[0], &menu, &bar16, items, kCoreMenuBarRects);
    const Rect bar = snap_rect(bar16);
    const W16Rect* dos_bar16 = dos_routines.dos_preskin_bar();
    const Rect dos_bar = dos_bar16 != nullptr ? snap_rect(*dos_bar16) : Rect{};
    for (int32_t i = 0; i < n; ++i) {
      const Rect& b = boxes[i];
      // A box within the rows of either bar, the window's own or the one the dos routines report,
      // is no popup. A bar that is empty excludes nothing.
      const bool in_bar = !host_rect_empty(&bar) && b.y0 >= bar.y0 && b.y1 <= bar.y1;
      const bool in_dos_bar = !host_rect_empty(&dos_bar) && b.y0 >= dos_bar.y0 && b.y1 <= dos_bar.y1;
      if (in_bar || in_dos_bar) continue;
      // The flag decides the list: flagged boxes join the menus after the open levels, the others
      // join the windows. A box whose list is full is left out.
      if (flags[i]) {
        if (*m < nm) menus[(*m)++] = b;
      } else if (w < nw) {
        wins[w++] = b;
      }
    }
  }
  return w;
}

// Fills two places, one each for windows 1 and 2, and returns how many are in use. The places are
// fixed: if only window 2 is shown, the result is 1, out[0] is empty and out[1] holds the
// rectangle.
int32_t compose_tool_rects(Rect* out) {
  out[0] = Rect{}, out[1] = Rect{};
  int32_t W = 0, H = 0;
  if (core_screen(&W, &H) == nullptr || W < 1 || H < 1) return 0;
  int32_t given = 0;
  static W16WindowInfo info;
  for (int32_t i = 1; i <= 2; ++i) {
    const uint16_t h = snap_port_handle(i);
    if (h == 0 || !core_window_info(h, &info) || !info.shown || (info.style & kSnapMinimized)) continue;
    Rect r = snap_shown_part(info, snap_rect(info.window_rect));
    // Clipped to the screen, so a window moved fully outside is not counted and its place stays
    // empty.
    host_rect_clip(&r, W, H);
    if (host_rect_empty(&r)) continue;
    out[i - 1] = r;
    ++given;
  }
  return given;
}
