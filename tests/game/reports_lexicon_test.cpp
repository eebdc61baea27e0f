// The Qorlexicon on w16 with the synthetic edition's templates 130 and 131 and the lexicon's own
// resources: the section lists and the entries they open, the bounded string-range loads, the
// page's modal loop and window procedure, the page sequence and layout, the picture zoom and the
// palette, the fact sheets' lines on the synthetic rule set, pictures of three pages, and the
// find-city dialog. The player is scripted: each step waits until the screen has settled with a
// page (or the list) waiting, as a player who acts when the screen is still.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/cities/cities_panels.h"
#include "game/map/map_drawing.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_lexicon.h"
#include "game/reports/reports_lexicon_entry.h"
#include "game/reports/reports_lexicon_pages.h"
#include "game/shell/shell_list_dialog.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_user_defs.h"

namespace {

// Far addresses of the calls on_call watches, with the segment in the high word and the offset in
// the low one. They are matched against a call event's callee, so a routine that moves to another
// address needs its constant changed here, or its records simply stay empty.
constexpr uint32_t kGrDialogOpen = 0x1098124F, kRunListBoxDialog = 0x109818F6, kShowLexoEntry = 0x106806AF,
                   kRunLexoModalLoop = 0x10682728, kDrawScreenText = 0x10D801B0, kDrawTextInRect = 0x10980ED1,
                   kSetTileScale = 0x11A8002C, kDrawTile = 0x11A80CB1, kTextBoxSetup = 0x10682072,
                   kSetGodPaletteEntries = 0x10900376, kAnimatePalette = 0x12000116, kTileExtract = 0x11A805C7;
// kListItem is the dialog item number of the list box. idle also uses it to tell a dialog that
// holds a list from one that does not.
constexpr uint16_t kListItem = 103, kNameAt = 0xC800;

// Drives the lexicon from inside its own message loops. A test queues steps in script_, then makes
// one call that returns when the dialogs have closed. During that call the probe listener on_call
// records what was drawn and opened and tracks whether a page is waiting, while the paint hook
// runs the next step once nothing is left to paint. Steps must therefore be queued before the call
// they answer, and the records are read after it.
class LexiconTest : public ShellDialogTest {
 protected:
  // One DrawScreenText call. Equality takes in place and colour as well as text, so a comparison
  // of line lists also pins the layout and the drawing order.
  struct Line {
    std::string text;
    int16_t x, y, colour;
    bool operator==(const Line&) const = default;
  };
  // What ShowLexoEntry was asked to show: the section, the entry's zero-based place in that
  // section's block, and the name passed along with them.
  struct Opened {
    int16_t section, index;
    std::string name;
    bool operator==(const Opened&) const = default;
  };
  // Serves two callees. DrawTextInRect fills the four members; TextBoxSetup has its text and
  // rectangle kept, with flags and colour recorded as 0.
  struct InRect {
    std::string text;
    std::vector<int16_t> rect;
    int16_t flags, colour;
  };
  // One drawn tile: its own unscaled size, the place and key it was drawn with, and a single
  // sample pixel that shows which picture it was cut from.
  struct Drawn {
    int16_t width, height, x, y, key;
    uint8_t inside;  // the tile's pixel (2, 2)
  };
  // One act of the scripted player. A step whose kind does not match what is waiting stays at the
  // front of the queue and holds back the steps behind it.
  struct Step {
    bool page;  // a page waits; else the list
    std::function<void(uint16_t dialog)> act;
  };

