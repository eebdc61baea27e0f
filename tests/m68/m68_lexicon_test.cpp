// The Qorlexicon scene in both editions over a fake game: the edition's tables and strings, the
// entry pictures and their cells, the blurb texts and their wrap, the index driven to a choice in
// the game's list box, the three entry flows with their Returns, the fades, and the pages' goldens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_lexicon.h"
#include "m68/scenes/m68_spaceship.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"

namespace {

// Handles of the fake game's windows: the index dialog, its list box and two buttons, and the
// separate dialog of an entry. SetUp registers them with the control numbers 103, 101 and 102.
constexpr uint16_t kLexDialog = 0x300, kLexList = 0x310, kLexOpen = 0x311, kLexClose = 0x312, kLexEntry = 0x320;
int32_t lexicon_kind = 2, lexicon_scene = 11;
uint64_t lexicon_clock = 0;
std::vector<std::string> lexicon_items;
int32_t lexicon_selection = 0;

int32_t lexicon_active_kind() { return lexicon_kind; }
uint64_t lexicon_now(const M68Edition*) { return lexicon_clock; }
int32_t lexicon_shown_scene(const M68Edition*) { return lexicon_scene; }
// Answers for the lexicon's list box alone; another window gets -1, so a read of the wrong handle
// shows up as a failure and not as an empty list.
int32_t lexicon_count(uint16_t list) { return list == kLexList ? static_cast<int32_t>(lexicon_items.size()) : -1; }
int32_t lexicon_selected(uint16_t list) { return list == kLexList ? lexicon_selection : -1; }
int32_t lexicon_text(uint16_t list, int32_t item, char* buffer, int32_t size) {
  // Emptied first, so that a refused read leaves an empty string and not the caller's old bytes.
  buffer[0] = 0;
  if (list != kLexList || item < 0 || item >= static_cast<int32_t>(lexicon_items.size())) return -1;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", lexicon_items[static_cast<size_t>(item)].c_str());
  // The length is measured in the buffer after the copy, so a text cut to size reports what was
  // stored and not its full length.
  return static_cast<int32_t>(std::strlen(buffer));
}

// The number before each text is the category counted from 0, one less than the kind passed to
// show_entry: 0 advances, 2 units, 3 terrain. A text runs from its key line to the next key, so
// *ADV04 ends advance 3. The key of terrain 1 is in lower case to show that case does not matter.
const std::vector<M68LexiconBlurb>& lexicon_blurbs() {
  static const std::vector<M68LexiconBlurb> b = {
      {0, "*ADV03\nThe third advance, told at some length so that its text wraps over more than one line of "
          "the page.^\nA new line.\n*ADV04\n"},
      {2, "*UNIT02\nA unit that marches.\n"},
      {3, "*ter01\nDry.\n"},
  };
  return b;
}

// Plays the game's side of the lexicon: call() and message() report what the game does, in()
// passes the player's input, poll() collects the input meant for the game, and out holds the
// events of the last two. The tests check the tracker's fields and these events against each
// other.
class LexiconTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68LexiconModule* lex = nullptr;
  // Both copies are taken when the fixture is constructed, before SetUp replaces the tables;
  // TearDown puts them back so that later tests find the originals.
  const M68ScreenHost saved_screen_host = m68_screen_host;
  const DosRoutines saved_dos = dos_routines;
  InputEvent out[16] = {};

