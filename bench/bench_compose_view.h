// The view of the compositor's benchmarks: the game's 640 x 480 screen shown at x2 in a 1920 x
// 1080 frame and at x4 in a 3840 x 2160 one, centred.
#pragma once
#include <cstdint>

#include "present/pres_view.h"

inline ViewMapping bench_compose_view(int32_t frame_w, int32_t frame_h) {
  ViewMapping v{};
  v.client_w = frame_w;
  v.client_h = frame_h;
  v.src_w = 640;
  v.src_h = 480;
  v.aspect_num = v.aspect_den = 1;
  const int32_t factor = frame_w >= 3840 ? 4 : 2;
  v.out_w = 640 * factor;
  v.out_h = 480 * factor;
  v.out_x = (frame_w - v.out_w) / 2;
  v.out_y = (frame_h - v.out_h) / 2;
  v.factor_x = v.factor_y = factor;
  return v;
}
