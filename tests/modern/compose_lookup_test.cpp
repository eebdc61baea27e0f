// Tagged pixels from the pack: the phase tables and prepared records, the three paths of a picture
// pixel's colour, records, materials, assets that start at their first draw, the city asset's
// mask, and the image step of the controller's tick.
#include "modern/compose/compose_lookup.h"

#include <gtest/gtest.h>

#include <vector>

#include "modern/compose/compose_images.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/host_double.h"

namespace {

// A tag names a slot and the pack maps the slot to a picture. The two numbers differ, so a lookup
// that took slot 3 for the picture would miss the assets, which are registered for picture 7.
constexpr int32_t kLookupSlot = 3;
constexpr int32_t kLookupPic = 7;

// Opaque, and on a 64 x 48 image without two equal texels: red grows by 4 a column up to 252 and
// green by 5 a row up to 235, neither wrapping. A sample taken one texel off therefore changes the
// colour.
uint32_t lookup_gradient(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t(x * 4 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
}

class ComposeLookup : public ComposeSceneTest {
 protected:
  // A 32 x 24 picture replaced by a 64 x 48 gradient.
  int32_t picture_asset() {
    // Two texels for each picture pixel both ways, so at a scale of 0.5 one destination pixel
    // covers exactly one texel.
    const int32_t im = pack.add_image(64, 48, lookup_gradient);
    const int32_t a = pack.add_asset(kLookupPic, im, 0, 0, 32, 24);
    pack.set_prov_picture(kLookupSlot, kLookupPic, 32, 24);
    pack.install();
    compose_asset_first_use_resize(pack.state()->asset_count);
    return a;
  }
  // Fractions are in 1/65536 of a game pixel: 16384 is a quarter, 32768 the middle. The
  // destination is twice the game position whatever the scale, so a test that depends on the
  // destination must pass 0.5 or set it itself.
  static ComposePixel pixel_at(int32_t x, int32_t y, uint32_t fx, uint32_t fy, double scale) {
    ComposePixel p{};
    p.game_x = x;
    p.game_y = y;
    p.fraction_x = fx;
    p.fraction_y = fy;
    p.scale_x = p.scale_y = scale;
    p.dest_x = x * 2;
    p.dest_y = y * 2;
    return p;
  }
  // Every picture pixel at both phases of a view shown twice as large, with the pack's tint.
  std::vector<uint32_t> colours_over_picture(int32_t tint = 0) {
    // Yields 32 x 24 x 4 = 3,072 colours in a fixed order (row, column, vertical phase, horizontal
    // phase), so the results of two calls can be compared as whole vectors. Which path answers
    // depends on the compositor's state at the call: caches off, memo, or prepared records.
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 32; ++x)
        for (uint32_t fy : {16384u, 49152u})
          for (uint32_t fx : {16384u, 49152u}) {
            ComposePixel p = pixel_at(x, y, fx, fy, 0.5);
            p.tint = tint;
            // The game's colour and index are the same for all pixels and calls, so two results
            // can differ only by the tint or by the path that answered.
            p.game_colour = 0x00C08040u;
            p.palette_index1 = 10;
            int32_t drawn = 0, mode = 0;
            out.push_back(compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, x, y), &p, &drawn, &mode));
            EXPECT_EQ(drawn, 1);
          }
    return out;
  }
};

}  // namespace

// At twice the size the centres of destination pixels fall at 0.25 and 0.75 of a game pixel, then
// repeat: two phases, 16384 and 49152. Records are made only for views whose fractions repeat
// after few enough pixels.
TEST_F(ComposeLookup, PhaseTablesOfAView) {
  picture_asset();
  const ViewMapping twice = compose_test_view(640, 480, 1280, 960);
  compose_phase_tables(pack.state(), &twice, 0.5, 0.5);
  EXPECT_EQ(compose_self().phase_x, 2);
  EXPECT_EQ(compose_self().phase_y, 2);
  EXPECT_EQ(compose_self().phase_fraction_x[0], 16384u);
  EXPECT_EQ(compose_self().phase_fraction_x[1], 49152u);
  EXPECT_NE(compose_prepared_record(&pack.state()->assets[0], 0, kLookupSlot), nullptr);

  // 640 / 1000 is 16 / 25, so the fractions repeat only after 25 destination pixels. The phase
  // count is then 0, and a record asked for is refused.
  const ViewMapping odd = compose_test_view(640, 480, 1000, 750);
  compose_phase_tables(pack.state(), &odd, 0.64, 0.64);
  EXPECT_EQ(compose_self().phase_x, 0) << "25 phases are too many";
  EXPECT_EQ(compose_self().prepared, nullptr) << "a new key frees the records";
  EXPECT_EQ(compose_prepared_record(&pack.state()->assets[0], 0, kLookupSlot), nullptr);
}

