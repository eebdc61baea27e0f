// The fixture of the tracking-loop tests: the window-manager fixture with host input served on
// virtual time, so that a loop running on PeekMessage meets each scripted event when its moment
// has come (an empty PeekMessage spends a millisecond), and the messages a window received with
// the tick they came at. The tick count moves in steps of about 55 ms, so events meant to arrive
// one by one are scripted at least kStepMs apart.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "support/host_input_double.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_queue.h"
#include "w16_user_fixture.h"

inline constexpr uint32_t kStepMs = 60;

struct TimedMessage {
  uint16_t msg;
  uint16_t wparam;
  uint32_t lparam;
  uint32_t ms;  // since the test's start
};

class W16TrackingTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    w16_queue_reset();
    w16_input_reset(kW16TimingClassic);
    input_ = std::make_unique<HostInputDouble>();
    s_events.clear();
    s_on_pop = nullptr;
    host_input_routines.pop = [](InputEvent* out) -> int32_t {
      if (s_on_pop) s_on_pop();
      if (s_events.empty() || s_events.front().first > w16_tick_count()) return 0;
      *out = s_events.front().second;
      s_events.pop_front();
      return 1;
    };
    start_ms_ = w16_tick_count();
  }
  void TearDown() override {
    s_events.clear();
    s_on_pop = nullptr;
    input_.reset();
    w16_input_reset(0);
    w16_queue_reset();
    W16UserTest::TearDown();
  }

  // An event due at the given millisecond after the test's start.
  void at(uint32_t ms, const InputEvent& e) {
    s_events.emplace_back(static_cast<uint64_t>(start_ms_) + ms, e);
  }
  uint32_t now_ms() const { return w16_tick_count() - start_ms_; }

  // The left button goes down at (x, y) now. Other waiting messages (paints) are dispatched;
  // the press itself is taken off the queue as the caller of a tracking loop would have taken it.
  void press(int16_t x, int16_t y) {
    at(now_ms(), input_mouse(kInputLeftDown, x, y, 1));
    const FarPtr msg = vm_far(kVmDataSelector, 0x0100);
    for (int32_t i = 0; i < 20; ++i) {
      if (PeekMessage(msg, 0, 0, 0, 1) == 0) continue;
      const uint16_t m = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
      // A second press soon after the first comes as a double click: still the press to track.
      if (m == kWmLButtonDown || m == kWmNcLButtonDown || m == kWmLButtonDblClk || m == kWmNcLButtonDblClk) break;
      DispatchMessage(msg);
    }
    ASSERT_NE(w16_queue.mouse_keys & kMkLButton, 0) << "the button is not down";
    clear_log();
  }

  // What the window received of the given messages, with their times.
  std::vector<TimedMessage> received(std::vector<uint16_t> messages) const {
    std::vector<TimedMessage> out;
    for (const TimedMessage& m : times_) {
      for (uint16_t want : messages) {
        if (m.msg == want) out.push_back(m);
      }
    }
    return out;
  }
  // Logs the messages of the window with their times, and lets handle answer them first.
  void watch(uint16_t window, std::function<std::optional<uint32_t>(const LoggedMessage&)> handle = {}) {
    script(window, [this, handle](const LoggedMessage& m) -> std::optional<uint32_t> {
      times_.push_back(TimedMessage{m.msg, m.wparam, m.lparam, now_ms()});
      return handle ? handle(m) : std::nullopt;
    });
  }

  static inline std::deque<std::pair<uint64_t, InputEvent>> s_events;  // (due tick, event)
  // Called whenever the loop asks the host for input: a look at the loop's state from inside.
  static inline std::function<void()> s_on_pop;
  std::unique_ptr<HostInputDouble> input_;
  uint32_t start_ms_ = 0;
  std::vector<TimedMessage> times_;
};
