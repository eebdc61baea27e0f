// The game's fonts (the raster faces with its prefix, in the font file's order, never more than
// the table's 30), the display flags from the screen's caps, and the preferences file: read over
// the record as far as it goes, written from the three windows' rectangles in the start-up folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_routines.h"
#include "game/shell/shell_prefs.h"
#include "gr_fixture.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "machine/vm_callthru.h"
#include "support/fnt_writer.h"
#include "support/test_files.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"

namespace {

constexpr uint32_t kEnumFunc = 0x10080E12;

class ShellFontsTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    w16_font_start();
    gg_set_word(gg::g_qorFontCount, 0);
    for (uint16_t i = 0; i < 30; ++i) gg_write16(gg::g_qorFonts, i, 0);
  }
  void TearDown() override {
    w16_font_start();  // the font files go again
    GrTest::TearDown();
  }
  // A font file of one 8-pixel face per name, added as the shell adds the edition's.
  void add_font_file(const std::vector<std::string>& faces) {
    std::vector<std::vector<uint8_t>> images;
    for (const std::string& face : faces) {
      FntDesc d;
      d.face = face;
      images.push_back(fnt_build(d));
    }
    files_.put("FACES.FON", fon_build(images));
    ASSERT_EQ(AddFontResource(put_text(kTextArea, "FACES.FON")), static_cast<int16_t>(faces.size()));
  }
  void create_fonts() { call_(CreateQorFonts, VM_FN(CreateQorFonts)); }
  // The face of each handle in the table, "" for an empty slot or one that is no font.
  static std::vector<std::string> table_faces() {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < gg_word(gg::g_qorFontCount) && i < 30; ++i) {
      const W16GdiObject* o = w16_gdi_object_of_type(gg_read16(gg::g_qorFonts, i), kW16ObjFont);
      out.push_back(o != nullptr ? w16_font_record(o->font.font_index)->face : "");
    }
    return out;
  }
};

TEST_F(ShellFontsTest, TheGamesRasterFacesFillTheTableInFileOrder) {
  add_font_file({"QorTitle", "Other", "QorBody", "qorSmall", "QORBIG", "QorLast"});
  create_fonts();
  EXPECT_EQ(gg_word(gg::g_qorFontCount), 3);
  EXPECT_EQ(table_faces(), (std::vector<std::string>{"QorTitle", "QorBody", "QorLast"}));
  EXPECT_EQ(gg_read16(gg::g_qorFonts, 3), 0);
  EXPECT_EQ(gg_read32(gg::g_lpfnEnumFontProc, 0), kEnumFunc);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"CreateQorFonts>", "CreateQorFonts<"}));

  // A second enumeration appends at the count.
  create_fonts();
  EXPECT_EQ(table_faces(), (std::vector<std::string>{"QorTitle", "QorBody", "QorLast", "QorTitle", "QorBody",
                                                     "QorLast"}));
}

TEST_F(ShellFontsTest, AFontFileOfTheSystemMatchesThroughItsPrefix) {
  std::vector<uint8_t> bytes = read_file_bytes("/usr/share/wine/fonts/sserife.fon");
  if (bytes.empty()) GTEST_SKIP() << "fonts-wine is not installed";
  files_.put("SSERIFE.FON", std::move(bytes));
  ASSERT_GT(AddFontResource(put_text(kTextArea, "SSERIFE.FON")), 1);
  vm_write_bytes(gg_addr(gg::g_strQorFontPrefix), "MS ", 4);
  create_fonts();
  EXPECT_EQ(table_faces(), (std::vector<std::string>{"MS Sans Serif"})) << "each face is offered once";
}

TEST_F(ShellFontsTest, OnlyRasterFacesWithTheExactPrefixAreMade) {
  struct Case {
    const char* face;
    uint16_t type;  // bit 0 raster, bit 2 TrueType
    bool made;
  };
  const Case cases[] = {
      {"QorTitle", 1, true}, {"Qor", 1, true},     {"QorTitle", 0, false},  // a vector face
      {"QorTitle", 4, false}, {"QorTitle", 5, true}, {"qorTitle", 1, false},
      {"QOrTitle", 1, false}, {"Qo", 1, false},     {"Title", 1, false},
  };
  for (const Case& c : cases) {
    gg_set_word(gg::g_qorFontCount, 0);
    gg_write16(gg::g_qorFonts, 0, 0);
    const FarPtr logfont = scratch(0xC100), metric = scratch(0xC140);
    for (uint32_t i = 0; i < 50; ++i) vm_write8(vm_far_add(logfont, i), 0);
    vm_write_bytes(vm_far_add(logfont, 18), c.face, static_cast<uint32_t>(std::string(c.face).size() + 1));
    // As w16's enumeration calls it: the arguments in the Pascal order, popped by the procedure.
    const uint16_t sp = vm_regs.sp;
    vm_push_far(logfont);
    vm_push_far(metric);
    vm_push(c.type);
    vm_push_far(0x12345678);
    EXPECT_EQ(vm_call_enum_proc(kEnumFunc, kW16ReturnEnumProc, logfont, metric, c.type, 0x12345678), 1u) << c.face;
    EXPECT_EQ(vm_regs.sp, sp) << c.face;
    EXPECT_EQ(gg_word(gg::g_qorFontCount), c.made ? 1 : 0) << c.face << " type " << c.type;
    EXPECT_EQ(gg_read16(gg::g_qorFonts, 0) != 0, c.made) << c.face << " type " << c.type;
    EXPECT_EQ(vm_read8(vm_far_add(logfont, 15)), c.made ? 0x0Fu : 0u) << "the clip precision of " << c.face;
  }
}

