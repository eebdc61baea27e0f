// Writes seed files for fuzz_dos_exe, fuzz_dos_pic and fuzz_dos_text with the DOS edition's test
// writers. Programs: a small EXEPACK program with its 23 overlays, the same load module unpacked
// with a relocation table, and the synthetic edition's load module packed with the code left out
// (its far tables and DGROUP, so the 104 table descriptors have something to check) with the
// overlays. Pictures: 256- and 16-colour PICs at each largest code width, a palette file and two
// PC-98 pictures. Texts: FONTS.QR with a proportional and a fixed font, keyed texts (indexed,
// CR LF; unindexed, LF) and line texts. SPC sheets for fuzz_dos_spc: one frame, several sizes
// with empty rows, a frame wider than its groups and a padded sheet. Run by fuzz/seeds/make-corpus;
// not part of the build.
#include <string>
#include <vector>

#include "formats/dos/dosfmt_descriptor.h"
#include "formats/dos/dosfmt_exe.h"
#include "formats/dos/dosfmt_pc98.h"
#include "fuzz/seeds/seed_file.h"
#include "support/dos_edition.h"

namespace {

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Stretches of zeros and of varied bytes, so the packer both fills and copies.
Bytes small_module() {
  Bytes m(1200, 0);
  for (uint32_t i = 0; i < m.size(); ++i) {
    if ((i / 100) % 2) m[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  return m;
}

// The 23 overlays, small, with zero padding between two of them as the edition has.
Bytes overlays() {
  Bytes out;
  for (uint16_t i = 1; i <= kDosOverlayCount; ++i) {
    const auto at = static_cast<uint32_t>(out.size());
    dos_mz_put(out, at, 40, 2, 0, 0x1C, 0, 0, i);
    out.resize(at + 40);
    for (uint32_t k = 32; k < 40; ++k) out[at + k] = static_cast<uint8_t>(k * 3 + i);
    if (i == 5) out.resize(out.size() + 3, 0);
  }
  return out;
}

void programs(const std::string& out) {
  const Bytes module = small_module();
  const std::vector<DosRelocation> relocs = {{0x0010, 0}, {0x0120, 0}, {0x0400, 0}};
  Bytes with_overlays = dos_exepack_program(module, relocs);
  append(with_overlays, overlays());
  write_seed(out + "/packed_overlays.exe", with_overlays);
  write_seed(out + "/unpacked.exe", dos_unpacked_program(module, relocs));

  const DosEdition& edition = dos_edition();
  Bytes tables = edition.module;
  std::fill(tables.begin(), tables.begin() + kDosFarDataStart, 0);
  std::vector<DosRelocation> kept;
  for (const DosRelocation& r : edition.relocations) {
    if (r.segment * 16u + r.offset >= kDosFarDataStart) kept.push_back(r);
  }
  Bytes with_tables = dos_exepack_program(tables, kept);
  append(with_tables, overlays());
  write_seed(out + "/packed_tables.exe", with_tables);
}

Bytes pixels(uint32_t n, uint32_t colours) {
  Bytes p(n);
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(((i % 40) / 6 + i / 40) % colours);
  return p;
}

void pictures(const std::string& out) {
  PicSpec full;
  full.width = 40;
  full.height = 12;
  full.pixels = pixels(40 * 12, 256);
  full.palette_first = 0;
  full.palette_last = 15;
  for (uint32_t i = 0; i < 48; ++i) full.palette.push_back(static_cast<uint8_t>(i % 64));
  write_seed(out + "/pic_256.pic", dos_pic_build(full));
  PicSpec narrow = full;
  narrow.largest_width = 9;
  narrow.palette_first = narrow.palette_last = -1;
  narrow.palette.clear();
  narrow.extra_chunks = {dos_pic_chunk("C0", {1, 2, 3})};
  write_seed(out + "/pic_width_9.pic", dos_pic_build(narrow));
  PicSpec ega;
  ega.width = 30;
  ega.height = 10;
  ega.sixteen = true;
  ega.pixels = pixels(30 * 10, 16);
  ega.largest_width = 10;
  for (uint8_t i = 0; i < 16; ++i) ega.ega_map.push_back(static_cast<uint8_t>(15 - i));
  write_seed(out + "/pic_16_ega.pic", dos_pic_build(ega));
  write_seed(out + "/palette.pal", dos_pal_build(3));
  Bytes palette(48);
  for (uint32_t i = 0; i < 48; ++i) palette[i] = static_cast<uint8_t>(i % 16);
  write_seed(out + "/pc98_blank.pic", pc98_pic_build(Bytes(kPc98Pixels, 0), palette));
  write_seed(out + "/pc98_bands.pic", pc98_pic_build(pc98_pattern(1), palette));
}

void texts(const std::string& out) {
  // A proportional font narrowed by its spacing, and a fixed one two bytes a row; bitmaps are the
  // writer's pattern.
  FontSpec proportional;
  proportional.first = 'A';
  proportional.last = 'E';
  proportional.widths = {5, 0, 9, 3, 8};
  proportional.spacing = 0xFF;
  proportional.rows_a = 3;
  FontSpec fixed;
  fixed.first = '0';
  fixed.last = '9';
  fixed.bytes_per_row = 2;
  fixed.fixed_width = 12;
  fixed.spacing = 2;
  fixed.rows_a = 2;
  fixed.rows_b = 0;
  write_seed(out + "/fonts.qr", dos_fonts_build({proportional, fixed}));

  const std::vector<TopicSpec> topics = {
      {"*CITY", {"A city grows.", "It needs food."}}, {"*UNIT", {"Units move."}}, {"*MAP", {"The map."}}};
  write_seed(out + "/keyed_indexed.txt", dos_keyed_build(topics));
  KeyedOptions lf;
  lf.crlf = false;
  lf.unindexed = true;
  write_seed(out + "/keyed_unindexed_lf.txt", dos_keyed_build(topics, lf));
  write_seed(out + "/lines_crlf.txt", dos_lines_build({"First line", "  Second, indented", "", "Third"}, true));
  write_seed(out + "/lines_lf_sub.txt", dos_lines_build({"a", "b"}, false, 16));
}

}  // namespace

// The fuzz target's first 8 bytes place the draws (x, y, clip width, clip height); the sheet follows.
void sheets(const std::string& out) {
  const Bytes place = {0xF8, 0xFF, 0x02, 0x00, 0x30, 0x00, 0x20, 0x00};
  auto seed = [&](const char* name, const Bytes& sheet) {
    Bytes file = place;
    append(file, sheet);
    write_seed(out + "/" + name, file);
  };
  seed("one.spc", pc98_spc_build({SpcFrameSpec{16, 16, 5, {}}}));
  SpcFrameSpec holes{24, 6, 0, Bytes(24 * 6, 0)};
  for (uint32_t i = 0; i < holes.pixels.size(); ++i) holes.pixels[i] = (i / 24) % 2 ? 0 : static_cast<uint8_t>(i % 16);
  seed("rows.spc", pc98_spc_build({holes, SpcFrameSpec{8, 1, 15, {}}, SpcFrameSpec{40, 3, 9, {}}}));
  seed("padded.spc", pc98_spc_build({SpcFrameSpec{12, 4, 3, {}}, SpcFrameSpec{3, 2, 1, {}}}, 400));
}

int main(int argc, char** argv) {
  if (argc < 5) return 1;
  programs(argv[1]);
  pictures(argv[2]);
  texts(argv[3]);
  sheets(argv[4]);
  return 0;
}
