// A bound description's box over the core's dialog windows: the game's message and the window's
// choices 500 to 520, the position it takes, the placement by tag, the box closed when there is
// nothing to show, and what hiding the dialog does to its box and the advisor hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"
#include "dos_input_fixture.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"

namespace {

class DosBoxBuild : public DosInputTest {
 protected:
  void TearDown() override {
    dos_boxes_reset(engine);
    DosInputTest::TearDown();
  }
  // The newest description, made by a MenuZ of the text and bound to the window.
  DosDialogDescription& described(const std::string& text, uint16_t window, uint8_t row = 255, uint8_t tag = 0) {
    dos_menu_dialog_enter(engine, 40, 30, text.data(), text.size(), -1);
    DosDescriptionState& s = engine->descriptions;
    DosDialogDescription& d = s.descriptions[s.count - 1];
    d.window = window;
    d.bound = 1;
    d.row = row;
    d.tag = tag;
    d.template_id = 136;
    d.rebuild = 1;
    return d;
  }
  void event(uint16_t kind, uint16_t window) {
    WindowEvent ev{};
    ev.kind = kind;
    ev.handle = window;
    dos_descriptions_message(engine, &ev);
  }
  uint16_t dialog() { return create("STATIC", "", kDosInPopup, 100, 100, 300, 200); }
};

TEST_F(DosBoxBuild, TheBoxTakesTheGamesMessageAndTheWindowsChoicesInIdOrder) {
  const uint16_t d = dialog();
  const uint16_t stay = create("BUTTON", "Stay", kDosInChild | kWsDisabled, 10, 80, 80, 20, d, 503);
  const uint16_t fine = create("BUTTON", "&Fine", kDosInChild, 10, 50, 80, 20, d, 501);
  create("BUTTON", "Help", kDosInChild, 10, 110, 80, 20, d, 102);
  DosDialogDescription& desc = described("Rome grows._Fine_Stay", d, 1);
  dos_description_build_box(engine, &desc);
  EXPECT_EQ(desc.rebuild, 0);
  const DosBoxRecord* box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  const DosMenuRecord& c = box->content;
  EXPECT_EQ(c.kind, 1);
  EXPECT_EQ(c.x, 40) << "no position given: MenuZ's";
  EXPECT_EQ(c.y, 30);
  ASSERT_EQ(c.line_count, 1);
  EXPECT_STREQ(c.lines[0], "Rome grows.");
  ASSERT_EQ(c.item_count, 2) << "the choices only";
  EXPECT_STREQ(dos_menu_item_text(&c, 0), " Fine");
  EXPECT_STREQ(dos_menu_item_text(&c, 1), " Stay");
  EXPECT_EQ(c.ids[0], static_cast<int16_t>(fine));
  EXPECT_EQ(c.ids[1], static_cast<int16_t>(stay));
  EXPECT_EQ(c.indexes[0], 1);
  EXPECT_EQ(c.indexes[1], 3);
  EXPECT_EQ(c.disabled_mask, 2u);
  W16WindowInfo info{};
  ASSERT_TRUE(core_window_info(fine, &info));
  const int16_t rect[4] = {static_cast<int16_t>(info.window_rect.left), static_cast<int16_t>(info.window_rect.top),
                           static_cast<int16_t>(info.window_rect.right), static_cast<int16_t>(info.window_rect.bottom)};
  EXPECT_EQ(std::memcmp(c.rects[0], rect, sizeof rect), 0);
  EXPECT_EQ(c.selected, 1) << "the game's row";
  EXPECT_EQ(box->template_id, 136);
  EXPECT_EQ(box->anchor_mode, 0);

  // A given position wins; rebuilt with the same content the box stays.
  desc.position_given = 1;
  desc.x = 60;
  desc.y = 12;
  desc.rebuild = 1;
  dos_description_build_box(engine, &desc);
  box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->content.x, 60);
  EXPECT_EQ(box->content.y, 12);
  EXPECT_EQ(box->anchor_mode, 1);

