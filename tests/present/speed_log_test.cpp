// The speed log: scripted calls on an injected clock compared with golden files, the budgets
// and buckets, the pool's reports and the opener that reads the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "diag_support.h"
#include "host/host_pool.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"
#include "modern/modern_routines.h"
#include "present/pres_controller.h"
#include "present/pres_scaler.h"

namespace {
uint64_t g_log_paused_us = 0;
uint32_t g_log_pauses = 0;
uint64_t log_pause_total() { return g_log_paused_us; }
uint32_t log_pause_count() { return g_log_pauses; }

class SpeedLog : public ::testing::Test {
 protected:
  SpeedLog() {
    speed_log_close();
    speed_log_state = SpeedLogState{};
    host_pool_routines = HostPoolRoutines{};
    g_log_paused_us = 0;
    g_log_pauses = 0;
  }
  ~SpeedLog() override {
    speed_log_close();
    speed_log_state = SpeedLogState{};
  }
  void at(uint64_t us) { diag_set_clock(host, us); }
  // A section that began at start and ends now at end.
  void section(int32_t index, uint64_t start, uint64_t end) {
    at(end);
    speed_log_section(index, start);
  }
  void open_at(uint64_t us, const char* title) {
    at(us);
    ASSERT_EQ(speed_log_open(file.open(1), title), 0);
  }

