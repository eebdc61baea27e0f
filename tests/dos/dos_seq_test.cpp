// The step sequencer against scripted step routines and a recording observer: frame times, how
// each kind of wait ends and with which reason, re-entries within one advance, the key queue,
// finishing, abandoning, misuse and runaway sequences, and the engine-wide observer.
#include <gtest/gtest.h>

#include "dos/core/seq/dos_seq.h"
#include "dos/core/seq/dos_timing.h"
#include "dos_seq_fixture.h"
#include "formats/dos/dosfmt_data.h"

namespace {

using SeqStep = std::function<int32_t(DosSequencePlayer*, int32_t)>;

// Builds a script step that sets a plain frame wait and returns 1. A step that returns non-zero
// must have set a wait first, or the sequencer ends the run with -1. Both arguments are captured
// by value, so the step can be stored and run after this call has returned.
SeqStep seq_wait(int32_t n, DosPlaceMark mark = nullptr) {
  return [n, mark](DosSequencePlayer* p, int32_t) {
    dos_seq_wait(p, n, mark);
    return 1;
  };
}

// A step that returns 0 ends the sequence without setting a wait; the trace then shows "end 0".
SeqStep seq_end() {
  return [](DosSequencePlayer*, int32_t) { return 0; };
}

}  // namespace

TEST_F(DosSeqTest, FrameTimesOnVgaAndTheirInverse) {
  step(seq_end());
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(at(0), 0u);
  // A frame's time is the exact product rounded up to a whole microsecond, not a sum of rounded
  // periods: 70 times 14268 would give 998760, but frame 70 is at 998742.
  EXPECT_EQ(at(1), 14268u);
  EXPECT_EQ(at(70), 998742u);
  EXPECT_EQ(at(71), 1013009u);
  EXPECT_EQ(at(kDosNever), ~uint64_t{0}) << "no time reaches never";
  for (int32_t index = 0; index < kDosInstances; ++index) {
    DosTestEngine e(index);
    dos_set_refresh_ticks(e, static_cast<uint32_t>(e->style->refresh_ticks));
    DosSequencePlayer p{};
    // This player is never started, so it can do without a routine and a screen. The two
    // conversions need only the engine's refresh rate and a start time.
    dos_seq_init(e, &p, nullptr, nullptr, nullptr, nullptr);
    // The start is not zero, so that the last check of the loop can ask about a time before it.
    p.start_time = 5000000;
    // The list begins at 1, because f - 1 is checked too and would wrap for frame 0. The largest
    // values give times far beyond 32 bits of microseconds.
    for (uint32_t f : {1u, 2u, 3u, 9u, 10u, 69u, 70u, 71u, 1000u, 123457u, 7654321u, 50000000u}) {
      const uint64_t t = dos_seq_frame_time(&p, f);
      ASSERT_EQ(dos_seq_time_frames(e, p.start_time, t), f) << "instance " << index << " frame " << f;
      // One microsecond earlier still belongs to the frame before, so t is the very first
      // microsecond of frame f.
      ASSERT_EQ(dos_seq_time_frames(e, p.start_time, t - 1), f - 1) << "rounded up to the microsecond";
    }
    // The difference is negative here and must count as 0 frames rather than wrap to a huge
    // unsigned number.
    EXPECT_EQ(dos_seq_time_frames(e, p.start_time, 4000000), 0u) << "a time before the start";
  }
}

