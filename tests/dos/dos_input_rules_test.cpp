// The input-rule table as compiled, the classification of key downs on the screens that judge
// them, the value a rule acts on, and the modifier mask the core is left to see.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_rules.h"
#include "host/host_input.h"
#include "dos_engine_fixture.h"
#include "support/dos_modules_double.h"

namespace {

constexpr uint16_t kRulesVkShift = 16, kRulesVkCtrl = 17, kRulesVkAlt = 18;

// A menu of count rows with the given selection, every row keyed by its letter in keys.
DosMenu rules_menu(int32_t count, int32_t selected, const char* keys = "") {
  DosMenu m;
  std::memset(&m, 0, sizeof m);
  // A row without a letter holds 0xFF, not 0, so no letter the tests type can match it. This has
  // to follow the clearing of the whole menu.
  std::memset(m.keys, 0xFF, sizeof m.keys);
  for (int32_t i = 0; keys[i] != '\0'; ++i) m.keys[i] = static_cast<uint8_t>(keys[i]);
  m.item_count = static_cast<int16_t>(count);
  m.selected = static_cast<int8_t>(selected);
  return m;
}

// The context keeps a pointer to the menu, so the menu must outlive it, and a test can change
// menu.selected and classify again.
DosInputContext rules_context(uint64_t kind, uint8_t state = CORE_READY, DosMenu* menu = nullptr) {
  DosInputContext c{};
  c.kind = kind;
  c.core_state = state;
  c.menu = menu;
  c.space = 1;
  return c;
}

// A character of -1 means none and the field stays 0; otherwise bit 0x8000 marks it as present, so
// 'N' becomes 0x804E. The target is set by hand because dos_event_make leaves it 0.
InputEvent rules_key(uint16_t vk, int32_t character = -1, uint8_t target = 1) {
  InputEvent e = dos_event_make(kInputKeyDown, vk, 0,
                                character < 0 ? 0 : static_cast<uint16_t>(0x8000 | character), 0, 0, 0);
  e.target = target;
  return e;
}

class DosInputRules : public ::testing::Test {
 protected:
  // State 1 is a press passed on, state 2 one that was consumed. Keys stay held until a test
  // clears input.keys, so calls add up to a chord.
  void hold(uint16_t vk, uint8_t state = 1) {
    engine->input.keys[vk].active = 1;
    engine->input.keys[vk].state = state;
  }
  DosEventClass classify(const InputEvent& e, const DosInputContext& c) {
    DosEventClass out = dos_event_class_start();
    dos_classify_key(engine, &e, &c, &out);
    return out;
  }
  DosTestEngine engine{0};
  // Declared after the engine it is built from, so it is also destroyed before it.
  DosModulesDouble modules{engine};
};

// Tests below name rules by row number, so a row inserted or moved in the table breaks them; the
// identifiers checked here show such a shift directly.
TEST(DosInputRuleTable, RowsReadBackAsWritten) {
  const DosInputRule& r0 = kDosInputRules[0];
  EXPECT_STREQ(r0.id, "I-intro/modifier");
  EXPECT_EQ(r0.kinds, 0x7u);
  EXPECT_EQ(r0.core_states, 0x7);
  EXPECT_EQ(r0.classes, 0x8000u);
  EXPECT_EQ(r0.action, 2);
  EXPECT_EQ(r0.plan_length, 1);
  EXPECT_EQ(r0.plan[0].step_count, 0);

  const DosInputRule& r25 = kDosInputRules[25];
  EXPECT_STREQ(r25.id, "I-title/release/core-title");
  EXPECT_EQ(r25.kinds, CTX_TITLE);
  EXPECT_EQ(r25.core_states, CORE_READY);
  EXPECT_EQ(r25.classes, EC_RELEASE);
  EXPECT_EQ(r25.action, 4);
  EXPECT_EQ(r25.centre_mode, 2);
  ASSERT_EQ(r25.plan_length, 2);
  EXPECT_EQ(r25.plan[0].wait, 0);
  EXPECT_EQ(r25.plan[0].wait_argument, 0);
  ASSERT_EQ(r25.plan[0].step_count, 1);
  EXPECT_EQ(r25.plan[0].steps[0], 4);
  EXPECT_EQ(r25.plan[1].wait, 2);
  EXPECT_EQ(r25.plan[1].wait_argument, -1);
  ASSERT_EQ(r25.plan[1].step_count, 1);
  EXPECT_EQ(r25.plan[1].steps[0], 2);

  const DosInputRule& r153 = kDosInputRules[153];
  EXPECT_STREQ(r153.id, "I-play/fkey");
  EXPECT_EQ(r153.kinds, CTX_PLAY);
  EXPECT_EQ(r153.classes, EC_FKEY);
  ASSERT_EQ(r153.plan[0].step_count, 1);
  EXPECT_EQ(r153.plan[0].steps[0], 11);

  EXPECT_STREQ(kDosInputRules[164].id, "I-none/key");
  EXPECT_EQ(kDosInputRules[164].classes, EC_KEY | EC_CHAR);
  EXPECT_EQ(kDosInputRules[164].action, 1);
  EXPECT_STREQ(kDosInputRules[165].id, "I-none/press");
  EXPECT_EQ(kDosInputRules[165].classes, EC_PRESS | EC_RIGHT_PRESS);
  EXPECT_EQ(kDosInputRules[165].action, 2);

  // The longest plans: three elements; the widest element: two steps.
  const DosInputRule& r26 = kDosInputRules[26];
  ASSERT_EQ(r26.plan_length, 3);
  EXPECT_EQ(r26.plan[0].steps[0], 5);
  EXPECT_EQ(r26.plan[1].wait_argument, 1);
  EXPECT_EQ(kDosInputRules[62].plan[0].step_count, 2);
  EXPECT_EQ(kDosInputRules[62].plan[0].steps[1], 8);
}

// Each case compares the complete class set, so an extra bit fails as surely as a missing one. Up
// and Down expect -1 because the destination row is worked out later by dos_rule_value.
TEST_F(DosInputRules, KeysClassifyByScreenAndHeldKeys) {
  DosMenu title_none = rules_menu(4, -1);
  DosMenu custom_row2 = rules_menu(4, 2);
  struct Case {
    const char* what;
    uint64_t kind;
    DosMenu* menu;
    uint16_t held[2];
    uint16_t vk;
    int32_t character;
    uint8_t target;
    uint32_t classes;
    int32_t value;
  };
  // Function keys yield the character code of their digit: F1 (112) gives 49, '1', while F10 (121)
  // wraps to 48, '0'; Shift or Ctrl takes EC_FKEY and the value away. Ctrl also strips EC_SOUND
  // from Alt+V, yet leaves Alt+H as help. Down from row 2 of the custom question is an edge
  // although the menu has four rows.
  const Case cases[] = {
      {"Alt+H on a custom question", CTX_CUSTOM_CHOOSE, nullptr, {kRulesVkAlt}, 'H', -1, 1,
       EC_KEY | EC_ALT | EC_HELP, -1},
      {"Alt+Ctrl+H on a custom question", CTX_CUSTOM_CHOOSE_LAST, nullptr, {kRulesVkAlt, kRulesVkCtrl}, 'H', -1, 1,
       EC_KEY | EC_ALT | EC_HELP, -1},
      {"Alt+V", CTX_PLAY, nullptr, {kRulesVkAlt}, 'V', -1, 2, EC_KEY | EC_ALT | EC_SOUND, 109},
      {"Alt+Ctrl+V", CTX_PLAY, nullptr, {kRulesVkAlt, kRulesVkCtrl}, 'V', -1, 2, EC_KEY | EC_ALT, -1},
      {"Alt+O without a drop-down", CTX_PLAY, nullptr, {kRulesVkAlt}, 'O', -1, 2, EC_KEY | EC_ALT | EC_DEAD, -1},
      {"Alt+Q", CTX_PLAY, nullptr, {kRulesVkAlt}, 'Q', -1, 2, EC_KEY | EC_ALT | EC_QUIT, 115},
      {"Alt+C", CTX_PLAY, nullptr, {kRulesVkAlt}, 'C', -1, 2, EC_KEY | EC_ALT | EC_GAME_MENU, 6},
      {"Alt alone on the play screen", CTX_PLAY, nullptr, {kRulesVkAlt}, kRulesVkAlt, -1, 2,
       EC_KEY | EC_MODIFIER | EC_DEAD, -1},
      {"Alt alone on the replica screen", CTX_PLAY, nullptr, {kRulesVkAlt}, kRulesVkAlt, -1, 1,
       EC_KEY | EC_MODIFIER, -1},
      {"Shift alone on the play screen", CTX_PLAY, nullptr, {kRulesVkShift}, kRulesVkShift, -1, 2,
       EC_KEY | EC_MODIFIER, -1},
      {"F1", CTX_PLAY, nullptr, {}, 112, -1, 2, EC_KEY | EC_FKEY, 49},
      {"F10", CTX_PLAY, nullptr, {}, 121, -1, 2, EC_KEY | EC_FKEY, 48},
      {"Shift+F5", CTX_PLAY, nullptr, {kRulesVkShift}, 116, -1, 2, EC_KEY, -1},
      {"Ctrl+F5", CTX_PLAY, nullptr, {kRulesVkCtrl}, 116, -1, 2, EC_KEY, -1},
      {"Return on the title, no row", CTX_TITLE, &title_none, {}, 13, 13, 1, EC_KEY, -1},
      {"Space on the title, no row", CTX_TITLE, &title_none, {}, 32, 32, 1, EC_KEY, -1},
      {"Up on the title, no row", CTX_TITLE, &title_none, {}, 38, -1, 1, EC_KEY | EC_UP, -1},
      {"Down on the title, no row", CTX_TITLE, &title_none, {}, 40, -1, 1, EC_KEY | EC_DOWN, -1},
      {"n on the title", CTX_TITLE, &title_none, {}, 'N', 'N', 1, EC_KEY | EC_SHORTCUT, -1},
      {"Down from custom row 2", CTX_CUSTOM_CHOOSE, &custom_row2, {}, 40, -1, 1, EC_KEY | EC_EDGE, -1},
      {"Up from custom row 2", CTX_CUSTOM_CHOOSE, &custom_row2, {}, 38, -1, 1, EC_KEY | EC_UP, -1},
      {"127 in a text field", CTX_TEXT, nullptr, {}, 0, 127, 1, EC_KEY, -1},
      {"0xE9 in a text field", CTX_TEXT, nullptr, {}, 0, 0xE9, 1, EC_KEY | EC_EDIT, -1},
      {"Insert in a text field", CTX_TEXT, nullptr, {}, 45, -1, 1, EC_KEY | EC_INSERT, -1},
      {"Escape", CTX_NONE, nullptr, {}, 27, 27, 1, EC_KEY | EC_ESCAPE, -1},
  };
  for (const Case& c : cases) {
    // The cases share one engine, so a key left held, such as Alt, would add its classes to the
    // next case.
    std::memset(engine->input.keys, 0, sizeof engine->input.keys);
    for (uint16_t k : c.held)
      if (k != 0) hold(k);
    const DosInputContext context = rules_context(c.kind, CORE_READY, c.menu);
    const DosEventClass out = classify(rules_key(c.vk, c.character, c.target), context);
    EXPECT_EQ(out.classes, c.classes) << c.what;
    EXPECT_EQ(out.value, c.value) << c.what;
  }
}

TEST_F(DosInputRules, AltAloneOnThePlayScreenIsConsumedBeforeTheKeyRowPassesIt) {
  const DosInputContext play = rules_context(CTX_PLAY, CORE_WAIT);
  hold(kRulesVkAlt);
  // Alt and Shift both carry EC_KEY and EC_MODIFIER; Alt adds EC_DEAD on target 2. The search has
  // to stop at row 157 before it reaches row 159, so the order of the rows decides that Alt is
  // consumed and not passed.
  const DosInputRule* alt = dos_rule_find(&play, classify(rules_key(kRulesVkAlt, -1, 2), play).classes);
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt - kDosInputRules, 157);
  EXPECT_EQ(alt->action, 2);

