// A game screen full of placements for the compositor's tests and benchmarks: pictures with
// rectangle assets (an overflow margin, a cover over its own picture, an opaque one of a reduced
// image), a cover of another picture over palette fills with plane-1 tags beneath it (some naming
// the cover itself), a recorded square an overflow margin reaches into, and a picture whose
// whole-picture asset hides its rectangle assets. Tiled over the whole scene in blocks of 80 x 64.
// Header-only, like compose_scene.h.
#pragma once
#include <cstdint>

#include "support/compose_scene.h"
#include "support/pack_fake.h"

inline constexpr int32_t kPlaceSceneSlotA = 5, kPlaceScenePicA = 11;  // 64 x 48, three rectangle assets
inline constexpr int32_t kPlaceSceneSlotB = 6, kPlaceScenePicB = 12;  // 24 x 24, one cover
inline constexpr int32_t kPlaceSceneSlotC = 7, kPlaceScenePicC = 13;  // 40 x 40, whole-picture asset first
inline constexpr uint8_t kPlaceSceneFill = 30;

struct ComposePlaceSceneAssets {
  int32_t margin, own_cover, opaque, cover, whole, hidden;
  uint32_t record;
};

inline uint32_t compose_place_scene_argb(int32_t x, int32_t y, int32_t salt) {
  const uint32_t alpha = (x + y + salt) % 5 == 0 ? 0u : (x * 3 + y) % 3 == 0 ? 128u : 255u;
  return alpha << 24 | uint32_t(x * 9 + salt) % 256 << 16 | uint32_t(y * 7 + salt * 3) % 256 << 8 |
         uint32_t(x * y + salt) % 256;
}

// The assets into the pack (installed), the tiles into the scene (not yet handed to the mirror).
inline ComposePlaceSceneAssets compose_place_scene(PackFake& pack, ComposeScene& scene) {
  ComposePlaceSceneAssets a{};
  auto image = [&](int32_t w, int32_t h, int32_t salt) {
    return pack.add_image(w, h, [salt](int32_t x, int32_t y) { return compose_place_scene_argb(x, y, salt); });
  };
  a.margin = pack.add_asset(kPlaceScenePicA, image(38, 30, 1), 0, 0, 32, 24);
  pack.asset(a.margin).overflow = 3;
  pack.asset(a.margin).layer = 2;
  a.own_cover = pack.add_asset(kPlaceScenePicA, image(64, 48, 2), 32, 0, 32, 24);
  pack.asset(a.own_cover).cover = 1;
  pack.asset(a.own_cover).layer = 1;
  a.opaque = pack.add_asset(kPlaceScenePicA, image(32, 12, 3), 0, 24, 64, 24);
  pack.asset(a.opaque).blend = 1;
  a.cover = pack.add_asset(kPlaceScenePicB, pack.add_image(56, 56, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x + y) & 0xFF);
  }), 0, 0, 24, 24);
  pack.asset(a.cover).cover = 1;
  pack.asset(a.cover).overflow = 2;
  pack.asset(a.cover).layer = 3;
  a.whole = pack.add_asset(kPlaceScenePicC, image(40, 40, 4));
  pack.asset(a.whole).priority = 5;
  a.hidden = pack.add_asset(kPlaceScenePicC, image(16, 16, 5), 0, 0, 16, 16);
  pack.asset(a.hidden).cover = 1;
  pack.set_prov_picture(kPlaceSceneSlotA, kPlaceScenePicA, 64, 48);
  pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 24, 24);
  pack.set_prov_picture(kPlaceSceneSlotC, kPlaceScenePicC, 40, 40);
  PackProvRecord r{};
  r.first_key = 0x1234;
  r.width = r.height = 32;
  for (int32_t i = 0; i < 32 * 32; ++i) {
    r.pixels[i] = 40;
    r.mask[i] = 1;
  }
  a.record = pack.add_prov_record(r);
  pack.add_override(0x1234, -1, image(32, 32, 6));
  pack.install();

  for (int32_t by = 0; by < scene.height(); by += 64) {
    for (int32_t bx = 0; bx < scene.width(); bx += 80) {
      switch ((bx / 80 + by / 64) % 4) {
        case 0:
          scene.picture(kPlaceSceneSlotA, Rect{bx + 4, by + 4, bx + 68, by + 52}, 20);
          for (int32_t y = by + 4; y < by + 28; ++y)
            for (int32_t x = bx + 36; x < bx + 68; ++x)
              if (x < scene.width() && y < scene.height()) scene.tags1()[y * scene.width() + x] = scene_fill_tag(50);
          break;
        case 1:
          scene.record(a.record, bx + 8, by + 8, 40);
          scene.picture(kPlaceSceneSlotA, Rect{bx + 40, by + 10, bx + 72, by + 34}, 60);
          break;
        case 2:
          scene.fill(Rect{bx, by, bx + 80, by + 64}, kPlaceSceneFill);
          scene.picture(kPlaceSceneSlotB, Rect{bx + 10, by + 10, bx + 34, by + 34}, 90);
          for (int32_t y = by + 10; y < by + 34; ++y) {
            for (int32_t x = bx + 10; x < bx + 34; ++x) {
              if (x >= scene.width() || y >= scene.height()) continue;
              scene.tags1()[y * scene.width() + x] =
                  x < bx + 22 ? scene_picture_tag(kPlaceSceneSlotB, x - bx - 10, y - by - 10) : scene_fill_tag(70);
            }
          }
          break;
        default:
          scene.picture(kPlaceSceneSlotC, Rect{bx + 4, by + 4, bx + 44, by + 44}, 110);
          break;
      }
    }
  }
  return a;
}
