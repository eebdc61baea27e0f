// The DOS frame statistics: the tag-11 X lines a run of core ticks writes in the verify mode,
// compared with a golden file.
#include <gtest/gtest.h>

#include "diag_support.h"
#include "present/core_services.h"
#include "present/diag/core_tick_stats.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"

namespace {

class DosFrameStatsTest : public ::testing::Test {
 protected:
  DosFrameStatsTest() {
    speed_log_close();
    speed_log_state = SpeedLogState{};
    pres_dos_frame_state = DosFrameStats{};
    diag_set_clock(host, 5000000);
    EXPECT_EQ(speed_log_open(file.open(1), "dos frames"), 0);
    diag_set_clock(host, 5500000);
  }
  ~DosFrameStatsTest() override {
    speed_log_close();
    speed_log_state = SpeedLogState{};
    pres_dos_frame_state = DosFrameStats{};
  }
  static void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) pres_dos_frame_tick();
  }

  HostDouble host;
  DiagFile file;
};

TEST_F(DosFrameStatsTest, VerifyTicksReportMatchGolden) {
  // Outside the verify mode a tick only runs the controller's tick, whatever is pending.
  pres_dos_frame_count(1, 1);
  ticks(61);
  EXPECT_EQ(pres_dos_frame_pending(), 1);
  pres_dos_frame_reset();
  EXPECT_EQ(pres_dos_frame_pending(), 0);

  pres_dos_frame_set_verify(1);
  ticks(60);  // nothing counted: no line, and the count starts again
  pres_dos_frame_count(1, 0);
  pres_dos_frame_count(1, 0);
  pres_dos_frame_count(2, 0);
  ticks(5);
  pres_dos_frame_count(2, 1);
  pres_dos_frame_count(3, 1);
  pres_dos_frame_count(3, 1);
  pres_dos_frame_count(3, 0);
  EXPECT_EQ(pres_dos_frame_pending(), 1);
  ticks(1);  // the tick after a change reports at once: counter 2 is the first with changes
  EXPECT_EQ(pres_dos_frame_pending(), 0);

  // Indexes 0 and 4 count nothing and read as zero.
  pres_dos_frame_count(0, 1);
  pres_dos_frame_count(4, 1);
  EXPECT_EQ(pres_dos_frame_pending(), 0);
  uint64_t frames = 9, changed = 9;
  pres_dos_frame_stats(4, &frames, &changed);
  EXPECT_EQ(frames + changed, 0u);
  pres_dos_frame_stats(3, &frames, &changed);
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(changed, 2u);
  ticks(59);
  pres_dos_frame_count(1, 0);
  ticks(1);  // the sixtieth since the last report

  // Values beyond 32 bits are clamped in the six values, not in the two counts.
  pres_dos_frame_state.frames[1] += 3000000000u;
  pres_dos_frame_state.changed[1] += 3000000000u;
  pres_dos_frame_set_verify(0);
  pres_dos_frame_flush();  // whatever the mode
  pres_dos_frame_flush();  // nothing new: no line
  speed_log_close();

  diag_expect_text(file.text(), diag_golden("dos_frame_stats.txt"));
}

}  // namespace