  // The order matters: current_ is set before the queue hooks go in, because paint_then_act reads
  // it, and the lexicon's resources are opened last, on a world that already has its terrain
  // pieces and player 1 as the human.
  void SetUp() override {
    ShellDialogTest::SetUp();
    current_ = this;
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &LexiconTest::on_call, this}), 0);
    w16_set_queue_hooks(&w16_window_filter, &LexiconTest::paint_then_act, &w16_dispatch_to_window);
    // Points each font slot at the one test font, so text is measured alike whichever slot a page
    // picks.
    for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, font_);
    GameRules::install_terrain_pieces();
    world().human(1);
    // This device context is held for the whole test and given back in TearDown, with the game's
    // palette selected and realized in it.
    screen_ = GetDC(0);
    SelectPalette(screen_, gg_read16(gg::g_hGodPalette), 0);
    RealizePalette(screen_);
    open_resources(resources({}));
  }
  // Undoes SetUp in reverse: the device context goes first, then current_ is cleared, so a paint
  // request during the base class's teardown finds no fixture and runs no step.
  void TearDown() override {
    ReleaseDC(0, screen_);
    current_ = nullptr;
    ShellDialogTest::TearDown();
  }

  // The lexicon's resources, the extra pictures and the description texts named.
  static std::vector<MacrscWriterRes> resources(const std::vector<int16_t>& pictures,
                                                const std::vector<std::pair<std::string, std::string>>& texts = {}) {
    // Starts from the lexicon's own set and appends. Texts get the numbers 3000, 3001 and so on in
    // the order given, so a test tells them apart by name and not by number.
    std::vector<MacrscWriterRes> out = rsc_lexicon();
    for (const int16_t id : pictures) out.push_back(rsc_picture(id, rsc_lexicon_picture(id)));
    int16_t id = 3000;
    for (const auto& [name, text] : texts) out.push_back(rsc_text(id++, name, text));
    return out;
  }
  // Replaces one string list of the lexicon's resources.
  static std::vector<MacrscWriterRes> with_list(int16_t list, const std::vector<std::string>& strings) {
    // The old list of this number is left out before the new one is added, so that one string list
    // carries the number and there is no question which of two is found.
    std::vector<MacrscWriterRes> out;
    for (MacrscWriterRes& r : rsc_lexicon())
      if (!(r.type == "STR#" && r.id == list)) out.push_back(std::move(r));
    out.push_back(rsc_string_list(list, strings));
    return out;
  }

  // Reads argument i as a signed word, counting in words from e.args. A far pointer takes two of
  // them: in DrawTextInRect the text is at 0, the rectangle at 2, the flags at 4 and the colour at
  // 5.
  static int16_t arg(const CallEvent& e, uint32_t i) {
    return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i)));
  }
  static FarPtr far_arg(const CallEvent& e, uint32_t i) { return vm_read32(vm_far(kVmDataSelector, e.args + 2 * i)); }

  // Called on both sides of a watched call: phase 1 as it is entered, phase 2 as it returns. The
  // page loop is handled first because both phases matter for it; the argument records further
  // down are taken on entry.
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<LexiconTest*>(context);
    if (e.callee == kRunLexoModalLoop) {
      // True from the loop's entry until its return, which is how idle knows a page is waiting.
      // Clearing acted_ on both sides lets the page, and then whatever follows it, take one step.
      self->in_page_ = e.phase == 1;
      self->acted_ = false;
      // The return address is kept because the first and the second page call the same loop from
      // different sites, and the page sequence test tells them apart by it.
      if (e.phase == 1) ++self->waits_, self->wait_returns_.push_back(e.return_address);
      return;
    }
    // A list that opens or closes, and a page that ends, wait for their next step.
    if (e.callee == kRunListBoxDialog || (e.callee == kShowLexoEntry && e.phase == 2)) self->acted_ = false;
    // From here on a call is recorded once, as it is entered, with its arguments as the caller
    // passed them.
    if (e.phase != 1) return;
    switch (e.callee) {
      case kGrDialogOpen: self->open_returns_.push_back(e.return_address); break;
      case kRunListBoxDialog: self->list_returns_.push_back(e.return_address); break;
      case kShowLexoEntry: self->opened_.push_back({arg(e, 4), arg(e, 5), read_text(far_arg(e, 6))}); break;
      case kDrawScreenText:
        self->lines_.push_back({read_text(far_arg(e, 0)), arg(e, 2), arg(e, 3), arg(e, 4)});
        break;
      case kDrawTextInRect:
        self->in_rects_.push_back({read_text(far_arg(e, 0)), rect(far_arg(e, 2)), arg(e, 4), arg(e, 5)});
        break;
      case kSetTileScale: self->scales_.emplace_back(arg(e, 0), arg(e, 1)); break;
      case kDrawTile: {
        const auto tile = static_cast<uint16_t>(arg(e, 0));
        const FarPtr t = tile != 0 ? GlobalLock(tile) : 0;
        if (t == 0) break;  // the frame's empty tiles
        const auto width = static_cast<int16_t>(vm_read16(t)), height = static_cast<int16_t>(vm_read16(vm_far_add(t, 2)));
        // A tile block starts with two size words, and its pixels follow row by row. The offset 4
        // + 2 x width + 2 skips the header, two full rows and two pixels: 302 for a tile 148 wide.
        // A tile too small to have that pixel gives 0.
        const uint8_t inside = width > 2 && height > 2 ? vm_read8(vm_far_add(t, 4u + 2u * width + 2u)) : 0;
        GlobalUnlock(tile);
        self->tiles_.push_back({width, height, arg(e, 3), arg(e, 4), arg(e, 5), inside});
        break;
      }
      case kTextBoxSetup: self->boxes_.push_back({read_text(far_arg(e, 0)), rect(far_arg(e, 2)), 0, 0}); break;
      case kSetGodPaletteEntries:
        // The shift leaves the caller's segment. Palette changes made from other segments are
        // dropped, so the palette test can count the lexicon's own calls exactly.
        if (e.return_address >> 16 == 0x1068)
          self->palette_calls_.push_back({e.return_address, {arg(e, 2), arg(e, 3), arg(e, 4)}});
        break;
      case kAnimatePalette: self->palette_calls_.push_back({e.return_address, {arg(e, 4), arg(e, 5)}}); break;
      case kTileExtract: self->cuts_.push_back(rect(far_arg(e, 2))); break;
      default: break;
    }
  }

  // The window manager's paints, then, once none is left, the player's next step when its kind
  // (page or list) is waiting.
  static uint16_t paint_then_act(int32_t all_windows, uint16_t filter_window) {
    // Painting has priority: as long as a window still needs it, that window is returned and no
    // step runs. A result of 0 means the screen has settled. The step merely posts messages, which
    // the loop fetches afterwards, so 0 can be returned unchanged.
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window == 0 && current_ != nullptr) current_->idle();
    return window;
  }
  // Runs at most one step per wait. The loops come through here again and again while they idle,
  // and without acted_ the answers meant for later pages would all be spent on the first.
  void idle() {
    if (script_.empty() || acted_ || script_.front().page != in_page_) return;
    const FarPtr port = gg_read32(gg::g_currentDialogPort);
    // No current dialog means there is no window to hand to the step, so it stays queued for a
    // later pass.
    if (port == 0) return;
    const uint16_t dialog = window_of(port);
    // A dialog without item 103 is not showing a list, for instance the one an entry opens for
    // itself. The list step waits until a dialog with the item is current.
    if (!in_page_ && GetDlgItem(dialog, kListItem) == 0) return;
    // The flag is set and the step taken off the queue before it runs. A step may send messages of
    // its own, and if that led back here the same step could otherwise run twice.
    acted_ = true;
    const Step step = std::move(script_.front());
    script_.pop_front();
    step.act(dialog);
  }
  // Posts and returns, so the message is handled after the step has ended, as real input would be.
  // A failed post is reported, but the assertion leaves this helper alone and not the test that
  // called it.
  static void post(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam = 0) {
    ASSERT_EQ(w16_queue_post(window, msg, wparam, lparam, 0, 0), 0);
  }
  // A page's answer: a command of the dialog, or Enter (13) as a typed key.
  void answer(uint16_t code) {
    script_.push_back({true, [code](uint16_t d) {
                         if (code == 13) {
                           post(d, kWmChar, 13);
                           post(d, kWmKeyUp, 13);
                         } else {
                           // The command number goes in wparam with a zero lparam, the form in
                           // which a menu or a script sends it. 101 goes on to the next page and
                           // 102 ends the entry.
                           post(d, kW16WmCommand, code);
                         }
                       }});
  }
  // Sends rather than posts, since the answers are needed at once. The rows come back in the
  // list's displayed order, which is sorted, and not in the order they were loaded.
  static std::vector<std::string> list_rows(uint16_t dialog) {
    const uint16_t list = GetDlgItem(dialog, kListItem);
    std::vector<std::string> rows;
    const auto n = static_cast<int16_t>(SendMessage(list, kW16LbGetCount, 0, 0));
    for (int16_t r = 0; r < n; ++r) {
      SendMessage(list, kW16LbGetText, static_cast<uint16_t>(r), scratch(0xCF00));
      rows.push_back(read_text(scratch(0xCF00)));
    }
    return rows;
  }
  // The list's step: the row (the first of that text unless a row is given) chosen with a double-click.
  void choose(const std::string& text, int16_t row = -1) {
    // The row is looked up when the step runs, because the list does not exist yet when the test
    // queues it. A name that is not found leaves r at -1, which goes out as 0xFFFF and selects
    // nothing.
    script_.push_back({false, [text, row](uint16_t d) {
                         int16_t r = row;
                         const std::vector<std::string> rows = list_rows(d);
                         for (int16_t k = 0; r < 0 && k < static_cast<int16_t>(rows.size()); ++k)
                           if (rows[static_cast<size_t>(k)] == text) r = k;
                         // Selection first, notification second: both are posted to the same
                         // queue, and the double-click is answered with whatever row is selected
                         // when it arrives.
                         post(GetDlgItem(d, kListItem), kW16LbSetCurSel, static_cast<uint16_t>(r));
                         // In 16-bit Windows a control's notification is a WM_COMMAND with the
                         // control's number in wparam and the notification code in the high word
                         // of lparam, hence the shift by 16.
                         post(d, kW16WmCommand, kListItem, uint32_t{kW16LbnDblClk} << 16);
                       }});
  }
  void list_step(std::function<void(uint16_t)> act) { script_.push_back({false, std::move(act)}); }
  void close_list() {
    // 27 is Escape. The list waits again after an entry it opened has ended, so a test that starts
    // the list needs this step to get its call back.
    list_step([](uint16_t d) { post(d, kWmChar, 27); });
  }

  // Returns when the entry has been closed, so its answers have to be in the script beforehand.
  // With too few of them the page loop would go on waiting.
  void entry(uint16_t n, uint16_t kind) { call_(ShowQorlexiconEntry, VM_FN(ShowQorlexiconEntry), w(n), w(kind)); }
  void section(uint16_t s) { call_(ShowQorlexiconSection, VM_FN(ShowQorlexiconSection), w(s)); }
  // Empties the drawing and opening records between the cases of one test. script_, open_returns_
  // and list_returns_ are left as they are, and tests that compare those clear them themselves.
  void forget() {
    lines_.clear();
    in_rects_.clear();
    tiles_.clear();
    scales_.clear();
    boxes_.clear();
    opened_.clear();
    cuts_.clear();
    palette_calls_.clear();
    waits_ = 0;
    wait_returns_.clear();
    forget_entries();
  }
  // DrawImprovementIconLogical's improvement and logical place, as it was entered.
  std::vector<std::array<int16_t, 3>> icons() const {
    // Filters the base fixture's record of entered functions. The first three argument words are
    // kept: improvement, x and y, in the logical units of the text lines and not in pixels.
    std::vector<std::array<int16_t, 3>> out;
    for (const GameFunctionTest::Entry& e : entries_)
      if (e.callee == VM_FROM(DrawImprovementIconLogical)) out.push_back({e.words[0], e.words[1], e.words[2]});
    return out;
  }
  // The records below are filled by on_call, in the order in which the calls were made.
  std::vector<Line> lines_;
  std::vector<InRect> in_rects_;
  std::vector<Drawn> tiles_;
  std::vector<std::pair<int16_t, int16_t>> scales_;
  std::vector<InRect> boxes_;  // TextBoxSetup's text and rectangle
  std::vector<Opened> opened_;
  std::vector<std::vector<int16_t>> cuts_;
  // The caller's return address, then those argument words that the palette test compares.
  std::vector<std::pair<uint32_t, std::vector<int16_t>>> palette_calls_;
  std::vector<uint32_t> open_returns_, list_returns_;
  // The front is the next step. Tests check that it is empty at the end, which proves that the
  // pages and lists they expected did appear.
  std::deque<Step> script_;
  int32_t waits_ = 0;
  std::vector<uint32_t> wait_returns_;  // each page's loop by its own site: the first page's, the second's
  // in_page_ says what kind of step fits now; acted_ says that the present wait has already had
  // its step.
  bool in_page_ = false, acted_ = false;
  uint16_t screen_ = 0;
  // The queue hooks are plain functions without a context argument, so they reach the running
  // fixture through this pointer.
  static inline LexiconTest* current_ = nullptr;
};

