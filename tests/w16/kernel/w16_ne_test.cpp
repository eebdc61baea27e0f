// The NE reader's parse: headers, segment table, entries and resources of files built by the
// NE writer, the result codes for damaged files, and the font files of the Wine package.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/ne_writer.h"
#include "w16/kernel/w16_ne.h"
#include "support/test_files.h"

namespace {

constexpr uint16_t kRtFont = 8;
constexpr uint16_t kRtFontDir = 7;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtMenu = 4;

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A small program: a code segment, a data segment with a relocation, an empty data
// segment, module references, mixed entry bundles and resources by number and by name.
NeWriter sample_writer() {
  NeWriter w;
  w.module_name = "QOR";
  w.module_refs = {"KERNEL", "USER", "GDI"};
  w.auto_data_segment = 2;
  w.heap_size = 0x1000;
  w.stack_size = 0x2000;
  w.initial_cs = 1;
  w.initial_ip = 0x0010;
  w.initial_ss = 2;
  w.add_segment(NeWriterSegment{std::vector<uint8_t>(100, 0x90), 0x0000, 0, {}});
  NeWriterSegment data{std::vector<uint8_t>(64, 0), 0x0001, 0x300, {}};
  NeWriterReloc far_ptr;
  far_ptr.target1 = 1;
  far_ptr.target2 = 0x0010;
  far_ptr.chain = {8, 20};
  data.relocs.push_back(far_ptr);
  w.add_segment(data);
  w.add_segment(NeWriterSegment{{}, 0x0001, 0x40, {}});
  w.bundles = {NeWriterBundle{0, 2, {}},
               NeWriterBundle{1, 0, {{1, 0, 0x0010}, {1, 0, 0x0020}}},
               NeWriterBundle{0xFF, 0, {{3, 1, 0x0030}}}};
  w.add_resource(NeWriterId::of(kRtMenu), NeWriterId::of(1), bytes_of("menu one"));
  w.add_resource(NeWriterId::of(kRtDialog), NeWriterId::of("ABOUTBOX"), bytes_of("about"));
  w.add_resource(NeWriterId::of(kRtMenu), NeWriterId::of(2), bytes_of("menu two, longer"));
  w.add_resource(NeWriterId::of("CUSTOMTYPENAMEISLONG"), NeWriterId::of(7), bytes_of("x"));
  w.add_resource(NeWriterId::of(kRtMenu), NeWriterId::of(1), bytes_of("shadowed"));
  return w;
}

std::unique_ptr<NeModule> load(const std::vector<uint8_t>& image, int32_t* result) {
  auto m = std::make_unique<NeModule>();
  *result = ne_load(m.get(), image.data(), static_cast<uint32_t>(image.size()));
  return m;
}

std::string resource_text(const NeModule& m, const NeResource* r, size_t n) {
  const uint8_t* p = ne_resource_data(&m, r);
  return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string("<outside>");
}

std::vector<uint8_t> ne_read_file(const std::filesystem::path& path) { return read_file_bytes(path); }

}  // namespace

