// Makes an NE image built by the test writers the current module, as start-up does with the
// game's program, so that the resource loaders find its resources. The image and module live
// until the next call, so that the module never points at freed bytes between tests. Resource
// lengths are written in bytes (shift 0): each resource is exactly as long as its bytes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ne_writer.h"
#include "w16/kernel/w16_ne.h"

inline const NeModule* make_current_module(NeWriter writer) {
  static std::vector<uint8_t> image;
  static std::unique_ptr<NeModule> module;
  writer.resource_shift = 0;
  image = writer.build();
  module = std::make_unique<NeModule>();
  EXPECT_EQ(ne_load(module.get(), image.data(), static_cast<uint32_t>(image.size())), 0);
  EXPECT_EQ(ne_define_segments(module.get()), 0);
  return module.get();
}
