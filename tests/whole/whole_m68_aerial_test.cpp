// The 68000 aerial city view following the game's own ShowCityView: the city view's fixture of the
// game (its pictures, a city on an island, a wait answered as soon as it flushes), each edition's
// aerial scene fed by the probe as the presentation is. What the scene composed is kept as it was
// when the game copied its picture, since the scene forgets it when the view closes; the picture's
// timing is read while the game waits, its window then still up.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "game/scenes_city_view_test.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/m68_fixture.h"
#include "m68/scenes/m68_aerial.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kWholeAerShownReturn = 0x11B010FE;  // ShowCityView's copy of the finished picture
constexpr size_t kWholeAerPixels = 320 * 200;
constexpr uint64_t kWholeAerTick = 20000;  // the scene's clock, in microseconds

int32_t whole_aer_kind = 0;  // the presentation shown, as the scene asks its host

// The scene as the game copied its picture.
struct WholeAerGather {
  int32_t following, drawable, presented, people_drawn;
  uint64_t at;  // the copy's time
  std::vector<uint8_t> snapshot, before;
};

// While the game waits: the scene's update at a time after the copy, and what the screen showed.
struct WholeAerLook {
  int32_t shown;           // m68_aerial_update's answer
  bool as_before, as_end;  // the shown canvas is the before picture / the finished one (pixel 0 aside)
  int32_t dissolve_done;
  int32_t game_waits;  // the scene knows the game waits for its answer
};

