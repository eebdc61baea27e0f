// The remaining dialogs scene in both editions over a fake game: the dialog scenes' shared helpers,
// the following of choice lists, dialogs and notes, the word wrap, the box toolkit with the message
// box, the unit stack list and the open menus, the notes' topics, reflow and box, and goldens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_drop_down.h"
#include "m68_core_fixture.h"
#include "m68_remaining_fixture.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {


// ---- the shared helpers

TEST(M68SceneHelpers, AppendStopsAtTheBufferEndUnchanged) {
  // The z filling shows whether a refused append wrote anything. Index 2047 is kept for the
  // terminator, so one more character fits at 2046 but not at 2047.
  std::vector<char> text(2048, 'z');
  const uint8_t x = 'x';
  int32_t at = 2047;
  EXPECT_EQ(m68_text_append(text.data(), &at, &x, 1), 0);
  EXPECT_EQ(at, 2047);
  EXPECT_EQ(text[2047], 'z');
  at = 2046;
  EXPECT_EQ(m68_text_append(text.data(), &at, &x, 1), 1);
  EXPECT_EQ(at, 2047);
  EXPECT_EQ(text[2046], 'x');
  EXPECT_EQ(text[2047], '\0');
  EXPECT_EQ(m68_text_append(text.data(), &at, nullptr, 0), 0);
}

TEST(M68SceneHelpers, DigitsAndTextModes) {
  // As digits, a piece may have a minus in front and at most six digits. As text, an underscore is
  // refused, which is also the character that separates a menu's choices. An empty piece is
  // refused in text mode.
  struct Case {
    const char* piece;
    int32_t digits, ok;
  } cases[] = {{"-12", 1, 1}, {"1-2", 1, 0}, {"1234567", 1, 0}, {"123456", 1, 1}, {"a_b", 0, 0},
               {"Rome", 0, 1}, {"", 0, 0}};
  for (const Case& c : cases) {
    char text[2048] = "";
    int32_t at = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(c.piece);
    EXPECT_EQ(m68_text_append_ascii(text, &at, p, p + std::strlen(c.piece), c.digits), c.ok) << c.piece;
    if (c.ok != 0) EXPECT_STREQ(text, c.piece);
  }
  std::string long_text(81, 'a');
  char text[2048] = "";
  int32_t at = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(long_text.data());
  // Text of 81 characters is one too long for a single piece, while 80 are accepted.
  EXPECT_EQ(m68_text_append_ascii(text, &at, p, p + 81, 0), 0);
  EXPECT_EQ(m68_text_append_ascii(text, &at, p, p + 80, 0), 1);
}

TEST(M68SceneHelpers, FarAddressesAndBigEndianWords) {
  // The offset wraps without carrying into the segment: 0xFFF0 + 0x20 is 0x10010, of which 0x0010
  // remains.
  EXPECT_EQ(m68_far_add(vm_far(0x1170, 0xFFF0), 32), vm_far(0x1170, 0x0010));
  const uint8_t bytes[] = {0xFF, 0xFE, 0x01, 0x02};
  // The high byte comes first and the word is signed, so FF FE reads as -2.
  EXPECT_EQ(m68_be16(bytes, 0), -2);
  EXPECT_EQ(m68_be16(bytes, 2), 0x0102);
}

TEST(M68SceneHelpers, GameStringsOfAtMost127Characters) {
  M68FakeGame game;
  char out[512];
  game.string(kRemText, std::string(127, 'a'));
  EXPECT_EQ(m68_read_game_string(kRemText, out), 1);
  EXPECT_EQ(std::strlen(out), 127u);
  game.string(kRemText, std::string(128, 'b'));
  EXPECT_EQ(m68_read_game_string(kRemText, out), 0);
  // The offset wraps within the segment.
  game.string(vm_far(0x1500, 0xFFFE), "abc");
  // The string starts two bytes before the end of the segment, so its c is read from offset 0.
  EXPECT_EQ(m68_read_game_string(vm_far(0x1500, 0xFFFE), out), 1);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(m68_read_game_string(vm_far(0x1600, 0), out), 0);
}

TEST(M68SceneHelpers, ControlsOnlyAmongTheFirst128Children) {
  M68FakeGame game;
  game.window(kRemDialog, "DIALOG");
  // The ids run from 600 to 729. The child with id 727 is the 128th and still found; 728 is one
  // too far.
  for (uint16_t i = 0; i < 130; ++i) game.window(static_cast<uint16_t>(0x1000 + i), "BUTTON", kRemDialog, 600 + i);
  EXPECT_EQ(m68_find_control(kRemDialog, 600 + 127), 0x1000 + 127);
  EXPECT_EQ(m68_find_control(kRemDialog, 600 + 128), 0);
  game.active = kRemDialog;
  EXPECT_EQ(m68_window_is_active(kRemDialog), 1);
  // The active window does not count as active while it is disabled.
  game.windows[kRemDialog].enabled = 0;
  EXPECT_EQ(m68_window_is_active(kRemDialog), 0);
  EXPECT_EQ(m68_window_is_active(0), 0);
}

TEST(M68SceneHelpers, EachReaderWithItsFlagRule) {
  M68FakeGame game;
  const FarPtr good = vm_far(0x1500, 0x10), bad = vm_far(0x1600, 0x10);
  // Words and bytes are kept apart in the fake game. The 8-bit reads therefore give 0x7F, not the
  // low byte of this word, while the 32-bit read joins two words with the low one first.
  game.words[good] = 0xFFFE;
  game.words[vm_far(0x1500, 0x12)] = 0x0001;
  game.bytes[good] = 0x7F;
  // read16_ok only clears.
  int32_t ok = 0;
  // The value is returned even when the flag was already 0, but a good read does not set the flag
  // again. An earlier failure in a chain of reads is thus kept.
  EXPECT_EQ(m68_read16_ok(good, &ok), -2);
  EXPECT_EQ(ok, 0);
  ok = 1;
  EXPECT_EQ(m68_read16_ok(bad, &ok), 0);
  EXPECT_EQ(ok, 0);
  // _ok: non-zero and read gives 1.
  ok = 2;
  EXPECT_EQ(m68_read8_ok(good, &ok), 0x7F);
  EXPECT_EQ(ok, 1);
  ok = 0;
  m68_read8_ok(good, &ok);
  EXPECT_EQ(ok, 0);
  ok = 5;
  EXPECT_EQ(m68_read32_ok(good, &ok), 0x0001FFFEu);
  EXPECT_EQ(ok, 1);
  // _and: bitwise, so a flag of 2 becomes 0.
  ok = 2;
  m68_read8_and(good, &ok);
  EXPECT_EQ(ok, 0);
  ok = 3;
  m68_read32_and(good, &ok);
  EXPECT_EQ(ok, 1);
  ok = 1;
  m68_read32_and(bad, &ok);
  EXPECT_EQ(ok, 0);
}

