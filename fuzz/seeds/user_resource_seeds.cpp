// Writes seed files for fuzz_user_resources with the test writers: NE files holding cursor and
// icon groups with their pictures (1, 4 and 8 bits, a group without the 32 x 32 16-colour entry)
// and accelerator tables. Run by fuzz/seeds/make-corpus; not part of the build.
#include <string>
#include <vector>

#include "fuzz/seeds/seed_file.h"
#include "support/ne_user_resources.h"
#include "support/ne_writer.h"

namespace {

NePicture picture(int32_t width, int32_t height, uint16_t bits) {
  NePicture p;
  p.width = width;
  p.height = height;
  p.bits = bits;
  for (uint32_t i = 0; i < (1u << bits); ++i) p.palette.push_back(0x00102030u * i & 0x00FFFFFFu);
  for (int32_t i = 0; i < width * height; ++i) {
    p.pixels.push_back(static_cast<uint8_t>(i * 7));
    p.mask.push_back(static_cast<uint8_t>(i % 3 == 0));
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string out = argv[1];
  NeWriter icons;
  ne_add_icon(icons, 1, 10, {picture(16, 16, 4), picture(32, 32, 4)});
  ne_add_icon(icons, 2, 20, {picture(32, 32, 8)});
  ne_add_icon(icons, 3, 30, {picture(32, 32, 1)});
  write_seed(out + "/icons.exe", icons.build());
  NeWriter cursors;
  ne_add_cursor(cursors, 1, 10, 3, 4, picture(32, 32, 1));
  ne_add_cursor(cursors, 2, 11, 0, 0, picture(16, 16, 1));
  write_seed(out + "/cursors.exe", cursors.build());
  NeWriter accelerators;
  accelerators.add_resource(NeWriterId::of(9), NeWriterId::of(1),
                            ne_accelerators({{0x09, 0x70, 100}, {0x00, 'a', 101}, {0x11, 'X', 102}}));
  accelerators.add_resource(NeWriterId::of(9), NeWriterId::of(2), ne_accelerators({{0x01, 0x71, 1}}, false));
  ne_add_cursor(accelerators, 1, 10, 1, 1, picture(8, 8, 1));
  ne_add_icon(accelerators, 1, 20, {picture(8, 8, 4)});
  write_seed(out + "/mixed.exe", accelerators.build());
  return 0;
}