class WholeM68Aerial : public CityViewTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    CityViewTest::SetUp();
    opened_ = std::make_unique<M68OpenedSource>(GetParam(), m68_aerial_edition(atari()));
    ASSERT_NE(opened_->source, nullptr) << opened_->message;
    if (atari()) m68_st_publish_palette(m68_edition(GetParam()), opened_->source);
    aer_ = static_cast<M68AerialModule*>(host_calloc(sizeof(M68AerialModule)));
    ASSERT_EQ(m68_aerial_init(nullptr, aer_, opened_->source), 1);
    whole_aer_kind = m68_edition(GetParam())->traits->kind;
    m68_screen_host =
        M68ScreenHost{[] { return whole_aer_kind; }, saved_host_.clock_now, [](const M68Edition*) { return 10; }};
    ASSERT_EQ(probe_add_listener(ProbeListener{&WholeM68Aerial::on_window, &WholeM68Aerial::on_aer_call, this}), 0);
    gg_set_word(gg::g_currentCity, kCity);
  }
  void TearDown() override {
    m68_screen_host = saved_host_;
    m68_aerial_release(aer_);
    host_free(aer_);
    if (atari()) m68_st_publish_palette(m68_edition(GetParam()), nullptr);
    opened_.reset();
    CityViewTest::TearDown();
  }
  bool atari() const { return GetParam() == kM68EditionAtariSt; }

  static void on_window(void* context, const WindowEvent& e) {
    m68_aerial_on_message(static_cast<WholeM68Aerial*>(context)->aer_, &e);
  }
  static void on_aer_call(void* context, const CallEvent& e) {
    auto* self = static_cast<WholeM68Aerial*>(context);
    M68AerialModule* m = self->aer_;
    m68_aerial_on_call(m, &e, nullptr);
    if (e.hook == kHookFlushInputEvents && e.phase == kVmHookEventLeave && m->state.event == 4 && self->founding_flush == 0)
      self->founding_flush = e.virtual_us;
    if (e.hook == kHookIsKeyPending && e.phase == kVmHookEventEntry && m->state.event != 0 &&
        m->state.clock_running != 0 && self->at_key_test) {
      const std::function<void(M68AerialModule*)> look = std::move(self->at_key_test);
      self->at_key_test = nullptr;
      look(m);
      gg_set_word(gg::g_keyQueueCount, 1);  // the key the game tests for ends its animation here
    }
    if (e.hook == kHookCopyPortToWindow && e.phase == kVmHookEventLeave && e.return_address == kWholeAerShownReturn) {
      const M68AerialState& st = m->state;
      self->gathers.push_back(WholeAerGather{st.following, st.drawable, st.presented, st.people_drawn, e.virtual_us,
                                             self->pixels(m->scene.snapshot), self->pixels(m->scene.before)});
    }
    if (e.hook == kHookFlushInputEvents && e.phase == kVmHookEventLeave && e.return_address == kWaitFlushReturn &&
        !self->gathers.empty()) {
      for (const uint64_t after : self->look_after) {
        WholeAerLook look{m68_aerial_update(m, self->gathers.back().at + after), false, false, m->state.dissolve_done,
                          m->state.game_waits};
        const uint8_t* shown = m->scene.shown.pixels;
        look.as_before = std::memcmp(shown, m->scene.before.pixels, kWholeAerPixels) == 0;
        look.as_end = std::memcmp(shown + 1, m->scene.snapshot.pixels + 1, kWholeAerPixels - 1) == 0;
        self->looks.push_back(look);
      }
    }
  }
  static std::vector<uint8_t> pixels(const M68Canvas& c) { return std::vector<uint8_t>(c.pixels, c.pixels + kWholeAerPixels); }

  // ShowCityView(city, count) run with the scene following; the gather of its copy.
  WholeAerGather follow(int16_t count) {
    gathers.clear();
    looks.clear();
    vm_write8(gg_addr(gg::g_messageText), 0);  // no caption of the caller's: the last view's year is left there
    show(count);
    EXPECT_EQ(gathers.size(), 1u) << count;
    return gathers.empty() ? WholeAerGather{} : gathers.back();
  }
  // Every opaque pixel of the picture's piece lies in the pixels at (dx, dy), and at least one does.
  bool has_piece(const std::vector<uint8_t>& in, const char* name, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 int32_t dx, int32_t dy) const {
    M68Canvas c{};
    c.width = 320, c.height = 200;
    c.pixels = const_cast<uint8_t*>(in.data());
    return m68_has_piece(c, m68_source_picture(opened_->source, name), sx, sy, w, h, dx, dy);
  }

  std::vector<WholeAerGather> gathers;
  std::vector<uint64_t> look_after;  // the times after the copy at which the waiting view is updated
  std::vector<WholeAerLook> looks;
  // Run once at the game's first key test of an event animation after the scene's clock started,
  // the scene as it then stands; the game then finds a key and ends the animation.
  std::function<void(M68AerialModule*)> at_key_test;
  uint64_t founding_flush = 0;  // when the founding's first flush came back

  // A mouse press on the edition's screen, as the presentation passes it to the scene.
  int32_t press(M68AerialModule* m, InputEvent* out) const {
    InputEvent e{};
    e.kind = kInputLeftDown, e.target = m->edition->traits->screen_kind;
    return m68_aerial_input(m, &e, out, 16);
  }

 private:
  const M68ScreenHost saved_host_ = m68_screen_host;
  std::unique_ptr<M68OpenedSource> opened_;
  M68AerialModule* aer_ = nullptr;
};

// Improvement 19's row at y 2, 45 apart below 310: seven pieces from x 0, or six from 45 when the
// city holds wonder 7. Only the pieces' top 13 lines are compared, those that no drawing after the
// row reaches (the grid's pieces start at y 16, the year's line at 15); the name is empty so that
// no line is drawn at y 2.
TEST_P(WholeM68Aerial, Improvement19sRowStartsAfterWonder7) {
  struct Case {
    bool wonder7;
    int32_t first, pieces;
  };
  name("");
  for (const Case& k : {Case{false, 0, 7}, Case{true, 45, 6}}) {
    SCOPED_TRACE(k.wonder7);
    improvements(1u << 18);
    gg_write16(gg::g_wonderCities, 7, k.wonder7 ? kCity : 0xFFFF);
    const WholeAerGather g = follow(-1);
    ASSERT_EQ(g.presented, 1);
    std::vector<int32_t> at;
    for (int32_t x = 0; x < 320; x += 45)
      if (has_piece(g.snapshot, "citypix2.pic", 201, 51, x == 270 ? 49 : 45, 13, x, 2)) at.push_back(x);
    ASSERT_EQ(static_cast<int32_t>(at.size()), k.pieces);
    EXPECT_EQ(at.front(), k.first);
    EXPECT_EQ(at.back(), 270);
  }
}

