// The remaining dialogs' drawers in both editions over a fake game: the dialog replica with its
// variants and the edit field, the choice lists with their text pages, choice pages and report
// pictures, the small boxes (the title-menu list with the quit question, the text entry, world
// customisation, the research picture, the advance icon) and the press actions; goldens of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68_remaining_fixture.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"
#include "w16/kernel/w16_clock.h"

namespace {

// ---- the replica

TEST_P(RemainingBoxTest, TheChildTableDecidesWhetherTheDialogIsReplicated) {
  // Each case opens the same captioned dialog, adds only its own children, and shown is the value
  // the update must return. Reading neighbouring cases in pairs gives the limits: 41 bytes of
  // button text pass and 42 do not, 128 children pass and 129 do not.
  struct Case {
    const char* what;
    void (*add)(RemainingBoxTest*);
    int32_t shown;
  } cases[] = {
      {"two edits",
       [](RemainingBoxTest* f) {
         f->child(0x450, "EDIT", 103);
         f->child(0x451, "EDIT", 104);
         f->game.edit_window = 0x450;
       },
       0},
      {"an edit and a list box",
       [](RemainingBoxTest* f) {
         // The "one edit" case below passes with the same edit control, so it is the list box
         // beside it that turns the dialog down here.
         f->child(0x450, "EDIT", 103);
         f->game.edit_window = 0x450;
         f->child(0x451, "LISTBOX", 104);
         f->game.lists[0x451] = {"a"};
       },
       0},
      {"one edit", [](RemainingBoxTest* f) {
         f->child(0x450, "EDIT", 103);
         f->game.edit_window = 0x450;
       },
       1},
      {"a check box", [](RemainingBoxTest* f) { f->button(0x450, 200, "Sound", 3); }, 0},
      {"a 42-byte button text", [](RemainingBoxTest* f) { f->button(0x450, 200, std::string(42, 'a').c_str()); }, 0},
      {"a 41-byte button text", [](RemainingBoxTest* f) { f->button(0x450, 200, std::string(41, 'a').c_str()); }, 1},
      {"an owner-drawn button", [](RemainingBoxTest* f) { f->button(0x450, 200, "X", 11); }, 0},
      {"an unknown class", [](RemainingBoxTest* f) { f->child(0x450, "SCROLLBAR", 200); }, 0},
      {"a static of another style", [](RemainingBoxTest* f) { f->child(0x450, "STATIC", 200, "Hi", 3); }, 0},
      {"a hidden unknown child", [](RemainingBoxTest* f) {
         // A visible SCROLLBAR refuses the dialog in the case above. Here the same child has shown
         // set to 0, so it must be passed over and the OK button alone decides.
         f->child(0x450, "SCROLLBAR", 200);
         f->game.windows[0x450].shown = 0;
         f->button(0x451, 1, "OK");
       },
       1},
      {"128 children",
       [](RemainingBoxTest* f) {
         // The handles start at 0x1000, so the run of 128 or 129 statics does not collide with
         // kRemDialog's other children. The texts are empty, which leaves the count as the only
         // reason for a refusal.
         for (uint16_t i = 0; i < 128; ++i) f->child(static_cast<uint16_t>(0x1000 + i), "STATIC", 0, "");
       },
       1},
      {"a 129th child",
       [](RemainingBoxTest* f) {
         for (uint16_t i = 0; i < 129; ++i) f->child(static_cast<uint16_t>(0x1000 + i), "STATIC", 0, "");
       },
       0},
  };
  for (const Case& c : cases) {
    game.children[kRemDialog].clear();
    dialog(200, "Caption");
    c.add(this);
    EXPECT_EQ(m68_replica_update(rem, 0), c.shown) << c.what;
    // The dialog is reported destroyed and then put back under the same handle as the active
    // window, so that the next case opens it anew instead of carrying on with what the replica
    // kept of the last one.
    message(m68_window_event(kWinEvDestroyed, kRemDialog));
    game.window(kRemDialog, "DIALOG");
    game.active = kRemDialog;
  }
}

TEST_P(RemainingBoxTest, AnEmptyRandomUserIsSkippedOnlyOnTheNoteTemplate) {
  for (uint16_t tpl : {uint16_t{135}, uint16_t{200}}) {
    game.children[kRemDialog].clear();
    M68ReplicaWindow* slot = dialog(tpl, "Caption");
    std::snprintf(slot->text, sizeof slot->text, "%s", "A note");
    // The note's text is placed in the slot by hand with its state, so the replica has something
    // to show and the RandomUser child is the only thing left that can refuse the dialog.
    slot->text_state = 1;
    child(0x452, "RandomUser", 102, "", 0x50000000u);
    button(0x453, 1, "OK");
    EXPECT_EQ(m68_replica_update(rem, 0), tpl == 135 ? 1 : 0) << tpl;
    // Another style is not skipped.
    game.windows[0x452].style = 0x50000001u;
    // The style now differs from the accepted one in its lowest bit only, and that is enough to
    // refuse the dialog under template 135 too.
    EXPECT_EQ(m68_replica_update(rem, 0), 0) << tpl;
    message(m68_window_event(kWinEvDestroyed, kRemDialog));
    game.window(kRemDialog, "DIALOG");
  }
}

TEST_P(RemainingBoxTest, ButtonsInIdOrderAndSevenPageAsSixAndOne) {
  dialog(200, "Pick");
  child(0x460, "STATIC", 0, "Choose one");
  // The ids are shuffled against the order of creation, so hits that merely followed the child
  // table would come out as 7, 3, 5 and fail. The expected order is 1 to 6 on the first page and 7
  // alone on the second.
  const uint16_t ids[7] = {7, 3, 5, 1, 6, 2, 4};
  for (int32_t i = 0; i < 7; ++i)
    button(static_cast<uint16_t>(0x461 + i), ids[i], ("B" + std::to_string(ids[i])).c_str());
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  std::vector<const M68ReplicaHit*> buttons = hits_of(kM68HitButton);
  ASSERT_EQ(buttons.size(), 6u);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(buttons[i]->value, i + 1);
  std::vector<const M68ReplicaHit*> more = hits_of(kM68HitMore);
  ASSERT_EQ(more.size(), 1u);
  // The value -1 marks the paging of the buttons. Text pages use 0 and choice pages a value from 2
  // up, so one kind of hit serves them all.
  EXPECT_EQ(more[0]->value, -1);
  EXPECT_EQ(more[0]->w, 73);
  EXPECT_TRUE(hits_of(kM68HitBack).empty());
  // A button's hit starts 4 inside the box, which gives the box's left edge without asking for the
  // layout. With a box at x 70 and 164 wide, "Actions >" would start at 70 + 164 - 78 = 156, and
  // the next check gives back 156 + 78 - 70 = 164.
  const int32_t box_x = buttons[0]->x - 4;
  EXPECT_GE(more[0]->x + 78 - box_x, 164);  // "Actions >" sits at x + width - 78
  // The press only changes action_page in the window's slot. The hits stay those of the old page
  // until the next update, which is why they are collected again after it.
  m68_replica_press_hit(rem, index_of(more[0]));
  EXPECT_EQ(m68_replica_find_window(rem, kRemDialog)->action_page, 1);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  buttons = hits_of(kM68HitButton);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->value, 7);
  ASSERT_EQ(hits_of(kM68HitBack).size(), 1u);
  EXPECT_EQ(hits_of(kM68HitBack)[0]->value, -1);
  EXPECT_EQ(hits_of(kM68HitBack)[0]->x, box_x + 4);
  EXPECT_TRUE(hits_of(kM68HitMore).empty());
  // A page past the last button shows the first again.
  m68_replica_find_window(rem, kRemDialog)->action_page = 5;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(hits_of(kM68HitButton).size(), 6u);
  // The page out of range is also written back as 0 into the slot, so a later step counts from the
  // page really shown and not from 5.
  EXPECT_EQ(m68_replica_find_window(rem, kRemDialog)->action_page, 0);
}

