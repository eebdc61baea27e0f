// The mirror checks over the game's tile calls: the key and render checks from call events whose
// arguments sit on the 16-bit stack, the report lines and their limits, the key set's limit, the
// summary, and the refusals of the start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/core_read.h"
#include "present/diag/mirror_checks.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "present/mirror_support.h"
#include "support/dos_engine_recorder.h"
#include "support/machine_fixture.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr uint16_t kMirrorArgs = 0x8000;  // where the test's call arguments sit in DGROUP
constexpr uint32_t kMirrorLookupRet = 0x11100579, kMirrorInsertRet = 0x111005B8;

uint32_t g_mirror_our_key = 0;
uint8_t g_mirror_our_tile[1024] = {};

uint32_t mirror_fake_key(const WorldSnapshot*, int32_t x, int32_t y) {
  return g_mirror_our_key != 0 ? g_mirror_our_key : static_cast<uint32_t>(x << 8 | y);
}
void mirror_fake_quarters(uint32_t, int32_t, uint8_t* out) {
  for (int32_t i = 0; i < 1024; ++i) out[i] = g_mirror_our_tile[i];
}

class MirrorChecksTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    saved_ = zoom_routines;
    zoom_routines.zoom_world_terrain_key = mirror_fake_key;
    zoom_routines.zoom_square_quarters = mirror_fake_quarters;
    g_mirror_our_key = 0;
    for (int32_t i = 0; i < 1024; ++i) g_mirror_our_tile[i] = static_cast<uint8_t>(i * 7);
  }
  void TearDown() override {
    mirror_checks_end();
    zoom_routines = saved_;
    MachineTest::TearDown();
  }

  static void take(void* self, const char* text) { static_cast<MirrorChecksTest*>(self)->lines_.push_back(text); }
  void start() { ASSERT_EQ(mirror_checks_start(1, &MirrorChecksTest::take, this), 0); }

  CallEvent event(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> words) {
    return mirror_test_event(hook, phase, ret, words, kMirrorArgs);
  }
  void enter_tile(int16_t x, int16_t y, int16_t px, int16_t py) {
    mirror_on_call(event(124, 1, 0x111004AE, {static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                                              static_cast<uint16_t>(px), static_cast<uint16_t>(py)}));
  }
  void leave_tile() { mirror_on_call(event(124, 2, 0, {})); }
  void lookup(uint32_t key, uint16_t variant, uint32_t ret = kMirrorLookupRet) {
    mirror_on_call(event(122, 1, ret, {static_cast<uint16_t>(key), static_cast<uint16_t>(key >> 16), variant}));
  }
  // A tile block in the game's form (32, 32, then the pixels) and its handle.
  uint16_t tile_block(const uint8_t* pixels, uint32_t size = 1028) {
    uint16_t handle = 0;
    const uint16_t sel = vm_alloc_block(size, 0, &handle);
    EXPECT_NE(sel, 0);
    if (size >= 4) {
      vm_write16(vm_far(sel, 0), 32);
      vm_write16(vm_far(sel, 2), 32);
    }
    for (uint32_t i = 0; i < 1024 && 4 + i < size; ++i) vm_write8(vm_far(sel, 4 + i), pixels[i]);
    return handle;
  }
  std::string at_time(const char* tail) {
    char head[64];
    std::snprintf(head, sizeof head, "virtual_us %llu ", static_cast<unsigned long long>(core_virtual_time()));
    return head + std::string(tail);
  }

  ZoomRoutines saved_;
  std::vector<std::string> lines_;
};

TEST_F(MirrorChecksTest, KeyChecksCompareTheGameKeyWithTheNativeKeyOfTheSquareBeingDrawn) {
  start();
  enter_tile(3, 2, 96, 64);
  lookup(0x0302, 4);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorKey], 1u);
  EXPECT_EQ(mirror_counts().mismatched, 0u);
  EXPECT_TRUE(lines_.empty()) << "a matching key writes no line";
  lookup(0x00ABCDEF, 4);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "mirror 2 " + at_time("kind key rect 96 64 128 96 MISMATCH pixels 1 first 3 2 core ABCDEF ours 302"));
  leave_tile();
  // A column past the date line is the wrapped square's key.
  enter_tile(-1, 5, -32, 0);
  lookup(0x4F05, 0);
  leave_tile();
  EXPECT_EQ(mirror_counts().kind_mismatched[kMirrorKey], 1u);
  EXPECT_EQ(mirror_counts().keys, 3u);
}

