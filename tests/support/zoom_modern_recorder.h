// A recorder in the compositor's place for the zoom layer's Modern shading: every step answers by
// a rule of the caller's choosing over the world point, its colour naming the step and the point,
// and (while logging, on one thread only) each call is written down with its arguments.
// Installed by construction, the compositor's own steps back at destruction. Header-only.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "zoom/layer/zoom_modern.h"
#include "zoom/zoom_state.h"

enum ZoomModernStep : int32_t {
  kZmsTagPixel = 1,
  kZmsTerrain,
  kZmsObjects,
  kZmsTagBase,
  kZmsTagBlend,
  kZmsMaterial,
  kZmsOverlays,
  kZmsPlainTest,
  kZmsMarkTerrain,
};

struct ZoomModernCall {
  int32_t step;
  int64_t wx, wy;
  uint32_t fx, fy, tag, under;
  int32_t x, y;  // frame pixel, where the step is given it
};

// What the layer last told the compositor of its pixel cache, and how often.
struct ZoomModernCacheTold {
  int32_t times;
  uint32_t* colours;
  int32_t width, height, left, top;
};

class ZoomModernRecorder {
 public:
  // Which steps answer at a world point (overlays: its result 0..3).
  using Rule = int32_t (*)(int32_t step, int64_t wx, int64_t wy);
  static inline Rule rule = [](int32_t, int64_t, int64_t) { return 0; };
  static inline bool logging = false;
  static inline std::vector<ZoomModernCall> calls;
  static inline std::atomic<int64_t> shaded{0};  // overlays calls: one per shaded pixel
  static inline bool counting = true;            // off where many threads shade (benchmarks)
  static inline uint32_t count = 1;              // the compositor's zoom count
  static inline uint32_t marked_tag = 0;         // the screen's tag under the map's marks
  static inline uint32_t second_tag = 0;
  static inline int32_t grant_job = 0;
  static inline std::atomic<int32_t> jobs{0};
  static inline int32_t last_bytes[5]{};
  static inline ZoomModernCacheTold cache{};
  static inline int32_t redraws = 0, detached_redraws = 0;  // the art passes over the layer's pieces  // the terrain step's five base bytes (while logging)

  ZoomModernRecorder() {
    rule = [](int32_t, int64_t, int64_t) { return 0; };
    logging = false;
    calls.clear();
    shaded = 0;
    counting = true;
    count = 1;
    marked_tag = second_tag = 0;
    grant_job = 0;
    jobs = 0;
    redraws = detached_redraws = 0;
    ZoomModernSteps& s = zoom_modern_steps();
    s.tag_pixel = [](uint32_t tag, uint8_t, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double,
                     const ComposeTagReader*, uint32_t* out) { return answer(kZmsTagPixel, x, y, fx, fy, tag, 0, out); };
    s.terrain_pixel = [](int64_t x, int64_t y, uint32_t fx, uint32_t fy, double, const int32_t bytes[5], uint32_t* out) {
      if (logging)
        for (int32_t i = 0; i < 5; ++i) last_bytes[i] = bytes[i];
      return answer(kZmsTerrain, x, y, fx, fy, 0, uint32_t(bytes[0]), out);
    };
    s.objects = [](int64_t x, int64_t y, uint32_t fx, uint32_t fy, double, const ComposeTagReader*, uint32_t under,
                   uint32_t* out) { return answer(kZmsObjects, x, y, fx, fy, 0, under, out); };
    s.tag_base = [](uint32_t tag, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double, const ComposeTagReader*,
                    const ComposeTagReader*, uint32_t* out) { return answer(kZmsTagBase, x, y, fx, fy, tag, 0, out); };
    s.tag_blend = [](uint32_t tag, uint8_t, int64_t x, int64_t y, const ComposeTagReader*, uint32_t fx, uint32_t fy,
                     double, uint32_t under, uint32_t* out) { return answer(kZmsTagBlend, x, y, fx, fy, tag, under, out); };
    s.material_pixel = [](int32_t x, int32_t y, uint32_t* out) {
      note(ZoomModernCall{kZmsMaterial, 0, 0, 0, 0, 0, 0, x, y});
      if (rule(kZmsMaterial, x, y) == 0) return 0;
      *out = colour_of(kZmsMaterial, x, y);
      return 1;
    };
    s.overlays = [](int64_t x, int64_t y, uint32_t fx, uint32_t fy, double, int32_t out_x, int32_t out_y,
                    const ComposeTagReader*, uint32_t* colour) {
      if (counting) ++shaded;
      note(ZoomModernCall{kZmsOverlays, x, y, fx, fy, 0, *colour, out_x, out_y});
      const int32_t result = rule(kZmsOverlays, x, y);
      if (result != 0) *colour = colour_of(kZmsOverlays, x, y);
      return result;
    };
    s.plain_test = [](uint32_t tag, uint8_t) {
      note(ZoomModernCall{kZmsPlainTest, 0, 0, 0, 0, tag, 0, 0, 0});
      return rule(kZmsPlainTest, 0, 0);
    };
    s.mark_terrain = [](int32_t x, int32_t y, int32_t, int32_t) {
      note(ZoomModernCall{kZmsMarkTerrain, 0, 0, 0, 0, 0, 0, x, y});
    };
    s.clear_records = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    s.tag_at_marked = [](int32_t, int32_t) { return marked_tag; };
    s.tag_at_zoom = [](int32_t, int32_t) { return second_tag; };
    s.draws_map = [] { return int32_t{1}; };
    s.zoom_count = [] { return count; };
    s.prepare = [](const ViewMapping*) {};
    s.job_start = [](int32_t, int32_t) {
      if (grant_job != 0) ++jobs;
      return grant_job;
    };
    s.job_end = [] {};
    s.art_redraw = [](uint32_t*, int32_t, int32_t, const Rect*, int32_t, int32_t detached, Rect*) {
      ++(detached != 0 ? detached_redraws : redraws);
      return int32_t{0};
    };
    cache = ZoomModernCacheTold{};
    s.set_cache = [](uint32_t* colours, int32_t width, int32_t height, int32_t left, int32_t top) {
      cache = ZoomModernCacheTold{cache.times + 1, colours, width, height, left, top};
    };
  }
  ~ZoomModernRecorder() { zoom_modern_steps() = zoom_modern_steps_defaults(); }
  ZoomModernRecorder(const ZoomModernRecorder&) = delete;
  ZoomModernRecorder& operator=(const ZoomModernRecorder&) = delete;

  // The colour a step answers with at a point: its number in the top byte, the point below.
  static uint32_t colour_of(int32_t step, int64_t x, int64_t y) {
    return uint32_t(step) << 20 | uint32_t((x * 31 + y * 17) & 0xFFFF);
  }
  static std::vector<int32_t> steps() {
    std::vector<int32_t> out;
    for (const ZoomModernCall& c : calls) out.push_back(c.step);
    return out;
  }

 private:
  static void note(const ZoomModernCall& c) {
    if (logging) calls.push_back(c);
  }
  static int32_t answer(int32_t step, int64_t x, int64_t y, uint32_t fx, uint32_t fy, uint32_t tag, uint32_t under,
                        uint32_t* out) {
    note(ZoomModernCall{step, x, y, fx, fy, tag, under, 0, 0});
    if (rule(step, x, y) == 0) return 0;
    *out = colour_of(step, x, y);
    return 1;
  }
};
