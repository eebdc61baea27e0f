// The host event ring, delivery of batches with their capture requests and host actions, the
// taking end, pacing against the host clock and the saved-game screen's modal loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/host_pace.h"
#include "host/host_ring.h"
#include "host/host_translate.h"
#include "host/host_window.h"
#include "support/host_double.h"
#include "support/host_input_double.h"
#include "support/host_input_scene.h"

namespace {
InputEvent numbered(uint16_t n) { return input_key(kInputKeyDown, n, 0); }

std::vector<uint16_t> drain_vks() {
  std::vector<uint16_t> out;
  InputEvent e;
  while (host_event_ring_take(&e)) out.push_back(e.kind == kInputClose ? 9999 : e.vk);
  return out;
}

std::vector<std::string> starting(const std::vector<std::string>& calls, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  }
  return out;
}

std::string u(uint64_t v) { return std::to_string(v); }

int32_t lines_with(const HostDouble& host, const char* text) {
  int32_t n = 0;
  for (const std::string& s : host.debug_outputs) n += s.find(text) != std::string::npos;
  return n;
}
}  // namespace

// The ring holds 1023 events, oldest first; a further push is dropped and counted, and only the
// first drop of the run says so on the debugger output.
TEST(HostRing, FullRingDropsCountsAndSaysSoOnce) {
  HostDouble host;
  HostInputScene scene;
  for (uint16_t i = 0; i < 1023; ++i) host_event_ring_push(numbered(i));
  EXPECT_EQ(host_event_ring_count(), 1023);
  EXPECT_EQ(host_event_ring_drops(), 0u);
  host_event_ring_push(numbered(5000));
  EXPECT_EQ(host_event_ring_drops(), 1u);
  EXPECT_EQ(lines_with(host, "host input dropped: the event ring is full\n"), 1);
  host_event_ring_push(numbered(5001));
  EXPECT_EQ(host_event_ring_drops(), 2u);
  EXPECT_EQ(lines_with(host, "host input dropped"), 1);

  InputEvent e;
  ASSERT_EQ(host_event_ring_take(&e), 1);
  EXPECT_EQ(e.vk, 0);
  host_event_ring_push(numbered(1023));  // room again, and the indexes wrap
  std::vector<uint16_t> vks = drain_vks();
  ASSERT_EQ(vks.size(), 1023u);
  for (uint16_t i = 0; i < 1023; ++i) EXPECT_EQ(vks[i], i + 1) << i;
  EXPECT_EQ(host_event_ring_take(&e), 0);
}

// A batch's events go in first, then its capture request, then its action with what the host
// interface is told afterwards.
TEST(HostRing, DeliveryCarriesOutCaptureAndActions) {
  struct Case {
    const char* name;
    int32_t action, capture;
    int32_t choose_answer, zoom_takes;
    bool next_style_takes;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"nothing", kHostActionNone, 0, 0, 0, false, {}},
      {"capture", kHostActionNone, 1, 0, 0, false, {"capture 1"}},
      {"release", kHostActionNone, 2, 0, 0, false, {"capture 2"}},
      {"full screen", kHostActionFullScreen, 0, 0, 0, false, {"toggle", "save"}},
      {"next style", kHostActionNextStyle, 0, 0, 0, false, {"present", "choose -1", "refresh", "style 5"}},
      {"next style refused", kHostActionNextStyle, 0, -1, 0, false, {"present", "choose -1"}},
      {"next style in force", kHostActionNextStyle, 0, 1, 0, false, {"present", "choose -1"}},
      {"custom mods take it", kHostActionNextStyle, 0, 0, 0, true, {}},
      {"zoom in", kHostActionZoomIn, 0, 0, 0, false, {"zoom 3 21", "refresh", "map-zoom 0"}},
      {"zoom by the layer", kHostActionZoomOut, 0, 0, 1, false, {"zoom 4 21"}},
      {"normal zoom", kHostActionZoomNormal, 1, 0, 0, false, {"capture 1", "zoom 5 21", "refresh", "map-zoom 0"}},
      {"exit", kHostActionExit, 0, 0, 0, false, {"exit 1"}},
  };
  for (const Case& c : cases) {
    HostInputScene scene;
    scene.choose_answer = c.choose_answer;
    scene.zoom_takes = c.zoom_takes;
    scene.kind_in_force = 5;
    if (c.next_style_takes) {
      CustomGraphicsOps custom{};
      custom.next_style = [] { return 1; };
      host_set_custom_graphics_ops(&custom);
    }
    InputBatch b{};
    b.events[0] = numbered(7);
    b.events[1] = numbered(8);
    b.count = 2;
    b.action = c.action;
    b.steps = 2;
    b.anchored = 1;
    b.capture = static_cast<uint8_t>(c.capture);
    host_deliver_input(&b);
    EXPECT_EQ(scene.calls, c.calls) << c.name;
    EXPECT_EQ(drain_vks(), (std::vector<uint16_t>{7, 8})) << c.name;
  }
}

