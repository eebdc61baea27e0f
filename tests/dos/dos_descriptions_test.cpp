// Dialog descriptions: the call-site table's answer kinds and tags, the city return, the placed
// tag, the stacks of eight, the text capture and the marking for rebuilding.
#include "dos/menus/dos_descriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/core/dos_engine.h"
#include "dos_engine_fixture.h"
#include "present/probe_tables.h"

namespace {

class DosDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { dos_descriptions_reset(e); }
  DosDescriptionState& s() { return e->descriptions; }
  const DosDialogDescription& newest() { return s().descriptions[s().count - 1]; }
  void menu(const std::string& text, uint16_t arg4 = 0, int32_t picture = -1) {
    dos_menu_dialog_enter(e, arg4, 0, text.data(), text.size(), picture);
  }
  DosTestEngine e{0};
};

TEST_F(DosDescriptionTest, CallSitesGiveAnswerKindsAndTags) {
  const int16_t research = probe_find_callsite(0x122000D2, 0x11702874);
  ASSERT_GE(research, 0);
  EXPECT_EQ(s().call_sites[6].site, research);
  for (const DosCallSiteRow& row : s().call_sites) EXPECT_GE(row.site, 0);

  struct Case {
    int16_t site;
    uint32_t return_address;
    uint16_t x, y;
    uint8_t kind, tag;
    int16_t want_x, want_y;
    uint8_t given;
  };
  const Case cases[] = {
      {research, 0x11702874, 5, 6, 0, 17, 5, 6, 1},
      {-1, 0x10306291, 0, 0, 0, 18, 0, 0, 0},
      {s().call_sites[3].site, 0x11F0401F, 0, 0, 2, 1, 100, 80, 1},  // tag 1 at (0, 0)
      {s().call_sites[3].site, 0x11F0401F, 0, 9, 2, 1, 0, 9, 1},
      {s().call_sites[5].site, 0x117029F1, 0, 0, 3, 16, 0, 0, 0},
  };
  for (const Case& c : cases) {
    dos_text_dialog_enter(e, c.site, c.x, c.y, c.return_address);
    menu("Text");
    const DosDialogDescription& d = newest();
    EXPECT_EQ(d.answer_kind, c.kind) << c.return_address;
    EXPECT_EQ(d.tag, c.tag) << c.return_address;
    EXPECT_EQ(d.x, c.want_x) << c.return_address;
    EXPECT_EQ(d.y, c.want_y) << c.return_address;
    EXPECT_EQ(d.position_given, c.given) << c.return_address;
    EXPECT_EQ(d.template_id, -1);
    EXPECT_EQ(d.answer_row, 255);
    dos_menu_dialog_leave(e);
    dos_text_dialog_leave(e);
  }
  dos_text_dialog_enter(e, research, 0, 0, 0x11702874);
  menu("First");
  menu("Second");
  EXPECT_EQ(newest().tag, 0) << "the frame was consumed by the first";
}

TEST_F(DosDescriptionTest, ANinthDropsTheOldestAndPicturesCountFromOne) {
  for (uint16_t i = 1; i <= 9; ++i) menu("M", i, i == 9 ? 6 : -1);
  ASSERT_EQ(s().count, 8);
  EXPECT_EQ(s().descriptions[0].arg4, 2);
  EXPECT_EQ(newest().arg4, 9);
  EXPECT_EQ(newest().picture, 7);
  menu("M", 10, 7);
  EXPECT_EQ(newest().picture, 0) << "past 6";
  for (uint16_t i = 1; i <= 9; ++i) dos_text_dialog_enter(e, -1, i, 0, 0);
  EXPECT_EQ(s().frame_count, 8);
  EXPECT_EQ(s().frames[0].arg2, 2);
  menu(std::string(600, 'x'));
  EXPECT_EQ(std::strlen(newest().text), 511u);
}

