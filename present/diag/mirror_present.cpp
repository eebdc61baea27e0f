// The present check of a type-2 mirror run: what the zoom layer draws over, inside its visible
// clip rectangles, against the DOS engine's own picture of the map window. While nothing about
// the window, its covers or the picture changed since the last draw, only the draw's damage and
// the picture's dirty rectangle are compared.
#include <cstring>

#include "dos/dos_routines.h"
#include "present/diag/mirror_covers.h"
#include "present/diag/mirror_state.h"

namespace {

Rect meet(Rect a, Rect b) {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return host_rect_empty(&r) ? Rect{0, 0, 0, 0} : r;
}

bool inside_any(int32_t x, int32_t y, const Rect* list, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (x >= list[i].x0 && x < list[i].x1 && y >= list[i].y0 && y < list[i].y1) return true;
  return false;
}

bool same_memo(const MirrorPresentMemo& m, const ZoomClipRecord& clip, const Rect* exclusions, int32_t count,
               const DosSurface* s, const void* identity) {
  return m.valid != 0 && std::memcmp(&m.clip, &clip, sizeof clip) == 0 && m.exclusion_count == count &&
         std::memcmp(m.exclusions, exclusions, sizeof(Rect) * size_t(count)) == 0 && m.width == s->width &&
         m.height == s->height && m.identity == identity;
}

}  // namespace

MirrorRowsResult mirror_compare_rows(const uint8_t* frame, int32_t stride, int32_t height, const uint8_t* picture,
                                     int32_t pitch, int32_t picture_w, int32_t picture_h, int32_t offset_x,
                                     int32_t offset_y, Rect area, const Rect* exclusions, int32_t exclusion_count) {
  MirrorRowsResult r{0, 0, 0, 0, 0, 0};
  host_rect_clip(&area, stride, height);
  for (int32_t y = area.y0; y < area.y1; ++y) {
    const uint8_t* row = frame + int64_t(y) * stride;
    const int32_t py = y - offset_y;
    for (int32_t x = area.x0; x < area.x1; ++x) {
      if (inside_any(x, y, exclusions, exclusion_count)) continue;
      ++r.compared;
      const int32_t px = x - offset_x;
      const bool in = px >= 0 && py >= 0 && px < picture_w && py < picture_h;
      const uint32_t ours = in ? picture[int64_t(py) * pitch + px] : 256u;
      if (ours == row[x]) continue;
      if (r.differing++ == 0) {
        r.first_x = x;
        r.first_y = y;
        r.core = row[x];
        r.ours = ours;
      }
    }
  }
  return r;
}

void mirror_present_check(const uint8_t* frame, int32_t stride, int32_t height, const Rect* damage) {
  MirrorState& m = g_mirror;
  if (m.active == 0 || m.type != 2 || frame == nullptr) return;
  const ZoomClipRecord& clip = *zoom_routines.zoom_map_window();
  if (clip.count < 0) {
    ++m.present_skipped;
    return;
  }
  const DosEngineOps* ops = dos_routines.current_ops();
  DosBitmapEntry* entry = ops != nullptr && ops->bitmap_find != nullptr
                              ? ops->bitmap_find(ops->engine, 2, clip.window, 1)
                              : nullptr;
  DosSurface* s = entry != nullptr && ops->bitmap_surface != nullptr ? ops->bitmap_surface(ops->engine, entry)
                                                                     : nullptr;
  if (s == nullptr || s->pixels == nullptr) {
    ++m.present_noshadow;
    m.memo.valid = 0;
    return;
  }
  Rect exclusions[kMirrorExclusions];
  const int32_t count = mirror_set_rects(&clip, exclusions, kMirrorExclusions);
  const int32_t wx = clip.window_x, wy = clip.window_y;
  Rect dirty = ops->surface_take_dirty != nullptr ? ops->surface_take_dirty(ops->engine, s) : Rect{0, 0, 0, 0};
  Rect areas[2];
  int32_t area_count = 0;
  if (same_memo(m.memo, clip, exclusions, count, s, entry)) {
    if (damage != nullptr && !host_rect_empty(damage)) areas[area_count++] = *damage;
    if (!host_rect_empty(&dirty))
      areas[area_count++] = Rect{dirty.x0 + wx, dirty.y0 + wy, dirty.x1 + wx, dirty.y1 + wy};
  } else {
    areas[area_count++] = Rect{wx, wy, wx + clip.window_w, wy + clip.window_h};
  }
  m.memo.valid = 1;
  std::memcpy(&m.memo.clip, &clip, sizeof clip);
  std::memcpy(m.memo.exclusions, exclusions, sizeof(Rect) * size_t(count));
  m.memo.exclusion_count = count;
  m.memo.width = s->width;
  m.memo.height = s->height;
  m.memo.identity = entry;

  int32_t visible_count = 0;
  const Rect* visible = mirror_current_rect(&clip, &visible_count);
  if (visible_count > kZoomClipRects) visible_count = kZoomClipRects;
  for (int32_t a = 0; a < area_count; ++a)
    for (int32_t i = 0; i < visible_count; ++i) {
      const Rect part = meet(visible[i], areas[a]);
      if (host_rect_empty(&part)) continue;
      const MirrorRowsResult r = mirror_compare_rows(frame, stride, height, s->pixels, s->pitch, s->width,
                                                     s->height, wx, wy, part, exclusions, count);
      if (r.compared == 0) continue;
      m.present_pixels += r.compared;
      mirror_check_report(kMirrorPresent, static_cast<int16_t>(part.x0), static_cast<int16_t>(part.y0),
                          static_cast<int16_t>(part.x1), static_cast<int16_t>(part.y1),
                          r.differing != 0 ? r.differing : r.compared, r.differing != 0 ? 1 : 0, r.first_x,
                          r.first_y, r.core, r.ours);
    }
}
