// The program image: MZ headers (the synthetic edition's and fonts-wine's DOS stubs), the EXEPACK
// commands at each of their bounds, the packed and unpacked programs, the overlays, and the table
// descriptors with every one of their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/dos/dosfmt_descriptor.h"
#include "formats/dos/dosfmt_exe.h"
#include "host/host_api.h"
#include "host/host_bytes.h"
#include "support/dos_edition.h"
#include "support/test_files.h"

namespace {

// Builds or reads DOS program files, hands them to the MZ header reader, the EXEPACK unpacker, the
// two loaders, the overlay reader and the descriptor check, and compares results with worked-out
// values. Most refusal tests share one pattern: take a good file, damage one field in a copy and
// expect a fixed return code, so each row isolates one rule. Return code 0 means success
// throughout, except for the descriptor check, which returns 1 and otherwise gives a text. The
// fixture at the end joins the loaded module, the overlays and the driver into one image, and that
// image borrows pointers into the fixture's own byte buffers.
constexpr uint32_t kImageEnd = 177951;  // QOR.EXE's MZ image; the overlays follow

// With the defaults the header takes 2 x 16 = 32 bytes, and the relocation table starts at 28, so
// there is room for exactly one 4-byte entry before the module.
Bytes mz(uint32_t image_size, uint32_t header_paragraphs = 2, uint16_t relocs = 0, uint16_t reloc_offset = 0x1C) {
  // The header's fixed part takes 28 bytes, so a smaller image size still gets a buffer that can
  // hold it.
  Bytes file(std::max<uint32_t>(image_size, 28), 0);
  dos_mz_put(file, 0, image_size, header_paragraphs, relocs, reloc_offset, 0x1234, 0x0010, 7);
  return file;
}

TEST(DosExe, HeaderFieldsAndRefusals) {
  DosMzHeader h;
  Bytes file = mz(1000);
  ASSERT_EQ(dos_exe_header(file.data(), file.size(), 0, &h), 0);
  EXPECT_EQ(h.header_size, 32u);
  EXPECT_EQ(h.image_size, 1000u);
  EXPECT_EQ(h.cs, 0x1234);
  EXPECT_EQ(h.ip, 0x10);
  // SS and SP are not arguments of mz(); these two values are what dos_mz_put writes by itself.
  EXPECT_EQ(h.ss, 0x1000);
  EXPECT_EQ(h.sp, 0x0800);
  EXPECT_EQ(h.overlay, 7);
  // The reversed signature ZM is accepted as well, and the other fields need no change.
  file[0] = 'Z';
  file[1] = 'M';
  EXPECT_EQ(dos_exe_header(file.data(), file.size(), 0, &h), 0);

  // Each row damages a fresh 1,000-byte image with a 32-byte header. Code 1 means too few bytes
  // for a header, code 2 a header that contradicts itself or the data. For example, 63 header
  // paragraphs make 1,008 bytes, more than the image, and one relocation at 29 ends at 33, one
  // byte past the header.
  struct Case {
    const char* what;
    void (*damage)(Bytes&);
    uint64_t length;  // 0: the whole file
    int32_t code;
  };
  const Case cases[] = {
      {"27 bytes", [](Bytes&) {}, 27, 1},
      {"signature", [](Bytes& f) { f[1] = 'X'; }, 0, 2},
      {"last page of 512", [](Bytes& f) { store_le16(f.data() + 2, 512); }, 0, 2},
      {"no pages", [](Bytes& f) { store_le16(f.data() + 4, 0); }, 0, 2},
      {"image below header", [](Bytes& f) { store_le16(f.data() + 8, 63); }, 0, 2},
      {"image past the data", [](Bytes&) {}, 999, 2},
      {"relocations past the header", [](Bytes& f) { store_le16(f.data() + 6, 1), store_le16(f.data() + 24, 29); }, 0, 2},
  };
  for (const Case& c : cases) {
    Bytes damaged = mz(1000);
    c.damage(damaged);
    EXPECT_EQ(dos_exe_header(damaged.data(), c.length ? c.length : damaged.size(), 0, &h), c.code) << c.what;
  }
  // One relocation exactly filling the header is fine; the position may not pass the data.
  Bytes one = mz(1000, 2, 1, 28);
  // The entry occupies bytes 28 to 31, so it ends at 32, where the header does.
  EXPECT_EQ(dos_exe_header(one.data(), one.size(), 0, &h), 0);
  EXPECT_EQ(dos_exe_header(one.data(), one.size(), 1001, &h), 1);
  // From position 973 just 27 of the 1,000 bytes remain, one too few for the fixed header. The
  // code is therefore 1, not 2.
  EXPECT_EQ(dos_exe_header(one.data(), one.size(), 973, &h), 1);
}

TEST(DosExe, ThirdPartyStubsMatchAHandDecoding) {
  int seen = 0;
  for (const char* name : {"sserife.fon", "vgafix.fon", "courer.fon"}) {
    const Bytes file = read_file_bytes(std::string("/usr/share/wine/fonts/") + name);
    // A missing font is passed over, so the test still checks whichever of the three are
    // installed.
    if (file.empty()) continue;
    ++seen;
    // 4D 5A, 0D 01 (269 in the last page), 01 00 (one page), no relocations, 04 00 (64-byte
    // header), SP B8h, relocation table at 40h.
    DosMzHeader h;
    ASSERT_EQ(dos_exe_header(file.data(), file.size(), 0, &h), 0) << name;
    EXPECT_EQ(h.header_size, 64u);
    // With a single page in use, the size is simply the bytes of the last page; 269 includes the
    // 64-byte header.
    EXPECT_EQ(h.image_size, 269u);
    EXPECT_EQ(h.sp, 0xB8);
    EXPECT_EQ(h.reloc_count, 0);
    EXPECT_EQ(h.reloc_offset, 0x40);
    EXPECT_EQ(h.cs, 0);
    EXPECT_EQ(h.ip, 0);
    DosProgramImage image;
    ASSERT_EQ(dos_exe_load(file.data(), file.size(), &image), 0);
    // The module is what follows the header: 269 - 64 = 205 bytes. The image end below stays a
    // file offset and so counts the header.
    EXPECT_EQ(image.module_size, 205u);
    EXPECT_EQ(image.image_end, 269u);
    dos_exe_free(&image);
  }
  // Without this a machine lacking all three fonts would report a pass although nothing was
  // compared.
  if (!seen) GTEST_SKIP() << "fonts-wine is not installed";
}

// A buffer of the destination size whose start is the packed stream.
struct Unpacked {
  int32_t code;
  uint32_t commands;
  Bytes out;
};
// Unpacking happens in place: the stream sits at the start of the buffer while output is written
// from the buffer's end downwards. The packed length is passed separately, because the buffer
// alone no longer shows where the stream stops.
Unpacked run(const Bytes& packed, uint32_t destination) {
  Unpacked r;
  r.out = packed;
  // Growing fills the new bytes with EEh, so a byte that was not written stands out. When the
  // destination is the shorter one this cuts the stream instead, and the run must refuse before it
  // reads at the packed length.
  r.out.resize(destination, 0xEE);
  r.code = dos_exepack_run(r.out.data(), static_cast<uint32_t>(packed.size()), destination, &r.commands);
  return r;
}

// The stream is read from its end. A command byte comes first, then the high and low length bytes
// below it, then the data; B0h fills, B2h copies, and a set lowest bit marks the last command.
TEST(DosExe, ExepackCommandsFillAndCopyBackwards) {
  // Forward: copy "ABC" (last), then fill 5 x 'z'; trailing FFh bytes are stepped over.
  const Bytes packed = {'A', 'B', 'C', 3, 0, 0xB3, 'z', 5, 0, 0xB0, 0xFF, 0xFF};
  Unpacked r = run(packed, 12);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.commands, 2u);
  // The fill is met first and writes positions 7 to 11; the copy then writes 4 to 6. Bytes 0 to 3
  // are left as they were and are not compared.
  EXPECT_EQ(std::string(r.out.begin() + 4, r.out.end()), "ABCzzzzz");

