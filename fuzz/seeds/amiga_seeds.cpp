// Writes seed files for fuzz_amiga with the test writers: RNC files of the test packer (one
// chunk, many chunks with reused tables, literal runs only), hunk executables (code, chip data,
// BSS, relocations, symbols, a debug block) and one found after other bytes, packed and ILBM
// pictures (plain and RNC-packed), an Atari ST 5-plane picture, and a disk font. Each seed starts
// with the byte that chooses its reader. Run by fuzz/seeds/make-corpus; not part of the build.
#include <string>
#include <vector>

#include "formats/amiga_rsc.h"
#include "fuzz/seeds/seed_file.h"
#include "support/amiga_writer.h"
#include "support/rnc_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum Mode : uint8_t { kRnc, kHunks, kOneHunkEnd, kPicture, kStPicture, kFont };

Bytes text() {
  std::string s;
  for (int i = 0; i < 12; ++i) s += "a line of packed text, line " + std::to_string(i) + ", said twice and twice\n";
  return Bytes(s.begin(), s.end());
}

HunkWriterHunk code_hunk(uint32_t bytes, uint8_t fill) {
  HunkWriterHunk h;
  h.data.assign(bytes, fill);
  for (uint32_t i = 0; i < bytes; i += 3) h.data[i] = static_cast<uint8_t>(i);
  return h;
}

Bytes pixels(uint32_t n, uint32_t colours) {
  Bytes p(n);
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((i / 5 + i % 3) % colours);
  return p;
}

IlbmWriter ilbm(uint16_t width, uint16_t height, uint8_t planes) {
  IlbmWriter w;
  w.width = width;
  w.height = height;
  w.planes = planes;
  for (uint32_t i = 0; i < (1u << planes); ++i) {
    w.cmap.insert(w.cmap.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 31)});
  }
  w.pixels = pixels(uint32_t{width} * height, 1u << planes);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string out = argv[1];
  const Bytes t = text();
  write_seed(out + "/rnc_one_chunk.bin", kRnc, rnc_pack(t));
  write_seed(out + "/rnc_chunks.bin", kRnc, rnc_pack(t, {.chunk_bytes = 160, .reuse_tables = true}));
  write_seed(out + "/rnc_literals.bin", kRnc, rnc_pack(Bytes(t.begin(), t.begin() + 200), {.matches = false}));
  write_seed(out + "/not_packed.bin", kRnc, Bytes(t.begin(), t.begin() + 40));

  HunkWriterFile file;
  HunkWriterHunk bss;
  bss.type = kHunkBss;
  bss.bss_longs = 10;
  file.hunks = {code_hunk(16, 0xC0), code_hunk(8, 0xDA), bss};
  file.hunks[1].type = kHunkData | 0x40000000;  // chip memory
  file.hunks[0].blocks = hunk_reloc32({{1, {0, 4}}, {2, {8}}});
  const auto symbols = hunk_symbols({"start"});
  file.hunks[0].blocks.insert(file.hunks[0].blocks.end(), symbols.begin(), symbols.end());
  file.hunks[1].blocks = hunk_debug(2);
  write_seed(out + "/hunks.bin", kHunks, hunk_writer_build(file));

  HunkWriterFile one;
  one.hunks = {code_hunk(40, 0x4E)};
  one.hunks[0].blocks = hunk_symbols({"start", "a_longer_name"});
  const auto relocs = hunk_reloc32({{0, {0, 8}}});
  one.hunks[0].blocks.insert(one.hunks[0].blocks.end(), relocs.begin(), relocs.end());
  Bytes around = {1, 2, 3};
  const Bytes exe = hunk_writer_build(one);
  around.insert(around.end(), exe.begin(), exe.end());
  around.insert(around.end(), 10, 0xEE);
  write_seed(out + "/hunk_end_at_3.bin", kOneHunkEnd, around);

  const Bytes packed = packed_picture(24, 10, {0x000, 0xF00, 0x0F0, 0x00F, 0xFFF}, packed_runs(pixels(240, 5)));
  write_seed(out + "/packed_picture.bin", kPicture, packed);
  write_seed(out + "/packed_picture_rnc.bin", kPicture, rnc_pack(packed));
  IlbmWriter masked = ilbm(21, 5, 3);
  masked.masking = 1;
  masked.mask = pixels(21 * 5, 2);
  masked.camg = 0x8000;
  write_seed(out + "/ilbm_masked.bin", kPicture, ilbm_build(masked));
  IlbmWriter raw = ilbm(16, 4, 5);
  raw.compression = 0;
  raw.masking = 2;
  raw.transparent = 3;
  write_seed(out + "/ilbm_raw_transparent.bin", kPicture, ilbm_build(raw));
  const IlbmWriter st = ilbm(32, 6, 5);
  write_seed(out + "/st_picture.bin", kStPicture,
        iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(st)), iff_chunk("BODY", ilbm_body(st))}));

  FontWriter font;
  font.y_size = 5;
  font.baseline = 4;
  font.x_size = 5;
  font.lo_char = 'A';
  font.glyphs = {{".##.", "#..#", "####", "#..#", "#..#"},
                 {"###.", "#..#", "###.", "#..#", "###."},
                 {"#", "#", "#", "#", "#"}};
  font.spacing = {5, 5, 2};
  font.kerning = {0, 0, 1};
  write_seed(out + "/font.bin", kFont, font_writer_build(font).bytes);
  FontWriter fixed = font;
  fixed.spacing.clear();
  fixed.kerning.clear();
  fixed.symbols = false;
  write_seed(out + "/font_fixed_rnc.bin", kFont, rnc_pack(font_writer_build(fixed).bytes));
  return 0;
}