// Until the system menu's exit confirmation exists, an exit request ends the run, but not while
// a host dialog is open.
TEST(HostRing, LeastExitRequestEndsTheRunOutsideDialogs) {
  HostDouble host;
  host_modal_enter();
  host_exit_request_least(1);  // returns: a dialog is open
  host_modal_leave();
  try {
    host_exit_request_least(1);
    FAIL() << "no exit";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

// Installed, host_input_pop pumps before it takes: what the pump queued comes out at once; a quit
// message the pump turns into a close request is one event. A pop pumps again only once the
// performance counter has moved on by 1000 us, paused host clock or not; a reset ring pumps at once.
TEST(HostRing, PopPumpsThenTakesTheOldest) {
  HostDouble host;
  HostInputScene scene;
  const HostInputRoutines saved = host_input_routines;
  host_ring_install();
  scene.on_pump = [] {
    InputBatch b;
    host_close_input(&b);
    host_deliver_input(&b);
  };
  InputEvent e;
  ASSERT_EQ(host_input_pop(&e), 1);
  EXPECT_EQ(e.kind, kInputClose);
  EXPECT_EQ(scene.pumps, 1u);
  scene.on_pump = nullptr;
  struct Step {
    uint64_t advance_us;
    bool paused;
    uint32_t pumps;  // after the pop
  };
  for (const Step& s : {Step{0, false, 1}, Step{999, false, 1}, Step{1, false, 2}, Step{500, false, 2},
                        Step{500, true, 3}, Step{999, true, 3}}) {
    if (s.paused) host_pause();
    host.counter_us += s.advance_us;
    EXPECT_EQ(host_input_pop(&e), 0);
    if (s.paused) host_resume();
    EXPECT_EQ(scene.pumps, s.pumps) << "after " << s.advance_us << " us";
  }
  host_event_ring_reset();
  EXPECT_EQ(host_input_pop(&e), 0);
  EXPECT_EQ(scene.pumps, 4u) << "a reset ring";
  host_input_routines = saved;
  host_pace_routines = HostPaceRoutines{};
}

// host_pace returns at once within 500 us of the target, with an event queued or while the clock
// is paused; otherwise it waits (for the rest of the time) and pumps until within 500 us.
TEST(HostRing, PacingWaitsUntilWithin500Microseconds) {
  struct Case {
    const char* name;
    uint64_t ahead_us;
    bool queued, paused;
    int32_t waits;
  };
  for (const Case& c : {Case{"at the target", 0, false, false, 0}, Case{"500 ahead", 500, false, false, 0},
                        Case{"501 ahead", 501, false, false, 1}, Case{"event queued", 20'000, true, false, 0},
                        Case{"paused", 20'000, false, true, 0}, Case{"20 ms ahead", 20'000, false, false, 6}}) {
    HostDouble host;
    HostInputScene scene;
    // Each wait lasts about half of what was asked: the loop must go round again.
    scene.on_wait = [&host](uint64_t us) { host.counter_us += us / 2 + 1; };
    if (c.queued) host_event_ring_push(numbered(1));
    if (c.paused) host_pause();
    const uint64_t target = host_clock_us() + c.ahead_us;
    host_pace_wait(target);
    if (c.paused) host_resume();
    int32_t waits = 0;
    for (const std::string& call : scene.calls) waits += call.rfind("wait ", 0) == 0;
    EXPECT_EQ(waits, c.waits) << c.name;
    EXPECT_EQ(scene.pumps, static_cast<uint32_t>(c.waits)) << c.name << ": a pump after every wait";
    if (!c.queued && !c.paused) {
      EXPECT_GE(host_clock_us() + 500, target) << c.name;
    }
    if (c.waits > 0) {
      EXPECT_EQ(scene.calls[0], "wait " + std::to_string(c.ahead_us)) << c.name;
    }
  }
  // A message that brings input ends the wait early.
  HostDouble host;
  HostInputScene scene;
  scene.on_pump = [] { host_event_ring_push(numbered(2)); };
  host_pace_wait(host_clock_us() + 1'000'000);
  EXPECT_EQ(scene.pumps, 1u);
}

// A wait that ended on its time is followed by no pass over the queue, one the queue woke by one;
// the pacing goes on until within 500 us all the same, and what a woken pass brings ends it.
TEST(HostRing, PacingPumpsOnlyAfterAWaitTheQueueWoke) {
  struct Case {
    const char* name;
    const char* ends;  // how each wait ends in turn: 't' on its time, 'q' woken by the queue
    int32_t input_at_pump;  // the pump pass that brings an event (1 the first), 0 none
    int32_t waits, pumps;
  };
  for (const Case& c : {Case{"all on time", "tttttttt", 0, 6, 0}, Case{"all woken", "qqqqqqqq", 0, 6, 6},
                        Case{"mixed", "tqttqttt", 0, 6, 2}, Case{"woken with input", "ttqttttt", 1, 3, 1}}) {
    HostDouble host;
    HostInputScene scene;
    int32_t waits = 0, pumps = 0;
    scene.on_wait = [&](uint64_t us) {
      host.counter_us += us / 2 + 1;
      scene.wait_timed_out = c.ends[waits++] == 't' ? 1 : 0;
    };
    scene.on_pump = [&] {
      if (++pumps == c.input_at_pump) host_event_ring_push(numbered(4));
    };
    const uint64_t target = host_clock_us() + 20'000;
    host_pace_wait(target);
    EXPECT_EQ(waits, c.waits) << c.name;
    EXPECT_EQ(scene.pumps, static_cast<uint32_t>(c.pumps)) << c.name;
    if (c.input_at_pump == 0) {
      EXPECT_GE(host_clock_us() + 500, target) << c.name;
    } else {
      EXPECT_EQ(host_event_ring_count(), 1) << c.name;
    }
  }
}

// The saved-game screen's modal loop, with fake screens: the events queued before it are offered
// to the screen (those it leaves come back for the game afterwards), a close request ends it with
// 0 and is still queued afterwards, the other events then queued are gone, also one queued while
// the screen ends.
TEST(HostRing, FileScreenLoopEndsOnCloseKeepingIt) {
  HostDouble host;
  HostInputScene scene;
  scene.start_answer = 5;
  scene.prefilter = [](const InputEvent& e) { return e.kind == kInputKeyDown ? 1 : 0; };
  host_event_ring_push(numbered(1));
  host_event_ring_push(input_mouse(kInputMouseMove, 3, 4));
  int32_t round = 0;
  scene.on_pump = [&round] {
    ++round;
    if (round == 2) host_event_ring_push(input_char('a'));
    if (round == 4) {
      InputBatch b;
      host_close_input(&b);
      host_deliver_input(&b);
      host_event_ring_push(numbered(77));  // behind the close: dropped with the screen
    }
  };
  scene.on_startup_end = [] { host_event_ring_push(numbered(78)); };
  char name[13];
  std::memset(name, 'x', sizeof name);
  const int32_t depth = host_modal_depth();
  EXPECT_EQ(host_file_screen_loop(1, name), 0);
  EXPECT_EQ(host_modal_depth(), depth);
  ASSERT_EQ(scene.fed.size(), 1u);
  EXPECT_EQ(scene.fed[0].kind, kInputChar);
  EXPECT_EQ(scene.calls.front(), "start 1");
  EXPECT_EQ(scene.calls.back(), "end");
  int32_t waits = 0;
  for (const std::string& call : scene.calls) waits += call == "wait-ms 16";
  EXPECT_EQ(waits, 2) << "rounds 1 and 3 found nothing";

  InputEvent e;
  ASSERT_EQ(host_event_ring_take(&e), 1);
  EXPECT_EQ(e.kind, kInputMouseMove);
  ASSERT_EQ(host_event_ring_take(&e), 1);
  EXPECT_EQ(e.kind, kInputClose);
  EXPECT_EQ(host_event_ring_take(&e), 0);
}

// The loop's other ends: no screen starts (-1, nothing else happens), a chosen name (1, the
// 13th byte forced to 0), a screen that cannot go on (-1), and a DOS screen, before which the
// game's held keys are released (their ups wait for the game).
TEST(HostRing, FileScreenLoopResults) {
  char name[13];
  {
    HostInputScene scene;
    EXPECT_EQ(host_file_screen_loop(0, name), -1);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"start 0"}));
  }
  {
    HostInputScene scene;
    scene.start_answer = 5;
    host_event_ring_push(input_char('z'));
    scene.on_pump = [] { host_event_ring_push(input_char('w')); };
    scene.feed = [](const InputEvent&, char* out) {
      std::memcpy(out, "SAVE01.SVEXYZ", 13);
      return 1;
    };
    EXPECT_EQ(host_file_screen_loop(1, name), 1);
    EXPECT_STREQ(name, "SAVE01.SVEXY");
    EXPECT_EQ(host_event_ring_count(), 1) << "the screen did not take the queued character";
  }
  {
    HostInputScene scene;
    scene.start_answer = 5;
    scene.finish_answers = {0, 2};
    EXPECT_EQ(host_file_screen_loop(0, name), -1);
  }
  {
    HostInputScene scene;
    scene.start_answer = 1;
    scene.native = 0;
    InputBatch b;
    host_key_input(key_down('K', 0x25), &b);
    host_deliver_input(&b);
    host_event_ring_reset();
    scene.on_pump = [] { host_event_ring_push(input_char('y')); };
    scene.feed = [](const InputEvent&, char*) { return -1; };
    EXPECT_EQ(host_file_screen_loop(0, name), 0);
    EXPECT_EQ(host_key_held('K'), 0);
    InputEvent e;
    ASSERT_EQ(host_event_ring_take(&e), 1);
    EXPECT_EQ(e.kind, kInputKeyUp);
    EXPECT_EQ(e.vk, 'K');
    EXPECT_EQ(host_event_ring_take(&e), 0) << "the character went to the screen";
  }
}

