// The start-up sequence up to the start of the game: its order, its fatal sentences, the values it
// reads from the settings and what it hands the host, the machine and the neighbours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "startup/startup_entry.h"
#include "support/edition_writer.h"
#include "support/host_double.h"
#include "w16/kernel/w16_ne.h"

namespace {

// The synthetic qor.exe loads like the game's: every segment defined, its texts in DGROUP.
TEST(StartupEditionExe, LoadsWithItsTextsInTheMainDataSegment) {
  HostDouble host;
  vm_reset();
  const std::vector<uint8_t> exe = edition_windows_exe(3, {"Already here.", "Cap"});
  ASSERT_EQ(exe.size(), kStartupProgramSize);
  EXPECT_NE(exe, edition_windows_exe(4, {"Already here.", "Cap"}));
  NeModule module{};
  ASSERT_EQ(ne_load(&module, exe.data(), static_cast<uint32_t>(exe.size())), 0);
  ASSERT_EQ(ne_define_segments(&module), 0);
  EXPECT_EQ(module.segments[module.auto_data_segment - 1].selector, kVmDataSelector);
  const char* running = reinterpret_cast<const char*>(vm_host_checked(vm_far(kVmDataSelector, 0x56), 14, 0));
  const char* caption = reinterpret_cast<const char*>(vm_host_checked(vm_far(kVmDataSelector, 0x76), 4, 0));
  EXPECT_STREQ(running, "Already here.");
  EXPECT_STREQ(caption, "Cap");
  vm_reset();
}

}  // namespace
