// The whole-frame benchmarks' timed part: full composes of a scene's frame at the case's thread
// count, each beside a memcpy of the frame (bench_beside_memcpy.h), their bytes then checked against
// the frame one thread composes. A compose blends over what the frame holds, so the reference and
// the check each start from the plain picture the target was made with.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_beside_memcpy.h"
#include "host/host_pool.h"
#include "host/host_rect.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_scene.h"

inline void bench_full_composes_checked(benchmark::State& state, ComposeSceneTarget& target, const ViewMapping& view,
                                        int32_t frame_w, int32_t frame_h, int32_t threads) {
  const auto full = [&] {
    compose_request_full("bench");
    Rect r{0, 0, frame_w, frame_h};
    compose_frame_entry(&target.surface, target.frame.data(), frame_w, frame_h, &view, &r);
  };
  std::vector<uint32_t> copy(target.frame.size());
  const std::vector<uint32_t> plain = target.frame;
  parallel_set_cap(1);
  full();
  const std::vector<uint32_t> reference = target.frame;
  target.frame = plain;
  parallel_set_cap(threads);
  bench_beside_memcpy(state, copy.data(), target.frame.data(), copy.size() * 4, full);
  target.frame = plain;
  full();
  if (target.frame != reference) state.SkipWithError("the composed frame differs from the one-thread frame");
  parallel_set_cap(0);
}
