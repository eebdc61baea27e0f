// Click points and the file-dialog recogniser on w16 windows the tests make, read through the
// core's window readers.
#include <gtest/gtest.h>

#include "dos/core/dos_corewatch.h"
#include "dos/core/draw/dos_click_point.h"
#include "dos/core/input/dos_input_context.h"
#include "dos_engine_fixture.h"
#include "present/probe.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/core_snapshot.h"
#include "support/dos_modules_double.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_user_fixture.h"

namespace {

constexpr uint32_t kClickPopup = kWsPopup | kWsVisible;
constexpr uint32_t kClickChild = kWsChild | kWsVisible;

class DosClickPoint : public W16UserTest {
 protected:
  int32_t point(int32_t kind, uint16_t window, int32_t x = 0, int32_t y = 0) {
    px = py = -1;
    return dos_click_point(engine, kind, window, x, y, &px, &py);
  }
  DosTestEngine engine{0};
  int16_t px = -1, py = -1;
};

TEST_F(DosClickPoint, AHalfCoveredButtonIsClickedInItsUncoveredPart) {
  const uint16_t dialog = create("STATIC", "", kClickPopup, 0, 0, 400, 300);
  ASSERT_NE(dialog, 0);
  const uint16_t button = create("BUTTON", "OK", kClickChild, 100, 100, 80, 20, dialog, 101);
  ASSERT_NE(button, 0);
  ASSERT_EQ(point(2, button), 1);
  EXPECT_EQ(px, 140);
  EXPECT_EQ(py, 110) << "the whole button shows";
  const uint16_t above = create("STATIC", "", kClickPopup, 140, 0, 200, 300);
  ASSERT_NE(above, 0);
  ASSERT_EQ(point(2, button), 1);
  EXPECT_EQ(px, 120) << "the centre of the left half";
  EXPECT_EQ(py, 110);
  const uint16_t cover = create("STATIC", "", kClickPopup, 0, 0, 400, 300);
  ASSERT_NE(cover, 0);
  EXPECT_EQ(point(2, button), 0) << "wholly covered";
  EXPECT_EQ(point(2, 0), 0);
}

TEST_F(DosClickPoint, ACoveredClientCentreFallsToTheLargestVisiblePiece) {
  const uint16_t window = create("STATIC", "", kClickPopup, 0, 0, 200, 100);
  ASSERT_NE(window, 0);
  ASSERT_EQ(point(1, window), 1);
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 50);
  ASSERT_NE(create("STATIC", "", kClickPopup, 0, 20, 300, 200), 0);
  ASSERT_EQ(point(1, window), 1);
  EXPECT_EQ(px, 100) << "the centre of the top strip";
  EXPECT_EQ(py, 10);
}

TEST_F(DosClickPoint, DosPointsMapIntoTheClientArea) {
  const uint16_t window = create("STATIC", "", kClickPopup, 64, 80, 320, 200);
  ASSERT_NE(window, 0);
  struct Case {
    int32_t kind, x, y, ok, want_x, want_y;
  };
  const Case cases[] = {{3, 10, 10, 1, 80, 96}, {5, 10, 10, 1, 80, 96}, {3, 1, 1, 1, 66, 82}, {4, 1, 1, 1, 66, 82},
                        {5, 1, 1, 1, 65, 81},   {3, -1, 0, 0, -1, -1},  {3, 400, 0, 0, -1, -1}, {0, 1, 1, 0, -1, -1},
                        {6, 1, 1, 0, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(point(c.kind, window, c.x, c.y), c.ok) << c.kind << " " << c.x;
    EXPECT_EQ(px, c.want_x) << c.kind << " " << c.x;
    EXPECT_EQ(py, c.want_y) << c.kind << " " << c.x;
  }
}

// Two equal pieces, left and right of a window over the middle: the first (left) wins.
TEST_F(DosClickPoint, OfTwoEqualPiecesTheFirstWins) {
  const uint16_t window = create("STATIC", "", kClickPopup, 0, 0, 300, 100);
  ASSERT_NE(window, 0);
  ASSERT_NE(create("STATIC", "", kClickPopup, 100, 0, 100, 100), 0);
  ASSERT_EQ(point(2, window), 1);
  EXPECT_EQ(px, 50);
  EXPECT_EQ(py, 50);
}

TEST_F(DosClickPoint, ADeepTreeStillAnswers) {
  uint16_t parent = create("STATIC", "", kClickPopup, 0, 0, 400, 400);
  ASSERT_NE(parent, 0);
  for (int32_t level = 0; level < 40; ++level) {
    parent = create("STATIC", "", kClickChild, 0, 0, 400, 400, parent);
    ASSERT_NE(parent, 0) << level;
  }
  ASSERT_EQ(point(2, parent), 1);
  EXPECT_EQ(px, 200);
  EXPECT_EQ(py, 200);
}

// The core's menu: its count, selection and mask in two game segments, its item windows in DGROUP.
class DosCoreMenuRead : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    ASSERT_EQ(vm_define_selector(0x12D8, kDescScratch, nullptr, 0, 0x10000), 0);
    ASSERT_EQ(vm_define_selector(0x12B0, kDescScratch, nullptr, 0, 0x1000), 0);
  }
  void menu(int16_t count, int16_t selection, uint16_t disabled) {
    vm_write16(0x12D844FE, static_cast<uint16_t>(count));
    vm_write16(0x12B0009C, static_cast<uint16_t>(selection));
    vm_write16(0x12D824DA, disabled);
  }
};

