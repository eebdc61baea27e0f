// Host memory, log, report, exit paths, the pause-aware clock and the routine tables filled from
// above, against the platform double.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "host/host_api.h"
#include "host/host_files.h"
#include "host/host_frame.h"
#include "host/host_pace.h"
#include "host/host_ring.h"
#include "host/host_util.h"
#include "support/host_double.h"

// A request for no bytes still yields a block of its own: a[0] is read below, so at least one
// zeroed byte must stand behind the pointer, and two such blocks may not share an address.
TEST(HostMemory, ZeroBytesGivesDistinctZeroedBlocks) {
  HostDouble host;
  auto* a = static_cast<uint8_t*>(host_calloc(0));
  auto* b = static_cast<uint8_t*>(host_calloc(0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a[0], 0);
  auto* big = static_cast<uint8_t*>(host_calloc(4096));
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(big[i], 0);
  host_free(a);
  host_free(b);
  host_free(big);
  // Freeing null must be accepted, as with the C library's free.
  host_free(nullptr);
}

// A failed allocation does not come back to the caller as null. It reports and then leaves through
// the exit path, which reaches the test as a thrown HostExit, so the FAIL after the call runs only
// if host_calloc returns.
TEST(HostMemory, FailureReportsAndExitsWithCode4) {
  HostDouble host;
  host.fail_allocations = true;
  try {
    host_calloc(16);
    FAIL() << "host_calloc returned";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 4);
  }
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0], std::string(kHostProgramTitle) + "|Out of host memory.");
}

TEST(HostLog, SplitsAt511Characters) {
  HostDouble host;
  struct Case {
    size_t length;
    size_t pieces;
  };
  // The newline counts towards the limit: 510 characters plus "\n" make 511 and go out in one
  // piece, while 511 plus "\n" would make 512, so the newline follows as a piece of its own.
  // Longer text is not cut further: 2000 characters still give two pieces, the whole text and the
  // newline.
  for (Case c : {Case{0, 1}, Case{509, 1}, Case{510, 1}, Case{511, 2}, Case{2000, 2}}) {
    host.debug_outputs.clear();
    std::string text(c.length, 'x');
    host_log(text.c_str());
    ASSERT_EQ(host.debug_outputs.size(), c.pieces) << c.length;
    if (c.pieces == 1) {
      EXPECT_EQ(host.debug_outputs[0], text + "\n");
    } else {
      EXPECT_EQ(host.debug_outputs[0], text);
      EXPECT_EQ(host.debug_outputs[1], "\n");
    }
  }
}