// Every save the host makes runs the one routine registered with host_on_settings_save, once;
// with none registered a save does nothing, and the exit saves only while the window exists.
TEST(HostRing, EverySaveRunsTheRegisteredRoutineOnce) {
  HostDouble host;
  struct Case {
    const char* name;
    bool registered, window;
    void (*save)();
    std::vector<std::string> calls;
  };
  const auto full_screen = [] {
    InputBatch b{};
    b.action = kHostActionFullScreen;
    host_deliver_input(&b);
  };
  const auto exit = [] {
    try {
      host_exit(0);
    } catch (const HostExit&) {
    }
  };
  const std::vector<Case> cases = {
      {"save now", true, true, [] { host_settings_save_now(); }, {"save"}},
      {"save now, none registered", false, true, [] { host_settings_save_now(); }, {}},
      {"full screen", true, true, full_screen, {"toggle", "save"}},
      {"full screen, none registered", false, true, full_screen, {"toggle"}},
      {"exit", true, true, exit, {"save"}},
      {"exit without a window", true, false, exit, {}},
  };
  for (const Case& c : cases) {
    HostInputScene scene;
    if (!c.registered) host_on_settings_save(nullptr);
    host_set_window_exists(c.window);
    c.save();
    host_set_window_exists(false);
    EXPECT_EQ(scene.calls, c.calls) << c.name;
  }
}

