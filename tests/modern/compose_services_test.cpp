// Invalidate and reset over a compositor that holds something of every kind: each thing the
// service must give back or empty is checked before and after, and what it must keep.
#include "modern/compose/compose_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/host_rect.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tiles.h"
#include "modern/compose/compose_zoom_map.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_routines.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

constexpr int32_t kServicesSlot = 3;
constexpr int32_t kServicesPic = 7;
constexpr int32_t kServicesFont = 2;
int32_t services_glyph_frees = 0;

uint32_t services_gradient(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t(x * 4 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
}

// One thing the compositor holds: whether it is held, and whether it is as the service leaves it.
struct ServicesHeld {
  const char* what;
  std::function<bool()> held;
  std::function<bool()> after;
};

class ComposeServices : public ComposeSceneTest {
 protected:
  // A scene with a replaced picture and an own-colour glyph, composed whole, then every cache the
  // compose of it does not reach filled by hand.
  void fill(ComposeScene& scene) {
    const int32_t im = pack.add_image(64, 48, services_gradient);
    pack.add_asset(kServicesPic, im, 0, 0, 32, 24);
    pack.set_prov_picture(kServicesSlot, kServicesPic, 32, 24);
    pack.add_glyph(kServicesFont, 'O', 0x8000FF00u);
    pack.set_glyph_own(kServicesFont, 'O');
    pack.install();
    services_glyph_frees = 0;
    pack_routines.glyph_free = [] { ++services_glyph_frees; };
    scene.picture(kServicesSlot, Rect{4, 4, 36, 28}, 20);
    scene.glyph(kServicesFont, 'O', 44, 30, 1, 1, 90);
    scene.frame();
    view_ = compose_test_view(64, 48, 128, 96, 0, 0);
    ComposeSceneTarget t(scene, view_, 128, 96);
    Rect clip{0, 0, 128, 96};
    compose_frame_entry(&t.surface, t.frame.data(), 128, 96, &view_, &clip);

    ComposePixel scales{};
    scales.scale_x = scales.scale_y = 0.5;
    compose_memo_lookup(0x20000000u, 1, 1, &scales);
    compose_memo_swap();
    compose_memo_lookup(0x20000000u, 1, 1, &scales);
    compose_memo_swap();
    compose_fill_columns(&view_, 0, 128);
    compose_text_mask(pack.state());
    const uint32_t px[4] = {1, 2, 3, 4};
    compose_sample_area(px, 2, 2, 1.0, 1.0, 2.0, 2.0);
    if (compose_self().prepared == nullptr) {
      compose_self().prepared = new ComposePrepared[1]{};
      compose_self().prepared_count = 1;
      compose_self().prepared_bytes = 5;
    }
    if (compose_self().places.items == nullptr) {
      compose_self().places.items = static_cast<AssetPlacement*>(host_calloc(sizeof(AssetPlacement)));
      compose_self().places.capacity = 1;
    }
    compose_self().places.count = 1;
    compose_self().cover_queue_count = 2;
    compose_self().cover_list_count = 3;
    if (compose_self().cell_slots == nullptr)
      compose_self().cell_slots =
          static_cast<ComposeCellSlot*>(host_calloc(sizeof(ComposeCellSlot) * kComposeCellSlots));
    compose_self().cell_slots[5].pixels = static_cast<uint32_t*>(host_calloc(64));
    compose_self().cell_slot_count = 1;
    compose_self().cell_slot_bytes = 64;
    cell_generation_ = compose_self().terrain_cell_generation;
    SquareRecord* square = compose_square_slot(3, 4);
    square->column = 3;
    square->generation = compose_self().zoom_generation;
    zoom_generation_ = compose_self().zoom_generation;
    compose_self().ring.asset = 0;
    compose_self().ring.shown = 1;
    compose_self().city_slots = static_cast<CitySlot*>(host_calloc(sizeof(CitySlot) * 4000));
    compose_self().city_count = 2;
    compose_self().cities_hash = 77;
    compose_asset_first_use_resize(3);
    compose_self().sample_slots = static_cast<uint64_t*>(host_calloc(8 * 16));
    compose_self().sample_width = compose_self().sample_height = 4;
    compose_self().samplers = static_cast<ComposeSampler*>(host_calloc(sizeof(ComposeSampler) * 2));
    compose_self().sampler_count = 2;
    compose_self().redraw_rect = Rect{1, 1, 2, 2};
    compose_self().redraw_pending = 1;
    compose_square_map_make(8, 8, 1);
    compose_self().walls_asset.store(4);
    compose_damage_note(5, 5, 100);
    compose_self().wake_deadline = 900;
    compose_requests_taken();
    compose_self().regions_pending = 1;
    compose_self().repaint_wanted = 0;
    epoch_ = compose_self().epoch;
    memo_generation_ = compose_self().memo_bank.generation;
    mirror_ = compose_self().mirror_pixels;
  }
  // What both services give back or empty.
  std::vector<ServicesHeld> shared() {
    return {
        {"the terrain cells' entries",
         [] { return compose_self().cell_slots[5].pixels != nullptr && compose_self().cell_slot_count == 1; },
         [this] {
           return (compose_self().cell_slots == nullptr || compose_self().cell_slots[5].pixels == nullptr) &&
                  compose_self().cell_slot_count == 0 && compose_self().cell_slot_bytes == 0 &&
                  compose_self().terrain_cell_generation != cell_generation_;
         }},
        {"the zoom square cache", [] { return compose_square_cached(3, 4) != nullptr; },
         [this] {
           return compose_square_cached(3, 4) == nullptr && compose_self().zoom_generation != zoom_generation_;
         }},
        {"the unit ring", [] { return compose_self().ring.asset == 0; },
         [] { return compose_self().ring.asset == -1 && compose_self().ring.shown == 0; }},
        {"the label table", [] { return compose_self().city_slots != nullptr; },
         [] {
           return compose_self().city_slots == nullptr && compose_self().city_count == 0 &&
                  compose_self().cities_hash == 0;
         }},
        {"the prepared pictures", [] { return compose_self().prepared != nullptr; },
         [] {
           return compose_self().prepared == nullptr && compose_self().prepared_count == 0 &&
                  compose_self().prepared_bytes == 0;
         }},
        {"the cover counts",
         [] { return compose_self().cover_queue_count == 2 && compose_self().cover_list_count == 3; },
         [] { return compose_self().cover_queue_count == 0 && compose_self().cover_list_count == 0; }},
        {"the first-use times", [] { return compose_self().asset_first_use != nullptr; },
         [] { return compose_self().asset_first_use == nullptr && compose_self().asset_first_use_count == 0; }},
        {"the glyph atlases", [] { return services_glyph_frees == 0; }, [] { return services_glyph_frees == 1; }},
        {"the placement count", [] { return compose_self().places.count == 1; },
         [] { return compose_self().places.count == 0; }},
        {"the repaint and layout marks",
         [] { return compose_self().repaint_wanted == 0 && compose_self().layout_dirty == 0; },
         [] { return compose_self().repaint_wanted == 1 && compose_self().layout_dirty == 1; }},
        {"the epoch", [this] { return compose_self().epoch == epoch_; },
         [this] { return compose_self().epoch == epoch_ + 1; }},
    };
  }
  static void expect_held(const std::vector<ServicesHeld>& parts) {
    for (const ServicesHeld& p : parts) EXPECT_TRUE(p.held()) << p.what << " is not filled";
  }
  static void expect_after(const std::vector<ServicesHeld>& parts) {
    for (const ServicesHeld& p : parts) EXPECT_TRUE(p.after()) << p.what;
  }
  ViewMapping view_{};
  uint32_t cell_generation_ = 0;
  int32_t zoom_generation_ = 0;
  uint32_t epoch_ = 0;
  uint16_t memo_generation_ = 0;
  const uint8_t* mirror_ = nullptr;
};

}  // namespace