  void SetUp() override {
    lexicon_kind = atari() ? 3 : 2;
    lexicon_scene = 11;
    lexicon_clock = 1000000;
    lexicon_items.clear();
    lexicon_selection = 0;
    m68_screen_host = M68ScreenHost{lexicon_active_kind, lexicon_now, lexicon_shown_scene};
    // The game's list box, over the fake game's reads (which it puts back when it goes).
    m68_game_reads.listbox_count = lexicon_count;
    m68_game_reads.listbox_selection = lexicon_selected;
    m68_game_reads.listbox_text = lexicon_text;
    // The module gets entry names, among other things, through dos_routines, so these must be
    // installed before m68_lexicon_init runs.
    dos_install_lexo_routines();
    opened = std::make_unique<M68OpenedSource>(GetParam(), m68_lexicon_edition(atari(), lexicon_blurbs()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);  // as the presentation's init does
    // Zeroed memory from the host's allocator, because TearDown hands the block back with
    // host_free.
    lex = static_cast<M68LexiconModule*>(host_calloc(sizeof(M68LexiconModule)));
    ASSERT_EQ(m68_lexicon_init(edition(), lex, opened->source), 1);
    game.words[gg::g_humanPlayer.base()] = 2;
    // With this option word an entry opens on its text page; the test of an entry without text
    // sets the word to 0.
    game.words[gg::g_gameOptions.base()] = 0x40;
    // The table has a row of 72 bytes for each player. This clears the row of player 2, the human
    // player set above, so advance a is at 72 * 2 + a.
    for (uint32_t a = 0; a < 72; ++a) game.bytes[gg::g_advanceSource.base() + 72 * 2 + a] = 0;
    game.window(kLexDialog, "DIALOG");
    game.window(kLexList, "LISTBOX", kLexDialog, 103);
    game.window(kLexOpen, "BUTTON", kLexDialog, 101);
    game.window(kLexClose, "BUTTON", kLexDialog, 102);
    game.window(kLexEntry, "DIALOG");
    // The expected clicks follow from these rectangles: the list box is clicked at 102, 41, just
    // inside its corner, and the buttons at their centres, 330, 50 for Open and 330, 80 for Close.
    game.windows[kLexList].client_rect = W16Rect{100, 40, 300, 200};
    game.regions[kLexList] = W16Rect{100, 40, 300, 200};
    game.regions[kLexOpen] = W16Rect{310, 40, 350, 60};
    game.regions[kLexClose] = W16Rect{310, 70, 350, 90};
    game.active = kLexDialog;
  }
  void TearDown() override {
    // Releasing frees what the module holds and host_free then frees the module itself. The source
    // is still open here, because the fixture's members are destroyed after TearDown.
    m68_lexicon_release(lex);
    host_free(lex);
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_screen_host = saved_screen_host;
    dos_routines = saved_dos;
  }
  M68LexiconTracker& t() { return lex->track; }
  // Reports one call of the game to the module. Phase 1 is the start of the call and phase 2 its
  // end; ret tells apart the places that call the same hook, as with the two modal loops. Old
  // arguments are cleared first so that a missing one cannot be taken from the call before.
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, M68Canvas* canvas = nullptr) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret;
    m68_lexicon_on_call(lex, &e, canvas);
  }
  void message(const WindowEvent& e) { m68_lexicon_on_message(lex, &e); }
  // The game opens section n and shows its list box.
  void open_section(uint16_t n) {
    // The scene becomes active only after all three steps in this order: the section call, the
    // dialog's creation and the list box being shown.
    call(40, 1, 0, {n});
    message(m68_dialog_created(kLexDialog, 130));
    message(m68_window_event(kWinEvShown, kLexList));
  }
  // The game's list of the entries of the index's first page, in the game's own order.
  void game_list(const std::vector<std::pair<int32_t, std::string>>& names) {
    game.words[gg::g_lexoSectionIds.base()] = 1;
    for (uint32_t i = 1; i < 5; ++i) game.words[gg::g_lexoSectionIds.base() + 2 * i] = static_cast<uint16_t>(i + 1);
    const uint16_t ends[5] = {72, 117, 145, 169, 190};
    for (uint32_t i = 0; i < 5; ++i) game.words[gg::g_lexoSectionEnds.base() + 2 * i] = ends[i];
    game.words[gg::g_lexoEntryCount.base()] = 190;
    const FarPtr array = 0x14300000, strings = 0x14400000;
    put_far(gg::g_lexoItemsCopy.base(), array);
    for (const auto& [position, name] : names) {
      const FarPtr at = strings + 32u * static_cast<uint32_t>(position);
      // An array of four-byte far pointers leads to strings 32 bytes apart: position 5 has its
      // pointer at 0x14300014 and its name at 0x144000A0.
      put_far(array + 4u * static_cast<uint32_t>(position), at);
      game.string(at, name);
    }
  }
  // Stores the low byte first, as the game's memory has it: 0x14300000 becomes 00, 00, 30, 14.
  void put_far(FarPtr at, FarPtr value) {
    for (uint32_t i = 0; i < 4; ++i) game.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // ShowLexoEntry of kind 1-5 and number, its window at a far pointer.
  void show_entry(uint16_t kind, uint16_t number) {
    // The first two arguments of the call below are the offset 0x0010 and the segment 0x1450 of
    // this word, which holds the entry window's handle.
    game.words[0x14500010] = kLexEntry;
    game.active = kLexEntry;
    call(41, 1, 0, {0x0010, 0x1450, 0, 0, kind, number});
  }
  // Reports a modal loop of the game. An entry passes through two of them, told apart by return
  // address: 0x1068125C for the first and 0x10681B6F for the second.
  void modal(uint32_t ret, uint8_t phase = 1) { call(46, phase, ret); }
  InputEvent key(uint16_t kind, uint16_t vk, uint16_t character = 0) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.character = character, e.target = atari() ? 6 : 5;
    return e;
  }
  InputEvent press(uint16_t kind, int32_t x, int32_t y) const {
    InputEvent e{};
    e.kind = kind, e.x = static_cast<int16_t>(x), e.y = static_cast<int16_t>(y), e.target = atari() ? 6 : 5;
    return e;
  }
  int32_t in(const InputEvent& e) { return m68_lexicon_input(lex, &e, out, 16); }
  int32_t in_room(const InputEvent& e, int32_t room) { return m68_lexicon_input(lex, &e, out, room); }
  int32_t wants(const InputEvent& e) const { return m68_lexicon_wants_input(lex, &e); }
  // Returns the count of the press alone. Tests read out after the release as well, so the release
  // must not write over the events of the press.
  int32_t tap(uint16_t vk) {
    const int32_t n = in(key(kInputKeyDown, vk));
    in(key(kInputKeyUp, vk));
    return n;
  }
  // A room smaller than the 16 places of out lets a test show that a group of events is held back
  // whole when it does not fit.
  int32_t poll(int32_t room = 16) { return m68_lexicon_poll_input(lex, out, room); }
  // A Return is a press and its release. The press carries the character 13 with the high bit set,
  // 0x800D, and the release carries none.
  void expect_return() {
    EXPECT_EQ(out[0].kind, kInputKeyDown);
    EXPECT_EQ(out[0].vk, 13);
    EXPECT_EQ(out[0].scan, 28);
    EXPECT_EQ(out[0].character, 0x800D);
    EXPECT_EQ(out[1].kind, kInputKeyUp);
    EXPECT_EQ(out[1].vk, 13);
    EXPECT_EQ(out[1].character, 0);
  }
  // The pointer is moved before the button goes down. The position is checked on the press, the
  // event that decides which control is hit.
  void expect_click(int32_t x, int32_t y) {
    EXPECT_EQ(out[0].kind, kInputMouseMove);
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[2].kind, kInputLeftUp);
    EXPECT_EQ(out[1].x, x);
    EXPECT_EQ(out[1].y, y);
  }
  // Frames until the running fades are over (at most two seconds).
  void run_fades() {
    // A running close is waited for first; without one the loop waits for the backdrop's fade. The
    // limit of 100 frames of 20 milliseconds keeps a fade that never ends from hanging the test,
    // and the checks after it then fail.
    for (int32_t i = 0; i < 100 && (t().close_mode != 0 ? t().close_done == 0 : t().backdrop_fade == 1); ++i) {
      lexicon_clock += 20000;
      m68_lexicon_update(lex, lexicon_clock);
    }
  }
  const M68Font* font(int32_t n) const { return m68_source_font(lex->state.source, n); }
};