  // A copy whose source and destination overlap moves as a backward byte copy.
  const Bytes overlap = {'1', '2', '3', '4', '5', '6', 6, 0, 0xB3};
  r = run(overlap, 11);
  ASSERT_EQ(r.code, 0);
  // Six bytes move from 0-5 to 5-10. Position 5 is both the last source byte and the first
  // destination byte, so a forward copy would overwrite the '6' before reading it.
  EXPECT_EQ(std::string(r.out.begin() + 5, r.out.end()), "123456");
  // The bytes below the destination keep the packed data; the run does not clear them.
  EXPECT_EQ(std::string(r.out.begin(), r.out.begin() + 5), "12345");
}

TEST(DosExe, ExepackRequirementsAtTheirBounds) {
  struct Case {
    const char* what;
    Bytes packed;
    uint32_t destination;
    int32_t code;
  };
  // In these bounds s is the index of the command byte, d the highest byte still to be written and
  // L the length. Filling 4 bytes from {'q', 4, 0, B1h} has s = d = 3, so L = d + 1 and d - L = -1
  // = s - 4, both exactly at the limit. In the two-command row s = d = 7 and a fill of 4 stops at
  // index 4, just above the B1h at index 3 that must still be read.
  const Case cases[] = {
      // Fill: L <= d + 1 and d - L >= s - 4.
      {"fill to the first byte", {'q', 4, 0, 0xB1}, 4, 0},
      {"fill one past the first byte", {'q', 5, 0, 0xB1}, 4, 3},
      {"fill down to just above the next command", {'q', 1, 0, 0xB1, 'r', 4, 0, 0xB0}, 8, 0},
      // The fill byte equals the command it would overwrite, so only the bound refuses it.
      {"fill over the next command", {'q', 1, 0, 0xB1, 0xB1, 5, 0, 0xB0}, 8, 3},
      // Copy: L <= s - 2, L <= d + 1, d >= s - 3.
      {"copy of every byte before it", {'a', 'b', 2, 0, 0xB3}, 5, 0},
      {"copy of one byte more", {'a', 'b', 3, 0, 0xB3}, 5, 3},
      {"copy below the destination", {'a', 'b', 'c', 'd', 4, 0, 0xB3}, 7, 0},
      {"copy with no room", {'a', 'b', 'c', 'd', 4, 0, 0xB3}, 6, 3},
      {"unknown command", {'a', 1, 0, 0xB4}, 8, 3},
      {"stream of one byte", {0xB1}, 4, 3},
      {"only padding", {0xFF, 0xFF, 0xFF}, 4, 3},
      {"packed longer than the destination", {'q', 1, 0, 0xB1}, 3, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.packed, c.destination).code, c.code) << c.what;
}