// A world of one nation's stacked units for the stack list.
struct RemWorld {
  // Records are raw bytes, as the code under test reads them. For units, byte 0 is the status, 3
  // the type, 10 the next unit in the stack and 11 the home city. Byte 22 of a city is the index
  // of its name.
  uint8_t units[128][12] = {};
  uint8_t cities[128][28] = {};
  WorldSnapshot s{};
  // The snapshot's callbacks are plain function pointers and can capture nothing, so they find the
  // world through this pointer. One RemWorld may live at a time, since a second would replace the
  // first.
  static RemWorld*& current() {
    static RemWorld* w = nullptr;
    return w;
  }
  RemWorld() {
    current() = this;
    // Starting from the unset snapshot leaves every callback that is not replaced below with its
    // default.
    s = *zoom_unset_snapshot();
    s.unit_record = [](const WorldSnapshot*, int32_t, int32_t slot) -> const uint8_t* {
      return slot >= 0 && slot < 128 ? current()->units[slot] : nullptr;
    };
    s.city_record = [](const WorldSnapshot*, int32_t i) -> const uint8_t* {
      return i >= 0 && i < 128 ? current()->cities[i] : nullptr;
    };
    s.city_name = [](const WorldSnapshot*, int32_t i) -> const char* { return i == 3 ? "Rome" : ""; };
    s.generation = 1;
    zoom_routines.world_snapshot = [] { return const_cast<const WorldSnapshot*>(&current()->s); };
  }
  // The hook is put back before the pointer is cleared, so no later reader can reach a world that
  // is gone.
  ~RemWorld() {
    zoom_routines.world_snapshot = zoom_unset_snapshot;
    current() = nullptr;
  }
  // A stack of n units from slot 0, each unit type 5 with home city 0 (named through index 3).
  void stack(int32_t n, int32_t type = 5, int32_t home = 0) {
    cities[0][22] = 3;
    // Each unit links to the next slot and 255 ends the chain: for n = 3 the links are 1, 2 and
    // 255.
    for (int32_t i = 0; i < n; ++i) {
      units[i][3] = static_cast<uint8_t>(type);
      units[i][10] = static_cast<uint8_t>(i + 1 < n ? i + 1 : 255);
      units[i][11] = static_cast<uint8_t>(home);
    }
  }
};


TEST_P(RemainingTest, MenuTextsSplitIntoTitleAndChoices) {
  // With the underscore-as-list flag set, the text is not split. It becomes one title in which
  // each underscore is a line break, and there are no choices.
  struct Case {
    std::string text;
    int32_t as_list, parsed, items;
    const char* title;
  } cases[] = {
      {"Pick one_ Yes_ No", 0, 1, 2, "Pick one"},
      {"Just a title", 0, 1, 0, "Just a title"},
      {"Pick one_ Yes_ No", 1, 1, 0, "Pick one\n Yes\n No"},
  };
  for (const Case& c : cases) {
    game.words[gg::g_messageUnderscoreAsList.base()] = static_cast<uint16_t>(c.as_list);
    menu_z(c.text);
    const M68ReplicaMenu& m = t().menus[0];
    EXPECT_EQ(m.parsed, c.parsed) << c.text;
    EXPECT_EQ(m.item_count, c.items) << c.text;
    EXPECT_STREQ(m.title, c.title);
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.window, kRemDialog);
    // Stage 2 reports that the game left MenuZ. It takes the level off and clears its parsed text,
    // so the next case begins at level 0 again.
    call(kHookMenuZ, 2, 0);
    EXPECT_EQ(t().menu_depth, 0);
    EXPECT_EQ(t().menus[0].parsed, 0);
  }
  game.words[gg::g_messageUnderscoreAsList.base()] = 0;
  std::string text = "T";
  for (int32_t i = 0; i < 24; ++i) text += "_c";
  menu_z(text);
  EXPECT_EQ(t().menus[0].parsed, 1);
  EXPECT_EQ(t().menus[0].item_count, 24);
  // The first menu is still open, so this one goes to level 1. With 25 choices it is one over the
  // limit and is not parsed, and level 0 keeps its own items.
  menu_z(text + "_c");
  EXPECT_EQ(t().menus[1].parsed, 0);
  EXPECT_STREQ(t().menus[0].items[0], "c");
}

TEST_P(RemainingTest, TheGovernmentTitleSplitsOnlyFromSetGovernment) {
  for (uint32_t site : {0x116807E8u, 0x11680800u}) {
    call(kHookShowTextDialog, 1, site, {0, 0, 30, 40});
    menu_z("Select type of Government..._ A_ B", kM68RetShowTextDialog0130);
    // The same title is sent from two call sites, and only the first is the government's. The
    // break therefore depends on the caller and not on the words.
    const bool split = site == 0x116807E8u;
    EXPECT_STREQ(t().menus[0].title, split ? "Select type of\nGovernment..." : "Select type of Government...");
    EXPECT_EQ(t().menus[0].x, 30);
    EXPECT_EQ(t().menus[0].y, 40);
    // The calls are left in the reverse of the order they were entered, the menu before the text
    // dialog around it.
    call(kHookMenuZ, 2, 0);
    call(kHookShowTextDialog, 2, site);
  }
}

TEST_P(RemainingTest, KeyPollsMakeTheListLiveWithItsDisabledChoices) {
  menu_z("Pick_ A_ B");
  game.words[gg::g_menuSelection.base()] = 1;
  call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  EXPECT_EQ(t().menus[0].live, 0);  // no choice controls yet
  game.window(0x410, "BUTTON", kRemDialog, 500);
  // The last argument makes this control disabled. It is choice 1, so bit 1 of the mask is set,
  // which gives 2.
  game.window(0x411, "BUTTON", kRemDialog, 501, 1, 0);
  call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  EXPECT_EQ(t().menus[0].live, 1);
  EXPECT_EQ(t().menus[0].disabled_mask, 2u);
  EXPECT_EQ(t().menus[0].selected, 1);
  // Both polls count, also the first, which came before the choice controls existed.
  EXPECT_EQ(t().menus[0].key_polls, 2);
}

TEST_P(RemainingTest, DialogDepthsSlotsAndBackdrops) {
  M68TestCanvas shown(edition(), 320, 200);
  // Nine dialogs are open at once. One created at depth 9 gets no backdrop of its own, while one
  // created at depth 8 does.
  for (int32_t i = 0; i < 9; ++i) call(kHookGR_DialogOpen, 1, 0x10000000, {}, shown.get());
  EXPECT_EQ(t().dialog_depth, 9);
  message(m68_dialog_created(0x600, 200));
  EXPECT_EQ(m68_replica_find_window(rem, 0x600)->own_backdrop, 0);
  call(kHookGR_DialogOpen, 2, 0x10000000);
  EXPECT_EQ(t().dialog_depth, 8);
  message(m68_dialog_created(0x601, 200));
  EXPECT_EQ(m68_replica_find_window(rem, 0x601)->own_backdrop, 1);
  // 32 slots: the 33rd dialog gets none.
  for (uint16_t i = 2; i < 32; ++i) message(m68_dialog_created(static_cast<uint16_t>(0x600 + i), 200));
  EXPECT_NE(m68_replica_find_window(rem, 0x600 + 31), nullptr);
  // Handles 0x600 to 0x61F now fill the 32 slots, so this dialog is not followed until one of them
  // is destroyed.
  message(m68_dialog_created(0x700, 200));
  EXPECT_EQ(m68_replica_find_window(rem, 0x700), nullptr);
  message(m68_window_event(kWinEvDestroyed, 0x605));
  EXPECT_EQ(m68_replica_find_window(rem, 0x605), nullptr);
  message(m68_dialog_created(0x700, 200));
  // Window 0x605 held slot 5, and the next dialog takes the place it left.
  EXPECT_EQ(m68_replica_find_window(rem, 0x700) - t().windows, 5);
}