// Pairs are counted afresh in each record from its start offset. Two records of three bytes turn 1
// 2 3 4 5 6 into 2 1 3 5 4 6: bytes 3 and 4 are not swapped, since they belong to different
// records. Bytes before the start offset stay as they are.
TEST(M68LexiconSourceTest, TheWordSwapKeepsAnOddTrailingByte) {
  struct Case {
    int32_t records, size, start;
    std::vector<uint8_t> in, out;
  };
  const Case cases[] = {
      {1, 5, 0, {1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
      {2, 3, 0, {1, 2, 3, 4, 5, 6}, {2, 1, 3, 5, 4, 6}},
      {1, 6, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 4, 3, 6, 5}},
      {1, 6, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 5, 4, 6}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.in;
    m68_lexicon_swap_words(bytes.data(), c.records, c.size, c.start);
    EXPECT_EQ(bytes, c.out) << c.size << " " << c.start;
  }
}

TEST(M68LexiconSourceTest, AMissingStringOrAConceptPastTheBlockFailsTheInit) {
  const DosRoutines saved = dos_routines;
  dos_install_lexo_routines();
  // The module is released before opened goes out of scope, so it never outlives its source.
  // Release must also cope with a module whose init has failed.
  auto init_of = [](M68AmigaEdition& e) {
    M68OpenedSource opened(kM68EditionAmiga, e.all());
    M68LexiconModule* m = static_cast<M68LexiconModule*>(host_calloc(sizeof(M68LexiconModule)));
    const int32_t r = m68_lexicon_init(nullptr, m, opened.source);
    m68_lexicon_release(m);
    host_free(m);
    return r;
  };
  M68AmigaEdition whole;
  m68_put_lexicon(whole);
  // Marks three tables in block 113 with known bytes: improvements from 2358, units from 3752 and
  // terrain rules from 456. After loading, each pair must come out swapped, so 7, 8 at unit byte
  // 16 reads 8 there.
  whole.put(113, 2358 + 24, AmigaBytes{1, 2, 3, 4, 5, 6});
  whole.put(113, 3752 + 16, AmigaBytes{7, 8});
  whole.put(113, 456, AmigaBytes{9, 10});
  {
    M68OpenedSource opened(kM68EditionAmiga, whole.all());
    M68LexiconState s{};
    ASSERT_EQ(m68_lexicon_load_source(&s, opened.source), 1);
    EXPECT_EQ(std::vector<uint8_t>(s.improvements + 24, s.improvements + 30), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5}));
    EXPECT_EQ(s.units[16], 8);
    EXPECT_EQ(s.terrain_rules[0], 10);
    EXPECT_STREQ(s.texts.concepts[20], "Con20");
    EXPECT_STREQ(s.texts.texts[12], "S33");
    EXPECT_STREQ(s.texts.texts[5], "zzz");
    char name[32];
    EXPECT_EQ(dos_routines.lexo_entry_name(&s.texts, 1, 45, name, 32), 1);
    EXPECT_STREQ(name, "Imp45");
  }
  EXPECT_EQ(init_of(whole), 1);
  M68AmigaEdition past = whole;
  // Overwrites the eighth four-byte pointer of the concept table with 0x7FFF, high byte first.
  // That offset lies past the end of the block, and the init must refuse it and not read there.
  past.put(69, 200 + 4 * 7, AmigaBytes{0, 0, 0x7F, 0xFF});
  EXPECT_EQ(init_of(past), 0) << "a concept beyond block 69";
  uint32_t size69 = 0;
  {
    M68OpenedSource opened(kM68EditionAmiga, whole.all());
    ASSERT_NE(m68_source_program_block(opened.source, 69, &size69), nullptr);
    // The overwrite below starts at byte 1222 and runs to the block's end, so the block must reach
    // beyond that for the case to mean anything.
    ASSERT_GT(size69, 1224u);
  }
  M68AmigaEdition unended = whole;
  // Fills the rest of the block with letters, leaving no zero byte to end the last string. The
  // init has to notice the block's end by itself.
  unended.put(69, 1222, AmigaBytes(size69 - 1222, 'x'));
  EXPECT_EQ(init_of(unended), 0) << "interface string 92 without its end";
  dos_routines = saved;
}

// A picture starts one pixel inside its cell and stops short of the last column and row. Cell 222
// gives x 223 and a width of 319 - 223 = 96; source y 139 leaves 199 - 139 = 60 rows. In the last
// case 110 columns exceed twice the centre, 80, so 15 go from each side and x becomes 1 + 15 = 16.
TEST(M68LexiconSourceTest, ThePictureCellsAreCutAtTheScreenTheCentreAndTheBottom) {
  struct Case {
    int32_t cell_x, step, source_y, centre, width, height;
    int32_t sx, w, h;
  };
  const Case cases[] = {
      {222, 111, 1, 62, 110, 68, 223, 96, 68},     // advances: the third column cut at x 320
      {111, 111, 139, 62, 110, 68, 112, 110, 60},  // and the third row at y 200
      {160, 159, 122, 88, 158, 61, 161, 158, 61},  // units: nothing cut
      {214, 107, 92, 76, 106, 77, 215, 104, 77},   // terrain: the third column
      {0, 111, 1, 40, 110, 68, 16, 80, 68},        // wider than twice the centre
  };
  for (const Case& c : cases) {
    int32_t sx = 0, w = c.width, h = c.height;
    m68_lexicon_fit_cell(c.cell_x, c.step, c.source_y, c.centre, &sx, &w, &h);
    EXPECT_EQ(sx, c.sx) << c.cell_x;
    EXPECT_EQ(w, c.w) << c.cell_x;
    EXPECT_EQ(h, c.h) << c.cell_x;
  }
}