TEST_F(ShellFontsTest, WithoutTheShellTheProcedureStopsTheProgramAtItsAddress) {
  game_routines.enum_func = nullptr;
  const CapturedFault f = capture_fault([] { vm_call_enum_proc(kEnumFunc, kW16ReturnEnumProc, 0, 0, 1, 0); });
  shell_install_callbacks();
  EXPECT_EQ(f.kind, kVmFaultUnsupported);
  EXPECT_EQ(f.address, kEnumFunc);
}

TEST_F(ShellFontsTest, ThirtyOneFacesKeepThirtyAndTheGlobalsBehind) {
  std::vector<std::string> faces;
  for (int i = 0; i < 31; ++i) faces.push_back("Qor" + std::to_string(100 + i));
  add_font_file(faces);
  const FarPtr behind = vm_far_add(gg_addr(gg::g_qorFonts), 60);
  vm_write32(behind, 0xA5A5A5A5);
  create_fonts();
  EXPECT_EQ(gg_word(gg::g_qorFontCount), 30);
  faces.pop_back();
  EXPECT_EQ(table_faces(), faces);
  EXPECT_EQ(vm_read32(behind), 0xA5A5A5A5u);

  // Deleting frees every handle; the slots and the count keep their values.
  std::vector<uint16_t> handles;
  for (uint16_t i = 0; i < 30; ++i) handles.push_back(gg_read16(gg::g_qorFonts, i));
  gg_write16(gg::g_qorFonts, 4, 0);  // an empty slot is passed over
  call_(DeleteQorFonts, VM_FN(DeleteQorFonts));
  EXPECT_EQ(gg_word(gg::g_qorFontCount), 30);
  for (uint16_t i = 0; i < 30; ++i) {
    if (i == 4) continue;
    EXPECT_EQ(gg_read16(gg::g_qorFonts, i), handles[i]);
    EXPECT_EQ(w16_gdi_object_of_type(handles[i], kW16ObjFont), nullptr) << "slot " << i;
  }
  EXPECT_NE(w16_gdi_object_of_type(handles[4], kW16ObjFont), nullptr) << "the emptied slot's font stays";
}

TEST_F(ShellFontsTest, TheDisplayFlagsFollowTheScreensCaps) {
  struct Case {
    W16DisplayCaps caps;
    uint16_t sixteen, no_palette;
  };
  const Case cases[] = {
      {W16DisplayCaps{}, 0, 0},                    // w16's own 8-bit screen
      {W16DisplayCaps{1, 4, 16, 0x3E99}, 1, 1},    // a 16-colour screen without a palette
      {W16DisplayCaps{8, 1, 16, 0x3F99}, 1, 0},    // 8 bits that report 16 colours
      {W16DisplayCaps{4, 1, 256, 0x0100}, 1, 0},   // 4 bits: the colour count is not asked
      {W16DisplayCaps{2, 2, 20, 0x0000}, 1, 1},    // bits and planes multiply
      {W16DisplayCaps{8, 1, 256, 0x3E99}, 0, 1},
      {W16DisplayCaps{1, 8, 16, 0x0100}, 1, 0},    // 8 planes of 1 bit are 8 bits
      {W16DisplayCaps{2, 1, 16, 0x0100}, 0, 0},    // 16 colours count only at 8 bits
      {W16DisplayCaps{32, 1, 16, 0x0100}, 0, 0},
      {W16DisplayCaps{16, 1, -1, 0x0100}, 0, 0},
  };
  for (const Case& c : cases) {
    w16_display_caps = c.caps;
    gg_set_word(gg::g_is16ColorDisplay, 7);
    gg_set_word(gg::g_noPaletteDevice, 7);
    call_(DetectDisplayCaps, VM_FN(DetectDisplayCaps));
    EXPECT_EQ(gg_word(gg::g_is16ColorDisplay), c.sixteen) << c.caps.bits_pixel << " x " << c.caps.planes;
    EXPECT_EQ(gg_word(gg::g_noPaletteDevice), c.no_palette) << std::hex << c.caps.raster_caps;
  }
  EXPECT_EQ(w16_dc_live_count(), 0) << "the screen's DC was released";
}

class ShellPrefsTest : public GrTest {
 protected:
  static constexpr const char* kFile = "QOR.PRF";  // the DOS layer's name for the preferences file

