// The runtime's drive, directory and environment functions: drive numbering, free space,
// chdir to the root and back, getcwd's size check and heap buffer, and getenv over the
// environment the start-up code copies from the task.
#include <gtest/gtest.h>

#include <string>

#include "machine/runtime/rt_dir.h"
#include "machine/runtime/rt_startup.h"
#include "w16/runtime/rt_files_fixture.h"
#include "w16/kernel/w16_platform.h"

namespace {

class RtDir : public RtFilesTest {
 protected:
  void TearDown() override {
    w16_set_environment(nullptr, 0);
    RtFilesTest::TearDown();
  }

  FarPtr getcwd_(FarPtr buf, uint16_t size) { return rt_call(rt16::getcwd, VM_FN(getcwd), Dword{buf}, Word{size}); }
  int16_t chdir_(const std::string& path) {
    return static_cast<int16_t>(rt_call(rt16::chdir, VM_FN(chdir), Dword{put_text(kPathArea, path)}));
  }
  FarPtr getenv_(const std::string& name) {
    return rt_call(rt16::getenv, VM_FN(getenv), Dword{put_text(kPathArea, name)});
  }

  // The task's environment from a NUL-separated block, copied into environ by the start-up code.
  void start_task_with_environment(const std::string& block) {
    ASSERT_EQ(w16_set_environment(reinterpret_cast<const uint8_t*>(block.data()),
                                  static_cast<uint32_t>(block.size())),
              0);
    DgroupBuilder().runtime_startup().install();
    W16TaskRegisters task{};
    ASSERT_EQ(w16_init_task(&task), 0);
    rt_call(rt16::_ScanDosEnvironment, VM_FN(_ScanDosEnvironment));
    rt_call(rt16::_setenvp, VM_FN(_setenvp));
  }
};

TEST_F(RtDir, DrivesAreNumberedFromOneOrZeroAndOnlyCExists) {
  EXPECT_EQ(rt_call(rt16::_getdrive, VM_FN(_getdrive)), 3u);
  EXPECT_EQ(rt_call(rt16::getdisk, VM_FN(getdisk)), 2u);
  const FarPtr word = buffer();
  rt_call(rt16::_dos_getdrive, VM_FN(_dos_getdrive), Dword{word});
  EXPECT_EQ(vm_read16(word), 3u);
  rt_call(rt16::_dos_setdrive, VM_FN(_dos_setdrive), Word{3}, Dword{word});
  EXPECT_EQ(vm_read16(word), 5u);  // the number of drives
  EXPECT_EQ(rt_call(rt16::_chdrive, VM_FN(_chdrive), Word{3}), 0u);
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::_chdrive, VM_FN(_chdrive), Word{27})), -1);  // DOS keeps C:
  EXPECT_EQ(rt_call(rt16::_getdrive, VM_FN(_getdrive)), 3u);
}

TEST_F(RtDir, DiskFreeFillsTheRecordOrGivesError19) {
  const FarPtr record = buffer();
  EXPECT_EQ(rt_call(rt16::_dos_getdiskfree, VM_FN(_dos_getdiskfree), Word{0}, Dword{record}), 0u);
  EXPECT_EQ(vm_read16(record), 0xFFF0u);            // total clusters
  EXPECT_EQ(vm_read16(vm_far_add(record, 2)), 0x7FFFu);  // available
  EXPECT_EQ(vm_read16(vm_far_add(record, 4)), 8u);       // sectors per cluster
  EXPECT_EQ(vm_read16(vm_far_add(record, 6)), 512u);     // bytes per sector

  EXPECT_EQ(rt_call(rt16::_dos_getdiskfree, VM_FN(_dos_getdiskfree), Word{1}, Dword{record}), 19u);
  EXPECT_EQ(errno_value(), 19);
}

TEST_F(RtDir, GetcwdNeedsRoomForItsNulAndChdirGoesToTheRootAndBack) {
  EXPECT_EQ(read_text(getcwd_(buffer(), 80)), "C:\\QOR");

  EXPECT_EQ(chdir_("\\"), 0);
  vm_write32(buffer(), 0x78787878);
  EXPECT_EQ(getcwd_(buffer(), 3), 0u);
  EXPECT_EQ(errno_value(), 34);
  EXPECT_EQ(vm_read32(buffer()), 0x78787878u);  // nothing written
  EXPECT_EQ(getcwd_(buffer(), 4), buffer());
  EXPECT_EQ(read_bytes(buffer(), 4), std::string("C:\\\0", 4));

  EXPECT_EQ(chdir_("QOR"), 0);
  EXPECT_EQ(read_text(getcwd_(buffer(), 7)), "C:\\QOR");
  EXPECT_EQ(getcwd_(buffer(), 6), 0u);

  EXPECT_EQ(chdir_("SAVES"), -1);
  EXPECT_EQ(doserrno(), 3);
  EXPECT_EQ(read_text(getcwd_(buffer(), 80)), "C:\\QOR");
}

TEST_F(RtDir, GetcwdWithoutABufferTakesOneFromTheHeap) {
  const FarPtr p = getcwd_(0, 80);
  ASSERT_NE(p, 0u);
  EXPECT_NE(vm_sel(p), kVmDataSelector);
  EXPECT_EQ(read_text(p), "C:\\QOR");
}

TEST_F(RtDir, GetenvMatchesWholeNamesInTheTasksEnvironment) {
  static constexpr char kBlock[] = "PATHEXT=x\0PATH=C:\\W\0TZ=GMT0\0tz=lower\0";  // the literal's NUL ends it
  start_task_with_environment(std::string(kBlock, sizeof kBlock));
  EXPECT_EQ(read_text(getenv_("PATH")), "C:\\W");
  EXPECT_EQ(read_text(getenv_("PATHEXT")), "x");
  EXPECT_EQ(read_text(getenv_("tz")), "lower");  // case matters
  EXPECT_EQ(getenv_("PAT"), 0u);
  EXPECT_EQ(getenv_("WINDIR"), 0u);
  EXPECT_EQ(getenv_(""), 0u);
  EXPECT_EQ(rt_call(rt16::getenv, VM_FN(getenv), Dword{0}), 0u);

  // The search ends at the first empty entry, even when a match follows it.
  const FarPtr table = vm_read32(vm_far(kVmDataSelector, kRtEnvironOffset));
  const FarPtr tz_entry = vm_read32(vm_far_add(table, 8));
  vm_write32(vm_far_add(table, 4), put_text(kPathArea + 0x100, ""));
  EXPECT_EQ(getenv_("PATH"), 0u);
  EXPECT_EQ(getenv_("TZ"), 0u);
  EXPECT_EQ(vm_read8(tz_entry), 'T');

  vm_write32(vm_far(kVmDataSelector, kRtEnvironOffset), 0);
  EXPECT_EQ(getenv_("PATHEXT"), 0u);
}

}  // namespace