TEST(M68LexiconSourceTest, TheBlurbFilesKeysAndLines) {
  const DosRoutines saved = dos_routines;
  dos_install_lexo_routines();
  // Puts 512 filler bytes before the body, because the search passes over that much of a file
  // before it looks for keys. The result is 1 for a text found, 0 for none and -1 for a refused
  // file or text.
  auto find = [](const std::string& body, const char* key, std::string* text) {
    std::string file(512, '-');
    file += body;
    static char out[kM68LexiconBlurbBytes];
    const int32_t r =
        m68_lexicon_find_blurb_in(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), key, out);
    *text = out;
    return r;
  };
  std::string text;
  EXPECT_EQ(find("", "*A", &text), 0) << "512 bytes: nothing";
  static char out[kM68LexiconBlurbBytes];
  const std::string short_file(511, '-');
  // One byte short of the leading 512 is an error, whereas exactly 512 bytes is merely a file
  // without keys.
  EXPECT_EQ(m68_lexicon_find_blurb_in(reinterpret_cast<const uint8_t*>(short_file.data()), 511, "*A", out), -1);
  EXPECT_EQ(find("*adv05\r\nOne.\r\n\r\nTwo.\r\n*ADV06\r\nThree.\r\n", "*ADV05", &text), 1);
  // Each line, even an empty one, is followed by one blank, so the empty line between the two
  // gives two blanks in a row and the text ends in one.
  EXPECT_EQ(text, "One.  Two. ") << "carriage returns dropped, the empty line a blank";
  EXPECT_EQ(find("*ADV05  \nOne.\n", "*ADV05", &text), 0) << "trailing blanks";
  EXPECT_EQ(text, "");
  // Two keys in a row share the text after them; a key line ends the text only once some text has
  // been read.
  EXPECT_EQ(find("*ADV05\n*ALSO\nOne.\n*END\nTwo.\n", "*ADV05", &text), 1);
  EXPECT_EQ(text, "One. ") << "a key line before the text is passed over";
  EXPECT_EQ(find("*ADV05\nOne.", "*ADV05", &text), 1);
  EXPECT_EQ(text, "One. ") << "a last line without its line feed";
  // The joining blank counts too: 4095 letters and a blank are 4096 characters and are refused,
  // while 4094 letters and a blank pass.
  EXPECT_EQ(find("*ADV05\n" + std::string(4095, 'x') + "\n", "*ADV05", &text), -1) << "4096 bytes of text";
  EXPECT_EQ(find("*ADV05\n" + std::string(4094, 'x') + "\n", "*ADV05", &text), 1);
  dos_routines = saved;
}

// Each case draws the text through the wrap on one canvas and the expected lines by hand on
// another, then compares the whole screens, so stray pixels fail as well as missing ones. The
// width is given in units of 8 pixels: 2 allows 16 pixels and 37 allows 296.
TEST_P(LexiconTest, TheWrapBreaksAtBlanksCaretsAndWordsTooWide) {
  const M68Font* f = font(7);
  const int32_t lh = f->y_size;
  M68TestCanvas got(edition(), 320, 200), want(edition(), 320, 200);
  auto draw_lines = [&](const std::vector<std::string>& lines, int32_t x, int32_t y) {
    m68_canvas_fill(want.get(), 0, 0, 320, 200, 15);
    for (const std::string& l : lines) {
      m68_canvas_draw_text(want.get(), f, static_cast<int16_t>(x), static_cast<int16_t>(y), l.data(),
                           static_cast<int32_t>(l.size()), 1, 0, 0);
      y += lh;
    }
  };
  auto wrap = [&](const char* text, int32_t width, int32_t y) {
    m68_canvas_fill(got.get(), 0, 0, 320, 200, 15);
    return m68_lexicon_draw_wrapped(got.get(), f, text, width, 12, y, 1);
  };
  auto same = [&] { return std::memcmp(got->pixels, want->pixels, 320 * 200) == 0; };
  // The result is the y after the last line, so an empty text returns its start unchanged and two
  // lines return 76 plus twice the line height.
  EXPECT_EQ(wrap("", 37, 76), 76);
  EXPECT_EQ(wrap("one^ two ", 37, 76), 76 + 2 * lh);
  draw_lines({"one", "two "}, 12, 76);
  EXPECT_TRUE(same()) << "the caret ends the line and the joining blank goes";
  // A word wider than the line: broken before the first character that does not fit.
  const std::string word = "MMMMMMMMMMMM";
  int32_t fit = 0;
  while (m68_text_width(edition(), f, word.data(), fit + 1) <= 16) ++fit;
  // The case needs a font in which at least one letter fits into 16 pixels but not the whole word;
  // otherwise there would be no break to test.
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, 12);
  wrap(word.c_str(), 2, 76);
  std::vector<std::string> pieces;
  for (size_t at = 0; at < word.size(); at += static_cast<size_t>(fit)) pieces.push_back(word.substr(at, fit));
  draw_lines(pieces, 12, 76);
  EXPECT_TRUE(same());
  // Eight letters of one width fill a line of that many units exactly.
  const int32_t m_width = m68_text_width(edition(), f, "M", 1);
  // Width m_width means 8 * m_width pixels, exactly the width of eight letters M, so a comparison
  // that broke at equality would push the last letter down.
  wrap("MMMMMMMM", m_width, 76);
  draw_lines({"MMMMMMMM"}, 12, 76);
  EXPECT_TRUE(same()) << "a line exactly as wide as its room";
  // Words go whole onto the next line.
  wrap("MM MM", 2, 76);
  draw_lines({"MM", "MM"}, 12, 76);
  // Should the font be so narrow that part of the second word fits the first line, this case would
  // not show whether words stay whole, so it is left unchecked then.
  if (m68_text_width(edition(), f, "MM M", 4) > 16) EXPECT_TRUE(same());
  // Down to y 192 only.
  EXPECT_EQ(wrap("one^ two^ three", 37, 192 - lh), 192 + lh);
  draw_lines({"one", "two"}, 12, 192 - lh);
  EXPECT_TRUE(same()) << "the third line is not drawn";
}

