// The fixture of the mirror's tests: a fresh compositor switched on over the fake pack and zoom
// layer with the provenance armed, so that scenes hand their frames to a working mirror.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "modern/compose/compose_state.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_scene.h"
#include "support/compose_scene_jobs.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"

class ComposeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { restart(); }
  void TearDown() override { compose_fresh(); }
  // A fresh compositor as the fixture starts it.
  void restart() {
    compose_fresh();
    pack.install();
    zoom.install();
    compose_arm_provenance();
    compose_set_enabled(1);
  }
  // A fresh compositor's full compose of the scene as draw makes it (drawn again: the arming made
  // the tag planes anew).
  std::vector<uint32_t> from_scratch(ComposeScene& s, const std::function<void(ComposeScene&)>& draw,
                                     const ViewMapping& v, int32_t ow, int32_t oh) {
    restart();
    draw(s);
    s.frame();
    ComposeSceneTarget t(s, v, ow, oh);
    compose_scene_whole(t, v);
    return t.frame;
  }
  PackFake pack;
  ZoomFake zoom;
};