// The browser -----------------------------------------------------------------------------------

TEST_F(LexiconTest, EachSectionLoadsItsBlocksAndSixIsEmpty) {
  // The ends are running totals over the blocks loaded in one list. With 67 advances, 45
  // improvements, 28 units, 12 terrain types and 3 concepts, section 0 gives 67, 112, 140, 152 and
  // 155, while a single section has one end equal to its own count.
  struct Case {
    uint16_t section;
    std::vector<int16_t> ids, ends;  // the blocks' words that the list fills
    int16_t count;
  };
  // Lists: advances 1-67 of 72, improvements 2-46 (45), units 28, terrain 1-12 of 24, 3 concepts.
  const Case cases[] = {{0, {1, 2, 3, 4, 5}, {67, 112, 140, 152, 155}, 155},
                        {1, {1}, {67}, 67},
                        {3, {3}, {28}, 28},
                        {4, {4}, {12}, 12},
                        {5, {5}, {3}, 3},
                        {6, {6}, {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // A marker that no real end equals, so that section 6 can be seen to leave the word alone.
    gg_write16(gg::g_lexoSectionEnds, 0, 0x7777);
    // Starts from a count no case expects. If the list never came up, the comparison below fails
    // and does not pass on a zero.
    size_t rows = 999;
    list_step([&](uint16_t d) {
      rows = list_rows(d).size();
      post(d, kWmChar, 27);
    });
    // This record grows over the whole test, so it is emptied here for the check that one section
    // opens one list.
    list_returns_.clear();
    section(c.section);
    EXPECT_EQ(rows, static_cast<size_t>(c.count));
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_lexoEntryCount)), c.count);
    for (size_t k = 0; k < c.ids.size(); ++k) EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_lexoSectionIds, k)), c.ids[k]);
    for (size_t k = 0; k < c.ends.size(); ++k) EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_lexoSectionEnds, k)), c.ends[k]);
    if (c.ends.empty()) {
      EXPECT_EQ(gg_read16(gg::g_lexoSectionEnds, 0), 0x7777) << "nothing loaded, nothing ended";
    }
    EXPECT_EQ(list_returns_, std::vector<uint32_t>{0x10680549u});
    // A zero port shows that the list's dialog was closed on the way out, which the next case also
    // needs, since idle takes its window from this port.
    EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
  }
}

TEST_F(LexiconTest, AChosenNameOpensItsSectionAndPositionWithinItsBlock) {
  for (const char* name : {"Unit05", "Imp01", "Ter03", "Adv66", "Concept C", "Won45"}) {
    // Each name takes two steps, the double-click and the answer to the page it opens. When the
    // entry returns, on_call clears acted_ and the list can take the next name.
    choose(name);
    answer(102);
  }
  close_list();
  section(0);
  // The index counts from 0 within the block. The improvement block starts at its list's second
  // string, so Imp01 is index 0 and Won45 index 44, one less than the number in the name. The
  // other blocks' names already count from 0, so Unit05 is index 5.
  EXPECT_EQ(opened_, (std::vector<Opened>{{3, 5, "Unit05"},
                                          {2, 0, "Imp01"},
                                          {4, 3, "Ter03"},
                                          {1, 66, "Adv66"},
                                          {5, 2, "Concept C"},
                                          {2, 44, "Won45"}}));
  EXPECT_TRUE(script_.empty());
}

// Improvements are passed by their own number, which starts at 1, and open at the index one below
// it: 25 opens index 24, Won25. For the other kinds the number passed is the index itself.
TEST_F(LexiconTest, ShowQorlexiconEntryOpensTheEntryOfItsKindInItsOwnDialog) {
  struct Case {
    uint16_t n, kind;
    Opened opened;
  };
  const Case cases[] = {{1, kLexiconImprovement, {2, 0, "Imp01"}}, {25, kLexiconImprovement, {2, 24, "Won25"}},
                        {5, kLexiconAdvance, {1, 5, "Adv05"}},     {3, kLexiconUnit, {3, 3, "Unit03"}},
                        {3, kLexiconTerrain, {4, 3, "Ter03"}},     {1, kLexiconConcept, {5, 1, "Concept B"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened.name);
    forget();
    // forget leaves this record alone, and the check below looks at its first element, which has
    // to belong to this case.
    open_returns_.clear();
    answer(102);
    entry(c.n, c.kind);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], c.opened);
    EXPECT_EQ(open_returns_.front(), 0x10200045u) << "the entry dialog's open is the watched call";
    EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u) << "its dialog closed again";
  }
}

// The entry is found again by its text, so equal names cannot be told apart: row 2 is chosen here
// and index 0 still opens.
TEST_F(LexiconTest, TwoEntriesOfOneNameOpenTheFirst) {
  reopen_resources(with_list(134, {"Same", "Other", "Same"}));
  // The list sorts: Other, Same, Same; the second "Same" is the list's last row.
  choose("Same", 2);
  answer(102);
  close_list();
  section(5);
  EXPECT_EQ(opened_, (std::vector<Opened>{{5, 0, "Same"}}));
}

TEST_F(LexiconTest, ASectionListStopsAt250Names) {
  struct Case {
    uint16_t section;
    int16_t last_end;
  };
  std::vector<std::string> many;
  // Numbering from 1000 keeps the names equally long and distinct, N1000 to N1299, so that no two
  // of them can be taken for one another.
  for (int i = 0; i < 300; ++i) many.push_back("N" + std::to_string(1000 + i));
  reopen_resources(with_list(134, many));
  // 300 concepts alone, and behind the other four sections' 152 entries.
  const Case cases[] = {{5, 250}, {0, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    size_t rows = 0;
    list_step([&](uint16_t d) {
      rows = list_rows(d).size();
      post(d, kWmChar, 27);
    });
    section(c.section);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_lexoEntryCount)), 250);
    EXPECT_EQ(rows, 250u);
    // Section 0 loads the concepts as its fifth block, so their end is word 4; alone they are the
    // first block, word 0. Behind 152 other entries 98 of the 300 still fit, and the block's end
    // is the cut-off total of 250.
    EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_lexoSectionEnds, c.section == 0 ? 4 : 0)), c.last_end);
  }
  // Left by the last case, section 0: the limit shortens the block in which it is reached and not
  // the ends before it.
  EXPECT_EQ(gg_read16(gg::g_lexoSectionEnds, 3), 152);
}