// The dot takes the place of the last character that fits. In "Ad v" that character follows a
// blank, so it stays and no dot is drawn. With room for one letter the dot is all that remains of
// "AB".
TEST_P(LexiconTest, ANameWiderThanItsColumnEndsInADotUnlessABlankStandsBefore) {
  const M68Font* f = font(1);
  M68TestCanvas got(edition(), 320, 200), want(edition(), 320, 200);
  struct Case {
    const char* text;
    const char* room;  // the width allowed is this text's
    const char* shown;
    int32_t centred;
  };
  const Case cases[] = {
      {"Advance", "Adv.", "Adv.", 0},  {"Ad vance", "Ad v", "Ad v", 0}, {"Advance", "Advance", "Advance", 0},
      {"Advance", "Adv.", "Adv.", 1},  {"AB", "A", ".", 0},
  };
  for (const Case& c : cases) {
    m68_canvas_fill(got.get(), 0, 0, 320, 200, 15);
    m68_canvas_fill(want.get(), 0, 0, 320, 200, 15);
    const int32_t room = m68_text_width(edition(), f, c.room, static_cast<int32_t>(std::strlen(c.room)));
    m68_lexicon_draw_name(got.get(), f, c.text, 100, 50, 0, c.centred, room);
    const int32_t n = static_cast<int32_t>(std::strlen(c.shown));
    // Centring uses the width of the shortened text, not that of the full name.
    const int32_t x = c.centred != 0 ? 100 - m68_text_width(edition(), f, c.shown, n) / 2 : 100;
    m68_canvas_draw_text(want.get(), f, static_cast<int16_t>(x), 50, c.shown, n, 0, 0, 0);
    EXPECT_EQ(std::memcmp(got->pixels, want->pixels, 320 * 200), 0) << c.text << " in " << c.room;
  }
}

TEST_P(LexiconTest, ImprovementsWithoutPicturesAndTheirCaptions) {
  M68Canvas* c = &lex->state.shown;
  // Starts at -1 so that the first page drawn must write the 0 itself.
  int32_t found = -1;
  for (int32_t n : {1, 22, 24, 25, 45}) {
    ASSERT_EQ(m68_lexicon_draw_page(c, &lex->state, 1, n, 0, 1, 1, &found), 1) << n;
    EXPECT_EQ(found, 0);
    M68TestCanvas want(edition(), 320, 200);
    m68_canvas_fill(want.get(), 0, 0, 320, 200, 31);
    bool plain = true;
    // Looks at 49 by 49 pixels inside the picture's place. They are compared with a filled canvas
    // and not with the number 31, so whatever the fill stores for that colour is what is expected.
    for (int32_t y = 17; y < 66; ++y)
      for (int32_t x = 37; x < 86; ++x) plain = plain && c->pixels[320 * y + x] == want.at(0, 0);
    EXPECT_TRUE(plain) << "improvement " << n << " has no picture";
    // The caption: string 32 centred at 204 up to 24, string 33 centred at 160 from 25.
    const std::string caption = n < 25 ? "S32" : "S33";
    const int32_t centre = n < 25 ? 204 : 160;
    const int32_t w = m68_text_width(edition(), font(7), caption.data(), 3);
    m68_canvas_draw_text(want.get(), font(7), static_cast<int16_t>(centre - w / 2), 36, caption.data(), 3, 27, 0, 0);
    // The caption's rows are compared across x 8 to 311, wide enough to show a caption centred at
    // the wrong one of the two places.
    for (int32_t y = 36; y < 36 + font(7)->y_size; ++y)
      for (int32_t x = 8; x < 312; ++x) ASSERT_EQ(c->pixels[320 * y + x], want.at(x, y)) << n << " " << x << "," << y;
  }
  EXPECT_EQ(m68_lexicon_draw_page(c, &lex->state, 1, 3, 0, 1, 1, &found), 1) << "a city picture";
}

// Slots are numbered from 0, so the first number without one equals the count: 72 advances, 28
// units and 12 terrains. A missing slot fails the whole page, but only where the page draws a
// picture; terrain 12 passes when asked for without one.
TEST_P(LexiconTest, AnEntryInNoPictureSlotFailsItsPage) {
  M68Canvas* c = &lex->state.shown;
  for (int32_t category : {0, 2, 3}) {
    EXPECT_EQ(m68_lexicon_draw_picture(c, &lex->state, category, 5), 1) << category;
    const int32_t beyond = category == 0 ? 72 : category == 2 ? 28 : 12;
    EXPECT_EQ(m68_lexicon_draw_picture(c, &lex->state, category, beyond), 0) << category;
  }
  int32_t found = 0;
  EXPECT_EQ(m68_lexicon_draw_page(c, &lex->state, 3, 12, 0, 0, 1, &found), 0) << "a special resource in no slot";
  EXPECT_EQ(m68_lexicon_draw_page(c, &lex->state, 3, 12, 1, 0, 1, &found), 1) << "no picture from production";
  EXPECT_EQ(m68_lexicon_draw_page(c, &lex->state, 4, 21, 0, 0, 1, &found), 0) << "no such concept";
}

// A page holds 78 names in three columns of 26, with rows 7 pixels apart from y 16: name 26 starts
// the second column at x 110 and name 27 stands at y 23. The 173 names fill two pages and leave 17
// on the third, after which paging starts again at the first.
TEST_P(LexiconTest, SectionZeroListsAllFiveCategoriesAndPagesRound) {
  open_section(0);
  // The tracker keeps the game's section number less one, so section 0, which lists everything,
  // becomes -1.
  EXPECT_EQ(t().section, -1);
  EXPECT_EQ(t().index_mode, 1);
  const DosLexoIndex& page = lex->state.index_page;
  EXPECT_EQ(page.count, 78);
  EXPECT_EQ(page.column_width, 100);
  EXPECT_STREQ(page.name[0], "Adv00");
  EXPECT_STREQ(page.name[66], "Adv66");
  // The 67 advances leave room for 11 concepts on the first page, which is why the next one begins
  // with Con11.
  EXPECT_STREQ(page.name[67], "Con00");
  EXPECT_EQ(page.x[26], 110);
  EXPECT_EQ(page.y[27], 23);
  ASSERT_EQ(m68_lexicon_active(lex), 1);
  EXPECT_EQ(tap('M'), 0);
  EXPECT_EQ(t().page_start, 78);
  EXPECT_STREQ(page.name[0], "Con11");
  EXPECT_EQ(in(press(kInputLeftDown, 20, 5)), 0) << "the title strip's left part";
  EXPECT_EQ(t().page_start, 156);
  EXPECT_EQ(page.count, 173 - 156);
  tap('M');
  EXPECT_EQ(t().page_start, 0) << "after the last page the first";
  EXPECT_STREQ(page.name[0], "Adv00");

  // The end of one section call has to be reported before the next begins, as the game would do
  // it.
  call(40, 2, 0);
  call(40, 1, 0, {6});
  EXPECT_EQ(t().index_mode, 0) << "a section above 5";
  message(m68_dialog_created(kLexDialog, 130));
  message(m68_window_event(kWinEvShown, kLexList));
  EXPECT_EQ(t().list_known, 0);
  EXPECT_EQ(m68_lexicon_active(lex), 0);
  call(40, 2, 0);
  open_section(3);
  EXPECT_EQ(lex->state.index_page.column_width, 150);
  EXPECT_EQ(lex->state.index_page.count, 28) << "the units";
  call(40, 2, 0);
  open_section(5);
  EXPECT_EQ(m68_lexicon_active(lex), 1);
  EXPECT_EQ(lex->state.index_page.count, 21) << "the concepts";
  EXPECT_STREQ(lex->state.index_page.name[20], "Con20");
}