TEST(NeReader, ParsesHeaderSegmentsAndModuleNames) {
  NeWriterLayout layout;
  std::vector<uint8_t> image = sample_writer().build(&layout);
  int32_t rc;
  auto m = load(image, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(m->image, image.data());
  EXPECT_EQ(m->ne_offset, 0x40);
  EXPECT_EQ(m->segment_count, 3);
  EXPECT_EQ(m->auto_data_segment, 2);
  EXPECT_EQ(m->heap_size, 0x1000);
  EXPECT_EQ(m->stack_size, 0x2000);
  EXPECT_EQ(m->initial_cs, 1);
  EXPECT_EQ(m->initial_ip, 0x10);
  EXPECT_EQ(m->alignment_shift, 4);
  EXPECT_EQ(m->nonresident_names_offset, layout.nonresident_names);

  const NeSegment& code = m->segments[0];
  EXPECT_EQ(code.number, 1);
  EXPECT_EQ(code.selector, 0x1000);
  EXPECT_EQ(code.file_offset, layout.segment_offsets[0]);
  EXPECT_EQ(code.file_length, 100u);
  EXPECT_EQ(code.alloc_size, 100u);
  EXPECT_EQ(code.reloc_offset, 0u);

  const NeSegment& data = m->segments[1];
  EXPECT_EQ(data.selector, 0x1008);
  EXPECT_EQ(data.flags, 0x0101);
  EXPECT_EQ(data.file_length, 64u);
  EXPECT_EQ(data.alloc_size, 0x300u);
  EXPECT_EQ(data.reloc_offset, layout.reloc_tables[1]);
  EXPECT_EQ(data.reloc_offset, data.file_offset + 64);
  EXPECT_EQ(data.reloc_count, 1);

  const NeSegment& empty = m->segments[2];  // no bytes in the file, full allocation
  EXPECT_EQ(empty.selector, 0x1010);
  EXPECT_EQ(empty.file_offset, 0u);
  EXPECT_EQ(empty.file_length, 0u);
  EXPECT_EQ(empty.alloc_size, 0x40u);

  EXPECT_STREQ(m->module_refs[0], "KERNEL");
  EXPECT_STREQ(m->module_refs[1], "USER");
  EXPECT_STREQ(m->module_refs[2], "GDI");
  EXPECT_STREQ(m->module_refs[3], "");
  EXPECT_STREQ(m->module_refs[kNeMaxModuleRefs], "QOR");
}

TEST(NeReader, SegmentLengthAndShiftRules) {
  NeWriter w;
  w.alignment_shift = 0;  // read as 9: 512-byte sectors
  w.add_segment(NeWriterSegment{std::vector<uint8_t>(65536, 1), 0x0001, 0, {}});
  w.add_segment(NeWriterSegment{std::vector<uint8_t>(10, 2), 0x0001, 0, {}});
  w.module_name = "A_MODULE_NAME_LONGER_THAN_FIFTEEN";
  NeWriterLayout layout;
  std::vector<uint8_t> image = w.build(&layout);
  int32_t rc;
  auto m = load(image, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(m->alignment_shift, 0);
  EXPECT_EQ(m->segments[0].file_offset % 512, 0u);
  EXPECT_EQ(m->segments[0].file_offset, layout.segment_offsets[0]);
  EXPECT_EQ(m->segments[0].file_length, 65536u);  // length word 0 with a sector: 64 KiB
  EXPECT_EQ(m->segments[0].alloc_size, 65536u);   // minimum allocation 0: 64 KiB
  EXPECT_EQ(m->segments[1].file_offset, layout.segment_offsets[1]);
  EXPECT_EQ(m->segments[1].selector, 0x1008);
  EXPECT_STREQ(m->module_refs[kNeMaxModuleRefs], "A_MODULE_NAME_L");  // cut to 15
}

TEST(NeReader, EntryTableOrdinalsAndTheSixtyFourEntryLimit) {
  NeWriter w = sample_writer();
  int32_t rc;
  auto m = load(w.build(), &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(m->entries.size(), 3u);
  // Two unused ordinals first, so the fixed entries are 3 and 4 and the movable one 5.
  EXPECT_EQ(m->entries[0].ordinal, 3);
  EXPECT_EQ(m->entries[0].segment, 1);
  EXPECT_EQ(m->entries[0].offset, 0x10);
  EXPECT_EQ(m->entries[1].ordinal, 4);
  EXPECT_EQ(m->entries[1].offset, 0x20);
  EXPECT_EQ(m->entries[2].ordinal, 5);
  EXPECT_EQ(m->entries[2].segment, 1);
  EXPECT_EQ(m->entries[2].flags, 3);
  EXPECT_EQ(m->entries[2].offset, 0x30);

  NeWriter many;
  many.add_segment(NeWriterSegment{std::vector<uint8_t>(16, 0), 1, 0, {}});
  NeWriterBundle fixed{1, 0, {}};
  for (uint16_t k = 0; k < 40; ++k) fixed.entries.push_back({1, 0, uint16_t(k * 2)});
  NeWriterBundle movable{0xFF, 0, {}};
  for (uint16_t k = 0; k < 40; ++k) movable.entries.push_back({1, 1, uint16_t(0x100 + k)});
  many.bundles = {fixed, NeWriterBundle{0, 5, {}}, movable};
  auto m2 = load(many.build(), &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(m2->entries.size(), 80u);  // every entry is kept
  EXPECT_EQ(m2->entries[39].ordinal, 40);
  EXPECT_EQ(m2->entries[40].ordinal, 46);  // after five unused ordinals
  EXPECT_EQ(m2->entries[63].ordinal, 69);
  EXPECT_EQ(m2->entries[63].offset, 0x117);
  EXPECT_EQ(m2->entries[79].ordinal, 85);
  EXPECT_EQ(m2->entries[79].offset, 0x127);
}

TEST(NeReader, ResourcesByIntegerAndStringIds) {
  NeWriterLayout layout;
  NeWriter w = sample_writer();
  std::vector<uint8_t> image = w.build(&layout);
  int32_t rc;
  auto m = load(image, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(m->resource_count, 5);
  // Grouped by type in order of first appearance: the three menus, the dialog, the custom type.
  const NeResource* menu1 = ne_find_resource(m.get(), kRtMenu, 1);
  ASSERT_NE(menu1, nullptr);
  EXPECT_EQ(menu1, &m->resources[0]);  // the first in table order wins
  EXPECT_EQ(menu1->file_offset, layout.resource_offsets[0]);
  EXPECT_EQ(menu1->length, 16u);       // rounded up to the 16-byte resource unit
  EXPECT_EQ(menu1->flags, 0x0030);
  EXPECT_EQ(resource_text(*m, menu1, 8), "menu one");
  EXPECT_EQ(resource_text(*m, ne_find_resource(m.get(), kRtMenu, 2), 16), "menu two, longer");
  EXPECT_EQ(ne_find_resource(m.get(), kRtMenu, 3), nullptr);

  const NeResource& about = m->resources[3];
  EXPECT_EQ(about.type_id, kRtDialog);
  EXPECT_EQ(about.name_id, 0);
  EXPECT_STREQ(about.name, "ABOUTBOX");
  EXPECT_EQ(resource_text(*m, &about, 5), "about");
  EXPECT_EQ(ne_find_resource(m.get(), kRtDialog, 0), nullptr);  // a string name is no integer id

  const NeResource& custom = m->resources[4];
  EXPECT_EQ(custom.type_id, 0);
  EXPECT_STREQ(custom.type_name, "CUSTOMTYPENAMEI");
  EXPECT_EQ(custom.name_id, 7);
  EXPECT_STREQ(custom.name, "");
}

TEST(NeReader, ResourceShiftZeroMeansByteUnits) {
  NeWriter w;
  w.resource_shift = 0;
  w.add_resource(NeWriterId::of(kRtFont), NeWriterId::of(80), bytes_of("abc"));
  w.add_resource(NeWriterId::of(kRtFont), NeWriterId::of(81), bytes_of("defgh"));
  NeWriterLayout layout;
  std::vector<uint8_t> image = w.build(&layout);
  int32_t rc;
  auto m = load(image, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(m->resource_count, 2);
  EXPECT_EQ(m->resources[1].file_offset, layout.resource_offsets[1]);
  EXPECT_EQ(m->resources[1].length, 5u);
  EXPECT_EQ(resource_text(*m, &m->resources[1], 5), "defgh");
}

TEST(NeReader, DamagedFilesGiveTheirResultCodes) {
  NeWriterLayout layout;
  const std::vector<uint8_t> good = sample_writer().build(&layout);
  const uint32_t ne = layout.ne_offset;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t expected;
  };
  const Case cases[] = {
      {"shorter than 64 bytes", [](auto& b) { b.resize(63); }, kNeErrNoMz},
      {"no MZ signature", [](auto& b) { b[1] = 'X'; }, kNeErrNoMz},
      {"NE offset beyond the file", [](auto& b) { ne_put16(b, 0x3C, 0xFFF0); }, kNeErrNoNe},
      {"header truncated", [&](auto& b) { b.resize(ne + 40); }, kNeErrNoNe},
      {"no NE signature", [&](auto& b) { b[ne] = 'P'; }, kNeErrNoNe},
      {"257 segments", [&](auto& b) { ne_put16(b, ne + 0x1C, 257); }, kNeErrTooMany},
      {"9 module references", [&](auto& b) { ne_put16(b, ne + 0x1E, 9); }, kNeErrTooMany},
      {"alignment shift 16", [&](auto& b) { ne_put16(b, ne + 0x32, 16); }, kNeErrBadShift},
      {"resource shift 16", [&](auto& b) { ne_put16(b, layout.resource_table, 16); }, kNeErrBadResourceShift},
      {"resource shift 0xFFFF", [&](auto& b) { ne_put16(b, layout.resource_table, 0xFFFF); },
       kNeErrBadResourceShift},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = good;
    c.damage(image);
    // An exact-size copy, so that a read past the end is caught by the address sanitizer.
    auto exact = std::make_unique<uint8_t[]>(image.size());
    std::memcpy(exact.get(), image.data(), image.size());
    NeModule m;
    EXPECT_EQ(ne_load(&m, exact.get(), static_cast<uint32_t>(image.size())), c.expected) << c.what;
  }
  NeModule m;
  EXPECT_EQ(ne_load(&m, nullptr, 0), kNeErrNoMz);
}

TEST(NeReader, TablesPastTheEndReadAsZero) {
  NeWriterLayout layout;
  const std::vector<uint8_t> good = sample_writer().build(&layout);
  const uint32_t ne = layout.ne_offset;
  int32_t rc;

  // Segment table moved so that its second entry straddles the end and the third lies past it.
  std::vector<uint8_t> image = good;
  ne_put16(image, ne + 0x22, static_cast<uint16_t>(image.size() - ne - 12));
  ne_put32(image, image.size() - 12, 0x00200010);  // sector 0x10, length 0x20
  ne_put32(image, image.size() - 8, 0x00400001);   // data, minimum allocation 0x40
  ne_put32(image, image.size() - 4, 0x00000007);   // entry 2: flags and allocation lie past the end
  auto m = load(image, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(m->segments[0].file_offset, 0x100u);
  EXPECT_EQ(m->segments[0].file_length, 0x20u);
  EXPECT_EQ(m->segments[0].alloc_size, 0x40u);
  EXPECT_EQ(m->segments[1].file_offset, 0x70u);
  EXPECT_EQ(m->segments[1].file_length, 65536u);   // length read as 0 with a sector present
  EXPECT_EQ(m->segments[1].alloc_size, 65536u);
  EXPECT_EQ(m->segments[2].file_offset, 0u);
  EXPECT_EQ(m->segments[2].file_length, 0u);
  EXPECT_EQ(m->segments[2].flags, 0);
  EXPECT_EQ(m->segments[2].selector, 0x1010);

  // A resource table that starts past the end reads as one without types.
  image = good;
  ne_put16(image, ne + 0x24, 0xFFF0);
  m = load(image, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(m->resource_count, 0);

  // A type that claims more names than the file holds: the missing ones read as zero, and
  // resources whose span passes the end have no bytes.
  image = good;
  image.resize(layout.resource_table + 2 + 8 + 12 + 1);  // cut inside the second name record
  ne_put16(image, layout.resource_table + 2 + 2, 300);
  m = load(image, &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(m->resource_count, kNeMaxResources);
  EXPECT_EQ(m->resources[0].name_id, 1);
  EXPECT_EQ(ne_resource_data(m.get(), &m->resources[0]), nullptr);  // its bytes were cut off
  EXPECT_EQ(m->resources[1].file_offset, 0u);
  EXPECT_EQ(m->resources[1].length, 0u);
  EXPECT_EQ(m->resources[127].type_id, kRtMenu);

  // Entry table and module reference names pointing outside the file.
  image = good;
  ne_put16(image, ne + 0x04, 0xFF00);
  ne_put16(image, ne + 0x06, 0xFFFF);
  ne_put16(image, layout.module_ref_table, 0xFFF0);
  m = load(image, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(m->entries.size(), 0u);
  EXPECT_STREQ(m->module_refs[0], "");
  EXPECT_STREQ(m->module_refs[1], "USER");
}

TEST(NeReader, CountedStringStopsAtTheImageEnd) {
  NeWriter w;
  w.module_name = "";
  NeWriterLayout layout;
  std::vector<uint8_t> image = w.build(&layout);
  // Point the resident names at the last byte and make it claim 200 characters.
  ne_put16(image, layout.ne_offset + 0x26, static_cast<uint16_t>(image.size() - 1 - layout.ne_offset));
  image.back() = 200;
  auto exact = std::make_unique<uint8_t[]>(image.size());
  std::memcpy(exact.get(), image.data(), image.size());
  NeModule m;
  EXPECT_EQ(ne_load(&m, exact.get(), static_cast<uint32_t>(image.size())), 0);
  EXPECT_STREQ(m.module_refs[kNeMaxModuleRefs], "");
}

TEST(NeReader, WineFontFilesListTheirFonts) {
  const std::filesystem::path dir = "/usr/share/wine/fonts";
  const std::filesystem::path vgasys = dir / "vgasys.fon";
  if (!std::filesystem::exists(vgasys)) GTEST_SKIP() << "fonts-wine is not installed";

  struct Expect {
    const char* file;
    size_t size;
    const char* module;
    std::vector<uint16_t> font_ids;
  };
  const Expect expects[] = {
      {"vgasys.fon", 6512, "System", {80}},
      {"sserife.fon", 20272, "MS Sans Serif", {80, 81, 82}},
  };
  for (const Expect& e : expects) {
    std::vector<uint8_t> image = ne_read_file(dir / e.file);
    ASSERT_EQ(image.size(), e.size) << e.file;
    NeModule m;
    ASSERT_EQ(ne_load(&m, image.data(), static_cast<uint32_t>(image.size())), 0) << e.file;
    EXPECT_EQ(m.segment_count, 0) << e.file;
    EXPECT_STREQ(m.module_refs[kNeMaxModuleRefs], e.module);
    ASSERT_EQ(m.resource_count, static_cast<int32_t>(1 + e.font_ids.size())) << e.file;
    EXPECT_EQ(m.resources[0].type_id, kRtFontDir);
    EXPECT_STREQ(m.resources[0].name, "FONTDIR");
    for (uint16_t id : e.font_ids) {
      const NeResource* r = ne_find_resource(&m, kRtFont, id);
      ASSERT_NE(r, nullptr) << e.file << " font " << id;
      const uint8_t* fnt = ne_resource_data(&m, r);
      ASSERT_NE(fnt, nullptr);
      uint32_t fnt_size = fnt[2] | fnt[3] << 8 | fnt[4] << 16 | uint32_t(fnt[5]) << 24;
      EXPECT_LE(fnt_size, r->length) << e.file << " font " << id;
      EXPECT_GT(fnt_size + 16, r->length) << e.file << " font " << id;  // one resource unit of slack
    }
  }
  const NeResource* sys = nullptr;
  std::vector<uint8_t> image = ne_read_file(vgasys);
  NeModule m;
  ASSERT_EQ(ne_load(&m, image.data(), static_cast<uint32_t>(image.size())), 0);
  sys = ne_find_resource(&m, kRtFont, 80);
  ASSERT_NE(sys, nullptr);
  const uint8_t* fnt = ne_resource_data(&m, sys);
  EXPECT_EQ(fnt[0] | fnt[1] << 8, 0x0300);  // FNT version 3.0
  EXPECT_EQ(fnt[88] | fnt[89] << 8, 16);    // pixel height

  // Every font file of the package goes through the same reader.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".fon") continue;
    std::vector<uint8_t> bytes = ne_read_file(entry.path());
    NeModule fm;
    ASSERT_EQ(ne_load(&fm, bytes.data(), static_cast<uint32_t>(bytes.size())), 0) << entry.path();
    int fonts = 0;
    for (int32_t i = 0; i < fm.resource_count; ++i) {
      if (fm.resources[i].type_id == kRtFont) {
        ++fonts;
        EXPECT_NE(ne_resource_data(&fm, &fm.resources[i]), nullptr) << entry.path();
      }
    }
    EXPECT_GE(fonts, 1) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 10);
}
