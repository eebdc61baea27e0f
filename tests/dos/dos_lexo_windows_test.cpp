// The Qorlexicon's default readers and claims over w16 windows the tests make: the section
// dialog's list box and OK button found by control id and class, the list box's items, and the
// dialog's children claimed with it.
#include <gtest/gtest.h>

#include <string>

#include "dos/draw/dos_bitmaps.h"
#include "dos/reports/dos_lexo.h"
#include "dos/reports/dos_reports.h"
#include "dos_engine_fixture.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_user_fixture.h"

namespace {

constexpr uint32_t kLexoWinPopup = kWsPopup | kWsVisible;
constexpr uint32_t kLexoWinChild = kWsChild | kWsVisible;

class DosLexoWindows : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    dialog = create("STATIC", "", kLexoWinPopup, 0, 0, 400, 300);
    other = create("STATIC", "", kLexoWinChild, 10, 10, 40, 20, dialog, 103);
    button = create("button", "OK", kLexoWinChild, 100, 250, 80, 20, dialog, 101);
    list = create("ListBox", "", kLexoWinChild, 100, 40, 200, 160, dialog, 103);
    ASSERT_NE(list, 0);
    for (const char* item : {"Fifiba", "Derugo"}) SendMessage(list, kW16LbAddString, 0, far_string(item));
    dos_lexo_reset(engine);
  }
  DosTestEngine engine{0};
  uint16_t dialog = 0, other = 0, button = 0, list = 0;
};

TEST_F(DosLexoWindows, TheSectionDialogsListBoxAndButtonAreFoundByIdAndClass) {
  const DosLexoReaders& r = engine->lexo.readers;
  EXPECT_EQ(r.find_listbox(dialog), list) << "the static of id 103 is passed over";
  EXPECT_EQ(r.find_listbox(list), 0);
  EXPECT_EQ(r.find_listbox(0), 0);
  ASSERT_EQ(r.listbox_count(list), 2);
  char text[64] = {};
  ASSERT_GE(r.listbox_text(list, 1, text, sizeof text), 0);
  EXPECT_STREQ(text, "Derugo");
  SetFocus(button);
  EXPECT_EQ(r.focus_is_button(dialog), 1);
  EXPECT_EQ(r.focus_is_button(0), 0);
  EXPECT_EQ(r.focus_is_button(list), 0) << "not the button's dialog";
  SetFocus(list);
  EXPECT_EQ(r.focus_is_button(dialog), 0) << "the list box has the focus";
  uint16_t w = 0, l = 0;
  EXPECT_EQ(dos_lexo_index_cursor(engine, &w, &l), 0) << "no section";
  engine->lexo.state.section_active = 1;
  engine->lexo.state.list_window = dialog;
  ASSERT_EQ(dos_lexo_index_cursor(engine, &w, &l), 1);
  EXPECT_EQ(w, dialog);
  EXPECT_EQ(l, list);
}

TEST_F(DosLexoWindows, TheDialogsChildrenAreClaimedWithIt) {
  const uint16_t stranger = create("STATIC", "", kLexoWinPopup, 0, 0, 100, 100);
  engine->lexo.state.section_active = 1;
  engine->lexo.state.list_window = dialog;
  DosBitmapClaim claim{};
  for (uint16_t w : {dialog, list, button})
    EXPECT_EQ(dos_lexo_provider(engine, kDosBitmapKindWindow, w, 200, 160, 0, &claim), 1) << w;
  EXPECT_EQ(claim.height, dos_size_to_dos(160));
  EXPECT_EQ(dos_lexo_provider(engine, kDosBitmapKindWindow, stranger, 200, 160, 0, &claim), 0);
  engine->lexo.state.section_active = 0;
  EXPECT_EQ(dos_lexo_provider(engine, kDosBitmapKindWindow, list, 200, 160, 0, &claim), 0) << "no section";
  engine->lexo.state.entry_active = 1;
  engine->lexo.state.entry_window = dialog;
  EXPECT_EQ(dos_lexo_provider(engine, kDosBitmapKindWindow, button, 200, 160, 0, &claim), 1) << "the entry's dialog";
}

}  // namespace