// Left and right move by a whole column of 26 and up and down by one name. From 0, right gives 26,
// down 27 and left 1.
TEST_P(LexiconTest, CursorKeysReturnAndTheRightButton) {
  open_section(1);
  ASSERT_EQ(m68_lexicon_active(lex), 1);
  tap(38);
  EXPECT_EQ(t().cursor, 0) << "up at the first item keeps it";
  tap(37);
  EXPECT_EQ(t().cursor, 0);
  tap(39);
  EXPECT_EQ(t().cursor, 26);
  tap(40);
  EXPECT_EQ(t().cursor, 27);
  tap(37);
  EXPECT_EQ(t().cursor, 1);
  // A held key acts once; its release is the scene's.
  EXPECT_EQ(in(key(kInputKeyDown, 40)), 0);
  EXPECT_EQ(in(key(kInputKeyDown, 40)), 0);
  EXPECT_EQ(t().cursor, 2);
  // The scene asks for the release of a key whose press it took, so the game never sees a release
  // without its press; once taken, a second release is no longer wanted.
  EXPECT_EQ(wants(key(kInputKeyUp, 40)), 1);
  in(key(kInputKeyUp, 40));
  EXPECT_EQ(wants(key(kInputKeyUp, 40)), 0);

  // Return without a cursor opens the first item.
  game_list({{0, "Adv00"}, {1, "Adv01"}});
  lexicon_items = {"Adv00", "Adv01"};
  t().cursor = -1;
  tap(13);
  EXPECT_EQ(t().cursor, 0);
  EXPECT_EQ(t().pending_choice, 0);
  EXPECT_EQ(t().choice_deadline, lexicon_clock + 5000000);
  // The choice is dropped by hand so that the polls below return only the events of the closing
  // index.
  t().pending_choice = -1;

  // The right button anywhere closes the index after its fade, with the game's control 102.
  EXPECT_EQ(in(press(kInputRightDown, 150, 100)), 0);
  EXPECT_EQ(t().close_mode, 2);
  EXPECT_EQ(m68_lexicon_hides_pointer(lex), 1);
  EXPECT_EQ(poll(), 0) << "not before the fade";
  run_fades();
  ASSERT_EQ(t().close_done, 1);
  // The Atari ST has no gradual fade and is done within one frame; the Amiga may take up to 30
  // frames of 20 milliseconds.
  EXPECT_LE(lexicon_clock, 1000000u + (atari() ? 20000u : 30u * 20000u));
  ASSERT_EQ(poll(), 3);
  expect_click(330, 80);
  EXPECT_EQ(poll(), 0) << "once";
}

// The module cannot set the game's selection directly, so it sends what a player would: a click
// for the focus, Up keys until the wanted item is selected, then a click on Open. Each step waits
// for the game's answer to the one before.
TEST_P(LexiconTest, AChoiceStepsTheListUpAndPressesOpen) {
  open_section(1);
  game_list({{2, "Adv02"}, {5, "Adv05"}});
  lexicon_items = {"Adv00", "Adv01", "Adv02", "Adv03", "Adv04", "Adv05"};
  lexicon_selection = 5;
  // Rows are 7 pixels high from y 16, so y 33 falls into row 2, the third name.
  EXPECT_EQ(in(press(kInputLeftDown, 15, 16 + 7 * 2 + 3)), 0) << "the third item";
  ASSERT_EQ(t().pending_choice, 2);
  ASSERT_EQ(poll(), 3) << "the list box takes the focus first";
  expect_click(102, 41);
  EXPECT_EQ(poll(), 0) << "the focus is not there yet";
  game.focus = kLexList;
  EXPECT_EQ(poll(), 0) << "no list change since the click";
  // Selections 5, 4 and 3 each bring one Up key; at 2 the item is reached and Open follows.
  // Waiting for a list change before the next key keeps the module from acting on a selection the
  // game has not updated yet.
  for (int32_t selection = 5; selection > 2; --selection) {
    message(m68_window_event(kWinEvListBox, kLexList));
    lexicon_selection = selection;
    ASSERT_EQ(poll(), 2) << selection;
    EXPECT_EQ(out[0].vk, 38);
    // Scan code 72 of the Up key with 256 added for an extended key.
    EXPECT_EQ(out[0].scan, 328);
    EXPECT_EQ(out[1].kind, kInputKeyUp);
    EXPECT_EQ(poll(), 0) << "one pair per list change";
  }
  message(m68_window_event(kWinEvListBox, kLexList));
  lexicon_selection = 2;
  ASSERT_EQ(poll(), 3);
  expect_click(330, 50);
  EXPECT_EQ(t().pending_choice, -1);

  // An item the game's list does not hold hides the index until the list shows again.
  lexicon_items = {"Other"};
  // Y 54 is row 5, Adv05, which the game's copy knows but the list box no longer contains.
  in(press(kInputLeftDown, 15, 16 + 7 * 5 + 3));
  EXPECT_EQ(t().list_known, 0);
  EXPECT_EQ(m68_lexicon_active(lex), 0);
  message(m68_window_event(kWinEvShown, kLexList));
  EXPECT_EQ(m68_lexicon_active(lex), 1);
  // A choice the game does not complete is dropped after five seconds.
  lexicon_items = {"Adv00", "Adv01", "Adv02", "Adv03", "Adv04", "Adv05"};
  in(press(kInputLeftDown, 15, 16 + 3));
  // Only positions 2 and 5 were put into the game's copy, so this choice fails before any event is
  // sent and hides the index again.
  ASSERT_EQ(t().pending_choice, -1) << "Adv00 is not in the game's list copy";
  message(m68_window_event(kWinEvShown, kLexList));
  game_list({{0, "Adv00"}});
  in(press(kInputLeftDown, 16, 16 + 3));
  ASSERT_EQ(t().pending_choice, 0);
  // Moves the clock exactly onto the deadline, which already counts as expired.
  lexicon_clock += 5000000;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().pending_choice, -1);
}