TEST_F(MirrorChecksTest, OnlyDrawMapTilesOwnLookupsAreChecked) {
  start();
  lookup(1, 0);
  EXPECT_EQ(mirror_counts().checks, 0u) << "outside any DrawMapTile";
  leave_tile();
  EXPECT_EQ(mirror_counts().tile_depth, 0) << "an exit without an entry does not go below 0";
  lookup(1, 0);
  EXPECT_EQ(mirror_counts().checks, 0u);
  enter_tile(1, 1, 0, 0);
  lookup(1, 0, 0x11100580);
  EXPECT_EQ(mirror_counts().checks, 0u) << "called from elsewhere";
  lookup(0x0101, 0);
  EXPECT_EQ(mirror_counts().checks, 1u);
}

TEST_F(MirrorChecksTest, RenderChecksCompareTheStoredTileWithTheComposedOne) {
  start();
  enter_tile(1, 1, 0, 0);
  uint8_t pixels[1024];
  for (int32_t i = 0; i < 1024; ++i) pixels[i] = g_mirror_our_tile[i];
  const uint16_t same = tile_block(pixels);
  mirror_on_call(event(121, 1, kMirrorInsertRet, {0x10, 0, 3, same}));
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorRender], 1u);
  EXPECT_TRUE(lines_.empty());
  pixels[3 * 32 + 5] ^= 0xFF;
  const uint16_t off_by_one = tile_block(pixels);
  mirror_on_call(event(121, 1, kMirrorInsertRet, {0x10, 0, 3, off_by_one}));
  ASSERT_EQ(lines_.size(), 1u);
  char expected[160];
  std::snprintf(expected, sizeof expected, "kind render rect 0 0 32 32 MISMATCH pixels 1 first 5 3 core %X ours %X",
                static_cast<unsigned>(pixels[101]), static_cast<unsigned>(g_mirror_our_tile[101]));
  EXPECT_EQ(lines_[0], "mirror 2 " + at_time(expected));
  const uint16_t short_block = tile_block(pixels, 1000);
  mirror_on_call(event(121, 1, kMirrorInsertRet, {0x10, 0, 3, short_block}));
  mirror_on_call(event(121, 1, kMirrorInsertRet, {0x10, 0, 3, 0}));
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_NE(lines_[1].find("MISMATCH pixels 1 first -1 -1 core 3E8 ours 20"), std::string::npos) << lines_[1];
  EXPECT_NE(lines_[2].find("MISMATCH pixels 1 first -1 -1 core 0 ours 20"), std::string::npos) << lines_[2];
  mirror_on_call(event(121, 1, 0x11100580, {0x10, 0, 3, 0}));
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorRender], 4u) << "an insert from elsewhere is not checked";
}

TEST_F(MirrorChecksTest, MismatchLinesStopAfterTwoThousandWhileTheCountsGoOn) {
  start();
  for (uint32_t i = 0; i < 2001; ++i) mirror_check_report(kMirrorSettled, 0, 0, 0, 0, 1, 1, -1, -1, 7, 0x2000);
  EXPECT_EQ(lines_.size(), 2000u);
  EXPECT_EQ(mirror_counts().mismatched, 2001u);
  EXPECT_EQ(mirror_counts().mismatch_lines, 2000u);
  EXPECT_EQ(lines_[1999], "mirror 2000 " + at_time("kind settled rect 0 0 0 0 MISMATCH pixels 1 first -1 -1 core 7 ours "
                                                   "2000 call "));
  mirror_check_report(kMirrorSettled, 0, 0, 64, 32, 2048, 0, 0, 0, 0, 0);
  EXPECT_EQ(lines_.back(), "mirror 2002 " + at_time("kind settled rect 0 0 64 32 ok pixels 2048 call "))
      << "ok lines are not limited";
  mirror_check_report(kMirrorKey, 0, 0, 32, 32, 0, 0, 0, 0, 5, 5);
  EXPECT_EQ(lines_.size(), 2001u) << "only a settled check reports an ok";
}

TEST_F(MirrorChecksTest, TheKeySetStopsAtItsLimitWhileKeyChecksGoOn) {
  start();
  enter_tile(0, 0, 0, 0);
  for (uint32_t k = 0; k < 9000; ++k) lookup(k, 0);
  lookup(5, 0);
  EXPECT_EQ(mirror_counts().keys, 8192u);
  EXPECT_EQ(mirror_counts().kind_checks[kMirrorKey], 9001u);
}

TEST_F(MirrorChecksTest, TheEndSummarisesOnceAndDoesNothingWhileInactive) {
  mirror_checks_end();
  EXPECT_TRUE(lines_.empty());
  start();
  enter_tile(2, 3, 64, 96);
  lookup(0x0203, 1);
  lookup(0x0203, 1);
  lookup(9, 1);
  mirror_checks_end();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1], "end mirror checks 3 mismatches 1 unexplained 0 key 3 render 0 settled 0 mismatched 1 0 0 keys 2 "
                       "units 0 cities 0");
  EXPECT_EQ(mirror_counts().active, 0);
  mirror_checks_end();
  EXPECT_EQ(lines_.size(), 2u);
  lookup(9, 1);
  EXPECT_EQ(mirror_counts().checks, 0u) << "inactive, the calls are ignored";
}