// The plain result is taken first with the caches off and is the reference. Each cached path then
// runs twice, once to fill its store and once to read it, since either step alone could go wrong.
TEST_F(ComposeLookup, PreparedMemoAndPlainPathsAgree) {
  picture_asset();
  compose_self().caches_off = 1;
  const std::vector<uint32_t> plain = colours_over_picture();
  compose_self().caches_off = 0;

  // The memo alone: the phase tables were made for another scale.
  const std::vector<uint32_t> memo_store = colours_over_picture();
  const std::vector<uint32_t> memo_read = colours_over_picture();
  // Had a record been made by now, the two runs above would not have tested the memo.
  EXPECT_EQ(compose_self().prepared, nullptr);

  const ViewMapping twice = compose_test_view(640, 480, 1280, 960);
  compose_phase_tables(pack.state(), &twice, 0.5, 0.5);
  const std::vector<uint32_t> prepared_store = colours_over_picture();
  ASSERT_NE(compose_self().prepared, nullptr);
  // One record: 32 x 24 pixels at 2 x 2 phases are 3,072 samples of five bytes each, 15,360 bytes.
  EXPECT_EQ(compose_self().prepared_bytes, 5u * 32 * 24 * 4);
  const ComposePrepared& r = compose_self().prepared[0];
  int32_t stored = 0;
  // With a flag set for each sample, the following run can be answered wholly from the record.
  for (int32_t i = 0; i < 32 * 24 * 4; ++i) stored += r.flags[i];
  EXPECT_EQ(stored, 32 * 24 * 4);
  const std::vector<uint32_t> prepared_read = colours_over_picture();

  EXPECT_EQ(memo_store, plain);
  EXPECT_EQ(memo_read, plain);
  EXPECT_EQ(prepared_store, plain);
  EXPECT_EQ(prepared_read, plain);

  int32_t offset = -1, mode = -1;
  ComposePixel p = pixel_at(5, 2, 16384, 16384, 0.5);
  EXPECT_EQ(compose_prepared_at(pack.state(), scene_picture_tag(kLookupSlot, 5, 2), &p, &offset, &mode), &r);
  // A game row takes 2 x 64 = 128 samples, and the two horizontal phases of a pixel lie side by
  // side. Pixel (5, 2) at the first phase both ways is at 2 * 128 + 5 * 2 = 266.
  EXPECT_EQ(offset, (2 * 2 * 32 + 5) * 2);
  EXPECT_EQ(mode, 0);
}

// A tinted pixel's colour is the same whichever cache answers: the records keep the picture's own
// colour and every answer is tinted for the pixel asking.
TEST_F(ComposeLookup, TintedPixelsAgreeOnEveryPath) {
  picture_asset();
  const ViewMapping twice = compose_test_view(640, 480, 1280, 960);
  for (int32_t tint : {1, 2}) {
    SCOPED_TRACE(tint);
    // The second tint starts with the records and phase tables the first one left, so the
    // reference must be taken with the caches off.
    compose_self().caches_off = 1;
    const std::vector<uint32_t> plain = colours_over_picture(tint);
    compose_self().caches_off = 0;
    EXPECT_NE(plain, colours_over_picture(0)) << "the tint shows";
    // Sends the next two runs to the memo: the records are freed, and a phase scale of 0 matches
    // no pixel's 0.5, so no new ones are made.
    compose_prepared_free();
    compose_self().phase_scale_x = compose_self().phase_scale_y = 0;
    compose_memo_tick();
    EXPECT_EQ(colours_over_picture(tint), plain) << "memo stored";
    EXPECT_EQ(colours_over_picture(tint), plain) << "memo read";
    compose_phase_tables(pack.state(), &twice, 0.5, 0.5);
    EXPECT_EQ(colours_over_picture(tint), plain) << "record stored";
    EXPECT_EQ(colours_over_picture(tint), plain) << "record read";
    // The record was filled by tinted pixels just before. Had it stored their tinted colours, an
    // untinted pixel would now read those and the two vectors would be equal.
    EXPECT_NE(colours_over_picture(0), plain) << "the record holds the picture's own colour";
  }
}

// The next compositor makes its own phase tables: until then the last one's scale makes no records.
TEST_F(ComposeLookup, ShutdownForgetsThePhaseTablesOfTheLastScale) {
  picture_asset();
  const ViewMapping twice = compose_test_view(640, 480, 1280, 960);
  compose_phase_tables(pack.state(), &twice, 0.5, 0.5);
  const std::vector<uint32_t> prepared = colours_over_picture();
  ASSERT_NE(compose_self().prepared, nullptr);
  // The pixels asked below still have a scale of 0.5. A scale left over from before the restart
  // would match them and records would be made again, without any view having set up the tables.
  restart();
  EXPECT_EQ(compose_self().phase_x, 0);
  EXPECT_EQ(compose_self().phase_y, 0);
  EXPECT_EQ(compose_self().phase_scale_x, 0.0);
  EXPECT_EQ(compose_self().phase_fraction_x[0], 0u);
  EXPECT_EQ(colours_over_picture(), prepared);
  EXPECT_EQ(compose_self().prepared, nullptr);
}

TEST_F(ComposeLookup, MemoEntryOfAnotherFractionIsNotTaken) {
  picture_asset();
  const uint32_t tag = scene_picture_tag(kLookupSlot, 5, 2);
  // The fractions 16384 and 24384 land in one memo slot, so the slot number alone does not prove
  // that an entry fits: the entry has to be checked against the exact fraction.
  ComposePixel a = pixel_at(5, 2, 16384, 16384, 0.5);
  ComposePixel b = pixel_at(5, 2, 16384 + 8000, 16384, 0.5);
  ASSERT_EQ(compose_memo_index(tag, 1, 1, a.fraction_x, a.fraction_y),
            compose_memo_index(tag, 1, 1, b.fraction_x, b.fraction_y)) << "the two share a slot";
  int32_t drawn = 0, mode = 0;
  compose_self().caches_off = 1;
  const uint32_t want = compose_tag_colour(pack.state(), tag, &b, &drawn, &mode);
  // A precondition: if both fractions gave one colour, taking the wrong entry would go unnoticed
  // below.
  ASSERT_NE(want, compose_tag_colour(pack.state(), tag, &a, &drawn, &mode));
  compose_self().caches_off = 0;
  // Fills the shared slot with the first pixel's colour, which the second pixel must then not
  // receive.
  compose_tag_colour(pack.state(), tag, &a, &drawn, &mode);
  EXPECT_EQ(compose_tag_colour(pack.state(), tag, &b, &drawn, &mode), want);
}