TEST_P(RemainingBoxTest, AListBoxShowsItsRowsAndStaticTextsAloneOneWholeBoxHit) {
  M68ReplicaWindow* slot = dialog(200, "");
  child(0x470, "STATIC", 0, "Which city?");
  child(kBoxList, "LISTBOX", 300);
  game.lists[kBoxList] = {"Rome", "Athens", "Sparta"};
  game.list_selections[kBoxList] = 1;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitListRow);
  ASSERT_EQ(rows.size(), 3u);
  // A dialog with a list box takes its hits from the rows alone, since a whole-box hit would
  // compete with them for the same clicks.
  EXPECT_EQ(t().hit_count, 3);  // rows only: no text row, no whole-box hit
  EXPECT_EQ(rows[1]->value, 1);
  EXPECT_EQ(rows[1]->control, kBoxList);
  EXPECT_EQ(slot->list_item, 1);  // the game's selection
  EXPECT_EQ(t().list_count, 3);
  // A row's hit is 4 narrower than the box. The three short names need far less room, so this
  // checks the least width of 224 that a box with a list gets.
  EXPECT_GE(rows[0]->w + 4, 224);
  // Static texts alone: one whole-box hit.
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  game.children[kRemDialog].clear();
  game.window(kRemDialog, "DIALOG");
  dialog(200, "");
  child(0x470, "STATIC", 0, "Just words");
  // Style 12 is accepted for a static, unlike style 3 in the child table test, and its text counts
  // towards the width like the other's.
  child(0x471, "STATIC", 0, "More words", 12);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  ASSERT_EQ(t().hit_count, 1);
  EXPECT_EQ(t().hits[0].kind, kM68HitWhole);
  // There is no button to stand for, so the hit carries control 0. A press on such a hit in a
  // dialog box gives the action code -3, as the press test at the end shows.
  EXPECT_EQ(t().hits[0].control, 0);
  M68BoxLayout l{};
  // The expected box comes from the layout function itself, fed with the wider of the two texts
  // plus 8, so the test holds for the font of either edition. The hit then reaches 3 beyond the
  // layout's width and height.
  const int32_t w = std::max(width("Just words"), width("More words")) + 8;
  ASSERT_EQ(m68_replica_box_layout(&l, w, 2, 8, 0, 0, nullptr, 0, 0), 1);
  EXPECT_EQ(t().hits[0].x, l.x);
  EXPECT_EQ(t().hits[0].y, l.y);
  EXPECT_EQ(t().hits[0].w, l.width + 3);
  EXPECT_EQ(t().hits[0].h, l.height + 3);
}

TEST_P(RemainingBoxTest, TemplateTakesTheTopLeftAndNeedsItsListBox) {
  dialog(131, "");
  child(0x470, "STATIC", 0, "No list");
  // Template 131 is refused while it has only a static text, although the same child is enough for
  // template 200. Adding the list box to the same open dialog is all it takes to have it drawn.
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
  child(kBoxList, "LISTBOX", 300);
  game.lists[kBoxList] = {"One", "Two"};
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitListRow);
  ASSERT_EQ(rows.size(), 2u);
  // The box's corner is worked back from the first row: its hit starts 3 inside the left edge and
  // one pixel above the row. A corner at (64, 8) therefore puts the first hit at (67, 10).
  const int32_t x = rows[0]->x - 3, y = rows[0]->y + 1 - 3;  // rows start at y + 3 without a title
  EXPECT_LE(x, 64);
  EXPECT_LE(y, 8);
  EXPECT_EQ(y % 2, 0);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 8);
}

TEST_P(RemainingBoxTest, AFortyLineHelpNotePagesAtItsCorners) {
  M68ReplicaWindow* slot = dialog(135, "Caption");
  // The note's kind, text state, title and text are set in the slot directly, so no hook has to
  // run to deliver a help text before the pages can be drawn.
  slot->note_kind = kM68NoteHelp;
  slot->text_state = 2;
  std::snprintf(slot->title, sizeof slot->title, "%s", "ROADS");
  std::snprintf(slot->text, sizeof slot->text, "%s", lines_text(40).c_str());
  button(0x453, 101, "OK");
  struct Page {
    // Forty lines at 16 a page make pages 0, 1 and 2, of 16, 16 and 8 lines. The first has no way
    // back, the last no way on, and page 3 is out of range and shows page 0 again.
    int32_t page, shown, back, more;
  } pages[] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 1, 0}, {3, 0, 0, 1}};
  for (const Page& p : pages) {
    slot->page = p.page;
    ASSERT_EQ(m68_replica_update(rem, 0), 1) << p.page;
    EXPECT_EQ(slot->shown_page, p.shown);
    ASSERT_GE(t().hit_count, 1);
    EXPECT_EQ(t().hits[0].kind, kM68HitWhole);
    // The whole-screen hit comes first and carries the OK button's handle, so a click anywhere
    // outside the corner words stands for OK.
    EXPECT_EQ(t().hits[0].control, 0x453);
    EXPECT_EQ(t().hits[0].w, 320);
    const std::vector<const M68ReplicaHit*> back = hits_of(kM68HitBack), more = hits_of(kM68HitMore);
    ASSERT_EQ(back.size(), static_cast<size_t>(p.back)) << p.page;
    ASSERT_EQ(more.size(), static_cast<size_t>(p.more)) << p.page;
    // Both coordinates are packed into one number so that one check covers the corner: (12, 176)
    // becomes 12176 and (260, 176) becomes 260176.
    if (p.back != 0) EXPECT_EQ(back[0]->x * 1000 + back[0]->y, 12 * 1000 + 176);
    if (p.more != 0) EXPECT_EQ(more[0]->x * 1000 + more[0]->y, 260 * 1000 + 176);
  }
  // Two whole pages: the second has no "More".
  std::snprintf(slot->text, sizeof slot->text, "%s", lines_text(32).c_str());
  // 32 lines fill exactly two pages of 16. The full second page must count as the last one, where
  // a page count rounded wrongly would offer an empty third.
  slot->page = 1;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_TRUE(hits_of(kM68HitMore).empty());
  EXPECT_EQ(hits_of(kM68HitBack).size(), 1u);
  // The background and the footer's title centred at y 192.
  EXPECT_EQ(canvas_at(1, 1), 2);
  // The title's exact glyphs depend on the edition's font, so it is enough that some pixel of
  // colour 0 lies in the rows 192 to 199 within the span the centred title would take.
  const int32_t tw = width("ROADS");
  bool footer = false;
  for (int32_t x = 160 - tw / 2; x < 160 - tw / 2 + tw; ++x)
    for (int32_t y = 192; y < 200; ++y) footer = footer || canvas_at(x, y) == 0;
  EXPECT_TRUE(footer);
}

// ---- the edit field

class RemainingEditTest : public RemainingBoxTest {
 protected:
  // Fills the control's state directly and paints the canvas in colour 5, so a test can call the
  // drawer without a window or an update, and a pixel still reading 5 was not drawn on. Anchor and
  // caret are the two ends of the selection, and equal values mean none.
  void edit(const std::string& text, int32_t anchor, int32_t caret, int32_t focus = 1) {
    W16EditInfo& e = t().edit_info;
    e = W16EditInfo{};
    std::snprintf(e.text, sizeof e.text, "%s", text.c_str());
    e.length = static_cast<int16_t>(text.size());
    e.anchor = static_cast<int16_t>(anchor);
    e.caret = static_cast<int16_t>(caret);
    e.focus = static_cast<uint8_t>(focus);
    m68_canvas_fill(&rem->state.canvas, 0, 0, 320, 200, 5);
  }
  // Measures the characters from `from` up to but without `to`, in the same font 1 that the tests
  // hand to the drawer. The range is not checked, so it must lie within the text with from not
  // after to.
  int32_t span(const std::string& text, int32_t from, int32_t to) const {
    return m68_text_width(edition(), font(1), text.data() + from, to - from);
  }
};

