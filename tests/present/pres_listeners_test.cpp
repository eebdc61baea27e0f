// The controller's listeners: which presentation's on_call and on_window_event an event reaches by
// the own clock, the active style and the receiver (the drop table, the map painter's call sites,
// the idle rule, the AdvanceMovie rule), and the order in which the controller's own pair feeds
// the zoom layer, the provenance recorder and the Modern startup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/modern_routines.h"
#include "present/compose/pres_listeners.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "zoom/zoom_routines.h"

namespace {

// The kinds that got each event, in order.
std::vector<int32_t>& pl_heard() {
  static std::vector<int32_t> heard;
  return heard;
}

// One listener record per kind, the kind in its context; the windows and dos ones hear everything
// while hidden, the dos one draws the birth sequence.
int32_t pl_kinds[kPresRegistrySize] = {0, 1, 2, 3, 4};
void pl_window(void* context, const WindowEvent*) { pl_heard().push_back(*static_cast<int32_t*>(context)); }
void pl_call(void* context, const CallEvent*) { pl_heard().push_back(*static_cast<int32_t*>(context)); }
constexpr PresentationOps pl_record(int32_t kind) {
  return PresentationOps{.name = "listener",
                         .on_window_event = pl_window,
                         .on_call = pl_call,
                         .context = &pl_kinds[kind],
                         .listens_when_hidden = static_cast<uint8_t>(kind <= 1 ? 1 : 0),
                         .draws_birth_sequence = static_cast<uint8_t>(kind == 1 ? 1 : 0)};
}
const PresentationOps kPlRecords[kPresRegistrySize] = {pl_record(0), pl_record(1), pl_record(2), pl_record(3),
                                                       pl_record(4)};
const PresentationOps* const kPlOps[] = {&kPlRecords[0], &kPlRecords[1], &kPlRecords[2], &kPlRecords[3],
                                         &kPlRecords[4]};

class PresListenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pres_controller_clear();
    for (int32_t k = 0; k < kPresRegistrySize; ++k) pres_ctl.registry[k] = kPlOps[k];
    pl_heard().clear();
  }
  void TearDown() override { pres_controller_clear(); }

  // The kinds (0 to 4) whose filter passed the call on, as a string of digits.
  static std::string reached(uint16_t hook, uint32_t return_address) {
    pl_heard().clear();
    CallEvent e{};
    e.hook = hook;
    e.phase = 1;
    e.return_address = return_address;
    for (const PresentationOps* ops : kPlOps) pres_filter_call(const_cast<PresentationOps*>(ops), e);
    return digits();
  }
  static std::string reached_window(uint16_t kind) {
    pl_heard().clear();
    WindowEvent e{};
    e.kind = kind;
    for (const PresentationOps* ops : kPlOps) pres_filter_window_event(const_cast<PresentationOps*>(ops), e);
    return digits();
  }
  static std::string digits() {
    std::string s;
    for (int32_t k : pl_heard()) s += static_cast<char>('0' + k);
    return s;
  }
};

TEST_F(PresListenersTest, CallsReachThePresentationsByClockActiveKindAndSite) {
  struct Case {
    int32_t own_clock, active;
    uint16_t hook;
    uint32_t return_address;
    const char* reached;
  };
  const Case cases[] = {
      {1, kKindWindows, 124, 0x11101234u, "01"},     // DrawMapTile: dos and windows, not the resting three
      {1, kKindAmiga, 124, 0x11101234u, "012"},      // amiga shown: amiga gets it, snes does not
      {1, kKindSnes, 219, 0x12080010u, "014"},       // DrawTilesToPort to the shown snes only
      {0, kKindWindows, 124, 0x11101234u, "01234"},  // clock off: everyone
      {0, kKindWindows, 86, 0x11E00100u, "01234"},   // AdvanceMovie too
      {1, kKindWindows, 188, 0x12081A1Du, "01"},     // RandomBelow from DrawTilesToPort
      {1, kKindWindows, 188, 0x12081A29u, "01"},
      {1, kKindWindows, 188, 0x12081A2Bu, "01234"},  // from anywhere else
      {1, kKindWindows, 188, 0x00001A1Du, "01234"},  // the offset alone is not the site
      {1, kKindWindows, 93, 0x11100D9Au, "01"},      // CopyPortToWindow from DrawMapTile
      {1, kKindWindows, 93, 0x11100D9Cu, "01234"},
      {1, kKindWindows, 70, 0x12082046u, "01"},      // DrawTextInRect from DrawCityLabels
      {1, kKindWindows, 70, 0x11102046u, "01234"},
      {1, kKindAtarist, 188, 0x12081A1Du, "013"},    // the shown atarist hears the painter's draws
      {1, kKindWindows, 1, 0x11101234u, "01234"},    // a hook outside the table
      {1, kKindWindows, 86, 0x11E00100u, "0"},       // AdvanceMovie: the active one, no Birth running
      {1, kKindAmiga, 86, 0x11E00100u, "2"},
      {1, kKindDos, 86, 0x11E00100u, "1"},
  };
  for (const Case& c : cases) {
    pres_ctl.own_clock = c.own_clock;
    pres_ctl.active_kind = c.active;
    EXPECT_EQ(reached(c.hook, c.return_address), c.reached)
        << "clock " << c.own_clock << " active " << c.active << " hook " << c.hook << " from " << std::hex
        << c.return_address;
  }
}

