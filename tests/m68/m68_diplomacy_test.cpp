// The diplomacy scene in both editions over a fake game: the court composed by government, rank and
// identity, the face parts and their timing, the request, greeting, threat, king.txt and fallback
// texts, the answers written as two clicks, the answer fade at its three sites and the goldens of
// the request over the map and of an audience's message.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_diplomacy.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"

namespace {

// Window handles in the fake game; the controls get theirs from 0x800 up, so the ranges do not
// meet.
constexpr uint16_t kDipMap = 0x400, kDipLeader = 0x700;
// Far pointers with the segment in the high word and the offset in the low word. The game passes
// them as two words, low word first: kDipText becomes 0x0200, 0x1420.
constexpr FarPtr kDipWindowPtr = 0x14200100, kDipText = 0x14200200, kDipKey = 0x14200300, kDipDialogPort = 0x14200400;
// Return addresses. The module tells the callers of one hook apart by them, so they must match
// exactly; MessageTexts shows that an address one higher than kDipPlain starts nothing.
constexpr uint32_t kDipRequestSite = 0x116021EF, kDipMessageMenu = 0x1160337D, kDipGreeting = 0x11602324,
                   kDipThreat = 0x11601A28, kDipPlain = 0x11600AF3, kDipFading = 0x116804B7;
// Globals rather than fixture members, because the host functions set in SetUp are lambdas without
// a capture. SetUp gives all three fresh values for each test.
int32_t dip_kind = 2, dip_scene = 15;
uint64_t dip_clock = 0;

// Builds the string byte by byte, so zeros inside it are kept; a plain literal turned into a
// std::string would end at the first zero.
std::string dip_bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Block 63: identity 0 portrait 2 in font 3, identity 1 portrait 5 in font 8, identity 2 font 9,
// identity 3 a font code of 5 (no font 13); the attendants' x; portrait 2's face at (100, 80); the
// request's and greeting's strings.
std::vector<M68ProgramString> dip_strings() {
  return {
      {63, 4, dip_bytes({2, 5, 2, 2})},
      {63, 20, dip_bytes({2, 0, 1, 5})},
      {63, 908, dip_bytes({0, 0, 0, 0x50, 0, 0xA0, 1})},
      {63, 988, dip_bytes({0, 200, 0, 10})},
      {63, 1044, dip_bytes({0, 150, 0, 6})},
      {63, 514, "From the "},
      {63, 536, ":\n"},
      {63, 564, "Talk?\n Yes\n No\n"},
      {63, 598, " Later\n"},
      {63, 620, "Friend!\n"},
      {63, 676, "Hi\n"},
      {63, 692, "Dear "},
      {63, 710, ", "},
      {63, 714, "\n"},
      {63, 716, " the "},
      {63, 730, "\n"},
      {63, 732, "Ho "},
      {63, 754, "Hey "},
      {63, 788, "We "},
      {63, 796, " say\n"},
      {63, 802, "Atoms!\n"},
  };
}

// A section starts at its "*" line and ends at an empty line. Lines with a leading space become
// choices, "$" words are replaced and "^" breaks the line. THREAT has three choices on purpose:
// the threat test offers only two from the game.
const char kDipKing[] =
    "*HELLO\n"
    "$US meet $THEM.^\n"
    " Fine^\n"
    " Bad\n"
    "\n"
    "*THREAT\n"
    "Pay $BUCKS!^\n"
    " Pay^\n"
    " Refuse^\n"
    " Wait\n"
    "\n";

EditionFiles dip_files(bool atari) {
  EditionFiles files = m68_edition_with_strings(atari, dip_strings());
  m68_put_plain_text(files, "king.txt", kDipKing);
  return files;
}

// Drives the module as the core would: the helpers put the game's words, strings and windows into
// the fake memory and then send the call event that makes the module read them. Data must
// therefore be in place before its event. Clicks come back through poll() into out.
class DiplomacyTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68DiplomacyModule* m = nullptr;
  // m68_screen_host is global, so its old value is kept and restored in TearDown; otherwise later
  // tests would call this file's lambdas.
  const M68ScreenHost saved_host = m68_screen_host;
  std::unique_ptr<M68PublishedPalette> published;  // the Atari ST's canvases take its palette
  M68TestCanvas map;
  InputEvent out[16] = {};