TEST_P(RemainingTest, NoteKindsBySite) {
  // The kind comes from the call site and the file name together, and the name's capitals matter:
  // at 0x10E00048, hlp gives 3 and ERR gives 0. A pair that does not match gives 0, as does a
  // known name from an unknown site.
  struct Case {
    uint32_t site;
    const char* name;
    int32_t kind;
  } cases[] = {{0x10E007E1, "HLP", 1}, {0x10E00842, "err", 2}, {0x10E00048, "ERR", 0},
               {0x10E00048, "hlp", 3}, {0x10E00842, "HLP", 0}, {0x10000000, "HLP", 0}};
  for (const Case& c : cases) {
    note(c.site, c.name, "Roads");
    EXPECT_EQ(t().notes[0].kind, c.kind) << c.name;
    call(kHookShowTextNoteDialog, 2, c.site);
  }
  // A help note's window takes the topic's title in capitals and its text from help.txt; an advice
  // note the common title and the topic's line count.
  note(0x10E00048, "HLP", "Roads");
  // The return address says that this open belongs to the note. Without it, the dialog created
  // next would not become the note's window.
  call(kHookGR_DialogOpen, 1, kM68RetShowTextNoteDialog03C7);
  message(m68_dialog_created(0x620, 135));
  const M68ReplicaWindow* help = m68_replica_find_window(rem, 0x620);
  EXPECT_STREQ(help->title, "ROADS");
  EXPECT_EQ(help->text_state, 2);
  EXPECT_STREQ(help->text, "Roads speed\nmovement. They cost work. ");
  EXPECT_EQ(t().note_window[0], 0x620);
  // The note's TextBoxSetup leaves help.txt's text alone.
  game.string(kRemText, "The game's own words");
  game.window(0x620, "DIALOG");
  // The two arguments are a far pointer, offset first: 0x1500:0x0100.
  call(kHookTextBoxSetup, 1, 0x10E0049C, {0x0100, 0x1500});
  EXPECT_EQ(help->text_state, 2);
  call(kHookGR_DialogOpen, 2, kM68RetShowTextNoteDialog03C7);
  call(kHookShowTextNoteDialog, 2, 0x10E00048);

  // An advice note inside another dialog: its window is the note's only when its own open made it.
  call(kHookGR_DialogOpen, 1, 0x10000000);
  note(0x10E007E1, "HLP", "SEVEN");
  message(m68_dialog_created(0x621, 135));
  const M68ReplicaWindow* advice = m68_replica_find_window(rem, 0x621);
  EXPECT_STREQ(advice->title, "--- Qorvania Note ---");
  EXPECT_EQ(advice->topic_lines, 7);
  EXPECT_EQ(advice->note_kind, 1);
  // The dialog above was opened by another caller, so it is not recorded as the note's window
  // although it took over the note's title and line count.
  EXPECT_EQ(t().note_window[0], 0);
  call(kHookGR_DialogOpen, 1, kM68RetShowTextNoteDialog03C7);
  message(m68_dialog_created(0x622, 135));
  EXPECT_EQ(t().note_window[0], 0x622);
  game.window(0x622, "DIALOG");
  call(kHookTextBoxSetup, 1, 0x10E0049C, {0x0100, 0x1500});
  const M68ReplicaWindow* own = m68_replica_find_window(rem, 0x622);
  // State 1 means that the text came from the game. The help note above stayed at 2, its text
  // taken from help.txt.
  EXPECT_EQ(own->text_state, 1);
  EXPECT_STREQ(own->text, "The game's own words");
  // From elsewhere, the text goes to the active window's slot.
  game.active = 0x621;
  game.string(kRemText, "Other words");
  call(kHookTextBoxSetup, 1, 0x10000000, {0x0100, 0x1500});
  EXPECT_STREQ(advice->text, "Other words");
}

TEST_P(RemainingTest, TheListsPictureBehind) {
  const std::vector<uint8_t> palette = m68_test_palette();
  M68PublishedPalette published(edition(), atari() ? palette.data() : nullptr);
  M68TestCanvas shown(edition(), 320, 200);
  // Each of the three pictures is filled with its own colour: 5 for the game's, 9 for the frozen
  // backdrop and 6 for the scene's canvas. One pixel then tells which of them was copied behind a
  // list.
  m68_canvas_set_palette(shown.get(), palette.data());
  m68_canvas_fill(shown.get(), 0, 0, 320, 200, 5);
  m68_canvas_set_palette(&rem->state.backdrop, palette.data());
  m68_canvas_fill(&rem->state.backdrop, 0, 0, 320, 200, 9);
  m68_canvas_set_palette(&rem->state.canvas, palette.data());
  m68_canvas_fill(&rem->state.canvas, 0, 0, 320, 200, 6);
  auto behind = [&](int32_t level) { return rem->state.list_backdrops[level].pixels[100 * 320 + 100]; };
  game.string(kRemText, "T_ a");
  call(kHookMenuZ, 1, 0, {0x0040, 0x1500, 0x0100, 0x1500, 0, 0}, shown.get());
  EXPECT_EQ(behind(0), 5);
  // The scene's own canvas behind the first level: the frozen backdrop instead; at a deeper level it stands.
  call(kHookMenuZ, 2, 0);
  call(kHookMenuZ, 1, 0, {0x0040, 0x1500, 0x0100, 0x1500, 0, 0}, &rem->state.canvas);
  EXPECT_EQ(behind(0), 9);
  call(kHookMenuZ, 1, 0, {0x0040, 0x1500, 0x0100, 0x1500, 0, 0}, &rem->state.canvas);
  EXPECT_EQ(behind(1), 6);
  // Without a picture the frozen backdrop is used at a deeper level as well.
  call(kHookMenuZ, 1, 0, {0x0040, 0x1500, 0x0100, 0x1500, 0, 0}, nullptr);
  EXPECT_EQ(behind(2), 9);
}

TEST_P(RemainingTest, ResearchWorldAndAudienceCalls) {
  // The research dialog: its argument, its wait, and the target read when its picture opens.
  call(kHookCompleteResearch, 1, 0x10000000, {7});
  EXPECT_EQ(t().research_arg, 7);
  // The wait lasts from entering the call to leaving it, and is recognised by this call site.
  call(kHookWaitForKeyOrClick, 1, 0x11702664);
  EXPECT_EQ(t().research_wait, 1);
  call(kHookWaitForKeyOrClick, 2, 0x11702664);
  EXPECT_EQ(t().research_wait, 0);
  message(m68_dialog_created(0x630, 147));
  EXPECT_EQ(t().research_target, -1);  // g_researchTarget unreadable
  EXPECT_EQ(t().fade_running, 0);
  game.words[gg::g_researchTarget.base()] = 12;
  // The same picture is announced again, now with a readable target. This time the target is kept
  // and the fade starts, tied to this window.
  message(m68_dialog_created(0x631, 147));
  EXPECT_EQ(t().research_target, 12);
  EXPECT_EQ(t().research_second, 1);
  EXPECT_EQ(t().fade_running, 1);
  EXPECT_EQ(t().fade_window, 0x631);
  // The fade must end with its window, or it would go on for a dialog that is no longer there.
  message(m68_window_event(kWinEvDestroyed, 0x631));
  EXPECT_EQ(t().fade_running, 0);
  call(kHookCompleteResearch, 2, 0x10000000);
  EXPECT_EQ(t().research_depth, 0);
  // The world customisation's answers and first choice.
  call(kHookCustomizeWorldDialog, 1, 0x10000000, {0x0200, 0x1500});
  // The offset is passed before the segment, so the answers lie at 0x1500:0x0200.
  EXPECT_EQ(t().world_choices, vm_far(0x1500, 0x0200));
  EXPECT_EQ(t().choice, 1);
  call(kHookCustomizeWorldDialog, 2, 0x10000000);
  EXPECT_EQ(t().world_depth, 0);
  // A leader's message inside an audience offers no Escape; outside one it does.
  call(141, 1, 0x11601C9B);
  // The menu comes from the same site in both halves. What differs is the site from which the
  // surrounding call 141 was entered.
  menu_z("Well?_ Yes_ No", 0x1160337D);
  EXPECT_EQ(t().menus[0].no_escape, 1);
  call(kHookMenuZ, 2, 0);
  call(141, 2, 0);
  EXPECT_EQ(t().audience_leader_depth, 0);
  call(141, 1, 0x10000000);
  menu_z("Well?_ Yes_ No", 0x1160337D);
  EXPECT_EQ(t().menus[0].no_escape, 0);
}