TEST(DosExe, ExepackWithoutALastCommandStopsAfterAThirdOfItsLength) {
  // Fills of zero bytes never move the destination; P / 3 + 1 of them end the run.
  Bytes packed;
  // Each command takes 4 bytes, so 40 of them make 160, and the limit is 160 / 3 + 1 = 54. The B0h
  // commands lack the end bit, so the run has no regular finish.
  for (int i = 0; i < 40; ++i) packed.insert(packed.end(), {'x', 0, 0, 0xB0});
  const uint32_t p = static_cast<uint32_t>(packed.size());
  Unpacked r = run(packed, p);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.commands, 40u);
  EXPECT_LE(r.commands, p / 3 + 1);
  // The shortest commands (zero-length copies of 3 bytes) stay within the limit too.
  Bytes copies;
  // At 3 bytes per command, 30 of them fill 90 bytes against a limit of 31, the closest a stream
  // can come to that limit.
  for (int i = 0; i < 30; ++i) copies.insert(copies.end(), {0, 0, 0xB2});
  r = run(copies, 100);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.commands, 30u);
  EXPECT_LE(r.commands, 90u / 3 + 1);
}

// The two files reach the same module by different routes, so comparing both with the edition's
// own module also catches an error that the two routes might share.
TEST(DosExe, PackedAndUnpackedProgramsGiveOneImage) {
  const DosEdition& e = dos_edition();
  const Bytes& packed = e.files.at("QOR.EXE");
  const Bytes& unpacked = e.files.at("QOR_UNP.EXE");
  DosProgramImage a, b;
  ASSERT_EQ(dos_exe_unpack(packed.data(), packed.size(), &a), 0);
  ASSERT_EQ(dos_exe_load(unpacked.data(), unpacked.size(), &b), 0);
  ASSERT_EQ(a.module_size, 203584u);
  EXPECT_TRUE(std::equal(a.module, a.module + a.module_size, e.module.begin()));
  EXPECT_TRUE(std::equal(b.module, b.module + b.module_size, e.module.begin()));
  ASSERT_EQ(a.reloc_count, 2525u);
  ASSERT_EQ(b.reloc_count, 2525u);
  // The entries are compared pairwise, so both routes must also deliver the relocations in the
  // same order, not just the same set.
  for (uint32_t i = 0; i < a.reloc_count; ++i) {
    EXPECT_EQ(a.relocations[i].offset, b.relocations[i].offset);
    EXPECT_EQ(a.relocations[i].segment, b.relocations[i].segment);
    EXPECT_EQ(a.relocations[i].segment % 0x1000, 0);  // sections j x 1000h
  }
  // The linear addresses must ascend, whatever order the segment and offset pairs arrive in.
  EXPECT_TRUE(std::is_sorted(a.relocated, a.relocated + a.reloc_count));
  EXPECT_EQ(dos_exe_relocated(&a, kDosDgroupStart + 0x6444), 1);
  // The lookup matches the first byte of a relocated word; the word's second byte does not count.
  EXPECT_EQ(dos_exe_relocated(&a, kDosDgroupStart + 0x6445), 0);
  EXPECT_EQ(a.image_end, kImageEnd);
  // The unpacked file carries its relocations in the MZ header: 28 + 2,525 x 4 = 10,128 bytes, and
  // 10,128 + 203,584 = 213,712. The packed file keeps them in the EXEPACK data instead.
  EXPECT_EQ(b.image_end, 213712u);
  EXPECT_EQ(a.ip, 0x10);
  // SS is counted in paragraphs relative to the module's start, hence the division by 16.
  EXPECT_EQ(a.ss, kDosDgroupStart / 16);
  EXPECT_GT(a.unpack_count, 100u);
  // The plain loader runs no EXEPACK commands, so its count stays zero.
  EXPECT_EQ(b.unpack_count, 0u);
  dos_exe_free(&a);
  dos_exe_free(&b);
  // Freeing clears the pointer, and the lookup below must then answer 0 rather than search the
  // released table.
  EXPECT_EQ(a.module, nullptr);
  EXPECT_EQ(dos_exe_relocated(&a, 16), 0);
}