// Each kind of wait set by the first step, then one event: time alone, a key queued, a key passed
// or a finish at frame 5; the second step's entry (reason and frame) or none.
TEST_F(DosSeqTest, EveryWaitKindEndsByItsRule) {
  enum Event { kTime, kQueue, kPass, kFinish };
  struct Case {
    const char* name;
    SeqStep set;
    Event event;
    int32_t reason;  // -1: not entered again
    uint32_t frame;
  };
  const DosPalette* target = &engine->frame.back.palette;
  // Tick waits count from the last tune and cannot end by time without one, so these steps set a
  // tune at frame 0 just before the wait.
  auto with_tune = [](SeqStep s) {
    return [s](DosSequencePlayer* p, int32_t r) {
      dos_seq_tune(p, 3, nullptr);
      return s(p, r);
    };
  };
  // The mark belongs to the wait now set, so it has to follow the call that sets the wait. It lets
  // a passed key end a wait that would otherwise only be advanced by it.
  auto marked = [](SeqStep s) {
    return [s](DosSequencePlayer* p, int32_t r) {
      const int32_t result = s(p, r);
      dos_seq_mark_key_wait(p);
      return result;
    };
  };
  const SeqStep wait = seq_wait(10);
  // The comma operator lets one return statement set the wait and still give the 1 that keeps the
  // sequence running.
  const SeqStep until = [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_until(p, 10, nullptr), 1; };
  const SeqStep tick = with_tune([](DosSequencePlayer* p, int32_t) { return dos_seq_wait_tick(p, 10, nullptr), 1; });
  const SeqStep tick_key =
      with_tune([](DosSequencePlayer* p, int32_t) { return dos_seq_wait_tick_key(p, 10, nullptr), 1; });
  // Five periods of 10 frames: time alone ends the wait at frame 50, while a key queued at frame 5
  // ends it at frame 10, the end of the period the key fell in.
  const SeqStep key_step = [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_key_step(p, 10, 5, nullptr), 1; };
  const SeqStep due = with_tune([](DosSequencePlayer* p, int32_t) { return dos_seq_wait_due(p, 10, nullptr), 1; });
  const SeqStep key = [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_key(p, nullptr), 1; };
  const SeqStep hold = [](DosSequencePlayer* p, int32_t) { return dos_seq_hold(p, nullptr), 1; };
  const SeqStep frame_key = [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_frame_key(p, 10, nullptr), 1; };
  const SeqStep dissolve = [](DosSequencePlayer* p, int32_t) { return dos_seq_dissolve(p, 1, 1, nullptr), 1; };
  const SeqStep fade = [target](DosSequencePlayer* p, int32_t) { return dos_seq_fade(p, target, 1, nullptr), 1; };
  // The reasons are 1 for time, 2 for a queued key, 3 for a passed key and 4 for a finish. The
  // event comes at frame 5, so a row with frame 5 was cut short by it, and a row with reason 1 ran
  // its full length in spite of it.
  const Case cases[] = {
      {"wait", wait, kTime, 1, 10},
      {"wait_until", until, kTime, 1, 10},
      {"wait_tick", tick, kTime, 1, 11},  // 10 ticks stretched
      {"wait_tick_key", tick_key, kTime, 1, 11},
      {"wait_key_step", key_step, kTime, 1, 50},
      {"wait_due", due, kTime, 1, 11},
      {"wait_key", key, kTime, -1, 0},
      {"hold", hold, kTime, -1, 0},
      {"wait_frame_key", frame_key, kTime, 1, 10},
      {"dissolve", dissolve, kTime, 1, 8},
      {"fade", fade, kTime, 1, 7},  // a fresh buffer: a frame later
      {"wait", wait, kQueue, 1, 10},
      {"wait_tick", tick, kQueue, 1, 11},
      {"wait_tick_key", tick_key, kQueue, 2, 5},
      {"wait_key_step", key_step, kQueue, 2, 10},
      {"wait_key", key, kQueue, 2, 5},
      {"hold", hold, kQueue, -1, 0},
      {"wait_frame_key", frame_key, kQueue, 2, 5},
      {"wait", wait, kPass, 1, 10},  // not marked: only advanced
      {"wait_key", key, kPass, -1, 0},
      {"hold", hold, kPass, 3, 5},
      {"marked wait", marked(wait), kPass, 3, 5},
      {"marked wait_key", marked(key), kPass, 3, 5},
      {"wait", wait, kFinish, 4, 5},
      {"wait_key", key, kFinish, 4, 5},
      {"hold", hold, kFinish, 4, 5},
      {"wait_tick", tick, kFinish, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " event " + std::to_string(c.event));
    DosSeqScript s;
    s.steps = {[&c](DosSequencePlayer* p, int32_t r) {
                 const int32_t result = c.set(p, r);
                 // Without this the finish would stop the player at the wait and the second step
                 // would not be entered with reason 4. It must come after the wait is set, as it
                 // applies to that wait.
                 if (c.event == kFinish) dos_seq_skippable(p);
                 return result;
               },
               seq_end()};
    dos_seq_init(engine, &player, dos_seq_script_routine, dos_front_screen(engine), nullptr, &s);
    dos_seq_start(&player, 1, 0);
    // Three microseconds into frame 5, so an entry made at the event can be told from one made at
    // the frame's start.
    const uint64_t t5 = at(5) + 3;
    if (c.event == kQueue) dos_seq_queue_due(&player, t5, 'k');
    if (c.event == kPass) dos_seq_key(&player, t5);
    if (c.event == kFinish) dos_seq_finish(&player, t5);
    // Frame 100 lies beyond the longest timed wait of the table, 50 frames, so a wait that is
    // still open afterwards does not end by time.
    dos_seq_advance(&player, at(100));
    if (c.reason < 0) {
      EXPECT_EQ(s.entries.size(), 1u);
      // Waiting for a key and holding both count as running, even though no amount of time ends
      // them.
      EXPECT_EQ(dos_seq_running(&player), 1);
      continue;
    }
    ASSERT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(s.entries[1].reason, c.reason);
    EXPECT_EQ(s.entries[1].frame, c.frame);
    // An entry at frame 5 carries the moment of the event itself. The others carry the start of
    // their frame, even though the advance that reached them went on to frame 100.
    EXPECT_EQ(s.entries[1].time, c.frame == 5 ? t5 : at(c.frame)) << "at the event, or at the frame's time";
  }
  // Counter 22 counts misuse of the sequencer, and none of these ways to set and mark a wait may
  // raise it.
  EXPECT_EQ(dos_data_counter(22), 0u);
}

