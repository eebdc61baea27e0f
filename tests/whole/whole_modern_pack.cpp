// Writes the Modern pack of the whole program's Modern run (tests/whole/whole_modern.sh) into the folder
// given: a manifest with a name and one picture, made by the tests' pack writer, so that the program loads
// a pack and the compositor draws over the windows style.
//   whole_modern_pack.exe <folder>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/modern_pack_writer.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: whole_modern_pack <folder>\n");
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
  pack.set_manifest(R"({"name":"whole","version":1,"terrain":{"sheet":"terrain.png","cell":32},)"
                    R"("assets":[{"pic":1,"file":"art/one.png"}]})")
      .add("terrain.png", modern_pack_png(kSide, kSide, sheet))
      .add_png("art/one.png", 16, 16, 0xFF3060A0u);
  std::error_code ignored;
  std::filesystem::remove_all(argv[1], ignored);
  pack.write_folder(argv[1]);
  std::printf("pack written\n");
  return 0;
}