  void SetUp() override {
    dip_kind = atari() ? 3 : 2;
    dip_scene = 15;
    dip_clock = 1000000;
    // The three functions answer, in order, with the edition kind, the presentation time in
    // microseconds and the scene now shown. Tests move time and leave the scene by writing
    // dip_clock and dip_scene.
    m68_screen_host = M68ScreenHost{[] { return dip_kind; }, [](const M68Edition*) { return dip_clock; },
                                       [](const M68Edition*) { return dip_scene; }};
    opened = std::make_unique<M68OpenedSource>(GetParam(), dip_files(atari()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    // Published before the module and the map canvas are made, since the Atari ST's canvases take
    // their colours from it.
    if (atari()) published = std::make_unique<M68PublishedPalette>(edition(), m68_st_source_palette(opened->source));
    // The module starts zeroed; init must come before reset, as in the core.
    m = static_cast<M68DiplomacyModule*>(host_calloc(sizeof(M68DiplomacyModule)));
    ASSERT_EQ(m68_diplomacy_init(edition(), m, opened->source), 1);
    m68_diplomacy_reset(m);
    m68_canvas_create(edition(), map.get(), 320, 200);
    m68_canvas_set_palette(map.get(), m68_test_palette().data());
    // Bands of eight rows, each in the next of 32 colours: rows 0 to 7 use 0, row 8 starts colour
    // 1 and row 199 has 24. The picture of the request over the map relies on this pattern.
    for (int32_t y = 0; y < 200; ++y) m68_canvas_fill(map.get(), 0, static_cast<int16_t>(y), 320, 1, y / 8 % 32);
    nation(3, 0, 1, 2, false);
    game.words[gg::g_humanPlayer.base()] = 1;
    game.string(gg::g_qorPluralNames.base() + 96, "Romans");
    game.string(gg::g_leaderNames.base() + 96, "Caesar");
    game.string(gg::g_leaderTitles.base() + 32, "Consul");
    game.window(kDipMap, "MAP");
    game.window(kDipLeader, "DIALOG");
    game.active = kDipMap;
    // The leader window can be reached in two ways: through the pointer passed with a menu call,
    // and through g_leaderDialog, which holds a far pointer, low word first, to a word with the
    // window's handle.
    game.words[kDipWindowPtr] = kDipLeader;
    game.words[gg::g_leaderDialog.base()] = kDipDialogPort & 0xFFFF;
    game.words[gg::g_leaderDialog.base() + 2] = kDipDialogPort >> 16;
    game.words[kDipDialogPort] = kDipLeader;
    game.words[gg::g_leaderScreenActive.base()] = 1;
    // A table of words with eight entries to a row: row 3 is the nation of the audience and column
    // 1 the human player.
    game.words[gg::g_diplomacyStatus.base() + 2 * (3 * 8 + 1)] = 0;
    game.words[gg::g_activeNuclearUnits.base() + 56 * 3] = 0;
    game.words[gg::g_leaderAnimDisabled.base()] = 0;
    // 101 is the OK button, and 500 onwards are the choices in order, so choice i is control 500 +
    // i.
    for (uint16_t id : {101, 500, 501, 502}) control(id);
  }
  // The release needs the module's memory, so it comes before host_free. The opened source is a
  // fixture member and is destroyed only after TearDown, so it outlives the module.
  void TearDown() override {
    m68_diplomacy_release(m);
    host_free(m);
    m68_screen_host = saved_host;
    published.reset();
  }
  // Nation n's advances take ten bytes, and bit 0x10 of their second word stands for the new age.
  // The whole word is written, so a nation set up again does not keep an old bit.
  void nation(int32_t n, int32_t identity, int32_t government, int32_t rank, bool new_age) {
    game.words[gg::g_playerQorId.base() + 2 * n] = static_cast<uint16_t>(identity);
    game.words[gg::g_government.base() + 2 * n] = static_cast<uint16_t>(government);
    game.words[gg::g_qorRank.base() + 2 * n] = static_cast<uint16_t>(rank);
    game.words[gg::g_qorKnownAdvances.base() + 10 * n + 2] = new_age ? 0x10 : 0;
  }
  // A control that exists already only changes its enabled state and keeps its place. A new one
  // lies from x = id to id + 10, so its centre x, id + 5, tells which control a click was meant
  // for.
  uint16_t control(uint16_t id, uint8_t enabled = 1) {
    const uint16_t h = static_cast<uint16_t>(0x800 + id);
    if (game.windows.count(h) != 0) {
      game.windows[h].enabled = enabled;
      return h;
    }
    game.window(h, "BUTTON", kDipLeader, id, 1, enabled);
    game.regions[h] = W16Rect{static_cast<int16_t>(id), 20, static_cast<int16_t>(id + 10), 30};
    return h;
  }
  // Phase 1 is the start of a game call and phase 2 its end. The arguments are cleared first, so a
  // call with fewer of them cannot pick up those of the call before. The event is stamped with
  // dip_clock, which lets tests set the exact start of a step.
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, M68Canvas* capture = nullptr) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.virtual_us = dip_clock;
    m68_diplomacy_on_call(m, &e, capture);
  }
  std::vector<uint16_t> menu_args() const {
    return {kDipWindowPtr & 0xFFFF, kDipWindowPtr >> 16, kDipText & 0xFFFF, kDipText >> 16};
  }
  // The text has to be written first, as the event carries only the address. In it "_" starts a
  // choice: "Talk?_Yes_No" is a line of text and two choices.
  void menu(uint32_t site, const std::string& text) {
    game.string(kDipText, text);
    call(230, 1, site, menu_args());
  }
  // Reports the game's current selection. The module waits for this to show the clicked choice
  // before it sends the OK.
  void poll_keys(int16_t selection) {
    game.words[gg::g_menuSelection.base()] = static_cast<uint16_t>(selection);
    call(203, 1, 0x12200AA5);
  }
  // The leader screen of nation 3 opened and one message of the site up with its menu and polled.
  void audience() {
    // Both phases are needed to have the screen open, and the leader's window must be the active
    // one before messages are sent.
    call(138, 1, 0, {3});
    call(138, 2, 0);
    game.active = kDipLeader;
  }
  // Starts the message but does not end it. Callers send hook 141 with phase 2 before the next
  // one.
  void message(uint32_t site, const std::string& text) {
    call(141, 1, site);
    menu(kDipMessageMenu, text);
    poll_keys(0);
  }
  // The key is given at the start of the load, while the text and the replacements count as its
  // result, so they are written between the two phases. The values stand for $US, $THEM, $BUCKS
  // and the two $RPLC words, 32 bytes apart.
  void king_text(const std::string& key, const std::string& message_text) {
    game.string(kDipKey, key);
    call(192, 1, 0, {kDipKey & 0xFFFF, kDipKey >> 16});
    game.string(gg::g_messageText.base(), message_text);
    const char* subst[5] = {"Greeks", "Romans", "100", "x", "y"};
    for (int32_t k = 0; k < 5; ++k) game.string(gg::g_textSubstParams.base() + 32 * k, subst[k]);
    call(192, 2, 0);
  }
  InputEvent ev(uint16_t kind, uint16_t vk = 0, int16_t x = 0, int16_t y = 0) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.x = x, e.y = y, e.target = atari() ? 6 : 5;
    return e;
  }
  // Input never yields events at once: an answer is only noted as pending, and poll() sends it
  // later.
  void in(const InputEvent& e) { EXPECT_EQ(m68_diplomacy_input(m, &e, out, 16), 0); }
  void key(uint16_t vk) {
    in(ev(kInputKeyDown, vk));
    in(ev(kInputKeyUp, vk));
  }
  // Returns the number of events written: 3 for a click and 0 while there is nothing to send or
  // the module is waiting.
  int32_t poll() { return m68_diplomacy_poll_input(m, out, 16); }
  void expect_click_at(int32_t id) {
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[1].x, id + 5) << "the centre of control " << id;
  }
  M68DiplomacyState& t() { return m->state; }
  std::string menu_text() const { return std::string(m->scene.menu.text); }
  const M68Picture* picture(const char* name) const { return m68_source_picture(opened->source, name); }
  // Holds only for canvases 320 pixels wide, as the row length is fixed.
  uint8_t at(const M68Canvas& c, int32_t x, int32_t y) const { return c.pixels[y * 320 + x]; }
};

