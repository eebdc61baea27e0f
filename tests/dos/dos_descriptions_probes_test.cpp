// The descriptions fed by the game's probes through the module's call part: the advisor's
// ShowTextDialog, its keyed text loaded and substituted, the MenuZ that shows it read from the
// game's memory, the binding that arms the advisor hold, the hold's end at the second
// ShowTextDialog exit, the leader replica's box closed with its MenuZ, and the reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "dos_engine_fixture.h"
#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/probe.h"
#include "support/machine_fixture.h"

namespace {

constexpr uint16_t kProbesArgs = 0x9000;
constexpr uint16_t kProbesStrings = 0x8000;

class DosDescriptionProbes : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (uint32_t selector : {0x12D8u, 0x13C8u, 0x1418u})
      ASSERT_EQ(vm_define_selector(selector, kDescScratch, nullptr, 0, 0x10000), 0);
    dos_preskin_reset(e);
  }
  void TearDown() override {
    dos_boxes_reset(e);
    MachineTest::TearDown();
  }
  // A string in the data segment; its far address.
  FarPtr text(const std::string& t) {
    const FarPtr at = vm_far(kVmDataSelector, next_string_);
    for (size_t i = 0; i <= t.size(); ++i) vm_write8(at + static_cast<uint32_t>(i), i < t.size() ? t[i] : 0);
    next_string_ = static_cast<uint16_t>(next_string_ + t.size() + 1);
    return at;
  }
  // The probe with its argument words, through the module's call part.
  void call(uint16_t hook, uint8_t phase, std::initializer_list<uint16_t> args = {}, int16_t site = -1,
            uint32_t return_address = 0) {
    uint32_t i = 0;
    for (uint16_t a : args) vm_write16(vm_far(kVmDataSelector, kProbesArgs + 2 * i++), a);
    CallEvent c = dos_test_call(hook, phase, return_address, site);
    c.args = vm_far(kVmDataSelector, kProbesArgs);
    dos_preskin_call(e, &c);
  }
  static uint16_t lo(FarPtr p) { return static_cast<uint16_t>(vm_off(p)); }
  static uint16_t hi(FarPtr p) { return static_cast<uint16_t>(vm_sel(p)); }
  DosDescriptionState& s() { return e->descriptions; }
  const DosDialogDescription& newest() { return s().descriptions[s().count - 1]; }
  // A box record in use under the key, without a picture.
  void box_in_use(int32_t n, uint16_t key) {
    DosBoxRecord& b = e->boxes.records[n];
    b.in_use = 1;
    b.content.key = key;
  }
  // The game's menu window 0x70, on the screen stack as a boxed dialog, its key polls moved.
  void menu_window(uint16_t window) {
    const DosScreenDef* boxed = nullptr;
    for (const DosScreenDef& def : kDosScreenDefTable)
      if (!boxed && def.kind == 2 && def.screen_class == 3 && def.template_id != 0 && def.template_id != 142)
        boxed = &def;
    ASSERT_NE(boxed, nullptr);
    e->screens.entries[e->screens.count++] = DosScreenEntry{boxed, window, 0, 0, 0, -1};
    DosTitleState& t = e->title.record;
    t.in_menu = 1;
    t.menu_owner = window;
    t.menu_row = 0;
    ++t.key_polls;
  }
  DosTestEngine e{0};
  uint16_t next_string_ = kProbesStrings;
};

TEST_F(DosDescriptionProbes, TheAdvisorsDialogIsReadFromTheGameAndArmsTheHold) {
  const int16_t advisor = s().call_sites[6].site;
  ASSERT_GE(advisor, 0);
  const FarPtr message = text("Rome grows.\r_Fine");
  call(229, 1, {lo(message), hi(message), 5, 6}, advisor, 0x11702874);
  ASSERT_EQ(s().frame_count, 1);
  EXPECT_EQ(s().frames[0].arg2, 5);
  EXPECT_EQ(s().frames[0].arg3, 6);

  // The keyed text: the section tag at argument 0, the key at argument 2.
  const FarPtr tag = text("HLP"), key = text("GROWTH");
  call(191, 1, {lo(tag), hi(tag), lo(key), hi(key)});
  EXPECT_EQ(s().capture.state, 1);
  EXPECT_EQ(s().capture.file, 154);
  EXPECT_STREQ(s().capture.key, "GROWTH");
  const char* const sent = "Rome grows.";
  for (size_t i = 0; i <= std::strlen(sent); ++i)
    vm_write8(gg::g_messageText.base() + static_cast<uint32_t>(i), static_cast<uint8_t>(sent[i]));
  for (size_t i = 0; i < 5; ++i) vm_write8(gg::g_textSubstParams.base() + static_cast<uint32_t>(i), "Rome"[i]);
  call(193, 1);
  EXPECT_EQ(s().capture.state, 1) << "the substitution counts at its exit";
  call(193, 2);
  EXPECT_EQ(s().capture.state, 2);
  EXPECT_EQ(s().captured_length, 11);
  EXPECT_STREQ(s().capture.params[0], "Rome");

  vm_write16(gg::g_messagePicture.base(), 3);
  const FarPtr port = text("");
  call(230, 1, {lo(port), hi(port), lo(message), hi(message), 30, 40});
  ASSERT_EQ(s().count, 1);
  EXPECT_STREQ(newest().text, "Rome grows.\r_Fine");
  EXPECT_EQ(newest().arg4, 30);
  EXPECT_EQ(newest().arg5, 40);
  EXPECT_EQ(newest().tag, 17);
  EXPECT_EQ(newest().answer_kind, 0);
  EXPECT_EQ(newest().position_given, 1);
  EXPECT_EQ(newest().x, 5);
  EXPECT_EQ(newest().captured_length, 11);
  EXPECT_EQ(newest().picture, 4);
  EXPECT_EQ(s().advisor.state, 0) << "not bound yet";

  // Any probe binds once the key polls moved: the advisor's hold is armed with its window.
  menu_window(0x70);
  call(0, 1);
  EXPECT_EQ(newest().window, 0x70);
  EXPECT_EQ(s().advisor.state, 1);
  EXPECT_EQ(s().advisor.window, 0x70);
  EXPECT_EQ(s().advisor.shown, 1u);
  EXPECT_EQ(newest().rebuild, 0) << "the pass took the rebuild wish";
  call(0, 1);
  EXPECT_EQ(s().advisor.shown, 1u) << "bound once";

  // Another call place's dialog does not arm it.
  dos_preskin_reset(e);
  call(229, 1, {lo(message), hi(message), 0, 0}, s().call_sites[0].site, 0x11F03D01);
  call(230, 1, {lo(port), hi(port), lo(message), hi(message), 0, 0});
  menu_window(0x71);
  call(0, 1);
  EXPECT_EQ(newest().window, 0x71);
  EXPECT_EQ(s().advisor.state, 0);
}

