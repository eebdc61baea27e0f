// The end-of-game screens' fixtures: the pages' fonts 6 and 7 in a data set of seven lettered fonts;
// and for the readers a small game world of the support's in the machine, read through
// a reader that fails the addresses a test names and remembers every read it was asked for.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "dos_draw_fixture.h"
#include "present/core_read.h"
#include "support/game_world.h"
#include "support/machine_fixture.h"

struct DosEndgameReads {
  static inline std::set<uint32_t> failing;                         // addresses no read may cross
  static inline std::vector<std::pair<uint32_t, uint32_t>> asked;  // (address, count) in order
  // The world's bytes through the core reader, short at the first failing address a read would cross.
  static uint32_t read(uint32_t address, void* buffer, uint32_t count) {
    asked.emplace_back(address, count);
    uint32_t n = 0;
    while (n < count && failing.count((address & 0xFFFF0000u) | ((address + n) & 0xFFFFu)) == 0) ++n;
    return n == 0 ? 0 : core_read_block(address, buffer, n);
  }
  static bool was_asked(uint32_t address) {
    for (const auto& a : asked)
      if (a.first == address) return true;
    return false;
  }
  static void clear() {
    failing.clear();
    asked.clear();
  }
};

class DosEndgameWorldTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    DosEndgameReads::clear();
  }
  void TearDown() override {
    DosEndgameReads::clear();
    MachineTest::TearDown();
  }
};

class DosEndgamePageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(7)); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(data_->opened(), 0) << dos_data_error_text(); }
  static inline DosDrawData* data_ = nullptr;
};