  HostDouble host;
  DiagFile file;
};

TEST_F(SpeedLog, ScriptedSecondMatchesGolden) {
  open_at(5000000, "test run");
  speed_log_set_hooks(log_pause_total, log_pause_count);
  g_log_paused_us = 2345600;
  g_log_pauses = 3;
  speed_log_sample(5000000, 1000000, 1280, 960);  // opens the first interval, writes nothing

  // Tick A: exactly 16 ms is not long.
  speed_log_tick_begin(0);
  section(kSpeedScale, 5100000, 5102000);
  section(kSpeedShows, 5103000, 5104500);
  section(kSpeedTicks, 5100000, 5116000);
  // Tick B: 16.001 ms is; the core frame is part of the rest.
  speed_log_tick_begin(0);
  section(kSpeedCompose, 5200000, 5205000);
  section(kSpeedShows, 5206000, 5207000);
  section(kSpeedOverlay, 5207000, 5210000);
  section(kSpeedCore, 5210000, 5211000);
  section(kSpeedTicks, 5200000, 5216001);
  // Ten more long ticks: the eleventh of the interval writes no line but counts in long=.
  for (uint64_t i = 0; i < 10; ++i) {
    speed_log_tick_begin(0);
    section(kSpeedTicks, 5300000 + i * 30000, 5320000 + i * 30000);
  }
  speed_log_sample(5500000, 1100000, 1280, 960);  // under a second: nothing changes

  at(5600000);
  speed_log_event(nullptr);
  for (int32_t i = 0; i < 10; ++i) speed_log_event("memo");  // the eleventh in the second is dropped
  at(6000000);
  speed_log_event("next second");
  at(6010000);
  for (int32_t i = 0; i < 11; ++i) speed_log_clip(3, 2, Rect{1, 2, 3, 4}, Rect{-5, 0, 10, 20});
  at(6020000);
  speed_log_pop(2, 3, Rect{0, 0, 10, 10}, Rect{0, 0, 20, 20});
  at(6030000);
  speed_log_mark("popup");
  speed_log_mark(nullptr);
  static const char* const kGame = "game";
  at(6040000);
  speed_log_screen(kGame);
  speed_log_screen(kGame);
  at(6050000);
  speed_log_screen("intro");
  at(6060000);
  speed_log_screen(kGame);
  at(6070000);
  speed_log_x_line(7, 300, 1, 2, 3, 4, 5, 6, -5);
  speed_log_x_line(1099511627776ull, 0, -1, -1, 0, 0, 0, 0, 0);
  speed_log_x_line(1, 2, 0, 0, 0, 0, 0, 0, 11);
  section(-1, 6080000, 6090000);  // no such section
  speed_log_wait(6080000);  // 10 ms: not long
  at(6096000);
  speed_log_wait(6080000);  // exactly 16 ms
  at(6116001);
  speed_log_wait(6100000);
  at(6120000);
  speed_log_pool(2000, 17000, 8, 3, 4);
  at(6130000);
  speed_log_pool(0, 20000, 0, -1, 0);
  speed_log_pool(500, 100, 4, 0, 0);
  speed_log_poll_mark(6200000, 0);
  speed_log_poll_mark(6230000, 0);
  speed_log_poll_mark(6300000, 1);  // a wait the pacing ended is no gap
  speed_log_poll_mark(6310000, 0);
  speed_log_add_wait(400000);
  speed_log_add_pixels(1500000);
  speed_log_sample(6500000, 1250000, 1280, 960);

  // A sample inside a tick resets the totals: the tick's line breaks down the new ones.
  section(kSpeedScale, 6600000, 6610000);
  speed_log_tick_begin(0);
  section(kSpeedScale, 6700000, 6703000);
  speed_log_set_hooks(nullptr, nullptr);  // absent hooks read as 0
  speed_log_sample(7500000, 1250000, 1280, 960);
  section(kSpeedScale, 7510000, 7514000);
  section(kSpeedTicks, 6690000, 7520000);
  speed_log_close();

  diag_expect_text(file.text(), diag_golden("speed_log.txt"));
}

TEST_F(SpeedLog, OffWritersTouchNothingAndOpenNeedsAStream) {
  EXPECT_EQ(speed_log_open(nullptr, "x"), -1);
  EXPECT_EQ(speed_log_on(), 0);
  speed_log_section(kSpeedTicks, 0);
  speed_log_sample(1, 1, 1, 1);
  speed_log_sample(5000000, 1, 1, 1);
  speed_log_pool(1, 20000, 1, 1, 1);
  speed_log_add_wait(5);
  speed_log_mark_zoom(1);
  speed_log_input_begin(kInputKey, 1, 1, 1, 0, 0);
  EXPECT_EQ(speed_log_state.sections[kSpeedTicks].count, 0u);
  EXPECT_EQ(speed_log_state.last_sample_at, 0u);
  EXPECT_EQ(speed_log_state.pool_logged, 0u);
  EXPECT_EQ(speed_log_state.waited_us, 0u);
  EXPECT_EQ(speed_log_state.map_layer_holds, 0);
  EXPECT_EQ(speed_log_state.trackers[0].in_use, 0);

  // Opening over an open log closes the first one and starts afresh on the second stream.
  DiagFile second("-second");
  open_at(1000000, nullptr);
  speed_log_mark("first");
  at(3000000);
  ASSERT_EQ(speed_log_open(second.open(0), "second"), 0);
  speed_log_mark("again");
  speed_log_close();
  EXPECT_EQ(file.text().rfind("# qor64 speed log\n# t = 0 at 1.000000 s on the host clock\n", 0), 0u);
  EXPECT_NE(file.text().find("\nM 0.000 first\n"), std::string::npos);
  EXPECT_EQ(file.text().find("again"), std::string::npos);
  EXPECT_EQ(second.text().rfind("# second\n# t = 0 at 3.000000 s on the host clock\n", 0), 0u);
  EXPECT_NE(second.text().find("\nM 0.000 again\n"), std::string::npos);
}

TEST_F(SpeedLog, PoolReportsOnlyWhileOpen) {
  int32_t ran = 0;
  auto item = [](void* context, int32_t) { ++*static_cast<int32_t*>(context); };
  parallel_for(1, item, &ran);
  open_at(1000000, "pool");
  EXPECT_NE(host_pool_routines.speed_log, host_pool_unset_speed_log);
  speed_log_sample(1000000, 0, 1, 1);
  parallel_for(1, item, &ran);  // one item runs on the caller alone
  speed_log_sample(2000000, 0, 1, 1);
  speed_log_close();
  EXPECT_EQ(host_pool_routines.speed_log, host_pool_unset_speed_log);
  EXPECT_EQ(ran, 2);
  EXPECT_NE(file.text().find("\nH 1.0 paused=0.0 pauses=0 runs=0 solo=1 take=0.0 wait=0.0 joins=0 join=0.0 wmax=0.0 "
                             "wk=0 cpus="),
            std::string::npos);
}

TEST_F(SpeedLog, EnvironmentOpenerAppendsWithTheTitle) {
  host.local_time = HostLocalTime{2026, 1, 2, 5, 3, 4, 5, 0};
  host.utc_time = HostLocalTime{2026, 1, 2, 5, 8, 9, 7, 0};
  host.environment[u"QOR64_SPEED_LOG"] = file.u16();
  at(2000000);
  speed_log_open_environment();
  ASSERT_EQ(speed_log_on(), 1);
  EXPECT_EQ(speed_log_state.pause_total, host_clock_origin);
  EXPECT_EQ(speed_log_state.pause_count, host_pause_count);
  speed_log_close();
  at(2500000);
  speed_log_open_environment();  // a second run appends to the same file
  speed_log_close();
  const std::string text = file.text();
  const std::string title = "# qor64 speed log (MODERN-23), started 2026-01-02 03:04:05 local time (08:09:07 UTC)\n";
  EXPECT_EQ(text.rfind(title + "# t = 0 at 2.000000 s on the host clock\n# S: ", 0), 0u);
  EXPECT_NE(text.find(title + "# t = 0 at 2.500000 s on the host clock\n"), std::string::npos);
  EXPECT_NE(text.find("processor % and not-waiting %,"), std::string::npos);
  // Text mode: lines end in CR LF on Windows, in LF alone elsewhere.
  const std::string raw = file.bytes();
  const auto lf = std::count(raw.begin(), raw.end(), '\n');
  std::ptrdiff_t crlf = 0;
  for (size_t at = raw.find("\r\n"); at != std::string::npos; at = raw.find("\r\n", at + 2)) ++crlf;
#if defined(_WIN32)
  EXPECT_EQ(crlf, lf);
#else
  EXPECT_EQ(crlf, 0);
#endif
  EXPECT_EQ(lf, 26);

  // Missing, overlong (260 units) or unopenable values leave the log off.
  struct Case {
    const char* what;
    bool set;
    std::u16string value;
  };
  const Case cases[] = {
      {"missing", false, u""},
      {"overlong", true, std::u16string(260, u'a')},
      {"unopenable", true, file.u16() + u"-missing-folder/log.txt"},
  };
  for (const Case& c : cases) {
    host.environment.clear();
    if (c.set) host.environment[u"QOR64_SPEED_LOG"] = c.value;
    speed_log_open_environment();
    EXPECT_EQ(speed_log_on(), 0) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(SpeedLog, GraphicsNameFollowsTheStyleAndScalingIsTimed) {
  pres_controller_clear();
  EXPECT_STREQ(speed_log_graphics_name(), "windows");
  pres_ctl.active_kind = kKindDos;
  EXPECT_STREQ(speed_log_graphics_name(), "dos");
  modern_routines.compose_is_on = [] { return int32_t{1}; };
  EXPECT_STREQ(speed_log_graphics_name(), "dos") << "the compositor draws only over the windows style";
  pres_ctl.active_kind = kKindWindows;
  EXPECT_STREQ(speed_log_graphics_name(), "modern");
  modern_routines = ModernRoutines{};
  pres_controller_clear();

  PresScaler scaler{};
  Rect out{};
  pres_scale_frame_timed(&scaler, nullptr, nullptr, nullptr, &out);
  EXPECT_EQ(speed_log_state.sections[kSpeedScale].count, 0u) << "nothing is timed while the log is off";
  open_at(1000000, nullptr);
  pres_scale_frame_timed(&scaler, nullptr, nullptr, nullptr, &out);
  EXPECT_EQ(speed_log_state.sections[kSpeedScale].count, 1u);
}

}  // namespace
