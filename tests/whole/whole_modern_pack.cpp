// Writes the Modern pack of the whole program's Modern runs into the folder given: a manifest with a name, a
// terrain sheet, one picture, the unit sheet pictures of the 28 unit types and the ring the active unit stands on
// ("style/ring"), made by the tests' pack writer, so that the program loads a pack and the compositor draws over
// the windows style (tests/whole/whole_modern.sh; scripts/synthetic-edition's Modern pack). With "looks" the pack
// holds the terrain sheet and replaces the sprite sheet the game cuts its units and edges from, the game's font by a
// grid atlas and the game's arrow cursor (its resource 129, the one it shows over the map)
// (tests/whole/whole_modern_pack.sh). With "startup" the pack holds a startup section of the pack writer in
// block letters, so that the Modern startup's own screens stand in for the game's (tests/whole/whole_modern_startup.sh).
// With "chrome" the pack holds the style roles and the two style atlases the chrome's painters draw with, and the
// pictures and materials of the painters' assets, but no startup screens' art: the game's own set-up and dialogs
// show, with the chrome over its menu bar, captions, radio buttons and Status window
// (tests/whole/whole_modern_chrome.sh).
//   whole_modern_pack.exe <folder> [looks | startup | chrome]
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "support/modern_pack_writer.h"

namespace {

// The sprite sheet's stand-in: diagonal bands of two colours four pixels wide, so that a sprite drawn from it
// shows the bands at the sheet's scale wherever the game drew the sprite's pixels.
std::vector<uint8_t> looks_sheet() {
  constexpr int32_t kSide = 512;
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      pixels[static_cast<size_t>(y) * kSide + x] = ((x + y) / 4) % 2 == 0 ? 0xFFE0C020u : 0xFF8020A0u;
  return modern_pack_png(kSide, kSide, pixels);
}

// The font's grid atlas: 16 x 16 cells of 16 pixels, character c at column c % 16 and row c / 16, each drawn as
// an orange frame with a bar whose height tells the character's row in the grid, so that text shows as boxes.
std::vector<uint8_t> looks_font() {
  constexpr int32_t kCell = 16, kSide = 16 * kCell;
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide, 0);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const int32_t cx = x % kCell, cy = y % kCell, row = y / kCell;
      const bool frame = cx == 1 || cx == kCell - 2 || cy == 1 || cy == kCell - 2;
      const bool bar = cx >= 4 && cx <= 5 && cy >= kCell - 2 - row && cy < kCell - 2;
      const bool inside = cx >= 1 && cx <= kCell - 2 && cy >= 1 && cy <= kCell - 2;
      if (inside && (frame || bar)) pixels[static_cast<size_t>(y) * kSide + x] = 0xFFFF8000u;
    }
  return modern_pack_png(kSide, kSide, pixels);
}

// The arrow: 32 x 32, a green triangle with a black edge from the hot spot at the top left.
std::vector<uint8_t> looks_arrow() {
  constexpr int32_t kSide = 32;
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide, 0);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x <= y / 2 + 1; ++x)
      pixels[static_cast<size_t>(y) * kSide + x] = x == 0 || x == y / 2 + 1 || y == 23 ? 0xFF000000u : 0xFF20C040u;
  return modern_pack_png(kSide, kSide, pixels);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool looks = argc == 3 && std::wcscmp(argv[2], L"looks") == 0;
  const bool startup = argc == 3 && std::wcscmp(argv[2], L"startup") == 0;
  const bool chrome = argc == 3 && std::wcscmp(argv[2], L"chrome") == 0;
  if (argc != 2 && !looks && !startup && !chrome) {
    std::printf("usage: whole_modern_pack <folder> [looks | startup | chrome]\n");
    return 2;
  }
  // The terrain sheet: 16 x 16 cells of 32 pixels, the map's own square size, each of a colour of its column and
  // row with a darker diagonal, so that every square the compositor draws from it shows which cell it took.
  constexpr int32_t kCell = 32, kCells = 16, kSide = kCell * kCells;
  std::vector<uint32_t> sheet(static_cast<size_t>(kSide) * kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      const uint32_t col = static_cast<uint32_t>(x / kCell), row = static_cast<uint32_t>(y / kCell);
      const bool line = (x % kCell) == (y % kCell);
      const uint32_t shade = line ? 2u : 1u;
      sheet[static_cast<size_t>(y) * kSide + x] =
          0xFF000000u | ((0x30u + 12u * col) / shade) << 16 | ((0x40u + 10u * row) / shade) << 8 | 0x60u / shade;
    }
  }
  ModernPackWriter pack;
  if (looks) {
    pack.set_manifest(R"({"name":"whole looks","version":1,"terrain":{"sheet":"terrain.png","cell":32},)"
                      R"("assets":[{"pic":200,"file":"art/sprites.png"}],)"
                      R"("glyphs":[{"face":"*","atlas":"fonts/grid.png"}],)"
                      R"("cursors":[{"cursor":"qor.exe/GROUP_CURSOR/129","file":"cursors/arrow.png","hotspot":[0,0]}]})")
        .add("art/sprites.png", looks_sheet())
        .add("fonts/grid.png", looks_font())
        .add("cursors/arrow.png", looks_arrow());
  } else if (startup) {
    pack.add_startup(modern_pack_startup_letters(),
                     R"("name":"whole startup","version":1,"terrain":{"sheet":"terrain.png","cell":32})");
  } else if (chrome) {
    pack.add_startup(modern_pack_paint_style(),
                     R"("name":"whole chrome","version":1,"terrain":{"sheet":"terrain.png","cell":32})");
    modern_pack_paint_assets(pack);
  } else {
    // The map's units from the pack's unit sheet pictures, the active one on the pack's ring.
    pack.add_png("art/one.png", 16, 16, 0xFF3060A0u);
    const std::string units = modern_pack_unit_assets(pack);
    ModernPackStartup ring;
    ring.images.push_back(modern_pack_ring_image());
    pack.add_startup(ring, R"("name":"whole","version":1,"terrain":{"sheet":"terrain.png","cell":32},)"
                           R"("assets":[{"pic":1,"file":"art/one.png"},)" +
                               units + "]");
  }
  pack.add("terrain.png", modern_pack_png(kSide, kSide, sheet));
  std::error_code ignored;
  std::filesystem::remove_all(argv[1], ignored);
  pack.write_folder(argv[1]);
  std::printf("pack written\n");
  return 0;
}