TEST_P(RemainingTest, ADestroyedFollowedWindowClearsTheBoxAtOnce) {
  msg_box({"Hello"});
  // No box for the window the core shows itself.
  m68_replica_frame_fields(rem, kRemMsgBox, nullptr, 0);
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
  m68_replica_frame_fields(rem, 0, nullptr, 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_NE(m68_replica_canvas(rem), nullptr);
  // An invented pending action shows that the destroyed window takes its action along. Otherwise
  // the next poll could send events meant for a box that has closed.
  t().action.item = 3;
  message(m68_window_event(kWinEvDestroyed, kRemMsgBox));
  EXPECT_EQ(t().shown, 0);
  EXPECT_EQ(t().action.item, -1);
  EXPECT_EQ(t().window, 0);
  EXPECT_EQ(m68_replica_canvas(rem), nullptr);
}

TEST_P(RemainingTest, TheMapsOrdersMenuIsLeftToTheMapWhileItShowsItsBar) {
  constexpr uint16_t kMap = 0x300;
  // The items start at x 44 and 46, so that their rows can be told apart below by their left edge
  // alone.
  track_menu(kMap, {"File", "Orders"},
             {menu_item("Move", W16Rect{44, 20, 130, 38}), menu_item("Wait", W16Rect{46, 38, 130, 56})});
  M68TestCanvas map(edition(), 320, 200);
  // The last argument says that the map shows its own bar. The scene then draws no menu and
  // reports no open box.
  m68_replica_frame_fields(rem, 0, map.get(), 1);
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
  EXPECT_EQ(m68_replica_box_open(rem), 0);
  m68_replica_frame_fields(rem, 0, map.get(), 0);
  EXPECT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(m68_replica_box_open(rem), 1);
  const M68ReplicaHit* title = nullptr;
  for (int32_t i = 0; i < t().hit_count; ++i)
    if (t().hits[i].kind == kM68HitMenuTitle && t().hits[i].value == 1) title = &t().hits[i];
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x, m68_menu_x(1) - 3);
  EXPECT_EQ(title->left, 40);
  // The drop-down's rows click the game's own items.
  int32_t rows = 0;
  for (int32_t i = 0; i < t().hit_count; ++i) {
    const M68ReplicaHit& h = t().hits[i];
    if (h.kind != kM68HitMenuItem || h.h == h.w) continue;
    // Left keeps the edge of the game's item rather than the drawn row, because the click goes to
    // the game's position.
    if (h.left == 44 || h.left == 46) ++rows;
  }
  EXPECT_EQ(rows, 2);
}

TEST_P(RemainingTest, TheWrapCutsALongWordAt190OrBeforeTheOverflow) {
  static M68WrapLines lines;
  const std::string word(200, 'a');
  // The width is no limit here, so the word is cut by length alone: 190 characters, then the
  // remaining 10.
  EXPECT_EQ(m68_replica_wrap_text(edition(), font(1), word.c_str(), &lines, 100000), 2);
  EXPECT_EQ(std::strlen(lines.line[0]), 190u);
  EXPECT_EQ(std::strlen(lines.line[1]), 10u);
  const int32_t one = width("a");
  ASSERT_GT(one, 0);
  // Now the width decides: with room for 50 letters, 200 make four lines.
  EXPECT_EQ(m68_replica_wrap_text(edition(), font(1), word.c_str(), &lines, one * 50), 4);
  EXPECT_EQ(std::strlen(lines.line[0]), 50u);
  // The carriage return is dropped, and the empty line between the two breaks is kept as a line.
  EXPECT_EQ(m68_replica_wrap_text(edition(), font(1), "ab cd\r\n\nef", &lines, 100000), 3);
  EXPECT_STREQ(lines.line[0], "ab cd");
  EXPECT_STREQ(lines.line[1], "");
  // The line has room for all but the last b. The break goes back to the space, which neither line
  // keeps.
  EXPECT_EQ(m68_replica_wrap_text(edition(), font(1), "aaa bbb", &lines, width("aaa bb")), 2);
  EXPECT_STREQ(lines.line[0], "aaa");
  EXPECT_STREQ(lines.line[1], "bbb");
}