// The game shows an entry in two modal loops, and a Return ends each. The text page belongs to the
// first loop and the facts page to the second; the first Return goes out at once, the second only
// after the page has faded.
TEST_P(LexiconTest, AnEntryWithItsTextSendsReturnThenClosesAfterTheFade) {
  open_section(1);
  show_entry(1, 3);
  ASSERT_EQ(t().page_ready, 1);
  EXPECT_EQ(t().has_blurb, 1);
  EXPECT_EQ(m68_lexicon_active(lex), 1);
  EXPECT_EQ(m68_lexicon_hides_pointer(lex), 1) << "the text page";
  EXPECT_EQ(tap(32), 0) << "not before the game's loop waits";
  modal(0x1068125C);
  EXPECT_EQ(t().modal_running, 1);
  EXPECT_EQ(t().close_pending, 0);
  // A Return needs two places, for press and release. With one place nothing is sent and the loop
  // still counts as waiting, so that the press can be tried again and no half Return reaches the
  // game.
  EXPECT_EQ(in_room(key(kInputKeyDown, 32), 1), 0) << "no room";
  EXPECT_EQ(t().modal_running, 1) << "the loop still waits";
  // The refused press still left the key held, and a held key acts once, so it must be released
  // before the next press counts.
  in(key(kInputKeyUp, 32));
  ASSERT_EQ(tap(32), 2);
  expect_return();
  EXPECT_EQ(t().modal_running, 0);
  modal(0x1068125C, 2);
  // The start of the second loop is what turns the scene to its facts page.
  modal(0x10681B6F);
  EXPECT_EQ(t().page, 1);
  EXPECT_EQ(t().modal_running, 1);
  EXPECT_EQ(in(press(kInputLeftDown, 100, 100)), 0);
  EXPECT_EQ(t().close_mode, 1);
  run_fades();
  ASSERT_EQ(poll(), 2);
  expect_return();
  EXPECT_EQ(t().close_sent, 1);
  EXPECT_EQ(t().modal_running, 0);
  // The end of the entry call clears the entry, but the index stays hidden until the game shows
  // its list box again.
  call(41, 2, 0);
  EXPECT_EQ(t().entry_mode, 0);
  EXPECT_EQ(t().list_known, 0) << "the scene waits for the list again";
}

// Without its text page an entry starts on the facts page, yet the game still runs its first loop.
// The scene ends that loop with a Return of its own, and close_pending remembers it until a poll
// has room for both events.
TEST_P(LexiconTest, AnEntryWithoutTextSkipsTheFirstLoopOnceItsReturnFits) {
  open_section(1);
  game.words[gg::g_gameOptions.base()] = 0;
  show_entry(1, 3);
  ASSERT_EQ(t().page_shown, 1);
  EXPECT_EQ(t().has_blurb, 0);
  modal(0x1068125C);
  EXPECT_EQ(t().close_pending, 1);
  EXPECT_EQ(poll(1), 0);
  EXPECT_EQ(t().close_pending, 1) << "the Return waits for room";
  EXPECT_EQ(t().modal_running, 1);
  ASSERT_EQ(poll(), 2);
  expect_return();
  EXPECT_EQ(t().close_pending, 0);
  EXPECT_EQ(poll(), 0);
  modal(0x1068125C, 2);
  modal(0x10681B6F);
  tap('X');
  EXPECT_EQ(t().close_mode, 1);
}

// A terrain entry has both pages inside the first loop. A Return at the turn of the page would
// close the entry too early, so the first key only changes the page and the second starts the fade
// that ends in the one Return.
TEST_P(LexiconTest, ATerrainEntryTurnsToItsFactsLocallyAndSendsOnlyTheClosingReturn) {
  open_section(4);
  show_entry(4, 1);
  ASSERT_EQ(t().page_ready, 1);
  EXPECT_EQ(t().has_blurb, 1);
  EXPECT_EQ(t().second_page_pending, 1);
  modal(0x1068125C);
  EXPECT_EQ(t().close_pending, 0);
  EXPECT_EQ(tap(32), 0);
  EXPECT_EQ(t().page, 1);
  EXPECT_EQ(t().close_mode, 0);
  EXPECT_EQ(tap(32), 0);
  EXPECT_EQ(t().close_mode, 1);
  run_fades();
  ASSERT_EQ(poll(), 2);
  expect_return();
}