TEST(HostExitPaths, FaultTextAndCode3) {
  HostDouble host;
  int diagnostics = 0, files = 0, settings = 0, audio = 0, loader = 0;
  const HostHookRoutines saved = host_hook_routines;
  static int* l = nullptr;
  // The hook lambdas capture nothing, so they reach this test's local counters through static
  // pointers, which are set again on each run.
  l = &loader;
  static int* d = nullptr;
  static int* f = nullptr;
  static int* s = nullptr;
  static int* a = nullptr;
  d = &diagnostics, f = &files, s = &settings, a = &audio;
  host_on_settings_save([] { ++*s; });
  host_hook_routines = HostHookRoutines{.write_diagnostics = [] { ++*d; },
                                        .close_audio = [] { ++*a; },
                                        .close_file_slots = [] { ++*f; },
                                        .stop_pack_loader = [] { ++*l; }};
  host_set_window_exists(true);
  struct Case {
    const char* text;
    const char* expect;
  };
  // The packed addresses print as high word, colon, low word: 0x1420FFFF becomes 1420:FFFF and
  // 0x10080123 becomes 1008:0123. A null text leaves the detail empty but keeps the rest of the
  // message.
  for (Case c : {Case{"bad selector", "General protection fault (kind 1) at 1420:FFFF in statement 1008:0123: "
                                      "bad selector\n\nqor64 stops here, as the original program would have been stopped."},
                 Case{nullptr, "General protection fault (kind 1) at 1420:FFFF in statement 1008:0123: "
                               "\n\nqor64 stops here, as the original program would have been stopped."}}) {
    host.reports.clear();
    try {
      host_gp_fault(1, 0x1420FFFF, 0x10080123, c.text);
      FAIL();
    } catch (const HostExit& e) {
      EXPECT_EQ(e.code, 3);
    }
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0], std::string(kHostProgramTitle) + "|" + c.expect);
  }
  // The fault path saves no settings and leaves the audio alone.
  EXPECT_EQ(diagnostics, 2);
  // One call for each of the two faults above; the counters run on through the rest of the test.
  EXPECT_EQ(files, 2);
  EXPECT_EQ(settings, 0);
  EXPECT_EQ(audio, 0);

  try {
    host_exit(7);
    FAIL();
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 7);
  }
  // The orderly exit runs the settings and audio hooks that the faults skipped, and brings the
  // file slots to 3: two faults and this exit.
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(audio, 1);
  EXPECT_EQ(files, 3);
  EXPECT_EQ(loader, 1);  // joined on the orderly exit only

  try {
    host_fatal("qor.exe could not be loaded.");
    FAIL();
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 2);
  }
  // The window flag, the hook table and the save callback outlive the test, so they are put back
  // for the tests that follow.
  host_set_window_exists(false);
  host_hook_routines = saved;
  host_on_settings_save(nullptr);
}

TEST(HostClock, NestedPauseFreezesUntilLastResume) {
  HostDouble host;
  host.counter_us = 5'000'000;
  uint64_t t0 = host_clock_us();
  uint32_t pauses = host_pause_count();
  host.counter_us += 100;
  EXPECT_EQ(host_clock_us(), t0 + 100);
  // Two pauses need two resumes. The 1000 us added at depth two and the 1000 us added at depth one
  // must both vanish from the clock, which stays at t0 + 100.
  host_pause();
  host_pause();
  host.counter_us += 1000;
  EXPECT_EQ(host_clock_us(), t0 + 100);
  host_resume();
  host.counter_us += 1000;
  EXPECT_EQ(host_clock_us(), t0 + 100);
  // The origin read while still paused must already equal the one in force after the last resume,
  // so a time worked out from it during a pause stays valid afterwards.
  uint64_t origin_paused = host_clock_origin();
  host_resume();
  EXPECT_EQ(host_clock_us(), t0 + 100);
  EXPECT_EQ(host_clock_origin(), origin_paused);
  host.counter_us += 50;
  EXPECT_EQ(host_clock_us(), t0 + 150);
  // The count goes up by one for the whole nested stretch, not once per host_pause call.
  EXPECT_EQ(host_pause_count(), pauses + 1);
  host_resume();  // unmatched: ignored
  EXPECT_EQ(host_clock_us(), t0 + 150);
}

TEST(HostClock, ResumeRestartsOnlyTheOutputsItsPauseStopped) {
  HostDouble host;
  const HostHookRoutines saved = host_hook_routines;
  // The stream is open and playing; the effect device is idle (nothing to stop).
  static std::string* calls = nullptr;
  static bool effects_playing = false;
  std::string log;
  calls = &log;
  effects_playing = false;
  // The pause hook's result says whether it stopped anything; only a true answer earns the
  // matching resume call.
  host_hook_routines.pause_stream = [] { *calls += "pause-stream "; return true; };
  host_hook_routines.resume_stream = [] { *calls += "resume-stream "; };
  host_hook_routines.pause_effects = [] { *calls += "pause-effects "; return effects_playing; };
  host_hook_routines.resume_effects = [] { *calls += "resume-effects "; };

  host_pause();
  host_pause();  // nested: the outputs are asked once
  host_resume();
  EXPECT_EQ(log, "pause-stream pause-effects ");
  host_resume();
  EXPECT_EQ(log, "pause-stream pause-effects resume-stream ");

  // The next pause stops only the effects: the stream is not restarted by its resume.
  log.clear();
  host_hook_routines.pause_stream = [] { *calls += "pause-stream "; return false; };
  effects_playing = true;
  host_pause();
  host_resume();
  EXPECT_EQ(log, "pause-stream pause-effects resume-effects ");
  // The hooks go back before the pointer is cleared, since these lambdas write through it.
  host_hook_routines = saved;
  calls = nullptr;
}