TEST_F(DosCoreMenuRead, TheSnapshotCapsTheMenuAndReadsTheItemsLetters) {
  const uint16_t item = create("BUTTON", "Quit", kClickPopup, 0, 0, 50, 20);
  ASSERT_NE(item, 0);
  menu(24, 3, 0x0005);
  for (uint32_t i = 0; i < 24; ++i) vm_write16(0x1420B3E8 + 2 * i, i == 2 ? item : 0);
  DosCoreMenu m;
  ASSERT_EQ(dos_core_menu_snapshot(&m), 1);
  EXPECT_EQ(m.count, 21);
  EXPECT_EQ(m.selection, 3);
  EXPECT_EQ(m.disabled, 0x0005);
  EXPECT_EQ(m.item_windows[2], item);
  EXPECT_EQ(m.letters[2], 'Q');
  EXPECT_EQ(m.letters[1], 0);
  EXPECT_EQ(dos_core_menu_item_disabled(&m, 2), 1);
  menu(0, 0, 0);
  EXPECT_EQ(dos_core_menu_snapshot(&m), 0) << "an empty menu";
  EXPECT_EQ(m.count, 0);
  menu(-3, 0, 0);
  EXPECT_EQ(dos_core_menu_snapshot(&m), 0);
}

TEST_F(DosCoreMenuRead, TheCoreListPointIsOnTheFirstListControl) {
  DosTestEngine engine(0);
  DosModulesDouble modules(engine);
  const uint16_t page = create("STATIC", "", kClickPopup, 0, 0, 400, 300);
  const uint16_t list = create("LISTBOX", "", kClickChild, 100, 40, 120, 80, page, 101);
  ASSERT_NE(list, 0);
  modules.title() = dos_title_in_menu(7, 2, 0, page);
  int16_t x = 0, y = 0;
  int32_t edge = 0;
  ASSERT_EQ(dos_context_core_list_point(engine, &x, &y, &edge), 1);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 80);
  EXPECT_EQ(edge, 99);
  modules.core().focus_window = list;
  EXPECT_EQ(dos_context_core_list_point(engine, &x, &y, &edge), 0) << "a core window has the focus";
  modules.core().focus_window = 0;
  modules.title().menu_kind = 1;
  EXPECT_EQ(dos_context_core_list_point(engine, &x, &y, &edge), 0) << "not a setup menu";
}