TEST_F(ComposeLookup, RecordPastTheBudgetIsRefusedOnceAndSampledAsUsual) {
  picture_asset();
  const ViewMapping twice = compose_test_view(640, 480, 1280, 960);
  compose_phase_tables(pack.state(), &twice, 0.5, 0.5);
  compose_prepared_record(&pack.state()->assets[0], 0, kLookupSlot);  // makes the array
  compose_prepared_free();
  // Leaves room for all but one byte of the 15,360 the record needs, the smallest excess that is
  // refused.
  compose_self().prepared_bytes = kComposePreparedBudget - 5 * 32 * 24 * 4 + 1;
  EXPECT_EQ(compose_prepared_record(&pack.state()->assets[0], 0, kLookupSlot), nullptr);
  EXPECT_EQ(compose_self().prepared[0].state.load(), -1);
  // The refusal is kept in the record's state of -1, so it holds even when the whole budget is
  // free again. The pixel is still drawn, in the colour it has with the caches off.
  compose_self().prepared_bytes = 0;
  EXPECT_EQ(compose_prepared_record(&pack.state()->assets[0], 0, kLookupSlot), nullptr) << "refused for good";
  ComposePixel p = pixel_at(5, 2, 16384, 16384, 0.5);
  int32_t drawn = 0, mode = 0;
  const uint32_t c = compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 5, 2), &p, &drawn, &mode);
  EXPECT_EQ(drawn, 1);
  compose_self().caches_off = 1;
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 5, 2), &p, &drawn, &mode), c);
}

// Both assets cover (2, 2) and the one added first wins; (9, 2) lies outside the 4 x 4 corner, so
// it falls to the second.
TEST_F(ComposeLookup, AssetOfTagFollowsThePictureOrderAndCachesPerThread) {
  const int32_t im = pack.add_solid(8, 8, 0xFF00FF00);
  const int32_t corner = pack.add_asset(kLookupPic, im, 0, 0, 4, 4);
  const int32_t whole = pack.add_asset(kLookupPic, im);
  pack.set_prov_picture(kLookupSlot, kLookupPic, 32, 24);
  pack.install();
  int32_t slot = -1, index = -1, ux = 0, uy = 0;
  ComposePixel p = pixel_at(1, 1, 0, 0, 1);
  EXPECT_EQ(compose_asset_of_tag(pack.state(), scene_picture_tag(kLookupSlot, 2, 2), &p, &slot, &index, &ux, &uy),
            &pack.state()->assets[corner]);
  EXPECT_EQ(slot, kLookupSlot);
  EXPECT_EQ(ux, 1);
  EXPECT_EQ(compose_asset_of_tag(pack.state(), scene_picture_tag(kLookupSlot, 9, 2), &p, &slot, &index, &ux, &uy),
            &pack.state()->assets[whole]);
  EXPECT_EQ(index, whole);
  EXPECT_EQ(compose_asset_at(pack.state(), 99, 0, 0, &index), nullptr);
  // A repeated lookup is answered from the thread's cache until a key part changes.
  const uint32_t tag = scene_picture_tag(kLookupSlot, 9, 2);
  // The pack has two assets, so a search can never give 77: reading it back proves that the cache
  // answered. A lookup that misses overwrites the entry, which is why 77 is planted again before
  // each further key part is changed.
  compose_tag_cache_last().asset_index = 77;
  compose_asset_of_tag(pack.state(), tag, &p, &slot, &index, &ux, &uy);
  EXPECT_EQ(index, 77);
  compose_self().mirror_updates += 1;
  compose_asset_of_tag(pack.state(), tag, &p, &slot, &index, &ux, &uy);
  EXPECT_EQ(index, whole) << "the mirror changed";
  compose_tag_cache_last().asset_index = 77;
  pack.prov_stamps += 1;
  compose_asset_of_tag(pack.state(), tag, &p, &slot, &index, &ux, &uy);
  EXPECT_EQ(index, whole) << "new provenance stamps";
  compose_tag_cache_last().asset_index = 77;
  ComposePixel moved = p;
  moved.game_x += 1;
  compose_asset_of_tag(pack.state(), tag, &moved, &slot, &index, &ux, &uy);
  EXPECT_EQ(index, whole) << "another pixel";
  // Each game column keeps its last lookup: answered again after one elsewhere, but neither for
  // another row of the column nor for the other plane; the thread's last lookup answers either plane.
  auto index_at = [&](const ComposePixel& at) {
    compose_asset_of_tag(pack.state(), tag, &at, &slot, &index, &ux, &uy);
    return index;
  };
  // The lookup of the moved pixel goes to the next column and becomes the thread's last one, so
  // the 77 that comes back for the first pixel can only be from its own column's entry.
  index_at(p);
  compose_thread().tag_cache[p.game_x].asset_index = 77;
  index_at(moved);
  EXPECT_EQ(index_at(p), 77) << "its column's";
  ComposePixel below = p;
  below.game_y += 1;
  EXPECT_EQ(index_at(below), whole) << "another row";
  index_at(p);
  compose_thread().tag_cache[p.game_x].asset_index = 77;
  // The first question repeats the thread's last lookup, which is taken for either plane. After a
  // lookup elsewhere only the column's entry is left; it was made for the other plane, so the
  // search runs again.
  compose_thread().pixel_plane1 = 1;
  EXPECT_EQ(index_at(p), 77) << "the last lookup";
  index_at(moved);
  EXPECT_EQ(index_at(p), whole) << "a column's of the other plane";
  compose_thread().pixel_plane1 = 0;
  compose_tag_cache_last().asset_index = 77;
  compose_self().caches_off = 1;
  compose_asset_of_tag(pack.state(), tag, &moved, &slot, &index, &ux, &uy);
  EXPECT_EQ(index, whole) << "caches off";
  compose_self().caches_off = 0;
  compose_asset_of_tag(pack.state(), tag, &moved, &slot, &index, &ux, &uy);
  compose_tag_cache_last().asset_index = 77;
  const uint32_t updates = compose_self().mirror_updates;
  {
    // A record after it, over the same pack, whose counters came to the same values.
    ComposeOwnRecord next;
    // With the counter set to the same value, tag, pixel and stamps all match the entry holding
    // 77. Only the identity of the record differs, so that must be part of the key too.
    compose_self().mirror_updates = updates;
    compose_asset_of_tag(pack.state(), tag, &moved, &slot, &index, &ux, &uy);
    EXPECT_EQ(index, whole) << "another record";
  }
}

