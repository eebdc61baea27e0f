// Fonts: fonts-wine's vgasys.fon as the system font and sserife.fon's sizes matched by height,
// EnumFonts through the call-through table, font files added and removed by the game with
// their reference counts, font objects that keep their face when other fonts leave, damaged
// FNT and FON images refused, the built-in font and the id and table limits.
#include <cstring>

#include "machine/vm_blocks.h"
#include "machine/vm_callthru.h"
#include "machine/vm_regs.h"
#include "support/host_files_memory.h"
#include "support/ne_writer.h"
#include "w16/kernel/w16_platform.h"
#include "w16/w16_drawing_fixture.h"

namespace {

// The tests share global machine state, so the fixture resets the far-code table on both sides of
// each test. Two tests register a procedure at the same address, 0xFF000010, and neither may meet
// the other's registration. The reset at the end runs before the base fixture is torn down, in the
// reverse order of the set-up.
class W16FontTest : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    vm_reset_far_code();
  }
  void TearDown() override {
    vm_reset_far_code();
    W16DrawingTest::TearDown();
  }

  // The fonts-wine file as a game file of the in-memory host store; false when not installed.
  static bool put_wine_font(HostFilesMemory& files, const char* host_name, const char* game_name) {
    // An empty result counts as a missing file, so a test can skip itself instead of failing on a
    // host without the fonts.
    std::vector<uint8_t> bytes = read_host_file(kWineFonts / host_name);
    if (bytes.empty()) return false;
    files.put(game_name, std::move(bytes));
    return true;
  }

  // Reads the index that matching stored in the font object. A handle that is no font object gives
  // -1, which equals none of the expected heights, so a failed selection shows up as a mismatch.
  static int16_t lf_height_of(uint16_t font) {
    const W16GdiObject* o = w16_gdi_object_of_type(font, kW16ObjFont);
    return o != nullptr ? w16_font_height(o->font.font_index) : -1;
  }
};

// A font file of one face: a few glyphs, the face name and the pixel height.
std::vector<uint8_t> one_face_file(const std::string& face, int16_t height) {
  FntDesc s;
  s.face = face;
  s.pixel_height = height;
  // One pixel row is left below the baseline, whatever the height.
  s.ascent = static_cast<int16_t>(height - 1);
  return fon_build({fnt_build(s)});
}

TEST_F(W16FontTest, VgasysIsTheSystemFontBehindEveryStockFont) {
  if (!use_vgasys()) GTEST_SKIP() << "fonts-wine is not installed";
  // An assertion that ends the test, because the record of index 0 is dereferenced below without a
  // null check.
  ASSERT_EQ(w16_font_count(), 1);
  EXPECT_EQ(w16_system_font(), 0);
  const W16Font* f = w16_font_record(0);
  EXPECT_STREQ(f->face, "System");
  EXPECT_EQ(f->font_id, 0);
  EXPECT_EQ(f->pixel_height, 16);
  EXPECT_EQ(f->ascent, 13);
  EXPECT_EQ(f->version, 0x0300);
  EXPECT_EQ(f->resource_id, 0x50);
  EXPECT_EQ(f->first_char, 32);
  EXPECT_EQ(f->last_char, 255);
  // Without another font in the table, the fixed and the proportional stock fonts all have to
  // settle on index 0.
  for (int32_t n : {kW16OemFixedFont, kW16AnsiFixedFont, kW16AnsiVarFont, kW16SystemFont, kW16DeviceDefaultFont,
                    kW16SystemFixedFont}) {
    const W16GdiObject* o = w16_gdi_object(w16_stock_handle(n));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->font.font_index, 0) << n;
    // Compares the low byte of the little-endian height word, which is enough for 16.
    EXPECT_EQ(o->font.logfont[0], 16) << n;  // lfHeight
    EXPECT_STREQ(reinterpret_cast<const char*>(o->font.logfont + 18), "System") << n;
  }
  // GetTextMetrics of a new DC describes it.
  const uint16_t dc = GetDC(0);
  const FarPtr tm = block(32);
  ASSERT_EQ(GetTextMetrics(dc, tm), 1);
  EXPECT_EQ(vm_read16(tm), 16u);                   // tmHeight
  EXPECT_EQ(vm_read16(vm_far_add(tm, 2)), 13u);    // tmAscent
  // The descent is what the ascent leaves of the height: 16 - 13 = 3.
  EXPECT_EQ(vm_read16(vm_far_add(tm, 4)), 3u);     // tmDescent
  EXPECT_EQ(vm_read16(vm_far_add(tm, 14)), 700u);  // tmWeight
  EXPECT_EQ(vm_read8(vm_far_add(tm, 19)), 32u);    // tmFirstChar
  // A font file stores its default character relative to the first one, and the metrics give the
  // real code: 32 + 96 = 128.
  EXPECT_EQ(vm_read8(vm_far_add(tm, 21)), 128u);   // tmDefaultChar: first + 96
  // A handle that is not a device context gives 0 instead of a fault.
  EXPECT_EQ(GetTextMetrics(0x3FFE, tm), 0);
}

