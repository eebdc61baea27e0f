// The runtime over the emulated DOS for the file, stream, directory and time tests: a fresh
// machine with the runtime's tables, the in-memory game files and fresh DOS handles, plus
// short calls of the handle functions the tests use to set up and look.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/runtime/rt_io.h"
#include "machine/vm_frame.h"
#include "support/dgroup_builder.h"
#include "support/host_files_memory.h"
#include "support/rt_fixture.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_routines.h"

class RtFilesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    w16_install_routines();
    DgroupBuilder().runtime_files().runtime_streams().runtime_time().install();
    w16_reset_dos_handles();
  }

  static std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
  std::string file(const std::string& name) const {
    const std::vector<uint8_t>& v = files_.contents(name);
    return std::string(v.begin(), v.end());
  }

  static int16_t errno_value() { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, kRtErrnoOffset))); }
  static int16_t doserrno() { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, kRtDoserrnoOffset))); }
  static uint16_t openfd(uint32_t handle) {
    return static_cast<uint16_t>(vm_read16(vm_far(kVmDataSelector, kRtOpenfdOffset + 2 * handle)));
  }
  static void set_openfd(uint32_t handle, uint16_t flags) {
    vm_write16(vm_far(kVmDataSelector, kRtOpenfdOffset + 2 * handle), flags);
  }
  static void set_dgroup16(uint16_t offset, uint16_t value) { vm_write16(vm_far(kVmDataSelector, offset), value); }

  // The handle functions as 16-bit code calls them; results as signed values.
  int16_t open_file(const std::string& name, uint16_t oflag, uint16_t pmode = 0) {
    const FarPtr path = put_text(kPathArea, name);
    return static_cast<int16_t>(rt_call(rt16::open, VM_FN(open), Dword{path}, Word{oflag}, Word{pmode}));
  }
  int16_t read_handle(uint16_t handle, FarPtr buffer, uint16_t count) {
    return static_cast<int16_t>(rt_call(rt16::read, VM_FN(read), Word{handle}, Dword{buffer}, Word{count}));
  }
  int16_t write_handle(uint16_t handle, FarPtr buffer, uint16_t count) {
    return static_cast<int16_t>(rt_call(rt16::__write, VM_FN(__write), Word{handle}, Dword{buffer}, Word{count}));
  }
  int32_t seek_handle(uint16_t handle, int32_t offset, uint16_t whence) {
    return static_cast<int32_t>(
        rt_call(rt16::lseek, VM_FN(lseek), Word{handle}, Dword{static_cast<uint32_t>(offset)}, Word{whence}));
  }
  int16_t close_handle(uint16_t handle) { return static_cast<int16_t>(rt_call(rt16::close, VM_FN(close), Word{handle})); }

  static constexpr uint16_t kPathArea = 0x8000;    // file names
  static constexpr uint16_t kBufferArea = 0x9000;  // data buffers
  static FarPtr buffer(uint16_t offset = 0) { return vm_far(kVmDataSelector, kBufferArea + offset); }

  HostFilesMemory files_;
};
