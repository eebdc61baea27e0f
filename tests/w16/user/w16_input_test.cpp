// Input translation and the pump: lParam bits of held and released keys, the keypad under
// NumLock, the Alt / F10 / Ctrl+Alt forms, characters and the close request, the lost-input
// line, the presentations' routing around the host ring, and pacing in both timing modes.
#include "w16/user/w16_queue_fixture.h"

#include <algorithm>
#include <string>

#include "host/host_api.h"
#include "machine/vm_regs.h"

namespace {

constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12, kVkF10 = 0x79, kVkA = 0x41;
// The scan code lands in bits 16 to 23 of lParam, and 0x100 marks an extended key and lands in bit
// 24: 0x1E gives 0x001E0001, while 0x148 gives 0x01480001. The low word is the repeat count, 1
// throughout these tests.
constexpr uint16_t kScanShift = 0x2A, kScanControl = 0x1D, kScanAlt = 0x38, kScanF10 = 0x44, kScanA = 0x1E;

// Feeds events straight into w16_input_event, without the pump, so a test sees what the
// translation alone puts in the queue.
class W16Input : public W16QueueTest {
 protected:
  static void feed(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) w16_input_event(e);
  }
  // A character word has 0x8000 set to say that one is present and the character itself in the low
  // byte, so 0x8061 is 'a'. The default 0 means that the key makes no character.
  static InputEvent down(uint16_t vk, uint16_t scan, uint16_t character = 0) {
    return input_key(kInputKeyDown, vk, scan, character);
  }
  static InputEvent up(uint16_t vk, uint16_t scan) { return input_key(kInputKeyUp, vk, scan); }
  // Counts log lines, not lost events: one line may stand for many losses, and
  // w16_input_drop_count() gives the number of events.
  uint32_t dropped_lines() const {
    return static_cast<uint32_t>(std::count_if(host_.debug_outputs.begin(), host_.debug_outputs.end(),
                                               [](const std::string& s) {
                                                 return s.find(kW16InputDroppedText) != std::string::npos;
                                               }));
  }
};

// The translation has to remember which keys are down. The second press of A finds it held and
// sets bit 30, giving 0x401E0001; the release sets bits 30 and 31, giving 0xC01E0001. The last
// press follows a release, so it is back to 0x001E0001.
TEST_F(W16Input, HeldKeysRepeatWithBit30AndReleasesCarryBits30And31) {
  feed({down(kVkA, kScanA, 0x8061), down(kVkA, kScanA, 0x8061), up(kVkA, kScanA),
        down(0x26, 0x148), up(0x26, 0x148),   // the extended up arrow
        down(kVkA, kScanA, 0x8000)});          // "present" but no byte: no character kept
  struct {
    uint16_t message;
    uint16_t vk;
    uint32_t lparam;
    uint16_t character;
  } const want[] = {
      {kWmKeyDown, kVkA, 0x001E0001, 0x8061}, {kWmKeyDown, kVkA, 0x401E0001, 0x8061},
      {kWmKeyUp, kVkA, 0xC01E0001, 0},        {kWmKeyDown, 0x26, 0x01480001, 0},
      {kWmKeyUp, 0x26, 0xC1480001, 0},        {kWmKeyDown, kVkA, 0x001E0001, 0},
  };
  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), std::size(want));
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_EQ(q[i].hwnd, 0) << i;
    EXPECT_EQ(q[i].message, want[i].message) << i;
    EXPECT_EQ(q[i].wparam, want[i].vk) << i;
    EXPECT_EQ(q[i].lparam, want[i].lparam) << std::hex << i << ": " << q[i].lparam;
    EXPECT_EQ(q[i].character, want[i].character) << i;
  }
}

