// The DOS data set on the synthetic edition: the opening sequence, its failures and messages,
// and the accessors before and after opening.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/dos/dos_data.h"
#include "formats/dos/dos_reason.h"
#include "support/dos_edition.h"
#include "support/host_double.h"

namespace {

class DosData : public ::testing::Test {
 protected:
  void TearDown() override {
    dos_data_close();
    dos_data_reset_counters();
    dos_data_set_count_hook(nullptr);
  }
  HostDouble host;
};

TEST_F(DosData, SyntheticEditionOpens) {
  DosEditionSource source(dos_edition());
  ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
  EXPECT_EQ(dos_data_status(), 0);
  EXPECT_EQ(dos_data_failed_file(), -1);
  EXPECT_STREQ(dos_data_error_text(), "");
  EXPECT_EQ(dos_data_program_file(), 0);
  const DosProgramImage* image = dos_data_set();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->module_size, 203584u);
  EXPECT_EQ(image->reloc_count, 2525u);
}

}  // namespace