TEST_F(ComposeLookup, RecordCellOutsideTheMaskDrawsNothing) {
  // The mask is left all zero, so no cell of the record may draw. The drawn flag starts at 1 below
  // to show that the call itself clears it.
  PackProvRecord rec{};
  rec.width = rec.height = 32;
  const uint32_t id = pack.add_prov_record(rec);
  pack.install();
  ComposePixel p = pixel_at(0, 0, 0, 0, 1);
  int32_t drawn = 1, mode = 1;
  compose_tag_colour(pack.state(), scene_record_tag(id, 3, 4), &p, &drawn, &mode);
  EXPECT_EQ(drawn, 0);
  compose_tag_colour(pack.state(), scene_record_tag(id + 5, 3, 4), &p, &drawn, &mode);
  EXPECT_EQ(drawn, 0) << "no record";
}

// An override matches when its key equals the record's first key and its variant is -1 or equals
// the second key. With a second key of 5, the variants -1 and 5 draw and 6 does not.
TEST_F(ComposeLookup, RecordOverridesOfAnyVariantOrTheRecordsOwnDraw) {
  PackProvRecord rec{};
  rec.first_key = 0x1234;
  rec.second_key = 5;
  rec.width = rec.height = 32;
  // The mask has 32 cells a row, so this is column 3 of row 4, the cell that the tags below name.
  rec.mask[4 * 32 + 3] = 1;
  const uint32_t id = pack.add_prov_record(rec);
  const int32_t green = pack.add_solid(64, 64, 0xFF00FF00);
  const int32_t blue = pack.add_solid(64, 64, 0xFF0000FF);
  const int32_t red = pack.add_solid(64, 64, 0xFFFF0000);
  struct Case {
    int32_t variant;
    bool draws;
  } cases[] = {{-1, true}, {5, true}, {6, false}};
  for (const Case& c : cases) {
    PackFake fake;
    fake.add_prov_record(rec);
    // The first image of this pack, which the override names as image 0; its last argument, 3,
    // comes back as the mode.
    fake.add_solid(64, 64, 0xFF00FF00);
    fake.add_override(0x1234, c.variant, 0, 3);
    fake.install();
    ComposePixel p = pixel_at(0, 0, 32768, 32768, 1);
    int32_t drawn = 0, mode = 0;
    const uint32_t colour = compose_tag_colour(fake.state(), scene_record_tag(1, 3, 4), &p, &drawn, &mode);
    EXPECT_EQ(drawn, c.draws ? 1 : 0) << c.variant;
    if (c.draws) {
      EXPECT_EQ(colour, 0xFF00FF00u);
      EXPECT_EQ(mode, 3);
    }
  }
  // The first match whose image is decoded draws.
  pack.add_override(0x1234, 6, red);
  pack.add_override(0x1234, 5, blue);
  pack.add_override(0x1234, -1, green);
  pack.decoding.insert(blue);
  pack.install();
  ComposePixel p = pixel_at(0, 0, 32768, 32768, 1);
  int32_t drawn = 0, mode = 0;
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_record_tag(id, 3, 4), &p, &drawn, &mode), 0xFF00FF00u);
  pack.decoding.clear();
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_record_tag(id, 3, 4), &p, &drawn, &mode), 0xFF0000FFu);
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_record_tag(id, 4, 4), &p, &drawn, &mode), 0u);
  EXPECT_EQ(drawn, 0) << "outside the mask, even with an override";
  pack.install();
}