TEST_F(DosSeqTest, ZeroWaitsRunAgainInTheSameAdvance) {
  step(seq_wait(20, "O7:05A4"));
  step(seq_wait(0, "OVL09:1D76"));
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_wait_until(p, 5, "R:0D12:0483"), 1; });  // a past frame
  step(seq_end());
  dos_seq_start(&player, 2, 1000);
  ASSERT_EQ(script.entries.size(), 1u);
  // The advance goes 40 microseconds past the frame, to show that the entries get the time at
  // which the wait ended and not the time the caller asked for.
  dos_seq_advance(&player, at(20) + 40);
  ASSERT_EQ(script.entries.size(), 4u);
  for (int32_t i = 1; i < 4; ++i) {
    EXPECT_EQ(script.entries[i].reason, 1);
    EXPECT_EQ(script.entries[i].frame, 20u);
    EXPECT_EQ(script.entries[i].time, at(20)) << "all at the first wait's end";
  }
  // The value of wait_until is the frame asked for, 5, while the report is made at frame 20. The
  // target has passed, so the wait ends at once and does not move time back.
  EXPECT_EQ(names(), "start 2 @0 wait 20 @0 wait 0 @20 wait_until 5 @20 end 0 @20");
  EXPECT_EQ(reports[1].mark, "O7:05A4");
  EXPECT_EQ(reports[2].mark, "OVL09:1D76");
  EXPECT_EQ(reports[3].mark, "R:0D12:0483");
  // The end report comes from the sequencer and not from a marked call in a step, so its mark is a
  // dash.
  EXPECT_EQ(reports[4].mark, "-");
  EXPECT_EQ(reports[4].time, at(20));
  EXPECT_EQ(player.state, kDosSeqEnded);
  // The sequence ended at frame 20 exactly, but the player's clock still goes on to the time of
  // the advance.
  EXPECT_EQ(player.now, at(20) + 40);
  for (const DosSeqRecorded& r : reports) EXPECT_EQ(r.id, 2);
  // Set in the middle of a frame, a wait of 0 ends at the moment it was set, not at its frame's start.
  script = DosSeqScript{};
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_hold(p, nullptr), 1; });
  step(seq_wait(0));
  step(seq_end());
  dos_seq_start(&player, 2, 1000);
  // The passed key ends the hold inside frame 20. The zero wait set by the next step then ends
  // within this same call, so no advance is needed to reach the third entry.
  dos_seq_key(&player, at(20) + 40);
  ASSERT_EQ(script.entries.size(), 3u);
  EXPECT_EQ(script.entries[1].reason, 3);
  EXPECT_EQ(script.entries[2].reason, 1);
  EXPECT_EQ(script.entries[2].time, at(20) + 40);
  EXPECT_EQ(player.now, at(20) + 40);
}

TEST_F(DosSeqTest, AStartWhoseFirstStepWaitsZeroRunsStepTwo) {
  step(seq_wait(0));
  step(seq_wait(3));
  // No advance follows: the start itself enters the first step with reason 0, sees its wait
  // already over and enters the second with reason 1, both at time 777.
  dos_seq_start(&player, 1, 777);
  ASSERT_EQ(script.entries.size(), 2u);
  EXPECT_EQ(script.entries[0].reason, 0);
  EXPECT_EQ(script.entries[1].reason, 1);
  EXPECT_EQ(script.entries[1].time, 777u);
  EXPECT_EQ(player.state, kDosSeqRunning);
}