// A keypad key is told from its grey twin by the scan code: Home with 0x47 under NumLock becomes
// 0x67 with the character '7' (0x8037), while the extended 0x147 stays Home. A held Shift or
// Control switches the conversion off, and keypad minus has no second meaning to convert to.
TEST_F(W16Input, KeypadKeysBecomeNumbersOnlyWithNumLockAndNoModifier) {
  constexpr uint16_t kVkHome = 0x24, kVkSubtract = 0x6D;
  struct Case {
    const char* name;
    uint8_t numlock;
    std::vector<InputEvent> before;  // held keys
    uint16_t vk, scan;
    uint16_t want_vk, want_character;
  } const cases[] = {
      {"NumLock on", 1, {}, kVkHome, 0x47, 0x67, 0x8037},
      {"keypad point", 1, {}, 0x2E, 0x53, 0x6E, 0x802E},
      {"keypad 0", 1, {}, 0x2D, 0x52, 0x60, 0x8030},
      {"NumLock off", 0, {}, kVkHome, 0x47, kVkHome, 0},
      {"Shift held", 1, {down(kVkShift, kScanShift)}, kVkHome, 0x47, kVkHome, 0},
      {"Control held", 1, {down(kVkControl, kScanControl)}, kVkHome, 0x47, kVkHome, 0},
      {"the extended Home key", 1, {}, kVkHome, 0x147, kVkHome, 0},
      {"keypad minus", 1, {}, kVkSubtract, 0x4A, kVkSubtract, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Shift and Control cases leave their key held, so the queue and the input state start
    // afresh before each case. NumLock is set after the resets so that they cannot overwrite it.
    w16_queue_reset();
    w16_input_reset(kW16TimingClassic);
    // The toggle is written directly, because feeding a NumLock press would put an entry of its
    // own in the queue.
    w16_queue.key_state[0x90] = c.numlock;
    feed(c.before);
    feed({down(c.vk, c.scan)});
    // Keys held beforehand are queued first, so the key under test is the newest entry.
    const W16QueuedMessage& e = w16_queue.entries[w16_queue.count - 1];
    EXPECT_EQ(e.wparam, c.want_vk);
    EXPECT_EQ(e.character, c.want_character);
  }
}

// The code sent for a press is remembered until that physical key is released. Otherwise the
// release would be sent as 0x24 once NumLock is off, and the program would see 0x67 held down for
// good.
TEST_F(W16Input, AKeypadKeyReleasedAfterNumLockWentOffReleasesWhatItPressed) {
  w16_queue.key_state[0x90] = 1;
  feed({down(0x24, 0x47)});
  w16_queue.key_state[0x90] = 0;
  feed({up(0x24, 0x47), down(0x24, 0x47), up(0x24, 0x47)});
  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].wparam, 0x67);
  EXPECT_EQ(q[1].message, kWmKeyUp);
  EXPECT_EQ(q[1].wparam, 0x67);
  EXPECT_EQ(q[2].wparam, 0x24);  // the key's own code now, and no auto-repeat bit
  // Bit 30 must be clear here: the release of 0x67 ended the hold, even though the same physical
  // key goes down again.
  EXPECT_EQ(q[2].lparam & 0x40000000u, 0u);
  EXPECT_EQ(q[3].wparam, 0x24);
}

