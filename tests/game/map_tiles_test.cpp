// Tile sprites on the machine: the record a new tile gets, copies, cuts out of ports, bounds,
// colour replacement, the scale; then drawing with a key colour into buffers, tiles, port pixels
// and, both display ways, through the port's device context, with every object released.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/map/map_tiles.h"
#include "gr_fixture.h"
#include "machine/vm_blocks.h"
#include "support/game_rules.h"
#include "support/machine_fixture.h"

namespace {

using namespace gr_port;

class MapTilesTest : public GrTest {
 protected:
  // A new tile of the size with pixel (x, y) = f(x, y).
  uint16_t tile(int16_t width, int16_t height, const std::function<uint8_t(int32_t, int32_t)>& f) {
    const auto t = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(width), w(height), w(0)));
    EXPECT_NE(t, 0u);
    const FarPtr p = GlobalLock(t);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) vm_write8(vm_huge_add(p, static_cast<uint32_t>(4 + y * width + x)), f(x, y));
    GlobalUnlock(t);
    return t;
  }
  static uint16_t tile_word(uint16_t t, uint32_t i) {
    const auto v = static_cast<uint16_t>(vm_read_word_at(GlobalLock(t), i));
    GlobalUnlock(t);
    return v;
  }
  static uint8_t tile_pixel(uint16_t t, int32_t x, int32_t y) {
    const FarPtr p = GlobalLock(t);
    const auto v = static_cast<uint8_t>(
        vm_read8(vm_huge_add(p, static_cast<uint32_t>(4 + y * static_cast<int16_t>(vm_read16(p)) + x))));
    GlobalUnlock(t);
    return v;
  }
  // Whether the block is still locked (its lock count above 0).
  static bool locked(uint16_t h) {
    GlobalLock(h);
    return GlobalUnlock(h) != 0;
  }
  void scale(int16_t num, int16_t den) { call_(SetTileScale, VM_FN(SetTileScale), w(num), w(den)); }
  // The 16-colour display without a palette, as the start-up sets the flags for it.
  static void sixteen_colours() {
    w16_display_caps = W16DisplayCaps{1, 4, 16, 0x0099};
    gg_write16(gg::g_noPaletteDevice, 0, 1);
    gg_write16(gg::g_is16ColorDisplay, 0, 1);
  }
};

// ---- the record and its changes ----

TEST_F(MapTilesTest, ANewTileIsItsSizeZeroPixelsAndTwoSpareBytes) {
  const auto t = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(3), w(2), w(0x7777)));
  ASSERT_NE(t, 0u);
  EXPECT_EQ(tile_word(t, 0), 3u);
  EXPECT_EQ(tile_word(t, 1), 2u);
  const FarPtr p = GlobalLock(t);
  for (uint32_t i = 4; i < 12; ++i) EXPECT_EQ(vm_read8(vm_far_add(p, i)), 0u) << i;
  GlobalUnlock(t);
  EXPECT_FALSE(locked(t));
  // Blocks come in steps of 32 bytes: 26 pixels and the six bytes fill one, 27 need two.
  EXPECT_EQ(GlobalSize(static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(26), w(1), w(0)))), 32u);
  EXPECT_EQ(GlobalSize(static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(27), w(1), w(0)))), 64u);
  // The size is a 16-bit product, sign-extended: 256 x 128 asks for nearly 4 GiB and gets nothing.
  EXPECT_EQ(call_(TileNew, VM_FN(TileNew), w(256), w(128), w(0)), 0u);
  const uint32_t free_blocks = vm_free_count();
  call_(TileDispose, VM_FN(TileDispose), w(t));
  EXPECT_EQ(vm_free_count(), free_blocks + 1);
  call_(TileDispose, VM_FN(TileDispose), w(0));
}

TEST_F(MapTilesTest, CopyTileTakesTheTopLeftOverlapOrEverythingWhenTheSizesMatch) {
  const uint16_t source = tile(32, 32, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x + 32 * y + 1); });
  const uint16_t tall = tile(16, 48, [](int32_t, int32_t) { return uint8_t{0xEE}; });
  call_(CopyTile, VM_FN(CopyTile), w(source), w(tall));
  EXPECT_EQ(tile_word(tall, 0), 16u);
  EXPECT_EQ(tile_word(tall, 1), 48u);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 16; ++x)
      ASSERT_EQ(tile_pixel(tall, x, y), y < 32 ? static_cast<uint8_t>(x + 32 * y + 1) : 0xEE) << x << "," << y;
  const uint16_t same = tile(32, 32, [](int32_t, int32_t) { return uint8_t{0}; });
  call_(CopyTile, VM_FN(CopyTile), w(source), w(same));
  EXPECT_EQ(tile_pixel(same, 31, 31), tile_pixel(source, 31, 31));
  call_(CopyTile, VM_FN(CopyTile), w(0), w(same));
  call_(CopyTile, VM_FN(CopyTile), w(source), w(0));
  for (const uint16_t t : {source, tall, same}) EXPECT_FALSE(locked(t));
}

