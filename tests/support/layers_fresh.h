// The fixture of the window-layer tests (header-only, with GoogleTest: the fuzz target and the
// benchmark use layers_builder.h alone).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "modern/layers/layers.h"
#include "present/pres_surface.h"
#include "support/compose_fresh.h"

// The layers reset with native-window mode on, for a test's start; reset and off, for its end
// (fixtures with another base call these themselves).
inline void layers_fresh_on() {
  compose_set_native_windows(0);
  compose_layers_reset();
  compose_set_native_windows(1);
}
inline void layers_fresh_off() {
  compose_set_native_windows(0);
  compose_layers_reset();
}

class LayersFreshTest : public ::testing::Test {
 protected:
  void SetUp() override { layers_fresh_on(); }
  void TearDown() override { layers_fresh_off(); }
};


// The same for the compositor's tests over real layouts: a fresh compositor around the layers,
// and the layered picture of a black 640 x 480 game screen under the layout applied.
class LayersComposeFreshTest : public LayersFreshTest {
 protected:
  const Surface& layered_frame() {
    game_pixels_.assign(640 * 480, 0);
    game_ = Surface{640, 480, game_pixels_.data(), {}};
    return *compose_layers_surface(&game_);
  }
  void SetUp() override {
    compose_fresh();
    LayersFreshTest::SetUp();
  }
  void TearDown() override {
    LayersFreshTest::TearDown();
    compose_fresh();
  }
  std::vector<uint32_t> game_pixels_;
  Surface game_{};
};