  void SetUp() override {
    GrTest::SetUp();
    gg_set_word(gg::g_startupDrive, 0);
    // The windows' data blocks, each with its rectangle at byte 20.
    const std::pair<const GameGlobal*, std::vector<int16_t>> windows[] = {
        {&gg::g_hMapWindowData, {160, 20, 640, 480}},
        {&gg::g_hWorldMapWindowData, {0, 20, 160, 120}},
        {&gg::g_hStatusWindowData, {0, 120, 160, 480}}};
    for (const auto& [handle, rect] : windows) {
      const uint16_t h = GlobalAlloc(0x42, 64);
      const FarPtr p = GlobalLock(h);
      for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(p, 20 + 2 * i), static_cast<uint16_t>(rect[i]));
      GlobalUnlock(h);
      gg_set_word(*handle, h);
    }
  }
  static std::vector<uint8_t> record() {
    std::vector<uint8_t> out(26);
    vm_read_bytes(gg_addr(gg::g_preferences), out.data(), 26);
    return out;
  }
  static void set_record(const std::vector<uint8_t>& bytes) {
    vm_write_bytes(gg_addr(gg::g_preferences), bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  static std::vector<uint8_t> words(const std::vector<int16_t>& values) {
    std::vector<uint8_t> out;
    for (const int16_t v : values) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return out;
  }
  void save() { call_(SavePreferences, VM_FN(SavePreferences)); }
  void load() { call_(LoadPreferences, VM_FN(LoadPreferences)); }
  void change_folder(const std::string& path) {
    ASSERT_EQ(rt_call_caller_pops(rt16::chdir, 0x10080000, put_text(kTextArea, path)), 0u) << path;
  }
};

TEST_F(ShellPrefsTest, ARecordWrittenByOneRunIsReadBackByTheNext) {
  set_record(std::vector<uint8_t>(26, 0xEE));
  gg_set_word(gg::g_gameOptions, 0x1234);
  save();
  const std::vector<uint8_t> expected =
      words({160, 20, 640, 480, 0, 20, 160, 120, 0, 120, 160, 480, 0x1234});
  ASSERT_TRUE(files_.has(kFile));
  EXPECT_EQ(files_.contents(kFile), expected);
  EXPECT_EQ(record(), expected);

  // The next run: the game's defaults, then the file over them.
  set_record(words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x0010}));
  gg_set_word(gg::g_gameOptions, 0);
  load();
  EXPECT_EQ(record(), expected);
  EXPECT_EQ(gg_word(gg::g_gameOptions), 0x1234);
}

TEST_F(ShellPrefsTest, AShortOrMissingFileLeavesTheRestOfTheDefaults) {
  const std::vector<uint8_t> defaults = words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x0011});
  set_record(defaults);
  gg_set_word(gg::g_gameOptions, 0);
  load();
  EXPECT_EQ(record(), defaults) << "no file";
  EXPECT_EQ(gg_word(gg::g_gameOptions), 0x0011) << "the options are the defaults' all the same";

  files_.put(kFile, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9});
  gg_set_word(gg::g_gameOptions, 0);
  load();
  std::vector<uint8_t> expected = defaults;
  for (uint8_t i = 0; i < 10; ++i) expected[i] = static_cast<uint8_t>(0xA0 + i);
  EXPECT_EQ(record(), expected);
  EXPECT_EQ(gg_word(gg::g_gameOptions), 0x0011);
}

TEST_F(ShellPrefsTest, TheFileGoesToTheStartupFolderOrNowhere) {
  struct Case {
    const char* name;
    int16_t drive;
    const char* startup_dir;
    const char* current;  // where the game went before saving
    bool written;
    int32_t root_after;   // w16's one other folder is the root, which holds no files
  };
  const Case cases[] = {
      {"back to the start-up folder", 3, "C:\\QOR", "\\", true, 0},
      {"no start-up drive recorded", 0, "C:\\QOR", "\\", false, 1},
      {"the start-up folder is gone", 3, "C:\\GONE", "C:\\QOR", false, 0},
      {"the drive cannot be chosen: the current folder", 4, "D:\\QOR", "C:\\QOR", true, 0},
      {"the drive cannot be chosen, nor a file made here", 4, "D:\\QOR", "\\", false, 1},
  };
  for (const Case& c : cases) {
    files_.put(kFile, {});  // an earlier run's file, emptied: only a write fills it
    gg_set_word(gg::g_startupDrive, static_cast<uint16_t>(c.drive));
    vm_write_bytes(gg_addr(gg::g_startupDir), c.startup_dir,
                   static_cast<uint32_t>(std::string(c.startup_dir).size() + 1));
    change_folder(c.current);
    save();
    EXPECT_EQ(files_.contents(kFile).size(), c.written ? 26u : 0u) << c.name;
    EXPECT_EQ(w16_dos_root_current(), c.root_after) << c.name;
  }
}

}  // namespace
