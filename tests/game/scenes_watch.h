// The story screens' calls as their callers made them, read from the probe events: each newspaper's
// city and the announcement in g_messageText as it was entered, and the palace views opened. With no
// story dialog in the machine each screen ends at once, so a caller's test sees only these notes; with
// one, answer_waits answers each wait for a key or click with a key as soon as its flush has run.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm_memory.h"
#include "present/probe.h"
#include "w16/user/w16_queue.h"

struct ScenesWatch {
  static constexpr uint32_t kShowNewspaper = 0x11380000, kOpenPalaceView = 0x115808E7;
  static constexpr uint32_t kFlushInputEvents = 0x11F04EA0, kWaitFlushReturn = 0x10380C3D;
  bool answer_waits = false;
  std::vector<int16_t> newspapers;
  std::vector<std::string> newspaper_texts;
  uint32_t palace_views_opened = 0;
  std::vector<uint32_t> palace_view_returns;  // where each view's open returns to

  void listen() { ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &ScenesWatch::on_call, this}), 0); }
  void clear() {
    newspapers.clear();
    newspaper_texts.clear();
    palace_views_opened = 0;
    palace_view_returns.clear();
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<ScenesWatch*>(context);
    if (self->answer_waits && e.phase == 2 && e.callee == kFlushInputEvents && e.return_address == kWaitFlushReturn) {
      const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
      w16_queue_post(dialog != 0 ? static_cast<uint16_t>(vm_read16(dialog)) : 0, 0x0102, 'x', 0, 0, 0);
    }
    if (e.phase != 1) return;
    if (e.callee == kShowNewspaper) {
      self->newspapers.push_back(static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args))));
      char text[1025] = {};
      vm_read_bytes(gg_addr(gg::g_messageText), text, 1024);
      self->newspaper_texts.emplace_back(text);
    }
    if (e.callee == kOpenPalaceView) ++self->palace_views_opened, self->palace_view_returns.push_back(e.return_address);
  }
};
