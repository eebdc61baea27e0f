// A zoom record of the test's own: the zoom layer's whole state built afresh when the test's
// fixture is built, before any member puts a recorder in one of its routines, and freed again when
// the fixture goes, so that no test begins with what another left. It is the first base of every
// zoom test's fixture; ZoomStateTest is the fixture of the tests that need nothing else.
#pragma once
#include <gtest/gtest.h>

#include "zoom/zoom_state.h"

class ZoomFreshState {
 public:
  ZoomFreshState() { zoom_state_renew(); }
  ~ZoomFreshState() { zoom_state_renew(); }
  ZoomFreshState(const ZoomFreshState&) = delete;
  ZoomFreshState& operator=(const ZoomFreshState&) = delete;
};

class ZoomStateTest : public ZoomFreshState, public ::testing::Test {};