TEST_F(ComposeLookup, MaterialsAreAnchoredOnTheDestination) {
  const int32_t im = pack.add_image(16, 16, lookup_gradient);
  const int32_t a = pack.add_asset(0, im);
  pack.asset(a).blend = 2;
  pack.set_material(9, a);
  pack.install();
  // The tag carries only the material's number and no position within a picture, so the place in
  // the texture has to come from the destination pixel.
  const uint32_t tag = 0xC0000000u | 9;
  int32_t drawn = 0, mode = 0;
  ComposePixel one = pixel_at(100, 50, 16384, 16384, 0.5);
  // Game pixel and fractions differ from the first pixel's. A lookup anchored on them would give
  // another texel, and the texture would shift against the screen whenever the view moved.
  ComposePixel two = pixel_at(3, 7, 49152, 0, 0.5);  // another view, the same destination pixel
  two.dest_x = one.dest_x;
  two.dest_y = one.dest_y;
  const uint32_t c1 = compose_tag_colour(pack.state(), tag, &one, &drawn, &mode);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(compose_tag_colour(pack.state(), tag, &two, &drawn, &mode), c1);
  // dest (200, 100) at half a texel per pixel: texel (100 mod 16, 50 mod 16).
  EXPECT_EQ(c1, lookup_gradient(4, 2));
  EXPECT_EQ(compose_tag_colour(pack.state(), 0xE0000000u | 10, &one, &drawn, &mode), 0u);
  EXPECT_EQ(drawn, 0) << "material -1";
}

TEST_F(ComposeLookup, OnceAssetShowsFrameZeroAtItsFirstCompose) {
  const int32_t red = pack.add_solid(8, 8, 0xFFFF0000);
  const int32_t blue = pack.add_solid(8, 8, 0xFF0000FF);
  const int32_t a = pack.add_asset(kLookupPic, red);
  pack.asset(a).starts_at_first_draw = 1;
  pack.set_frames(a, {red, blue}, {100, 100}, 0, 1);
  pack.set_prov_picture(kLookupSlot, kLookupPic, 8, 8);
  pack.install();
  compose_asset_first_use_resize(1);
  // By the clock alone this would be 12,345 mod 200 = 145, within the blue frame. Red shows that
  // time is counted from the asset's first draw.
  compose_self().anim_clock = 12'345;
  ComposePixel p = pixel_at(2, 2, 32768, 32768, 1);
  int32_t drawn = 0, mode = 0;
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 2, 2), &p, &drawn, &mode), 0xFFFF0000u);
  // The start is stored as the clock plus one, so a start at clock 0 is stored as 1.
  EXPECT_EQ(compose_self().asset_first_use[0].load(), 12'346u);
  // 115 after the start is past the first frame's 100, hence blue. The clock alone, 12,460 mod 200
  // = 60, would give red.
  compose_self().anim_clock = 12'460;
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 2, 2), &p, &drawn, &mode), 0xFF0000FFu);
}

// A red texel spreads four texels to each side: from (10, 12) it fills columns 6 to 14 and rows 8
// to 16. The far bounds 15 and 17 are exclusive. The cyan texel at (30, 20) has no red and must
// leave no trace.
TEST_F(ComposeLookup, CityAssetMaskIsTheNineByNineMaximumOfRed) {
  const int32_t im = pack.add_image(40, 30, [](int32_t x, int32_t y) {
    return x == 10 && y == 12 ? 0xFFC80000u : (x == 30 && y == 20 ? 0xFF00FFFFu : 0xFF000000u);
  });
  const int32_t a = pack.add_asset(kComposeMaskPicture, im, 386, 226, 40, 30);
  pack.set_tint(a, im);
  pack.install();
  const PackAsset* asset = &pack.state()->assets[a];
  EXPECT_EQ(compose_is_mask_asset(asset), 1);
  const ComposeMask* m = compose_asset_mask(asset);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->x0, 6);
  EXPECT_EQ(m->y0, 8);
  EXPECT_EQ(m->x1, 15);
  EXPECT_EQ(m->y1, 17);
  EXPECT_EQ(m->plane[16 * 40 + 14], 0xC8);
  EXPECT_EQ(m->plane[17 * 40 + 14], 0);
  EXPECT_EQ(m->plane[20 * 40 + 30], 0) << "only red counts";
  EXPECT_EQ(compose_asset_mask(asset), m) << "made once";
  PackAsset moved = *asset;
  // The position is part of what makes an asset the masked one: a copy a single pixel further
  // right is an ordinary asset.
  moved.x = 387;
  EXPECT_EQ(compose_is_mask_asset(&moved), 0);
}

TEST_F(ComposeLookup, CityAssetSamplesThroughItsMask) {
  // Red in columns 0 to 3 spreads by four, so the mask covers columns 0 to 7. The sample at 8.75
  // with a footprint of 3 lies about that edge, where masked and plain sampling differ.
  const int32_t im = pack.add_image(16, 16, [](int32_t x, int32_t) {
    return 0xFF000000u | (x < 4 ? 0xFF0000u : 0u) | uint32_t(x * 16);
  });
  const int32_t under = pack.add_solid(16, 16, 0xFF000000);
  const int32_t a = pack.add_asset(kComposeMaskPicture, im, 386, 226, 16, 16);
  pack.set_tint(a, under);
  pack.set_prov_picture(4, kComposeMaskPicture, 640, 480);
  pack.install();
  const PackAsset* asset = &pack.state()->assets[a];
  PackImage image{};
  pack.image(im, 0, &image);
  const ComposeMask* mask = compose_asset_mask(asset);
  ASSERT_NE(mask, nullptr);
  const uint32_t masked = compose_sample_masked(image.pixels, 16, 16, mask, 8.75, 5.5, 3, 3);
  ASSERT_NE(masked, compose_sample_area(image.pixels, 16, 16, 8.75, 5.5, 3, 3)) << "the fixture must tell them apart";
  // Fraction 49152 puts the sample at 8 + 0.75 and 32768 at 5 + 0.5. The asset has one texel per
  // picture pixel, so a scale of 3 is a footprint of 3 texels, as in the direct call above.
  ComposePixel p = pixel_at(50, 50, 49152, 32768, 3);
  int32_t drawn = 0, mode = 0;
  EXPECT_EQ(compose_tag_colour(pack.state(), scene_picture_tag(4, 386 + 8, 226 + 5), &p, &drawn, &mode), masked);
  EXPECT_EQ(drawn, 1);
}