TEST_F(DosSeqTest, TickWaitsBeforeTheFirstTuneNeverEndByTime) {
  const SeqStep waits[] = {
      [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_tick(p, 4, nullptr), 1; },
      [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_due(p, 4, nullptr), 1; },
      [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_tick_key(p, 4, nullptr), 1; },
  };
  for (int32_t i = 0; i < 3; ++i) {
    DosSeqScript s;
    s.steps = {waits[i], seq_end()};
    dos_seq_init(engine, &player, dos_seq_script_routine, dos_front_screen(engine), nullptr, &s);
    dos_seq_start(&player, 1, 0);
    // A due frame of -1 means there is none yet, because there is no tune to count the ticks from.
    EXPECT_EQ(player.due_frame, -1) << i;
    dos_seq_advance(&player, at(100000));
    EXPECT_EQ(s.entries.size(), 1u) << i;
    // The key comes after the long advance, so its time is not before the player's present time.
    // Of the three waits only the last, at index 2, listens for keys.
    dos_seq_queue_due(&player, at(100001), 7);
    EXPECT_EQ(s.entries.size(), i == 2 ? 2u : 1u) << "only the key wait ends by a key";
  }
  // With n <= 0 they end at once.
  dos_seq_init(engine, &player, dos_seq_script_routine, dos_front_screen(engine), nullptr, &script);
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_wait_tick(p, 0, nullptr), 1; });
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_wait_due(p, -2, nullptr), 1; });
  step(seq_end());
  // All three steps run inside the start, since a tick count of zero or less needs neither a tune
  // nor any passing of time.
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(script.entries.size(), 3u);
  EXPECT_EQ(player.state, kDosSeqEnded);
}

TEST_F(DosSeqTest, KeyStepWaitEndsAtTheEndOfTheKeysPeriod) {
  const struct {
    uint32_t key_frame;
    uint64_t late_us;
    uint32_t end;
    int32_t reason;
  } cases[] = {{23, 9, 30, 2}, {20, 0, 30, 2}, {45, 100, 50, 1}, {7, 0, 10, 2}};
  // Key frames count from the start of the wait. A key at +23 ends it at 30, and one exactly at
  // +20 belongs to the period that starts there, so it ends at 30 too. A key at +45 would end it
  // at 50, which is where the wait runs out anyway, so the reason is time.
  for (const auto& c : cases) {
    DosSeqScript s;
    // The wait begins at frame 7 of the run.
    s.steps = {seq_wait(7), [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_key_step(p, 10, 5, nullptr), 1; },
               seq_end()};
    dos_seq_init(engine, &player, dos_seq_script_routine, dos_front_screen(engine), nullptr, &s);
    dos_seq_start(&player, 1, 500);
    // The wait must be set before the key is queued. It starts at frame 7, which shows that
    // periods count from the wait: a key at run frame 30 ends it at 37, not at a multiple of 10.
    dos_seq_advance(&player, at(7));
    ASSERT_EQ(s.entries.size(), 2u);
    dos_seq_queue_due(&player, at(7 + c.key_frame) + c.late_us, 'x');
    dos_seq_advance(&player, at(80));
    ASSERT_EQ(s.entries.size(), 3u) << c.key_frame;
    EXPECT_EQ(s.entries[2].frame, 7 + c.end) << "key at +" << c.key_frame;
    EXPECT_EQ(s.entries[2].reason, c.reason) << "key at +" << c.key_frame;
    EXPECT_EQ(s.entries[2].time, at(7 + c.end));
  }
}

// The key arrives at frame 3, during a plain wait that ignores it, and stays in the queue. The
// wait set at frame 10 finds it there and ends at that same moment. Where the target frame has
// already passed as well, time comes before the key and the reason is 1. The key step wait does
// not run on to the end of a period in this case.
TEST_F(DosSeqTest, AKeyQueuedBeforeAKeyWaitEndsItAtItsStart) {
  const struct {
    const char* name;
    SeqStep set;
    int32_t reason;
  } cases[] = {
      {"wait_tick_key", [](DosSequencePlayer* p, int32_t) {
         dos_seq_tune(p, 1, nullptr);
         return dos_seq_wait_tick_key(p, 5, nullptr), 1;
       }, 2},
      {"wait_key", [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_key(p, nullptr), 1; }, 2},
      {"wait_frame_key", [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_frame_key(p, 50, nullptr), 1; }, 2},
      {"wait_frame_key past", [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_frame_key(p, 4, nullptr), 1; },
       1},
      {"wait_key_step", [](DosSequencePlayer* p, int32_t) { return dos_seq_wait_key_step(p, 10, 5, nullptr), 1; }, 2},
  };
  for (const auto& c : cases) {
    DosSeqScript s;
    s.steps = {seq_wait(10), c.set, seq_end()};
    dos_seq_init(engine, &player, dos_seq_script_routine, dos_front_screen(engine), nullptr, &s);
    dos_seq_start(&player, 1, 0);
    dos_seq_queue_due(&player, at(3) + 1, 'q');
    EXPECT_EQ(s.entries.size(), 1u) << "a frame wait is not ended by a key";
    // Fifty microseconds beyond the frame, so that the third entry's time proves the key wait
    // ended at its own start.
    dos_seq_advance(&player, at(10) + 50);
    ASSERT_EQ(s.entries.size(), 3u) << c.name;
    EXPECT_EQ(s.entries[2].frame, 10u) << c.name;
    EXPECT_EQ(s.entries[2].time, at(10)) << c.name;
    EXPECT_EQ(s.entries[2].reason, c.reason) << c.name;
  }
}

