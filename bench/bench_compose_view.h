// The view of the compositor's benchmarks: the game's 640 x 480 screen shown at x2 in a 1920 x 1080
// frame and at x4 in a 3840 x 2160 one, centred; or, with fit, sharp and as tall as the frame.
#pragma once
#include <cstdint>

#include "present/pres_view.h"

inline ViewMapping bench_compose_view(int32_t frame_w, int32_t frame_h, int32_t fit = 0) {
  ViewMapping v{};
  v.client_w = frame_w;
  v.client_h = frame_h;
  v.src_w = 640;
  v.src_h = 480;
  v.aspect_num = v.aspect_den = 1;
  const int32_t factor = frame_w >= 3840 ? 4 : 2;
  v.out_w = fit != 0 ? frame_h * 4 / 3 : 640 * factor;
  v.out_h = fit != 0 ? frame_h : 480 * factor;
  v.out_x = (frame_w - v.out_w) / 2;
  v.out_y = (frame_h - v.out_h) / 2;
  v.fit = fit;
  v.sharp = fit;
  v.factor_x = v.factor_y = fit != 0 ? 0 : factor;
  return v;
}
