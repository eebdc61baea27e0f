// Input latency: presses followed through the host ring, the game's take, its ticks, core
// frames and shows on an injected clock, compared with a golden file; and the lost press.
#include <gtest/gtest.h>

#include <string>

#include "diag_support.h"
#include "present/diag/input_latency.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"

namespace {
uint64_t g_paused_us = 0;
uint64_t pause_total() { return g_paused_us; }
uint32_t pause_count() { return 2; }

class InputLatency : public ::testing::Test {
 protected:
  InputLatency() {
    speed_log_close();
    speed_log_state = SpeedLogState{};
    g_paused_us = 0;
    at(5000000);
    EXPECT_EQ(speed_log_open(file.open(1), "latency"), 0);
    speed_log_set_hooks(pause_total, pause_count);
  }
  ~InputLatency() override {
    speed_log_close();
    speed_log_state = SpeedLogState{};
  }
  void at(uint64_t us) { diag_set_clock(host, us); }

  HostDouble host;
  DiagFile file;
};

TEST_F(InputLatency, PressesFromQueueToShowMatchGolden) {
  speed_log_sample(5000000, 0, 640, 480);

  // A key through every stage; the core frame before the next tick does not answer it.
  speed_log_input_begin(kInputKey, 5100000, 5110000, 5150000, 10000, 0);
  at(5160000);
  speed_log_core_frame(1);
  at(5170000);
  speed_log_tick_begin(1);
  speed_log_core_frame(1);  // the frame the tick began on is no response either
  at(5180000);
  speed_log_core_frame(2);
  g_paused_us = 500000;
  at(5200000);
  speed_log_shown(2);

  // 1.5 s in Windows' queue: the host reports it pressed when it took it. The map layer's hold
  // keeps the first show from ending it.
  speed_log_input_begin(kInputClick, 6000000, 6000000, 6020000, 1500000, 500000);
  at(6030000);
  speed_log_tick_begin(2);
  at(6040000);
  speed_log_core_frame(3);
  speed_log_mark_zoom(1);
  at(6050000);
  speed_log_shown(3);
  speed_log_mark_zoom(0);
  at(6080000);
  speed_log_shown(4);

  // Drawn and never shown (a show of an older frame does not count), then never drawn.
  speed_log_input_begin(kInputClick, 6190000, 6200000, 6210000, 10000, 500000);
  at(6220000);
  speed_log_tick_begin(4);
  at(6230000);
  speed_log_core_frame(5);
  speed_log_shown(4);
  speed_log_input_begin(kInputKey, 6300000, 6300000, 6300000, -1, 500000);
  at(6310000);
  speed_log_tick_begin(5);
  g_paused_us = 750000;
  speed_log_sample(16300000, 0, 640, 480);  // the key was taken exactly 10 s before: not aged yet
  speed_log_sample(17300001, 0, 640, 480);

  speed_log_input_dropped(kInputKey, 17500000);
  // At closing: a shown press still held by the map layer, and one not yet drawn.
  speed_log_input_begin(kInputKey, 18100000, 18100000, 18100000, 2000, 750000);
  at(18110000);
  speed_log_tick_begin(10);
  at(18120000);
  speed_log_core_frame(11);
  speed_log_mark_zoom(1);
  at(18130000);
  speed_log_shown(11);
  speed_log_input_begin(kInputClick, 18200000, 18200000, 18200000, 0, 750000);
  at(18300000);
  speed_log_close();

  diag_expect_text(file.text(), diag_golden("input_latency.txt"));
}

TEST_F(InputLatency, SixtyFifthPressIsLost) {
  for (int32_t i = 0; i < kInputTrackerCount; ++i) speed_log_input_begin(kInputKey, 5100000, 5100000, 5100000, 0, 0);
  speed_log_input_begin(kInputClick, 5200000, 5200000, 5200000, 3000, 0);
  speed_log_input_begin(kInputKey, 5300000, 5300000, 5300000, -1, 0);
  at(5400000);
  speed_log_close();
  const std::string text = file.text();
  EXPECT_NE(text.find("\nIN 0.200 click lost qd=3.0\nIN 0.300 key lost qd=?\n"), std::string::npos);
  size_t open_lines = 0;
  for (size_t at = text.find("key open"); at != std::string::npos; at = text.find("key open", at + 1)) ++open_lines;
  EXPECT_EQ(open_lines, static_cast<size_t>(kInputTrackerCount));
}

}  // namespace
