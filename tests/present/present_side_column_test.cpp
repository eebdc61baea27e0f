// The side column w16 asks of the controller: the Modern window layers' width, laid out or kept.
#include <gtest/gtest.h>

#include "modern/modern_routines.h"
#include "present/present_routines.h"

namespace {

class PresentSideColumn : public ::testing::Test {
 protected:
  void SetUp() override { present_install_routines(); }
  void TearDown() override {
    present_routines = PresentRoutines{};
    modern_routines = ModernRoutines{};
  }
};

TEST_F(PresentSideColumn, TheLayersLaidOutWidthComesFirstThenTheRecordWhileActive) {
  int32_t width = -1;
  EXPECT_EQ(present_routines.layers_side_column(&width), 0) << "no layers";
  EXPECT_EQ(width, 0);

  modern_routines.compose_layers_active = [] { return int32_t{1}; };
  modern_routines.compose_layers_record_side_width = [] { return int32_t{200}; };
  ASSERT_EQ(present_routines.layers_side_column(&width), 1);
  EXPECT_EQ(width, 200) << "active layers not built yet: the record's two widths";

  modern_routines.compose_layers_side_width = [](int32_t* w) {
    *w = 150;
    return int32_t{1};
  };
  ASSERT_EQ(present_routines.layers_side_column(&width), 1);
  EXPECT_EQ(width, 150) << "the width the built layers lay out";
}

}  // namespace