// Announced improvement 8: its row is in the finished picture and not in the before picture, which
// is shown until 1.2 s after the copy; then the dissolve runs until the finished picture is shown
// (pixel 0 as it was).
TEST_P(WholeM68Aerial, TheAnnouncedRowIsLeftOutOfTheBeforePictureThenDissolvedIn) {
  improvements(1u << 7);
  look_after = {0, 1199999, 1200000, 1300000, 60000000};
  const WholeAerGather g = follow(8);
  ASSERT_EQ(g.presented, 1);
  for (const auto& [x, w] : {std::pair{0, 43}, {43, 43}, {86, 43}, {129, 13}, {191, 43}, {234, 43}, {277, 43}, {142, 49}}) {
    const int32_t sx = x == 142 ? 51 : 251;
    EXPECT_TRUE(has_piece(g.snapshot, "citypix2.pic", sx, 101, w, 49, x, 108)) << x;
    EXPECT_FALSE(has_piece(g.before, "citypix2.pic", sx, 101, w, 49, x, 108)) << x;
  }
  ASSERT_EQ(looks.size(), 5u);
  for (const WholeAerLook& l : looks) EXPECT_EQ(l.shown, 1);
  EXPECT_TRUE(looks[0].as_before);
  EXPECT_TRUE(looks[1].as_before);
  EXPECT_EQ(looks[2].dissolve_done, 0);
  EXPECT_FALSE(looks[3].as_before);
  EXPECT_FALSE(looks[3].as_end);
  EXPECT_EQ(looks[3].dissolve_done, 0);
  EXPECT_TRUE(looks[4].as_end);
  EXPECT_EQ(looks[4].dissolve_done, 1);
}

// The counts followed and the line of citizens: the figures 8 apart at size 30, 12 at size 21 (all
// content, the last one whole at 24 + step x (size - 1)); more specialists than the size, or a
// count of 46 or -4, and the view is not shown, nor is the game's wait answered.
TEST_P(WholeM68Aerial, TheCountsFollowedAndTheLineOfCitizens) {
  struct Case {
    int16_t count;
    uint8_t size;
    uint16_t specialists;
    int32_t following, shown, step;  // step 0: no figures looked for
  };
  look_after = {0};
  for (const Case& k : {Case{-1, 30, 0, 1, 1, 8}, Case{-1, 21, 0, 1, 1, 12}, Case{-1, 6, 7, 1, 0, 0},
                        Case{46, 6, 0, 0, 0, 0}, Case{-4, 6, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << k.count << " " << int(k.size) << " " << k.specialists);
    city_record(kCity).set_size(k.size);
    gg_set_word(gg::g_citySpecialistCount, k.specialists);
    const WholeAerGather g = follow(k.count);
    EXPECT_EQ(g.following, k.following);
    EXPECT_EQ(g.presented, k.shown);
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].shown, k.shown);
    EXPECT_EQ(looks[0].game_waits, k.shown);
    if (k.step == 0) continue;
    EXPECT_EQ(g.people_drawn, 1);
    const int32_t j = k.size - 1;
    EXPECT_TRUE(has_piece(g.snapshot, "pop.pic", 71 + 35 * (j & 1), 52, 34, 50, 24 + k.step * j, 140));
    EXPECT_FALSE(has_piece(g.snapshot, "pop.pic", 71 + 35 * (j & 1), 52, 34, 50, 24 + (k.step + 1) * j, 140));
  }
}