TEST_F(ComposeLookup, ImagesThatArriveWhileOthersLoadRedrawTheZoomLayerEvery3s) {
  HostDouble host;
  const int32_t a = pack.add_solid(4, 4, 0xFF000000);
  const int32_t b = pack.add_solid(4, 4, 0xFF000000);
  pack.install();
  pack.decoding.insert(b);
  compose_images_want(a);
  compose_images_want(b);
  host.counter_us = 10'000'000;
  compose_images();
  EXPECT_EQ(zoom.redraws, 1) << "the first arrival";
  EXPECT_STREQ(zoom.reason, "zoom layer images");
  // The list of wanted images is emptied, so an image that is still needed has to be asked for
  // again before the next step.
  EXPECT_EQ(compose_self().images_wanted.count, 0);
  for (int64_t t : {11'000'000, 12'000'000, 12'999'999}) {
    host.counter_us = static_cast<uint64_t>(t);
    compose_images_want(a);
    compose_images_want(b);
    compose_images();
  }
  EXPECT_EQ(zoom.redraws, 1) << "not again within 3 s while one still loads";
  // Just over 3 s after the first redraw. No image is asked for before this call: the arrival held
  // back in the loop is still remembered and brings the redraw.
  host.counter_us = 13'000'001;
  compose_images();
  EXPECT_EQ(zoom.redraws, 2);
  // Now nothing is left loading, so the redraw comes only 0.1 s after the last one. The 3 s limit
  // applies only while another image is on its way.
  pack.decoding.clear();
  compose_images_want(b);
  host.counter_us = 13'100'000;
  compose_images();
  EXPECT_EQ(zoom.redraws, 3) << "all arrived: at once";
}

TEST_F(ComposeLookup, NewImagesAskForAFullComposeAndARepaint) {
  // One batch of new images. The flags below are cleared first, so that the full compose and its
  // reason can only come from this call; the second call finds the batch already taken and returns
  // 0.
  pack.fresh_images = 1;
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  compose_self().mirror_valid = 1;
  compose_self().repaint_wanted = 0;
  EXPECT_EQ(compose_images(), 1);
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "images");
  EXPECT_EQ(zoom.redraws, 1);
  EXPECT_EQ(compose_images(), 0) << "taken";
}

TEST_F(ComposeLookup, EdgeColourTakesTheNearestPixelOutsideTheRectangle) {
  ComposeScene scene(64, 48);
  scene.fill(Rect{0, 0, 64, 48}, 1);
  scene.fill(Rect{0, 0, 10, 48}, 2);   // left of the rectangle
  // Begins at column 10 so that the corner keeps the left colour. Inside the rectangle a pixel's
  // nearest left and upper neighbours thus have different colours, which shows the direction that
  // was chosen.
  scene.fill(Rect{10, 0, 64, 10}, 3);  // above it
  scene.set_colour(1, 10, 10, 10);
  scene.set_colour(2, 200, 0, 0);
  scene.set_colour(3, 0, 200, 0);
  scene.frame();
  const Rect r{10, 10, 20, 20};
  struct Case {
    int32_t x, y;
    uint32_t want;
    int32_t reach;
  } cases[] = {
      {12, 15, 0x00C80000, 4},  // left at 3 beats bottom at 5
      {11, 11, 0x00C80000, 3},  // left and top at 2: a vertical one must be strictly nearer
      {15, 10, 0x0000C800, 2},  // top at 1
      {18, 18, 0x000A0A0A, 3},  // right and bottom at 2: the right
  };
  for (const Case& c : cases) {
    // The reach is kept in the thread's state, so each case starts from a blank one. It is the
    // distance plus one: from (12, 15) the nearest outside pixel is column 9, 3 away, giving 4.
    compose_thread() = ComposeThreadState{};
    ComposePixel p = pixel_at(c.x, c.y, 0, 0, 1);
    uint32_t out = 0;
    ASSERT_EQ(compose_edge_colour(pack.state(), &p, &r, &out), 1);
    EXPECT_EQ(out, c.want) << c.x << "," << c.y;
    EXPECT_EQ(compose_thread().pixel_reach, c.reach) << c.x << "," << c.y;
    EXPECT_EQ(compose_thread().pixel_reach_on, 1);
  }
  ComposePixel p = pixel_at(5, 5, 0, 0, 1);
  uint32_t out = 0;
  // The rectangle covers the whole mirror, so there is no pixel to take a colour from and the call
  // reports 0.
  const Rect whole{0, 0, 64, 48};
  EXPECT_EQ(compose_edge_colour(pack.state(), &p, &whole, &out), 0) << "nothing outside the mirror";
}