TEST_F(DosSeqTest, KeysComeOutInOrderAndTheNinthIsDropped) {
  std::vector<int16_t> got;
  // A queued key does not end a hold, so the keys pile up until one is passed with dos_seq_key.
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_hold(p, "O1:0001"), 1; });
  step([&got](DosSequencePlayer* p, int32_t) {
    EXPECT_EQ(dos_seq_has_steps(p), 1);
    // Three of the eight keys are taken here, which leaves the five that the flush reports. The
    // read after the flush finds nothing: it returns -1 and leaves no line in the trace.
    for (int32_t i = 0; i < 3; ++i) got.push_back(dos_seq_getkey(p, "O1:0002"));
    dos_seq_flush(p, nullptr);
    got.push_back(dos_seq_getkey(p, nullptr));
    return 0;
  });
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(player.state, kDosSeqHolding);
  // The codes have their top bit set to show the 16-bit sign extension: 0xFF00 is stored and read
  // back as -256. The queue holds eight, so the ninth, 0xFF08, is lost and the older keys stay.
  for (int32_t i = 0; i < 9; ++i) dos_seq_queue_due(&player, at(static_cast<uint32_t>(i)) + 1, 0xFF00u + i);
  EXPECT_EQ(player.key_count, 8);
  EXPECT_EQ(player.oldest_key, static_cast<int16_t>(0xFF00));
  EXPECT_EQ(player.oldest_key_time, at(0) + 1);
  // The queue is kept in order of time, so its first key is also the oldest.
  for (int32_t i = 1; i < 8; ++i) EXPECT_LE(player.key_times[i - 1], player.key_times[i]);
  dos_seq_queue_due(&player, 5, 'z');  // an earlier time is taken as now
  dos_seq_key(&player, at(9));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], static_cast<int16_t>(0xFF00)) << "sign-extended";
  EXPECT_EQ(got[1], static_cast<int16_t>(0xFF01));
  EXPECT_EQ(got[2], static_cast<int16_t>(0xFF02));
  EXPECT_EQ(got[3], -1);
  EXPECT_EQ(names(), "start 1 @0 hold 0 @0 getkey -256 @9 getkey -255 @9 getkey -254 @9 flush 5 @9 end 0 @9");
  EXPECT_EQ(reports[2].mark, "O1:0002");
  EXPECT_EQ(player.oldest_key, -1);
  // An empty queue has the largest possible time for its oldest key, the same value as a frame
  // that never comes.
  EXPECT_EQ(player.oldest_key_time, ~uint64_t{0});
}