TEST_F(ComposeServices, InvalidateWhileOffGivesBackEverythingAFrameHolds) {
  ComposeScene scene(64, 48);
  fill(scene);
  std::vector<ServicesHeld> parts = shared();
  const std::vector<ServicesHeld> own = {
      {"the mirror", [] { return compose_self().mirror_pixels != nullptr && compose_self().mirror_valid == 1; },
       [] {
         return compose_self().mirror_pixels == nullptr && compose_self().mirror_tags == nullptr &&
                compose_self().mirror_width == 0 && compose_self().mirror_valid == 0;
       }},
      {"both memo banks",
       [] { return compose_self().memo_bank.memo != nullptr && compose_self().memo_isolated_bank.memo != nullptr; },
       [this] {
         return compose_self().memo_bank.memo == nullptr && compose_self().memo_isolated_bank.memo == nullptr &&
                compose_self().memo_bank.generation != memo_generation_;
       }},
      {"the text halo mask", [] { return compose_text_mask_at(42, 30) == 1; },
       [] { return compose_text_mask_at(42, 30) == 0; }},
      {"the area sampler's memo", [] { return compose_sample_memo_slot(0) != nullptr; },
       [] { return compose_sample_memo_slot(0) == nullptr; }},
      {"the reuse planes and grid",
       [] { return compose_self().reuse_word != nullptr && compose_self().grid != nullptr; },
       [] {
         return compose_self().reuse_word == nullptr && compose_self().grid == nullptr &&
                compose_self().frame_width == 0;
       }},
      {"the column tables", [] { return compose_self().col_source != nullptr; },
       [] { return compose_self().col_source == nullptr; }},
      {"the forget regions", [] { return compose_self().regions_pending == 1; },
       [] { return compose_self().regions_pending == 0; }},
      {"the placement tables", [] { return compose_self().places.items != nullptr; },
       [] { return compose_self().places.items == nullptr && compose_self().places.capacity == 0; }},
      {"the terrain cells' table", [] { return compose_self().cell_slots != nullptr; },
       [] { return compose_self().cell_slots == nullptr; }},
      {"the full compose asked for", [] { return compose_self().full_pending == 0; },
       [] {
         return compose_self().full_pending == 1 && compose_self().full_reason_code == 6 &&
                std::string(compose_self().full_reason) == "invalidate";
       }},
  };
  parts.insert(parts.end(), own.begin(), own.end());
  expect_held(parts);
  ASSERT_FALSE(HasFailure());
  compose_self().modern_on = 0;
  compose_invalidate();
  expect_after(parts);
}