TEST_P(RemainingEditTest, TheFirstShownCharacterKeepsTheCaretInside) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t caret : {0, 5, 20, n}) {
    edit(text, caret, caret);
    m68_replica_draw_edit_field(rem, font(1), 10, 50, 60, 0);
    // The expected start is found by plain search: the earliest character from which the text up
    // to the caret is at most 56 wide, which is the field's 60 less 4. With the caret at 0 the
    // loop does not run and the start is 0.
    int32_t first = caret;
    for (int32_t k = 0; k < caret; ++k) {
      if (span(text, k, caret) <= 56) {
        first = k;
        break;
      }
    }
    EXPECT_EQ(t().char_first, first) << caret;
    // One character earlier would no longer fit, so the field shows as much of the text before the
    // caret as it can.
    EXPECT_GT(first == 0 || span(text, first - 1, caret) > 56, 0) << caret;
    // char_count is the index just past the last shown character and not the number of characters
    // shown, so it is passed as the end of the span. The characters after the caret may use the
    // full 60, without the 4 kept free before it.
    EXPECT_LE(span(text, t().char_first, t().char_count), 60) << caret;
    EXPECT_TRUE(t().char_count == n || span(text, t().char_first, t().char_count + 1) > 60) << caret;
    EXPECT_EQ(t().char_x[t().char_first], 10);
  }
}

TEST_P(RemainingEditTest, TheTextUpToTheCaretMayFillWidthLess4Exactly) {
  const std::string text(10, 'a');
  const int32_t five = span(text, 0, 5);
  // The two halves must be equally wide, or the expected start of 5 would not follow from the
  // width of the first five characters.
  ASSERT_EQ(span(text, 5, 10), five);
  edit(text, 10, 10);
  // A field of five + 4 leaves exactly the width of five characters before the caret, so the start
  // is 10 - 5 = 5. One pixel less, below, leaves room for four only and the start moves to 6.
  m68_replica_draw_edit_field(rem, font(1), 10, 50, five + 4, 0);
  EXPECT_EQ(t().char_first, 5);
  EXPECT_EQ(t().char_count, 10);
  edit(text, 10, 10);
  m68_replica_draw_edit_field(rem, font(1), 10, 50, five + 3, 0);
  EXPECT_EQ(t().char_first, 6);
}

TEST_P(RemainingEditTest, TheSelectionLightsTheSameCharactersFromEitherEnd) {
  for (auto ends : {std::pair<int32_t, int32_t>{2, 5}, std::pair<int32_t, int32_t>{5, 2}}) {
    // The focus is off, so no caret is drawn that could light a pixel of its own. The ends 2 and 5
    // select the characters 2, 3 and 4: the upper end itself is not part of the selection,
    // whichever of the two is the anchor.
    edit("abcdefgh", ends.first, ends.second, 0);
    m68_replica_draw_edit_field(rem, font(1), 10, 50, 200, 0);
    for (int32_t k = 0; k < 8; ++k)
      EXPECT_EQ(canvas_at(t().char_x[k], 49) == 11, k >= 2 && k <= 4) << k << " from " << ends.first;
  }
}

TEST_P(RemainingEditTest, TheBlinkingCaretAtTheEndIsASpaceWide80MsOnAndOff) {
  const std::string text = "abc";
  const int32_t space = width(" ");
  // With a space only one pixel wide, the blinking caret could not be told from the steady one by
  // its width.
  ASSERT_GT(space, 1);
  // To a whole period of 160 ms, then 80 ms on.
  w16_advance_clock(160000 - w16_virtual_us() % 160000);
  edit(text, 3, 3);
  m68_replica_draw_edit_field(rem, font(1), 10, 50, 100, 1);
  const int32_t at = t().char_x[3];
  EXPECT_EQ(at, 10 + span(text, 0, 3));
  // The range takes in one pixel on either side of the caret, so a block that is too wide or
  // shifted fails as well as a missing one.
  for (int32_t x = at - 1; x <= at + space; ++x)
    EXPECT_EQ(canvas_at(x, 49) == 11, x >= at && x < at + space) << x;
  w16_advance_clock(80000);
  // The state and the canvas are set up again before each drawing; without the fresh fill, the
  // caret drawn earlier would still be on the canvas in the phase where it must be gone.
  edit(text, 3, 3);
  m68_replica_draw_edit_field(rem, font(1), 10, 50, 100, 1);
  EXPECT_NE(canvas_at(at, 49), 11);
  w16_advance_clock(80000);
  edit(text, 3, 3);
  m68_replica_draw_edit_field(rem, font(1), 10, 50, 100, 1);
  EXPECT_EQ(canvas_at(at, 49), 11);
  // Without the focus, no caret; the steady caret is one pixel of colour 0.
  edit(text, 3, 3, 0);
  m68_replica_draw_edit_field(rem, font(1), 10, 50, 100, 1);
  EXPECT_NE(canvas_at(at, 49), 11);
  edit(text, 3, 3);
  m68_replica_draw_edit_field(rem, font(1), 10, 50, 100, 0);
  EXPECT_EQ(canvas_at(at, 49), 0);
  // The next pixel still has the fill colour, which shows that the steady caret does not take the
  // width of a space.
  EXPECT_EQ(canvas_at(at + 1, 49), 5);
}

// ---- the choice lists

TEST_P(RemainingBoxTest, FiveLinesShareTheBoxSixMakeATextPage) {
  M68ReplicaWindow* slot = dialog(200);
  // The arguments are the text with its choices, the kind of the list and the number of choices.
  // Five lines of text are the most that share a box with the choices, so there is nothing to page
  // here.
  live_menu(lines_text(5) + choices_text(2), 7, 2);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(t().box, kM68BoxChoices);
  EXPECT_EQ(hits_of(kM68HitChoice).size(), 2u);
  EXPECT_TRUE(hits_of(kM68HitBack).empty());
  EXPECT_TRUE(hits_of(kM68HitMore).empty());
  // Phase 2 of the hook ends the list that live_menu opened. It goes after each list, so that the
  // next one is again found in menus[0].
  call(kHookMenuZ, 2, 0);

  live_menu(lines_text(6) + choices_text(2), 7, 2);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_TRUE(hits_of(kM68HitChoice).empty());
  const std::vector<const M68ReplicaHit*> choices = hits_of(kM68HitMore);
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0]->w, 59);  // "Choices", 56 wide
  EXPECT_EQ(choices[0]->x, 10 + 240);
  EXPECT_EQ(choices[0]->y, 14 + 166);  // y 20 kept under 15 with its parity
  // Pressing "Choices" moves the slot's page on from the one text page to page 1, which holds the
  // choices. "Back" there carries the value 0 of a text page and returns the slot to page 0.
  m68_replica_press_hit(rem, index_of(choices[0]));
  EXPECT_EQ(slot->page, 1);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(hits_of(kM68HitChoice).size(), 2u);
  const std::vector<const M68ReplicaHit*> back = hits_of(kM68HitBack);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->value, 0);
  m68_replica_press_hit(rem, index_of(back[0]));
  EXPECT_EQ(slot->page, 0);
}

TEST_P(RemainingBoxTest, ThirtySevenLinesMakeThreePagesEndingInChoicesOrOk) {
  M68ReplicaWindow* slot = dialog(200);
  button(0x4F0, 101, "OK");
  for (int32_t choices : {2, 0}) {
    live_menu(lines_text(37) + choices_text(choices), 7, choices);
    // Page 2 is the last of the three text pages. Setting it by hand skips the two presses on
    // "More" that would lead to it.
    slot->page = 2;
    ASSERT_EQ(m68_replica_update(rem, 0), 1) << choices;
    EXPECT_EQ(hits_of(kM68HitBack).size(), 1u);
    if (choices > 0) {
      ASSERT_EQ(hits_of(kM68HitMore).size(), 1u);
      EXPECT_EQ(hits_of(kM68HitMore)[0]->w, 59);
    } else {
      EXPECT_TRUE(hits_of(kM68HitMore).empty());
      const std::vector<const M68ReplicaHit*> ok = hits_of(kM68HitWhole);
      ASSERT_EQ(ok.size(), 1u);
      // Without choices there is no page to follow, so the last page ends in a hit that stands for
      // button 101, placed at the corner where the word to go on would be and not over the whole
      // page.
      EXPECT_EQ(ok[0]->control, 0x4F0);
      EXPECT_EQ(ok[0]->x, 10 + 256);
    }
    // On a middle page the word is "More" whether or not choices follow, and it starts at 252
    // where "Choices" starts at 240.
    slot->page = 1;
    ASSERT_EQ(m68_replica_update(rem, 0), 1);
    ASSERT_EQ(hits_of(kM68HitMore).size(), 1u);
    EXPECT_EQ(hits_of(kM68HitMore)[0]->x, 10 + 252);
    call(kHookMenuZ, 2, 0);
  }
}