// The loader's bound on its own: the count and the block's end, and nothing without it.
TEST_F(LexiconTest, TheStringRangeBoundStopsTheCountAndKeepsTheBlocksEnd) {
  open_resources({rsc_string_list(310, {"one", "two", "three", "four"})});
  // The two cursors and the counter are handed over as far pointers and move on as strings are
  // loaded. Each case therefore puts them back to their starts first.
  const FarPtr text_cursor = scratch(0xC4C0), table_cursor = scratch(0xC4C4), counter = scratch(0xC4C8);
  const FarPtr texts = scratch(0xC600), slots = scratch(0xC500);
  struct Case {
    const char* what;
    bool bounded;
    uint16_t max_count, room, start_count;
    uint16_t loaded;
  };
  // The three names with their NULs take 4 + 4 + 6 = 14 bytes, so 14 lets them in and 13 stops
  // after two. In the count case the counter begins at 1 and may reach 3, which leaves two to
  // load. Without a bound the four strings are loaded although 50 were asked for.
  const Case cases[] = {
      {"no bound", false, 0, 0, 0, 4},
      {"a count bound counted from the counter's start", true, 3, 500, 1, 2},
      {"room for three names and their NULs exactly", true, 250, 14, 0, 3},
      {"one byte less", true, 250, 13, 0, 2},
      {"no room", true, 250, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A known byte fills the area beyond the largest room of 500, so a write past the end shows
    // up.
    for (uint32_t k = 0; k < 600; ++k) vm_write8(vm_far_add(texts, k), 0xEE);
    vm_write32(text_cursor, texts);
    vm_write32(table_cursor, slots);
    vm_write16(counter, c.start_count);
    auto load = [&] {
      call_(LoadIndStringRange, VM_FN(LoadIndStringRange), w(310), w(1), w(50), Dword{text_cursor}, Dword{table_cursor},
            Dword{counter});
    };
    if (c.bounded) {
      // The bound applies for as long as this object lives, so the load has to happen inside the
      // block. The unbounded case takes the other branch and runs without one.
      const ScopedIndStringRangeBound bound({c.max_count, vm_far_add(texts, c.room)});
      load();
    } else {
      load();
    }
    EXPECT_EQ(vm_read16(counter), c.start_count + c.loaded);
    if (c.bounded) {
      EXPECT_EQ(vm_read8(vm_far_add(texts, c.room)), 0xEE) << "the byte at the end stays";
    }
  }
}

TEST_F(LexiconTest, ATerrainTypesPictureSlotIsTheFirstThatShowsIt) {
  // The order 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 11, 10; a second slot of type 2 comes too late to count.
  gg_write8(gg::g_lexoTerrainPicOrder, 11, 2);
  // Index is the terrain type, value the slot. Writing 2 over slot 11 removes the one place of
  // type 10, which now gives -1, while type 2 keeps slot 1 because the search stops at the first
  // match.
  const int16_t expected[] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, -1, 10};
  for (uint16_t t = 0; t < 12; ++t)
    EXPECT_EQ(static_cast<int16_t>(call_(GetLexoTerrainPictureSlot, VM_FN(GetLexoTerrainPictureSlot), w(t))), expected[t])
        << t;
  // The bytes are signed: slot 11 of -1 answers -1, not 255 nor 0xFFFF.
  gg_write8(gg::g_lexoTerrainPicOrder, 11, 0xFF);
  EXPECT_EQ(static_cast<int16_t>(call_(GetLexoTerrainPictureSlot, VM_FN(GetLexoTerrainPictureSlot), w(-1))), 11);
  // The stored byte 0xFF widens to -1, which the word 255 does not equal, so the search runs out.
  // The call before finds the same byte when asked for -1.
  EXPECT_EQ(static_cast<int16_t>(call_(GetLexoTerrainPictureSlot, VM_FN(GetLexoTerrainPictureSlot), w(255))), -1);
}

// The modal loop and the page's procedure ------------------------------------------------------

TEST_F(LexiconTest, TheModalLoopAnswersAndPutsTheWindowProcedureBack) {
  // Opens the dialog directly, without an entry around it, so that the loop can be run alone and
  // repeatedly on one window.
  const FarPtr port = opened(130, 0x40);
  const uint16_t dialog = window_of(port);
  const uint16_t ok = GetDlgItem(dialog, 101);
  struct Case {
    const char* what;
    std::function<void()> act;
    uint16_t result;
  };
  const Case cases[] = {
      {"Enter on the page", [&] { post(dialog, kWmChar, 13); }, 101},
      {"Enter while a button has the focus",
       [&] {
         SetFocus(ok);
         // The key goes to the button's window and not to the dialog, and still has to end the
         // page with 101.
         post(ok, kWmChar, 13);
       },
       101},
      {"command 101", [&] { post(dialog, kW16WmCommand, 101); }, 101},
      {"command 102", [&] { post(dialog, kW16WmCommand, 102); }, 102},
      {"another command, then 102",
       [&] {
         // An unknown command must leave the loop running. Both commands are posted in one step
         // because a single wait takes a single step.
         post(dialog, kW16WmCommand, 555);
         post(dialog, kW16WmCommand, 102);
       },
       102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop puts its own procedure on the dialog while it runs. The old one has to be there
    // again afterwards, or the dialog would go on answering as a page.
    const auto before = w16_window_record(dialog)->window_proc;
    gg_set_word(gg::g_msgMessage, 0);  // the shared message record as another loop left it
    script_.push_back({true, [&](uint16_t) { c.act(); }});
    // Cleared first, so the answer read below must come from this run.
    vm_write16(scratch(0xC4F0), 0);
    // The return value is 1 whichever way the page ended; the answer itself, 101 or 102, arrives
    // through the second pointer.
    EXPECT_EQ(call_(RunLexoModalLoop, VM_FN(RunLexoModalLoop), Dword{port}, Dword{scratch(0xC4F0)}), 1u);
    EXPECT_EQ(vm_read16(scratch(0xC4F0)), c.result);
    EXPECT_EQ(w16_window_record(dialog)->window_proc, before) << "the procedure is back";
    EXPECT_TRUE(script_.empty());
    settle();
  }
  close(port);
}

TEST_F(LexiconTest, ThePageProcedurePaintsFromThePortOnlyWhileItIsOpenAndNotesTheMouse) {
  const FarPtr port = opened(130, 0x40);
  const uint16_t dialog = window_of(port);
  settle();
  const FarPtr lexo = gg_addr(gg::g_lexoPort);
  // The page's picture lives in a port of its own, 512 by 320, from which the procedure restores
  // the window when it is uncovered. Here the test opens it and marks its corner with colour 77.
  call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{lexo}, Dword{rect_at(0xC000, 0, 0, 512, 320)}, w(0), Dword{0});
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) set_bitmap_pixel(lexo, x, y, 77);
  const uint8_t before = screen_at(dialog, 10, 10);
  // If the window already showed 77 at that point, neither comparison below could tell a copy from
  // no copy.
  ASSERT_NE(before, 77);
  auto paint = [&] {
    // The window needs an invalid region before WM_PAINT, otherwise there would be nothing to
    // paint into. The message is then handed straight to the procedure, its arguments pushed first
    // to last as window procedures take them.
    InvalidateRect(dialog, 0, 0);
    EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(LexoDialogSubclassProc, VM_FN(LexoDialogSubclassProc), w(dialog),
                                                       w(kWmPaint), w(0), Dword{0}),
              0u);
  };
  gg_set_word(gg::g_lexoPortOpen, 0);
  paint();
  EXPECT_EQ(screen_at(dialog, 10, 10), before) << "closed: nothing copied";
  gg_set_word(gg::g_lexoPortOpen, 1);
  paint();
  EXPECT_EQ(screen_at(dialog, 10, 10), 77) << "open: the page comes back";
  // The flag goes down before the port is closed, so a later paint does not copy from a port that
  // no longer exists.
  gg_set_word(gg::g_lexoPortOpen, 0);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{lexo});

  // Enter and 101 note 1 in g_dialogResult and 102 notes -1. A command is answered with 1, the
  // other messages with 0. Mouse messages carry y in the high word of lparam and x in the low one:
  // 9 << 16 | 33 is the point (33, 9).
  struct Case {
    const char* what;
    uint16_t msg, wparam;
    uint32_t lparam;
    uint32_t answer;
    int16_t result, mouse_x, down, click_flag;  // mouse_x -1: no note
  } cases[] = {
      {"Enter", kWmChar, 13, 0, 0, 1, -1, 0, 5},
      {"another character", kWmChar, 'a', 0, 0, 0, -1, 0, 5},
      {"101", kW16WmCommand, 101, 0, 1, 1, -1, 0, 5},
      {"102", kW16WmCommand, 102, 0, 1, -1, -1, 0, 5},
      {"a press", kWmLButtonDown, 1, 9u << 16 | 33u, 0, 0, 33, 1, 0},
      {"a release", kWmLButtonUp, 0, 8u << 16 | 34u, 0, 0, 34, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_dialogResult, 0);
    // Odd starting values make an untouched word visible. 0xFFFF reads back as -1, the table's
    // mark for no note, and the click flag stays 5 except on a press, which sets it to 0.
    gg_set_word(gg::g_mouseX, 0xFFFF);
    gg_set_word(gg::g_mouseAnyButtonDown, 7);
    gg_set_word(gg::g_lexoClickFlag, 5);
    EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(LexoDialogSubclassProc, VM_FN(LexoDialogSubclassProc), w(dialog),
                                                       w(c.msg), w(c.wparam), Dword{c.lparam}),
              c.answer);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_dialogResult)), c.result);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_mouseX)), c.mouse_x);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_lexoClickFlag)), c.click_flag);
    if (c.mouse_x >= 0) {
      EXPECT_EQ(gg_word(gg::g_mouseY), c.lparam >> 16);
      EXPECT_EQ(gg_word(gg::g_mouseHwnd), dialog);
      EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), c.down);
      EXPECT_EQ(gg_word(gg::g_mouseButtonDown), c.down);
    }
  }
  close(port);
}