// The font selections as the probes report them: the arguments in DGROUP, the port in g_graf, the
// leader shown in two game segments.
TEST_F(DosCoreMenuRead, FontSelectionsAreNotedByPortWithTheirPlaceAndLeader) {
  DosTestEngine engine(0);
  ASSERT_EQ(vm_define_selector(0x1378, kDescScratch, nullptr, 0, 0x100), 0);
  vm_write32(0x14209960, 0x15000040);  // g_graf
  vm_write16(0x14200100, 7);           // the font argument
  vm_write16(0x14200102, 12);          // SetTextFontSizeColor's value
  CallEvent e{};
  e.hook = 42;
  e.phase = 1;
  e.return_address = 0x10800AFC;
  e.args = 0x14200100;
  dos_corewatch_call(engine, e);
  int16_t font = 0, value = 0;
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x15000040, &font, &value), 1);
  EXPECT_EQ(font, 7);
  EXPECT_EQ(value, 12);
  e.phase = 2;
  vm_write16(0x14200100, 3);
  dos_corewatch_call(engine, e);
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x15000040, &font, &value), 1) << "exits are not selections";

  // SetQorFont of a leader font: the leader code of the player's leader 2 is 9.
  const uint8_t codes[kDosLeaderCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  dos_corewatch_set_leader_codes(engine, codes);
  vm_write16(0x13780058, 2);
  vm_write16(0x12D84454 + 4, 9);
  vm_write16(0x14200100, 205);
  e.hook = 208;
  e.phase = 1;
  dos_corewatch_call(engine, e);
  EXPECT_EQ(dos_corewatch_dialog_kind(engine, 0x15000040, &font, &value), 3);
  EXPECT_EQ(font, 205);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(engine->corewatch.leader_code, 9);
  vm_write16(0x13780058, 8);
  dos_corewatch_call(engine, e);
  EXPECT_EQ(engine->corewatch.leader_code, -1) << "a leader index past 7";

  // The screen port's font, as if selected at a place.
  vm_write32(0x14202990, 0x14200200);
  vm_write16(0x14200210, 7);
  EXPECT_EQ(dos_core_dialog_of(engine, 0x10800AFC, &font), 1);
  EXPECT_EQ(font, 7);
  EXPECT_EQ(dos_core_dialog_of(engine, 0, &font), 7);
  vm_write32(0x14202990, 0);
  EXPECT_EQ(dos_core_dialog_of(engine, 0, &font), 0);
  EXPECT_EQ(font, 0);
}

class DosFileDialog : public W16UserTest {
 protected:
  uint16_t dialog(bool enabled = true) {
    const uint16_t d = create("STATIC", "Open", kClickPopup | (enabled ? 0 : kWsDisabled), 0, 0, 300, 200);
    return d;
  }
  void child(uint16_t d, const char* cls, uint16_t id, bool shown = true) {
    ASSERT_NE(create(cls, "", (shown ? kClickChild : kWsChild), 10, 10 + id % 50, 40, 10, d, id), 0);
  }
};

struct FileDialogChild {
  const char* cls;
  uint16_t id;
  bool shown = true;
};

TEST_F(DosFileDialog, TheThreeLayoutsAreTheFileDialogAndOthersAreRefused) {
  struct Case {
    const char* what;
    bool enabled;
    std::vector<FileDialogChild> children;
    bool accepted;
  };
  const Case cases[] = {
      {"a list of files", true, {{"BUTTON", 101}, {"BUTTON", 102}, {"LISTBOX", 103}}, true},
      {"a list of folders", true,
       {{"BUTTON", 101}, {"BUTTON", 102}, {"listbox", 104}, {"BUTTON", 103}, {"STATIC", 106}}, true},
      {"a name field", true, {{"BUTTON", 101}, {"BUTTON", 102}, {"EDIT", 103}, {"STATIC", 104}}, true},
      {"an extra child of id 2", true, {{"BUTTON", 101}, {"BUTTON", 102}, {"LISTBOX", 103}, {"BUTTON", 2}}, false},
      {"a hidden list", true, {{"BUTTON", 101}, {"BUTTON", 102}, {"LISTBOX", 103, false}}, false},
      {"no cancel button", true, {{"BUTTON", 101}, {"LISTBOX", 103}}, false},
      {"both lists", true, {{"BUTTON", 101}, {"BUTTON", 102}, {"LISTBOX", 103}, {"LISTBOX", 104}}, false},
      {"a disabled dialog", false, {{"BUTTON", 101}, {"BUTTON", 102}, {"LISTBOX", 103}}, false},
  };
  for (const Case& c : cases) {
    const uint16_t d = dialog(c.enabled);
    for (const FileDialogChild& k : c.children) child(d, k.cls, k.id, k.shown);
    EXPECT_EQ(dos_find_file_dialog(), c.accepted ? d : 0) << c.what;
    DestroyWindow(d);
  }
}

}  // namespace