  // Nothing to show closes it.
  const uint16_t empty = dialog();
  DosDialogDescription& none = described("_", empty);
  dos_description_build_box(engine, &none);
  EXPECT_EQ(dos_preskin_box_of(engine, empty), nullptr);
  EXPECT_EQ(none.rebuild, 0);
}

TEST_F(DosBoxBuild, PlacementByTag) {
  struct Case {
    uint8_t tag;
    const char* text;
    int32_t lines;
    int16_t x, y;
    uint8_t font;
  };
  const Case cases[] = {
      {16, "Pick", -1, 80, 64, 1},           {17, "One\rTwo\rThree", -1, 8, 168 - 16, 2},
      {17, "One\rTwo\rThree", 4, 8, 136, 2}, {17, "One", -1, 8, 168, 2},
      {1, "Quit?", -1, 33, 44, 1},
  };
  for (const Case& c : cases) {
    DosDialogDescription d{};
    d.tag = c.tag;
    std::strncpy(d.text, c.text, sizeof d.text - 1);
    DosMenuRecord r;
    dos_menu_record_init(&r, 1, 1, 33, 44);
    dos_preskin_place_by_tag(&d, &r, c.lines);
    EXPECT_EQ(r.x, c.x) << int{c.tag} << " " << c.lines;
    EXPECT_EQ(r.y, c.y) << int{c.tag} << " " << c.lines;
    EXPECT_EQ(r.font, c.font) << int{c.tag};
  }
}

TEST_F(DosBoxBuild, HidingTheDialogClosesItsBoxOrHoldsTheAdvisorsOnce) {
  const uint16_t d = dialog();
  create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, d, 500);
  DosDialogDescription& desc = described("Rome grows._Fine", d);
  dos_description_build_box(engine, &desc);
  ASSERT_NE(dos_preskin_box_of(engine, d), nullptr);
  event(kWinEvHidden, d);
  EXPECT_EQ(dos_preskin_box_of(engine, d), nullptr);
  EXPECT_EQ(desc.window, 0) << "unbound";

  // The advisor's dialog in state 1 on an instance not shown: its box closes and the hold ends.
  const uint16_t advisor = dialog();
  DosDialogDescription& a = described("Irrigate more.", advisor, 255, 17);
  dos_description_build_box(engine, &a);
  DosAdvisorHold& hold = engine->descriptions.advisor;
  hold.state = 1;
  hold.window = advisor;
  event(kWinEvHidden, advisor);
  EXPECT_EQ(hold.state, 0);
  EXPECT_EQ(dos_preskin_box_of(engine, advisor), nullptr);
  EXPECT_EQ(dos_preskin_box_of(engine, kDosAdvisorBoxKey), nullptr);

  // Once its Enter was sent the box is held on as 0xFF50, free of its window.
  a.window = advisor;
  a.rebuild = 1;
  dos_description_build_box(engine, &a);
  hold.state = 2;
  hold.window = advisor;
  event(kWinEvDestroyed, advisor);
  EXPECT_EQ(hold.state, 3);
  EXPECT_EQ(hold.held, 1u);
  EXPECT_EQ(hold.window, 0);
  EXPECT_EQ(dos_preskin_box_of(engine, advisor), nullptr);
  const DosBoxRecord* held = dos_preskin_box_of(engine, kDosAdvisorBoxKey);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->content.kind, 3);
  EXPECT_EQ(held->free_floating, 1);

  // A text change marks the description for rebuilding, and the pass rebuilds it.
  const uint16_t third = dialog();
  DosDialogDescription& t = described("Again", third);
  t.rebuild = 0;
  event(kWinEvText, third);
  EXPECT_EQ(t.rebuild, 0) << "marked, then built by the pass";
  EXPECT_NE(dos_preskin_box_of(engine, third), nullptr);
}

}  // namespace
