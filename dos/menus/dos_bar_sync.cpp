// The DOS menu bar's refresh over the core's menu bar: which DOS menu each core title leads to,
// where the core's windows cover the bar, and where its popups without a DOS drop-down show
// through.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu_bar.h"
#include "dos/menus/dos_bar.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_snapshot.h"

namespace {

// Each sync reads the core's bar afresh, works out the items, the holes and the visible clips, and
// compares them with what DosBarState kept from the last sync. Changed items or a changed bar
// rectangle prepare the surface again, changed clips or holes only add the overlay again, and no
// change at all returns early. Each failure on the way, and a bar with nothing visible, ends in
// dos_preskin_bar_remove, which also clears the bar fields in engine->covers.
constexpr int32_t kDosBarSyncEventFull = 21;
constexpr uint16_t kDosBarSyncPopup = 0x0010;

bool dos_bar_sync_menu_cover_open(const DosEngine* engine, int32_t level) {
  // A cover that is closing no longer counts, so the core's popup at that level gets its hole
  // again.
  for (const DosCover& c : engine->covers.slots)
    if (c.in_use && !c.closing && c.menu && c.key == level) return true;
  return false;
}

void dos_bar_sync_hole(int32_t holes[][4], int32_t* n, int32_t l, int32_t t, int32_t r, int32_t b) {
  holes[*n][0] = l, holes[*n][1] = t, holes[*n][2] = r, holes[*n][3] = b;
  ++*n;
}

}  // namespace

void dos_preskin_bar_remove(DosEngine* engine) {
  DosBarState& bar = engine->bar;
  // The overlay goes before the surface is freed, because its item was given a pointer to
  // bar.surface.
  if (bar.shown) dos_overlay_remove(engine, kDosBarKey, 2);
  dos_surface_free(&bar.surface);
  // The draw count outlives the reset of the state, so it keeps growing when the bar comes back.
  const uint32_t draws = bar.bar_draws;
  bar = DosBarState{};
  bar.bar_draws = draws;
  engine->covers.bar_shown = 0;
}