TEST_F(W16FontTest, WithoutVgasysTheFirstAddedFontHasIdOneAndServesSystemText) {
  EXPECT_EQ(log_lines(host_, kW16NoSystemFontText), 1u);
  EXPECT_EQ(w16_system_font(), -1);
  // With an empty table there is no index 0 to stand in for the system font, so each query has to
  // answer with its own neutral value: null, 0, the no-id constant or an empty string.
  EXPECT_EQ(w16_font_record(-1), nullptr);
  EXPECT_EQ(w16_font_height(-1), 0);
  EXPECT_EQ(w16_font_id(-1), kW16NoFontId);
  EXPECT_STREQ(w16_font_face(-1), "");

  HostFilesMemory files;
  files.put("FIRST.FON", one_face_file("First", 10));
  EXPECT_EQ(AddFontResource(far_text("FIRST.FON")), 1);
  // Index and id part ways here: the font sits at index 0, but id 0 is kept for the system font,
  // so numbering starts at 1.
  EXPECT_EQ(w16_font_id(0), 1);
  // The stock fonts carry no font (-1), which the index rules read as index 0.
  EXPECT_EQ(w16_font_height(w16_font_of_object(w16_stock_handle(kW16SystemFont))), 10);
}

TEST_F(W16FontTest, SserifeSizesAreMatchedByHeight) {
  HostFilesMemory files;
  if (!put_wine_font(files, "sserife.fon", "SSERIFE.FON")) GTEST_SKIP() << "fonts-wine is not installed";
  if (!use_vgasys()) GTEST_SKIP() << "fonts-wine is not installed";
  ASSERT_EQ(AddFontResource(far_text("SSERIFE.FON")), 3);
  // The system font holds index 0 and the three sizes follow at 1 to 3, so index and id agree in
  // this test.
  ASSERT_EQ(w16_font_count(), 4);
  EXPECT_EQ(w16_font_id(1), 1);
  EXPECT_EQ(w16_font_id(3), 3);
  EXPECT_EQ(w16_font_resource_id(2), 0x51);

  const uint16_t dc = GetDC(0);
  // A positive height is compared with the whole pixel height, a negative one with the height less
  // the internal leading: -13 picks the 16 pixel font, since 16 - 3 = 13. The nearest size wins,
  // so 14 gives 13 (1 away, against 2 for 16), and 18 is 2 away from both 16 and 20 and gives 16.
  // Face names match without regard to case. An unknown face gives the system font's 16 even where
  // a 13 pixel font of another face would fit exactly.
  struct Case {
    const char* face;
    int16_t height;
    int32_t pixel_height;
  };
  // Pixel heights 13, 16, 20 with internal leading 2, 3, 4 (cell heights 11, 13, 16).
  const Case cases[] = {
      {"MS Sans Serif", 13, 13}, {"ms sans serif", 16, 16}, {"MS SANS SERIF", 20, 20},
      {"MS Sans Serif", -13, 16}, {"MS Sans Serif", -16, 20}, {"MS Sans Serif", -11, 13},
      {"MS Sans Serif", 14, 13},  {"MS Sans Serif", 18, 16},  // a tie goes to the smaller font
      {"MS Sans Serif", 100, 20}, {"MS Sans Serif", 0, 13},   // 0 takes the first at once
      {"Nowhere", 13, 16},        {"", 13, 16},               // no face: the system font
  };
  for (const Case& c : cases) {
    const uint16_t font = select_font(dc, c.face, c.height);
    EXPECT_EQ(lf_height_of(font), c.pixel_height) << c.face << " " << c.height;
  }
}