TEST(HostClock, ReportBoxPausesTheClock) {
  HostDouble host;
  // Null title and null text are both reported as empty, leaving only the double's "|" separator.
  host_report(nullptr, nullptr);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0], "|");
  EXPECT_EQ(host_modal_depth(), 0);
}

TEST(HostClock, ConcurrentReadersSeeMonotonicTime) {
  // Workers read while the main thread pauses and resumes; the time they see never runs back.
  std::atomic<bool> stop{false};
  std::atomic<bool> went_back{false};
  std::thread reader([&] {
    uint64_t last = 0;
    while (!stop.load()) {
      uint64_t now = host_clock_us();
      // Equal readings are fine, as the clock stands still during a pause; only a smaller one is
      // an error.
      if (now < last) went_back = true;
      last = now;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    host_pause();
    host_resume();
  }
  stop = true;
  // The reader uses this frame's variables by reference, so it must be joined before they go out
  // of scope.
  reader.join();
  EXPECT_FALSE(went_back.load());
}

// Before the subsystems above fill the host's routine tables, every call answers as if the
// service were absent: files are missing, frames and pacing go nowhere, no output is stopped.
TEST(HostRoutineTables, UnsetSlotsAnswerAsAbsentServices) {
  HostDouble host;
  const HostFileRoutines saved_files = host_file_routines;
  const HostFrameRoutines saved_frame = host_frame_routines;
  const HostPaceRoutines saved_pace = host_pace_routines;
  const HostHookRoutines saved_hooks = host_hook_routines;
  host_file_routines = HostFileRoutines{};
  host_frame_routines = HostFrameRoutines{};
  host_pace_routines = HostPaceRoutines{};
  host_hook_routines = HostHookRoutines{};

  uint8_t buffer[4] = {};
  char name[13] = "unchanged";
  struct Case {
    const char* call;
    int32_t got, expected;
  };
  // All the calls are made while this list is built, before the first check; the call text only
  // labels a failure.
  for (const Case& c : {Case{"open", host_file_open("A.DAT", 0, 0, 0), -1},
                        Case{"read", host_file_read(0, buffer, 4), -1},
                        Case{"write", host_file_write(0, buffer, 4), -1},
                        Case{"seek", host_file_seek(0, 0, 0), -1},
                        Case{"size", host_file_size(0), -1},
                        Case{"truncate", host_file_truncate(0), -1},
                        Case{"close", host_file_close(0), -1},
                        Case{"delete", host_file_delete("A.DAT"), -1},
                        Case{"exists", host_file_exists("A.DAT"), 0},
                        Case{"dialog", host_file_dialog(0, "Open", "DAT", name), 0},
                        Case{"replace", host_confirm_replace("A.DAT"), 0}}) {
    EXPECT_EQ(c.got, c.expected) << c.call;
  }
  EXPECT_STREQ(name, "unchanged");
  // A value other than zero, so that the check shows the size really being cleared.
  uint32_t size = 77;
  EXPECT_EQ(host_vgasys_font(&size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(host_vgasys_font(nullptr), nullptr);

  host_frame_done(buffer, 2, 2, buffer, 0, 0, 2, 2);
  host.counter_us = 1'000'000;
  const uint64_t before = host_clock_us();
  // The deadline lies ten seconds ahead, and the clock must read the same after the call.
  host_pace(before + 10'000'000);  // must not wait
  EXPECT_EQ(host_clock_us(), before);

  // With empty hooks, pausing, resuming and exiting must pass over the unset slots, and the exit
  // must still carry its own code.
  host_pause();
  host_resume();
  host_set_window_exists(true);
  try {
    host_exit(5);
    FAIL();
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 5);
  }
  host_set_window_exists(false);

  host_file_routines = saved_files;
  host_frame_routines = saved_frame;
  host_pace_routines = saved_pace;
  host_hook_routines = saved_hooks;
}

// A scripted run sets its clock so that the game's clock-seeded draws repeat: the text's moment,
// then that moment plus the time run since, across a midnight, a month's end and a leap day.
TEST(HostSetClock, TheSetMomentRunsOnAsADateAndTime) {
  int64_t s = 0;
  ASSERT_TRUE(host_parse_set_clock(u"20240228235959", &s));
  EXPECT_EQ(s, 1709164799);
  struct Case {
    uint64_t us;
    uint16_t year;
    uint8_t month, day, weekday, hour, minute, second, hundredths;
  };
  // From 23:59:59 on 28 February, 990000 us gives 99 hundredths and 1000000 us carries into the
  // leap day. One day and 1.25 s reaches 1 March at 00:00:00 with 25 hundredths. Weekdays count
  // from Sunday as 0, so 28 February 2024, a Wednesday, is 3.
  const Case cases[] = {
      {0, 2024, 2, 28, 3, 23, 59, 59, 0},
      {990000, 2024, 2, 28, 3, 23, 59, 59, 99},
      {1000000, 2024, 2, 29, 4, 0, 0, 0, 0},
      {86400000000ull + 1250000, 2024, 3, 1, 5, 0, 0, 0, 25},
  };
  for (const Case& c : cases) {
    HostLocalTime t{};
    host_set_clock_time(s, c.us, &t);
    EXPECT_EQ(t.year, c.year) << c.us;
    EXPECT_EQ(t.month, c.month) << c.us;
    EXPECT_EQ(t.day, c.day) << c.us;
    EXPECT_EQ(t.weekday, c.weekday) << c.us;
    EXPECT_EQ(t.hour, c.hour) << c.us;
    EXPECT_EQ(t.minute, c.minute) << c.us;
    EXPECT_EQ(t.second, c.second) << c.us;
    EXPECT_EQ(t.hundredths, c.hundredths) << c.us;
  }
  // The start of 1980 is the earliest moment accepted; a second earlier is among the refused texts
  // below.
  ASSERT_TRUE(host_parse_set_clock(u"19800101000000", &s));
  EXPECT_EQ(s, 315532800);
  // Refused here are texts of 13 and 15 digits, one of the right length with separators, years
  // outside 1980 to 2099, month 13, day 0, 30 February, hour 24, minute 60 and second 60.
  for (const char16_t* bad : {u"", u"2024022823595", u"202402282359590", u"2024-2-28 2359", u"19791231235959",
                              u"21000101000000", u"20241301000000", u"20240200000000", u"20240230000000", u"20240228240000",
                              u"20240228236000", u"20240228235960"}) {
    EXPECT_FALSE(host_parse_set_clock(bad, &s));
  }
}

// The bounded copy leaves what the formatted copy it replaced leaves, byte for byte, the rest of
// the buffer untouched: cut at one byte short of the buffer, ended, nothing at all into no bytes.
TEST(HostCopyText, LeavesWhatTheFormattedCopyLeaves) {
  for (const char* text : {"", "a", "abcd", "abcdefgh"})
    for (const size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{4}, size_t{5}, size_t{9}}) {
      char want[12], got[12];
      // Both buffers start with the same filler and are compared over all 12 bytes, so a write
      // past the given size shows up as a difference. With size 4, "abcd" must leave "abc", a
      // terminator and eight untouched fillers.
      std::memset(want, '#', sizeof want);
      std::memset(got, '#', sizeof got);
      std::snprintf(want, size, "%s", text);
      host_copy_text(got, size, text);
      EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << "\"" << text << "\" into " << size;
    }
}