TEST_F(MirrorChecksTest, TheStartRefusesWrongTypesTheMissingDosPresentationAndNoMemory) {
  EXPECT_EQ(mirror_checks_start(0, &MirrorChecksTest::take, this), -1);
  EXPECT_EQ(mirror_checks_start(3, &MirrorChecksTest::take, this), -1);
  EXPECT_EQ(mirror_checks_start(2, &MirrorChecksTest::take, this), -1);
  EXPECT_EQ(mirror_counts().active, 0);
  host_.fail_allocations = true;
  EXPECT_EQ(mirror_checks_start(1, &MirrorChecksTest::take, this), -1);
  EXPECT_EQ(mirror_counts().active, 0);
  host_.fail_allocations = false;
  start();
  EXPECT_EQ(mirror_checks_start(1, &MirrorChecksTest::take, this), 0);
  EXPECT_EQ(lines_.size(), 1u) << "a new start ends the run in progress";
}

int32_t g_mirror_provider_form = -1;
void* g_mirror_unexplained_context = nullptr;
int32_t mirror_fake_provider(int32_t checking) {
  g_mirror_provider_form = checking;
  return checking == 1 ? 0 : -1;
}
int32_t mirror_fake_provider_refused(int32_t) { return -1; }
void mirror_fake_unexplained_log(ZoomReportFn, void* context) { g_mirror_unexplained_context = context; }
ZoomCheckCounters mirror_fake_counters() {
  ZoomCheckCounters c{};
  c.squares = 11;
  c.unexplained = 2;
  c.bevels = 4;
  c.dos_scaled = 6;
  return c;
}
ZoomDosArtCounters mirror_fake_art() {
  ZoomDosArtCounters a{};
  a.drawn_squares = 3;
  a.clip_over = 1;
  return a;
}

TEST_F(MirrorChecksTest, ATypeTwoRunUsesTheCheckingProviderAndCountsTheCacheGrowthAsUnexplained) {
  static const PresentationOps kMirrorDos{.shows_dos_instances = 1};
  const PresentationOps* was = pres_ctl.registry[kKindDos];
  pres_ctl.registry[kKindDos] = &kMirrorDos;
  DosEngineRecorder dos;
  zoom_routines.zoom_register_map_provider = mirror_fake_provider_refused;
  EXPECT_EQ(mirror_checks_start(2, &MirrorChecksTest::take, this), -1) << "the provider refused";
  EXPECT_EQ(mirror_counts().active, 0);
  zoom_routines.zoom_register_map_provider = mirror_fake_provider;
  zoom_routines.zoom_set_unexplained_log = mirror_fake_unexplained_log;
  zoom_routines.zoom_check_counters = mirror_fake_counters;
  zoom_routines.zoom_dos_art_counters = mirror_fake_art;
  dos.counters[1] = 5;
  ASSERT_EQ(mirror_checks_start(2, &MirrorChecksTest::take, this), 0);
  EXPECT_EQ(g_mirror_provider_form, 1);
  EXPECT_EQ(g_mirror_unexplained_context, this) << "the zoom layer's unexplained lines go to the same report";
  dos.counters[1] = 9;
  mirror_checks_end();
  EXPECT_EQ(g_mirror_unexplained_context, nullptr) << "detached at the end";
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0],
            "end mirror checks 0 mismatches 0 unexplained 6 key 0 render 0 settled 0 mismatched 0 0 0 keys 0 units 0 "
            "cities 0 present 0 present_mismatched 0 present_pixels 0 present_skipped 0 present_noshadow 0 squares 11 "
            "unit_draws 0 label_calls 0 fills 0 copies 0 tiles 0 tiles_outside 0 replays 0 bits 0 dos_deferred 0 "
            "scaled 0 unsized 0 resizes 0 clipped 0 nothing 0 bevels 4 dos_settled 0 dos_mismatched 0 dos_skipped 0 "
            "dos_unexplained 0 dos_squares 0 dos_unit_draws 0 dos_label_calls 0 dos_fills 0 dos_copies 0 dos_tiles 0 "
            "dos_tile_ctx 0 dos_tile_unknown 0 dos_tiles_outside 0 dos_bits 0 dos_nothing 0 dos_scaled 6 "
            "dos_drawn_squares 3 dos_drawn_units 0 dos_labels 0 dos_sprites 0 dos_no_art 0 dos_odd 0 dos_elem_sets 0 "
            "dos_elem_removes 0 dos_clip_over 1");
  pres_ctl.registry[kKindDos] = was;
}

}  // namespace