TEST(DosExe, PackedProgramRefusals) {
  const Bytes& good = dos_edition().files.at("QOR.EXE");
  const uint32_t xh = 32 + 172544;  // the EXEPACK header in the file
  // The section table follows 293 bytes after the EXEPACK header's start. Sixteen count words and
  // 2,525 offset words take 32 + 5,050 bytes, and 293 + 5,082 = 5,375 is the whole EXEPACK size,
  // which is why 5,374 is refused.
  const uint32_t sections = xh + 293;
  struct Case {
    const char* what;
    // These are plain function pointers, so the lambdas in the table must not capture anything.
    void (*damage)(Bytes&);
    int32_t code;
  };
  const Case cases[] = {
      {"MZ header", [](Bytes& f) { f[0] = 'X'; }, 2},
      {"relocations", [](Bytes& f) { store_le16(f.data() + 6, 1); }, 3},
      {"CS 0", [](Bytes& f) { store_le16(f.data() + 22, 0); }, 3},
      {"P past M", [](Bytes& f) { store_le16(f.data() + 22, 0xFFFF); }, 3},
      {"M - P below 16", [](Bytes& f) { store_le16(f.data() + 22, (177919 - 15) / 16 + 1); }, 3},
      {"IP not 16", [](Bytes& f) { store_le16(f.data() + 20, 0); }, 3},
      {"signature", [](Bytes& f) { f[32 + 172544 + 15] = 'C'; }, 3},
      {"EXEPACK size", [](Bytes& f) { store_le16(f.data() + 32 + 172544 + 6, 5374); }, 3},
      {"destination below P", [](Bytes& f) { store_le16(f.data() + 32 + 172544 + 12, 172544 / 16 - 1); }, 3},
      {"destination past 640 KiB", [](Bytes& f) { store_le16(f.data() + 32 + 172544 + 12, 0xA001); }, 3},
      {"no last command", [](Bytes& f) { f[32 + 3] = 0xB0; }, 3},
  };
  for (const Case& c : cases) {
    // Damaging a copy keeps the edition's shared file intact for the later rows and tests.
    Bytes f = good;
    c.damage(f);
    DosProgramImage image;
    EXPECT_EQ(dos_exe_unpack(f.data(), f.size(), &image), c.code) << c.what;
    // A refusal must leave nothing to release, and for that reason this loop does not call
    // dos_exe_free.
    EXPECT_EQ(image.module, nullptr);
    EXPECT_EQ(image.reloc_count, 0u);
  }
  // A relocation of section 3 may patch the destination's last word, not one byte further;
  // the sections must end at the module's end.
  Bytes f = good;
  const uint32_t first = load_le16(f.data() + sections);  // section 0's count
  uint32_t at = sections;
  // A section is one count word followed by that many offset words, so the start of section 3 can
  // be found only by stepping over sections 0 to 2.
  for (int j = 0; j < 3; ++j) at += 2 + 2 * load_le16(f.data() + at);
  // The lines below overwrite the first offset of section 3, which exists only if its count is not
  // zero.
  ASSERT_GT(load_le16(f.data() + at), 0u);
  DosProgramImage image;
  // Section 3 starts at 3 x 65,536 = 196,608, so the offset becomes 6,974 and the patched word
  // covers 203,582 and 203,583, the module's last two bytes.
  store_le16(f.data() + at + 2, 203584 - 3 * 65536 - 2);
  EXPECT_EQ(dos_exe_unpack(f.data(), f.size(), &image), 0);
  dos_exe_free(&image);
  store_le16(f.data() + at + 2, 203584 - 3 * 65536 - 1);
  EXPECT_EQ(dos_exe_unpack(f.data(), f.size(), &image), 3);
  f = good;
  store_le16(f.data() + sections, first - 1);  // the sections now end before M
  EXPECT_EQ(dos_exe_unpack(f.data(), f.size(), &image), 3);
  f = good;
  // A count of 65,535 needs 131,070 bytes of offsets, while just 5,080 bytes remain behind this
  // word.
  store_le16(f.data() + sections, 0xFFFF);  // a section that does not fit
  EXPECT_EQ(dos_exe_unpack(f.data(), f.size(), &image), 3);
}