TEST_F(DosSeqTest, FinishRunsThroughSkippableWaitsAndStopsAtTheFirstThatIsNot) {
  DosPalette white{};
  std::memset(white.rgb, 63, sizeof white.rgb);
  DosScreen* screen = dos_front_screen(engine);
  // Page 2 gets a colour of its own, so that the comparison at the end can show that the dissolve
  // brought it to page 0.
  dos_test_fill(&screen->pages[2], 0, 0, 320, 200, 9);
  // The wait comes first and the skippable call second, since the call applies to the wait just
  // set. The next two steps keep the same order.
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_wait(p, 100, nullptr), dos_seq_skippable(p), 1; });
  step([&white](DosSequencePlayer* p, int32_t) { return dos_seq_fade(p, &white, 3, nullptr), dos_seq_skippable(p), 1; });
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_dissolve(p, 2, 1, nullptr), dos_seq_skippable(p), 1; });
  step(seq_wait(50));
  step(seq_end());
  dos_seq_start(&player, 3, 0);
  dos_seq_finish(&player, at(10));
  // Each skipped wait leaves a tail line, with 1 after the frame wait, 7 after the fade and 6
  // after the dissolve. Everything happens at frame 10, because a finish takes no time. The wait
  // of 50 is not skippable, so the finish stops there.
  EXPECT_EQ(names(), "start 3 @0 wait 100 @0 tail 1 @10 fade 3 @10 tail 7 @10 dissolve 1 @10 tail 6 @10 wait 50 @10 "
                     "finish 0 @10");
  // Stopped, not ended: the routine did not return 0, as the finish halted the run at an open
  // wait.
  EXPECT_EQ(player.state, kDosSeqStopped);
  EXPECT_EQ(player.finishing, 0);
  // The fifth step is not entered, and every entry after the first has the finish as its reason.
  ASSERT_EQ(script.entries.size(), 4u);
  for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(script.entries[i].reason, 4);
  // A skipped effect must leave the same picture as one that ran its full length, so the whole
  // palette of 256 colours with three components is compared.
  EXPECT_EQ(std::memcmp(screen->palette.rgb, white.rgb, 768), 0) << "the fade's full target";
  EXPECT_EQ(std::memcmp(screen->pages[0].pixels, screen->pages[2].pixels, 64000), 0) << "the dissolve done";
  EXPECT_EQ(player.fade.active, 0);
  EXPECT_EQ(player.dissolve.active, 0);
  // On a wait that is not skippable, and on an ended player: only "finish".
  reports.clear();
  script = DosSeqScript{};
  step(seq_wait(5));
  dos_seq_start(&player, 1, 0);
  dos_seq_finish(&player, at(1));
  EXPECT_EQ(names(), "start 1 @0 wait 5 @0 finish 0 @1");
  reports.clear();
  script = DosSeqScript{};
  // The script is empty, so the first entry is already past its end and returns 0. A finish on the
  // ended player still makes its own report.
  dos_seq_start(&player, 1, 0);
  dos_seq_finish(&player, at(1));
  EXPECT_EQ(names(), "start 1 @0 end 0 @0 finish 0 @1");
}

TEST_F(DosSeqTest, AbandonAndFinishOnIdleOrStoppedPlayersReportNothing) {
  step(seq_wait(10));
  // The player is initialised but has not been started. None of the four calls may report anything
  // or enter the routine.
  dos_seq_abandon(&player, 100);
  dos_seq_finish(&player, 100);
  dos_seq_key(&player, 100);
  dos_seq_queue_due(&player, 100, 1);
  EXPECT_TRUE(reports.empty()) << "idle";
  dos_seq_start(&player, 1, 0);
  dos_seq_abandon(&player, at(4));
  EXPECT_EQ(names(), "start 1 @0 wait 10 @0 abandon 0 @4");
  reports.clear();
  dos_seq_abandon(&player, at(20));
  dos_seq_finish(&player, at(20));
  dos_seq_advance(&player, at(20));
  EXPECT_TRUE(reports.empty()) << "stopped";
  EXPECT_EQ(script.entries.size(), 1u);
  // A stopped player's clock stays where the abandon left it. An ended player's clock, by
  // contrast, goes on with each later advance.
  EXPECT_EQ(player.now, at(4));
}

TEST_F(DosSeqTest, AnEndedPlayerKeepsTimeAndTheAdvanceIgnoresEarlierTimes) {
  step(seq_wait(3));
  dos_seq_start(&player, 1, 1000);
  dos_seq_advance(&player, at(2));
  dos_seq_advance(&player, at(1));
  EXPECT_EQ(player.now, at(2)) << "earlier: ignored";
  // The wait ends at frame 3 and the script with it, but the same advance carries the player's
  // frame and time on to frame 40.
  dos_seq_advance(&player, at(40) + 5);
  EXPECT_EQ(player.state, kDosSeqEnded);
  EXPECT_EQ(player.frame, 40u);
  EXPECT_EQ(player.now, at(40) + 5);
  EXPECT_EQ(dos_seq_running(&player), 0);
  const uint64_t t = at(12345) + 77;
  dos_seq_advance(&player, t);
  // After the end the frame number is still worked out from the start time, so it agrees with the
  // direct conversion.
  EXPECT_EQ(player.frame, dos_seq_time_frames(engine, 1000, t));
  EXPECT_EQ(player.now, t);
}