  std::memset(engine->input.keys, 0, sizeof engine->input.keys);
  hold(kRulesVkShift);
  const DosInputRule* shift = dos_rule_find(&play, classify(rules_key(kRulesVkShift, -1, 2), play).classes);
  ASSERT_NE(shift, nullptr);
  EXPECT_EQ(shift - kDosInputRules, 159);
  EXPECT_EQ(shift->action, 1);

  DosInputContext nowhere = rules_context(CTX_CITY, CORE_READY);
  EXPECT_EQ(dos_rule_find(&nowhere, EC_ESCAPE), nullptr) << "no city row takes Escape alone";
  // core_states is a bit set, so a core_state of 0 shares no bit with a row and finds none.
  // Callers must expect a null rule.
  nowhere.core_state = 0;
  EXPECT_EQ(dos_rule_find(&nowhere, EC_KEY), nullptr) << "no core state, no row";
}

// A wrapping setup list of ring 4 whose rows show the core's items 3, 0, 1: Down from the row of
// the last item moves because the next row shows item 0; a gap in the ring is an edge.
TEST_F(DosInputRules, AWrappingSetupListMovesOnlyAlongItsRing) {
  // Row 0 shows core item 3, row 1 item 0, row 2 item 2. Down from row 0 looks for (3 + 1) mod 4 =
  // 0 and finds it in row 1; from row 1 it looks for item 1, but row 2 shows item 2, so that is an
  // edge.
  const int8_t map[] = {3, 0, 2};
  DosMenu menu = rules_menu(3, 0);
  DosInputContext c = rules_context(CTX_SETUP_TRIBE, CORE_READY, &menu);
  c.item_map = map;
  c.item_count = 3;
  c.ring_size = 4;
  EXPECT_EQ(classify(rules_key(40), c).classes, EC_KEY | EC_DOWN) << "3 -> 0 wraps";
  menu.selected = 1;
  EXPECT_EQ(classify(rules_key(40), c).classes, EC_KEY | EC_EDGE) << "0 -> 2 skips item 1";
  EXPECT_EQ(classify(rules_key(38), c).classes, EC_KEY | EC_UP) << "0 -> 3 wraps back";
  c.ring_size = 0;
  EXPECT_EQ(classify(rules_key(38), c).classes, EC_KEY | EC_EDGE) << "no ring, no move";

  // The core's selection off the list: Up and Down move the core's bar, Return chooses on it.
  c.ring_size = 4;
  c.core_off_list = 1;
  // The bar stands on row 1 and Down reports 2, the next row and also the item shown there. On the
  // last row no move is left, yet Return still chooses.
  DosEventClass down = classify(rules_key(40), c);
  EXPECT_EQ(down.classes, EC_KEY | EC_BAR_MOVE);
  EXPECT_EQ(down.value, 2);
  menu.selected = 2;
  EXPECT_EQ(classify(rules_key(40), c).classes, EC_KEY | EC_EDGE) << "past the last row";
  EXPECT_EQ(classify(rules_key(13, 13), c).classes, EC_KEY | EC_RETURN | EC_BAR_CHOOSE);
}

