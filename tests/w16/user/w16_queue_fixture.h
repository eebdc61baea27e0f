// What the queue and input tests share: a clean queue and input state on a still host clock,
// the scripted host ring, the controller's recorder, and the queue read back as plain records.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/host_double.h"
#include "support/host_input_double.h"
#include "support/present_recorder.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_queue.h"

class W16QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16_clock_reset(0);
    w16_queue_reset();
    w16_input_reset(kW16TimingClassic);
  }
  void TearDown() override {
    w16_input_reset(0);
    w16_queue_window_facts = W16QueueWindowFacts{};
    w16_queue_reset();
  }

  static std::vector<W16QueuedMessage> queued() {
    return std::vector<W16QueuedMessage>(w16_queue.entries, w16_queue.entries + w16_queue.count);
  }

  HostDouble host_;
  PresentRecorder present_;
  HostInputDouble input_;
};
