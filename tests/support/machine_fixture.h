// A fresh 16-bit machine for tests that use it: the host double installed, the machine reset,
// DGROUP (0x1420) defined as a full 64 KiB data segment, and faults caught in-process with
// their kind, address, statement, message and the exact report text. Header only: the test
// binary that includes it links qor_machine.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "machine/vm.h"
#include "game/game_routines.h"
#include "support/host_double.h"
#include "w16/w16_routines.h"

struct CapturedFault {
  int32_t kind = 0;
  uint32_t address = 0;
  uint32_t trace_mark = 0;
  std::string message;
  std::string report;  // "title|text" of the report box
  int32_t exit_code = -1;  // -1: the code under test returned instead of ending the process
};

namespace machine_fixture_detail {
inline CapturedFault& last_fault() {
  static CapturedFault f;
  return f;
}
inline void record_fault(int32_t kind, uint32_t address, uint32_t mark, const char* message) {
  CapturedFault& f = last_fault();
  f.kind = kind;
  f.address = address;
  f.trace_mark = mark;
  f.message = message ? message : "";
}
}  // namespace machine_fixture_detail

// Runs fn, which must end in a protection fault; the fault callback is replaced for the call.
template <class Fn>
CapturedFault capture_fault(Fn&& fn) {
  machine_fixture_detail::last_fault() = CapturedFault{};
  vm_set_fault_callback(&machine_fixture_detail::record_fault);
  CapturedFault result;
  try {
    std::forward<Fn>(fn)();
    ADD_FAILURE() << "expected a protection fault, but the call returned";
  } catch (const HostExit& e) {
    result = machine_fixture_detail::last_fault();
    result.exit_code = e.code;
    HostDouble* host = HostDouble::current();
    if (host && !host->reports.empty()) result.report = host->reports.back();
  }
  vm_set_fault_callback(nullptr);
  return result;
}

// The report box text of a fault, as the host formats it.
inline std::string gp_fault_report(int32_t kind, uint32_t address, uint32_t mark, const std::string& message) {
  char head[128];
  std::snprintf(head, sizeof head, "General protection fault (kind %d) at %04X:%04X in statement %04X:%04X: ",
                static_cast<int>(kind), static_cast<unsigned>(address >> 16), static_cast<unsigned>(address & 0xFFFF),
                static_cast<unsigned>(mark >> 16), static_cast<unsigned>(mark & 0xFFFF));
  return std::string(kHostProgramTitle) + "|" + head + message +
         "\n\nqor64 stops here, as the original program would have been stopped.";
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm_reset();
    ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000), 0);
  }
  void TearDown() override {
    vm_set_fault_callback(nullptr);
    vm_tag_hooks = VmTagHooks{};
    w16_routines = W16Routines{};
    game_routines = GameRoutines{};
    vm_reset();
  }

  HostDouble host_;
};