// While the speed log is open each event keeps its stamps from the ring's push: the press as the
// system got it (the age under a second and under the push time taken off), the push, the age
// (-1 when negative) and the pause total; key, left and right downs the game takes start their
// latency with them, other events do not, and nothing is stamped or started while the log is shut.
TEST(HostRing, PressesTakenCarryTheRingsStamps) {
  HostDouble host;
  HostInputScene scene;
  scene.speed_log = true;
  host.counter_us += 5'000'000;  // later than every age below
  host_pause();
  host.counter_us += 7000;
  host_resume();
  const uint64_t origin = host_clock_origin();
  const uint64_t t0 = host_clock_us();
  const uint64_t take = t0 + 250;
  struct Case {
    InputEvent event;
    int64_t age;
    std::string begin;  // empty: not followed
  };
  const Case cases[] = {
      {numbered(1), 3000, "begin 1 " + u(t0 - 3000) + " " + u(t0) + " " + u(take) + " 3000 " + u(origin)},
      {input_key(kInputKeyUp, 1, 0), 3000, ""},
      {input_mouse(kInputLeftDown, 5, 5), -5000, "begin 2 " + u(t0) + " " + u(t0) + " " + u(take) + " -1 " + u(origin)},
      {input_mouse(kInputRightDown, 5, 5), 1'500'000,
       "begin 2 " + u(t0) + " " + u(t0) + " " + u(take) + " 1500000 " + u(origin)},
      {input_mouse(kInputRightDown, 5, 5), 999'999,
       "begin 2 " + u(t0 - 999'999) + " " + u(t0) + " " + u(take) + " 999999 " + u(origin)},
      {input_mouse(kInputLeftUp, 5, 5), 10, ""},
      {input_char('a'), 10, ""},
  };
  for (const Case& c : cases) {
    scene.message_age_us = c.age;
    host_event_ring_push(c.event);
  }
  host.counter_us += 250;
  InputEvent e;
  for (const Case& c : cases) {
    scene.speed_calls.clear();
    ASSERT_EQ(host_event_ring_pop(&e), 1);
    EXPECT_EQ(e.kind, c.event.kind);
    const std::vector<std::string> begins = starting(scene.speed_calls, "begin");
    EXPECT_EQ(begins, c.begin.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.begin}) << c.age;
  }

  scene.speed_log = false;
  scene.speed_calls.clear();
  host_event_ring_push(numbered(2));
  ASSERT_EQ(host_event_ring_pop(&e), 1);
  EXPECT_TRUE(scene.speed_calls.empty());
  // Pushed while shut, taken once open: no stamps to start it with (slot 0's are the first case's).
  host_event_ring_reset();
  host_event_ring_push(numbered(3));
  scene.speed_log = true;
  ASSERT_EQ(host_event_ring_pop(&e), 1);
  EXPECT_TRUE(starting(scene.speed_calls, "begin").empty());
}

// A full ring tells the speed log of the key and button downs it refuses, with the time.
TEST(HostRing, RefusedPressesAreLoggedAsDropped) {
  HostDouble host;
  HostInputScene scene;
  for (uint16_t i = 0; i < 1023; ++i) host_event_ring_push(numbered(i));
  scene.speed_log = true;
  const uint64_t now = host_clock_us();
  host_event_ring_push(numbered(1));
  host_event_ring_push(input_key(kInputKeyUp, 1, 0));
  host_event_ring_push(input_mouse(kInputRightDown, 1, 1));
  host_event_ring_push(input_mouse(kInputMouseMove, 1, 1));
  EXPECT_EQ(scene.speed_calls, (std::vector<std::string>{"dropped 1 " + u(now), "dropped 2 " + u(now)}));
  EXPECT_EQ(host_event_ring_drops(), 4u);
}

// Each pump pass marks a look at the queue and, the first time and then once more than 999,999 us
// passed, samples the thread's processor time and the back buffer's size; the pacing wait adds
// what it waited (0 when the clock stood) and marks its end as a wait; so does the saved-game
// screen's 16 ms wait.
TEST(HostRing, PumpPacingAndScreenLoopMarkTheirLooks) {
  HostDouble host;
  HostInputScene scene;
  const HostBackBuffer saved = host_back_buffer;
  host_back_buffer.width = 800;
  host_back_buffer.height = 600;
  scene.thread_cpu_us = 4321;
  pump_host_messages();
  EXPECT_TRUE(scene.speed_calls.empty()) << "shut: nothing";
  scene.speed_log = true;
  const uint64_t t0 = host_clock_us();
  pump_host_messages();
  host.counter_us += 999'999;
  pump_host_messages();
  host.counter_us += 1;
  pump_host_messages();
  EXPECT_EQ(scene.speed_calls,
            (std::vector<std::string>{"poll " + u(t0) + " 0", "sample " + u(t0) + " 4321 800 600",
                                      "poll " + u(t0 + 999'999) + " 0", "poll " + u(t0 + 1'000'000) + " 0",
                                      "sample " + u(t0 + 1'000'000) + " 4321 800 600"}));

  scene.speed_calls.clear();
  int32_t waits = 0;
  scene.on_wait = [&host, &waits](uint64_t) { host.counter_us += waits++ == 0 ? 0 : 3000; };
  const uint64_t t1 = host_clock_us();
  host_pace_wait(t1 + 5000);
  EXPECT_EQ(scene.speed_calls,
            (std::vector<std::string>{"wait 0", "poll " + u(t1) + " 1", "poll " + u(t1) + " 0", "wait 3000",
                                      "poll " + u(t1 + 3000) + " 1", "poll " + u(t1 + 3000) + " 0", "wait 3000",
                                      "poll " + u(t1 + 6000) + " 1", "poll " + u(t1 + 6000) + " 0"}));

  scene.speed_calls.clear();
  scene.start_answer = 5;
  int32_t round = 0;
  scene.on_pump = [&round] {
    ++round;
    if (round == 2) host_event_ring_push(numbered(3));
    if (round == 3) host_event_ring_push(input_key(kInputClose, 0, 0));
  };
  char name[13];
  EXPECT_EQ(host_file_screen_loop(0, name), 0);
  const uint64_t t2 = host_clock_us();
  EXPECT_EQ(starting(scene.speed_calls, "poll " + u(t2) + " 1").size(), 1u) << "round 1's wait";
  EXPECT_EQ(starting(scene.speed_calls, "begin 1 ").size(), 1u) << "the key the screen took";
  host_back_buffer = saved;
}