TEST_F(DosInputRules, LettersPickTheNextEnabledRowWithThatKey) {
  // Rows 1 and 3 share the letter b, and the search starts after the selection: from row 0 it
  // gives row 1, from row 1 it gives row 3.
  DosMenu menu = rules_menu(4, 0, "abab");
  DosInputContext c = rules_context(CTX_MENU, CORE_READY, &menu);
  DosEventClass b = classify(rules_key('B', 'b'), c);
  EXPECT_EQ(b.classes, EC_KEY | EC_HOTKEY);
  EXPECT_EQ(b.hotkey_row, 1);
  menu.selected = 1;
  EXPECT_EQ(classify(rules_key('B', 'b'), c).hotkey_row, 3);
  const int8_t map[] = {0, 1, 2, -1};
  c.item_map = map;
  c.item_count = 4;
  EXPECT_EQ(classify(rules_key('B', 'b'), c).classes, EC_KEY) << "the row has no core item";
}

TEST_F(DosInputRules, EscapeInABoxTakesItsEscapeRow) {
  DosMenu menu = rules_menu(3, 0);
  DosInputContext c = rules_context(CTX_MENU, CORE_READY, &menu);
  c.window = 0x2A0;
  modules.box(0x2A0, 1, 1, menu);
  modules.description(0x2A0, 1, 2);
  DosEventClass out = classify(rules_key(27, 27), c);
  EXPECT_EQ(out.classes, EC_KEY | EC_ESCAPE | EC_ESCAPE_ROW);
  EXPECT_EQ(out.value, 2);
  const DosInputRule* rule = dos_rule_find(&c, out.classes);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule - kDosInputRules, 129);
  EXPECT_EQ(dos_rule_value(rule, &out, &c), 2);
  // The row is still given as 2, but the 0 before it says the dialog answers none, so
  // EC_ESCAPE_ROW is gone.
  modules.description(0x2A0, 0, 2);
  EXPECT_EQ(classify(rules_key(27, 27), c).classes, EC_KEY | EC_ESCAPE) << "a dialog that answers no row";
}