TEST_F(DosDescriptionTest, CaptureStatesAndTheMessageTheTextBeginsWith) {
  char params[kDosCaptureParams][kDosCaptureParam] = {};
  std::strcpy(params[0], "Rome");
  EXPECT_EQ(s().capture.state, 0);
  dos_capture_load(e, "HLP", "CITY");
  EXPECT_EQ(s().capture.state, 1);
  const std::string message = "Rome grows.";
  dos_capture_substituted(e, params, message.data(), message.size());
  EXPECT_EQ(s().capture.state, 2);
  EXPECT_EQ(s().captured_length, 11);
  menu("Rome grows. More");
  EXPECT_EQ(newest().captured_length, 11);
  EXPECT_EQ(newest().capture.file, 154);
  EXPECT_STREQ(newest().capture.params[0], "Rome");
  menu("Other text, longer than it");
  EXPECT_EQ(newest().captured_length, 0);
  dos_capture_substituted(e, params, message.data(), message.size());
  EXPECT_EQ(s().capture.state, 0) << "a second substitution ends the capture";
  menu("Rome grows. More");
  EXPECT_EQ(newest().captured_length, 0);
}

TEST_F(DosDescriptionTest, BindingTakesTheRowAndTheTemplateFromTheStackOrTheLeaderReplica) {
  const DosScreenDef* boxed = nullptr;
  for (const DosScreenDef& def : kDosScreenDefTable)
    if (!boxed && def.kind == 2 && def.screen_class == 3 && def.template_id != 0) boxed = &def;
  ASSERT_NE(boxed, nullptr);
  e->screens.entries[e->screens.count++] = DosScreenEntry{boxed, 0x70, 0, 0, 0, -1};
  DosTitleState& t = e->title.record;
  menu("Pick");
  t.in_menu = 1;
  t.menu_owner = 0x70;
  t.menu_row = 2;
  dos_descriptions_bind(e);
  EXPECT_EQ(newest().bound, 0) << "the key polls did not move";
  t.key_polls = 1;
  dos_descriptions_bind(e);
  EXPECT_EQ(newest().bound, 1);
  EXPECT_EQ(newest().window, 0x70);
  EXPECT_EQ(newest().template_id, static_cast<int16_t>(boxed->template_id));
  EXPECT_EQ(newest().row, 2);
  EXPECT_EQ(newest().answer_row, 2);
  EXPECT_EQ(newest().row_seen, 255);
  EXPECT_EQ(newest().rebuild, 1);
  s().descriptions[s().count - 1].rebuild = 0;
  t.menu_row = 4;
  t.key_polls = 2;
  dos_descriptions_bind(e);
  EXPECT_EQ(newest().row, 4);
  EXPECT_EQ(newest().row_seen, 4);
  EXPECT_EQ(newest().rebuild, 1) << "no box: rebuilt instead";

  menu("Leader");
  t.menu_owner = 0x80;
  e->leader.window = 0x80;
  e->leader.phase = kDosLeaderShowing;
  t.key_polls = 3;
  dos_descriptions_bind(e);
  EXPECT_EQ(newest().template_id, 142);
  EXPECT_EQ(newest().window, 0x80);
  menu("Nowhere");
  t.menu_owner = 0x90;
  t.menu_row = 127;
  t.key_polls = 4;
  dos_descriptions_bind(e);
  EXPECT_EQ(newest().bound, 1);
  EXPECT_EQ(newest().window, 0) << "no template";
  EXPECT_EQ(newest().answer_row, 255);
}

TEST_F(DosDescriptionTest, ThePassTakesTheRebuildWishesOfBoundDescriptions) {
  menu("A");
  menu("B");
  s().descriptions[0].window = 0x20;
  s().descriptions[0].rebuild = 1;
  s().descriptions[1].rebuild = 1;  // unbound
  dos_descriptions_pass(e);
  EXPECT_EQ(s().descriptions[0].rebuild, 0);
  EXPECT_EQ(s().descriptions[1].rebuild, 1);
}

TEST_F(DosDescriptionTest, MarkingFallsBackToTheParent) {
  menu("A");
  menu("B");
  menu("C");
  s().descriptions[0].window = 0x20;
  s().descriptions[1].window = 0x20;
  s().descriptions[2].window = 0x30;
  dos_descriptions_mark(e, 0x40, 0x20);
  EXPECT_EQ(s().descriptions[1].rebuild, 1) << "the newest of the parent";
  EXPECT_EQ(s().descriptions[0].rebuild, 0);
  dos_descriptions_mark(e, 0x30, 0x20);
  EXPECT_EQ(s().descriptions[2].rebuild, 1);
  EXPECT_EQ(s().descriptions[0].rebuild, 0);
}

}  // namespace
