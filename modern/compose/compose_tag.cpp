// Tag fields and the pixel geometry of the game's drawing: which map square a screen pixel shows,
// and the step of a picture drawn enlarged or reduced, measured from the picture coordinates its
// tags carry along a row or a column.
#include "modern/compose/compose_tag.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "w16/gdi/w16_screen.h"
#include "zoom/zoom_routines.h"

uint32_t* compose_screen_tags() { return w16_screen_tags(); }
uint32_t* compose_screen_tags_plane1() { return w16_screen_tags_plane1(); }

namespace {

uint32_t plane_tag(const uint32_t* plane, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (plane == nullptr || x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) return 0;
  return plane[static_cast<int64_t>(y) * rec.mirror_width + x];
}

}  // namespace

uint32_t compose_tag_here(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  return plane_tag(compose_thread().pixel_plane1 != 0 ? rec.mirror_tags_aux : rec.mirror_tags, x, y);
}

int32_t compose_map_square_at(int32_t x, int32_t y, int32_t* square, int32_t* square_x, int32_t* square_y) {
  const ZoomView* z = zoom_routines.zoom_view();
  if (z == nullptr || z->exists == 0 || z->suspended != 0) return 0;
  // The picture's origin on the game screen is the map window's client origin.
  if (x < z->picture_x || y < z->picture_y || x >= z->picture_x + z->picture_w || y >= z->picture_y + z->picture_h) {
    return 0;
  }
  if (zoom_routines.zoom_point_in_layer(x, y) == 0) return 0;
  const int32_t wx = z->origin_x + x - z->picture_x, wy = z->origin_y + y - z->picture_y;
  if (zoom_routines.zoom_point_in_view(wx, wy) == 0 || wy > 1599 || wy < 0) return 0;
  const int32_t column = wx >= 0 ? wx / 32 : -((-wx + 31) / 32);
  const int32_t wrapped = ((column % 80) + 80) % 80;
  *square = wrapped * 50 + wy / 32;
  *square_x = wx - column * 32;
  *square_y = wy % 32;
  return 1;
}

namespace {

int32_t neighbour_step_measured(const uint32_t* plane, uint32_t tag, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const ComposeRecord& rec = compose_self();
  return compose_neighbour_step_on(plane, rec.mirror_width, rec.mirror_height, tag, x, y, dx, dy);
}

// Both steps at a game pixel depend on the tags around it alone, which stand while a compose pass runs:
// a thread keeps them per game column for the other destination pixels over the same game pixel.
struct NeighbourStepMemo {
  uint64_t pass;
  uint64_t serial;
  const uint32_t* plane;
  uint32_t updates;
  int32_t x, y;
  uint32_t tag;
  int32_t along_x, along_y;
};
constexpr int32_t kNeighbourStepColumns = 1024;
thread_local NeighbourStepMemo neighbour_step_memo[kNeighbourStepColumns];

}  // namespace

int32_t compose_neighbour_step(uint32_t tag, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  ComposeRecord& rec = compose_self();
  return neighbour_step_measured(compose_thread().pixel_plane1 != 0 ? rec.mirror_tags_aux : rec.mirror_tags, tag, x,
                                 y, dx, dy);
}

void compose_neighbour_steps(uint32_t tag, int32_t x, int32_t y, int32_t* along_x, int32_t* along_y) {
  ComposeRecord& rec = compose_self();
  const uint32_t* plane = compose_thread().pixel_plane1 != 0 ? rec.mirror_tags_aux : rec.mirror_tags;
  const uint64_t pass = compose_layer_pass();
  if (pass == 0 || x < 0) {
    *along_x = neighbour_step_measured(plane, tag, x, y, 1, 0);
    *along_y = neighbour_step_measured(plane, tag, x, y, 0, 1);
    return;
  }
  NeighbourStepMemo& m = neighbour_step_memo[x & (kNeighbourStepColumns - 1)];
  if (m.pass != pass || m.serial != rec.serial || m.plane != plane || m.updates != rec.mirror_updates || m.x != x ||
      m.y != y || m.tag != tag) {
    m = NeighbourStepMemo{pass,
                          rec.serial,
                          plane,
                          rec.mirror_updates,
                          x,
                          y,
                          tag,
                          neighbour_step_measured(plane, tag, x, y, 1, 0),
                          neighbour_step_measured(plane, tag, x, y, 0, 1)};
  }
  *along_x = m.along_x;
  *along_y = m.along_y;
}

int32_t compose_picture_step_fit(int32_t e, int32_t m, int32_t d, int32_t* denominator) {
  if (m <= 3 || d <= 0) return e;
  for (int32_t u = 1; u <= 4; ++u) {
    const int32_t r = (m + 2 * u * d) / (2 * m);
    if (r >= u + 1 && std::abs(m * r - u * d) <= u - 1) {
      *denominator = u;
      return r;
    }
  }
  return e;
}

namespace {

// Narrows lo..hi to the steps k for which c + k * s lies in 0..limit - 1. Steps of more than one pixel
// are tested one k at a time.
void picture_step_on_plane(int32_t c, int32_t s, int32_t limit, int32_t* lo, int32_t* hi) {
  if (s == 0) {
    if (c < 0 || c >= limit) *hi = 0;
  } else if (s == 1) {
    *lo = std::max(*lo, -c);
    *hi = std::min(*hi, limit - 1 - c);
  } else if (s == -1) {
    *lo = std::max(*lo, c - (limit - 1));
    *hi = std::min(*hi, c);
  } else {
    while (*lo <= *hi && (c + *lo * s < 0 || c + *lo * s >= limit)) ++*lo;
    while (*hi >= *lo && (c + *hi * s < 0 || c + *hi * s >= limit)) --*hi;
  }
}

}  // namespace