// Each pixel of a frame of many colours asked, at two fractions, for the edge colour of rectangles inside it, at
// its edges and across the whole of it, one rectangle after another at the same pixel and row after row in one
// column: within a pass the answer and the reach it notes are those of the same question outside one.
TEST_F(ComposeLookup, WithinAPassTheEdgeColourIsThatOfTheSameQuestionOutsideOne) {
  constexpr int32_t w = 40, h = 30;
  ComposeScene scene(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Neighbours differ by 5 across and 11 down, so an answer taken from one pixel further along
      // carries another palette index.
      const uint8_t index = uint8_t((x * 5 + y * 11) % 256);
      scene.put(x, y, index, scene_fill_tag(index));
    }
  scene.frame();
  // The second and third differ from the first in a single edge, so an answer kept for one
  // rectangle and given for another can show up. The next two touch the frame's border, and the
  // last leaves nothing outside.
  const Rect rects[6] = {{8, 6, 20, 17}, {8, 6, 21, 17}, {8, 7, 20, 17}, {0, 0, 12, 9}, {30, 20, 40, 30}, {0, 0, w, h}};
  struct Answer {
    int32_t found;
    uint32_t out;
    int32_t reach_on, reach;
    bool operator==(const Answer&) const = default;
  };
  auto ask = [&](int32_t x, int32_t y, uint32_t fraction, const Rect& r) {
    compose_pixel_state_reset(compose_thread(), 0, x, y);
    ComposePixel p = pixel_at(x, y, fraction, fraction, 0.5);
    // The output starts with a marker colour: if nothing is found, the comparison also covers
    // whether the call left it alone.
    Answer a{0, 0x010203u, 0, 0};
    a.found = compose_edge_colour(pack.state(), &p, &r, &a.out);
    a.reach_on = compose_thread().pixel_reach_on;
    a.reach = compose_thread().pixel_reach;
    return a;
  };
  // The rectangles asked in turn at each pixel, or each one down a column before the next.
  auto all = [&](bool rows_inside) {
    std::vector<Answer> v;
    for (int32_t x = 0; x < w; ++x)
      for (int32_t i = 0; i < 6 * h; ++i) {
        // With 30 rows, step 31 is row 1 of the second rectangle when going down the column, but
        // row 5 with the second rectangle when taking them in turn. Both orders ask the same
        // questions and differ in what was asked just before.
        const int32_t y = rows_inside ? i % h : i / 6, k = rows_inside ? i / h : i % 6;
        for (uint32_t f : {0u, 0x8000u}) v.push_back(ask(x, y, f, rects[k]));
      }
    return v;
  };
  for (const bool rows_inside : {false, true}) {
    SCOPED_TRACE(rows_inside ? "down each column" : "in turn at each pixel");
    const std::vector<Answer> fresh = all(rows_inside);
    int32_t none = 0;
    for (const Answer& a : fresh) none += a.found == 0 ? 1 : 0;
    // 40 x 30 pixels at two fractions give 2,400 questions about the whole frame, the only ones
    // without an answer.
    EXPECT_EQ(none, 2 * w * h) << "only the whole frame has no pixel outside it";
    // The reference answers were taken before the pass opened. Whatever is kept between questions
    // lives from here to the matching end, so the same questions must run between the two calls.
    compose_layer_pass_begin();
    const std::vector<Answer> kept = all(rows_inside);
    compose_layer_pass_end();
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], fresh[i]) << i;
  }
}

TEST_F(ComposeLookup, NeighbourColourSkipsTextChromeAndUnresolvedTags) {
  ComposeScene scene(64, 48);
  scene.fill(Rect{0, 0, 64, 48}, 1);
  scene.chrome(2, Rect{4, 5, 5, 6}, 1);   // left at 1
  scene.fill(Rect{6, 5, 7, 6}, 4);        // right at 1
  scene.set_colour(1, 10, 10, 10);
  scene.set_colour(4, 0, 0, 250);
  scene.frame();
  compose_thread() = ComposeThreadState{};
  // The source pixel is two rows above the pixel asked for. The reach is counted from the source:
  // distance 1, plus 1, plus these 2 rows gives 4.
  compose_thread().pixel_source_x = 5;
  compose_thread().pixel_source_y = 3;
  ComposePixel p = pixel_at(5, 5, 0, 0, 1);
  uint32_t out = 0;
  ASSERT_EQ(compose_covers_neighbour_colour(pack.state(), &p, nullptr, 0, &out), 1);
  EXPECT_EQ(out, 0x000000FAu);
  EXPECT_EQ(compose_thread().pixel_reach, 4) << "d + 1 + the distance from the source pixel";
  EXPECT_EQ(compose_thread().pixel_palette_entry, 4);
  // From here no tag resolves, so the search runs through all its steps without a hit. The reach
  // must still cover everything it looked at, 64 + 1 + 2 = 67, because a change to any of those
  // pixels could alter the answer.
  pack.resolve_answer = 0;
  compose_thread().pixel_reach = 0;
  EXPECT_EQ(compose_covers_neighbour_colour(pack.state(), &p, nullptr, 0, &out), 0) << "nothing resolves";
  EXPECT_EQ(compose_thread().pixel_reach, 67) << "all 64 steps searched, + 1 + the distance from the source pixel";
}