TEST_P(RemainingBoxTest, TextPagesKeepTheirParityUnder15) {
  dialog(200);
  for (int32_t y : {21, 20}) {
    live_menu(lines_text(8) + choices_text(1), 7, 1);
    // The position and the backdrop are changed after the list has opened and before the update
    // reads them. The backdrop in colour 5 makes an undrawn frame visible as 5 at the corner.
    t().menus[0].y = y;
    m68_canvas_fill(&rem->state.list_backdrops[0], 0, 0, 320, 200, 5);
    ASSERT_EQ(m68_replica_update(rem, 0), 1);
    // A list placed too low is moved up to 15 or 14, whichever has the parity of its own y: 21
    // becomes 15 and 20 becomes 14. The parity has to survive the move because an odd y means that
    // no box is drawn.
    const int32_t top = y == 21 ? 15 : 14;
    ASSERT_EQ(hits_of(kM68HitMore).size(), 1u);
    EXPECT_EQ(hits_of(kM68HitMore)[0]->y, top + 166);
    // The frame's corner: colour 0 with the box, the picture without it.
    EXPECT_EQ(canvas_at(10, top), y == 21 ? 5 : 0) << y;
    call(kHookMenuZ, 2, 0);
  }
}

TEST_P(RemainingBoxTest, ChoicePagesUnderTheRowBudget) {
  dialog(200);
  live_menu("One line" + choices_text(12), 7, 12);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(hits_of(kM68HitChoice).size(), 12u);
  EXPECT_TRUE(hits_of(kM68HitMore).empty());
  call(kHookMenuZ, 2, 0);
  live_menu("One line" + choices_text(20), 7, 20);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 17u);
  ASSERT_EQ(hits_of(kM68HitMore).size(), 1u);
  // The value is the next page's first choice plus 2, here 17 + 2 = 19, and "Back" on the second
  // page carries 0 + 2 = 2. The offset keeps choice pages apart from the values 0 and -1 of text
  // and button pages.
  EXPECT_EQ(hits_of(kM68HitMore)[0]->value, 17 + 2);
  // "More" asks for the next page's first choice, and the box shows its page.
  m68_replica_press_hit(rem, index_of(hits_of(kM68HitMore)[0]));
  // The page is not stored on its own: the press selects choice 17, counted from 0, and the box
  // shows the page that holds the selection. The remaining 20 - 17 = 3 choices stand there.
  EXPECT_EQ(t().menus[0].selected, 17);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->value, 17);
  ASSERT_EQ(hits_of(kM68HitBack).size(), 1u);
  EXPECT_EQ(hits_of(kM68HitBack)[0]->value, 2);
  // Rows stand 8 apart below the one text line.
  EXPECT_EQ(rows[1]->y - rows[0]->y, 8);
}

TEST_P(RemainingBoxTest, ReportPicturesAndHeadings) {
  dialog(200);
  const M68Picture* sp299 = m68_source_picture(opened->source, "sp299.pix");
  ASSERT_NE(sp299, nullptr);
  live_menu("Report" + choices_text(2), 2, 2);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 2u);
  // The box's corner is worked back from the first choice: its hit starts 3 inside the box and one
  // pixel above the row, which lies 5 and one text line of 8 below the top. Both pictures are
  // placed from this corner.
  const int32_t x = rows[0]->x - 3, y = rows[0]->y + 1 - 5 - 8;
  // The piece (244, 142) of sp299 at (x - 40, y - 5), colour 0 left out.
  int32_t same = 0, seen = 0;
  for (int32_t j = 0; j < 58; ++j) {
    for (int32_t i = 0; i < 41; ++i) {
      const uint8_t p = sp299->pixels[(142 + j) * sp299->width + 244 + i];
      if (p == 0) continue;
      ++seen;
      same += canvas_at(x - 40 + i, y - 5 + j) == (p & edition()->traits->colour_mask) ? 1 : 0;
    }
  }
  // Without a single pixel compared, the equality below would hold as 0 == 0, so the piece must
  // have some colour other than 0.
  ASSERT_GT(seen, 0);
  EXPECT_EQ(same, seen);
  // The heading with " report:" underlined in colour 11.
  const int32_t hw = width("Trade report:");
  EXPECT_EQ(canvas_at(x + 5, y + 3), 11);
  EXPECT_EQ(canvas_at(x + 5 + hw - 1, y + 3), 11);
  // "Report" and the two choices are short, so the heading decides the width here: the box must
  // hold it plus 8, and a row's hit is 3 narrower than the box.
  EXPECT_GE(rows[0]->w + 3, hw + 8);
  call(kHookMenuZ, 2, 0);
  // Kind 4: the advisor picture's column 1, opaque, at (x - 40, y - 6).
  game.words[gg::g_humanPlayer.base()] = 2;
  game.words[m68_far_add(gg::g_government.base(), 4)] = 4;
  game.words[m68_far_add(gg::g_qorKnownAdvances.base(), (2 * 5 + 1) * 2)] = 0x10;
  // The column starts at -1, so the 1 expected below can only come from the call.
  int32_t column = -1;
  const M68Picture* advisor = m68_replica_box_picture(rem, &column, 4);
  ASSERT_EQ(advisor, m68_source_picture(opened->source, "back2m.pix"));
  EXPECT_EQ(column, 1);
  live_menu("Report" + choices_text(2), 4, 2);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 2u);
  const int32_t ax = rows[0]->x - 3, ay = rows[0]->y + 1 - 5 - 8;
  // The picture is sampled at every seventh row and fifth column. Column 1 begins 40 pixels into
  // the source, and colour 0 is compared like any other because this picture is drawn opaque.
  for (int32_t j = 0; j < 60; j += 7)
    for (int32_t i = 0; i < 40; i += 5)
      EXPECT_EQ(canvas_at(ax - 40 + i, ay - 6 + j), advisor->pixels[j * advisor->width + 40 + i] & 31) << i << "," << j;
  // Government 3 takes "3a" whatever the advances.
  game.words[m68_far_add(gg::g_government.base(), 4)] = 3;
  EXPECT_EQ(m68_replica_box_picture(rem, &column, 4), m68_source_picture(opened->source, "back3a.pix"));
  game.words[m68_far_add(gg::g_government.base(), 4)] = 6;
  EXPECT_EQ(m68_replica_box_picture(rem, &column, 4), nullptr);
}

// ---- the small boxes

TEST_P(RemainingBoxTest, TheQuitQuestionInAnyCaseStandsAt100And80) {
  dialog(200);
  // The wording is that of the quit list in the goldens with its letters in other cases, so
  // recognising it must not depend on case.
  live_menu("ARE YOU SURE YOU WANT TO QUIT?_keep PLAYING_yes, quit", 0, 2);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->x, 100);
  EXPECT_EQ(rows[0]->y, 80 + 4 + 8);  // the edition's question line, then the choices
  EXPECT_EQ(rows[1]->value, 1);
}