// The event animations over a count -2 view: each one's first frame copy starts the scene's clock
// (the celebration's figures come in from the right, after frames that copy nothing) and its key
// test tells the scene the game waits; a capture's variant follows the captor's
// advances, and at frame 0 only the invader at x 0 is drawn.
TEST_P(WholeM68Aerial, TheEventAnimationsAreFollowedFromTheirFirstFrame) {
  struct Case {
    int32_t event;
    bool k34, k58;
    int32_t variant;
    const char* sheet;  // the capture's invader at x 0 looked for in this picture, or none
  };
  constexpr uint16_t kCaptor = 2;
  for (const Case& k : {Case{1, true, true, 2, "invaders.pix"}, Case{1, true, false, 1, "invader2.pix"},
                        Case{1, false, false, 0, nullptr}, Case{2, false, false, 0, nullptr},
                        Case{3, false, false, 0, nullptr}}) {
    SCOPED_TRACE(testing::Message() << k.event << " " << k.k34 << k.k58);
    for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, kCaptor * 5u + i, 0);
    if (k.k34) give_advance(kCaptor, 34);
    if (k.k58) give_advance(kCaptor, 58);
    look_after = {};
    follow(-2);
    bool looked = false;
    at_key_test = [&](M68AerialModule* m) {
      looked = true;
      const M68AerialState& st = m->state;
      EXPECT_EQ(st.event, k.event);
      EXPECT_EQ(st.variant, k.variant);
      EXPECT_EQ(st.clock_running, 1);
      EXPECT_EQ(st.presented, 1);
      EXPECT_EQ(st.game_waits, 1);
      ASSERT_EQ(m68_aerial_update(m, st.clock_start + 2 * kWholeAerTick), 1);
      EXPECT_EQ(m->state.frame, 0);
      if (k.sheet == nullptr) return;
      const std::vector<uint8_t> shown = pixels(m->scene.shown);
      EXPECT_TRUE(has_piece(shown, k.sheet, 0, 2, 78, 60, 0, 132));
      EXPECT_FALSE(has_piece(shown, k.sheet, 0, 2, 78, 60, 76, 132));
    };
    if (k.event == 1) call_(PlayCityCaptureAnimation, VM_FN(PlayCityCaptureAnimation), w(kCaptor));
    if (k.event == 2) call_(PlayCivilDisorderAnimation, VM_FN(PlayCivilDisorderAnimation));
    if (k.event == 3) call_(PlayCelebrationAnimation, VM_FN(PlayCelebrationAnimation));
    EXPECT_TRUE(looked);
    gg_set_word(gg::g_keyQueueCount, 0);
  }
}

// The founding: the game's caption and first picture, then its flush starts the scene's walk; left alone
// frame 39 is shown from 7.8 s and the walk ends at 8.0 s, and a press at 3.04 s (tick 152) stops
// it at the 3.0 s frame with the fade-out from 3.2 s.
TEST_P(WholeM68Aerial, TheFoundingIsFollowedFromItsFlush) {
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    bool looked = false;
    at_key_test = [&](M68AerialModule* m) {
      looked = true;
      M68AerialState& st = m->state;
      EXPECT_EQ(st.event, 4);
      EXPECT_EQ(st.drawable, 1);
      EXPECT_EQ(st.presented, 1);
      EXPECT_EQ(st.clock_running, 1);
      EXPECT_EQ(st.game_waits, 1);
      const uint64_t start = st.clock_start;
      EXPECT_EQ(start, founding_flush);
      if (pressed) {
        ASSERT_EQ(m68_aerial_update(m, start + 152 * kWholeAerTick), 1);
        InputEvent out[16] = {};
        EXPECT_EQ(press(m, out), 0);
        EXPECT_EQ(st.founding_answer, 2);
        EXPECT_EQ(st.frame, 15);
        EXPECT_EQ(st.fading_out, 1);
        EXPECT_EQ(st.fade_out_start, start + 3200000);
        return;
      }
      ASSERT_EQ(m68_aerial_update(m, start + 389 * kWholeAerTick), 1);
      EXPECT_EQ(st.frame, 38);
      ASSERT_EQ(m68_aerial_update(m, start + 390 * kWholeAerTick), 1);
      EXPECT_EQ(st.frame, 39);
      EXPECT_EQ(st.finished, 0);
      ASSERT_EQ(m68_aerial_update(m, start + 400 * kWholeAerTick), 1);
      EXPECT_EQ(st.finished, 1);
      EXPECT_EQ(st.fading_out, 1);
      EXPECT_EQ(st.fade_out_start, start + 8000000);
    };
    forget();
    founding_flush = 0;
    call_(ShowCityFoundedAnimation, VM_FN(ShowCityFoundedAnimation), w(kCity));
    gg_set_word(gg::g_keyQueueCount, 0);
    EXPECT_TRUE(looked);
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, WholeM68Aerial, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