TEST_F(DosSeqTest, ElapsedTicksSinceTheTune) {
  uint32_t before = 99;
  step([&before](DosSequencePlayer* p, int32_t) {
    before = dos_seq_elapsed(p);
    return dos_seq_wait(p, 3, nullptr), 1;
  });
  // Entered at frame 3, so the tune is marked there, and the wait of 8 frames ends at frame 11.
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_tune(p, 12, "O2:0010"), dos_seq_wait(p, 8, nullptr), 1; });
  step(seq_wait(100));
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(before, 0u) << "before any tune";
  dos_seq_advance(&player, at(11));
  EXPECT_EQ(player.tune_mark, 3);
  EXPECT_EQ(player.tune_number, 12u);
  EXPECT_EQ(dos_seq_elapsed(&player), 7u) << "8 frames are 7 ticks";
  // The elapsed ticks are worked out at each call with the engine's present stretch. Without a
  // stretch a tick is one frame, so the same 8 frames now give 8.
  dos_set_tick_stretch(engine, 0);
  EXPECT_EQ(dos_seq_elapsed(&player), 8u);
}

// The counter is cleared only in SetUp, so the expected numbers add up through the test: one for
// the missing wait, one for the replaced wait, six for the calls outside a step and one for the
// missing screen.
TEST_F(DosSeqTest, MisuseCountsNote22) {
  // A routine that returns non-zero without a wait ends the run with -1.
  step([](DosSequencePlayer*, int32_t) { return 1; });
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(names(), "start 1 @0 end -1 @0");
  EXPECT_EQ(player.state, kDosSeqEnded);
  EXPECT_EQ(dos_data_counter(22), 1u);
  // A second wait in one step replaces the first.
  reports.clear();
  script = DosSeqScript{};
  // The later wait wins, and nothing of the hold may remain, neither its kind nor its flag.
  step([](DosSequencePlayer* p, int32_t) { return dos_seq_hold(p, nullptr), dos_seq_wait(p, 4, nullptr), 1; });
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(dos_data_counter(22), 2u);
  EXPECT_EQ(player.wait_kind, kDosWaitFrames);
  EXPECT_EQ(player.wait_flags, 0) << "the hold's flag went with it";
  EXPECT_EQ(player.state, kDosSeqRunning);
  dos_seq_advance(&player, at(4));
  EXPECT_EQ(script.entries.size(), 2u);
  // Primitives outside the step routine do nothing.
  reports.clear();
  dos_seq_wait(&player, 3, nullptr);
  dos_seq_hold(&player, nullptr);
  dos_seq_tune(&player, 1, nullptr);
  dos_seq_skippable(&player);
  EXPECT_EQ(dos_seq_getkey(&player, nullptr), -1);
  // The sixth call outside a step. Each of the six adds one to the counter, from 2 to 8, and those
  // that return a value give their result for nothing done.
  EXPECT_EQ(dos_seq_cycle_setup(&player, 1, 5, 10, 20, nullptr), 0);
  EXPECT_EQ(dos_data_counter(22), 8u);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(player.tune_mark, -1);
  // A start without a screen stops at once.
  DosSequencePlayer bare{};
  dos_seq_init(engine, &bare, dos_seq_script_routine, nullptr, nullptr, &script);
  dos_seq_set_observer(&bare, dos_seq_record, &reports);
  dos_seq_start(&bare, 4, 0);
  // The start is still reported before the abandon, so an observer sees a complete, if empty, run.
  EXPECT_EQ(names(), "start 4 @0 abandon 0 @0");
  EXPECT_EQ(bare.state, kDosSeqStopped);
  EXPECT_EQ(dos_data_counter(22), 9u);
}

TEST_F(DosSeqTest, ARunawaySequenceIsStopped) {
  int32_t entries = 0;
  DosSequencePlayer p{};
  // The routine captures nothing, so that it can be passed as a plain function. It reaches the
  // entry count through the player's data pointer.
  auto routine = [](DosSequencePlayer* q, int32_t) {
    ++*static_cast<int32_t*>(q->data);
    dos_seq_wait(q, 0, nullptr);
    return 1;
  };
  dos_seq_init(engine, &p, routine, dos_front_screen(engine), nullptr, &entries);
  dos_seq_set_observer(&p, dos_seq_record, &reports);
  // Each zero wait ends at the moment it is set, so the start would loop without end if the
  // sequencer did not limit the entries made in one call.
  dos_seq_start(&p, 1, 0);
  EXPECT_EQ(entries, 65537) << "the start's entry and 65,536 more";
  EXPECT_EQ(p.state, kDosSeqStopped);
  EXPECT_EQ(reports.back().name, "abandon");
  EXPECT_EQ(dos_data_counter(22), 1u);
  // Through skippable waits, the finish stops after as many.
  auto skippable = [](DosSequencePlayer* q, int32_t) {
    ++*static_cast<int32_t*>(q->data);
    dos_seq_wait(q, 10, nullptr);
    dos_seq_skippable(q);
    return 1;
  };
  entries = 0;
  dos_seq_init(engine, &p, skippable, dos_front_screen(engine), nullptr, &entries);
  dos_seq_start(&p, 1, 0);
  // Each wait is 10 frames long but is skipped at time 0, so this loop does not advance time
  // either. The start makes one entry and the finish 65,536 more.
  dos_seq_finish(&p, 0);
  EXPECT_EQ(entries, 65537);
  EXPECT_EQ(p.state, kDosSeqStopped);
  EXPECT_EQ(dos_data_counter(22), 2u);
}