TEST_P(RemainingBoxTest, TheTitleMenuBoxPlacesAndRefuses) {
  dialog(200);
  // An odd placed y: no box, the list over the picture.
  live_menu("Pick" + choices_text(2), -1, 2);
  // The placement is set on the open list. At the odd y 41 the choices are still drawn, the first
  // at 41 + 4 + 8 = 53, but the corner keeps the backdrop's colour 5; at 40 the frame's colour 0
  // stands there.
  t().menus[0].x = 30;
  t().menus[0].y = 41;
  m68_canvas_fill(&rem->state.list_backdrops[0], 0, 0, 320, 200, 5);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->x, 30);
  EXPECT_EQ(rows[0]->y, 41 + 4 + 8);
  EXPECT_EQ(canvas_at(30, 41), 5);
  t().menus[0].y = 40;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(canvas_at(30, 40), 0);
  call(kHookMenuZ, 2, 0);
  // A list 305 wide is not drawn as the title-menu box (and a 181 high one neither).
  std::string wide = "W";
  while (width(wide.c_str()) + 8 < 305) wide += "W";
  live_menu(wide + choices_text(1), -1, 1);
  EXPECT_EQ(m68_replica_draw_choice_box(rem, &t().menus[0], font(1)), 0);
  call(kHookMenuZ, 2, 0);
  const int32_t lh = font(1)->y_size == 9 ? 8 : font(1)->y_size;
  // The division rounds up, so the list is the shortest that reaches 181. Lines of 8 give (175 +
  // 7) / 8 = 22 and a height of 22 x 8 + 6 = 182; lines of 6 give 30 and 186. One line is the text
  // and the rest are choices.
  const int32_t lines = (181 - 6 + lh - 1) / lh;  // lines x lh + 6 reaching 181
  live_menu(lines_text(1) + choices_text(lines - 1), -1, lines - 1);
  EXPECT_EQ(m68_replica_draw_choice_box(rem, &t().menus[0], font(1)), (lines * lh + 6 <= 180) ? 1 : 0);
  call(kHookMenuZ, 2, 0);
  // Without items: one hit over the whole box for control 101.
  button(0x4F0, 101, "OK");
  live_menu("Only words", -1, 0);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const std::vector<const M68ReplicaHit*> whole = hits_of(kM68HitWhole);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0]->control, 0x4F0);
  // The press shows that the hit works as the OK button would: the action made carries the code
  // 101.
  m68_replica_press_hit(rem, index_of(whole[0]));
  EXPECT_EQ(t().action.code, 101);
}

// The choices box takes a list up to 304 wide and 180 high (the widest line + 8, the lines x the line
// height + 6) and no larger. The letter fonts space every character 6, so the widths come from a font
// whose "." is 1 wide; the heights from font 2's lines of 6.
TEST_P(RemainingBoxTest, TheChoicesBoxTakesAListUpTo304WideAnd180High) {
  dialog(200);
  FontWriter narrow_dot = font_writer_letters(8);
  // The 95 entries stand for the printable characters from the space, code 32, to code 126, so the
  // dot's entry is '.' - 32 = 14. The kerning is 0 so that a width is the plain sum of the
  // spacings.
  narrow_dot.spacing.assign(95, 6);
  narrow_dot.kerning.assign(95, 0);
  narrow_dot.spacing['.' - 32] = 1;
  const AmigaBytes bytes = font_writer_build(narrow_dot).bytes;
  M68Font fine{};
  ASSERT_EQ(amiga_rsc_font_load(bytes.data(), bytes.size(), &fine), kAmigaOk);
  // A line exactly `target` pixels wide in the font: letters, then dots.
  auto line_of = [this](const M68Font* f, int32_t target) {
    auto w = [this, f](const std::string& t) {
      return m68_text_width(edition(), f, t.c_str(), static_cast<int32_t>(t.size()));
    };
    // Letters go first for length and dots fill the last few pixels: 296 is 49 letters of 6 and
    // two dots. A target that cannot be met exactly gives an empty string, which stops the test
    // below instead of measuring a wrong width.
    std::string s;
    while (w(s + "W") <= target) s += "W";
    while (w(s) < target) s += ".";
    return w(s) == target ? s : std::string();
  };
  struct Case {
    const char* what;
    const M68Font* font;
    int32_t title_width, lines;  // the title's width, the lines of the list in all
    int32_t drawn;
  };
  // The limits lie between the pairs. 296 + 8 is 304 and passes, 297 + 8 is 305 and does not; 29
  // lines of 6 plus 6 are 180 and pass, 30 lines are 186 and do not.
  const Case cases[] = {
      {"304 wide", &fine, 296, 2, 1},
      {"305 wide", &fine, 297, 2, 0},
      {"180 high", font(2), 42, 29, 1},
      {"186 high", font(2), 42, 30, 0},
  };
  for (const Case& c : cases) {
    const std::string title = line_of(c.font, c.title_width);
    ASSERT_FALSE(title.empty()) << c.what;
    // The title and the one choice make two of the lines, so the filler is lines - 2: for 29
    // lines, 27 between them.
    const std::string text = c.lines > 2 ? title + "\n" + lines_text(c.lines - 2) : title;
    live_menu(text + choices_text(1), -1, 1);
    // The choice must have been recognised, so that a refusal below comes from the size and not
    // from a list without items.
    ASSERT_EQ(t().menus[0].item_count, 1) << c.what;
    EXPECT_EQ(m68_replica_draw_choice_box(rem, &t().menus[0], c.font), c.drawn) << c.what;
    call(kHookMenuZ, 2, 0);
  }
  // The cases hold a pointer to this font, so it is released only after the last one.
  amiga_rsc_free_font(&fine);
}

// Without the edition's prompt the text entry is not drawn, the game's own box stands.
TEST_P(RemainingBoxTest, TheTextEntryWantsItsPrompt) {
  EditionFiles files = remaining_files(atari(), remaining_help(), remaining_error());
  if (atari()) {
    files = remaining_files_without_prompt();
  } else {
    // This edition is put together by hand with the strings the boxes need, because its hunks have
    // to be changed before the files are made from them.
    M68AmigaEdition e;
    e.put_string(113, 3752 + 34 * 5, "Phalanx");
    remaining_box_strings(e);
    // The prompt's hunk given up to the one before it: the program keeps its size.
    e.hunks[106].insert(e.hunks[106].end(), e.hunks[107].begin(), e.hunks[107].end());
    e.hunks[107].clear();
    files = e.all();
  }
  // The run with the prompt comes first, on the files the fixture opened; reopening then replaces
  // them by the ones without it. The rest of the steps are the same, so only the prompt can change
  // the result.
  for (const bool prompt : {true, false}) {
    if (!prompt) reopen(files);
    // The canvas is made inside the loop, after the reopening, so it belongs to the edition that
    // is open now.
    M68TestCanvas shown(edition(), 320, 200);
    call(kHookPromptCityName, 1, 0x10000000, {}, shown.get());
    // The picture behind the entry was taken in both runs, which rules out a missing backdrop as
    // the reason for the refusal.
    ASSERT_EQ(t().entry_backdrop_ok, 1);
    dialog(137, "Name");
    child(kBoxEdit, "EDIT", 103);
    game.edit_window = kBoxEdit;
    std::snprintf(game.edit.text, sizeof game.edit.text, "%s", "Rome");
    game.edit.length = 4;
    // The entry is not drawn before a change of its edit control has been seen, so without this
    // message the run with the prompt would return 0 as well.
    message(m68_window_event(kWinEvEdit, kBoxEdit, 2));
    EXPECT_EQ(m68_replica_update(rem, 0), prompt ? 1 : 0) << prompt;
    if (!prompt) EXPECT_EQ(t().entry_cache_valid, 0);
  }
}