TEST_P(DiplomacyTest, TheCourtByGovernmentRankAndIdentity) {
  struct Case {
    int32_t identity, government, rank;
    bool new_age;
    const char* back;
    int32_t font, attendants;
  };
  // Governments 0 and 1 share court 0, 2 has court 1, 4 and 5 share court 2, and 3 has court 3.
  // The new age turns the "a" into "m" except for court 3. The attendants follow (rank + 1) / 2
  // rounded down: rank 2 gives 1, rank 5 gives 3 and rank 7 gives 4.
  const Case cases[] = {
      {0, 3, 0, true, "back3a.pix", 3, 0}, {1, 0, 1, true, "back0m.pix", 8, 1}, {2, 1, 2, false, "back0a.pix", 9, 1},
      {0, 4, 7, true, "back2m.pix", 3, 4}, {0, 5, 3, false, "back2a.pix", 3, 2}, {0, 2, 5, false, "back1a.pix", 3, 3},
  };
  for (const Case& c : cases) {
    nation(3, c.identity, c.government, c.rank, c.new_age);
    ASSERT_EQ(m68_diplomacy_compose_picture(m, 3), 1) << c.back;
    EXPECT_EQ(t().font, c.font) << c.back;
    EXPECT_EQ(t().portrait, c.identity == 1 ? 5 : 2);
    const M68Picture* back = picture(c.back);
    std::string sheet_name = c.back;
    // The attendants' sheet shares the ending of the court's name: "back0m.pix" goes with
    // "ngovt0m.pix".
    sheet_name = "ngovt" + sheet_name.substr(4);
    const M68Picture* sheet = picture(sheet_name.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(at(m->scene.audience, 2, 2), back->pixels[2 * 320 + 2]) << c.back << ": the court at the top left";
    // Figure i of nation 3 from column (3 + i) mod 4, where its sheet and the court differ.
    int32_t drawn = 0;
    for (int32_t i = 0; i < 4; ++i) {
      // For nation 3 the figures 0 to 3 take sheet columns 3, 0, 1 and 2, so figure 0 starts at x
      // = 241. They stand at 0, 80, 160 and 256; the last is cut off at the right edge after 64
      // pixels.
      const int32_t column = (3 + i) % 4 * 80 + 1, x = i < 3 ? 80 * i : 256;
      int32_t same = 0, differing = 0;
      for (int32_t dy = 0; dy < 99; ++dy)
        for (int32_t dx = 0; dx < 78; ++dx) {
          const uint8_t s = sheet->pixels[(101 + dy) * 320 + column + dx];
          // Leaves out the pixels that prove nothing: those past the edge, the transparent zeros,
          // those with the court's own colour, and columns 90 to 228, where the portrait may cover
          // the figure.
          if (x + dx >= 320 || s == 0 || s == back->pixels[(34 + dy) * 320 + x + dx] || (x + dx >= 90 && 34 + dy >= 0 && x + dx < 229))
            continue;
          ++differing;
          if (at(m->scene.audience, x + dx, 34 + dy) == s) ++same;
        }
      // A figure counts only when every pixel compared is its own. One without any pixel to
      // compare is not counted, so an empty comparison cannot pass as drawn.
      if (differing > 0 && same == differing) ++drawn;
    }
    EXPECT_EQ(drawn, c.attendants) << c.back << " rank " << c.rank;
  }
  nation(3, 3, 0, 0, false);
  EXPECT_EQ(m68_diplomacy_compose_picture(m, 3), 0) << "a font code of 5 gives no font";
  nation(3, 0, 6, 0, false);
  EXPECT_EQ(m68_diplomacy_compose_picture(m, 3), 0) << "government 6";
  // Nation 0 gets no court either. A result of 0 tells the caller that there is no picture to
  // show.
  EXPECT_EQ(m68_diplomacy_compose_picture(m, 0), 0);
}

TEST_P(DiplomacyTest, FacePartsByCellAndTheirSteps) {
  ASSERT_EQ(m68_diplomacy_compose_picture(m, 3), 1);
  const M68Picture* king = picture("king02.pix");
  ASSERT_NE(king, nullptr);
  struct Case {
    int32_t upper, lower, cell;
  };
  // The part number is not always the cell number: upper 8 is cell 10 and lower 11 is cell 15,
  // while 5 and 7 keep theirs. -1 means that half is not drawn.
  for (const Case& c : {Case{8, -1, 10}, Case{-1, 11, 15}, Case{5, -1, 5}, Case{-1, 7, 7}}) {
    // Cleared before each case, so pixels left by the one before cannot satisfy the check.
    m68_canvas_fill(&m->scene.audience, 0, 0, 320, 200, 0);
    m68_diplomacy_draw_frame_part(m, c.upper, c.lower);
    const bool upper = c.upper >= 0;
    // Cells are 60 by 50 with five to a row, and the lower half starts 20 rows further down. Cell
    // 10 as an upper part is read from (1, 101), cell 15 as a lower part from (1, 171). The face
    // at (100, 80) puts them at y = 78 and y = 98.
    const int32_t sx = c.cell % 5 * 60 + 1, sy = c.cell / 5 * 50 + (upper ? 1 : 21);
    const int32_t dy = upper ? 80 - 2 : 80 + 18;
    int32_t checked = 0;
    for (int32_t y = 0; y < (upper ? 20 : 29); y += 3)
      for (int32_t x = 0; x < 59; x += 4) {
        const uint8_t s = king->pixels[(sy + y) * 320 + sx + x];
        // Zero is transparent, so the canvas need not match there. The count after the loops makes
        // sure that some pixels were compared.
        if (s == 0) continue;
        EXPECT_EQ(at(m->scene.audience, 100 + x, dy + y), s) << "cell " << c.cell;
        ++checked;
      }
    EXPECT_GT(checked, 0);
  }
  // Both parts: the upper one tick after the step's start, the lower one tick later, the next
  // request 240 ms after the start.
  t().screen_open = t().pictures_ready = 1;
  ASSERT_EQ(m68_diplomacy_compose_picture(m, 3), 1);
  call(140, 1, 0, {3, 4});
  m68_diplomacy_animate(m, dip_clock);
  EXPECT_EQ(t().shown_upper, -1);
  // One tick is 20000 microseconds, so the upper half appears at 20 ms and the lower at 40 ms; the
  // time just before the second limit is checked too.
  m68_diplomacy_animate(m, dip_clock + 20000);
  EXPECT_EQ(t().shown_upper, 3);
  EXPECT_EQ(t().shown_lower, -1);
  m68_diplomacy_animate(m, dip_clock + 39999);
  EXPECT_EQ(t().shown_lower, -1);
  m68_diplomacy_animate(m, dip_clock + 40000);
  EXPECT_EQ(t().shown_lower, 4);
  const uint64_t start = dip_clock;
  dip_clock += 50000;
  // Two requests arrive 50 ms into the running step and merge into one that waits: the first
  // leaves 6 for the upper half, the second adds 9 for the lower. 0xFFFF is -1 as a word. The wait
  // counts from "start", not from the arrival of the requests.
  call(140, 1, 0, {6, 0xFFFF});
  call(140, 1, 0, {0xFFFF, 9});
  m68_diplomacy_animate(m, start + 239999);
  EXPECT_EQ(t().anim_pending, 1);
  m68_diplomacy_animate(m, start + 240000);
  EXPECT_EQ(t().anim_pending, 0) << "taken 240 ms after the step began";
  EXPECT_EQ(t().current_upper, 6) << "a part sent as -1 keeps the waiting one";
  EXPECT_EQ(t().current_lower, 9);
  call(140, 1, 0, {14, 0});
  EXPECT_EQ(t().pictures_ready, 0) << "a part outside -1 to 13 gives the audience up";
}

TEST_P(DiplomacyTest, TheRequestOverTheMapAndItsAnswer) {
  // The capture of the map is what the dialog is drawn over, so it has to come with these calls.
  // Hook 137 names the nation, and hook 229 from the request's site starts the dialog.
  call(137, 1, 0, {3}, map.get());
  call(229, 1, kDipRequestSite, {}, map.get());
  EXPECT_EQ(t().mode, 1);
  menu(0x12200130, "Talk?_Yes_No_Later");
  ASSERT_EQ(t().menu_ready, 1);
  // The words come from the edition's own strings and the nation's plural name, not from the
  // game's text. The game's text decides how many choices there are, so "Later" is added only for
  // three.
  EXPECT_EQ(menu_text(), "From the Romans:\nTalk?\n Yes\n No\n Later\n");
  // Items count from zero, so Escape takes "No".
  EXPECT_EQ(t().escape_item, 1);
  game.active = kDipLeader;
  poll_keys(0);
  M68Canvas* shown = m68_diplomacy_canvas(m);
  ASSERT_EQ(shown, &m->scene.output);
  key(40);
  EXPECT_EQ(t().highlighted, 1);
  ASSERT_NE(m68_diplomacy_canvas(m), nullptr);
  m68_expect_golden(m68_canvas_surface(&m->scene.output),
                    std::string("diplomacy_request_") + (atari() ? "atarist" : "amiga") + ".png");
  // Escape at once: the second choice's control, OK after the game takes it.
  key(27);
  EXPECT_EQ(t().pending_click, 1);
  ASSERT_EQ(poll(), 3);
  expect_click_at(501);
  // The choice has been clicked, but the game has not yet reported it, so there is no OK. Once
  // poll_keys shows selection 1, the next poll clicks control 101.
  EXPECT_EQ(poll(), 0);
  poll_keys(1);
  ASSERT_EQ(poll(), 3);
  expect_click_at(101);
  key(13);
  EXPECT_EQ(t().pending_click, -1) << "no second answer for one message";
  for (const char* text : {"Talk?_Yes", "Talk?_A_B_C_D"}) {
    // Ends the answered dialog and sets the mode by hand instead of replaying the request's calls.
    // The depth is set along with it, so that the menu which follows is taken as this dialog's.
    // The two texts have one choice and four.
    m68_diplomacy_end_step(m);
    t().mode = 1;
    t().mode_depth = t().dialog_depth;
    call(230, 2, 0);
    menu(0x12200130, text);
    EXPECT_EQ(t().menu_ready, 0) << text << ": the request needs two or three choices";
  }
}

// The screen's entries: init leaves the tracking at its start values, update asks for the frame's
// canvas once and the canvas entry hands that one on until the next update or a reset.
TEST_P(DiplomacyTest, TheScreensUpdateChoosesTheCanvasItsCanvasEntryHandsOn) {
  // A module that is only initialised, without the reset that SetUp adds, so these values must
  // come from init itself.
  auto* fresh = static_cast<M68DiplomacyModule*>(host_calloc(sizeof(M68DiplomacyModule)));
  ASSERT_EQ(m68_diplomacy_init(edition(), fresh, opened->source), 1);
  EXPECT_EQ(fresh->state.generation, 1);
  EXPECT_EQ(fresh->state.greeting, -1);
  EXPECT_EQ(fresh->state.pressed_item, -1);
  m68_diplomacy_release(fresh);
  host_free(fresh);

  EXPECT_EQ(m68_diplomacy_update(m, 0), 0);
  EXPECT_EQ(m68_diplomacy_shown(m), nullptr);
  call(137, 1, 0, {3}, map.get());
  call(229, 1, kDipRequestSite, {}, map.get());
  menu(0x12200130, "Talk?_Yes_No_Later");
  game.active = kDipLeader;
  poll_keys(0);
  // The dialog is ready to be drawn at this point, yet the canvas entry still hands on what the
  // last update chose, which was nothing.
  EXPECT_EQ(m68_diplomacy_shown(m), nullptr) << "only an update chooses";
  EXPECT_EQ(m68_diplomacy_update(m, 0), 1);
  EXPECT_EQ(m68_diplomacy_shown(m), &m->scene.output);
  m68_diplomacy_reset(m);
  EXPECT_EQ(m68_diplomacy_shown(m), nullptr);
}

TEST_P(DiplomacyTest, ARequestWithoutACaptureStartsNoDialog) {
  // The same calls as for a normal request but with a null capture. The nation is still noted,
  // which is why the later call for nation 5 is a nested one and leaves 3 in place.
  call(137, 1, 0, {3});
  call(229, 1, kDipRequestSite, {});
  EXPECT_EQ(t().mode, 0);
  call(137, 1, 0, {5}, map.get());
  EXPECT_EQ(t().request_nation, 3) << "a nested request does not restart";
}

TEST_P(DiplomacyTest, MessageTexts) {
  audience();
  ASSERT_EQ(t().screen_open, 1);
  ASSERT_EQ(t().leader_window, kDipLeader);
  // The greeting needs the game's random greeting of this request.
  message(kDipGreeting, "Hello");
  EXPECT_EQ(t().menu_ready, 0);
  call(141, 2, 0);
  // The result of the random call, read from ax when hook 188 returns to the greeting's address.
  // Without it the module cannot know which greeting the game picked, and the message above stays
  // without a menu.
  game.ax = 0;
  call(188, 2, 0x11602389);
  EXPECT_EQ(t().greeting, 0);
  message(kDipGreeting, "Hello");
  ASSERT_EQ(t().menu_ready, 1);
  EXPECT_EQ(menu_text(), "Hi\nDear Consul, Caesar\nWe Romans say\n");
  call(141, 2, 0);
  // A threat with only THREAT1: three choices, the third disabled.
  king_text("THREAT1", "Pay up");
  EXPECT_EQ(t().threat_flags, 1);
  message(kDipThreat, "Pay up_Pay_Refuse");
  ASSERT_EQ(t().menu_ready, 1);
  EXPECT_EQ(menu_text(), "Pay 100! \n Pay \n Refuse \n Wait \n");
  // The section has three choices but the game offered two. The third, item 2, has no game
  // control, so its bit, 1 << 2 = 4, is set and its line leads to no item.
  EXPECT_EQ(m->scene.menu.disabled_items, 4u);
  EXPECT_EQ(t().line_items[2], -1);
  // The flags are used up by one message, so a later threat needs its own key.
  EXPECT_EQ(t().threat_flags, 0);
  call(141, 2, 0);
  // The keyed section when the game shows the text LoadKingText left, else the game's own words.
  king_text("HELLO", "Hi there_Fine_Bad");
  message(kDipPlain, "Hi there_Fine_Bad");
  ASSERT_EQ(t().menu_ready, 1);
  // The space before each line break marks text from king.txt; the game's own words in the next
  // case have none. The results thus show which source was used.
  EXPECT_EQ(menu_text(), "Greeks meet Romans. \n Fine \n Bad \n");
  call(141, 2, 0);
  king_text("HELLO", "Hi there_Fine_Bad");
  // One comma more than the loaded text is enough to count as a different text, so the keyed
  // section is not used.
  message(kDipPlain, "Hi, there_Fine_Bad");
  ASSERT_EQ(t().menu_ready, 1);
  EXPECT_EQ(menu_text(), "Hi, there\n Fine\n Bad\n");
  call(141, 2, 0);
  // A key of 24 characters uses no section.
  king_text("HELLOHELLOHELLOHELLOHELL", "Hi there_Fine_Bad");
  EXPECT_EQ(t().king_key[0], '\0');
  message(kDipPlain, "Hi there_Fine_Bad");
  EXPECT_EQ(menu_text(), "Hi there\n Fine\n Bad\n");
  call(141, 2, 0);
  // A choice wider than 270 pixels, or seven lines, is not shown.
  message(kDipPlain, "Hi_" + std::string(60, 'W'));
  EXPECT_EQ(t().menu_ready, 0);
  call(141, 2, 0);
  message(kDipPlain, "a\rb\rc\rd\re\rf\rg");
  EXPECT_EQ(t().menu_ready, 0);
  call(141, 2, 0);
  // Six lines are the most that are shown; the case before has one more.
  message(kDipPlain, "a\rb\rc\rd\re\rf");
  EXPECT_EQ(t().menu_ready, 1);
  call(141, 2, 0);
  // Only the listed sites start a message.
  call(141, 1, 0x11600AF4);
  EXPECT_EQ(t().mode, 0);
}

TEST_P(DiplomacyTest, KingSectionsTokensAndBreaks) {
  const char subst[5][128] = {"Greeks", "Romans", "100", "R1", "R2"};
  struct Case {
    std::string file, key, text;  // text empty: refused
  };
  const std::string long_line = std::string(79, 'a') + " b  c d";  // the run of two spaces from column 82
  // A line end in the file counts as a space and the section closes with a line break, hence "y
  // \n". "^" also swallows the character after it, normally the line end: "ab^cd" loses its c.
  // Unknown "$" words stay as they are. The key must match the whole "*" line, and an empty
  // section is refused.
  const Case cases[] = {
      {"*K\n$US and $THEM^\nnext\n\n", "K", "Greeks and Romans \nnext \n"},
      {"*K\nab^cd\n", "K", "ab \nd \n"},
      {"*K\n$US$RPLC2$BUCK\n", "K", "GreeksR2$BUCK \n"},
      {"*K\n" + long_line + "\n", "K", std::string(79, 'a') + " b \nc d \n"},
      {"*KEY\nx\n", "K", ""},
      {"*K\n\nx\n", "K", ""},
      {"*J\nx\n*K\ny\n*L\nz\n", "K", "y \n"},
      // The 81st character since the last break is the first space that breaks; the 80th does not.
      {"*K\n" + std::string(80, 'a') + " b\n", "K", std::string(80, 'a') + "\nb \n"},
      {"*K\n" + std::string(79, 'a') + " b\n", "K", std::string(79, 'a') + " b\n"},
      // The count starts again after a "^" break.
      {"*K\nab^c" + std::string(79, 'd') + " e\n", "K", "ab \n" + std::string(79, 'd') + " e\n"},
  };
  for (const Case& c : cases) {
    char text[kM68TextBuffer];
    int32_t length = 0;
    const int32_t ok = m68_diplomacy_king_section_of(reinterpret_cast<const uint8_t*>(c.file.data()),
                                                     static_cast<uint32_t>(c.file.size()), c.key.c_str(), 0, subst,
                                                     text, &length);
    EXPECT_EQ(ok, c.text.empty() ? 0 : 1) << c.file;
    // Compared by the returned length, and only on success.
    if (ok != 0) EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.text) << c.file;
  }
}