// Alt makes the system forms with bit 29 set, for itself and for keys pressed under it. F10 makes
// the system form too, but with bit 29 clear. Control held together with Alt turns everything back
// into the plain forms.
TEST_F(W16Input, AltF10AndControlAltGiveTheirMessageForms) {
  struct Made {
    uint16_t message;
    uint16_t vk;
    bool context;  // lParam bit 29
    // Comparing whole vectors of these also checks the number of messages, so a surplus or missing
    // one fails the case.
    bool operator==(const Made&) const = default;
  };
  constexpr uint16_t D = kWmKeyDown, U = kWmKeyUp, SD = kWmSysKeyDown, SU = kWmSysKeyUp;
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<Made> want;
  } const cases[] = {
      {"plain key", {down(kVkA, kScanA), up(kVkA, kScanA)}, {{D, kVkA, false}, {U, kVkA, false}}},
      {"Alt alone", {down(kVkAlt, kScanAlt), up(kVkAlt, kScanAlt)}, {{SD, kVkAlt, true}, {SU, kVkAlt, true}}},
      {"a key while Alt is held",
       {down(kVkAlt, kScanAlt), down(kVkA, kScanA), up(kVkA, kScanA), up(kVkAlt, kScanAlt), down(kVkA, kScanA)},
       {{SD, kVkAlt, true}, {SD, kVkA, true}, {SU, kVkA, true}, {SU, kVkAlt, true}, {D, kVkA, false}}},
      {"F10 alone", {down(kVkF10, kScanF10), up(kVkF10, kScanF10)}, {{SD, kVkF10, false}, {SU, kVkF10, false}}},
      {"Control+Alt+key",
       {down(kVkControl, kScanControl), down(kVkAlt, kScanAlt), down(kVkA, kScanA), up(kVkA, kScanA)},
       {{D, kVkControl, false}, {D, kVkAlt, false}, {D, kVkA, false}, {U, kVkA, false}}},
      // The latch follows Alt under Control, so letting Control go leaves Alt in force.
      {"Control released while Alt stays",
       {down(kVkControl, kScanControl), down(kVkAlt, kScanAlt), up(kVkControl, kScanControl), down(kVkA, kScanA)},
       {{D, kVkControl, false}, {D, kVkAlt, false}, {U, kVkControl, false}, {SD, kVkA, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases end with Alt or Control still down, which would change the message forms of
    // the next case.
    w16_queue_reset();
    w16_input_reset(kW16TimingClassic);
    feed(c.events);
    std::vector<Made> got;
    for (const W16QueuedMessage& e : queued()) got.push_back({e.message, e.wparam, (e.lparam & 0x20000000u) != 0});
    EXPECT_TRUE(got == c.want);
  }
}

// Moves that follow one another update a single entry, which keeps the last position: x runs from
// 100 to 109, so lParam is 50 << 16 | 109.
TEST_F(W16Input, TenMovesMakeOneEntryAndButtonsCarryTheQueuesOwnFlags) {
  for (int16_t i = 0; i < 10; ++i) feed({input_mouse(kInputMouseMove, static_cast<int16_t>(100 + i), 50, 0xFF)});
  ASSERT_EQ(w16_queue.count, 1u);
  EXPECT_EQ(w16_queue.entries[0].lparam, static_cast<uint32_t>(50 << 16 | 109));
  EXPECT_EQ(w16_queue.entries[0].wparam, 0);  // the host's word is replaced by the queue's MK_ flags

  // The move to 110,51 gets an entry of its own, as it comes after the button press and is not
  // merged into the earlier move across it.
  feed({down(kVkShift, kScanShift), input_mouse(kInputLeftDown, 109, 50), input_mouse(kInputMouseMove, 110, 51),
        input_mouse(kInputRightDown, 110, 51), input_mouse(kInputRightUp, 110, 51),
        input_mouse(kInputLeftUp, 110, 51)});
  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), 7u);
  const uint16_t messages[] = {kWmMouseMove, kWmKeyDown, kWmLButtonDown, kWmMouseMove, kWmRButtonDown,
                               kWmRButtonUp, kWmLButtonUp};
  // The second value is the wParam of the Shift press; the others are MK_ flags, with left 1,
  // right 2 and Shift 4. They give the state after the event: the right press reads 4 + 2 + 1 = 7,
  // and the left release reads 4 because its own button is already up.
  const uint16_t flags[] = {0, kVkShift, 0x05, 0x05, 0x07, 0x05, 0x04};
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_EQ(q[i].message, messages[i]) << i;
    EXPECT_EQ(q[i].wparam, flags[i]) << i;
  }
}

