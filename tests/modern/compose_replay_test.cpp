// The sample cache and its replay over an animated-terrain scene: the replay after the clock moved
// against a full compose at that clock, the due time, a frame-size change, the zoom layer's
// rectangles and the sampler table's limit; and the scene's frames on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_terrain_scene.h"
#include "support/compose_trace.h"
#include "support/compose_view.h"

namespace {

ViewMapping replay_view(int32_t out_w, int32_t out_h, int32_t out_x, int32_t out_y, int32_t frame_w,
                        int32_t frame_h) {
  ViewMapping v = compose_test_view(64, 48, out_w, out_h, out_x, out_y);
  v.client_w = frame_w;
  v.client_h = frame_h;
  return v;
}

struct ReplayCase {
  const char* name;
  ViewMapping view;
  int32_t fw, fh;
};

class ComposeReplay : public ComposeSceneTest {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    ComposeSceneTest::TearDown();
  }
  void restart() {
    TearDown();
    SetUp();
  }
  // The scene composed whole at the clock into a frame of fw x fh.
  std::vector<uint32_t> composed(const ViewMapping& view, int32_t fw, int32_t fh, int64_t clock) {
    compose_self().anim_clock = clock;
    ComposeScene scene(64, 48);
    compose_terrain_scene(pack, scene);
    scene.frame();
    target = std::make_unique<ComposeSceneTarget>(scene, view, fw, fh);
    Rect clip{0, 0, fw, fh};
    compose_frame_entry(&target->surface, target->frame.data(), fw, fh, &view, &clip);
    return target->frame;
  }
  std::unique_ptr<ComposeSceneTarget> target;
};

const ReplayCase kReplayCases[] = {
    {"integer", replay_view(128, 96, 0, 0, 128, 96), 128, 96},
    {"fit", replay_view(150, 113, 5, 3, 160, 120), 160, 120},
};

}  // namespace

