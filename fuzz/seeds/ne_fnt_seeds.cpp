// Writes seed files for fuzz_ne and fuzz_fon with the test writers: small NE programs (code and
// data segments with relocations, entry bundles, resources named by number and by string) and
// FNT images and FON files of both versions. Run by fuzz/seeds/make-corpus; not part of the build.
#include <string>
#include <vector>

#include "fuzz/seeds/seed_file.h"
#include "support/fnt_writer.h"
#include "support/ne_writer.h"

namespace {

std::vector<uint8_t> program(bool with_resources, uint16_t shift) {
  NeWriter w;
  w.alignment_shift = shift;
  w.module_refs = {"KERNEL", "GDI", "USER"};
  NeWriterSegment code;
  code.data.assign(96, 0x90);
  code.relocs.push_back(NeWriterReloc{3, 0, 0x10, 2, 0x20, {}});
  code.relocs.push_back(NeWriterReloc{3, 1, 0x18, 1, 5, {}});
  code.relocs.push_back(NeWriterReloc{3, 0, 0xFFFF, 0xFF, 1, {0x30, 0x40}});
  w.add_segment(code);
  NeWriterSegment data;
  data.data.assign(48, 0);
  data.flags = 1;
  data.alloc_size = 0x400;
  w.auto_data_segment = w.add_segment(data);
  w.initial_cs = 1;
  w.initial_ss = 2;
  w.initial_sp = 0x400;
  w.bundles.push_back(NeWriterBundle{0xFF, 0, {NeWriterEntry{1, 1, 0}, NeWriterEntry{1, 1, 0x20}}});
  w.bundles.push_back(NeWriterBundle{0, 2, {}});
  w.bundles.push_back(NeWriterBundle{1, 0, {NeWriterEntry{1, 0, 0x40}}});
  if (with_resources) {
    w.add_resource(NeWriterId::of(2), NeWriterId::of(1), std::vector<uint8_t>(40, 0x11));
    w.add_resource(NeWriterId::of(6), NeWriterId::of("STRINGS"), {3, 'a', 'b', 'c'});
    w.add_resource(NeWriterId::of("PICS"), NeWriterId::of(7), std::vector<uint8_t>(17, 0x22));
  }
  return w.build();
}

FntDesc font(uint16_t version, int16_t height) {
  FntDesc d;
  d.version = version;
  d.pixel_height = height;
  d.ascent = static_cast<int16_t>(height - 2);
  d.first = 30;
  d.last = 140;
  d.glyphs.push_back({'A', FntGlyph{5, {"..#..", ".#.#.", "#...#", "#####", "#...#"}}});
  d.glyphs.push_back({'i', FntGlyph{2, {"#.", "..", "#.", "#."}}});
  d.glyphs.push_back({'W', FntGlyph{11, {"#.........#", "#....#....#", ".#.#...#.#."}}});
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string ne = argv[1], fon = argv[2];
  write_seed(ne + "/program.exe", program(false, 4));
  write_seed(ne + "/program_resources.exe", program(true, 4));
  write_seed(ne + "/program_sectors_512.exe", program(true, 9));
  const std::vector<uint8_t> v2 = fnt_build(font(0x0200, 8)), v3 = fnt_build(font(0x0300, 12));
  write_seed(fon + "/v2.fnt", v2);
  write_seed(fon + "/v3.fnt", v3);
  write_seed(fon + "/two_fonts.fon", fon_build({v2, v3}));
  write_seed(fon + "/ids_shift_9.fon", fon_build({v3, v2}, {7, 300}, 9));
  write_seed(ne + "/two_fonts.fon", fon_build({v2, v3}));
  return 0;
}