TEST_F(PresListenersTest, TheDropTableRows) {
  const uint16_t always[] = {92, 94, 97, 121, 122, 124, 125, 127, 128, 129, 163, 165, 166, 168, 207, 208, 219, 221, 231};
  int32_t ones = 0, twos = 0;
  for (uint32_t h = 0; h < 240; ++h) {
    ones += pres_listen_drop_row(h) == 1;
    twos += pres_listen_drop_row(h) == 2;
  }
  EXPECT_EQ(ones, 19);
  EXPECT_EQ(twos, 3);
  for (uint16_t h : always) EXPECT_EQ(pres_listen_drop_row(h), 1) << h;
  EXPECT_EQ(pres_listen_drop_row(70), 2);
  EXPECT_EQ(pres_listen_drop_row(93), 2);
  EXPECT_EQ(pres_listen_drop_row(188), 2);
  EXPECT_EQ(pres_listen_drop_row(86), 0);
  EXPECT_EQ(pres_listen_drop_row(234), 0);
  EXPECT_EQ(pres_listen_drop_row(235), 0);
}

TEST_F(PresListenersTest, WindowEventsOfDrawnRectanglesAndBitmapsRestInTheIdle) {
  pres_ctl.own_clock = 1;
  pres_ctl.active_kind = kKindWindows;
  EXPECT_EQ(reached_window(21), "01234");  // a drawing call reaches the idle snes
  EXPECT_EQ(reached_window(22), "01");
  EXPECT_EQ(reached_window(23), "01");
  EXPECT_EQ(reached_window(5), "01234");
  pres_ctl.active_kind = kKindSnes;
  EXPECT_EQ(reached_window(22), "014");
  pres_ctl.own_clock = 0;
  EXPECT_EQ(reached_window(23), "01234");
}

TEST_F(PresListenersTest, TheIdleRuleTakesTheWindowsRecordForAnEmptyActiveSlot) {
  pres_ctl.own_clock = 1;
  pres_ctl.registry[kKindAmiga] = nullptr;
  pres_ctl.active_kind = kKindAmiga;  // not registered: the windows record counts as shown
  EXPECT_EQ(pres_listen_idle(kPlOps[kKindSnes]), 1);
  EXPECT_EQ(pres_listen_idle(kPlOps[kKindWindows]), 0);
  EXPECT_EQ(pres_listen_idle(kPlOps[kKindDos]), 0);
  // A record not in the registry's three resting slots never rests.
  EXPECT_EQ(pres_listen_idle(kPlOps[kKindAmiga]), 0);
  // AdvanceMovie goes to the windows record alone, which is none of these.
  EXPECT_EQ(reached(86, 0), "");
}

// What the controller's own pair called, in order.
std::vector<std::string>& pl_own_log() {
  static std::vector<std::string> log;
  return log;
}

TEST_F(PresListenersTest, TheOwnPairFeedsZoomProvenanceAndStartupInOrder) {
  const ZoomRoutines saved_zoom = zoom_routines;
  const ModernRoutines saved_modern = modern_routines;
  pl_own_log().clear();
  zoom_routines.on_call = [](const CallEvent&) { pl_own_log().push_back("zoom-call"); };
  zoom_routines.on_window_event = [](const WindowEvent&) { pl_own_log().push_back("zoom-window"); };
  modern_routines.pack_prov_observe = [](const CallEvent&) { pl_own_log().push_back("prov"); };
  modern_routines.startup_on_call = [](const CallEvent&) { pl_own_log().push_back("startup-call"); };
  modern_routines.startup_on_window_event = [](const WindowEvent&) { pl_own_log().push_back("startup-window"); };
  pres_ctl.own_clock = 1;
  CallEvent c{};
  c.hook = 124;  // dropped for the resting styles, never for the controller's own pair
  pres_own_call_listener(nullptr, c);
  WindowEvent w{};
  w.kind = 22;
  pres_own_window_listener(nullptr, w);
  const std::vector<std::string> want = {"zoom-call", "prov", "startup-call", "zoom-window", "startup-window"};
  EXPECT_EQ(pl_own_log(), want);
  zoom_routines = saved_zoom;
  modern_routines = saved_modern;
}

}  // namespace