TEST_P(DiplomacyTest, AnsweringAMessage) {
  audience();
  message(kDipPlain, "Choose_Alpha_Beta_Apple");
  ASSERT_EQ(t().keys_ready, 1);
  ASSERT_NE(m68_diplomacy_canvas(m), nullptr);
  // The letter search after the highlight, never from the top.
  t().highlighted = 1;
  key('A');
  EXPECT_EQ(t().highlighted, 2);
  key('A');
  EXPECT_EQ(t().highlighted, 2);
  t().highlighted = 0;
  key('A');
  EXPECT_EQ(t().highlighted, 2) << "the highlighted item itself is passed over";
  // A left release schedules 400 ms later; the right button at once.
  const M68MenuList& l = m->scene.menu;
  const int16_t x = static_cast<int16_t>(l.x + 10), y = static_cast<int16_t>(l.y + 4 + 8 * 1 + 2);
  in(ev(kInputLeftDown, 0, x, y));
  InputEvent up = ev(kInputLeftUp, 0, x, y);
  in(up);
  EXPECT_EQ(t().pending_click, 0);
  EXPECT_EQ(t().not_before, dip_clock + 400000);
  // Without this the pending click of the left button would still be there when the right button
  // is tried.
  m68_diplomacy_cancel_click(m);
  in(ev(kInputRightDown, 0, x, y));
  EXPECT_EQ(t().pending_click, 0) << "the escape item";
  EXPECT_EQ(t().not_before, dip_clock);
  // The release after the scene left is still the scene's.
  dip_scene = 5;
  up = ev(kInputRightUp);
  EXPECT_EQ(m68_diplomacy_wants_input(m, &up), 1);
  in(up);
  EXPECT_EQ(m68_diplomacy_wants_input(m, &up), 0);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().pending_click, -1) << "the scene is not shown";
  dip_scene = 15;
  // The OK only once the poll shows the choice; dropped at 5 s.
  key(13);
  dip_clock += 400000;
  ASSERT_EQ(poll(), 3);
  expect_click_at(500);
  // The click was on item 0, so selection 1 does not confirm it and no OK is sent.
  poll_keys(1);
  EXPECT_EQ(poll(), 0);
  // 400000 and 4600000 add up to 5 s since the Enter key. The answer is then given up, so a
  // selection that comes later cannot set off a stray OK.
  dip_clock += 4600000;
  poll_keys(2);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().pending_click, -1);
  // A disabled game control disables its item at the next poll, and is redrawn.
  const int32_t before = t().generation;
  control(501, 0);
  poll_keys(0);
  // Control 501 is item 1, so the bit is 1 << 1 = 2. The higher generation is what marks the
  // picture as changed.
  EXPECT_EQ(m->scene.menu.disabled_items, 2u);
  EXPECT_GT(t().generation, before);
}