TEST_F(W16Input, CharactersGoToTheQueueOrStraightToADialogThatTakesThem) {
  // Dialog 0x2010 accepts direct characters and 0x2012 refuses them. 'y' is therefore queued for
  // its dialog, and 'z' is discarded instead of falling back to the ordinary queue.
  w16_queue_window_facts.takes_direct_char = [](uint16_t dialog) -> int32_t { return dialog == 0x2010; };
  feed({input_char('x', 0x2D), input_char('y', 0x15, 1, 0x2010), input_char('z', 0x2C, 1, 0x2012)});
  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].hwnd, 0);
  EXPECT_EQ(q[0].message, kWmChar);
  EXPECT_EQ(q[0].wparam, 'x');
  EXPECT_EQ(q[0].lparam, 0x002D0001u);
  EXPECT_EQ(q[1].hwnd, 0x2010);
  EXPECT_EQ(q[1].wparam, 'y');
  EXPECT_EQ(q[1].posted, 0);
  EXPECT_EQ(w16_input_drop_count(), 0u);  // a refused dialog character is not lost input
}

// Without an active window the request leaves no entry. With one it becomes a posted WM_SYSCOMMAND
// with SC_CLOSE (0xF060), which queued() lists ahead of the key press fed before it.
TEST_F(W16Input, ACloseRequestAsksTheActiveWindowToCloseAndOtherwiseDoesNothing) {
  feed({input_key(kInputClose, 0, 0)});
  EXPECT_EQ(w16_queue.count, 0u);
  w16_queue_window_facts.active_window = []() -> uint16_t { return 0x2006; };
  feed({down(kVkA, kScanA), input_key(kInputClose, 0, 0)});
  const std::vector<W16QueuedMessage> q = queued();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].hwnd, 0x2006);
  EXPECT_EQ(q[0].message, kWmSysCommand);
  EXPECT_EQ(q[0].wparam, 0xF060);
  EXPECT_EQ(q[0].posted, 1);
  EXPECT_EQ(w16_input_drop_count(), 0u);
}

// The queue holds 120 entries, and repeats of a held key are not merged, so 120 presses fill it
// exactly. The next four events are each counted as lost, share one log line and leave the entries
// already stored untouched.
TEST_F(W16Input, TheHundredAndTwentyFirstMessageIsLostAndLoggedOnceARun) {
  for (int i = 0; i < 120; ++i) feed({down(kVkA, kScanA)});
  EXPECT_EQ(dropped_lines(), 0u);
  feed({down(0x42, 0x30), up(0x42, 0x30), input_char('b'), input_mouse(kInputLeftDown, 1, 1)});
  EXPECT_EQ(w16_queue.count, 120u);
  EXPECT_EQ(w16_input_drop_count(), 4u);
  EXPECT_EQ(dropped_lines(), 1u);
  EXPECT_EQ(w16_queue.entries[119].wparam, kVkA);

  w16_queue_reset();  // a later loss in the same run stays silent
  // Resetting the queue empties it but keeps the drop count and the fact that the line was
  // written: 120 presses fit, the last one raises the count from 4 to 5, and no second line
  // appears.
  for (int i = 0; i < 121; ++i) feed({down(kVkA, kScanA)});
  EXPECT_EQ(w16_input_drop_count(), 5u);
  EXPECT_EQ(dropped_lines(), 1u);
}

// Scripts for the presentations' slots: a replay of one key, a router that swallows Q and turns
// a left press into a move and a press elsewhere, and one typed character after the ring.
std::vector<InputEvent> g_replay;
uint32_t g_routed = 0;
// Counts the calls of typed(), so that the first call delivers a character and later ones report
// none. A test can also read it to see whether the slot was asked at all.
uint32_t g_texts = 0;