TEST(M68RemainingToolkit, BoxLayouts) {
  const int32_t seven[7] = {20, 20, 20, 20, 20, 20, 20};
  const int32_t two[2] = {30, 40};
  const int32_t six[6] = {19, 19, 19, 19, 19, 19};
  // A button needs 3 pixels beside its width and the box keeps 8 for itself. In a box of 30, 19 +
  // 3 just fits into 22.
  const int32_t six_wide[6] = {19, 19, 20, 19, 19, 19};  // 20 + 3 is more than 30 - 8
  // Heights add up. With lines of 8 the title takes 12, a row of buttons 18 and the frame 6, so
  // two lines give 12 + 16 + 18 + 6 = 52. Paging adds 14: 30 lines leave (170 - 30) / 8 = 17 a
  // page, and 12 + 136 + 18 + 6 + 14 = 186. An edit field takes 16, the bottom row 14, and each
  // further row of buttons 14. The cases with result 0 are a width over 304, lines higher than 16,
  // more than six buttons and a button too wide for the box.
  struct Case {
    int32_t width, lines, line_height, title, edit, buttons, bottom;
    const int32_t* widths;
    int32_t result, x, y, height, page_lines, paged, button_y;
  } cases[] = {
      {8, 0, 8, 0, 0, 0, 0, nullptr, 1, 154, 95, 6, 23, 0, 98},
      {304, 2, 8, 1, 0, 2, 0, two, 1, 6, 72, 52, 19, 0, 107},
      {305, 2, 8, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
      {100, 2, 17, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
      {100, 2, 8, 0, 0, 7, 0, seven, 0, 0, 0, 0, 0, 0, 0},
      {100, 30, 8, 1, 0, 2, 0, two, 1, 108, 5, 186, 17, 1, 174},
      {100, 21, 8, 1, 1, 2, 1, two, 1, 108, 6, 184, 13, 1, 159},
      // Six rows of buttons, every optional row: exactly 190 high.
      {30, 3, 16, 1, 1, 6, 1, six, 1, 143, 3, 190, 2, 1, 92},
      {30, 3, 16, 1, 1, 6, 1, six_wide, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    M68BoxLayout l{};
    const int32_t r =
        m68_replica_box_layout(&l, c.width, c.lines, c.line_height, c.title, c.edit, c.widths, c.buttons, c.bottom);
    EXPECT_EQ(r, c.result) << c.width << " " << c.lines;
    // A refused layout has no numbers to compare.
    if (r == 0) continue;
    EXPECT_EQ(l.x, c.x) << c.width << " " << c.lines;
    EXPECT_EQ(l.y, c.y) << c.width << " " << c.lines;
    EXPECT_EQ(l.height, c.height) << c.width << " " << c.lines;
    EXPECT_EQ(l.page_lines, c.page_lines) << c.width << " " << c.lines;
    EXPECT_EQ(l.paged, c.paged) << c.width << " " << c.lines;
    EXPECT_EQ(l.button_y, c.button_y) << c.width << " " << c.lines;
  }
}

TEST_P(RemainingTest, HitsStopAt200) {
  for (int32_t i = 0; i < 200; ++i) ASSERT_NE(m68_replica_add_hit(rem, 2, i, 0, 0, 0, 1, 1, 0), nullptr);
  EXPECT_EQ(m68_replica_add_hit(rem, 2, 200, 0, 0, 0, 1, 1, 0), nullptr);
  EXPECT_EQ(t().hit_count, 200);
  // One menu with one item needs room for its hits. With all 200 in use the drawing reports
  // failure, and with the count reset it succeeds. Open levels are counted from 1.
  W16MenuState menus{};
  menus.open_count = 1;
  menus.levels[1].menu = 0x51;
  menus.levels[1].count = 1;
  menus.levels[1].level_rect = W16Rect{0, 0, 10, 10};
  game.menu_items[0x51] = {CoreMenuItem{}};
  EXPECT_EQ(m68_replica_draw_menus(rem, &menus), 0);
  t().hit_count = 0;
  EXPECT_EQ(m68_replica_draw_menus(rem, &menus), 1);
}

TEST_P(RemainingTest, MessageBoxWidthsAndPaging) {
  std::vector<std::string> twelve(12, "Hi"), thirteen(13, "Hi");
  msg_box(thirteen);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const M68ReplicaHit* ok = hit_of(kM68HitButton);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->value, 1);
  EXPECT_EQ(ok->control, 0x501);
  // The frame's left column lies at the box's x: the 112-wide box.
  message(m68_window_event(kWinEvDestroyed, kRemMsgBox));
  M68TestCanvas map(edition(), 320, 200);
  // This mark makes the picture count as the map, over which the box is centred. Over any other
  // picture it follows the place of the game's window.
  map->drawn_mark = 1;
  // The box is destroyed after each measurement, so the next one starts afresh. The hit's position
  // is read before that, when the pointer is no longer needed afterwards.
  auto box_width_of = [&](const std::vector<std::string>& lines) {
    msg_box(lines);
    m68_replica_frame_fields(rem, 0, map.get(), 0);
    EXPECT_EQ(m68_replica_update(rem, 0), 1);
    const M68ReplicaHit* b = hit_of(kM68HitButton);
    message(m68_window_event(kWinEvDestroyed, kRemMsgBox));
    // Centred: the box's x is (317 - width) / 2, its first button 4 further.
    return b != nullptr ? b->x - 4 : -1;
  };
  EXPECT_EQ(box_width_of(thirteen), (317 - 112) / 2);
  // The widest of title, text and buttons sets the width. Thirteen lines take the fixed 112
  // instead, and twelve do not.
  const int32_t text_width = std::max(width("Note") + 8, std::max(width("Hi") + 8, width("OK") + 19));
  // A width clearly below 112 makes the two results distinguishable.
  ASSERT_LT(text_width, 100);
  EXPECT_EQ(box_width_of(twelve), (317 - text_width) / 2);
  // A text that needs pages: "More" at x + 56 of the 112-wide box.
  std::vector<std::string> long_lines(24, "Line");
  msg_box(long_lines);
  m68_replica_frame_fields(rem, 0, map.get(), 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const M68ReplicaHit* more = hit_of(kM68HitMore);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->x, (317 - 112) / 2 + 56);
  EXPECT_EQ(hit_of(kM68HitBack), nullptr);
  // A page past the end shows page 0.
  m68_replica_find_window(rem, kRemMsgBox)->page = 40;
  // Page numbers are checked when the box is drawn, so a stale page left in the slot does no more
  // than return to the start.
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(m68_replica_find_window(rem, kRemMsgBox)->page, 0);
}

// The Amiga's font 1 is 8 rows high, and the Atari ST edition's makes lines of 8, so a box of 12
// lines or fewer never pages in either; a taller font 1 shows the narrow paged box.
class RemainingTallFontTest : public RemainingTest {
 protected:
  void SetUp() override {
    // The height must be set before the base class runs, since its SetUp prepares the font with
    // it.
    font1_rows = 16;
    RemainingTest::SetUp();
  }
};

TEST_P(RemainingTallFontTest, ANarrowPagedBoxIsRewrappedIn112) {
  ASSERT_EQ(font(1)->y_size, 16);
  // 11 lines: 9 fit under the title and a button row in lines of 16, so the box pages while its
  // text wants less than 112 and it has fewer than 13 lines.
  const std::vector<std::string> lines(11, "Ab cd");
  // The words alone would give a narrower box, so a width of 112 can only come from the paging.
  ASSERT_LT(std::max(width("Note") + 8, std::max(width("Ab cd") + 8, width("OK") + 19)), 112);
  M68TestCanvas map(edition(), 320, 200);
  map->drawn_mark = 1;
  msg_box(lines);
  m68_replica_frame_fields(rem, 0, map.get(), 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  // 112 wide, centred at x 102; title 20 and buttons 18 leave (170 - 38) / 16 = 8 lines a page, so
  // the box is 38 + 128 + 6 + 14 = 186 high at y (191 - 180) / 2 = 5: the page row at 5 + 20 + 128
  // + 3, the button 14 + 4 below it.
  const M68ReplicaHit* ok = hit_of(kM68HitButton);
  const M68ReplicaHit* more = hit_of(kM68HitMore);
  ASSERT_TRUE(ok != nullptr && more != nullptr);
  EXPECT_EQ(ok->x, 102 + 4);
  EXPECT_EQ(ok->y, 156 + 18);
  EXPECT_EQ(more->x, 102 + 56);
  EXPECT_EQ(more->y, 156);
  EXPECT_EQ(hit_of(kM68HitBack), nullptr);
  // The rewrap keeps each line whole: page 1 holds the last 3, and nothing after them.
  m68_replica_find_window(rem, kRemMsgBox)->page = 1;
  // Eleven lines less the eight of page 0 leave three. This is the last page, so it has Back but
  // no More.
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(m68_replica_find_window(rem, kRemMsgBox)->page, 1);
  EXPECT_NE(hit_of(kM68HitBack), nullptr);
  EXPECT_EQ(hit_of(kM68HitMore), nullptr);
}

TEST_P(RemainingTest, MessageBoxPlacement) {
  // Over a dialog's picture: where the game put its box, scaled 10/16 from the 512 x 320 area.
  msg_box({"Hello"}, 64 + 100, 80 + 33);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const M68ReplicaHit* ok = hit_of(kM68HitButton);
  ASSERT_NE(ok, nullptr);
  // dx = 164 - 64 = 100: x = floor(1009 / 16) = 63; dy = 113 - 80 = 33: y = floor(339 / 16) = 21, even 20.
  EXPECT_EQ(ok->x, 63 + 4);
  M68BoxLayout l{};
  // A button is 8 wider than its caption.
  const int32_t widths[1] = {width("OK") + 8};
  const int32_t d = std::max(width("Note") + 8, std::max(width("Hello") + 8, width("OK") + 19));
  // This layout is centred, so its y is of no use here. Only the button's distance from the top of
  // the box is taken from it and added to the real top, 20.
  ASSERT_EQ(m68_replica_box_layout(&l, d, 1, 8, 1, 0, widths, 1, 0), 1);
  EXPECT_EQ(ok->y, l.button_y - l.y + 20);
}

TEST_P(RemainingTest, UnitStackRowsAndPages) {
  RemWorld world;
  game.window(kRemDialog, "DIALOG");
  // The game's list has room for (460 - 10) / 33 = 13 units, so it does not limit the stacks of 12
  // and 13 below.
  game.windows[kRemDialog].client_rect = W16Rect{0, 0, 300, 460};
  game.active = kRemDialog;
  message(m68_dialog_created(kRemDialog, 141));
  call(kHookShowUnitStackDialog, 1, 0x10000000, {1, 0});
  auto rows = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < t().hit_count; ++i) n += t().hits[i].kind == kM68HitUnit ? 1 : 0;
    return n;
  };
  world.stack(12);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(rows(), 12);
  EXPECT_EQ(hit_of(kM68HitMore), nullptr);
  // One unit more than fits without pages brings the More button, and its row costs two units: ten
  // are left on page 0 and three on page 1.
  world.stack(13);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(rows(), 10);
  const M68ReplicaHit* more = hit_of(kM68HitMore);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->x, 164);
  EXPECT_EQ(more->y, 182);
  m68_replica_find_window(rem, kRemDialog)->page = 1;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(rows(), 3);
  EXPECT_NE(hit_of(kM68HitBack), nullptr);
  m68_replica_find_window(rem, kRemDialog)->page = 2;
  // Page 2 lies past the end of 13 units, so drawing goes back to page 0.
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(m68_replica_find_window(rem, kRemDialog)->page, 0);
  // The game's list shows (340 - 10) / 33 = 10.
  game.windows[kRemDialog].client_rect = W16Rect{0, 0, 300, 340};
  // The stack still has 13 units, but just the ten that the game's own list can show are offered.
  // They fit on one page, so More goes.
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(hit_of(kM68HitMore), nullptr);
  // A nation out of range is not drawn.
  call(kHookShowUnitStackDialog, 1, 0x10000000, {8, 0});
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
}

