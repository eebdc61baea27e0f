// The Qorlexicon tests' ground: the synthetic edition's data set (lettered fonts), an engine whose
// module reads the game's memory from a small map the test fills, the context loaded from both,
// and tables copied out of it that a test may change row by row.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos/reports/dos_lexo.h"
#include "dos_draw_fixture.h"
#include "game/game_globals.h"

// The game's memory as the test sets it: a read delivers the bytes present from its address on.
inline std::map<FarPtr, uint8_t>& dos_lexo_memory() {
  static std::map<FarPtr, uint8_t> memory;
  return memory;
}
inline uint32_t dos_lexo_memory_read(FarPtr address, void* buffer, uint32_t length) {
  uint32_t n = 0;
  for (; n < length; ++n) {
    auto it = dos_lexo_memory().find(address + n);
    if (it == dos_lexo_memory().end()) break;
    static_cast<uint8_t*>(buffer)[n] = it->second;
  }
  return n;
}
inline void dos_lexo_poke(FarPtr address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) dos_lexo_memory()[address++] = b;
}

// A context whose tables are the test's own copies.
struct DosLexoTables {
  std::vector<uint8_t> rows[5];
  DosLexoContext context{};
  explicit DosLexoTables(const DosLexoContext& from) {
    context = from;
    const uint8_t* const tables[5] = {from.advances, from.improvements, from.units, from.terrain, from.terrain_rules};
    const uint32_t sizes[5] = {from.advances_size, from.improvements_size, from.units_size, from.terrain_size,
                               from.terrain_rules_size};
    for (int32_t t = 0; t < 5; ++t) rows[t].assign(tables[t], tables[t] + sizes[t]);
    rebind();
  }
  void rebind() {
    context.advances = rows[0].data();
    context.advances_size = static_cast<uint32_t>(rows[0].size());
    context.improvements = rows[1].data();
    context.improvements_size = static_cast<uint32_t>(rows[1].size());
    context.units = rows[2].data();
    context.units_size = static_cast<uint32_t>(rows[2].size());
    context.terrain = rows[3].data();
    context.terrain_size = static_cast<uint32_t>(rows[3].size());
    context.terrain_rules = rows[4].data();
    context.terrain_rules_size = static_cast<uint32_t>(rows[4].size());
  }
  uint8_t* advance(int32_t i) { return rows[0].data() + 22 * i; }
  uint8_t* improvement(int32_t k) { return rows[1].data() + 30 * (k - 1); }
  uint8_t* unit(int32_t j) { return rows[2].data() + 34 * j; }
  uint8_t* terrain(int32_t r) { return rows[3].data() + 19 * r; }
  uint8_t* rule(int32_t t) { return rows[4].data() + 12 * t; }
  static void name(uint8_t* row, const std::string& text, int32_t width) {
    std::memset(row, 0, static_cast<size_t>(width));
    std::memcpy(row, text.data(), text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width));
  }
  static void word(uint8_t* row, int32_t at, int16_t value) {
    row[at] = static_cast<uint8_t>(value & 0xFF);
    row[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
};

class DosLexoTest : public DosDrawTest {
 protected:
  void SetUp() override {
    DosDrawTest::SetUp();
    dos_lexo_memory().clear();
    dos_lexo_reset(engine_);
    engine_->lexo.readers.read_block = dos_lexo_memory_read;
    ASSERT_EQ(dos_lexo_load_context(engine_, &context_, -1), 1);
  }
  void TearDown() override { dos_lexo_memory().clear(); }
  DosDrawEngine engine_{0};
  DosLexoContext context_{};
};

// The name an index or a fact line shows of an entry.
inline std::string dos_lexo_test_name(const DosLexoContext& context, int32_t category, int32_t index) {
  char buffer[kDosLexoNameBytes];
  return dos_lexo_entry_name(&context, category, index, buffer, sizeof buffer) ? std::string(buffer) : std::string();
}
