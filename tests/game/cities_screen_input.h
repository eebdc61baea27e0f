// The player's side of the city screen for the tests: a script of keys, clicks, button presses,
// menu commands and idle polls, posted through w16 to the screen's window one step at a time,
// each when the screen's loop polls with nothing left queued (or, for another nation's city, when
// its one-key wait has flushed the input). When the script runs out the screen is left with
// Escape, so a test that only looks at the drawing ends after one pass.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "game/game_globals.h"
#include "game/map/map_menuz.h"
#include "machine/vm_frame.h"
#include "present/probe.h"
#include "support/game_call.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_queue_api.h"
#include "w16/w16_imports.h"

class CityScreenInput {
 public:
  static constexpr uint32_t kPumpCityScreenMessage = 0x10309AED, kFlushInputEvents = 0x11F04EA0;
  static constexpr uint32_t kWaitFlushReturn = 0x10380C3D;  // WaitForKeyOrClick's flush
  static constexpr uint32_t kProcessCity = 0x10300000, kRunModalDialogLoop = 0x11701F84;
  static constexpr uint16_t kEscape = 27;

  enum class Kind { Key, Click, Command, Idle };
  struct Step {
    Kind kind;
    uint16_t value;   // the character, the command id or the polls to wait
    int16_t x, y;     // a click's place in the game's logical units
  };

  // Watches the screen's message step and the flushes; call once from a fixture's SetUp.
  void attach(GameCall& call) {
    call.also_watch(kPumpCityScreenMessage, "PumpCityScreenMessage", kVmHookOnEntry);
    probe_add_listener(ProbeListener{nullptr, &CityScreenInput::on_event, this});
  }

  CityScreenInput& key(uint16_t c) { return add({Kind::Key, c, 0, 0}); }
  CityScreenInput& keys(const char* text) {
    for (const char* p = text; *p != 0; ++p) key(static_cast<uint8_t>(*p));
    return *this;
  }
  CityScreenInput& click(int16_t x, int16_t y) { return add({Kind::Click, 0, x, y}); }
  // A button (150 exit, 151 up, 152 down) or a menu item: a command to the screen's window.
  CityScreenInput& command(uint16_t id) { return add({Kind::Command, id, 0, 0}); }
  CityScreenInput& idle(uint16_t polls) { return add({Kind::Idle, polls, 0, 0}); }

  std::deque<Step> steps;
  uint16_t when_done = kEscape;  // 0: nothing more is posted
  uint32_t pumps = 0;            // the loop's message steps seen
  std::function<void()> on_post;  // told as each step is posted (a benchmark's start of a key's latency)
  // What answers the dialogs the screen opens, first first: a text dialog's key once it has
  // flushed the input (Enter when none is left); the production dialog, as its loop begins, a row
  // of its list chosen with Enter (Escape when none is left).
  std::deque<uint16_t> text_answers;
  std::deque<uint16_t> production_rows;

  // The window pixel that CityScreenWndProc turns back into logical coordinate v.
  static int16_t pixel(int16_t v) { return static_cast<int16_t>((v * 16 + 9) / 10); }

 private:
  CityScreenInput& add(const Step& s) {
    steps.push_back(s);
    return *this;
  }
  static uint16_t window() {
    const FarPtr dialog = gg_read32(gg::g_cityScreenWindow);
    return dialog == 0 ? 0 : static_cast<uint16_t>(vm_read16(dialog));
  }
  void post(const Step& s) {
    constexpr uint16_t kWmChar = 0x0102, kWmCommand = 0x0111, kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202;
    const uint16_t w = window();
    if (on_post) on_post();
    switch (s.kind) {
      case Kind::Key: w16_queue_post(w, kWmChar, s.value, 0, 0, 0); break;
      case Kind::Command: w16_post_message(w, kWmCommand, s.value, 0); break;
      case Kind::Click: {
        const int16_t x = pixel(s.x), y = pixel(s.y);
        const uint32_t at = static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
        w16_queue_post(w, kWmLButtonDown, 1, at, x, y);
        w16_queue_post(w, kWmLButtonUp, 0, at, x, y);
        break;
      }
      case Kind::Idle: break;
    }
  }
  // The next step once everything posted before has been taken.
  static uint16_t dialog_window() {
    const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
    return dialog == 0 ? 0 : static_cast<uint16_t>(vm_read16(dialog));
  }
  static uint16_t take(std::deque<uint16_t>& answers, uint16_t otherwise) {
    if (answers.empty()) return otherwise;
    const uint16_t a = answers.front();
    answers.pop_front();
    return a;
  }
  void next() {
    if (screens_ == 0) return;
    if (w16_queue.count != 0 || gg_read16(gg::g_keyQueueCount) != 0) return;
    while (!steps.empty() && steps.front().kind == Kind::Idle) {
      if (steps.front().value > 0) {
        --steps.front().value;
        return;
      }
      steps.pop_front();
    }
    if (steps.empty()) {
      if (when_done != 0) post({Kind::Key, when_done, 0, 0});
      return;
    }
    post(steps.front());
    steps.pop_front();
  }
  static void on_event(void* context, const CallEvent& e) {
    constexpr uint16_t kWmChar = 0x0102, kEnter = 13;
    auto* self = static_cast<CityScreenInput*>(context);
    if (e.callee == kProcessCity) {
      // Only the screen mode's calls take the script.
      if (e.phase == kVmHookEventEntry) {
        const bool screen = vm_read16(vm_far(kVmDataSelector, e.args + 2)) == 1;
        self->modes_.push_back(screen);
        self->screens_ += screen ? 1 : 0;
      } else if (!self->modes_.empty()) {
        self->screens_ -= self->modes_.back() ? 1 : 0;
        self->modes_.pop_back();
      }
      return;
    }
    if (self->screens_ == 0) return;
    if (e.callee == kRunModalDialogLoop && e.phase == kVmHookEventEntry) {
      constexpr uint16_t kListItem = 104, kSetSelection = 0x0407;
      const uint16_t dialog = dialog_window();
      if (self->production_rows.empty()) {
        w16_queue_post(dialog, kWmChar, kEscape, 0, 0, 0);
        return;
      }
      w16_queue_post(GetDlgItem(dialog, kListItem), kSetSelection, take(self->production_rows, 0), 0, 0, 0);
      w16_queue_post(dialog, kWmChar, kEnter, 0, 0, 0);
    } else if (e.callee == kFlushInputEvents && e.phase == kVmHookEventLeave && e.return_address == VM_FROM(MenuZ)) {
      w16_queue_post(dialog_window(), kWmChar, take(self->text_answers, kEnter), 0, 0, 0);
    } else if (e.callee == kPumpCityScreenMessage && e.phase == kVmHookEventEntry) {
      ++self->pumps;
      self->next();
    } else if (e.callee == kFlushInputEvents && e.phase == kVmHookEventLeave && e.return_address == kWaitFlushReturn) {
      self->next();
    }
  }

  std::vector<bool> modes_;  // the ProcessCity calls under way, whether each is the screen's
  int32_t screens_ = 0;
};