TEST_F(ComposeServices, ResetEmptiesWhatThePackKeysAndKeepsTheFrame) {
  ComposeScene scene(64, 48);
  fill(scene);
  std::vector<ServicesHeld> parts = shared();
  const std::vector<ServicesHeld> own = {
      {"the sample cache", [] { return compose_self().sample_slots != nullptr && compose_self().samplers != nullptr; },
       [] {
         return compose_self().sample_slots == nullptr && compose_self().sample_width == 0 &&
                compose_self().samplers == nullptr && compose_self().sampler_count == 0 &&
                compose_self().redraw_pending == 0 && host_rect_empty(&compose_self().redraw_rect);
       }},
      {"the zoom square map", [] { return compose_self().square_map.cells != nullptr; },
       [] { return compose_self().square_map.cells == nullptr && compose_self().square_map.width == 0; }},
      {"the walls asset", [] { return compose_self().walls_asset.load() == 4; },
       [] { return compose_self().walls_asset.load() == -1; }},
      {"the memo's generation", [this] { return compose_self().memo_bank.generation == memo_generation_; },
       [this] {
         return compose_self().memo_bank.generation != memo_generation_ && compose_self().memo_bank.memo != nullptr;
       }},
      {"the animation record and tiles",
       [] { return compose_self().anim_pending == 1 && compose_self().tile_count > 0; },
       [] {
         return compose_self().anim_pending == 0 && host_rect_empty(&compose_self().anim_rect) &&
                compose_self().tile_count == 0;
       }},
      {"the wake deadline", [] { return compose_self().wake_deadline == 900; },
       [] { return compose_self().wake_deadline == -1; }},
      {"the frame's own state",
       [this] { return compose_self().mirror_pixels == mirror_ && compose_self().col_source != nullptr; },
       [this] {
         return compose_self().mirror_pixels == mirror_ && compose_self().col_source != nullptr &&
                compose_self().places.items != nullptr && compose_self().cell_slots != nullptr;
       }},
      {"the full compose asked for", [] { return compose_self().full_pending == 0; },
       [] {
         return compose_self().full_pending == 1 && compose_self().full_reason_code == 7 &&
                std::string(compose_self().full_reason) == "reset";
       }},
  };
  parts.insert(parts.end(), own.begin(), own.end());
  expect_held(parts);
  ASSERT_FALSE(HasFailure());
  compose_reset();
  expect_after(parts);
}