// Hands over at most capacity events from the front and removes them, so a further call goes on
// where this one stopped and returns 0 once the replay is used up.
int32_t take_replay(InputEvent* out, int32_t capacity) {
  const int32_t n = std::min<int32_t>(capacity, static_cast<int32_t>(g_replay.size()));
  std::copy(g_replay.begin(), g_replay.begin() + n, out);
  g_replay.erase(g_replay.begin(), g_replay.begin() + n);
  return n;
}

// The return value is the number of events written to out: 0 swallows the event, 1 passes it on
// and 2 puts two in its place. The count in g_routed includes swallowed events.
int32_t route(const InputEvent* event, InputEvent* out, int32_t) {
  ++g_routed;
  if (event->kind == kInputKeyDown && event->vk == 'Q') return 0;
  if (event->kind == kInputLeftDown) {
    out[0] = input_mouse(kInputMouseMove, 200, 100);
    out[1] = input_mouse(kInputLeftDown, 200, 100);
    return 2;
  }
  out[0] = *event;
  return 1;
}

int32_t typed(InputEvent* out, int32_t) {
  if (g_texts++ > 0) return 0;
  out[0] = input_char('z');
  return 1;
}

// Fills the three presentation slots and the host ring, so one pump call has work from each
// source. The base SetUp runs first and the scripts are put in after it.
class W16InputPump : public W16Input {
 protected:
  void SetUp() override {
    W16Input::SetUp();
    g_replay = {down('R', 0x13)};
    g_routed = g_texts = 0;
    present_routines.input_take = take_replay;
    present_routines.route_input = route;
    present_routines.route_text = typed;
    input_.ring = {down('Q', 0x10), input_mouse(kInputLeftDown, 5, 5), down('B', 0x30)};
  }
  // A WM_CHAR entry is shown by its character and other entries by their message number, so one
  // list can check both the order and the typed text.
  static std::vector<uint16_t> messages() {
    std::vector<uint16_t> m;
    for (const W16QueuedMessage& e : queued()) m.push_back(e.message == kWmChar ? e.wparam : e.message);
    return m;
  }
};

// R comes from the replay and skips the router. From the ring, Q is swallowed, the left press
// turns into a move and a press at (200, 100), and B passes, which makes three routed events. The
// typed 'z' comes last, and the re-entry flag must be clear again afterwards.
TEST_F(W16InputPump, ReplayedInputComesFirstThenTheRingThroughTheRouterThenTypedText) {
  w16_input_pump(kW16PumpNoPace);
  const std::vector<uint16_t> want = {kWmKeyDown, kWmMouseMove, kWmLButtonDown, kWmKeyDown, 'z'};
  EXPECT_EQ(messages(), want);
  EXPECT_EQ(w16_queue.entries[0].wparam, 'R');
  EXPECT_EQ(w16_queue.entries[2].lparam, static_cast<uint32_t>(100 << 16 | 200));
  EXPECT_EQ(w16_queue.entries[3].wparam, 'B');
  EXPECT_EQ(g_routed, 3u);
  EXPECT_EQ(input_.ring.size(), 0u);
  EXPECT_EQ(present_.reentry_flag, 0);
}

// With the re-entry flag set on entry, the pump empties the ring directly into the queue. Q is not
// swallowed, the press is not rewritten, and the replay and text slots keep what they hold for a
// later pump.
TEST_F(W16InputPump, WhileAPresentationRunsHostEventsReachTheGameUnchanged) {
  present_.reentry_flag = 1;
  w16_input_pump(kW16PumpNoPace);
  const std::vector<uint16_t> want = {kWmKeyDown, kWmLButtonDown, kWmKeyDown};
  EXPECT_EQ(messages(), want);
  EXPECT_EQ(w16_queue.entries[0].wparam, 'Q');
  EXPECT_EQ(g_routed, 0u);
  EXPECT_EQ(g_texts, 0u);
  EXPECT_EQ(g_replay.size(), 1u);
}

