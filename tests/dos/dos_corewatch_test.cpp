// The core watch's font rules and slots: place rules before the plain fonts, fonts never drawn,
// the leader fonts through the leader module's table, and the least recent port giving way.
#include <gtest/gtest.h>

#include "dos/core/dos_corewatch.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"

namespace {

int32_t corewatch_class(DosEngine* engine, int32_t font, uint32_t place, int32_t leader, int32_t* known) {
  return dos_corewatch_font_class(engine, font, place, leader, known, 1);
}

TEST(DosCoreWatch, FontsTakeTheirPlaceRuleThenTheirOwnNumber) {
  DosTestEngine engine(0);
  struct Case {
    int32_t font;
    uint32_t place;
    int32_t dos_class;
    int32_t known;
  };
  const Case cases[] = {
      {7, 0x10800AFC, 1, 1},  // the top five cities' heading
      {7, 0x10800AFD, 7, 1},  // the same font anywhere else
      {4, 0x10680A0E, 6, 1},
      {0, 0x11000A45, 1, 1},
      {8, 0x11100B70, 1, 1},
      {1, 0, 1, 1},
      {333, 0x12345678, 0, 1},  // never drawn
      {216, 0, 0, 1},
      {0, 0, 1, 0},             // font 0 elsewhere is unknown
      {9, 0, 1, 0},
  };
  for (const Case& c : cases) {
    int32_t known = -1;
    EXPECT_EQ(corewatch_class(engine, c.font, c.place, -1, &known), c.dos_class) << c.font << " at " << c.place;
    EXPECT_EQ(known, c.known) << c.font;
  }
}

TEST(DosCoreWatch, LeaderFontsNeedTheLeaderTable) {
  DosTestEngine engine(0);
  int32_t known = -1;
  const uint32_t before = dos_data_counter(kDosProblemFontUnmapped);
  EXPECT_EQ(corewatch_class(engine, 205, 0, 3, &known), 1);
  EXPECT_EQ(known, 0);
  EXPECT_EQ(dos_data_counter(kDosProblemFontUnmapped), before + 1);
  EXPECT_EQ(dos_corewatch_font_class(engine, 205, 0, 3, &known, 0), 1);
  EXPECT_EQ(dos_data_counter(kDosProblemFontUnmapped), before + 1) << "asked without counting";

  const uint8_t codes[kDosLeaderCodes] = {0, 1, 2, 5, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  dos_corewatch_set_leader_codes(engine, codes);
  EXPECT_EQ(corewatch_class(engine, 205, 0, 2, &known), 3);
  EXPECT_EQ(known, 1);
  EXPECT_EQ(corewatch_class(engine, 200, 0, 3, &known), 13);
  EXPECT_EQ(corewatch_class(engine, 215, 0, 16, &known), 1) << "a leader code past the table";
  EXPECT_EQ(corewatch_class(engine, 216, 0, 3, &known), 0) << "216 is the About box, not a leader font";
  dos_corewatch_reset(engine);
  EXPECT_EQ(corewatch_class(engine, 205, 0, 2, &known), 3) << "the table survives a reset";
  EXPECT_EQ(dos_leader_kind_code(2), 3);
  EXPECT_EQ(dos_leader_kind_code(0), 8);
  EXPECT_EQ(dos_leader_kind_code(7), 15);
}

TEST(DosCoreWatch, PortsKeepTheirSlotsAndTheNinthTakesTheLeastRecent) {
  DosTestEngine engine(0);
  for (uint32_t port = 1; port <= 8; ++port) dos_corewatch_remember(engine, port * 0x100, 1, -1, 0);
  dos_corewatch_remember(engine, 0x100, 7, 12, 0x10800AFC);  // port 1 again: its own slot, now recent
  int16_t font = 0, value = 0;
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x100, &font, &value), 1);
  EXPECT_EQ(font, 7);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(engine->corewatch.last_slot, 0);

  dos_corewatch_remember(engine, 0x900, 3, -1, 0);  // slot of port 2, the least recent
  EXPECT_EQ(engine->corewatch.last_slot, 1);
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x200, &font, &value), 0);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x900, &font, &value), 3);
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x100, &font, &value), 1) << "port 1 kept its slot";

  // The counter wrapping: every used slot falls back to 1 and the new one is the most recent.
  engine->corewatch.counter = 0xFFFFFFFFu;
  dos_corewatch_remember(engine, 0xA00, 2, -1, 0);
  EXPECT_EQ(engine->corewatch.slots[engine->corewatch.last_slot].serial, 2u);
  EXPECT_EQ(engine->corewatch.slots[(engine->corewatch.last_slot + 1) % kDosFontSlots].serial, 1u);

  dos_corewatch_reset(engine);
  EXPECT_EQ(engine->corewatch.last_slot, -1);
  EXPECT_EQ(engine->corewatch.leader_code, -1);
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x900, &font, &value), 0);
}

}  // namespace