TEST_P(RemainingBoxTest, TheTextEntryRedrawsOnlyWhatChanged) {
  M68TestCanvas shown(edition(), 320, 200);
  call(kHookPromptCityName, 1, 0x10000000, {}, shown.get());
  ASSERT_EQ(t().entry_backdrop_ok, 1);
  M68ReplicaWindow* slot = dialog(137, "Name");
  child(kBoxEdit, "EDIT", 103);
  button(0x4F0, 101, "OK");
  game.edit_window = kBoxEdit;
  std::snprintf(game.edit.text, sizeof game.edit.text, "%s", "Rome");
  game.edit.length = 4;
  game.edit.caret = game.edit.anchor = 4;
  // Without the focus there is no caret, so no blinking can ask for a redraw while the test looks
  // for the other reasons.
  game.edit.focus = 0;
  EXPECT_EQ(m68_replica_update(rem, 0), 0);  // no change of its edit control seen yet
  message(m68_window_event(kWinEvEdit, kBoxEdit, 2));
  ASSERT_EQ(slot->edit_seen, 1);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  ASSERT_EQ(t().hit_count, 1);
  EXPECT_EQ(t().hits[0].kind, kM68HitEdit);
  EXPECT_EQ(t().hits[0].x * 1000 + t().hits[0].y, 89 * 1000 + 97);
  EXPECT_EQ(t().entry_cache_valid, 1);
  // Nothing changed: the picture is kept, even a pixel scribbled on it.
  rem->state.canvas.pixels[0] = 29;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(rem->state.cache_kept, 1);
  EXPECT_EQ(rem->state.canvas.pixels[0], 29);
  // A typed character redraws.
  game.edit.length = 5;
  game.edit.text[4] = 'x';
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_NE(rem->state.canvas.pixels[0], 29);
  rem->state.canvas.pixels[0] = 29;
  // So does a moved window or another screen size.
  game.windows[kRemDialog].window_rect.left = 5;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_NE(rem->state.canvas.pixels[0], 29);
  rem->state.canvas.pixels[0] = 29;
  game.screen_w = 800;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_NE(rem->state.canvas.pixels[0], 29);
  // A frame without the text entry forgets the cache.
  game.active = 0;
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
  EXPECT_EQ(t().entry_cache_valid, 0);
}

TEST_P(RemainingBoxTest, WorldQuestionsUpToTheRowBeingAnswered) {
  // The two arguments are an offset and a segment: the four answers are words at 0x1500:0x0200,
  // one every 2 bytes.
  call(kHookCustomizeWorldDialog, 1, 0x10000000, {0x0200, 0x1500});
  M68ReplicaWindow* slot = dialog(143);
  for (int32_t q = 0; q < 4; ++q) {
    // Only the first answer button of each question gets a window: question q has the handle 0x490
    // + 3q and the id 803 + 4q, so question 2 has 0x496 and 811. The other answers therefore carry
    // control 0.
    game.window(static_cast<uint16_t>(0x490 + q * 3), "BUTTON", kRemDialog, static_cast<uint16_t>(803 + 4 * q));
    game.words[vm_far(0x1500, static_cast<uint16_t>(0x0200 + 2 * q))] = 1;
  }
  slot->world_row = 2;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(t().box, kM68BoxWorld);
  const std::vector<const M68ReplicaHit*> answers = hits_of(kM68HitWorld);
  ASSERT_EQ(answers.size(), 3u);
  // Each question takes a band 50 high, and its answers start 13 below the band's top and stand 8
  // apart. For question 2 that gives 113, 121 and 129.
  EXPECT_EQ(answers[0]->y, 50 * 2 + 13);
  EXPECT_EQ(answers[2]->y, 50 * 2 + 13 + 16);
  EXPECT_EQ(answers[0]->control, 0x490 + 6);
  EXPECT_EQ(answers[1]->control, 0);
  // Question 3 is not shown: the picture stays there.
  const M68Picture* custom = m68_source_picture(opened->source, "custom.pix");
  ASSERT_NE(custom, nullptr);
  // The point lies in question 3's band, from 150 to 199, and still shows the plain background
  // picture.
  EXPECT_EQ(canvas_at(210, 160), custom->pixels[160 * custom->width + 210]);
  // This is the answer to question 1. A question has the answers 0 to 2, so a stored 3 cannot be
  // shown and the whole box is refused.
  game.words[vm_far(0x1500, 0x0202)] = 3;
  EXPECT_EQ(m68_replica_update(rem, 0), 0);
}

TEST_P(RemainingBoxTest, TheAdvanceIconKeepsItsMiddleAtTheEdge) {
  const M68Picture* page = m68_source_picture(opened->source, "iconpg3.pic");
  ASSERT_NE(page, nullptr);
  m68_canvas_fill(&rem->state.canvas, 0, 0, 320, 200, 5);
  // Advance 12 in icon slot 20: page 3, column 2 (96 wide), row 0.
  ASSERT_EQ(m68_replica_draw_advance_icon(rem, 12, 20, 100), 1);
  const uint8_t mask = edition()->traits->colour_mask;
  // The column starts at 2 x 111 + 1 = 223. With the icon's middle at x 20 only 40 of its 96
  // pixels fit before the left edge, and keeping the middle means skipping (96 - 40) / 2 = 28, so
  // the source starts at 251.
  const int32_t sx = 2 * 111 + 1 + (96 - 40) / 2, sy = 1;
  for (int32_t i = 0; i < 40; i += 3)
    EXPECT_EQ(canvas_at(i, 100 - 34), page->pixels[sy * page->width + sx + i] & mask) << i;
  // The strip ends at x 40, as far to the right of the middle as the edge is to the left, so the
  // pixel there keeps the fill colour.
  EXPECT_EQ(canvas_at(40, 100), 5);
  EXPECT_EQ(m68_replica_draw_advance_icon(rem, 13, 100, 100), 0);  // not in the table
  EXPECT_EQ(m68_replica_draw_advance_icon(rem, 72, 100, 100), 0);
}

TEST_P(RemainingBoxTest, TheResearchPictureOfEachEdition) {
  M68TestCanvas shown(edition(), 320, 200);
  // The argument is the nation, 2. The words and strings set below are placed for that nation: its
  // adjective at byte 64 and its advances word at index 2 x 5 + 1.
  call(kHookCompleteResearch, 1, 0x10000000, {2}, shown.get());
  game.words[gg::g_researchTarget.base()] = 12;
  game.words[m68_far_add(gg::g_qorKnownAdvances.base(), (2 * 5 + 1) * 2)] = 0;
  const std::string adjective = "Roman";
  game.string(m68_far_add(gg::g_qorAdjectives.base(), 64), adjective);
  M68ReplicaWindow* slot = dialog(147);
  // Opening the dialog may have started the fade; stopping it lets the first update draw the
  // finished picture.
  t().fade_running = 0;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(t().box, kM68BoxResearch);
  EXPECT_EQ(m68_replica_hides_pointer(rem), 1);
  EXPECT_TRUE(hits_of(kM68HitWhole).empty());
  // Until the game waits for a key or a click the picture offers no hit. Once this hook has run,
  // the whole screen becomes one.
  call(kHookWaitForKeyOrClick, 1, 0x11702664);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  ASSERT_EQ(hits_of(kM68HitWhole).size(), 1u);
  EXPECT_EQ(hits_of(kM68HitWhole)[0]->w, 320);
  if (atari()) {
    // The banner: white to row 99 with its black lines, the piece row below.
    EXPECT_EQ(canvas_at(100, 20), 15);
    EXPECT_EQ(canvas_at(100, 35), 0);
    EXPECT_EQ(canvas_at(100, 97), 0);
    EXPECT_EQ(t().fade_running, 0);
  } else {
    const M68Picture* picture = m68_source_picture(opened->source, "discovr2.pix");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(canvas_at(5, 190), picture->pixels[190 * picture->width + 5] & 31);
  }
  (void)slot;
}