TEST_P(DiplomacyTest, AMessageWithoutChoicesIsConfirmedAtOnce) {
  audience();
  // The keys are Shift, Ctrl, Alt, Caps Lock and Num Lock. They are held before the message comes
  // up, then released and pressed again during it, so neither a release nor a new press may count
  // as an answer.
  for (uint16_t vk : {16, 17, 18, 20, 144}) in(ev(kInputKeyDown, vk));
  message(kDipPlain, "We are pleased.");
  for (uint16_t vk : {16, 17, 18, 20, 144}) {
    in(ev(kInputKeyUp, vk));
    in(ev(kInputKeyDown, vk));
  }
  EXPECT_EQ(t().pending_click, -1) << "the modifiers confirm nothing";
  in(ev(kInputLeftDown, 0, 5, 5));
  EXPECT_EQ(t().pending_click, 0);
  ASSERT_EQ(poll(), 3);
  // With no choices there is nothing to select first, so the only click goes straight to OK.
  expect_click_at(101);
}

TEST_P(DiplomacyTest, TheAnswerFadeOnlyWhereTheAnswerEndsTheAudience) {
  audience();
  message(kDipPlain, "Well_Yes_No");
  key(27);
  ASSERT_EQ(poll(), 3);
  poll_keys(0);
  ASSERT_EQ(poll(), 3) << "no fade after an ordinary message";
  EXPECT_EQ(t().fade, 0);
  // The menu and the message are both closed before the next message, so the second part starts
  // without a pending answer.
  call(230, 2, 0);
  call(141, 2, 0);
  message(kDipFading, "Accept?_Yes_No");
  ASSERT_NE(m68_diplomacy_canvas(m), nullptr);
  key(27);
  ASSERT_EQ(poll(), 3);
  poll_keys(0);
  if (atari()) {
    ASSERT_EQ(poll(), 3) << "the Atari ST shows no fade: OK at once";
    EXPECT_EQ(t().fade, kM68DiplomacyFadedOut);
    return;
  }
  // On the Amiga the OK is held back while the fade runs, since it would end the audience in the
  // game before the picture is dark. 600 ms later the fade is over and the same poll sends it.
  EXPECT_EQ(poll(), 0) << "the fade runs first";
  EXPECT_EQ(t().fade, kM68DiplomacyFadeAnswer);
  EXPECT_EQ(m68_diplomacy_canvas(m), &m->scene.fade_copy);
  dip_clock += 600000;
  ASSERT_EQ(poll(), 3);
  expect_click_at(101);
  EXPECT_EQ(t().fade, kM68DiplomacyFadedOut);
  EXPECT_EQ(t().answered_faded, 1);
  EXPECT_EQ(m68_diplomacy_canvas(m), &m->scene.fade_copy) << "the dark copy stays";
  // Looks at the first component of each of the 32 palette entries, three bytes apart.
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(m->scene.fade_copy.palette[3 * i], 0);
  call(136, 1, 0);
  EXPECT_EQ(t().fade, 0) << "no closing fade after an answer fade";
}

TEST_P(DiplomacyTest, GoldenOfAnAudienceWithAMessageAndItsHighlight) {
  audience();
  king_text("HELLO", "Hi there_Fine_Bad");
  message(kDipPlain, "Hi there_Fine_Bad");
  ASSERT_EQ(t().menu_ready, 1);
  // Moves the highlight off the first choice, so the picture also covers a highlight that has
  // moved. The text comes from the HELLO section of king.txt.
  key(40);
  M68Canvas* shown = m68_diplomacy_canvas(m);
  ASSERT_EQ(shown, &m->scene.output);
  m68_expect_golden(m68_canvas_surface(shown),
                    std::string("diplomacy_audience_") + (atari() ? "atarist" : "amiga") + ".png");
}

// The editions have separate golden pictures, so a change to the drawing has to be checked against
// both.
INSTANTIATE_TEST_SUITE_P(Editions, DiplomacyTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
