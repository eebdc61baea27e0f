// Where one watched function's calls return to, from a listener of its own: the 68000 looks tell a
// function's callers apart by those sites, so a test reads them beside whatever else it follows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "present/probe.h"

struct ReturnSites {
  uint32_t callee = 0;
  std::vector<uint32_t> returns;  // each entry's return address, in order

  void listen(uint32_t watched) {
    callee = watched;
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &ReturnSites::on_call, this}), 0);
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<ReturnSites*>(context);
    if (e.phase == 1 && e.callee == self->callee) self->returns.push_back(e.return_address);
  }
};