// The pages -------------------------------------------------------------------------------------

TEST_F(LexiconTest, ThePageSequenceFollowsTheOptionBitAndTheSection) {
  // waits counts page loops and second_page says whether the second kind of page is reached. With
  // descriptions on, a first page precedes it and 102 there ends the entry; with them off the
  // second page comes alone. Terrain has a first page and no second, with or without the option.
  struct Case {
    const char* what;
    uint16_t n, kind, options;
    std::vector<uint16_t> answers;
    int32_t waits;
    bool second_page;
  };
  const Case cases[] = {
      {"advance, descriptions on", 0, kLexiconAdvance, 0x40, {101, 101}, 2, true},
      {"advance, descriptions off", 0, kLexiconAdvance, 0, {101}, 1, true},
      {"advance, 102 on the first page", 0, kLexiconAdvance, 0x40, {102}, 1, false},
      {"advance, Enter on both", 0, kLexiconAdvance, 0x40, {13, 13}, 2, true},
      {"improvement, descriptions on", 2, kLexiconImprovement, 0x40, {101, 101}, 2, true},
      {"improvement, descriptions off", 2, kLexiconImprovement, 0, {101}, 1, true},
      {"unit, descriptions on", 0, kLexiconUnit, 0x40, {101, 102}, 2, true},
      {"unit, descriptions off", 0, kLexiconUnit, 0, {102}, 1, true},
      {"terrain, descriptions on", 0, kLexiconTerrain, 0x40, {101}, 1, false},
      {"terrain, descriptions off", 0, kLexiconTerrain, 0, {101}, 1, false},
      {"concept, descriptions on", 0, kLexiconConcept, 0x40, {101, 101}, 2, true},
      {"concept, descriptions off", 0, kLexiconConcept, 0, {101}, 1, true},
  };
  // A second page's text carries the first one's name with a 2 added, as in ADV00 and ADV002.
  // TER002 is there to show that terrain does not use it.
  reopen_resources(resources({}, {{"ADV00", "First"}, {"ADV002", "Second"}, {"IMP02", "First"}, {"IMP022", "Second"},
                                  {"UNIT00", "First"}, {"UNIT002", "Second"}, {"TER00", "First"}, {"TER002", "Second"},
                                  {"CONCEPT A", "First"}, {"CONCEPT A2", "Second"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forget();
    gg_set_word(gg::g_gameOptions, c.options);
    for (const uint16_t a : c.answers) answer(a);
    entry(c.n, c.kind);
    EXPECT_EQ(waits_, c.waits);
    // One wait alone does not say which page it was. An advance with descriptions off must wait at
    // the second page's site, terrain at the first page's.
    std::vector<uint32_t> loops;
    if (c.waits == 2 || !c.second_page) loops.push_back(0x1068125C);
    if (c.second_page) loops.push_back(0x10681B6F);
    EXPECT_EQ(wait_returns_, loops) << "the pages' loops, each from its own site";
    EXPECT_TRUE(script_.empty());
    // Drops steps left over from a failed case, which would otherwise answer the next case's
    // pages.
    script_.clear();
    std::vector<std::string> texts;
    for (const InRect& b : boxes_) texts.push_back(b.text);
    std::vector<std::string> expected;
    // The first text hangs on the option, the second on reaching the second page. Terrain with
    // descriptions off thus shows a page and no text box at all.
    if (c.options != 0) expected.push_back("First");
    if (c.second_page) expected.push_back("Second");
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(gg_word(gg::g_lexoPortOpen), 0);
  }
}

TEST_F(LexiconTest, TheHeaderAndBodySitByTheSectionsPicture) {
  // The title's left edge and the body's top move with the size of the section's picture. Among
  // improvements 2 and 21 still have one, 1 and 22 have none, and at 25 the label turns from
  // Improvement to Wonder.
  struct Case {
    const char* what;
    uint16_t n, kind;
    std::vector<int16_t> title;
    std::string kind_label;
    int16_t body_top;
  };
  // The area (16, 16, 496, 274) shrinks to (17, 17, 495, 273); the title is offset by its corner twice.
  const Case cases[] = {
      {"a concept: no picture", 0, kLexiconConcept, {37, 44, 509, 72}, "Concept", 100},
      {"improvement 1: no picture", 1, kLexiconImprovement, {37, 44, 509, 72}, "Improvement", 100},
      {"improvement 22: no picture", 22, kLexiconImprovement, {37, 44, 509, 72}, "Improvement", 100},
      {"wonder 25: no picture", 25, kLexiconImprovement, {37, 44, 509, 72}, "Wonder", 100},
      {"improvement 21: the last with a picture", 21, kLexiconImprovement, {163, 44, 509, 72}, "Improvement", 105},
      {"an advance", 0, kLexiconAdvance, {197, 44, 509, 72}, "Advance", 135},
      {"a unit, its body 12 lower", 0, kLexiconUnit, {250, 44, 509, 72}, "Unit", 135},
      {"a terrain type", 0, kLexiconTerrain, {215, 44, 509, 72}, "Terrain", 164},
  };
  // With the option on and a text for each entry tested, the first page sets up one text box,
  // whose rectangle gives the top of the body.
  gg_set_word(gg::g_gameOptions, 0x40);
  reopen_resources(resources({}, {{"CONCEPT A", "x"}, {"IMP01", "x"}, {"IMP22", "x"}, {"WON25", "x"}, {"IMP21", "x"},
                                  {"ADV00", "x"}, {"UNIT00", "x"}, {"TER00", "x"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forget();
    answer(102);
    entry(c.n, c.kind);
    ASSERT_GE(in_rects_.size(), 2u);
    EXPECT_EQ(in_rects_[0].rect, c.title);
    EXPECT_EQ(in_rects_[0].flags, 0x11);
    EXPECT_EQ(in_rects_[0].colour, 243);
    EXPECT_EQ(in_rects_[1].text, c.kind_label);
    // The label sits right under the title: the same left and right edges, starting at 72 where
    // the title ends.
    EXPECT_EQ(in_rects_[1].rect, (std::vector<int16_t>{c.title[0], 72, 509, 100}));
    EXPECT_EQ(in_rects_[1].colour, 244);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rect[1], c.body_top);
    EXPECT_EQ(boxes_[0].rect[0], 20);
  }
}

// Which cell of which picture each page cuts, where it grows to, and the zoom's five steps.
TEST_F(LexiconTest, EachPageCutsItsCellAndZoomsItInFiveSteps) {
  struct Case {
    const char* what;
    uint16_t n, kind;
    bool knows_37;
    std::vector<int16_t> cut;
    int16_t picture, unused;  // the picture the cut shows
    std::vector<int16_t> to;  // the destination rectangle
  };
  // Improvement cells are 80 square, four to a column, counted from number 2: improvement 7 is
  // cell 5, column 1 and row 1, so (80, 80). A terrain picture holds six slots in rows of three:
  // slot 10 is cell 4 of the second picture, column 1 and row 1, at (143, 139). An advance's 148 x
  // 110 cut is centred in 178 x 132, which gives the corner (15, 11).
  const Case cases[] = {
      {"advance 0, centred in its 178 x 132", 0, kLexiconAdvance, false, {15, 11, 163, 121}, 1100, 0, {32, 20, 180, 130}},
      {"improvement 2: the first cell", 2, kLexiconImprovement, false, {0, 0, 80, 80}, 3335, 0, {66, 20, 146, 100}},
      {"improvement 7: down the first column, then the next", 7, kLexiconImprovement, false, {80, 80, 160, 160}, 3335, 7,
       {66, 20, 146, 100}},
      {"improvement 21: the last", 21, kLexiconImprovement, false, {320, 240, 400, 320}, 3335, 22, {66, 20, 146, 100}},
      {"improvement 2 once advance 37 is known", 2, kLexiconImprovement, true, {0, 0, 80, 80}, 3336, 0,
       {66, 20, 146, 100}},
      {"unit 0", 0, kLexiconUnit, false, {0, 0, 213, 98}, 1200, 0, {20, 20, 233, 118}},
      {"terrain 0 in slot 3", 0, kLexiconTerrain, false, {0, 139, 143, 278}, 1013, 0, {55, 20, 198, 159}},
      {"terrain 11 in slot 10", 11, kLexiconTerrain, false, {143, 139, 286, 278}, 1014, 0, {55, 20, 198, 159}},
      {"terrain 10 in slot 11, cut at 427", 10, kLexiconTerrain, false, {286, 139, 427, 278}, 1014, 0,
       {55, 20, 198, 159}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forget();
    // Known advances are bit sets of five words for each player. Word 5 x 1 + 2 is the human's
    // third, and bit 5 in it is advance 2 x 16 + 5 = 37. The other cases clear it so that the
    // order of the table does not matter.
    gg_write16(gg::g_qorKnownAdvances, 5 * 1 + 2, c.knows_37 ? 1u << 5 : 0);
    answer(102);
    entry(c.n, c.kind);
    ASSERT_EQ(cuts_.size(), 1u);
    EXPECT_EQ(cuts_[0], c.cut);
    // Five growing scales, then 1 to 1 again, so that tiles drawn after the zoom come out at full
    // size.
    const std::vector<std::pair<int16_t, int16_t>> scales = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {1, 1}};
    EXPECT_EQ(scales_, scales);
    // A unit's sprite comes before: the zoom's five tiles are the last.
    ASSERT_GE(tiles_.size(), 5u);
    const std::vector<Drawn> zoom(tiles_.end() - 5, tiles_.end());
    const int16_t w = static_cast<int16_t>(c.to[2] - c.to[0]), h = static_cast<int16_t>(c.to[3] - c.to[1]);
    // The picture grows about the middle of its destination. For advance 0 the centre is 106 and
    // the width 148: step 1 draws at 106 - 14 = 92, step 5 at 106 - 74 = 32, the left edge.
    const int16_t cx = static_cast<int16_t>((c.to[0] + c.to[2]) / 2), cy = static_cast<int16_t>((c.to[1] + c.to[3]) / 2);
    for (int16_t k = 1; k <= 5; ++k) {
      SCOPED_TRACE(k);
      const Drawn& d = zoom[static_cast<size_t>(k - 1)];
      // The tile keeps the full size of the cut in each step; the scale set before the drawing is
      // what makes it smaller on the screen.
      EXPECT_EQ(d.width, static_cast<int16_t>(c.cut[2] - c.cut[0]));
      EXPECT_EQ(d.height, static_cast<int16_t>(c.cut[3] - c.cut[1]));
      EXPECT_EQ(d.x, static_cast<int16_t>(cx - w * k / 10));
      EXPECT_EQ(d.y, static_cast<int16_t>(cy - h * k / 10));
      EXPECT_EQ(d.key, 0);
    }
    EXPECT_EQ(zoom[4].x, c.to[0]) << "the last step fills the destination";
    EXPECT_EQ(zoom[4].y, c.to[1]);
    // The tile's pixel (2, 2) is the picture's at the cut's corner + (2, 2), read from index 72 on.
    const RscPicture picture = rsc_lexicon_picture(c.picture);
    EXPECT_EQ(zoom[0].inside, 82 + picture.pixels[static_cast<size_t>(c.cut[1] + 2) * picture.width + c.cut[0] + 2]);
  }
}

TEST_F(LexiconTest, ThePaletteTakesThePicturesColoursAndThePagesThreeExceptInMonochrome) {
  std::vector<uint8_t> seen;
  // The palette is read while the page is still up, and the answer is posted from the same step.
  script_.push_back({true, [&](uint16_t d) {
                       // The game palette's entries as SetGodPaletteEntries keeps them.
                       const uint16_t block = gg_read16(gg::g_hGodLogPalette);
                       const FarPtr log = GlobalLock(block);
                       // A logical palette has a 4-byte header and then 4 bytes an entry, so entry
                       // 233 starts at 936. The three colour bytes are read and the flag byte is
                       // skipped.
                       for (uint32_t k = 233; k < 236; ++k)
                         for (uint32_t b = 0; b < 3; ++b) seen.push_back(vm_read8(vm_far_add(log, 4 + 4 * k + b)));
                       GlobalUnlock(block);
                       post(d, kW16WmCommand, 102);
                     }});
  entry(0, kLexiconAdvance);
  EXPECT_EQ(seen, (std::vector<uint8_t>{200, 40, 40, 40, 200, 40, 40, 40, 200}));
  // The lexicon's two changes in order: its three colours from entry 233, then the animated range
  // of the picture.
  ASSERT_EQ(palette_calls_.size(), 2u);
  EXPECT_EQ(palette_calls_[0].first, 0x10680768u);
  EXPECT_EQ(palette_calls_[0].second, (std::vector<int16_t>{0, 3, 233}));
  EXPECT_EQ(palette_calls_[1].first, 0x1068119Eu);
  EXPECT_EQ(palette_calls_[1].second, (std::vector<int16_t>{72, 160}));

  forget();
  gg_set_word(gg::g_monochromeMode, 1);
  answer(102);
  entry(0, kLexiconAdvance);
  EXPECT_TRUE(palette_calls_.empty());
  // In monochrome the palette is left alone but the five zoom steps still run, so nothing may
  // depend on the palette calls having been made.
  EXPECT_EQ(tiles_.size(), 5u) << "the picture still grows";
  gg_set_word(gg::g_monochromeMode, 0);
}

// The fact sheets -------------------------------------------------------------------------------

TEST_F(LexiconTest, TerrainFactsListBothVariantsTheirBonusesAndTheGapLine) {
  struct Case {
    uint16_t terrain;
    std::vector<Line> lines;
  };
  // The body's top 164 starts the lines at 164 x 10 / 16 - 50 = 52.
  const Case cases[] = {
      {0,  // food 2: no special variant; irrigation -2 gives 2 - -2 - 1 = 3
       {{"Ter00", 150, 52, 1},
        {"[1023]2<i3&[1031][1043]", 150, 60, 9},
        {"[1076]0<t1[1085]", 150, 68, 9},
        {"[109B]", 32, 110, 9},
        {"[10C5]", 32, 118, 9},
        {"[10F4]1>mc", 100, 130, 12},  // 118 + 8 x 1.5
        {"[1108]0%", 100, 138, 12}}},
      {1,  // irrigation -2, mining -3, and the special variant 13 with 3 shields
       {{"Ter01", 150, 52, 1},
        {"[1023]1<i2[1031][1043]", 150, 60, 9},
        {"[104B]1<m3*[1060][106E]", 150, 68, 9},
        {"[1076]0<t1[1085]", 150, 76, 9},
        {"Ter13", 150, 92, 1},
        {"[1023]1<i2[1031][1043]", 150, 100, 9},
        {"[104B]3<m5*[1060][106E]", 150, 108, 9},
        {"[1076]0<t1[1085]", 150, 116, 9},
        {"[109B]", 32, 132, 9},
        {"[10C5]", 32, 140, 9},
        {"[10F4]1>mc", 100, 152, 12},
        {"[1108]0%", 100, 160, 12}}},
      {7,  // the arctic's line; no shields or trade, mining impossible
       {{"Ter07", 150, 52, 1},
        {"[1023]1<i2[1031][1043]", 150, 60, 9},
        {"[1093]", 150, 68, 9},
        {"Ter19", 150, 84, 1},
        {"[1023]1<i2[1031][1043]", 150, 92, 9},
        {"[104B]2[106E]", 150, 100, 9},
        {"[109B]", 32, 116, 9},
        {"[10C5]", 32, 124, 9},
        {"[10F4]2>mc", 100, 136, 12},
        {"[1108]0%", 100, 144, 12}}},
  };
  // The arithmetic of the first case holds for the others: plains food 1 with irrigation -2
  // becomes 1 + 2 - 1 = 2, shields 1 with mining -3 become 3, and the variant's 3 shields become
  // 5. Lines are 8 apart, and a block begins 16 below the last line of the one before: 76 leads to
  // 92, 116 to 132.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terrain);
    forget();
    answer(102);
    entry(c.terrain, kLexiconTerrain);
    EXPECT_EQ(lines_, c.lines);
    // Lines are put together in one shared text buffer, so after the sheet it still holds the last
    // one.
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), c.lines.back().text) << "the last line stays";
  }
  // Single lines: grassland's shields, tundra's rich food, the mountains' rich trade, and the hills'
  // mine that brings no shields to 2, short of the rich mark.
  const std::pair<uint16_t, Line> single[] = {{2, {"[104B]@r1[106E]", 150, 68, 9}},
                                              {4, {"[104B]0<m2[1060][106E]", 150, 60, 9}},
                                              {6, {"[1023]3+[1043]", 150, 84, 9}},
                                              {5, {"[1076]3~^", 150, 92, 9}}};
  for (const auto& [t, line] : single) {
    SCOPED_TRACE(t);
    forget();
    answer(102);
    entry(t, kLexiconTerrain);
    // Searches the sheet for the exact line, place and colour included, so a line that moves up or
    // down fails too.
    EXPECT_NE(std::find(lines_.begin(), lines_.end(), line), lines_.end());
  }
}

TEST_F(LexiconTest, AdvanceFactsListPrerequisitesSuccessorsUnitsAndDiscovery) {
  // No text for the second page: the facts start at 135 x 10 / 16 + 2 = 86.
  forget();
  answer(102);
  entry(10, kLexiconAdvance);
  // The order is that of drawing, not of height: the heading at 102 comes last, after its
  // successors are known to exist. The unit's row is 14 below the last successor, 118 to 132.
  const std::vector<Line> expected = {{"[111D]Adv05", 32, 86, 1},     // advance 10 needs 5 alone
                                      {"Adv13[1137]Adv06}", 100, 102, 9},  // 13 needs 6 and 10
                                      {"Adv20", 100, 110, 9},
                                      {"Adv21[112D]Adv18)", 100, 118, 9},
                                      {"Unit06[141]", 88, 132, 12},
                                      {"[115C]", 32, 102, 1}};
  EXPECT_EQ(lines_, expected);
  // Unit 6's sprite of the human nation, centred on its 32-pixel row.
  ASSERT_FALSE(tiles_.empty());
  // Sprites lie in blocks of 32 for each nation, starting at 64: 64 + 32 x 1 + 6 is entry 102,
  // unit 6 in the human's colours.
  const uint16_t sprite = gg_read16(gg::g_mapSprites, 64 + 32 * 1 + 6);
  const FarPtr bounds = scratch(0xC300);
  call_(GetTileOpaqueBounds, VM_FN(GetTileOpaqueBounds), Word{sprite}, Dword{bounds},
        w(gg_read8(gg::g_shapeTransparentColor) | 0x1200));
  // Words 1 and 3 of the bounds are the top and bottom of the part of the sprite that is not
  // transparent.
  const int16_t top = static_cast<int16_t>(vm_read_word_at(bounds, 1)), bottom = static_cast<int16_t>(vm_read_word_at(bounds, 3));
  const Drawn& unit = tiles_.back();
  EXPECT_EQ(unit.x, 58 * 16 / 10);
  // The visible part, not the tile, is centred in the 32 pixels, so half of the free height is
  // added and the empty rows above the figure are taken off. The row's logical top 128 is 4 above
  // its text and scales to 204 pixels.
  EXPECT_EQ(unit.y, 128 * 16 / 10 + (32 - (bottom - top)) / 2 - top);
  EXPECT_EQ(unit.key, gg_read8(gg::g_shapeTransparentColor) | 0x1200);

  // An advance without prerequisites starts its successors at once; one that enables nothing has
  // no heading.
  forget();
  answer(102);
  entry(2, kLexiconAdvance);
  // With no prerequisite line the successors begin at 86, and the heading is level with the first
  // of them. The improvement's label is 30 to the right of its icon, 58 to 88.
  EXPECT_EQ(lines_, (std::vector<Line>{{"Adv04[112D]Adv01)", 100, 86, 9},
                                       {"Adv05", 100, 94, 9},
                                       {"Imp24[1147]", 88, 108, 2},
                                       {"[115C]", 32, 86, 1}}));
  EXPECT_EQ(icons(), (std::vector<std::array<int16_t, 3>>{{24, 58, 108}}));
  forget();
  answer(102);
  entry(0, kLexiconAdvance);
  // Advance 0 has neither prerequisites nor anything it enables, so the sheet stays blank instead
  // of showing an empty heading.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(LexiconTest, ImprovementsOfOneAdvanceWrapIntoColumns120UnitsApart) {
  // Improvements 2 to 9 and wonder 30 enabled by advance 2 (and improvement 24 already).
  for (const uint32_t j : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 30u})
    vm_write16(vm_far_add(gg_addr(gg::g_improvementTypes, j), 4), 2);
  forget_entries();
  answer(102);
  entry(2, kLexiconAdvance);
  // The column top 108; a row 17 lower while y x 1.6 stays within 270 - 36.
  std::vector<std::array<int16_t, 3>> icons;
  // The lower limit is 270 - 36 = 234 pixels. 142 x 1.6 is 227 and fits, while the next row, 159 x
  // 1.6 = 254, does not, so a column holds three.
  const int16_t rows[] = {108, 125, 142};
  const uint32_t order[] = {2, 3, 4, 5, 6, 7, 8, 9, 24, 30};
  for (uint32_t k = 0; k < 10; ++k)
    icons.push_back({static_cast<int16_t>(order[k]), static_cast<int16_t>(58 + 120 * (k / 3)), rows[k % 3]});
  // The local list hides the method of the same name, hence the explicit this.
  EXPECT_EQ(this->icons(), icons);
  // Wonder 30 is the tenth improvement, k = 9, so it heads the fourth column: 3 x 120 = 360 to the
  // right of the first label.
  const Line wonder{"Won30[1154]", 88 + 360, 108, 2};
  EXPECT_NE(std::find(lines_.begin(), lines_.end(), wonder), lines_.end());
}

TEST_F(LexiconTest, TheDiscoveryLineNamesWhereTheAdvanceCameFrom) {
  struct Case {
    uint8_t source;
    std::string text;  // empty: no line
  };
  const Case cases[] = {{254, "[1165]"}, {0, "[117A]"}, {255, ""}, {3, std::string("[1187]") + GameRules::kPluralNames[3] + "!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    forget();
    // One byte for each of a player's 72 advances: 72 x 1 + 10 is the human's advance 10.
    gg_write8(gg::g_advanceSource, 72 * 1 + 10, c.source);
    answer(102);
    entry(10, kLexiconAdvance);
    ASSERT_GE(in_rects_.size(), 2u);
    if (c.text.empty()) {
      // Title and kind label are drawn in any event, so two records mean that there is no
      // discovery line.
      EXPECT_EQ(in_rects_.size(), 2u);
      continue;
    }
    ASSERT_EQ(in_rects_.size(), 3u);
    EXPECT_EQ(in_rects_[2].text, c.text);
    EXPECT_EQ(in_rects_[2].rect, (std::vector<int16_t>{197, 90, 509, 118})) << "the kind label's, 18 lower";
    EXPECT_EQ(in_rects_[2].flags, 1);
    EXPECT_EQ(in_rects_[2].colour, 244);
  }
}

TEST_F(LexiconTest, ImprovementAndUnitFactsGiveRequirementCostAndFigures) {
  // Unit pictures are numbered from 1200, so unit 25 needs 1225 added to the set.
  reopen_resources(resources({1225}));
  struct Case {
    const char* what;
    uint16_t n, kind;
    std::vector<Line> lines;
  };
  // The first line stands at the body's top x 10 / 16 + 2, rounded down: 105 gives 67, 100 gives
  // 64 and the units' 135 gives 86. The lines that follow are 8 apart.
  const Case cases[] = {
      {"improvement 5 (body 105)", 5, kLexiconImprovement,
       {{"[1196]Adv15", 100, 67, 9}, {"[11A0]70[11A7]", 100, 75, 9}, {"[11B1]3", 100, 83, 12}}},
      {"improvement 1 needs nothing (body 100)", 1, kLexiconImprovement,
       {{"[1196]", 100, 64, 9}, {"[11A0]100[11A7]", 100, 72, 9}, {"[11B1]0", 100, 80, 12}}},
      {"unit 25 with its note", 25, kLexiconUnit,
       {{"[11C0]Adv70[11CA]", 100, 86, 9},
        {"[11DF]160[11E6]", 100, 94, 9},
        {"[11F2]99", 100, 102, 12},
        {"[1204]0", 100, 110, 12},
        {"[1217]16", 100, 118, 0}}},
      {"unit 0 needs nothing", 0, kLexiconUnit,
       {{"[11C0]", 100, 86, 9},
        {"[11DF]30[11E6]", 100, 94, 9},
        {"[11F2]0", 100, 102, 12},
        {"[1204]1", 100, 110, 12},
        {"[1217]1", 100, 118, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forget();
    answer(102);
    entry(c.n, c.kind);
    EXPECT_EQ(lines_, c.lines);
  }
}

// Pictures of three pages -----------------------------------------------------------------------

class LexiconPictureTest : public LexiconTest {
 protected:
  void SetUp() override {
    LexiconTest::SetUp();
    const uint16_t font = make_sans_serif_font(fon_);
    // Skipping in SetUp also keeps the test body from running, so no picture is compared with one
    // drawn in another font.
    if (font == 0) GTEST_SKIP() << "fonts-wine is not installed";
    // Replaces the plain test font that the base SetUp put into these slots.
    for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, font);
    gg_set_word(gg::g_gameOptions, 0x40);
    reopen_resources(resources({1110}, {{"ADV10", "An advance of the test game, described on its first page."},
                                    {"ADV102", "More about it on the second page, above its facts."},
                                    {"TER01", "Plains: open land."},
                                    {"UNIT00", "The settlers found cities."},
                                    {"UNIT002", "They also work the land."}}));
  }
  // Each page as the screen shows it, then the answer.
  void look_then(uint16_t code) {
    // The window is copied before the answer is posted, so the picture shows the page finished and
    // still open.
    script_.push_back({true, [this, code](uint16_t d) {
                         Picture p;
                         p.rgb = window_picture(d, &p.width, &p.height);
                         pictures_.push_back(std::move(p));
                         post(d, kW16WmCommand, code);
                       }});
  }
  struct Picture {
    std::vector<uint32_t> rgb;
    int32_t width = 0, height = 0;
  };
  std::vector<Picture> pictures_;
  std::vector<uint8_t> fon_;
};

TEST_F(LexiconPictureTest, AnAdvanceATerrainTypeAndAUnit) {
  look_then(101);
  look_then(101);
  entry(10, kLexiconAdvance);
  look_then(101);
  entry(1, kLexiconTerrain);
  look_then(101);
  look_then(101);
  entry(0, kLexiconUnit);
  // Two pages for the advance, one for terrain and two for the unit. The count is asserted because
  // the names below are matched to the pictures by position.
  ASSERT_EQ(pictures_.size(), 5u);
  const char* names[] = {"lexicon_advance_1.png", "lexicon_advance_2.png", "lexicon_terrain.png", "lexicon_unit_1.png",
                         "lexicon_unit_2.png"};
  for (size_t k = 0; k < pictures_.size(); ++k) expect_golden(names[k], pictures_[k].rgb, pictures_[k].width, pictures_[k].height);
}

// The find-city dialog --------------------------------------------------------------------------

class FindCityTest : public LexiconTest {
 protected:
  void SetUp() override {
    LexiconTest::SetUp();
    // With a view of no width and height, centring on a square puts the square itself at the
    // view's left and top, so view() can be compared directly with a city's place.
    gg_set_word(gg::g_mapViewCols, 0);
    gg_set_word(gg::g_mapViewRows, 0);
    // A corner that matches none of the cities in these tests, so a view that has not moved is
    // recognizable.
    gg_set_word(gg::g_mapViewLeft, 77);
    gg_set_word(gg::g_mapViewTop, 7);
  }
  void name_city(uint16_t slot, const std::string& name) {
    // The name is not kept in the city's record but in a table, in the cell the record points to.
    // The length written includes the closing NUL.
    const FarPtr cell = gg_addr(gg::g_cityNames, city_record(slot).name_index());
    vm_write_bytes(cell, name.c_str(), static_cast<uint32_t>(name.size() + 1));
  }
  // The list's rows as the dialog shows them, then the player's act.
  void on_list(std::function<void(uint16_t)> act) {
    // The rows are copied before the player's act, because the act closes the dialog and the list
    // goes with it.
    list_step([this, act](uint16_t d) {
      rows_ = list_rows(d);
      act(d);
    });
  }
  static void pick(uint16_t d, int16_t row) {
    // The selection is posted ahead of the OK command, which goes by the row selected at that
    // moment. A row of -1 goes out as 0xFFFF and leaves nothing selected.
    post(GetDlgItem(d, kListItem), kW16LbSetCurSel, static_cast<uint16_t>(row));
    post(d, kW16WmCommand, 101);
  }
  void find() { call_(ShowFindCityDialog, VM_FN(ShowFindCityDialog)); }
  std::pair<int16_t, int16_t> view() const {
    return {static_cast<int16_t>(gg_word(gg::g_mapViewLeft)), static_cast<int16_t>(gg_word(gg::g_mapViewTop))};
  }
  std::vector<std::string> rows_;
};

TEST_F(FindCityTest, SeenCitiesOfEveryOwnerSortedIgnoringCase) {
  world().city(2, 10, 10, 2);
  world().city(4, 20, 12, 1);  // the human's own
  world().city(6, 30, 14, 3);  // never seen
  world().city(8, 40, 16, 4);
  world().city(9, 41, 18, 5);
  // Marks four of the five squares as seen by the human. City 6 is left out, and its name Aaron
  // would head the list if unseen cities were included.
  for (const auto& [x, y] : {std::pair{10, 10}, {20, 12}, {40, 16}, {41, 18}}) world().see(1, x, y);
  name_city(2, "bravo");
  name_city(4, "Alpha");
  name_city(6, "Aaron");
  name_city(8, "charlie");
  name_city(9, "Able");
  on_list([](uint16_t d) { pick(d, 2); });
  list_returns_.clear();
  find();
  EXPECT_EQ(rows_, (std::vector<std::string>{"Able", "Alpha", "bravo", "charlie"}));
  EXPECT_EQ(view(), (std::pair<int16_t, int16_t>{10, 10})) << "bravo's square";
  EXPECT_EQ(list_returns_, std::vector<uint32_t>{0x10680188u});
}

// Slot 7 is made first and slot 3 second, so the result shows that the lower slot wins and not the
// older city. Either row gives the same square, because the city is looked up by name.
TEST_F(FindCityTest, TwoCitiesOfOneNameCentreOnTheLowerSlot) {
  world().city(7, 30, 20, 2);
  world().city(3, 12, 22, 3);
  world().see(1, 30, 20);
  world().see(1, 12, 22);
  name_city(7, "Twin");
  name_city(3, "Twin");
  for (const int16_t row : {0, 1}) {
    SCOPED_TRACE(row);
    // Moves the view off the city again, so the second pass has to centre it anew and cannot pass
    // on what the first left behind.
    gg_set_word(gg::g_mapViewLeft, 77);
    on_list([row](uint16_t d) { pick(d, row); });
    find();
    EXPECT_EQ(rows_, (std::vector<std::string>{"Twin", "Twin"}));
    EXPECT_EQ(view(), (std::pair<int16_t, int16_t>{12, 22}));
  }
}

TEST_F(FindCityTest, NoChoiceLeavesTheView) {
  struct Case {
    const char* what;
    bool city;
    std::function<void(uint16_t)> act;
    size_t rows;
  };
  // The empty list has to come first, because the city made for the second case stays for the rest
  // of the test.
  const Case cases[] = {
      {"an empty list, OK", false, [](uint16_t d) { post(d, kW16WmCommand, 101); }, 0},
      {"cancel", true, [](uint16_t d) { post(d, kW16WmCommand, 102); }, 1},
      {"OK with no row highlighted", true, [](uint16_t d) { pick(d, -1); }, 1},
  };
  bool made = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.city && !made) {
      world().city(5, 33, 20, 2);
      world().see(1, 33, 20);
      made = true;
    }
    on_list(c.act);
    find();
    EXPECT_EQ(rows_.size(), c.rows);
    EXPECT_EQ(view(), (std::pair<int16_t, int16_t>{77, 7}));
    EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
  }
}

}  // namespace