TEST_P(RemainingBoxTest, TheAmigaFadesFromThePictureBehindIntoTheResearch) {
  call(kHookCompleteResearch, 1, 0x10000000, {2});
  game.words[gg::g_researchTarget.base()] = 12;
  // The backdrop is filled before the dialog opens, because opening it is what starts the fade
  // from the picture behind. Colour 9 then tells the old picture from the new one.
  m68_canvas_fill(&rem->state.backdrop, 0, 0, 320, 200, 9);
  dialog(147);
  ASSERT_EQ(t().fade_running, 1);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  if (atari()) {
    EXPECT_EQ(t().fade_running, 0);  // no fade on the Atari ST
    return;
  }
  const uint8_t* from = rem->state.fade_from.palette;
  const int32_t top = m68_palette_top_level(edition(), from);
  ASSERT_GT(top, 0);
  // The first frames show the picture behind, fading out two ticks a level.
  EXPECT_EQ(canvas_at(5, 190), 9);
  EXPECT_EQ(t().fade_running, 1);
  // A tick is 20000 us and a level lasts two ticks, so this lands on the last tick before the old
  // picture is fully dark. With a top level of 15 that is tick 29, at 580000 us.
  w16_advance_clock(static_cast<uint64_t>(2 * top - 1) * 20000);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(canvas_at(5, 190), 9);
  uint8_t out[768];
  m68_fade_out(edition(), from, static_cast<uint32_t>(2 * top - 1), 2, out);
  // 96 bytes are 32 colours of three bytes. The buffer has room for 256 colours because the fade
  // works on a whole palette.
  EXPECT_EQ(std::memcmp(rem->state.canvas.palette, out, 96), 0);
  w16_advance_clock(17 * 20000);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(t().fade_running, 0);
  const M68Picture* pal = m68_source_picture(opened->source, "discovr2.pal");
  const M68Picture* icons = m68_source_picture(opened->source, "iconpg1.pal");
  ASSERT_TRUE(pal != nullptr && icons != nullptr);
  // The final palette is a mix: the first 9 bytes, colours 0 to 2, come from the icon page and the
  // remaining 29 colours from the research picture.
  EXPECT_EQ(std::memcmp(rem->state.canvas.palette, icons->palette, 9), 0);
  EXPECT_EQ(std::memcmp(rem->state.canvas.palette + 9, pal->palette + 9, 96 - 9), 0);
}

// The research adjective is read up to its NUL within 64 bytes, on into the next nation's entry;
// without a NUL there the dialog's own text stands.
TEST_P(RemainingBoxTest, TheAdjectiveIsReadWithin64Bytes) {
  // An entry is 32 bytes long, so 31 letters and the NUL just fit. 40 and 63 letters run on into
  // the next entry and are still taken, while with 64 the NUL lies at offset 64, one past the
  // bytes that are read.
  struct Case {
    int32_t length;  // of the adjective, its NUL after it
    bool taken;
  } cases[] = {{31, true}, {40, true}, {63, true}, {64, false}};
  for (const Case& c : cases) {
    call(kHookCompleteResearch, 1, 0x10000000, {2});
    game.words[gg::g_researchTarget.base()] = 12;
    game.words[m68_far_add(gg::g_qorKnownAdvances.base(), (2 * 5 + 1) * 2)] = 0;
    const FarPtr entry = m68_far_add(gg::g_qorAdjectives.base(), 64);
    game.string(entry, std::string(static_cast<size_t>(c.length), 'R'));
    game.string(gg::g_messageText.base(), "The dialog's own words");
    M68ReplicaWindow* slot = dialog(146);
    t().fade_running = 0;
    ASSERT_EQ(m68_replica_update(rem, 0), 1) << c.length;
    EXPECT_EQ(slot->text_state, c.taken ? 0 : 1) << c.length;
    if (!c.taken) EXPECT_STREQ(slot->text, "The dialog's own words");
    call(kHookCompleteResearch, 2, 0);
    // The reset drops what the replica kept of this dialog, so the next length is read by a newly
    // opened one.
    m68_replica_reset(rem);
  }
}

// ---- press actions

