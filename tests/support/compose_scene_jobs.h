// The controller's compose pass over a scene's frame, for the checks against a full compose: the
// whole frame composed, and only what the palette pass, the projection and the long-range jobs name
// after an intake. Header-only: only the tests and benchmarks that link the compositor include it.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "compose_scene.h"
#include "host/host_rect.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_scroll.h"
#include "present/pres_view.h"

// The whole frame of the target composed.
inline void compose_scene_whole(ComposeSceneTarget& target, const ViewMapping& view) {
  Rect whole{0, 0, target.width, target.height};
  compose_frame_entry(&target.surface, target.frame.data(), target.width, target.height, &view, &whole);
}

// The rectangles the palette pass, the projection and the long-range jobs name after the frame's
// intake, in the controller's order, each inside none named before it: how many, -1 when a pass could
// not decide. jobs holds them (half of it for each of the two passes of jobs).
inline int32_t compose_scene_plan(const ComposeSceneTarget& plain, const ViewMapping& view, std::vector<Rect>& jobs) {
  const int32_t half = static_cast<int32_t>(jobs.size() / 2);
  Rect palette{};
  const int32_t stepped =
      compose_windowless_pass(&plain.surface, plain.width, plain.height, &view, 0, nullptr, &palette);
  if (stepped < 0) return -1;
  int32_t n = 0;
  if (stepped != 0 && palette.x1 > palette.x0 && palette.y1 > palette.y0) jobs[n++] = palette;
  const int32_t projected =
      compose_projection_jobs(&plain.surface, plain.width, plain.height, &view, 0, jobs.data() + n, half - n);
  if (projected < 0) return -1;
  n += projected;
  n += compose_long_jobs(&plain.surface, plain.width, plain.height, &view, nullptr, jobs.data() + n, half);
  // A rectangle inside one named before it is composed with that one.
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    bool inside = false;
    for (int32_t j = 0; j < kept && !inside; ++j) inside = compose_rect_within(jobs[i], jobs[j], 0) != 0;
    if (!inside) jobs[kept++] = jobs[i];
  }
  return kept;
}

// Composes into frame the planned rectangles from first to end, each rectangle's output first given
// the plain picture of the frame (as the controller scales it); area and covered as below.
inline void compose_scene_run(const ComposeSceneTarget& plain, std::vector<uint32_t>& frame, const ViewMapping& view,
                              const std::vector<Rect>& jobs, int32_t first, int32_t end, int64_t* area = nullptr,
                              std::vector<uint8_t>* covered = nullptr) {
  const int32_t sw = plain.surface.width, sh = plain.surface.height;
  for (int32_t i = first; i < end; ++i) {
    if (covered != nullptr) {
      Rect c = jobs[i];
      host_rect_clip(&c, sw, sh);
      for (int32_t y = c.y0; y < c.y1; ++y)
        for (int32_t x = c.x0; x < c.x1; ++x) (*covered)[size_t(y) * sw + x] = 1;
    }
    Rect out{};
    pres_view_map_rect_out(&view, &jobs[i], &out);
    host_rect_clip(&out, plain.width, plain.height);
    if (out.x1 <= out.x0 || out.y1 <= out.y0) continue;
    if (area != nullptr) *area += int64_t{out.x1 - out.x0} * (out.y1 - out.y0);
    for (int32_t y = out.y0; y < out.y1; ++y)
      std::memcpy(&frame[size_t(y) * plain.width + out.x0], &plain.frame[size_t(y) * plain.width + out.x0],
                  size_t(out.x1 - out.x0) * 4);
    compose_frame_entry(&plain.surface, frame.data(), plain.width, plain.height, &view, &out);
  }
}

// Composes into frame what the palette pass, the projection and the long-range jobs name after the
// frame's intake (compose_scene_plan, then compose_scene_run over all of it); how many rectangles, -1
// when a pass could not decide. area, when given, gains the output pixels composed; covered, when
// given, gets 1 at every source pixel of a rectangle.
inline int32_t compose_scene_jobs(const ComposeSceneTarget& plain, std::vector<uint32_t>& frame,
                                  const ViewMapping& view, std::vector<Rect>& jobs, int64_t* area = nullptr,
                                  std::vector<uint8_t>* covered = nullptr) {
  const int32_t n = compose_scene_plan(plain, view, jobs);
  if (n < 0) return -1;
  if (covered != nullptr) covered->assign(size_t(plain.surface.width) * plain.surface.height, 0);
  compose_scene_run(plain, frame, view, jobs, 0, n, area, covered);
  return n;
}
