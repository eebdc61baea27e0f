// The entry's install of the lower layers' tables: without it the program starts with the least
// bodies, which refuse every ZIP, never find the VGA system font and never reach the controller.
#include <gtest/gtest.h>

#include "formats/formats_routines.h"
#include "host/host_api.h"
#include "host/host_data_source.h"
#include "host/host_files.h"
#include "present/pres_controller.h"
#include "present/present_routines.h"
#include "startup/startup_layers.h"
#include "support/edition_writer.h"

namespace {

class StartupLayers : public ::testing::Test {
 protected:
  // The tables are the process's: each test leaves them as it found them.
  FormatsRoutines formats_ = formats_routines;
  HostFileRoutines files_ = host_file_routines;
  HostDataRoutines data_ = host_data_routines;
  HostHookRoutines hooks_ = host_hook_routines;
  PresentRoutines present_ = present_routines;
  PresHostSlots slots_ = pres_host_slots;
  void TearDown() override {
    formats_routines = formats_;
    host_file_routines = files_;
    host_data_routines = data_;
    host_hook_routines = hooks_;
    present_routines = present_;
    pres_host_slots = slots_;
  }
};

TEST_F(StartupLayers, FillsTheTablesTheSequenceNeedsBeforeItsFirstStep) {
  formats_routines = FormatsRoutines{};
  host_file_routines = HostFileRoutines{};
  present_routines = PresentRoutines{};
  const std::vector<uint8_t> zip = edition_zip({{"qor.exe", {1, 2, 3}}});
  ZipArchive archive{};
  char msg[600];
  ASSERT_NE(formats_routines.zip_open(&archive, zip.data(), static_cast<uint32_t>(zip.size()), msg, sizeof msg), 0);

  startup_install_layers();

  EXPECT_EQ(formats_routines.zip_open(&archive, zip.data(), static_cast<uint32_t>(zip.size()), msg, sizeof msg), 0)
      << msg;
  uint32_t index = 0;
  EXPECT_EQ(formats_routines.zip_find(&archive, "QOR.EXE", &index), 0);
  formats_routines.zip_close(&archive);
  EXPECT_NE(host_file_routines.vgasys_font, &host_files_unset_vgasys_font);
  EXPECT_NE(host_file_routines.open, &host_files_unset_open);
  EXPECT_NE(present_routines.host_init, &present_unset_host_init);
  EXPECT_NE(present_routines.register_host_routines, PresentRoutines{}.register_host_routines);
}

}  // namespace