int32_t compose_picture_step_reach(uint32_t tag, int32_t x, int32_t y, const PackAsset* asset, int32_t dx,
                                   int32_t dy, int32_t* denominator, int32_t* back, int32_t* ahead) {
  // The neighbour estimate may look one pixel either way.
  *back = 1;
  *ahead = 1;
  const ComposeRecord& rec = compose_self();
  const uint32_t* plane = compose_thread().pixel_plane1 != 0 ? rec.mirror_tags_aux : rec.mirror_tags;
  const int32_t width = rec.mirror_width, height = rec.mirror_height;
  const int32_t e = compose_neighbour_step_on(plane, width, height, tag, x, y, dx, dy);
  *denominator = 1;
  if (asset == nullptr || asset->w == 0) return e;
  if (compose_citybox_has(x, y) != 0) {
    const char* name = pack_routines.image_name(asset->image);
    if (name == nullptr || std::strstr(name, "__icon__") == nullptr) {
      *denominator = 3;
      return 4;
    }
  }
  // Read into locals: the walk stores nothing the plane, its size or the asset could alias.
  const uint32_t picture_bits = static_cast<uint32_t>(compose_tag_picture(tag)) | 256u;
  const int32_t ax0 = asset->x, ax1 = asset->x + asset->w, ay0 = asset->y, ay1 = asset->y + asset->h;
  const int32_t c0 = compose_tag_along(tag, dx);
  bool doubted = false;
  int32_t confirmations = 0;
  int32_t far_distance[2] = {0, 0}, far_c[2] = {c0, c0};
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t dir = side == 0 ? -1 : 1;
    const int32_t sx = dir * dx, sy = dir * dy;
    int32_t* read = side == 0 ? back : ahead;
    int32_t last_c = c0, skipped = 0, k = 1;
    // The steps k that stay on the plane, lo..hi, worked out once rather than tested at every step.
    int32_t lo = 1, hi = plane != nullptr ? 48 : 0;
    picture_step_on_plane(x, sx, width, &lo, &hi);
    picture_step_on_plane(y, sy, height, &lo, &hi);
    const int64_t stride = static_cast<int64_t>(sy) * width + sx;
    int64_t at = static_cast<int64_t>(y + sy) * width + (x + sx);
    bool settled = false;
    for (; k <= 48; ++k, at += stride) {
      const uint32_t t = k >= lo && k <= hi ? plane[at] : 0;
      // Kind 1 and the same picture in one comparison of the tag's top eleven bits.
      if (t >> 21 == picture_bits) {
        const int32_t px = compose_tag_picture_x(t), py = compose_tag_picture_y(t);
        if (px < ax0 || px >= ax1 || py < ay0 || py >= ay1) break;
        const int32_t c = dx != 0 ? px : py;
        const int32_t g = (c - last_c) * dir;
        if (g < 0 || g > 16 * (skipped + 1)) break;
        if (g == 0) {
          settled = true;
          break;
        }
        if (skipped == 0) {
          if (g != e) doubted = true;
          if (!doubted && ++confirmations == 6) {
            settled = true;
            break;
          }
        }
        far_distance[side] = k;
        far_c[side] = c;
        last_c = c;
        skipped = 0;
      } else if (++skipped > 8) {
        break;
      }
    }
    *read = std::min(k, 48);
    if (settled) return e;
  }
  if (!doubted) return e;
  return compose_picture_step_fit(e, far_distance[0] + far_distance[1], far_c[1] - far_c[0], denominator);
}

int32_t compose_picture_step(uint32_t tag, int32_t x, int32_t y, const PackAsset* asset, int32_t dx, int32_t dy,
                             int32_t* denominator) {
  int32_t back = 0, ahead = 0;
  return compose_picture_step_reach(tag, x, y, asset, dx, dy, denominator, &back, &ahead);
}

void compose_track_distance(int32_t x, int32_t y, int32_t extra) {
  ComposeThreadState& t = compose_thread();
  const int32_t d = std::max(std::abs(x - t.pixel_source_x), std::abs(y - t.pixel_source_y)) + extra;
  if (d > t.pixel_reach) t.pixel_reach = d;
}

int32_t compose_ceil_sub(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  if (e == 1) return a - (b - c) / d;
  const int64_t v = int64_t{e} * (b - c);
  if (v <= 0) return a;
  return static_cast<int32_t>(a - (v + d - 1) / d);
}

uint32_t compose_find_record_tag(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  const uint32_t* planes[2] = {rec.mirror_tags, rec.mirror_tags_aux};
  for (const uint32_t* plane : planes) {
    for (int32_t oy = 0; oy < 32; ++oy) {
      for (int32_t ox = 0; ox < 32; ++ox) {
        const uint32_t t = plane_tag(plane, x + ox, y + oy);
        if (compose_tag_kind(t) != 2 || compose_tag_square_x(t) != ox || compose_tag_square_y(t) != oy) continue;
        const PackProvRecord* r = pack_routines.prov_record(compose_tag_record(t));
        if (r != nullptr && r->first_key != 0) return compose_tag_record(t);
      }
    }
  }
  return 0;
}