TEST_F(DosSeqTest, TheEngineWideObserverBehindTheForwarder) {
  DosTestEngine other(1);
  std::vector<DosSeqRecorded> seen, elsewhere;
  step(seq_wait(2));
  // The forwarder gets the engine as its data and looks up that engine's observer at each report,
  // so the observer can be set or removed while the player stays as it is.
  dos_seq_set_observer(&player, dos_seq_forward, engine.get());
  dos_seq_start(&player, 1, 0);
  EXPECT_TRUE(reports.empty()) << "no engine-wide observer: silent";
  dos_seq_set_engine_observer(engine, dos_seq_record, &seen);
  dos_seq_set_engine_observer(other, dos_seq_record, &elsewhere);
  // This starts again over a run that is still waiting. The script begins from its first step, and
  // the old run gets no abandon report.
  dos_seq_start(&player, 2, 0);
  dos_seq_advance(&player, at(2));
  EXPECT_EQ(dos_seq_names(seen), "start 2 @0 wait 2 @0 end 0 @2");
  EXPECT_TRUE(elsewhere.empty()) << "each instance its own";
  dos_seq_set_engine_observer(engine, nullptr, nullptr);
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(seen.size(), 3u);
  // The engine's observer is reached only through the forwarder. Without an observer of its own a
  // player does not fall back to it.
  dos_seq_set_observer(&player, nullptr, nullptr);
  dos_seq_set_engine_observer(engine, dos_seq_record, &seen);
  dos_seq_start(&player, 1, 0);
  EXPECT_EQ(seen.size(), 3u) << "a player without an observer is silent";
}

// One sequence of frame waits, a fade and a dissolve on each instance.
TEST(DosSeqInstances, OneSequenceLastsAsManyFramesOnEach) {
  const int32_t rates[kDosInstances] = {7009, 6000, 5642};  // frames a second, in hundredths
  for (int32_t index = 0; index < kDosInstances; ++index) {
    DosTestEngine e(index);
    dos_engine_reset_screens(e);
    // The fixture's SetUp does not run for this test, so the instance's refresh rate and tick
    // stretch are set here from its style.
    dos_set_refresh_ticks(e, static_cast<uint32_t>(e->style->refresh_ticks));
    dos_set_tick_stretch(e, e->style->tick_stretch);
    DosFadeBuffer buffer{};
    dos_seq_clear(&buffer);
    // A fresh buffer costs the fade one more frame. Marking it as used after the clear leaves that
    // frame out of the count.
    buffer.used = 1;
    DosSeqScript s;
    DosPalette grey{};
    std::memset(grey.rgb, 32, sizeof grey.rgb);
    s.steps = {seq_wait(7000), [&grey](DosSequencePlayer* p, int32_t) { return dos_seq_fade(p, &grey, 2, nullptr), 1; },
               [](DosSequencePlayer* p, int32_t) { return dos_seq_dissolve(p, 1, 11, nullptr), 1; }, seq_end()};
    DosSequencePlayer p{};
    dos_seq_init(e, &p, dos_seq_script_routine, dos_front_screen(e), &buffer, &s);
    dos_seq_start(&p, 1, 0);
    // A thousand seconds is well beyond the slowest instance, which needs about 126 seconds for
    // its 7092 frames.
    dos_seq_advance(&p, 1000000000);
    ASSERT_EQ(s.entries.size(), 4u);
    const DosSeqEntry& last = s.entries.back();
    // The frame count is the same on each instance: 7000 for the wait and 92 for the fade and the
    // dissolve together. Only the time they take differs.
    EXPECT_EQ(last.frame, 7092u) << index;
    // Frames times 100,000,000 over microseconds gives hundredths of a frame a second, and adding
    // half the divisor rounds to the nearest. On the first instance 7092 frames take about 101.19
    // seconds, which gives 7009.
    const uint64_t rate = (uint64_t{last.frame} * 100000000u + last.time / 2) / last.time;
    EXPECT_EQ(rate, static_cast<uint64_t>(rates[index])) << index;
    EXPECT_EQ(std::memcmp(dos_front_screen(e)->palette.rgb, grey.rgb, 768), 0);
  }
}