void dos_preskin_bar_sync(DosEngine* engine) {
  DosBarState& bar = engine->bar;
  const uint16_t window = dos_preskin_main_window();
  uint16_t menu = 0;
  Rect16 rect{}, rects[kDosBarItems];
  const int32_t n = window != 0 ? core_menu_bar_items(window, &menu, &rect, rects, kDosBarItems) : 0;
  if (n <= 0) {
    dos_preskin_bar_remove(engine);
    return;
  }
  // Zeroed in full because the whole array is compared and copied with memcmp and memcpy, so
  // entries past n must be equal from one sync to the next.
  DosBarItem items[kDosBarItems] = {};
  for (int32_t i = 0; i < n; ++i) {
    items[i] = DosBarItem{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom, kDosBarNoMenu};
    CoreMenuItem item;
    if (core_menu_item(menu, i, &item) && (item.flags & kDosBarSyncPopup) != 0) {
      const int32_t d = dos_menu_of_command(dos_menu_first_command(item.id));
      // A command that leads outside menus 0 to 4 leaves the item at kDosBarNoMenu.
      if (d >= 0 && d <= 4) items[i].dos_menu = static_cast<uint8_t>(d);
    }
  }

  int32_t holes[kDosBarItems][4] = {};
  int32_t hole_count = 0;
  W16MenuState state;
  if (core_menu_state(&state)) {
    // Each popup adds three holes and the count is tested before each level, so a start at 9 ends
    // at 12 at most and four popups fill the list.
    for (int32_t level = 1; level <= state.open_count && level < 8 && level < kW16MenuLevels && hole_count < 12;
         ++level) {
      if (dos_bar_sync_menu_cover_open(engine, level)) continue;
      const W16Rect& p = state.levels[level].level_rect;
      // The body is followed by a strip 2 wide on the right and one 2 high below. A popup at 10,
      // 20, 110, 80 gives 110, 22, 112, 82 and 12, 80, 110, 82, so the corner belongs to the right
      // strip and nothing overlaps.
      dos_bar_sync_hole(holes, &hole_count, p.left, p.top, p.right, p.bottom);
      dos_bar_sync_hole(holes, &hole_count, p.right, p.top + 2, p.right + 2, p.bottom + 2);
      dos_bar_sync_hole(holes, &hole_count, p.left + 2, p.bottom, p.right, p.bottom + 2);
    }
  }

  // The windows whose DOS boxes are held do not hide the bar: the boxes stand in for them.
  uint16_t held[kDosCoverSlots];
  int32_t held_count = 0;
  for (const DosCover& c : engine->covers.slots)
    if (c.in_use && !c.closing && !c.menu && c.key != 0) held[held_count++] = c.key;
  int32_t clips[kDosBarClips][4] = {};
  int32_t clip_count = 0;
  W16Region region;
  const bool region_known = core_window_rects(window, held, held_count, &region) == 0;
  if (region_known) {
    bool counted = false;
    for (int32_t i = 0; i < std::min(region.count, kW16RegionCapacity); ++i) {
      const W16Rect& r = region.rects[i];
      const int32_t l = std::max<int32_t>(r.left, rect.left), t = std::max<int32_t>(r.top, rect.top);
      const int32_t rr = std::min<int32_t>(r.right, rect.right), b = std::min<int32_t>(r.bottom, rect.bottom);
      // After clipping to the bar, a rectangle that lies beside it or just touches it has no width
      // or height left.
      if (rr <= l || b <= t) continue;
      if (clip_count == kDosBarClips) {
        // Clips beyond the capacity are dropped, and the event is counted once a sync however many
        // are lost.
        if (!counted) dos_data_count(kDosBarSyncEventFull);
        counted = true;
        continue;
      }
      clips[clip_count][0] = l, clips[clip_count][1] = t, clips[clip_count][2] = rr, clips[clip_count][3] = b;
      ++clip_count;
    }
  }
  // A bar wholly covered, or whose visible part is not known, is not shown.
  if (clip_count == 0) {
    dos_preskin_bar_remove(engine);
    return;
  }

  // Clips and holes are left out of this test, since they change what shows of the bar and not its
  // picture.
  const bool same = bar.shown && bar.window == window && bar.left == rect.left && bar.top == rect.top &&
                    bar.right == rect.right && bar.bottom == rect.bottom && bar.count == n &&
                    std::memcmp(bar.items, items, sizeof items) == 0;
  if (!same) {
    if (dos_bar_surface_prepare(engine, &bar.surface, rect.right - rect.left, rect.bottom - rect.top) != 0) {
      dos_preskin_bar_remove(engine);
      return;
    }
    ++bar.bar_draws;
    bar.left = rect.left, bar.top = rect.top, bar.right = rect.right, bar.bottom = rect.bottom;
    bar.count = static_cast<int16_t>(n);
    std::memcpy(bar.items, items, sizeof items);
  } else if (bar.clip_count == clip_count && std::memcmp(bar.clips, clips, sizeof clips) == 0 &&
             bar.hole_count == hole_count && std::memcmp(bar.holes, holes, sizeof holes) == 0) {
    return;
  }

  DosOverlayItem item{};
  item.key = kDosBarKey;
  item.layer = 2;
  item.surface = &bar.surface;
  item.x = rect.left;
  item.y = rect.top;
  item.scale = 2;
  item.opaque_zero = 1;
  item.visible = 1;
  item.show_count = clip_count;
  for (int32_t i = 0; i < clip_count; ++i)
    item.show_rects[i] = Rect{clips[i][0], clips[i][1], clips[i][2], clips[i][3]};
  item.cutout_count = hole_count;
  for (int32_t i = 0; i < hole_count; ++i)
    item.cutout_rects[i] = Rect{holes[i][0], holes[i][1], holes[i][2], holes[i][3]};
  if (dos_overlay_add(engine, &item) != 0) {
    dos_preskin_bar_remove(engine);
    return;
  }
  // The state is recorded only after the overlay was accepted, so the next sync compares with what
  // is really up.
  bar.shown = 1;
  bar.window = window;
  bar.clip_count = clip_count;
  std::memcpy(bar.clips, clips, sizeof clips);
  bar.hole_count = hole_count;
  std::memcpy(bar.holes, holes, sizeof holes);
  engine->covers.bar_shown = 1;
  engine->covers.bar = Rect{rect.left, rect.top, rect.right, rect.bottom};
}