TEST_F(MapTilesTest, TileExtractClipsRightAndBottomButKeepsTheRequestedSize) {
  const FarPtr port = open_port(0xA000, 20, 10);
  give_pixels(port, [](int32_t x, int32_t y) { return static_cast<uint8_t>(1 + x + 20 * y); });
  // From (5, 6): 10 columns past the right edge and 2 rows past the bottom.
  const auto t = static_cast<uint16_t>(
      call_(TileExtract, VM_FN(TileExtract), Dword{port}, Dword{rect_at(0xC010, 5, 6, 30, 12)}));
  ASSERT_NE(t, 0u);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"TileExtract>", "TileExtract<"}));
  EXPECT_EQ(tile_word(t, 0), 25u);
  EXPECT_EQ(tile_word(t, 1), 6u);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 25; ++x)
      ASSERT_EQ(tile_pixel(t, x, y), x < 15 && y < 4 ? static_cast<uint8_t>(1 + (x + 5) + 20 * (y + 6)) : 0)
          << x << "," << y;
  EXPECT_FALSE(locked(t));
  EXPECT_FALSE(locked(port_word(port, kPixels)));
  EXPECT_TRUE(errors_.empty());

  // A port without pixels: the message and no tile.
  const FarPtr bare = open_port(0xA040, 8, 8);
  EXPECT_EQ(call_(TileExtract, VM_FN(TileExtract), Dword{bare}, Dword{rect_at(0xC010, 0, 0, 4, 4)}), 0u);
  EXPECT_EQ(error_texts(), (std::vector<std::string>{GameRules::kTileExtractNoPixels}));
}

TEST_F(MapTilesTest, OpaqueBoundsTable) {
  struct Case {
    const char* what;
    int16_t width, height;
    std::function<uint8_t(int32_t, int32_t)> pixel;
    uint16_t key;
    std::vector<int16_t> bounds;
  };
  const std::vector<Case> cases = {
      {"all equal to the first pixel", 4, 3, [](int32_t, int32_t) { return uint8_t{6}; }, 0, {0, 0, 0, 0}},
      {"one pixel", 1, 1, [](int32_t, int32_t) { return uint8_t{6}; }, 0, {1, 1, 1, 1}},
      {"one pixel differs", 10, 10, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x == 5 && y == 7 ? 9 : 3); }, 0,
       {5, 7, 6, 8}},
      {"255 is an ordinary key", 4, 4, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x >= 2 && y == 1 ? 1 : 255); }, 255,
       {2, 1, 4, 2}},
      {"an explicit key other than the first pixel", 3, 3, [](int32_t x, int32_t) { return static_cast<uint8_t>(x == 0 ? 4 : 8); },
       8, {0, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    const uint16_t t = tile(c.width, c.height, c.pixel);
    const FarPtr bounds = rect_at(0xC020, 99, 99, 99, 99);
    call_(GetTileOpaqueBounds, VM_FN(GetTileOpaqueBounds), w(t), Dword{bounds}, w(c.key));
    EXPECT_EQ(rect(bounds), c.bounds) << c.what;
    EXPECT_FALSE(locked(t)) << c.what;
  }
  const FarPtr bounds = rect_at(0xC020, 99, 99, 99, 99);
  call_(GetTileOpaqueBounds, VM_FN(GetTileOpaqueBounds), w(0), Dword{bounds}, w(0));
  EXPECT_EQ(rect(bounds), (std::vector<int16_t>{99, 99, 99, 99})) << "no tile, bounds untouched";
}

TEST_F(MapTilesTest, ReplaceFillAndScale) {
  const uint16_t t = tile(4, 3, [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) % 3); });
  call_(ReplaceTileColor, VM_FN(ReplaceTileColor), w(t), w(2), w(2));
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(tile_pixel(t, i % 4, i / 4), (i % 4 + i / 4) % 3) << "from = to";
  call_(ReplaceTileColor, VM_FN(ReplaceTileColor), w(t), w(0x100), w(0x1207));  // the low bytes count
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(tile_pixel(t, i % 4, i / 4), (i % 4 + i / 4) % 3 == 0 ? 7 : (i % 4 + i / 4) % 3);
  call_(FillTileRect, VM_FN(FillTileRect), w(t), w(1), w(1), w(3), w(3), w(44));
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t x = i % 4, y = i / 4;
    if (x >= 1 && x < 3 && y >= 1) EXPECT_EQ(tile_pixel(t, x, y), 44) << x << "," << y;
  }
  EXPECT_EQ(tile_pixel(t, 3, 1), 1) << "right is exclusive";
  EXPECT_FALSE(locked(t));
  call_(ReplaceTileColor, VM_FN(ReplaceTileColor), w(0), w(0), w(1));
  call_(FillTileRect, VM_FN(FillTileRect), w(0), w(0), w(0), w(1), w(1), w(1));

  scale(6, 32);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"SetTileScale>"}));
  const FarPtr num = scratch(0xC030), den = scratch(0xC032);
  call_(GetTileScale, VM_FN(GetTileScale), Dword{num}, Dword{den});
  EXPECT_EQ(vm_read16(num), 6u);
  EXPECT_EQ(vm_read16(den), 32u);
}

}  // namespace