TEST(DosExe, UnpackedProgramRefusals) {
  // Without its 32-byte header the module has 699,968 bytes, more than 640 KiB. The file itself is
  // complete, so the size alone is what gets it refused.
  Bytes big = mz(700000, 2);
  DosProgramImage image;
  EXPECT_EQ(dos_exe_load(big.data(), big.size(), &image), 2);
  Bytes relocs = mz(1000, 2, 1, 28);
  // The entry's segment word, at 30, stays zero, so the offset is also the linear address.
  store_le16(relocs.data() + 28, 966);  // offset + 2 = 968 = the module size
  EXPECT_EQ(dos_exe_load(relocs.data(), relocs.size(), &image), 0);
  EXPECT_EQ(image.relocated[0], 966u);
  dos_exe_free(&image);
  // The word would now end at 969, one byte past the module. The refusal must also leave no module
  // behind.
  store_le16(relocs.data() + 28, 967);
  EXPECT_EQ(dos_exe_load(relocs.data(), relocs.size(), &image), 2);
  EXPECT_EQ(image.module, nullptr);
}

TEST(DosExe, OverlaysInOrderToTheEndOfTheFile) {
  const Bytes& good = dos_edition().files.at("QOR.EXE");
  // Records are indexed by overlay number, 1 to 23, so the array has 24 places and the checks
  // begin at 1.
  DosOverlay overlays[24];
  ASSERT_EQ(dos_exe_overlays(good.data(), good.size(), kImageEnd, overlays), 0);
  EXPECT_EQ(overlays[1].header_offset, kImageEnd);
  // An overlay takes 32 header bytes and 5,468 data bytes, and the 25 zero bytes bring the step to
  // 5,525. Overlay n therefore starts at kImageEnd + (n - 1) x 5,525.
  EXPECT_EQ(overlays[2].header_offset, kImageEnd + 5525);  // 25 zero bytes skipped
  EXPECT_EQ(overlays[2].data_offset, kImageEnd + 5525 + 32);
  EXPECT_EQ(overlays[2].data_size, 5468u);
  EXPECT_EQ(overlays[23].number, 23);
  // No padding follows the last overlay; its data must reach the file's end exactly.
  EXPECT_EQ(overlays[23].data_offset + overlays[23].data_size, good.size());

  Bytes f = good;
  // The word at 26 in an MZ header is the overlay number. Both headers stay valid by themselves,
  // so the refusal comes from the order of the numbers.
  std::swap_ranges(f.begin() + kImageEnd + 4 * 5525 + 26, f.begin() + kImageEnd + 4 * 5525 + 28,
                   f.begin() + kImageEnd + 5 * 5525 + 26);  // overlays 5 and 6 swap numbers
  EXPECT_EQ(dos_exe_overlays(f.data(), f.size(), kImageEnd, overlays), 2);
  EXPECT_EQ(overlays[1].number, 0);  // a refusal leaves no records
  // Data after overlay 23: its image ends before the file does.
  f = good;
  const uint32_t last = kImageEnd + 22 * 5525;
  // Lowering the last-page word by one shortens the image by one byte, which leaves a stray byte
  // behind it.
  store_le16(f.data() + last + 2, load_le16(f.data() + last + 2) - 1);
  EXPECT_EQ(dos_exe_overlays(f.data(), f.size(), kImageEnd, overlays), 2);
  // The data running out before overlay 23.
  EXPECT_EQ(dos_exe_overlays(good.data(), last + 27, kImageEnd, overlays), 1);
  // This length stops right before overlay 23's header, so the data ends after 22 overlays.
  // Running out gives 1 here, unlike the 2 for a wrong order or leftover data.
  EXPECT_EQ(dos_exe_overlays(good.data(), last, kImageEnd, overlays), 1);
}