// The enumeration procedure of the tests: records what it was given, pops its 14 bytes (or
// not), and answers from a script.
struct EnumSeen {
  uint32_t ret;
  std::string face;
  int16_t lf_height;
  uint8_t lf_pitch;
  int16_t tm_height;
  uint16_t type;
  uint32_t data;
};
// The procedure is registered as a plain function pointer and can't capture anything, so its
// record, its script and its switch are globals. A test has to clear the record before it
// enumerates, as the script is indexed by the number of calls recorded.
std::vector<EnumSeen> g_enum_seen;
std::vector<uint16_t> g_enum_answers;
bool g_enum_pops = true;

uint32_t enum_proc(uint32_t ret, FarPtr logfont, FarPtr metric, uint16_t type, uint32_t data) {
  // One byte more than the 32 that are read, so the name stays terminated even if it fills its
  // field.
  char face[33] = {};
  vm_read_bytes(vm_far_add(logfont, 18), face, 32);
  g_enum_seen.push_back(EnumSeen{ret, face, static_cast<int16_t>(vm_read16(logfont)), uint8_t(vm_read8(vm_far_add(logfont, 17))),
                                 static_cast<int16_t>(vm_read16(metric)), type, data});
  // The arguments are on the emulated stack as the 16-bit procedure would find them.
  EXPECT_EQ(vm_read32(vm_far(kVmDataSelector, vm_regs.sp)), data);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, vm_regs.sp + 4)), type);
  EXPECT_EQ(vm_read32(vm_far(kVmDataSelector, vm_regs.sp + 6)), metric);
  EXPECT_EQ(vm_read32(vm_far(kVmDataSelector, vm_regs.sp + 10)), logfont);
  // The procedure itself removes its arguments, as a Pascal routine does. The cast keeps the stack
  // pointer within 16 bits.
  if (g_enum_pops) vm_regs.sp = static_cast<uint16_t>(vm_regs.sp + 14);
  const size_t n = g_enum_seen.size();
  // This call is already in the record, so call n takes answer n - 1. Past the end of the script
  // the answer is 1, which lets the enumeration go on.
  return n <= g_enum_answers.size() ? g_enum_answers[n - 1] : 1;
}

