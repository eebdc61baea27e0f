// The provenance stores: resolving every tag kind against a screen pixel, tile records apart by
// their second key, the index keeping ids across growth, the record limit, and the reset.
#include <gtest/gtest.h>

#include <vector>

#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_routines.h"

namespace {

class PackProv : public ::testing::Test {
 protected:
  void SetUp() override { pack_prov_reset(); }
  void TearDown() override {
    pack_prov_reset();
    pack_routines = PackRoutines{};
  }
};

// A 4 x 2 picture in slot 3 whose pixel (1, 1) is 12.
void prov_test_picture() {
  const uint8_t pixels[8] = {1, 2, 3, 4, 5, 12, 7, 8};
  ASSERT_EQ(pack_prov_set_picture(3, 77, 2, 4, 2, pixels), 1);
}

TEST_F(PackProv, ResolveAnswersEachKindAndReplacementStep) {
  prov_test_picture();
  uint8_t tile[1024] = {};
  tile[5 * 32 + 9] = 33;
  const uint32_t id = pack_prov_make_record(0x1234, 2, tile, 0, nullptr);
  ASSERT_EQ(id, 1u);
  const ProvenanceTag pic = prov_pic_tag(3, 1, 1);
  struct Case {
    const char* what;
    uint8_t from, to;  // a replacement noted before the case, from == to for none
    ProvenanceTag tag;
    uint8_t pixel;
    int32_t result, how;
  } cases[] = {
      {"picture pixel itself", 0, 0, pic, 12, 1, 0},
      {"before any replacement", 0, 0, pic, 40, 0, 0},
      {"after 12->40", 12, 40, pic, 40, 1, 1},
      {"after 40->41, two steps", 40, 41, pic, 41, 1, 2},
      {"three steps away", 0, 0, pic, 42, 0, 0},
      {"x equal to the width", 0, 0, prov_pic_tag(3, 4, 0), 1, 0, 0},
      {"y equal to the height", 0, 0, prov_pic_tag(3, 0, 2), 1, 0, 0},
      {"empty slot", 0, 0, prov_pic_tag(4, 0, 0), 0, 0, 0},
      {"tile pixel", 0, 0, prov_tile_tag(id, 9, 5), 33, 1, 0},
      {"tile pixel differs", 0, 0, prov_tile_tag(id, 9, 5), 34, 0, 0},
      {"tile id 0", 0, 0, prov_tile_tag(0, 0, 0), 0, 0, 0},
      {"tile id past the records", 0, 0, prov_tile_tag(2, 0, 0), 0, 0, 0},
      {"material", 0, 0, prov_material_tag(200), 200, 1, 0},
      {"material differs", 0, 0, prov_material_tag(200), 201, 0, 0},
      {"glyph, any pixel", 0, 0, 0x60000000u | 5u << 19 | 65u << 11, 99, 1, 0},
      {"chrome, any pixel", 0, 0, w16_chrome_tag_value(7, 100, 3), 0, 1, 0},
      {"none", 0, 0, 0, 0, 0, 0},
      {"cursor kind", 0, 0, 0xC0000000u, 0, 0, 0},
      {"ext kind", 0, 0, 0xE0000000u, 0, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.from != c.to) prov_note_replace(c.from, c.to);
    int32_t how = -1;
    EXPECT_EQ(pack_prov_resolve(c.tag, c.pixel, &how), c.result) << c.what;
    EXPECT_EQ(how, c.how) << c.what;
  }
  EXPECT_EQ(pack_prov_resolve(pic, 40, nullptr), 1);
}

TEST_F(PackProv, TagLayoutsRoundTrip) {
  const ProvenanceTag pic = prov_pic_tag(255, 2047, 1023);
  EXPECT_EQ(pic, 0x3FFFFFFFu);
  EXPECT_EQ(prov_tag_kind(prov_pic_tag(0, 0, 0)), kProvKindPicture);
  EXPECT_EQ(prov_pic_slot(prov_pic_tag(200, 17, 900)), 200u);
  EXPECT_EQ(prov_pic_x(prov_pic_tag(200, 17, 900)), 17u);
  EXPECT_EQ(prov_pic_y(prov_pic_tag(200, 17, 900)), 900u);
  const ProvenanceTag tile = prov_tile_tag(kProvRecordLimit, 31, 30);
  EXPECT_EQ(prov_tag_kind(tile), kProvKindTile);
  EXPECT_EQ(prov_tile_id(tile), kProvRecordLimit);
  EXPECT_EQ(prov_tile_x(tile), 31u);
  EXPECT_EQ(prov_tile_y(tile), 30u);
  EXPECT_EQ(prov_material_tag(7), 0x80000007u);
  EXPECT_EQ(prov_material_index(prov_material_tag(7)), 7u);
}

TEST_F(PackProv, RecordsApartBySecondKeyAndStableAcrossGrowth) {
  int32_t is_new = 0;
  const uint32_t k = 0xC0FFEE;
  const uint32_t a = prov_find_or_add(k, 10, &is_new);
  EXPECT_EQ(is_new, 1);
  const uint32_t b = prov_find_or_add(k, -1, &is_new);
  EXPECT_EQ(is_new, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(pack_prov_find(k, 0xFFFFFFFFu), b);
  EXPECT_EQ(pack_prov_find(k, 10), a);
  EXPECT_EQ(pack_prov_find(k, 11), 0u);
  EXPECT_EQ(prov_find_or_add(k, -1, &is_new), b);
  EXPECT_EQ(is_new, 0);
  // Past 256 records and 512 index entries both stores have grown at least twice.
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 3000; ++i) ids.push_back(prov_find_or_add(i * 7919u, static_cast<int32_t>(i % 5), nullptr));
  for (uint32_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(pack_prov_find(i * 7919u, i % 5), ids[i]) << i;
    ASSERT_EQ(pack_prov_record(ids[i])->first_key, i * 7919u);
  }
  EXPECT_EQ(pack_prov_find(k, 0xFFFFFFFFu), b);
  EXPECT_EQ(pack_routines.prov_find(k, -1), 0u) << "not installed";
  pack_prov_install();
  EXPECT_EQ(pack_routines.prov_find(k, -1), b);
  EXPECT_EQ(pack_routines.prov_record(a)->second_key, 10);
}

TEST_F(PackProv, RecordPastTheLimitIsRefused) {
  for (uint32_t i = 1; i <= kProvRecordLimit; ++i) ASSERT_EQ(prov_find_or_add(i, 0, nullptr), i);
  int32_t is_new = 7;
  EXPECT_EQ(prov_find_or_add(0, 0, &is_new), 0u);
  EXPECT_EQ(is_new, 0);
  EXPECT_EQ(prov_find_or_add(kProvRecordLimit, 0, nullptr), kProvRecordLimit) << "found, not added";
}

TEST_F(PackProv, ReferencesKeepOnePerOffsetAndAtMostSixteen) {
  const uint32_t id = prov_find_or_add(5, 1, nullptr);
  PackProvRecord* r = prov_record_mut(id);
  prov_record_add_ref(r, prov_pic_tag(9, 40, 30), 8, 4);
  prov_record_add_ref(r, prov_pic_tag(9, 41, 31), 9, 5);  // the same offset seen elsewhere
  ASSERT_EQ(r->element_count, 1);
  EXPECT_EQ(r->elements[0].picture_slot, 9);
  EXPECT_EQ(r->elements[0].offset_x, 8);
  EXPECT_EQ(r->elements[0].offset_y, 4);
  EXPECT_EQ(r->elements[0].x, 32);
  EXPECT_EQ(r->elements[0].y, 26);
  prov_record_add_ref(r, prov_pic_tag(9, 0, 0), 8, 4);
  EXPECT_EQ(r->elements[1].x, -8);
  for (int32_t i = 0; i < 20; ++i) prov_record_add_ref(r, prov_pic_tag(10, i, 0), 0, 0);
  EXPECT_EQ(r->element_count, 16);
  const uint32_t stamps = pack_prov_stamps();
  EXPECT_EQ(pack_prov_add_ref(id, prov_material_tag(3), 0, 0), 0) << "not a picture tag";
  EXPECT_EQ(pack_prov_stamps(), stamps);
}

TEST_F(PackProv, StampsCountChangesAndResetEmptiesEverything) {
  const uint32_t s0 = pack_prov_stamps();
  prov_test_picture();
  EXPECT_EQ(pack_prov_stamps(), s0 + 1);
  prov_test_picture();
  EXPECT_EQ(pack_prov_stamps(), s0 + 1) << "the same picture again";
  prov_note_replace(1, 2);
  prov_note_replace(1, 2);
  EXPECT_EQ(pack_prov_stamps(), s0 + 2);
  // A first rendering raises the stamps but not the stamps of changes (whatever ran before).
  const uint32_t changes = pack_prov_new_stamps(), stamps = pack_prov_stamps();
  prov_stamp(1);
  EXPECT_EQ(pack_prov_new_stamps(), changes);
  EXPECT_EQ(pack_prov_stamps(), stamps + 1);
  prov_find_or_add(1, 1, nullptr);
  prov_count(kProvTilesRendered);
  ProvCounters c = pack_prov_counters();
  EXPECT_EQ(c.slot_count, 4);
  EXPECT_EQ(c.record_count, 1u);
  EXPECT_EQ(c.counts[kProvTilesRendered], 1u);
  EXPECT_EQ(pack_prov_picture(3)->id, 77);
  EXPECT_EQ(pack_prov_picture(2), nullptr) << "below the count but empty";

  const uint32_t before = pack_prov_stamps();
  pack_prov_reset();
  c = pack_prov_counters();
  EXPECT_EQ(pack_prov_stamps(), before + 1);
  EXPECT_EQ(c.slot_count, 0);
  EXPECT_EQ(c.record_count, 0u);
  EXPECT_EQ(c.counts[kProvTilesRendered], 0u);
  EXPECT_EQ(pack_prov_picture(3), nullptr);
  EXPECT_EQ(pack_prov_record(1), nullptr);
  EXPECT_EQ(pack_prov_find(1, 1), 0u);
  int32_t how = -1;
  prov_test_picture();
  EXPECT_EQ(pack_prov_resolve(prov_pic_tag(3, 0, 0), 2, &how), 0) << "the replacements went too";
}

}  // namespace