TEST_F(ComposeReplay, AfterTheClockMovesTheReplayGivesTheFullCompose) {
  for (const ReplayCase& c : kReplayCases) {
    restart();
    const std::vector<uint32_t> later = composed(c.view, c.fw, c.fh, 100);
    restart();
    composed(c.view, c.fw, c.fh, 0);
    ASSERT_EQ(compose_self().redraw_pending, 1) << c.name;
    EXPECT_EQ(compose_self().redraw_due, 100u) << c.name;
    EXPECT_GT(compose_self().sampler_count, 0) << c.name;
    std::vector<uint32_t> frame = target->frame;
    EXPECT_NE(frame, later) << c.name << ": the frames differ";
    compose_self().anim_clock = 100;
    Rect out{};
    ASSERT_EQ(compose_replay(frame.data(), c.fw, c.fh, 100'000, &out), 1) << c.name;
    EXPECT_LT(out.x0, out.x1) << c.name;
    EXPECT_EQ(frame, later) << c.name;
    EXPECT_EQ(compose_self().redraw_pending, 1) << c.name << ": still animated";
  }
}

TEST_F(ComposeReplay, BeforeItsDueTimeTheReplayKeepsItsRegion) {
  const ReplayCase& c = kReplayCases[0];
  composed(c.view, c.fw, c.fh, 0);
  const Rect pending = compose_self().redraw_rect;
  std::vector<uint32_t> frame = target->frame;
  const std::vector<uint32_t> before = frame;
  Rect out{};
  EXPECT_EQ(compose_replay(frame.data(), c.fw, c.fh, 99'999, &out), 0);
  EXPECT_EQ(frame, before);
  EXPECT_EQ(compose_self().redraw_pending, 1);
  EXPECT_TRUE(pending.x0 == compose_self().redraw_rect.x0 && pending.y1 == compose_self().redraw_rect.y1);
  // A frame of another size replays nothing either.
  std::vector<uint32_t> other(size_t(64) * 48);
  EXPECT_EQ(compose_replay(other.data(), 64, 48, 100'000, &out), 0);
}

// The timed replay adds its time to the anim section of the speed log when it drew, and only then.
TEST_F(ComposeReplay, TheTimedReplayLogsTheTimeOfARedraw) {
  const ReplayCase& c = kReplayCases[0];
  composed(c.view, c.fw, c.fh, 0);
  std::vector<uint32_t> frame = target->frame;
  ComposeReasonCapture log;
  Rect out{};
  EXPECT_EQ(compose_replay_timed(frame.data(), c.fw, c.fh, 99'999, &out), 0);
  EXPECT_EQ(speed_log_state.sections[kSpeedAnim].count, 0u) << "nothing drawn, nothing counted";
  compose_self().anim_clock = 100;
  EXPECT_EQ(compose_replay_timed(frame.data(), c.fw, c.fh, 100'000, &out), 1);
  EXPECT_EQ(speed_log_state.sections[kSpeedAnim].count, 1u);
  EXPECT_EQ(speed_log_state.sections[kSpeedCompose].count, 0u) << "not as a compose";
}

// The side compose for a frame dump resets the sample cache for itself and puts the frame's records
// back afterwards: slots, recolours, final colours, samplers and the pending replay, as they were.
TEST_F(ComposeReplay, ASnapshotComposeLeavesTheSampleCacheAsItWas) {
  const ReplayCase& c = kReplayCases[0];
  composed(c.view, c.fw, c.fh, 0);
  ASSERT_NE(compose_self().sample_slots, nullptr);
  const size_t n = size_t(c.fw) * c.fh;
  compose_self().sample_base[5] = 0x80102030u;  // a recolour the compose did not make, kept all the same
  const std::vector<uint64_t> slots(compose_self().sample_slots, compose_self().sample_slots + n);
  const std::vector<uint32_t> bases(compose_self().sample_base, compose_self().sample_base + n);
  const std::vector<uint32_t> colours(compose_self().sample_colour, compose_self().sample_colour + n);
  const std::vector<ComposeSampler> samplers(compose_self().samplers, compose_self().samplers + kComposeSamplers);
  const int32_t count = compose_self().sampler_count;
  ASSERT_GT(count, 0);
  std::vector<uint32_t> side = target->frame;
  const Rect part{0, 0, 40, 24};  // the dump's own rectangle, less than the recorded frame
  compose_frame_snapshot(&target->surface, side.data(), c.fw, c.fh, &c.view, &part);
  EXPECT_EQ(std::vector<uint64_t>(compose_self().sample_slots, compose_self().sample_slots + n), slots);
  EXPECT_EQ(std::vector<uint32_t>(compose_self().sample_base, compose_self().sample_base + n), bases);
  EXPECT_EQ(std::vector<uint32_t>(compose_self().sample_colour, compose_self().sample_colour + n), colours);
  EXPECT_EQ(std::memcmp(compose_self().samplers, samplers.data(), sizeof(ComposeSampler) * kComposeSamplers), 0);
  EXPECT_EQ(compose_self().sampler_count, count);
  // The records still replay the next frame.
  std::vector<uint32_t> frame = target->frame;
  compose_self().anim_clock = 100;
  Rect out{};
  EXPECT_EQ(compose_replay(frame.data(), c.fw, c.fh, 100'000, &out), 1);
}

namespace {

int64_t replay_records(int32_t w, int32_t h) {
  int64_t n = 0;
  for (int64_t i = 0; i < int64_t{w} * h; ++i) n += (compose_self().sample_slots[i] & 0xFFFF) != 0 ? 1 : 0;
  return n;
}

}  // namespace

// While the controller redraws animations (reuse recorded), a recorded pixel takes its recorded
// colour instead of being composed at the new clock.
TEST_F(ComposeReplay, AnAnimationJobTakesTheRecordedColours) {
  const ReplayCase& c = kReplayCases[0];
  restart();
  const std::vector<uint32_t> later = composed(c.view, c.fw, c.fh, 100);
  restart();
  const std::vector<uint32_t> first = composed(c.view, c.fw, c.fh, 0);
  ASSERT_NE(first, later);
  compose_self().anim_clock = 100;
  compose_set_reuse_recorded(1);
  ASSERT_EQ(compose_self().reuse_recorded, 1);
  Rect clip{0, 0, c.fw, c.fh};
  compose_frame_entry(&target->surface, target->frame.data(), c.fw, c.fh, &c.view, &clip);
  compose_set_reuse_recorded(0);
  int64_t recorded = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    if ((compose_self().sample_slots[i] & 0xFFFF) == 0) continue;
    ++recorded;
    ASSERT_EQ(target->frame[i], compose_self().sample_colour[i]) << i;
  }
  EXPECT_GT(recorded, 0);
  EXPECT_EQ(target->frame, first) << "nothing composed at the new clock";
}

// A pixel composed from its sample alone while animations were redrawn keeps a reuse word that
// says so; a later compose takes the colour the replay kept up instead of composing the pixel, and
// the pixel stays recorded.
TEST_F(ComposeReplay, ALaterComposeTakesTheReplayedSamples) {
  const ReplayCase& c = kReplayCases[0];
  restart();
  const std::vector<uint32_t> later = composed(c.view, c.fw, c.fh, 100);
  restart();
  composed(c.view, c.fw, c.fh, 0);
  // The controller found the whole surface damaged: the records go, and the animation jobs make
  // them anew.
  compose_drop_sample_cache();
  compose_set_reuse_recorded(1);
  Rect clip{0, 0, c.fw, c.fh};
  compose_frame_entry(&target->surface, target->frame.data(), c.fw, c.fh, &c.view, &clip);
  compose_set_reuse_recorded(0);
  const int64_t recorded = replay_records(c.fw, c.fh);
  ASSERT_GT(recorded, 0);
  int64_t marked = 0;
  for (int64_t i = 0; i < int64_t{c.fw} * c.fh; ++i)
    marked += (compose_self().reuse_word[i] & (kReuseSampled | 3u)) == kReuseSampled ? 1 : 0;
  EXPECT_EQ(marked, recorded);
  compose_self().anim_clock = 100;
  Rect out{};
  ASSERT_EQ(compose_replay(target->frame.data(), c.fw, c.fh, 100'000, &out), 1);
  struct Case {
    const char* name;
    int32_t enabled;
  } cases[] = {{"reuse enabled", 1}, {"reuse disabled", 0}};
  uint64_t taken[2] = {0, 0};
  const std::vector<uint32_t> replayed = target->frame;
  const std::vector<uint64_t> slots(compose_self().sample_slots, compose_self().sample_slots + replayed.size());
  const std::vector<uint32_t> words(compose_self().reuse_word, compose_self().reuse_word + replayed.size());
  for (const Case& k : cases) {
    std::copy(slots.begin(), slots.end(), compose_self().sample_slots);
    std::copy(words.begin(), words.end(), compose_self().reuse_word);
    std::vector<uint32_t> frame = replayed;
    compose_set_reuse_enabled(k.enabled);
    const uint64_t reused = compose_stats()->counters[kStatReused];
    clip = Rect{0, 0, c.fw, c.fh};
    compose_frame_entry(&target->surface, frame.data(), c.fw, c.fh, &c.view, &clip);
    EXPECT_EQ(frame, later) << k.name << ": the frame of the new clock";
    EXPECT_EQ(replay_records(c.fw, c.fh), recorded) << k.name << ": recorded again or kept";
    taken[k.enabled] = compose_stats()->counters[kStatReused] - reused;
  }
  EXPECT_EQ(taken[1], taken[0] + static_cast<uint64_t>(recorded)) << "the recorded pixels taken, not composed";
  compose_set_reuse_enabled(1);
}

// A still placement over animated terrain (its margin reaching beyond its picture) is one plain
// recolour: the pixel is recorded with the placement's blend mode and sample, and the replay draws
// the placement over the next frame of the terrain.
TEST_F(ComposeReplay, APlainRecolourOverTheTerrainIsRecordedAndReplayed) {
  const ReplayCase& c = kReplayCases[0];
  const auto with_placement = [&](int64_t clock) {
    compose_self().anim_clock = clock;
    ComposeScene scene(64, 48);
    compose_terrain_scene(pack, scene);
    const int32_t glass = pack.add_asset(30, pack.add_solid(16, 16, 0x80FF0000u), 0, 0, 8, 8);
    pack.asset(glass).overflow = 4;
    pack.asset(glass).layer = 2;
    pack.set_prov_picture(5, 30, 8, 8);
    pack.install();
    scene.picture(5, Rect{12, 12, 20, 20}, 90);  // on the animated square at (0, 0)
    scene.frame();
    target = std::make_unique<ComposeSceneTarget>(scene, c.view, c.fw, c.fh);
    Rect clip{0, 0, c.fw, c.fh};
    compose_frame_entry(&target->surface, target->frame.data(), c.fw, c.fh, &c.view, &clip);
    return target->frame;
  };
  restart();
  const std::vector<uint32_t> later = with_placement(100);
  restart();
  with_placement(0);
  // Output (20, 20) is game pixel (10, 10): in the margin, over the animated terrain.
  const size_t at = 20 * size_t(c.fw) + 20;
  const uint64_t slot = compose_self().sample_slots[at];
  ASSERT_NE(slot & 0xFFFF, 0u) << "recorded, not a draw-list item";
  EXPECT_EQ(slot >> 48, 1u) << "normal blend + 1";
  EXPECT_EQ(compose_self().sample_base[at], 0x80FF0000u);
  EXPECT_EQ(compose_self().sample_colour[at], target->frame[at]);
  std::vector<uint32_t> frame = target->frame;
  ASSERT_NE(frame[at], later[at]);
  compose_self().anim_clock = 100;
  Rect out{};
  ASSERT_EQ(compose_replay(frame.data(), c.fw, c.fh, 100'000, &out), 1);
  int64_t recoloured = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    if ((compose_self().sample_slots[i] & 0xFFFF) == 0 || compose_self().sample_slots[i] >> 48 == 0) continue;
    ++recoloured;
    ASSERT_EQ(frame[i], later[i]) << i % c.fw << "," << i / c.fw;
  }
  EXPECT_GT(recoloured, 1);
}

TEST_F(ComposeReplay, AfterASizeChangeNothingIsReplayedUntilAComposeRecords) {
  const ReplayCase& c = kReplayCases[0];
  composed(c.view, c.fw, c.fh, 0);
  // A compose at another size frees the planes and records anew at its own size.
  const ReplayCase& fit = kReplayCases[1];
  ComposeScene scene(64, 48);
  compose_terrain_scene(pack, scene);
  scene.frame();
  ComposeSceneTarget t(scene, fit.view, fit.fw, fit.fh);
  compose_self().redraw_pending = 0;
  compose_sample_reset();
  compose_sample_free_planes();
  std::vector<uint32_t> frame(size_t(fit.fw) * fit.fh);
  Rect out{};
  EXPECT_EQ(compose_replay(frame.data(), fit.fw, fit.fh, 100'000, &out), 0) << "nothing recorded at this size";
  Rect clip{0, 0, fit.fw, fit.fh};
  compose_frame_entry(&t.surface, t.frame.data(), fit.fw, fit.fh, &fit.view, &clip);
  EXPECT_EQ(compose_self().sample_width, fit.fw);
  EXPECT_EQ(compose_replay(t.frame.data(), fit.fw, fit.fh, 100'000, &out), 1);
}

TEST_F(ComposeReplay, PixelsUnderTheZoomLayerAreLeftAlone) {
  const ReplayCase& c = kReplayCases[0];
  composed(c.view, c.fw, c.fh, 0);
  std::vector<uint32_t> frame = target->frame;
  const std::vector<uint32_t> before = frame;
  zoom.shown = 1;
  zoom.clip.count = 1;
  zoom.clip.rects[0] = Rect{0, 0, 128, 32};  // the animated square's top half
  compose_self().anim_clock = 100;
  Rect out{};
  ASSERT_EQ(compose_replay(frame.data(), c.fw, c.fh, 100'000, &out), 1);
  EXPECT_GE(out.y0, 32);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 128; ++x) ASSERT_EQ(frame[size_t(y) * 128 + x], before[size_t(y) * 128 + x]) << x << "," << y;
  EXPECT_GE(compose_self().redraw_rect.y0, 32) << "nor kept pending";
}

TEST_F(ComposeReplay, The3073rdSamplerGivesADrawListItem) {
  pack.install();
  for (int32_t i = 0; i < kComposeSamplersMax; ++i) ASSERT_GT(compose_sampler_find(i, 0, 1, 1), 0) << i;
  EXPECT_EQ(compose_sampler_find(5, 0, 1, 1), compose_sampler_find(5, 0, 1, 1)) << "found again";
  EXPECT_EQ(compose_sampler_find(kComposeSamplersMax, 0, 1, 1), 0);
  EXPECT_EQ(compose_self().sampler_count, kComposeSamplersMax);
  ComposeThreadState& st = compose_thread();
  st.pixel_sample_request = ComposeSampleRequest{1, kComposeSamplersMax, 0, 3, 4, 1, 1, 250};
  ComposePixel p{};
  p.dest_x = 7;
  p.dest_y = 2;
  compose_sample_record(&p, 0, -1, 16, 8, 0, 0, 0x123456);
  ASSERT_NE(compose_self().sample_slots, nullptr);
  EXPECT_EQ(compose_self().sample_slots[2 * 16 + 7], 0u);
  EXPECT_EQ(st.pixel_has_draw_item, 1);
  EXPECT_EQ(compose_self().redraw_pending, 0);
  // A known sampler records the pixel with its position in 1/2048.
  st.pixel_sample_request.image = 5;
  st.pixel_has_draw_item = 0;
  compose_sample_record(&p, 0, -1, 16, 8, 2, 0xFF00FF00u, 0x123456);
  const uint64_t slot = compose_self().sample_slots[2 * 16 + 7];
  EXPECT_EQ(slot & 0xFFFF, uint64_t(compose_sampler_find(5, 0, 1, 1)));
  EXPECT_EQ(slot >> 16 & 0xFFFF, 3u * 2048);
  EXPECT_EQ(slot >> 32 & 0xFFFF, 4u * 2048);
  EXPECT_EQ(slot >> 48, 2u);
  EXPECT_EQ(compose_self().sample_base[2 * 16 + 7], 0xFF00FF00u);
  EXPECT_EQ(compose_self().sample_colour[2 * 16 + 7], 0x123456u);
  EXPECT_EQ(st.pixel_has_draw_item, 0);
  EXPECT_EQ(compose_self().redraw_pending, 1);
  EXPECT_EQ(compose_self().redraw_due, 250u);
  EXPECT_EQ(compose_fixed_11(40.0), 65535) << "clamped";
  EXPECT_EQ(compose_fixed_11(-1.0), 0);
}

// The animated scene composed into a large frame with 1, 2 and all threads, then replayed at the
// next frame (in jobs on the pool once the frame is large): the same pixels every time.
TEST_F(ComposeReplay, ParallelAnimatedTerrainGivesTheSameFrames) {
  const ViewMapping view = replay_view(1024, 768, 0, 0, 1024, 768);
  const int32_t all = worker_count();
  std::vector<uint32_t> first, replayed;
  for (int32_t threads : {1, 2, all}) {
    restart();
    parallel_set_cap(threads);
    const std::vector<uint32_t> frame0 = composed(view, 1024, 768, 0);
    std::vector<uint32_t> frame = frame0;
    compose_self().anim_clock = 100;
    Rect out{};
    ASSERT_EQ(compose_replay(frame.data(), 1024, 768, 100'000, &out), 1) << threads;
    if (threads == 1) {
      first = frame0;
      replayed = frame;
      continue;
    }
    EXPECT_EQ(frame0, first) << threads << " threads";
    EXPECT_EQ(frame, replayed) << threads << " threads, the replay";
  }
  restart();
  EXPECT_EQ(composed(view, 1024, 768, 100), replayed) << "the replay is the compose at its clock";
}

// Over animated terrain with its sample records, an animation job that takes the recorded colours,
// the replay and the composes after it leave, compose by compose, what the pixel walk leaves (every
// steady row dropped before each compose): frame, changed rectangle, counts, records and samples.
TEST_F(ComposeReplay, RowsTakenWholeAroundTheSampleCacheGiveThePixelWalksFrames) {
  const ReplayCase& c = kReplayCases[0];
  const size_t n = size_t(c.fw) * c.fh;
  std::vector<std::vector<uint64_t>> runs[2];
  for (int32_t walk : {1, 0}) {
    restart();
    composed(c.view, c.fw, c.fh, 0);
    auto step = [&](int64_t clock, int32_t recorded) {
      if (walk != 0) compose_steady_drop();
      compose_self().anim_clock = clock;
      compose_set_reuse_recorded(recorded);
      Rect clip{0, 0, c.fw, c.fh};
      compose_frame_entry(&target->surface, target->frame.data(), c.fw, c.fh, &c.view, &clip);
      compose_set_reuse_recorded(0);
      std::vector<uint64_t> r(target->frame.begin(), target->frame.end());
      r.insert(r.end(), {uint64_t(clip.x0), uint64_t(clip.y0), uint64_t(clip.x1), uint64_t(clip.y1)});
      r.insert(r.end(), compose_self().stats_record.counters, compose_self().stats_record.counters + 4);
      r.insert(r.end(), compose_self().reuse_word, compose_self().reuse_word + n);
      r.insert(r.end(), compose_self().sample_slots, compose_self().sample_slots + n);
      runs[walk].push_back(std::move(r));
    };
    step(0, 0);
    step(0, 0);
    step(100, 1);
    Rect out{};
    compose_replay(target->frame.data(), c.fw, c.fh, 100'000, &out);
    step(100, 0);
    step(100, 0);
    // Rows found steady meanwhile, and the replay then changes the recorded colours again.
    compose_self().anim_clock = 200;
    compose_replay(target->frame.data(), c.fw, c.fh, 200'000, &out);
    step(200, 0);
    step(200, 0);
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t k = 0; k < runs[0].size(); ++k) EXPECT_TRUE(runs[0][k] == runs[1][k]) << "compose " << k;
}

// A reset of planes of several megabytes, cleared in pieces on the pool, leaves no slot of the
// plane's last piece or of a piece's edges recorded at any pool size, nor touches the colours.
TEST(ComposeSampleReset, EverySlotOfALargePlaneIsForgottenAtEveryPoolSize) {
  constexpr int32_t kW = 721, kH = 401;  // 2.3 MB of slots, not a multiple of the pieces
  constexpr size_t kN = size_t(kW) * kH;
  for (int32_t threads : {1, 2, 0}) {
    SCOPED_TRACE(threads);
    compose_fresh();
    parallel_set_cap(threads);
    ComposeRecord& rec = compose_self();
    rec.sample_slots = static_cast<uint64_t*>(host_calloc(8 * kN));
    rec.sample_base = static_cast<uint32_t*>(host_calloc(4 * kN));
    rec.sample_colour = static_cast<uint32_t*>(host_calloc(4 * kN));
    rec.sample_width = kW;
    rec.sample_height = kH;
    for (size_t i = 0; i < kN; ++i) {
      rec.sample_slots[i] = 0x0001000200030000ull | (i % 4095 + 1);
      rec.sample_colour[i] = static_cast<uint32_t>(i);
    }
    rec.redraw_pending = 1;
    compose_sample_reset();
    size_t kept = 0, colours = 0;
    for (size_t i = 0; i < kN; ++i) {
      kept += rec.sample_slots[i] != 0 ? 1 : 0;
      colours += rec.sample_colour[i] == static_cast<uint32_t>(i) ? 1 : 0;
    }
    EXPECT_EQ(kept, 0u);
    EXPECT_EQ(colours, kN);
    EXPECT_EQ(rec.redraw_pending, 0);
    parallel_set_cap(0);
    compose_fresh();
  }
}