TEST_F(W16FontTest, EnumFontsOffersEachFaceOnceThroughTheCallThroughTable) {
  HostFilesMemory files;
  if (!put_wine_font(files, "sserife.fon", "SSERIFE.FON")) GTEST_SKIP() << "fonts-wine is not installed";
  if (!use_vgasys()) GTEST_SKIP() << "fonts-wine is not installed";
  ASSERT_EQ(AddFontResource(far_text("SSERIFE.FON")), 3);
  // The logfont and metric records are lent to the procedure from scratch memory, so its selector
  // has to exist before EnumFonts is called.
  ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
  // The 14 is the number of argument bytes the procedure has to pop, and must agree with what
  // enum_proc adds to sp.
  ASSERT_EQ(vm_register_far_code(0xFF000010, kVmClassEnumProc, 14, "TestEnumFonts", {.enum_proc = &enum_proc}), 0);
  const uint16_t dc = GetDC(0);
  const uint16_t sp = vm_regs.sp;

  // EnumFonts returns the procedure's last answer, or 0 if it was not called. Without a face each
  // face comes once, in its first size, so MS Sans Serif appears as 13 alone. With a face each of
  // its sizes comes. In the first case 7 lets the enumeration go on and 9 becomes the result; with
  // {1, 0} the 0 ends it before the 20 pixel size.
  struct Case {
    const char* face;  // null: every face once
    std::vector<uint16_t> answers;
    int16_t result;
    std::vector<std::string> faces;
    std::vector<int16_t> heights;
  };
  const Case cases[] = {
      {nullptr, {7, 9}, 9, {"System", "MS Sans Serif"}, {16, 13}},
      {"ms sans serif", {1, 1, 5}, 5, {"MS Sans Serif", "MS Sans Serif", "MS Sans Serif"}, {13, 16, 20}},
      {"MS Sans Serif", {1, 0}, 0, {"MS Sans Serif", "MS Sans Serif"}, {13, 16}},  // 0 stops
      {"Nowhere", {}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    g_enum_seen.clear();
    g_enum_answers = c.answers;
    // A null face becomes far pointer 0, which is not the same request as an empty string.
    const FarPtr face = c.face != nullptr ? far_text(c.face) : 0;
    EXPECT_EQ(EnumFonts(dc, face, 0xFF000010, 0x12345678), c.result) << (c.face ? c.face : "(all)");
    // Has to end the test on a mismatch, since the loop below indexes the record by the expected
    // count.
    ASSERT_EQ(g_enum_seen.size(), c.faces.size()) << (c.face ? c.face : "(all)");
    for (size_t i = 0; i < c.faces.size(); ++i) {
      EXPECT_EQ(g_enum_seen[i].face, c.faces[i]);
      EXPECT_EQ(g_enum_seen[i].lf_height, c.heights[i]);
      EXPECT_EQ(g_enum_seen[i].tm_height, c.heights[i]);
      EXPECT_EQ(g_enum_seen[i].lf_pitch, 0x22);  // VARIABLE_PITCH | FF_SWISS
      EXPECT_EQ(g_enum_seen[i].type, 1);         // RASTER_FONTTYPE
      EXPECT_EQ(g_enum_seen[i].data, 0x12345678u);
      EXPECT_EQ(g_enum_seen[i].ret, kW16ReturnEnumProc);
    }
    // Every call popped exactly what was pushed for it, so the stack pointer is back where it was
    // before the enumeration.
    EXPECT_EQ(vm_regs.sp, sp);
    EXPECT_EQ(w16_scratch_mark(), 0u);  // the records were handed back
  }
  EXPECT_EQ(EnumFonts(0x3FFE, 0, 0xFF000010, 0), 0);
}

TEST_F(W16FontTest, AnEnumerationProcedureThatDoesNotPopStopsTheProgram) {
  HostFilesMemory files;
  files.put("ONE.FON", one_face_file("One", 10));
  ASSERT_EQ(AddFontResource(far_text("ONE.FON")), 1);
  ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
  ASSERT_EQ(vm_register_far_code(0xFF000010, kVmClassEnumProc, 14, "TestEnumFonts", {.enum_proc = &enum_proc}), 0);
  g_enum_seen.clear();
  // With the switch off, the procedure returns with its 14 bytes still on the stack. The switch is
  // global and must be set back before later tests enumerate.
  g_enum_pops = false;
  const uint16_t dc = GetDC(0);
  // The fault is caught inside capture_fault, so control comes back here and the next line can
  // restore the switch. The fault names the procedure's address, not that of EnumFonts.
  const CapturedFault f = capture_fault([&] { EnumFonts(dc, 0, 0xFF000010, 0); });
  g_enum_pops = true;
  EXPECT_EQ(f.kind, kVmFaultNotPopped);
  EXPECT_EQ(f.address, 0xFF000010u);
  EXPECT_EQ(f.message, kVmEnumProcNotPopped);
}

TEST_F(W16FontTest, FontFilesCountTheirReferencesAndReachTheHostOnlyByDosNames) {
  HostFilesMemory files;
  // Two font resources in one file: the result of adding is the number of fonts, not of files.
  files.put("TWO.FON", fon_build({fnt_build(FntDesc{}), fnt_build(FntDesc{})}));
  files.put("EMPTY.FON", std::vector<uint8_t>{});
  files.put("NOFONTS.FON", fon_build({}));
  const FarPtr two = far_text("TWO.FON");
  EXPECT_EQ(AddFontResource(two), 2);
  // The second add reports 2 again although the table does not grow.
  EXPECT_EQ(AddFontResource(far_text("TWO.FON")), 2);  // the same name: a second reference
  EXPECT_EQ(w16_font_count(), 2);
  // The first removal succeeds but only drops a reference. The fonts leave with the second, and a
  // third finds nothing and gives 0.
  EXPECT_EQ(RemoveFontResource(two), 1);
  EXPECT_EQ(w16_font_count(), 2);
  EXPECT_EQ(RemoveFontResource(two), 1);
  EXPECT_EQ(w16_font_count(), 0);
  EXPECT_EQ(RemoveFontResource(two), 0);
  // Ids are never given twice.
  EXPECT_EQ(AddFontResource(two), 2);
  // Ids 1 and 2 went to the first load, so the reloaded file starts at 3 even though its font is
  // back at index 0.
  EXPECT_EQ(w16_font_id(0), 3);

  // Forgets the accesses to TWO.FON, so that the list holds just what the refused names cause.
  files.names_seen.clear();
  struct Refused {
    FarPtr name;
    const char* why;
  };
  const Refused refused[] = {
      {0x0000FFFF, "no selector"},
      {far_text("ABCDEFGHIJKL.FON"), "16 characters"},
      {far_text("..\\OTHER.FON"), "outside the game's directory"},
      {far_text("D:\\X.FON"), "another drive"},
      {far_text("CON"), "a device"},
      {far_text("MISSING.FON"), "not there"},
      {far_text("EMPTY.FON"), "empty"},
      {far_text("NOFONTS.FON"), "no fonts in it"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(AddFontResource(r.name), 0) << r.why;
    // A refused add must leave no entry behind, or this removal would find one.
    EXPECT_EQ(RemoveFontResource(r.name), 0) << r.why;
  }
  // The first five names have to be turned down before the host store is asked. The other three
  // are well-formed and fail later, on a missing file or on its contents.
  for (const std::string& n : files.names_seen) {
    EXPECT_TRUE(n == "MISSING.FON" || n == "EMPTY.FON" || n == "NOFONTS.FON") << n;
  }
  // Files that were opened and then refused must be closed as well.
  EXPECT_EQ(files.open_slot_count(), 0);
}

TEST_F(W16FontTest, NineFilesLeaveTheEightSlotsAlone) {
  HostFilesMemory files;
  // Both buffers are changed in place: character 1 is the digit that tells the files and faces
  // apart.
  char name[] = "F0.FON";
  char face[] = "F0";
  for (int i = 0; i < 9; ++i) {
    name[1] = face[1] = static_cast<char>('0' + i);
    // The ninth file is stored too, so its refusal below comes from the full slots and not from a
    // missing file.
    files.put(name, one_face_file(face, 8));
    if (i < 8) {
      EXPECT_EQ(AddFontResource(far_text(name)), 1) << name;
    }
  }
  EXPECT_EQ(AddFontResource(far_text("F8.FON")), 0);
  EXPECT_EQ(w16_font_count(), 8);
  EXPECT_STREQ(w16_font_face(0), "F0");  // slot 0 was not taken over
}

TEST_F(W16FontTest, FontObjectsKeepTheirFaceWhenOtherFontsLeave) {
  HostFilesMemory files;
  files.put("ALPHA.FON", one_face_file("Alpha", 10));
  files.put("BETA.FON", one_face_file("Beta", 12));
  // Kept as a flag instead of a skip, because the rules below hold with and without the system
  // font and only the fallback differs.
  const bool vgasys = use_vgasys();
  ASSERT_EQ(AddFontResource(far_text("ALPHA.FON")), 1);
  ASSERT_EQ(AddFontResource(far_text("BETA.FON")), 1);
  const uint16_t dc = GetDC(0);
  const uint16_t beta = select_font(dc, "Beta", 12);
  const uint16_t alpha = select_font(dc, "Alpha", 10);
  ASSERT_STREQ(w16_font_face(w16_font_of_object(beta)), "Beta");

  // Beta moves down one index when Alpha leaves, from 2 to 1 with the system font present. The
  // object has to find its font again, not trust the old index.
  ASSERT_EQ(RemoveFontResource(far_text("ALPHA.FON")), 1);
  EXPECT_STREQ(w16_font_face(w16_font_of_object(beta)), "Beta");
  EXPECT_EQ(w16_font_height(w16_font_of_object(beta)), 12);
  // The face that left falls back to the system font (without one: index 0, now Beta).
  EXPECT_STREQ(w16_font_face(w16_font_of_object(alpha)), vgasys ? "System" : "Beta");

  ASSERT_EQ(RemoveFontResource(far_text("BETA.FON")), 1);
  // Without the system font the table is now empty, so not even index 0 is left to fall back on
  // and the name is empty.
  EXPECT_STREQ(w16_font_face(w16_font_of_object(beta)), vgasys ? "System" : "");
  if (vgasys) {
    EXPECT_EQ(w16_font_of_object(w16_stock_handle(kW16SystemFont)), 0);
  }
}

// Damage to a font file or image: each is refused as a whole, and nothing outside it is read.
TEST_F(W16FontTest, DamagedFontFilesAndImagesAreRefused) {
  FntDesc two_chars;
  two_chars.first = 'A';
  two_chars.last = 'B';
  two_chars.default_char = 0;
  const std::vector<uint8_t> good = fnt_build(two_chars);
  // Returns a changed copy, so the cases don't build on each other. The position counts from the
  // start of the font image, and the bytes must fit within it.
  auto patched = [&](uint32_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> f = good;
    for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = bytes[i];
    return f;
  };
  auto shifted_fon = [&](uint16_t shift) {
    std::vector<uint8_t> fon = fon_build({good});
    // The word at 0x3C locates the NE header, and the word at 0x24 of that header gives the
    // resource table relative to it. The table's first word is the alignment shift for resource
    // positions, which is the word replaced here.
    const uint32_t ne = fon[0x3C] | fon[0x3D] << 8;
    const uint32_t table = ne + (fon[ne + 0x24] | fon[ne + 0x25] << 8);
    ne_put16(fon, table, shift);
    return fon;
  };
  std::vector<uint8_t> cut = fon_build({good});
  cut.resize(cut.size() - 8);  // the font resource now passes the end of the file

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // Each case breaks one thing. Bytes 95 and 96 are the first and last character: 255 at 96 claims
  // 191 characters from 'A' on, though the image has glyphs for two. The word at 66 is the font
  // type, where bit 0 marks a vector font, and the word at 0 is the version. 117 bytes is one
  // short of the header, and the bare image has no file around it.
  const Case cases[] = {
      {"resource shift 40", shifted_fon(40)},
      {"resource shift 16", shifted_fon(16)},
      {"glyph table past the end", fon_build({patched(96, {255})})},
      {"a vector font", fon_build({patched(66, {1, 0})})},
      {"version 1", fon_build({patched(0, {0x00, 0x01})})},
      {"last below first", fon_build({patched(95, {'B', 'A'})})},
      {"117 bytes", fon_build({std::vector<uint8_t>(good.begin(), good.begin() + 117)})},
      {"resource past the file's end", cut},
      {"no NE header", std::vector<uint8_t>(good)},
      {"63 bytes", std::vector<uint8_t>(63, 'M')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w16_add_ne_fonts(c.file.data(), static_cast<uint32_t>(c.file.size()), -1), 0) << c.what;
    // Counted after each case, as a refused file must not leave part of its fonts behind.
    EXPECT_EQ(w16_font_count(), 0) << c.what;
  }
  std::vector<uint8_t> fon = fon_build({good});
  // The undamaged image is accepted, so the refusals above come from the damage alone.
  EXPECT_EQ(w16_add_ne_fonts(fon.data(), static_cast<uint32_t>(fon.size()), -1), 1);
  // Through the game's call: refused, and the slot stays free for the name.
  HostFilesMemory files;
  files.put("BAD.FON", shifted_fon(40));
  EXPECT_EQ(AddFontResource(far_text("BAD.FON")), 0);
  EXPECT_EQ(RemoveFontResource(far_text("BAD.FON")), 0);

  // A glyph whose bitmap offset points past the image draws as paper.
  std::vector<uint8_t> stray = patched(118 + 2, {0xFF, 0xFF});
  W16Font f;
  // Here 0 means success, unlike the functions that add fonts and return a count. A stray offset
  // does not make the image invalid: it is kept as it is and left to the drawing code to handle.
  ASSERT_EQ(w16_parse_fnt(&f, stray.data(), static_cast<uint32_t>(stray.size()), -1), 0);
  EXPECT_EQ(w16_glyph_entry(&f, 'A').offset, 0xFFFFu);
}

// A font file is read through its resource table alone: what only the program loader looks at
// (the MZ signature, the NE header's segment and module counts and its own alignment shift) does
// not keep its fonts out, and a font named by a string keeps its raw id word.
TEST_F(W16FontTest, FontFilesAreReadThroughTheirResourceTableAlone) {
  const std::vector<uint8_t> good = fon_build({fnt_build(FntDesc{})}, {0x0123});
  const uint32_t ne = good[0x3C] | good[0x3D] << 8;
  struct Case {
    const char* what;
    uint32_t at;
    uint16_t value;
  };
  const Case cases[] = {
      {"no MZ signature", 0, 0x5858},
      {"300 segments", ne + 0x1C, 300},
      {"300 module references", ne + 0x1E, 300},
      {"header alignment shift 20", ne + 0x32, 20},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> fon = good;
    // Writes one little-endian word. At position 0 that covers both signature letters.
    ne_put16(fon, c.at, c.value);
    // Starts from an empty font table each time, so index 0 is the font of this case and not of
    // the one before.
    w16_font_start();
    EXPECT_EQ(w16_add_ne_fonts(fon.data(), static_cast<uint32_t>(fon.size()), -1), 1) << c.what;
    EXPECT_EQ(w16_font_resource_id(0), 0x0123) << c.what;
  }

  NeWriter w;
  // Type 8 is the font resource type.
  w.add_resource(NeWriterId::of(8), NeWriterId::of("BIG"), fnt_build(FntDesc{}));
  const std::vector<uint8_t> named = w.build();
  const uint32_t named_ne = named[0x3C] | named[0x3D] << 8;
  const uint32_t table = named_ne + (named[named_ne + 0x24] | named[named_ne + 0x25] << 8);
  // Skips the shift word (2 bytes) and the type's header (8 bytes) to reach the first resource
  // entry, whose id is the word at + 6.
  const uint16_t id_word = static_cast<uint16_t>(named[table + 2 + 8 + 6] | named[table + 2 + 8 + 7] << 8);
  // An integer id has the top bit set in the file, while a string id is an offset to the name.
  // With the bit clear this entry does exercise the string case.
  ASSERT_EQ(id_word & 0x8000, 0) << "a string id";
  w16_font_start();
  ASSERT_EQ(w16_add_ne_fonts(named.data(), static_cast<uint32_t>(named.size()), -1), 1);
  EXPECT_EQ(w16_font_resource_id(0), id_word);
}

TEST_F(W16FontTest, CharactersOutsideTheFontMapToItsDefaultOrFirst) {
  FntDesc s;
  s.first = 'A';
  s.last = 'Z';
  // Stored relative to the first character, so 'Q' is 16.
  s.default_char = 'Q' - 'A';
  // The widths differ, so the 5 expected below shows that 'a' was drawn from 'Q' and not from 'A'.
  s.glyphs = {{'Q', {5, {}}}, {'A', {3, {}}}};
  const int32_t font = add_font(s);
  const W16Font* f = w16_font_record(font);
  EXPECT_EQ(w16_map_char(f, 'M'), 'M');
  EXPECT_EQ(w16_map_char(f, 'a'), 'Q');
  // 65 + 200 = 265 lies past 'Z', so the default can't be used either.
  s.default_char = 200;  // outside too: the first character
  const W16Font* g = w16_font_record(add_font(s));
  EXPECT_EQ(w16_map_char(g, 'a'), 'A');

  int32_t width = 0, height = 0, ascent = 0;
  // Starts at 1 so that the 0 expected below has to have been written by the call.
  uint16_t resource = 1;
  ASSERT_EQ(w16_font_glyph(w16_font_id(font), 'a', &width, &height, &ascent, &resource), 1);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(ascent, 7);
  EXPECT_EQ(resource, 0);
  // No font has id 40, and the call reports that with 0.
  EXPECT_EQ(w16_font_glyph(40, 'a', &width, &height, &ascent, &resource), 0);
}

TEST_F(W16FontTest, TheBuiltInFontHasTheChromeMetricsAndIsNeverMatched) {
  const W16Font* f = w16_font_record(kW16BuiltinFontIndex);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->font_id, kW16BuiltinFontId);
  EXPECT_EQ(f->version, 0x0200);
  EXPECT_EQ(f->points, 12);
  EXPECT_EQ(f->pixel_height, 16);
  EXPECT_EQ(f->ascent, 13);
  EXPECT_EQ(f->internal_leading, 1);
  EXPECT_EQ(f->external_leading, 0);
  EXPECT_EQ(f->weight, 700);
  EXPECT_EQ(f->charset, 0);
  EXPECT_EQ(f->pitch_family, 0x21);
  EXPECT_EQ(f->average_width, 8);
  EXPECT_EQ(f->maximum_width, 14);
  EXPECT_EQ(f->first_char, 32);
  EXPECT_EQ(f->last_char, 255);
  // Character 10 lies below the first one, 32, and so takes the default.
  EXPECT_EQ(w16_map_char(f, 10), '?');
  int32_t widths_differ = 0;
  for (int c = 32; c <= 255; ++c) {
    const W16Glyph g = w16_glyph_entry(f, static_cast<uint8_t>(c));
    EXPECT_GE(g.width, 0);
    EXPECT_LE(g.width, 14);
    // A bitmap takes one byte for every 8 pixels of width, rounded up, in each of 16 rows: a width
    // of 14 needs 2 * 16 = 32 bytes. The sum is done in 64 bits so that a large offset can't wrap
    // round and pass.
    EXPECT_LE(uint64_t{g.offset} + uint64_t((g.width + 7) / 8) * 16, f->length) << c;
    widths_differ |= g.width != w16_glyph_entry(f, 'M').width;
  }
  EXPECT_TRUE(widths_differ);  // proportional
  int32_t width = 0;
  // The outputs that aren't wanted may be null.
  EXPECT_EQ(w16_font_glyph(kW16BuiltinFontId, 'i', &width, nullptr, nullptr, nullptr), 1);
  EXPECT_LT(width, w16_glyph_entry(f, 'M').width);
  uint8_t lf[kW16LogFontBytes] = {};
  // Asks for the font by its own name. The zeroed buffer supplies the terminator, and the height
  // stays 0, which accepts any size, so only the rule that this font is left out of matching can
  // give the system font.
  std::memcpy(lf + 18, f->face, std::strlen(f->face));
  EXPECT_EQ(w16_match_font(lf), w16_system_font());
}

TEST_F(W16FontTest, LogfontAndTextmetricDescribeTheFont) {
  FntDesc s;
  s.face = "A face name of more than thirty-one characters";
  s.pixel_height = 12;
  s.ascent = 9;
  s.internal_leading = 2;
  s.external_leading = 1;
  s.weight = 700;
  s.charset = 2;
  s.pitch_family = 0x30;  // fixed pitch, FF_MODERN
  s.average_width = 6;
  s.maximum_width = 9;
  s.first = 30;
  s.last = 200;
  s.default_char = 5;
  s.break_char = 2;
  const int32_t font = add_font(s);
  // Not initialised, so the comparison also depends on the zero fields being written.
  uint8_t lf[kW16LogFontBytes];
  w16_fill_logfont(font, lf);
  // The weight 700 is 0x02BC, low byte first. The pitch byte turns from 0x30 into 0x31: in the
  // font a clear low bit means fixed pitch, while a LOGFONT says so with the value 1. The text
  // metrics below keep 0x30.
  const uint8_t lf_head[18] = {12, 0, 6, 0, 0, 0, 0, 0, 0xBC, 0x02, 0, 0, 0, 2, 1, 2, 1, 0x31};
  EXPECT_EQ(std::memcmp(lf, lf_head, sizeof lf_head), 0);
  // The field has 32 bytes and the last is the terminator, so 31 characters of the long name
  // remain.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lf + 18)), s.face.substr(0, 31));
  uint8_t tm[kW16TextMetricBytes];
  w16_fill_textmetric(font, tm);
  // The descent is 12 - 9 = 3. The default and break characters become real codes: 30 + 5 = 35 and
  // 30 + 2 = 32.
  const uint8_t tm_bytes[kW16TextMetricBytes] = {12, 0, 9, 0, 3, 0, 2, 0, 1, 0, 6, 0, 9, 0, 0xBC, 0x02,
                                                 0,  0, 0, 30, 200, 35, 32, 0x30, 2, 0, 0, 96, 0, 96, 0};
  EXPECT_EQ(std::memcmp(tm, tm_bytes, sizeof tm), 0);
  w16_fill_textmetric(-1, tm);  // there is no system font
  EXPECT_EQ(tm[0], 12);         // index 0 stands in for it
}

TEST_F(W16FontTest, SixtyFourFontsFillTheTableAndIdsRunOutAt62) {
  const std::vector<uint8_t> image = fnt_build(FntDesc{});
  for (int i = 0; i < 64; ++i) EXPECT_EQ(w16_add_font_image(image.data(), uint32_t(image.size()), -1), 1);
  // A full table refuses the next font with 0 and keeps the 64 it has.
  EXPECT_EQ(w16_add_font_image(image.data(), uint32_t(image.size()), -1), 0);
  EXPECT_EQ(w16_font_count(), 64);
  EXPECT_EQ(w16_font_id(0), 1);  // no system font: ids start at 1
  EXPECT_EQ(w16_font_id(61), 62);
  // The ids 1 to 62 are used up at index 61. The last two fonts still enter the table, but without
  // an id.
  EXPECT_EQ(w16_font_id(62), kW16NoFontId);
  EXPECT_EQ(w16_font_id(63), kW16NoFontId);
  EXPECT_EQ(w16_font_height(64), 8);  // beyond the count: the system font rule, index 0
}

}  // namespace