// The synthetic program as the data set builds it: QOR_UNP.EXE, its overlays and the driver.
class DosDescriptor : public ::testing::Test {
 public:
  // The module comes from the unpacked file, but the overlays are read from QOR.EXE, so
  // image.program has to point at that file. Both buffers are assigned anew on each call, which
  // lets a test undo its damage by calling TearDown and SetUp again.
  void SetUp() override {
    const DosEdition& e = dos_edition();
    program = e.files.at("QOR.EXE");
    driver = e.files.at("MGRAPHIC.EXE");
    const Bytes& unpacked = e.files.at("QOR_UNP.EXE");
    ASSERT_EQ(dos_exe_load(unpacked.data(), unpacked.size(), &image), 0);
    // The image borrows this memory and the driver's below. Neither buffer may be resized while
    // the image is in use; tests change their bytes in place.
    image.program = program.data();
    image.program_size = static_cast<uint32_t>(program.size());
    ASSERT_EQ(dos_exe_overlays(program.data(), program.size(), kImageEnd, image.overlays), 0);
    ASSERT_EQ(dos_exe_header(driver.data(), driver.size(), 0, &image.driver), 0);
    // Driver tables are addressed from behind the driver's own header, so offset 0 is the first
    // byte of its module.
    image.driver_module = driver.data() + image.driver.header_size;
    image.driver_size = image.driver.image_size - image.driver.header_size;
  }
  void TearDown() override { dos_exe_free(&image); }
  // Returns an empty string for an accepted descriptor and the refusal text otherwise. It also
  // checks that a data pointer is handed out exactly when the descriptor is accepted.
  std::string check(const DosTableDescriptor& d) {
    const uint8_t* p = nullptr;
    uint32_t size = 0;
    const char* text = nullptr;
    const int32_t ok = dos_descriptor_check(&d, &image, &p, &size, &text);
    EXPECT_EQ(ok == 1, p != nullptr);
    return ok ? "" : text;
  }
  // Gives a writable pointer into the loaded module, so that a test can damage a value at a DGROUP
  // offset.
  uint8_t* dgroup(uint32_t offset) { return image.module + kDosDgroupStart + offset; }
  Bytes program, driver;
  DosProgramImage image{};
};

TEST_F(DosDescriptor, EveryDataTableResolvesOnTheSyntheticProgram) {
  for (uint32_t t = 0; t < kDosDataTableCount; ++t) {
    const DosTableDescriptor& d = kDosDataTables[t];
    const uint8_t* p = nullptr;
    uint32_t size = 0;
    const char* text = nullptr;
    ASSERT_EQ(dos_descriptor_check(&d, &image, &p, &size, &text), 1) << d.name << ": " << text;
    EXPECT_STREQ(text, "");
    // For kinds 3 and 4 the size is not simply count times stride, so the product is not demanded
    // of them. Table 44, below, is a kind 4 table whose 35 bytes are checked by number.
    if (d.kind != 3 && d.kind != 4) {
      EXPECT_EQ(size, d.count * d.stride) << d.name;
    }
  }
  // Table 2 lies behind its segment word in the far data; table 10 in the driver.
  const uint8_t* p = nullptr;
  uint32_t size = 0;
  const char* text = nullptr;
  dos_descriptor_check(&kDosDataTables[2], &image, &p, &size, &text);
  EXPECT_EQ(p, image.module + 0x26040);
  dos_descriptor_check(&kDosDataTables[10], &image, &p, &size, &text);
  EXPECT_EQ(p, image.driver_module + 0x1410);
  // Strings of kinds 4 and 5.
  uint32_t length = 0;
  dos_descriptor_check(&kDosDataTables[44], &image, &p, &size, &text);
  EXPECT_EQ(size, 35u);
  const uint8_t* s = dos_descriptor_string(&kDosDataTables[44], &image, p, 4, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), length), "Lexicon");
  // Index 4 is the last string, so index 5 yields null instead of reading on behind the table.
  EXPECT_EQ(dos_descriptor_string(&kDosDataTables[44], &image, p, 5, &length), nullptr);
  dos_descriptor_check(&kDosDataTables[5], &image, &p, &size, &text);
  s = dos_descriptor_string(&kDosDataTables[5], &image, p, 1, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), length), "UNIT");
  dos_descriptor_check(&kDosDataTables[0], &image, &p, &size, &text);
  // A table that holds no strings answers null even for index 0.
  EXPECT_EQ(dos_descriptor_string(&kDosDataTables[0], &image, p, 0, &length), nullptr);
}