// The value depends on the rule row, the class bits and the context together: row 74 serves both
// Up and Down, and with menu row 1 selected gives 1 - 1 = 0 or 1 + 1 = 2. The custom_row of 2 is
// not the starting point, or the results would be 1 and 3.
TEST(DosInputRuleValue, EachCaseOfTheValue) {
  const int8_t map[] = {5, 6, 7};
  DosMenu menu = rules_menu(3, 1);
  DosInputContext space = rules_context(CTX_SPACE);
  space.target_window = 0x31;
  space.launch_window = 0x77;
  DosInputContext custom = rules_context(CTX_CUSTOM_CHOOSE, CORE_READY, &menu);
  custom.custom_row = 2;
  DosInputContext mapped = rules_context(CTX_SETUP_TRIBE, CORE_READY, &menu);
  mapped.item_map = map;
  mapped.item_count = 3;
  const DosInputContext bare = rules_context(CTX_NONE);
  struct Case {
    const char* what;
    int32_t row;
    uint32_t classes;
    const DosInputContext* context;
    int32_t value;
  };
  DosEventClass base = dos_event_class_start();
  base.shortcut = 2;
  base.hotkey_row = 2;
  // 42 differs from the other inputs, so a case returning it must have read the event's own value.
  // Through the map hotkey_row 2 becomes map[2] = 7 and the selected row 1 becomes map[1] = 6.
  base.value = 42;
  const Case cases[] = {
      {"arrival launch", 122, EC_HOTKEY, &space, 0x77},
      {"arrival other", 123, EC_KEY, &space, 0x31},
      {"custom help", 71, EC_HELP, &custom, 11},
      {"function key", 153, EC_FKEY, &bare, 42},
      {"custom Up", 74, EC_UP, &custom, 0},
      {"custom Down", 74, EC_DOWN, &custom, 2},
      {"shortcut", 1, EC_SHORTCUT, &bare, 2},
      {"hotkey through the map", 49, EC_HOTKEY, &mapped, 7},
      {"release", 55, EC_RELEASE, &mapped, 42},
      {"escape", 47, EC_ESCAPE, &mapped, 0},
      {"current row through the map", 44, EC_RETURN, &mapped, 6},
      {"no menu", 164, EC_KEY, &bare, -1},
  };
  for (const Case& c : cases) {
    DosEventClass e = base;
    e.classes = c.classes;
    EXPECT_EQ(dos_rule_value(&kDosInputRules[c.row], &e, c.context), c.value) << c.what;
  }
}