// The no-input flag holds back the replayed key as well as the ring, hence the empty queue. With
// timing mode 0 even a pacing pump does nothing, although 5000 microseconds of virtual time have
// passed.
TEST_F(W16InputPump, NoInputFlagAndAnUnsetTimingModeLeaveTheRingAlone) {
  w16_input_pump(kW16PumpNoInput);
  EXPECT_EQ(input_.pops, 0u);
  EXPECT_EQ(w16_queue.count, 0u);
  w16_input_reset(0);
  w16_advance_clock(5000);
  w16_input_pump(kW16PumpPace);
  EXPECT_EQ(input_.pops, 0u);
  EXPECT_TRUE(input_.pace_targets.empty());
}

// Pacing targets are absolute host times: each round adds 1000 microseconds, so the fiftieth
// target is the start plus 50,000. Small rounding errors would add up here if each sleep were
// measured on its own.
TEST_F(W16Input, ClassicTimingSleepsAnIdleLoopForExactlyItsIdleTime) {
  const uint64_t host_start = host_clock_us(), slept = w16_input_clock_total();
  for (int i = 0; i < 50; ++i) {
    w16_advance_clock(1000);  // what an empty PeekMessage spends
    w16_input_pump(kW16PumpPace | kW16PumpNoInput);
  }
  EXPECT_EQ(w16_input_clock_total() - slept, 50000u);
  EXPECT_EQ(host_clock_us() - host_start, 50000u);
  ASSERT_EQ(input_.pace_targets.size(), 50u);
  EXPECT_EQ(input_.pace_targets.back(), host_start + 50000u);
  EXPECT_EQ(w16_virtual_us(), 50000u);  // the host's time never reaches the game's clock
}

TEST_F(W16Input, ABusyGameIsNotPacedAndItsHeadStartIsNotSleptLater) {
  // GetTickCount's pump paces only when at most 16 statements ran since the last decision.
  const uint64_t slept = w16_input_clock_total();
  // 100 statements exceed the limit of 16, so this pump does not sleep. It still moves the pacing
  // reference past the 20,000 microseconds.
  vm_step_count += 100;
  w16_advance_clock(20000);
  w16_input_pump(kW16PumpPaceWhenIdle);
  EXPECT_EQ(w16_input_clock_total() - slept, 0u);
  EXPECT_TRUE(input_.pace_targets.empty());

  // Exactly 16 statements still count as idle, and the 17 further down do not, so the pair fixes
  // both sides of the limit.
  vm_step_count += 16;
  w16_advance_clock(3000);
  w16_input_pump(kW16PumpPaceWhenIdle);
  EXPECT_EQ(w16_input_clock_total() - slept, 3000u);  // not 23,000: the busy stretch moved the reference

  vm_step_count += 17;
  w16_advance_clock(3000);
  w16_input_pump(kW16PumpPaceWhenIdle);
  EXPECT_EQ(w16_input_clock_total() - slept, 3000u);
}

TEST_F(W16Input, HostTimingPullsTheVirtualClockToTheHostClock) {
  w16_input_reset(kW16TimingHost);
  ASSERT_EQ(SetTimer(0x2002, 1, 100, 0), 1);
  // The host moves on by 250 ms and the virtual clock follows in a single pump. The 100 ms timer
  // has come due twice in that span, yet its fired field reads 1.
  host_.counter_us += 250000;
  w16_input_pump(kW16PumpNoPace | kW16PumpNoInput);
  EXPECT_EQ(w16_virtual_us(), 250000u);
  EXPECT_EQ(w16_find_timer(0x2002, 1)->fired, 1);
  KillTimer(0x2002, 1);

  // Classic timing leaves the game's clock where it was.
  w16_input_reset(kW16TimingClassic);
  const uint64_t slept = w16_input_clock_total();
  host_.counter_us += 250000;
  w16_input_pump(kW16PumpNoPace | kW16PumpNoInput);
  EXPECT_EQ(w16_virtual_us(), 250000u);
  EXPECT_EQ(w16_input_clock_total(), slept);
}

}  // namespace