TEST_P(LexiconTest, TheAdvancesGiverReadsAndFails) {
  open_section(1);
  // The byte of player 2 for advance 3, at 72 * 2 + 3 = 147. It is read as a signed number: -2 is
  // stored as 0xFE and accepted, while -3 and 8 lie outside the range and fail the page.
  const FarPtr giver = gg::g_advanceSource.base() + 72 * 2 + 3;
  for (const auto& [value, ok] : {std::pair{-2, 1}, std::pair{0, 1}, std::pair{8, 0}, std::pair{-3, 0}}) {
    game.bytes[giver] = static_cast<uint8_t>(value);
    show_entry(1, 3);
    EXPECT_EQ(t().page_ready, ok) << value;
    EXPECT_EQ(m68_lexicon_active(lex), ok) << value;
    call(41, 2, 0);
  }
  game.bytes[giver] = 4;
  // Names lie 32 bytes apart, so giver 4 reads the one at 128.
  game.string(gg::g_qorPluralNames.base() + 32 * 4, "Romans");
  show_entry(1, 3);
  EXPECT_EQ(t().page_ready, 1);
  EXPECT_STREQ(lex->state.texts.source_name, "Romans");
  call(41, 2, 0);
  // With its closing zero this name fills the whole 32 bytes of its place, and the page is
  // refused.
  game.string(gg::g_qorPluralNames.base() + 32 * 4, std::string(31, 'R'));
  show_entry(1, 3);
  EXPECT_EQ(t().page_ready, 0) << "a name of 31 characters";
  call(41, 2, 0);
  game.words[gg::g_humanPlayer.base()] = 8;
  game.bytes[giver] = 0;
  show_entry(1, 3);
  EXPECT_EQ(t().page_ready, 0) << "no such human player";
}

// The audience's last picture is handed over with the call and serves as a backdrop. The entry's
// page is prepared meanwhile but must not appear until the backdrop has faded, which the pixel of
// colour 9 shows.
TEST_P(LexiconTest, AnEntryFromDiplomacyFadesTheAudienceFirst) {
  M68TestCanvas audience(edition(), 320, 200);
  m68_canvas_fill(audience.get(), 0, 0, 320, 200, 9);
  // Kept in a variable because the fading palette is compared with it further down.
  std::vector<uint8_t> palette = m68_test_palette();
  m68_canvas_set_palette(audience.get(), palette.data());
  lexicon_scene = 15;
  game.active = kLexDialog;
  call(19, 1, 0x11000000, {}, audience.get());
  EXPECT_EQ(t().backdrop_fade, 1);
  EXPECT_EQ(t().backdrop_given, 1);
  EXPECT_EQ(m68_lexicon_active(lex), 1) << "the audience stays meanwhile";
  lexicon_scene = 11;
  show_entry(1, 3);
  ASSERT_EQ(t().page_ready, 1);
  EXPECT_EQ(lex->state.shown.pixels[320 * 100 + 100], 9) << "the page waits behind the fade";
  lexicon_clock += 40000;
  m68_lexicon_update(lex, lexicon_clock);
  // Once faded the page is drawn again and stays.
  if (atari()) {
    EXPECT_EQ(t().backdrop_fade, 0) << "at once";
  } else {
    EXPECT_EQ(t().backdrop_fade, 1);
    // A palette has three bytes a colour, so this is the first component of colour 15, already
    // darker after 40 milliseconds.
    EXPECT_LT(lex->state.shown.palette[3 * 15], palette[3 * 15]) << "fading";
    run_fades();
    EXPECT_EQ(t().backdrop_fade, 0);
  }
  EXPECT_NE(lex->state.shown.pixels[320 * 100 + 100], 9) << "the page shows";
  call(41, 2, 0);
  call(19, 2, 0);
  EXPECT_EQ(t().entry_dialog_mode, 0);
}

TEST_P(LexiconTest, ThePagesGoldens) {
  const std::string name = atari() ? "atarist" : "amiga";
  open_section(0);
  t().cursor = 30;
  // The cursor is set here without a key press, so the page has to be marked for drawing by hand.
  t().index_dirty = 1;
  ASSERT_EQ(m68_lexicon_active(lex), 1);
  m68_expect_golden(m68_canvas_surface(&lex->state.shown), "m68_lexicon_index_" + name + ".png");
  struct Page {
    const char* name;
    uint16_t kind, number;
    int32_t page;
  };
  for (const Page& p : {Page{"advance", 1, 3, 0}, Page{"unit", 3, 2, 1}, Page{"terrain", 4, 1, 1}}) {
    show_entry(p.kind, p.number);
    ASSERT_EQ(t().page_ready, 1) << p.name;
    // Turns to the facts page directly, without playing the game's loops; the advance keeps its
    // text page.
    if (p.page == 1) ASSERT_EQ(m68_lexicon_show_entry(lex, 1), 1) << p.name;
    m68_expect_golden(m68_canvas_surface(&lex->state.shown), "m68_lexicon_" + std::string(p.name) + "_" + name + ".png");
    call(41, 2, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, LexiconTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace

namespace {

// Rows 11 and 13 of the scene table in force, as the core drives them.
TEST(M68LexiconRowsTest, TheCoreHandsTheGamesCallsToRowsElevenAndThirteen) {
  M68FakeGame game;
  const DosRoutines saved = dos_routines;
  dos_install_lexo_routines();
  M68Reader reader{m68_lexicon_edition(false), {}, {}, {}};
  M68Edition* e = m68_edition(kM68EditionAmiga);
  // The edition object is obtained from m68_edition and not made here, so state from an earlier
  // use is reset before the init.
  m68_reset(e);
  ASSERT_EQ(m68_init(e, M68Reader::read, &reader), 1) << m68_status_text(e);
  auto* lexicon = static_cast<M68LexiconModule*>(m68_core(e)->states[11]);
  auto* ship = static_cast<M68SpaceshipModule*>(m68_core(e)->states[13]);
  ASSERT_NE(lexicon, nullptr);
  ASSERT_NE(ship, nullptr);
  game.args[0] = 2;
  const CallEvent section = m68_call(40, 1, 0x10000000);
  m68_on_call(e, &section);
  EXPECT_EQ(lexicon->track.index_mode, 1);
  // Argument 2 arrives as section 1, by the same rule of one less that turns section 0 into -1.
  EXPECT_EQ(lexicon->track.section, 1);
  const CallEvent open = m68_call(47, 1, 0x10000000);
  m68_on_call(e, &open);
  EXPECT_EQ(ship->track.screen_open, 1);
  m68_reset(e);
  // The modules are still there after a reset, with their tracking cleared; m68_release comes
  // after these reads because the pointers belong to the core.
  EXPECT_EQ(lexicon->track.index_mode, 0);
  EXPECT_EQ(ship->track.screen_open, 0);
  m68_release(e);
  *e->core = M68Core{};
  dos_routines = saved;
}

}  // namespace