TEST_P(RemainingBoxTest, PressActionsOfEveryKind) {
  M68ReplicaWindow* slot = dialog(200);
  live_menu("Pick" + choices_text(3), 7, 3);
  button(0x4F1, 55, "Help");
  slot->world_row = 1;
  // No update has run, so the state that an update would leave is set by hand: the window, the
  // box, and a list of 10 items shown 4 at a time.
  t().window = static_cast<int16_t>(kRemDialog);
  t().box = kM68BoxChoices;
  t().menu_shown = 0;
  t().list_rows = 4;
  t().list_count = 10;
  // Choices and list rows answer with 101 and the row as item, a button with its own handle. A
  // world answer gives 803 + 4 x row + answer, here 803 + 4 + 1 = 808 for row 1. Help takes the
  // selected choice as its item, and a whole-box hit without a control depends on the box: 101 for
  // choices, -3 for a dialog.
  struct Case {
    int32_t kind, value, box, disabled, list_box;
    int32_t code, item, phase;  // the action made; code 0 and item -1: none
  } cases[] = {
      {kM68HitChoice, 2, kM68BoxChoices, 0, 0, 101, 2, 0},
      {kM68HitChoice, 2, kM68BoxChoices, 1, 0, 0, -1, 0},
      {kM68HitButton, 7, kM68BoxDialog, 0, 0, 0x4F1, 0, -1},
      {kM68HitListRow, 5, kM68BoxDialog, 0, 0, 101, 5, 0},
      {kM68HitWorld, 1, kM68BoxWorld, 0, 0, 803 + 1 + 4, 1, 0},
      {kM68HitUnit, 3, kM68BoxStack, 0, 0, -2, 3, 0},
      {kM68HitWhole, 0, kM68BoxChoices, 0, 0, 101, 0, 0},
      {kM68HitWhole, 0, kM68BoxDialog, 0, 0, -3, 0, 0},
      {kM68HitHelp, 0, kM68BoxChoices, 0, 0, 55, 1, 0},
      {kM68HitMenuItem, 0, kM68BoxMenus, 0, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    // A press that makes no action leaves these fields alone, so they are cleared before each
    // case; otherwise the action of the case before would pass for this one's.
    t().action.item = -1;
    t().action.code = 0;
    t().hit_count = 0;
    t().box = c.box;
    t().menus[0].selected = 1;
    m68_replica_add_hit(rem, c.kind, c.value, c.kind == kM68HitButton || c.kind == kM68HitHelp ? 0x4F1 : 0, 0, 0, 5, 5,
                        c.disabled);
    m68_replica_press_hit(rem, 0);
    EXPECT_EQ(t().action.item, c.item) << c.kind << "/" << c.disabled;
    if (c.item >= 0) {
      EXPECT_EQ(t().action.code, c.code) << c.kind;
      EXPECT_EQ(t().action.phase, c.phase) << c.kind;
      // An action that starts in phase -1, as a button's does, has a deadline 400000 later after
      // its due time than the others.
      EXPECT_EQ(t().action.deadline - t().action.due, c.phase == -1 ? 8000000u : 7600000u) << c.kind;
    }
  }
  EXPECT_EQ(slot->list_item, 5);
  EXPECT_EQ(t().choice, 1);
  // Back and More: the action page, the choice page's first choice, the list's page, the text page.
  struct Step {
    // The rows run in order on one state, and each expects what the earlier ones left. More with 4
    // selects choice 4 - 2 = 2, while 9 would be choice 7 of 3 and changes nothing. List page 1
    // begins at item 1 x 4 = 4. Back on a first page stays there.
    int32_t kind, value, box, list_box;
    int32_t page, action_page, list_item, selected;
  } steps[] = {
      {kM68HitMore, -1, kM68BoxDialog, 0, 0, 1, 5, 1},  {kM68HitBack, -1, kM68BoxDialog, 0, 0, 0, 5, 1},
      {kM68HitBack, -1, kM68BoxDialog, 0, 0, 0, 5, 1},  {kM68HitMore, 4, kM68BoxChoices, 0, 0, 0, 5, 2},
      {kM68HitMore, 9, kM68BoxChoices, 0, 0, 0, 5, 2},  {kM68HitMore, 1, kM68BoxDialog, 1, 0, 0, 4, 2},
      {kM68HitMore, 0, kM68BoxDialog, 0, 1, 0, 4, 2},   {kM68HitBack, 0, kM68BoxDialog, 0, 0, 0, 4, 2},
      {kM68HitBack, 0, kM68BoxDialog, 0, 0, 0, 4, 2},
  };
  t().menus[0].selected = 1;
  for (const Step& s : steps) {
    t().hit_count = 0;
    t().box = s.box;
    t().list_box = static_cast<int16_t>(s.list_box != 0 ? kBoxList : 0);
    m68_replica_add_hit(rem, s.kind, s.value, 0, 0, 0, 5, 5, 0);
    m68_replica_press_hit(rem, 0);
    EXPECT_EQ(slot->page, s.page) << s.kind << " " << s.value;
    EXPECT_EQ(slot->action_page, s.action_page) << s.kind << " " << s.value;
    EXPECT_EQ(slot->list_item, s.list_item) << s.kind << " " << s.value;
    EXPECT_EQ(t().menus[0].selected, s.selected) << s.kind << " " << s.value;
  }
  // A note still showing its previous page takes no step.
  slot->note_kind = kM68NoteAdvice;
  slot->page = 1;
  // The note was told to go to page 1 but has drawn page 0 so far. Until shown_page has caught up,
  // neither a press nor note_advance moves it, so quick clicks cannot skip a page unseen.
  slot->shown_page = 0;
  t().hit_count = 0;
  t().box = kM68BoxDialog;
  m68_replica_add_hit(rem, kM68HitMore, 0, 0, 0, 0, 5, 5, 0);
  m68_replica_press_hit(rem, 0);
  EXPECT_EQ(slot->page, 1);
  m68_replica_note_advance(rem, slot);
  EXPECT_EQ(slot->page, 1);
  slot->shown_page = 1;
  m68_replica_note_advance(rem, slot);
  EXPECT_EQ(slot->page, 2);
}

// ---- goldens

TEST_P(RemainingBoxTest, GoldensOfTheDrawers) {
  const std::string suffix = atari() ? "_atarist.png" : "_amiga.png";
  auto golden = [&](const char* name) {
    m68_expect_golden(m68_canvas_surface(&rem->state.canvas), std::string("m68_remaining_") + name + suffix);
  };
  const std::vector<uint8_t> palette = m68_test_palette();
  M68PublishedPalette published(edition(), atari() ? palette.data() : nullptr);
  // Gives the canvas and the pictures behind it one known palette and one flat colour, so a golden
  // depends on what the drawer paints and not on the drawing before it.
  auto reset_palettes = [&] {
    m68_canvas_set_palette(&rem->state.backdrop, palette.data());
    m68_canvas_fill(&rem->state.backdrop, 0, 0, 320, 200, 18);
    for (M68Canvas& c : rem->state.list_backdrops) {
      m68_canvas_set_palette(&c, palette.data());
      m68_canvas_fill(&c, 0, 0, 320, 200, 18);
    }
    m68_canvas_set_palette(&rem->state.canvas, palette.data());
  };
  // The caret blinks with the virtual clock, so the golden with the edit field is drawn at the
  // start of a period.
  w16_advance_clock(160000 - w16_virtual_us() % 160000);
  // A replica with an edit field.
  reset_palettes();
  dialog(200, "Rename");
  child(0x470, "STATIC", 0, "A new name for the city:");
  child(kBoxEdit, "EDIT", 103);
  button(0x4F0, 101, "OK");
  button(0x4F1, 102, "Cancel");
  game.edit_window = kBoxEdit;
  std::snprintf(game.edit.text, sizeof game.edit.text, "%s", "Neapolis");
  game.edit.length = 8;
  // The ends 2 and 5 select "apo" in "Neapolis", so the golden shows a selection as well as the
  // text.
  game.edit.anchor = 2;
  game.edit.caret = 5;
  game.edit.focus = 1;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("replica_edit");
  // A paged box: a list of 30 rows.
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  game.children[kRemDialog].clear();
  game.window(kRemDialog, "DIALOG");
  reset_palettes();
  dialog(200, "Cities");
  child(kBoxList, "LISTBOX", 300);
  for (int32_t i = 0; i < 30; ++i) game.lists[kBoxList].push_back("City " + std::to_string(i));
  // The selected row 22 of 30 lies beyond the first page, so the picture also shows that the list
  // opens where the selection is.
  game.list_selections[kBoxList] = 22;
  button(0x4F0, 101, "OK");
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("replica_paged");
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  game.children[kRemDialog].clear();
  game.window(kRemDialog, "DIALOG");
  // Text pages, then the choices box with a picture.
  reset_palettes();
  dialog(200);
  live_menu(lines_text(20) + choices_text(3), 7, 3);
  // The backdrops are filled again after the list has opened, so that the flat colour lies behind
  // it whatever opening it put there.
  for (M68Canvas& c : rem->state.list_backdrops) m68_canvas_fill(&c, 0, 0, 320, 200, 18);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("text_pages");
  call(kHookMenuZ, 2, 0);
  reset_palettes();
  live_menu("The trade report" + choices_text(3), 2, 3);
  for (M68Canvas& c : rem->state.list_backdrops) m68_canvas_fill(&c, 0, 0, 320, 200, 18);
  t().menus[0].selected = 1;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("choices_picture");
  call(kHookMenuZ, 2, 0);
  // The quit box.
  reset_palettes();
  live_menu("Are you sure you want to quit?_Keep playing_Yes, Quit", 0, 2);
  for (M68Canvas& c : rem->state.list_backdrops) m68_canvas_fill(&c, 0, 0, 320, 200, 18);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("quit");
  call(kHookMenuZ, 2, 0);
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  game.children[kRemDialog].clear();
  game.window(kRemDialog, "DIALOG");
  // The text entry.
  reset_palettes();
  M68TestCanvas shown(edition(), 320, 200);
  m68_canvas_set_palette(shown.get(), palette.data());
  m68_canvas_fill(shown.get(), 0, 0, 320, 200, 19);
  call(kHookPromptCityName, 1, 0x10000000, {}, shown.get());
  dialog(137, "Name");
  child(kBoxEdit, "EDIT", 103);
  // The edit control still holds "Neapolis" from the first picture. Only the two ends change: both
  // move to the end of the text, which drops the selection.
  game.edit.caret = game.edit.anchor = 8;
  message(m68_window_event(kWinEvEdit, kBoxEdit, 2));
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("text_entry");
  call(kHookPromptCityName, 2, 0x10000000);
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  game.children[kRemDialog].clear();
  game.window(kRemDialog, "DIALOG");
  // World customisation.
  call(kHookCustomizeWorldDialog, 1, 0x10000000, {0x0200, 0x1500});
  M68ReplicaWindow* world = dialog(143);
  // Each question gets its last answer, 2, and with world_row at 1 the picture shows the first two
  // questions.
  for (int32_t q = 0; q < 4; ++q) game.words[vm_far(0x1500, static_cast<uint16_t>(0x0200 + 2 * q))] = 2;
  world->world_row = 1;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("world");
  call(kHookCustomizeWorldDialog, 2, 0x10000000);
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  game.window(kRemDialog, "DIALOG");
  // The research picture.
  reset_palettes();
  call(kHookCompleteResearch, 1, 0x10000000, {2}, shown.get());
  game.words[gg::g_researchTarget.base()] = 12;
  game.words[m68_far_add(gg::g_qorKnownAdvances.base(), (2 * 5 + 1) * 2)] = 0x10;
  game.string(m68_far_add(gg::g_qorAdjectives.base(), 64), "Roman");
  game.string(gg::g_messageText.base(), "Our wise men have found the secret of Pottery.");
  M68ReplicaWindow* research = dialog(147);
  std::snprintf(research->title, sizeof research->title, "%s", "Research");
  t().fade_running = 0;
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  golden("research");
}

INSTANTIATE_TEST_SUITE_P(Editions, RemainingBoxTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);
// The derived fixture is a test suite of its own to the framework, so it needs its own list of
// editions; without this line its tests would not run for either one.
INSTANTIATE_TEST_SUITE_P(Editions, RemainingEditTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