TEST_P(RemainingTest, UnitStackLines) {
  RemWorld world;
  world.cities[0][22] = 3;
  // Status bit 0x20 adds the (V). Type 27 has an empty name, and type 28 is past the names and
  // reads Unit. Home 128 has no city record and gives NONE, while 127 has a record whose name
  // index 0 leads to an empty name.
  struct Case {
    uint8_t status, type, home;
    const char* line1;
    const char* line2;
  } cases[] = {{0, 5, 0, "Phalanx", "Rome"}, {0x20, 5, 0, "Phalanx (V)", "Rome"}, {0, 28, 0, "Unit", "Rome"},
               {0, 27, 128, "", "NONE"}, {0, 5, 127, "Phalanx", ""}};
  for (const Case& c : cases) {
    uint8_t unit[12] = {};
    unit[0] = c.status, unit[3] = c.type, unit[11] = c.home;
    char line1[80], line2[128];
    m68_replica_stack_lines(rem, &world.s, unit, line1, line2);
    EXPECT_STREQ(line1, c.line1);
    EXPECT_STREQ(line2, c.line2);
  }
}

TEST_P(RemainingTest, MenusOpenLeftPastTheRightEdge) {
  constexpr uint16_t kOwner = 0x310, kOne = 0x61, kTwo = 0x62, kThree = 0x63;
  game.window(kOwner, "MAIN");
  game.active = kOwner;
  game.menu_tracked = 1;
  W16MenuState& m = game.menu;
  m.owner = kOwner;
  m.open_count = 3;
  // The fourth value is the number of items and the fifth the highlighted one. Level 0 is not
  // filled in, as the open menus start at 1.
  m.levels[1] = W16MenuLevel{kOne, 0, 0, 2, 1, W16Rect{0, 20, 100, 60}, W16Rect{}};
  m.levels[2] = W16MenuLevel{kTwo, 0, 0, 2, 1, W16Rect{100, 30, 400, 60}, W16Rect{}};
  m.levels[3] = W16MenuLevel{kThree, 0, 0, 1, 0, W16Rect{400, 40, 500, 60}, W16Rect{}};
  auto item = [](const std::string& label, uint16_t flags) {
    CoreMenuItem i{};
    std::snprintf(i.label, sizeof i.label, "%s", label.c_str());
    i.flags = flags;
    return i;
  };
  // Flag 0x10 is the Windows popup flag. It sits on item 1, the highlighted one, from which the
  // next level opens.
  game.menu_items[kOne] = {item("A", 0), item("B", 0x10)};
  game.menu_items[kTwo] = {item(std::string(30, 'w'), 0), item("C", 0x10)};
  // The third level past the right edge opens left of the second, unless that passes x 0.
  struct Case {
    std::string label;
    bool clamped;
  } cases[] = {{"D", false}, {std::string(15, 'w'), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    game.menu_items[kThree] = {item(c.label, 0)};
    M68TestCanvas shown(edition(), 320, 200);
    m68_replica_frame_fields(rem, 0, shown.get(), 0);
    ASSERT_EQ(m68_replica_update(rem, 0), 1);
    // Each level's own hit comes first among its hits.
    const M68ReplicaHit* level[4] = {};
    for (int32_t i = 0; i < t().hit_count; ++i) {
      const M68ReplicaHit& h = t().hits[i];
      if (h.kind == kM68HitMenuItem && level[h.value] == nullptr) level[h.value] = &h;
    }
    ASSERT_TRUE(level[1] != nullptr && level[2] != nullptr && level[3] != nullptr);
    // A level's hit is 3 wider than the width the positions are computed with.
    const int32_t w1 = level[1]->w - 3, w2 = level[2]->w - 3, w3 = level[3]->w - 3;
    EXPECT_EQ(w1, 70);
    EXPECT_EQ(level[1]->x, 12);
    EXPECT_EQ(level[1]->y, 8);
    EXPECT_EQ(level[2]->x, 12 + w1 + 2);
    // This checks the premise and not the result: placed to the right of level 2, level 3 would
    // end past 320.
    ASSERT_GT(level[2]->x + w2 + 2 + w3 + 3, 320);
    if (c.clamped) {
      // Here level 3 is also too wide for the space left of level 2. Without the limit its x would
      // be negative.
      ASSERT_GT(w3 + 2, level[2]->x);
      EXPECT_EQ(level[3]->x, 0);
    } else {
      EXPECT_EQ(w3, 70);
      EXPECT_EQ(level[3]->x, level[2]->x - w3 - 2);
    }
    // Each below its parent's highlighted item 1: the parent's anchor (y + 8 + 4), less 4.
    EXPECT_EQ(level[2]->y, 16);
    EXPECT_EQ(level[3]->y, 24);
    // One row of 8, a border of 8 and the same extra 3 as in the width.
    EXPECT_EQ(level[3]->h, 8 * 1 + 8 + 3);
    // The level's hit clicks a free point of its border on the game screen.
    EXPECT_EQ(level[1]->left, 0);
    EXPECT_EQ(level[1]->top, 20);
    EXPECT_EQ(level[1]->right, 1);
  }
}

TEST_P(RemainingTest, TopicsMatchWholeNamesAndJoinLines) {
  char text[8192];
  // Case does not matter, but the whole name must match. ROAD is no match for Roads, and SEVE is
  // none for the seven-line topic.
  EXPECT_EQ(m68_replica_topic_text(&rem->state, "help.txt", "ROADS", text), 1);
  // A joined line ends in a space, also the last one, so the text has a trailing space.
  EXPECT_STREQ(text, "Roads speed\nmovement. They cost work. ");
  EXPECT_EQ(m68_replica_topic_text(&rem->state, "help.txt", "ROAD", text), 0);
  EXPECT_EQ(m68_replica_topic_line_count(&rem->state, "help.txt", "SEVE"), 0);
  EXPECT_EQ(m68_replica_topic_text(&rem->state, "help.txt", "roadsx", text), 1);
  EXPECT_STREQ(text, "Other. ");
  // An empty name finds no topic, and neither does an unknown one, whose line count is 0.
  EXPECT_EQ(m68_replica_topic_text(&rem->state, "help.txt", "", text), 0);
  EXPECT_EQ(m68_replica_topic_line_count(&rem->state, "help.txt", "forty"), 40);
  EXPECT_EQ(m68_replica_topic_line_count(&rem->state, "error.txt", "NOGOLD"), 1);
  EXPECT_EQ(m68_replica_topic_line_count(&rem->state, "error.txt", "NOPE"), 0);
}

TEST_P(RemainingTest, ReflowTakesTheEditionsBreaksWhereTheWordsAgree) {
  M68ReplicaWindow slot{};
  slot.note_kind = kM68NoteAdvice;
  std::snprintf(slot.topic, sizeof slot.topic, "Roads");
  char out[8192];
  // Words are compared without regard to case or to the number of spaces. The breaks come from the
  // edition's text and the words from the game, so ROADS keeps its capitals. One different,
  // divided or absent word refuses the whole text and leaves the output empty.
  struct Case {
    const char* game;
    int32_t ok;
    const char* result;
  } cases[] = {
      {"Roads  speed  movement.  They cost work.", 1, "Roads speed\nmovement. They cost work."},
      {"ROADS speed movement. They cost work.", 1, "ROADS speed\nmovement. They cost work."},
      {"Roads slow movement. They cost work.", 0, ""},
      {"Roads speed move ment. They cost work.", 0, ""},
      {"Roads speed movement.", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m68_replica_note_reflow(&rem->state, &slot, c.game, out), c.ok) << c.game;
    EXPECT_STREQ(out, c.result);
  }
  // Without a topic there is nothing to compare with, so the note keeps the game's text.
  slot.topic[0] = '\0';
  EXPECT_EQ(m68_replica_note_reflow(&rem->state, &slot, "x", out), 0);
}

TEST_P(RemainingTest, NotePagesAndColours) {
  M68ReplicaWindow* slot = &t().windows[0];
  slot->window = kRemDialog;
  game.window(0x402, "BUTTON", kRemDialog, 101);
  std::string long_text;
  // Sixty lines are more than the longest page of 26, so every case below needs More.
  for (int32_t i = 0; i < 60; ++i) long_text += "Line " + std::to_string(i) + "\n";
  struct Case {
    int32_t kind, topic_lines;
    int32_t fill, edge, more;
  } cases[] = {{kM68NoteAdvice, 7, 2, 10, 1}, {kM68NoteError, 40, 4, 12, 1}, {kM68NoteHelp, 0, 2, 10, 1}};
  for (const Case& c : cases) {
    slot->note_kind = c.kind;
    slot->topic_lines = c.topic_lines;
    slot->page = 0;
    // The note is drawn directly and not through an update, so the old hits are removed here.
    // Otherwise hit_of could find the previous case's.
    t().hit_count = 0;
    ASSERT_EQ(m68_replica_draw_note(rem, slot, long_text.c_str(), "Title"), 1);
    // A topic's line count sets the lines on a page, up to 26, and 0 means 26. Seven lines give h
    // = 6 x 7 + 24 = 66, and 40 are held to 26, which gives 180.
    const int32_t k = c.topic_lines != 0 ? std::min(c.topic_lines, 26) : 26;
    const int32_t h = 6 * k + 24;
    EXPECT_EQ(canvas_at(57, 18), c.fill);
    EXPECT_EQ(canvas_at(56, 17), c.edge);
    EXPECT_EQ(canvas_at(264, 17), c.edge);
    EXPECT_EQ(canvas_at(100, h + 16), c.edge);
    const M68ReplicaHit* more = hit_of(kM68HitMore);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->x, 112);
    EXPECT_EQ(more->y, h + 2);
    const M68ReplicaHit* whole = hit_of(kM68HitWhole);
    ASSERT_NE(whole, nullptr);
    // A click anywhere is passed on to the note's OK button.
    EXPECT_EQ(whole->control, 0x402);
  }
  // The second page of a 7-line topic: "Back" and "More".
  slot->note_kind = kM68NoteAdvice;
  slot->topic_lines = 7;
  slot->page = 1;
  t().hit_count = 0;
  ASSERT_EQ(m68_replica_draw_note(rem, slot, long_text.c_str(), "Title"), 1);
  const M68ReplicaHit* back = hit_of(kM68HitBack);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x, 60);
  EXPECT_EQ(back->y, 6 * 7 + 24 + 2);
  EXPECT_NE(hit_of(kM68HitMore), nullptr);
  EXPECT_EQ(slot->shown_page, 1);
  // Short help notes show all their lines without pages.
  slot->topic_lines = 0;
  t().hit_count = 0;
  ASSERT_EQ(m68_replica_draw_note(rem, slot, "One\nTwo\nThree", "T"), 1);
  EXPECT_EQ(hit_of(kM68HitMore), nullptr);
  // Without pages the 14 rows for their buttons are saved. The bottom edge for three lines lies at
  // 18 + 10 + 16 = 44.
  EXPECT_EQ(canvas_at(100, 6 * 3 + 10 + 16), 10);
}

