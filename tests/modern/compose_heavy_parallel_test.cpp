// A screen heavy in terrain, placements and text composed at more than twice its size: every pool
// size gives the bytes of one thread, each pixel is what a compose of that pixel alone gives (the
// layers' memos of a game pixel change nothing), and a compose after the screen changed gives what a
// fresh compositor gives for the new screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "support/compose_heavy_scene.h"
#include "support/compose_fresh.h"
#include "support/compose_scene_jobs.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"
#include "support/zoom_fake.h"

namespace {

constexpr int32_t kHeavyParallelW = 320, kHeavyParallelH = 240, kHeavyParallelOutW = 720, kHeavyParallelOutH = 540;

// What a compose leaves that the bands write: the frame, the reuse words and the statistics.
struct HeavyParallelResult {
  std::vector<uint32_t> frame, words;
  std::vector<uint64_t> stats;
  bool operator==(const HeavyParallelResult&) const = default;
};

size_t heavy_parallel_differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return a.size() + b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

// Each compositor over a pack of its own, so that every compose sees the same pack.
class ComposeHeavyParallel : public ::testing::Test {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    compose_fresh();
    heavy.reset();
  }
  // A fresh compositor over a fresh pack (the screen's tag planes are made anew: draw after it).
  void restart() {
    compose_fresh();
    heavy = std::make_unique<PackFake>();
    heavy->install();
    zoom.install();
    compose_arm_provenance();
    compose_set_enabled(1);
  }
  // The fresh compositor's whole compose of the screen drawn at salt, at the animation clock, the pool
  // capped at threads; async lets the bands run on after the call and collects them.
  HeavyParallelResult compose(int32_t threads, bool async, int64_t clock, int32_t salt = 0) {
    restart();
    ComposeScene scene(kHeavyParallelW, kHeavyParallelH);
    const ComposeHeavyScene s = compose_heavy_scene(*heavy, scene);
    if (salt != 0) compose_heavy_scene_draw(scene, s, salt);
    compose_self().anim_clock = clock;
    scene.frame();
    parallel_set_cap(threads);
    ComposeSceneTarget t(scene, view, kHeavyParallelOutW, kHeavyParallelOutH);
    Rect clip{0, 0, kHeavyParallelOutW, kHeavyParallelOutH};
    if (async) {
      const Rect source{0, 0, kHeavyParallelW, kHeavyParallelH};
      compose_frame_async(&t.surface, t.frame.data(), kHeavyParallelOutW, kHeavyParallelOutH, &view, &source, &clip);
      Rect taken{};
      compose_async_take(&taken);
    } else {
      compose_frame_entry(&t.surface, t.frame.data(), kHeavyParallelOutW, kHeavyParallelOutH, &view, &clip);
    }
    HeavyParallelResult r;
    r.frame = t.frame;
    const size_t n = size_t(kHeavyParallelOutW) * kHeavyParallelOutH;
    if (compose_self().reuse_word != nullptr) r.words.assign(compose_self().reuse_word, compose_self().reuse_word + n);
    for (int32_t k = 0; k < 4; ++k) r.stats.push_back(compose_self().stats_record.counters[k]);
    return r;
  }
  const ViewMapping view = compose_test_view(kHeavyParallelW, kHeavyParallelH, kHeavyParallelOutW, kHeavyParallelOutH);
  std::unique_ptr<PackFake> heavy;
  ZoomFake zoom;
};

}  // namespace

// At the animation's first frame and between its frames (blended cells); synchronous and asynchronous.
TEST_F(ComposeHeavyParallel, EveryPoolSizeGivesTheBytesOfOneThread) {
  for (const int64_t clock : {0, 150}) {
    const HeavyParallelResult one = compose(1, false, clock);
    ASSERT_GT(one.stats[kStatComposed], uint64_t{kHeavyParallelOutW} * kHeavyParallelOutH / 2);
    for (const int32_t threads : kPoolSizesUnderTest) {
      for (const bool async : {false, true}) {
        const HeavyParallelResult many = compose(threads, async, clock);
        EXPECT_EQ(heavy_parallel_differ(one.frame, many.frame), 0u)
            << threads << " threads, async " << async << ", clock " << clock;
        EXPECT_EQ(heavy_parallel_differ(one.words, many.words), 0u) << threads << " threads, async " << async;
        EXPECT_EQ(one.stats, many.stats) << threads << " threads, async " << async;
      }
    }
  }
}

// Pixels on a sparse grid over the whole output, each composed alone (an isolated compose of one
// destination pixel into the plain picture), against the isolated compose of the whole output.
TEST_F(ComposeHeavyParallel, EachPixelIsWhatItsOwnComposeGives) {
  restart();
  ComposeScene scene(kHeavyParallelW, kHeavyParallelH);
  compose_heavy_scene(*heavy, scene);
  scene.frame();
  ComposeSceneTarget whole(scene, view, kHeavyParallelOutW, kHeavyParallelOutH);
  const std::vector<uint32_t> plain = whole.frame;
  Rect clip{0, 0, kHeavyParallelOutW, kHeavyParallelOutH};
  compose_isolated_frame(&whole.surface, whole.frame.data(), kHeavyParallelOutW, kHeavyParallelOutH, &view, &clip, 0);
  std::vector<uint32_t> alone = plain;
  int32_t changed = 0, differ = 0;
  for (int32_t y = 1; y < kHeavyParallelOutH; y += 7) {
    for (int32_t x = (y * 3) % 11; x < kHeavyParallelOutW; x += 11) {
      Rect one{x, y, x + 1, y + 1};
      compose_isolated_frame(&whole.surface, alone.data(), kHeavyParallelOutW, kHeavyParallelOutH, &view, &one, 0);
      const size_t i = size_t(y) * kHeavyParallelOutW + x;
      changed += whole.frame[i] != plain[i] ? 1 : 0;
      if (alone[i] != whole.frame[i] && differ++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(changed, 3000);
}

// The screen redrawn (other squares animated, other characters) and composed over the first screen's
// compositor, its caches and memos filled, gives what a fresh compositor gives for it.
TEST_F(ComposeHeavyParallel, ACompositionAfterTheScreenChangedIsAFreshOnes) {
  const HeavyParallelResult fresh = compose(3, false, 0, 1);
  restart();
  ComposeScene scene(kHeavyParallelW, kHeavyParallelH);
  const ComposeHeavyScene s = compose_heavy_scene(*heavy, scene);
  scene.frame();
  parallel_set_cap(3);
  {
    ComposeSceneTarget first(scene, view, kHeavyParallelOutW, kHeavyParallelOutH);
    compose_scene_whole(first, view);
  }
  compose_heavy_scene_draw(scene, s, 1);
  scene.frame();
  ComposeSceneTarget t(scene, view, kHeavyParallelOutW, kHeavyParallelOutH);
  compose_request_full("test");
  compose_scene_whole(t, view);
  EXPECT_EQ(heavy_parallel_differ(t.frame, fresh.frame), 0u);
}
