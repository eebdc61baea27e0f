// The zoom layer's tests' fixture: the layer over the fake game's map window of
// tests/support/zoom_layer_scene.h, started before and reset after each test.
#pragma once
#include <gtest/gtest.h>

#include "support/zoom_fresh_state.h"
#include "support/zoom_layer_scene.h"

class ZoomLayerScene : public ZoomFreshState, public ::testing::Test, public ZoomLayerWorld {
 public:
  void SetUp() override { start(); }
  void TearDown() override { stop(); }
  void lay(int32_t level) { ASSERT_EQ(ZoomLayerWorld::lay(level), 1) << level; }
  // Shown at the level, composed once and its first damage taken, as the controller leaves it.
  void lay_composed(int32_t level) {
    lay(level);
    compose();
    Rect damage{};
    zoom_take_damage(&damage);
  }
};