TEST_F(DosDescriptor, BirthCycleIsEightGroupsOfThreeByteRecords) {
  DosTableDescriptor d = kDosDataTables[2];
  EXPECT_EQ(check(d), "");
  // For this check, low holds the number of groups. The table has 131 bytes: eight closing zeros
  // leave 123, or 41 records of three bytes. Seven groups stop before the end, while nine look for
  // a group that is not there.
  d.low = 7;
  EXPECT_EQ(check(d), "its groups do not fill the table");
  d.low = 9;
  EXPECT_EQ(check(d), "its groups run past the table");
  // The last group loses its closing zero byte.
  d = kDosDataTables[2];
  // Byte 130 is the table's last. Without a zero there the eighth group has no end inside the
  // table.
  image.module[0x26040 + 130] = 5;
  EXPECT_EQ(check(d), "its groups run past the table");
}

TEST_F(DosDescriptor, EachRefusalHasItsText) {
  // Changes a copy of the descriptor, so the shared table stays as it is for the other rows and
  // tests.
  auto with = [](uint32_t table, void (*change)(DosTableDescriptor&)) {
    DosTableDescriptor d = kDosDataTables[table];
    change(d);
    return d;
  };
  struct Case {
    // The fault lies either in the descriptor or in the image. A row whose descriptor is itself
    // wrong uses none as its damage, while the rows with an intact descriptor change the loaded
    // bytes or fields.
    DosTableDescriptor d;
    void (*damage)(DosDescriptor&);
    const char* text;
  };
  auto none = [](DosDescriptor&) {};
  const Case cases[] = {
      {with(4, [](DosTableDescriptor& d) { d.space = 4; }), none, "no such address space"},
      {with(4, [](DosTableDescriptor& d) { d.space = 2, d.overlay = 24; }), none, "no such address space"},
      {with(4, [](DosTableDescriptor& d) { d.space = 2, d.overlay = 3; }),
       [](DosDescriptor& t) { t.image.overlays[3].number = 4; }, "no such address space"},
      {with(10, [](DosTableDescriptor&) {}), [](DosDescriptor& t) { t.image.driver_size = 0; }, "no such address space"},
      {with(4, [](DosTableDescriptor& d) { d.count = 0; }), none, "a malformed descriptor"},
      {with(4, [](DosTableDescriptor& d) { d.count = 65537; }), none, "a malformed descriptor"},
      {with(4, [](DosTableDescriptor& d) { d.stride = 257; }), none, "a malformed descriptor"},
      {with(4, [](DosTableDescriptor& d) { d.max = 4097; }), none, "a malformed descriptor"},
      {with(0, [](DosTableDescriptor& d) { d.stride = 1; }), none, "a malformed descriptor"},
      {with(2, [](DosTableDescriptor& d) { d.segment = 27439; }), none,
       "its segment word lies beyond the initialised extent"},
      {with(2, [](DosTableDescriptor& d) { d.segment = 0x6418; }), none, "its segment word is not relocated"},
      {with(4, [](DosTableDescriptor& d) { d.segment = 0xFFFF, d.offset = 0xFFFF; }), none,
       "its address leaves the image"},
      {with(4, [](DosTableDescriptor& d) { d.max = 15; }), none, "a string does not end within its Max"},
      {with(4, [](DosTableDescriptor& d) { d.kind = 8; }), none, "an unknown kind"},
      {with(4, [](DosTableDescriptor& d) { d.kind = 0; }), none, "an unknown kind"},
      {with(10, [](DosTableDescriptor& d) { d.count = 7000; }), none, "its range leaves the image"},
      {with(2, [](DosTableDescriptor& d) { d.offset = 0x4FC0, d.check = 0; }), none,
       "its range lies outside the far data segments"},
      {with(4, [](DosTableDescriptor& d) { d.kind = 1, d.offset = 0x6B00, d.count = 100; }), none,
       "its range leaves the image"},
      // A longer image: the range stays inside it but passes DGROUP's extent.
      {with(4, [](DosTableDescriptor& d) { d.kind = 1, d.offset = 0x6B00, d.count = 100; }),
       [](DosDescriptor& t) {
         // The 64 extra zero bytes move the module's end beyond the range, so the image bound
         // passes and the DGROUP bound is the one that refuses. The block comes from the host
         // allocator because TearDown later frees it as the image's module.
         auto* longer = static_cast<uint8_t*>(host_calloc(t.image.module_size + 64));
         std::memcpy(longer, t.image.module, t.image.module_size);
         host_free(t.image.module);
         t.image.module = longer;
         t.image.module_size += 64;
       },
       "its range passes DGROUP's initialised extent"},
      {with(10, [](DosTableDescriptor& d) { d.kind = 5, d.stride = 2, d.count = 2, d.check = 0; }), none,
       "pointers outside the root"},
      {with(5, [](DosTableDescriptor&) {}), [](DosDescriptor& t) { store_le16(t.dgroup(0x30AE + 4), 27440); },
       "a pointer leaves the initialised extent"},
      {with(5, [](DosTableDescriptor& d) { d.max = 3; }), none, "a string does not end within its Max"},
      {with(3, [](DosTableDescriptor&) {}), [](DosDescriptor& t) { t.image.module[0x26040 + 0x83 + 88] = 0xFE; },
       "its last word is not FFFFh"},
      {with(0, [](DosTableDescriptor& d) { d.check = 2; }), none, "a group check of a non-byte table"},
      {with(2, [](DosTableDescriptor& d) { d.high = 0; }), none, "a group check of a non-byte table"},
      {with(0, [](DosTableDescriptor&) {}), [](DosDescriptor& t) { store_le16(t.dgroup(0x1946 + 6), 16); },
       "an element lies outside its range"},
      {with(10, [](DosTableDescriptor&) {}), [](DosDescriptor& t) { t.driver[32 + 0x1410 + 100] = 64; },
       "an element lies outside its range"},
      {with(4, [](DosTableDescriptor& d) { d.check = 3; }), none, "a range check of a string table"},
      {with(4, [](DosTableDescriptor& d) { d.check = 4; }), none, "an unknown shape"},
  };
  for (const Case& c : cases) {
    // Each row starts from a freshly loaded image, since damage from the row before would
    // otherwise trigger its refusal again. The damage must follow SetUp, which would overwrite it.
    TearDown();
    SetUp();
    c.damage(*this);
    EXPECT_EQ(check(c.d), c.text) << c.d.name;
  }
}

TEST_F(DosDescriptor, OverlaySpaceReadsTheProgramFile) {
  // Space 2 with overlay 5 selects the fifth overlay's data in the program file, from offset 10h,
  // for 16 bytes.
  DosTableDescriptor d{2, 5, 1, 0, 0, 0x10, 16, 1, 0, 0, 0, 0, "OVERLAY_BYTES", nullptr};
  const uint8_t* p = nullptr;
  uint32_t size = 0;
  const char* text = nullptr;
  ASSERT_EQ(dos_descriptor_check(&d, &image, &p, &size, &text), 1) << text;
  // Overlay 5's header lies 4 x 5,525 bytes after the image end; its data starts 32 bytes later,
  // and the descriptor's offset is added to that.
  EXPECT_EQ(p, program.data() + kImageEnd + 4 * 5525 + 32 + 0x10);
  // The overlay has 5,468 data bytes, so this offset is the first one past them.
  d.offset = 5468;
  EXPECT_EQ(check(d), "its address leaves the image");
  image.program = nullptr;
  // The offset is made valid again, so the text can come only from the absent program file.
  d.offset = 0;
  EXPECT_EQ(check(d), "no such address space");
}

}  // namespace