TEST_F(DosInputRules, ConsumedShiftAndCtrlAreMaskedFromWhatTheCoreSees) {
  EXPECT_EQ(dos_mask_modifiers(engine, 0xF), 0xF);
  hold(kRulesVkShift, 1);
  EXPECT_EQ(dos_mask_modifiers(engine, 0xF), 0xF) << "a passed Shift stays";
  // Only a key held in state 2 loses its bit: Shift clears 4, so 0xF becomes 0xB, and Ctrl then
  // clears 8 as well, leaving 0x3, because Shift is still held.
  hold(kRulesVkShift, 2);
  EXPECT_EQ(dos_mask_modifiers(engine, 0xF), 0xB);
  hold(kRulesVkCtrl, 2);
  EXPECT_EQ(dos_mask_modifiers(engine, 0xF), 0x3);
}

TEST(DosInputSmallRoutines, MapRowsLettersAndCopies) {
  const int8_t map[] = {4, -1};
  DosInputContext c{};
  // Without a map a row is its own item, and -1 stays -1. With a map of two, row 2 lies past
  // item_count and gives -1 instead of a read beyond the array.
  EXPECT_EQ(dos_context_map_row(&c, 3), 3);
  EXPECT_EQ(dos_context_map_row(&c, -1), -1);
  c.item_map = map;
  c.item_count = 2;
  EXPECT_EQ(dos_context_map_row(&c, 0), 4);
  EXPECT_EQ(dos_context_map_row(&c, 1), -1);
  EXPECT_EQ(dos_context_map_row(&c, 2), -1);
  EXPECT_EQ(dos_lower_letter('Q'), 'q');
  EXPECT_EQ(dos_lower_letter('['), '[');
  // Besides Shift, Ctrl and Alt the lock keys count as modifiers: Caps Lock 20, Num Lock 144,
  // Scroll Lock 145. Pause, 19, lies between Alt and Caps Lock but does not, so a plain range test
  // would be wrong.
  for (int32_t vk : {16, 17, 18, 20, 144, 145}) EXPECT_EQ(dos_is_modifier_key(vk), 1) << vk;
  EXPECT_EQ(dos_is_modifier_key(19), 0);
  InputEvent e = dos_event_make(kInputKeyDown, 65, 30, 0x8061, 1, 2, 4);
  e.target = 2;
  InputEvent out{};
  // The last argument is the room in the output: with 0 nothing is copied. The byte comparison
  // below includes target, which the copy has to carry along.
  EXPECT_EQ(dos_event_copy_one(&e, &out, 0), 0);
  ASSERT_EQ(dos_event_copy_one(&e, &out, 1), 1);
  EXPECT_EQ(std::memcmp(&e, &out, sizeof e), 0);
  EXPECT_EQ(dos_event_make(1, 2, 3, 4, 5, 6, 7).target, 0);
}

}  // namespace