TEST_F(DosDescriptionProbes, AHeldAdvisorBoxEndsAtTheSecondShowTextDialogExit) {
  s().advisor.state = 3;
  box_in_use(2, kDosAdvisorBoxKey);
  call(229, 1, {0, 0, 0, 0});
  call(229, 2);
  EXPECT_EQ(s().advisor.state, 3);
  EXPECT_NE(dos_preskin_box_of(e, kDosAdvisorBoxKey), nullptr) << "the first exit";
  call(229, 2);
  EXPECT_EQ(s().advisor.state, 0);
  EXPECT_EQ(s().advisor.ended, 1u);
  EXPECT_EQ(dos_preskin_box_of(e, kDosAdvisorBoxKey), nullptr);
  // An exit without a held box only pops its frame.
  box_in_use(2, kDosAdvisorBoxKey);
  s().advisor.state = 1;
  call(229, 2);
  call(229, 2);
  EXPECT_EQ(s().advisor.state, 1);
  EXPECT_NE(dos_preskin_box_of(e, kDosAdvisorBoxKey), nullptr);
}

TEST_F(DosDescriptionProbes, AMenuZExitClosesTheLeaderReplicasBoxOnly) {
  const FarPtr t = text("Hail");
  struct Case {
    int16_t template_id;
    uint16_t window;
    bool closed;
  };
  for (const Case c : {Case{142, 0x80, true}, Case{136, 0x81, false}, Case{142, 0, false}}) {
    call(230, 1, {0, 0, lo(t), hi(t), 0, 0});
    DosDialogDescription& d = s().descriptions[s().count - 1];
    d.window = c.window;
    d.template_id = c.template_id;
    box_in_use(0, 0x80);
    box_in_use(1, 0x81);
    call(230, 2);
    EXPECT_EQ(s().count, 0);
    EXPECT_EQ(dos_preskin_box_of(e, 0x80) == nullptr, c.closed) << c.template_id << " " << c.window;
    EXPECT_NE(dos_preskin_box_of(e, 0x81), nullptr);
  }
}

TEST_F(DosDescriptionProbes, TheResetFreesBoxesAndCoversAndStartsTheDescriptionsAfresh) {
  box_in_use(0, 0x40);
  box_in_use(5, 0x41);
  e->boxes.shown_mask = 0x21;
  e->boxes.counter = 9;
  DosCoverState& c = e->covers;
  c.slots[3] = DosCover{1, 1, 0, 0x40, 0, 0, 0, 10, 10};
  c.closes = 4;
  c.palette[5] = 7;
  c.palette_changes = 2;
  const FarPtr t = text("Hail");
  call(229, 1, {0, 0, 0, 0});
  call(230, 1, {0, 0, lo(t), hi(t), 0, 0});
  s().advisor.state = 2;
  s().call_sites[2].site = -1;
  dos_preskin_reset(e);
  for (const DosBoxRecord& b : e->boxes.records) EXPECT_EQ(b.in_use, 0);
  EXPECT_EQ(e->boxes.shown_mask, 0u);
  EXPECT_EQ(e->boxes.counter, 0);
  for (const DosCover& slot : c.slots) EXPECT_EQ(slot.in_use, 0);
  EXPECT_EQ(c.closes, 0u);
  EXPECT_EQ(c.palette[5], 0);
  EXPECT_EQ(c.palette_changes, 0u);
  EXPECT_EQ(c.surface.pixels, nullptr);
  EXPECT_EQ(s().count, 0);
  EXPECT_EQ(s().frame_count, 0);
  EXPECT_EQ(s().advisor.state, 0);
  EXPECT_EQ(s().capture.file, -1);
  EXPECT_GE(s().call_sites[2].site, 0) << "the call-site table resolved again";
}

}  // namespace