TEST_F(ComposeLookup, AnimatedPixelsAskForTheirNextChangeUnlessStatic) {
  const int32_t a = pack.add_solid(32, 24, 0xFF102030);
  // The second frame differs from the first in a single texel, so only a pixel whose footprint
  // touches (30, 20) changes with the animation.
  const int32_t b = pack.add_image(32, 24, [](int32_t x, int32_t y) { return x == 30 && y == 20 ? 0xFFFFFFFFu : 0xFF102030u; });
  const int32_t loop = pack.add_asset(kLookupPic, a);
  pack.set_frames(loop, {a, b}, {100, 150});
  pack.set_prov_picture(kLookupSlot, kLookupPic, 32, 24);
  pack.install();
  compose_asset_first_use_resize(1);
  // The frames last 100 and 150, a cycle of 250. At 1240 the cycle is 240 in, within the second
  // frame, which ends at 1250: the time the next change is due.
  compose_self().anim_clock = 1240;
  int32_t drawn = 0, mode = 0;
  ComposePixel still = pixel_at(2, 2, 32768, 32768, 1);
  compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 2, 2), &still, &drawn, &mode);
  EXPECT_EQ(compose_self().anim_pending, 0) << "nothing changes under this footprint";
  ComposePixel over = pixel_at(30, 20, 32768, 32768, 1);
  compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 30, 20), &over, &drawn, &mode);
  EXPECT_EQ(compose_self().anim_pending, 1);
  EXPECT_EQ(compose_self().anim_due, 1250);
  EXPECT_EQ(compose_self().anim_rect.x0, over.dest_x);

  // Started at its first draw: measured from then, and never again once played through.
  compose_self().anim_pending = 0;
  pack.asset(loop).starts_at_first_draw = 1;
  pack.install();
  compose_self().anim_clock = 5000;
  compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 30, 20), &over, &drawn, &mode);
  EXPECT_EQ(compose_self().anim_due, 5100);
  compose_self().anim_pending = 0;
  // 250 after its start the animation has played both frames once, so no change is due any more,
  // which is reported as -1.
  compose_self().anim_clock = 5250;
  compose_tag_colour(pack.state(), scene_picture_tag(kLookupSlot, 30, 20), &over, &drawn, &mode);
  EXPECT_EQ(compose_self().anim_due, -1);
}

TEST_F(ComposeLookup, BeneathColourLaysThePictureBelowUnderTheColour) {
  const int32_t half = pack.add_solid(8, 8, 0x80FF0000);
  const int32_t below = pack.add_asset(kLookupPic, half);
  pack.set_prov_picture(kLookupSlot, kLookupPic, 8, 8);
  pack.install();
  ComposeScene scene(64, 48);
  // The upper plane holds a picture from slot 9 and the lower plane the picture that has the
  // asset. The call is given the upper tag and finds the lower one through the pixel's position.
  scene.put(3, 3, 1, scene_picture_tag(9, 0, 0), scene_picture_tag(kLookupSlot, 3, 3));
  scene.frame();
  ComposePixel p = pixel_at(3, 3, 32768, 32768, 1);
  p.tint = 1;
  int32_t translucent = -1;
  const uint32_t t = scene_picture_tag(9, 0, 0);
  // The lower picture is red with alpha 128 and goes over the blue passed in: red 255 * 128 / 255
  // = 128 (0x80), blue 255 * 127 / 255 = 127 (0x7F).
  EXPECT_EQ(compose_beneath_colour(pack.state(), t, &p, 0x000000FF, &translucent), 0x0080007Fu);
  EXPECT_EQ(translucent, 1);
  // With this blend the picture's alpha no longer counts: its red replaces the colour entirely and
  // the result is reported as not translucent.
  pack.asset(below).blend = 1;
  pack.install();
  EXPECT_EQ(compose_beneath_colour(pack.state(), t, &p, 0x000000FF, &translucent), 0x00FF0000u);
  EXPECT_EQ(translucent, 0);
  EXPECT_EQ(compose_beneath_colour(pack.state(), scene_fill_tag(1), &p, 0x000000FF, &translucent), 0x000000FFu)
      << "only under a picture";
  EXPECT_EQ(translucent, 1);
}

TEST_F(ComposeLookup, TextSamplesTakeTheReducedVariantOfTheirFootprint) {
  const int32_t im = pack.add_image(64, 64, lookup_gradient);
  pack.install();
  PackImage full{}, quarter{};
  pack.image(im, 0, &full);
  pack.image(im, 2, &quarter);
  // A footprint of 5 halves twice to 1.25: level 2, a quarter of the size.
  EXPECT_EQ(compose_sample_text_reduced(im, 64, 64, full.pixels, 20, 12, 5, 3),
            compose_sample_area(quarter.pixels, 16, 16, 5, 3, 1.25, 0.75));
  // The larger side of the footprint decides how often to halve. At 1.5 nothing is halved and the
  // full image is sampled with unchanged coordinates, whereas level 2 above divides position, size
  // and footprint by four.
  EXPECT_EQ(compose_sample_text_reduced(im, 64, 64, full.pixels, 20, 12, 1.5, 1),
            compose_sample_area(full.pixels, 64, 64, 20, 12, 1.5, 1));
  pack.decoding.insert(im);
  // A single colour throughout, so the expected value does not depend on where or how widely the
  // fallback samples.
  const std::vector<uint32_t> own(64 * 64, 0xFF445566);
  EXPECT_EQ(compose_sample_text_reduced(im, 64, 64, own.data(), 20, 12, 5, 3), 0xFF445566u)
      << "neither variant nor image: the pixels handed in";
}
