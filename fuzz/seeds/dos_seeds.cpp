// Writes seed files for fuzz_dos_exe, fuzz_dos_pic and fuzz_dos_text with the DOS edition's test
// writers. Programs: a small EXEPACK program with its 23 overlays, the same load module unpacked
// with a relocation table, and the synthetic edition's load module packed with the code left out
// (its far tables and DGROUP, so the 104 table descriptors have something to check), with overlays. Pictures:
// 256- and 16-colour PICs at each largest code width, a palette file and two PC-98 pictures.
// Texts: FONTS.QR with a proportional and a fixed font, keyed texts (indexed, CR LF; unindexed,
// LF) and line texts. Run by fuzz/seeds/make-corpus; not part of the build.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/dos/dos_descriptor.h"
#include "formats/dos/dos_exe.h"
#include "formats/dos/dos_pc98.h"
#include "host/host_bytes.h"
#include "support/dos_edition.h"

namespace {

void write(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void append16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Stretches of zeros and of varied bytes, so the packer both fills and copies.
Bytes small_module() {
  Bytes m(1200, 0);
  for (uint32_t i = 0; i < m.size(); ++i) {
    if ((i / 100) % 2) m[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  return m;
}

// An EXEPACK program as QOR.EXE is laid out: the packed module to a paragraph, the 16-byte
// EXEPACK header, the unpacking stub's place, then the relocations in 16 sections by segment.
Bytes packed_program(const Bytes& module, const std::vector<DosRelocation>& relocs) {
  Bytes packed = dos_exepack_pack(module);
  packed.resize((packed.size() + 15) / 16 * 16, 0xFF);
  const auto p = static_cast<uint32_t>(packed.size());
  Bytes tail(16, 0);
  store_le16(tail.data() + 0, 0x0010);  // real IP
  store_le16(tail.data() + 8, 0x0800);  // real SP
  store_le16(tail.data() + 12, static_cast<uint32_t>((module.size() + 15) / 16));
  tail[14] = 'R';
  tail[15] = 'B';
  tail.resize(293, 0xCC);
  for (uint32_t j = 0; j < 16; ++j) {
    std::vector<uint16_t> offsets;
    for (const DosRelocation& r : relocs) {
      if (r.segment == j * 0x1000) offsets.push_back(r.offset);
    }
    append16(tail, static_cast<uint32_t>(offsets.size()));
    for (uint16_t o : offsets) append16(tail, o);
  }
  store_le16(tail.data() + 6, static_cast<uint32_t>(tail.size()));
  Bytes file(32, 0);
  dos_mz_put(file, 0, 32 + p + static_cast<uint32_t>(tail.size()), 2, 0, 0x1C, static_cast<uint16_t>(p / 16), 16, 0);
  append(file, packed);
  append(file, tail);
  return file;
}

Bytes unpacked_program(const Bytes& module, const std::vector<DosRelocation>& relocs) {
  const uint32_t header = 28 + 4 * static_cast<uint32_t>(relocs.size());
  const uint32_t paragraphs = (header + 15) / 16;
  Bytes file(paragraphs * 16, 0);
  dos_mz_put(file, 0, paragraphs * 16 + static_cast<uint32_t>(module.size()), paragraphs,
             static_cast<uint16_t>(relocs.size()), 0x1C, 0, 0x10, 0);
  for (size_t i = 0; i < relocs.size(); ++i) {
    store_le16(file.data() + 28 + 4 * i, relocs[i].offset);
    store_le16(file.data() + 30 + 4 * i, relocs[i].segment);
  }
  append(file, module);
  return file;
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
  Bytes with_overlays = packed_program(module, relocs);
  append(with_overlays, overlays());
  write(out + "/packed_overlays.exe", with_overlays);
  write(out + "/unpacked.exe", unpacked_program(module, relocs));

  const DosEdition& edition = dos_edition();
  Bytes tables = edition.module;
  std::fill(tables.begin(), tables.begin() + kDosFarDataStart, 0);
  std::vector<DosRelocation> kept;
  for (const DosRelocation& r : edition.relocations) {
    if (r.segment * 16u + r.offset >= kDosFarDataStart) kept.push_back(r);
  }
  Bytes with_tables = packed_program(tables, kept);
  append(with_tables, overlays());
  write(out + "/packed_tables.exe", with_tables);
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
  write(out + "/pic_256.pic", dos_pic_build(full));
  PicSpec narrow = full;
  narrow.largest_width = 9;
  narrow.palette_first = narrow.palette_last = -1;
  narrow.palette.clear();
  narrow.extra_chunks = {dos_pic_chunk("C0", {1, 2, 3})};
  write(out + "/pic_width_9.pic", dos_pic_build(narrow));
  PicSpec ega;
  ega.width = 30;
  ega.height = 10;
  ega.sixteen = true;
  ega.pixels = pixels(30 * 10, 16);
  ega.largest_width = 10;
  for (uint8_t i = 0; i < 16; ++i) ega.ega_map.push_back(static_cast<uint8_t>(15 - i));
  write(out + "/pic_16_ega.pic", dos_pic_build(ega));
  write(out + "/palette.pal", dos_pal_build(3));
  Bytes palette(48);
  for (uint32_t i = 0; i < 48; ++i) palette[i] = static_cast<uint8_t>(i % 16);
  write(out + "/pc98_blank.pic", pc98_pic_build(Bytes(kPc98Pixels, 0), palette));
  write(out + "/pc98_bands.pic", pc98_pic_build(pc98_pattern(1), palette));
}

void texts(const std::string& out) {
  FontSpec proportional;
  proportional.first = 'A';
  proportional.last = 'C';
  proportional.widths = {5, 0, 9};
  proportional.spacing = 0xFF;
  proportional.rows_a = 2;
  proportional.rows_b = 1;
  proportional.bitmap = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33};
  FontSpec fixed;
  fixed.first = 'A';
  fixed.last = 'B';
  fixed.bytes_per_row = 2;
  fixed.fixed_width = 12;
  fixed.spacing = 2;
  fixed.rows_a = 1;
  fixed.rows_b = 0;
  fixed.bitmap = {0xAB, 0xCD, 0xEF, 0x01};
  write(out + "/fonts.qr", dos_fonts_build({proportional, fixed}));

  const std::vector<TopicSpec> topics = {
      {"*CITY", {"A city grows.", "It needs food."}}, {"*UNIT", {"Units move."}}, {"*MAP", {"The map."}}};
  write(out + "/keyed_indexed.txt", dos_keyed_build(topics));
  KeyedOptions lf;
  lf.crlf = false;
  lf.unindexed = true;
  write(out + "/keyed_unindexed_lf.txt", dos_keyed_build(topics, lf));
  write(out + "/lines_crlf.txt", dos_lines_build({"First line", "  Second, indented", "", "Third"}, true));
  write(out + "/lines_lf_sub.txt", dos_lines_build({"a", "b"}, false, 16));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  programs(argv[1]);
  pictures(argv[2]);
  texts(argv[3]);
  return 0;
}