// A scene picture of coloured squares, its palette the tests' scene palette.
void remaining_pattern(M68Canvas* c, int32_t shift) {
  const std::vector<uint8_t> palette = m68_test_palette();
  m68_canvas_set_palette(c, palette.data());
  // Each square of 20 takes one of the colours 16 to 23, by its column plus its row. The shift
  // makes the dialog's picture differ from the map's.
  for (int32_t y = 0; y < 200; y += 20)
    for (int32_t x = 0; x < 320; x += 20)
      m68_canvas_fill(c, static_cast<int16_t>(x), static_cast<int16_t>(y), 20, 20,
                      static_cast<uint8_t>(16 + (x / 20 + y / 20 + shift) % 8));
}

TEST_P(RemainingTest, GoldensOfTheBoxes) {
  const std::string suffix = atari() ? "_atarist.png" : "_amiga.png";
  // The Atari ST's canvases all take the palette its program publishes: the tests' one here.
  const std::vector<uint8_t> palette = m68_test_palette();
  M68PublishedPalette published(edition(), atari() ? palette.data() : nullptr);
  auto golden = [&](const char* name) {
    m68_expect_golden(m68_canvas_surface(&rem->state.canvas), std::string("m68_remaining_") + name + suffix);
  };
  M68TestCanvas map(edition(), 320, 200), dialog(edition(), 320, 200);
  remaining_pattern(map.get(), 0);
  map->drawn_mark = 1;
  remaining_pattern(dialog.get(), 3);
  // A message box over the map (centred) and over a dialog's picture (at the game's place).
  msg_box({"Your troops have", "reached the coast.", "", "Build a harbour?"}, 300, 260);
  std::snprintf(game.windows[kRemMsgBox].text, sizeof game.windows[kRemMsgBox].text, "%s", "Advisor");
  game.message_boxes[kRemMsgBox].button_count = 2;
  game.message_boxes[kRemMsgBox].buttons[1] = W16MsgBoxButton{2, 0x502, "Cancel"};
  // The last argument disables Cancel, so the golden also holds a greyed button.
  game.window(0x502, "BUTTON", kRemMsgBox, 2, 1, 0);
  m68_replica_frame_fields(rem, 0, map.get(), 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("message_map");
  // Only the following of the box ends here. The fake game still has it, so the next update draws
  // the same box again over the other picture.
  message(m68_window_event(kWinEvDestroyed, kRemMsgBox));
  m68_replica_frame_fields(rem, 0, dialog.get(), 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("message_dialog");
  message(m68_window_event(kWinEvDestroyed, kRemMsgBox));

  // A stack of three units, the second chosen in the game's list.
  {
    RemWorld world;
    world.stack(3);
    // The second unit gets the status that adds (V). The third gets a home without a city record,
    // so the picture holds all three kinds of row.
    world.units[1][0] = 0x20;
    world.units[2][11] = 200;
    game.windows[kRemDialog].client_rect = W16Rect{0, 0, 300, 460};
    game.active = kRemDialog;
    call(kHookGR_DialogOpen, 1, 0x10000000, {}, dialog.get());
    message(m68_dialog_created(kRemDialog, 141));
    call(kHookShowUnitStackDialog, 1, 0x10000000, {1, 0});
    // The list's drawing returns the chosen row in AX, so the value must be set before the hook
    // reports that the call was left.
    game.ax = 1;
    call(kHookDrawUnitStackList, 2, kM68RetShowUnitStackDialog32A4);
    ASSERT_EQ(m68_replica_update(rem, 0), 1);
    golden("unit_stack");
    message(m68_window_event(kWinEvDestroyed, kRemDialog));
    call(kHookGR_DialogOpen, 2, 0x10000000);
  }

  // Three menu levels, the second item of each highlighted, one greyed and one checked.
  constexpr uint16_t kOwner = 0x310;
  game.window(kOwner, "MAIN");
  game.active = kOwner;
  game.menu_tracked = 1;
  W16MenuState& m = game.menu;
  m.owner = kOwner;
  m.open_count = 3;
  m.levels[1] = W16MenuLevel{0x61, 0, 0, 4, 1, W16Rect{0, 20, 120, 60}, W16Rect{}};
  m.levels[2] = W16MenuLevel{0x62, 0, 0, 3, 1, W16Rect{120, 30, 240, 60}, W16Rect{}};
  m.levels[3] = W16MenuLevel{0x63, 0, 0, 2, 0, W16Rect{240, 40, 400, 60}, W16Rect{}};
  auto item = [](const char* label, uint16_t flags) {
    CoreMenuItem i{};
    std::snprintf(i.label, sizeof i.label, "%s", label);
    i.flags = flags;
    return i;
  };
  // These are the Windows menu flags: 0x10 opens a submenu, 0x800 is a separator, 0x08 a check
  // mark and 0x01 greyed.
  game.menu_items[0x61] = {item("Open", 0), item("Recent", 0x10), item("", 0x800), item("Quit", 0)};
  game.menu_items[0x62] = {item("One", 0x08), item("Two", 0x10), item("Three", 0x01)};
  game.menu_items[0x63] = {item("Left", 0), item("Right", 0)};
  m68_replica_frame_fields(rem, 0, dialog.get(), 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("menus");
  // With tracking off, the menus no longer take the scene from the notes that follow.
  game.menu_tracked = 0;

  // An error note and an advice note over the dialog's picture.
  M68ReplicaWindow* slot = &t().windows[0];
  std::memset(slot, 0, sizeof *slot);
  slot->window = kRemDialog;
  for (int32_t kind : {kM68NoteError, kM68NoteAdvice}) {
    slot->note_kind = kind;
    std::snprintf(slot->topic, sizeof slot->topic, "%s", kind == kM68NoteError ? "NOGOLD" : "Roads");
    slot->topic_lines = kind == kM68NoteError ? 0 : 2;
    // The notes are drawn without an update, so the picture behind them has to be put on the
    // canvas first. Doing it for each kind also removes the note drawn before.
    m68_canvas_capture_centred(&rem->state.canvas, dialog.get(), 0);
    ASSERT_EQ(m68_replica_draw_note(
                  rem, slot, kind == kM68NoteError ? "You have no gold." : "Roads speed movement. They cost work.",
                  "--- Qorvania Note ---"),
              1);
    golden(kind == kM68NoteError ? "note_error" : "note_advice");
  }
}

// An advice note over the map, followed from the game's calls as it makes them: the note asked
// for by ShowInstantAdvice, its dialog opened, its text given to its text box, then shown.
TEST_P(RemainingTest, AnAdviceNoteOverTheMap) {
  const std::vector<uint8_t> palette = m68_test_palette();
  M68PublishedPalette published(edition(), atari() ? palette.data() : nullptr);
  M68TestCanvas map(edition(), 320, 200);
  remaining_pattern(map.get(), 0);
  map->drawn_mark = 1;
  constexpr uint16_t kNote = 0x630;
  m68_replica_frame_fields(rem, 0, map.get(), 1);
  note(0x10E007E1, "HLP", "Roads");
  call(kHookGR_DialogOpen, 1, kM68RetShowTextNoteDialog03C7, {}, map.get());
  // The window is created hidden and shown only after its text has been set, in the order of the
  // game's own calls.
  game.window(kNote, "DIALOG", 0, 0, 0);
  game.windows[kNote].window_rect = W16Rect{100, 80, 540, 200};
  game.window(0x631, "RandomUser", kNote, 102);
  game.window(0x632, "BUTTON", kNote, 101);
  game.window(0x633, "RandomUser", kNote, 103);
  // 0x50000000 is WS_CHILD with WS_VISIBLE.
  game.windows[0x631].style = game.windows[0x633].style = 0x50000000;
  std::snprintf(game.windows[0x632].text, sizeof game.windows[0x632].text, "%s", "OK");
  game.button_styles[0x632] = 0;
  message(m68_dialog_created(kNote, 135));
  game.string(kRemText, "Roads speed movement. They cost work.");
  call(kHookTextBoxSetup, 1, 0x10E0049C, {0x0100, 0x1500});
  call(kHookGR_DialogOpen, 2, kM68RetShowTextNoteDialog03C7);
  game.windows[kNote].shown = 1;
  game.active = kNote;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  ASSERT_EQ(m68_replica_canvas(rem), &rem->state.canvas);
  // The topic's two lines a page: the box 6 x 2 + 10 high, its edges in colour 10, the lines in 15.
  EXPECT_EQ(canvas_at(260, 36), 2) << "the note's box";
  EXPECT_EQ(canvas_at(56, 16), 10);
  EXPECT_EQ(canvas_at(264, 38), 10);
  // The map around the box is the map's picture around the note's window: its centre (160, 58) of
  // the canvas, the box 209 x 23 centred on it and put at (56, 16), the picture 31 rows up (in the
  // map's colours: a capture numbers them afresh).
  const auto rgb = [](const M68Canvas* c, int32_t x, int32_t y) {
    // The palette has three bytes for each colour.
    const uint8_t* p = c->palette + 3 * c->pixels[y * 320 + x];
    return std::vector<uint8_t>(p, p + 3);
  };
  // The four points lie outside the box, which covers x 56 to 264 and y 16 to 38; (56, 39) is the
  // row right below its edge.
  for (const auto& [x, y] : {std::pair{56, 39}, std::pair{10, 150}, std::pair{300, 10}, std::pair{20, 20}})
    EXPECT_EQ(rgb(&rem->state.canvas, x, y), rgb(map.get(), x, y + 31)) << x << ", " << y;
  // The opposite check: unmoved, row 150 would show the same square. In the map's pattern (10,
  // 150) has colour 16 + 7 = 23, while 31 rows lower it is 16 + 9 % 8 = 17.
  EXPECT_NE(rgb(&rem->state.canvas, 10, 150), rgb(map.get(), 10, 150)) << "a picture that moved";
}

// The tall font is tried in one edition, while the other tests of the scene run in both.
INSTANTIATE_TEST_SUITE_P(TallFont, RemainingTallFontTest, ::testing::Values(kM68EditionAtariSt), m68_edition_name);
INSTANTIATE_TEST_SUITE_P(Editions, RemainingTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
