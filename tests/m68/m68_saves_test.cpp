// The save and load menus in both editions over the synthetic editions, a folder of DOS saves and
// a fake game: the list of the ten newest with its free lines, the names chosen and cancelled, the
// summaries' years, the replay name typed and its replace question, presses and held keys, the
// routine table's slots, and the golden pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host_input.h"
#include "m68/core/m68_call_sites.h"
#include "m68/scenes/m68_saves.h"
#include "m68_core_fixture.h"
#include "m68_shared_source.h"
#include "dos/dos_routines.h"
#include "present/probe_tables.h"
#include "support/dos_saves_folder.h"

namespace {

// Both dialogs reach the same save hook, and the call site passed with it is what tells them
// apart: save() passes the first address, replay() the second.
constexpr uint32_t kSavesRetSaveGame = 0x1198017D, kSavesRetReplay = 0x118000AC;
// Address in the fake game's memory where replay() writes the default name before passing it on as
// offset and selector.
constexpr FarPtr kSavesReplayName = vm_far(0x3000, 0x0010);
// Indexed by a save's difficulty, so difficulty 2 reads PRINCE and difficulty 4 reads EMPEROR.
const char* const kSavesTitles[5] = {"CHIEF", "LORD", "PRINCE", "KING", "EMPEROR"};

// Runs each test against a synthetic edition picked by the test parameter. A test fills the
// folder, arms a mode with load(), save() or replay(), calls m68_saves_start to list and lay out,
// then sends input through feed() or type(). Their answer is 1 when a name was chosen (left in
// name), 0 while the menu stays open and -1 when it was cancelled or is not active.
class M68SavesTest : public M68EditionTest {
 protected:
  void SetUp() override {
    if (atari()) {
      M68AtariEdition st;
      st.put_string(77, 70, "SAVE GAME...\n");
      st.put_string(77, 12, "LOAD GAME...\n");
      st.put_string(77, 60, " (EMPTY)\n");
      for (uint32_t d = 0; d < 5; ++d) {
        // Titles lie 10 bytes apart, from 100 to 140, which leaves room for the longest, EMPEROR,
        // with its terminator.
        const uint32_t at = 100 + 10 * d;
        // The table starts 398962 - 398928 = 34 bytes into the block, the offset the Amiga branch
        // uses too. For d = 2, at is 120 and the entry at 398970 holds 399048.
        st.put_image32(398962 + 4 * d, 398928 + at);  // the titles' pointer table, rebased on block 52
        st.put_string(52, at, kSavesTitles[d]);
      }
      files = st.all();
    } else {
      M68AmigaEdition amiga;
      amiga.put_string(77, 70, "SAVE GAME...\n");
      amiga.put_string(77, 12, "LOAD GAME...\n");
      amiga.put_string(77, 60, " (EMPTY)\n");
      for (uint32_t d = 0; d < 5; ++d) {
        const uint32_t at = 100 + 10 * d;
        // Each pointer is four bytes, high byte first, relative to the block: d = 4 writes 0, 0,
        // 0, 140 at offset 50.
        amiga.put(52, 34 + 4 * d, {0, 0, static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at)});
        amiga.put_string(52, at, kSavesTitles[d]);
      }
      files = amiga.all();
    }
    reader.files = files;
    char message[256] = {};
    // The source is opened over the address of reader, so reader is a member and outlives it.
    source = m68_test_source_open(edition(), &reader, message, sizeof message);
    ASSERT_NE(source, nullptr) << message;
    if (atari()) m68_st_publish_palette(edition(), source);
    // Listing and reading go to the fake folder instead of the host's own functions until TearDown
    // puts the defaults back. The two functions are not bound to one object: a DosSavesFolder
    // constructed later in a test answers in place of the fixture's.
    m68_saves_host = M68SavesHost{DosSavesFolder::list, DosSavesFolder::read};
    dos_install_save_routines();
    ASSERT_EQ(m68_saves_init(edition(), scene.get(), source), 1);
  }
  void TearDown() override {
    // Undone before the source is closed, because the scene was initialised on that source and the
    // Atari palette was published from it.
    m68_saves_release(scene.get());
    m68_saves_host = m68_saves_host_default();
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_test_source_close(source);
  }
  // Saves n (numbered from 1, the newer the higher) of nation n % 8.
  void saves(int32_t n, int16_t year = -3000) {
    // Number i sets everything that varies: the time 1000 + i, the difficulty i % 5 and the file's
    // form. Even numbers use the older layout and odd ones the packed form, with 0xFFFE for 1, 5,
    // 9 and 0xFFFF for 3, 7, 11, so a list of four or more covers all three.
    for (int32_t i = 1; i <= n; ++i) {
      DosSaveFields f;
      f.nation = static_cast<int16_t>(i % 8);
      f.year = year;
      f.difficulty = static_cast<int16_t>(i % 5);
      f.leader = "RULER" + std::to_string(i);
      f.plural = "FOLK" + std::to_string(i);
      folder.put("GAME" + std::to_string(i) + ".SAV", 1000u + static_cast<uint64_t>(i),
                 i % 2 == 0 ? dos_save_old_image(f) : dos_save_packed(f, i % 4 == 1 ? 0xFFFE : 0xFFFF));
    }
  }
  // Phase 1 arms a mode; the test of the calls passes phase 2 to see it cleared.
  void call(uint16_t hook, uint32_t site, uint8_t phase = 1) {
    const CallEvent e = m68_call(hook, phase, site);
    m68_saves_on_call(scene.get(), &e, nullptr);
  }
  void load() { call(kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807); }
  void save() { call(kHookShowSaveFileDialog, kSavesRetSaveGame); }
  void replay(const std::string& default_name) {
    // The loop runs one past the last character to write the terminating zero: OLD takes four
    // bytes. Without it, a shorter name would run on into what an earlier call left there.
    for (size_t i = 0; i <= default_name.size(); ++i)
      game.bytes[kSavesReplayName + static_cast<uint32_t>(i)] = i < default_name.size() ? static_cast<uint8_t>(default_name[i]) : 0;
    game.args[4] = vm_off(kSavesReplayName);
    game.args[5] = vm_sel(kSavesReplayName);
    call(kHookShowSaveFileDialog, kSavesRetReplay);
  }
  std::string line(int32_t n) const {
    // The lines share one text buffer and are marked by start and length, so the length must be
    // given when copying one out.
    const M68MenuLine& l = scene->list.lines[n];
    return std::string(scene->list.text + l.start, l.length);
  }
  InputEvent key(uint16_t kind, uint16_t vk, char c = 0) const {
    InputEvent e{};
    e.kind = kind;
    e.vk = vk;
    // The top bit marks that a character is present: 'z' becomes 0x807A. With c left at 0 the
    // field stays zero and the event carries only its virtual key.
    if (c != 0) e.character = static_cast<uint16_t>(0x8000 | static_cast<uint8_t>(c));
    return e;
  }
  InputEvent pointer(uint16_t kind, int16_t x, int16_t y, uint16_t buttons = 0) const {
    InputEvent e{};
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    // Marks the point as lying on the scene's screen; the test of an outside release overwrites it
    // with 0.
    e.target = edition()->traits->screen_kind;
    return e;
  }
  // A point on item n of the list laid out.
  int16_t item_x() const { return static_cast<int16_t>(scene->list.x + 10); }
  int16_t item_y(int32_t item) const {
    for (uint16_t i = 0; i < scene->list.line_count; ++i)
      if (scene->list.lines[i].item == item)
        return static_cast<int16_t>(scene->list.y + 5 + i * scene->list.line_height);
    return -1;
  }
  int32_t feed(const InputEvent& e) {
    // Cleared first, so a name found afterwards was written by this event and not by an earlier
    // one.
    name[0] = 0;
    return m68_saves_event(scene.get(), &e, name);
  }
  // A key pressed and released; the release goes where the dispatcher sends it, to the held keys.
  int32_t type(uint16_t vk, char c = 0) {
    const int32_t r = feed(key(kInputKeyDown, vk, c));
    const InputEvent up = key(kInputKeyUp, vk);
    // Without this release the key would still count as held, and the next press of it would be
    // ignored as a repeat.
    m68_saves_wants_key(scene.get(), &up);
    return r;
  }

  M68FakeGame game;
  DosSavesFolder folder;
  EditionFiles files;
  M68Reader reader;
  EditionSource* source = nullptr;
  std::unique_ptr<M68SavesScene> scene = std::make_unique<M68SavesScene>();
  // Room for eight characters, a dot, three more and the terminator.
  char name[13] = "";
};

TEST_P(M68SavesTest, TheTenNewestListedAndFreeLines) {
  saves(12);
  folder.put("NOTES.SAV", 5000, std::vector<uint8_t>(77, 1));  // a foreign file, the newest
  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(scene->count, 10);
  // Thirteen files compete for ten places: NOTES.SAV with time 5000 comes first, then GAME12 down
  // to GAME4, and GAME3 to GAME1 drop out. A file that cannot be read as a save is still listed,
  // by its bare name.
  EXPECT_STREQ(scene->entries[0].name, "NOTES.SAV");
  EXPECT_STREQ(scene->entries[1].name, "GAME12.SAV");
  EXPECT_STREQ(scene->entries[9].name, "GAME4.SAV");
  EXPECT_EQ(line(0), "LOAD GAME...");
  EXPECT_EQ(line(1), " NOTES.SAV");
  // GAME12: nation 4, difficulty 2 (older layout); GAME11: nation 3, difficulty 1 (packed).
  EXPECT_EQ(line(2), " PRINCE RULER12, FOLK12/3000 BC");
  EXPECT_EQ(line(3), " LORD RULER11, FOLK11/3000 BC");
  EXPECT_EQ(scene->list.item_count, 10);
  EXPECT_EQ(scene->list.y, 65);

  // From here on this folder answers the listing, so the twelve saves above no longer appear.
  DosSavesFolder few;
  m68_saves_reset(scene.get());
  for (int32_t i = 1; i <= 3; ++i) few.put("QORVA" + std::to_string(i - 1) + ".SAV", 10u + i, dos_save_old_image({}));
  save();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(scene->count, 3);
  EXPECT_EQ(scene->list.y, 33);
  EXPECT_EQ(line(0), "SAVE GAME...");
  for (int32_t n = 4; n <= 10; ++n) EXPECT_EQ(line(n), " (EMPTY)") << n;
  // Numbers 0, 1 and 2 are taken, so the free name gets 3.
  EXPECT_STREQ(scene->free_name, "QORVA3.SAV");
}

TEST_P(M68SavesTest, AFreeLineSavesUnderTheFreeNameAndCancelsALoad) {
  folder.put("qorva0.sav", 30, dos_save_old_image({}));
  folder.put("QORVA2.SAV", 20, dos_save_old_image({}));
  save();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(type(40), 0);
  EXPECT_EQ(type(40), 0);
  // The saves are items 0 and 1, so two steps down reach the first free line.
  EXPECT_EQ(scene->highlighted, 2);
  EXPECT_EQ(type(13), 1);
  // The lowest unused number is offered, filling the gap between 0 and 2; the lower-case
  // qorva0.sav counts as taken.
  EXPECT_STREQ(name, "QORVA1.SAV");
  EXPECT_EQ(scene->active, 0);
  EXPECT_STREQ(scene->last_name, "QORVA1.SAV");
  // The next save screen highlights the name chosen last once it is listed.
  folder.put("QORVA1.SAV", 10, dos_save_old_image({}));
  save();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  // Time 10 is older than 30 and 20, which puts QORVA1.SAV third.
  EXPECT_EQ(scene->highlighted, 2);

  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  // Only three saves exist, so this ends on a free line, which has nothing to load: choosing it
  // cancels and also forgets the last name.
  for (int32_t i = 0; i < 4; ++i) type(40);
  EXPECT_EQ(type(32), -1);
  EXPECT_EQ(scene->chosen, -1);
  EXPECT_STREQ(scene->last_name, "");
  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(type(13), 1);
  // With no last name remembered the highlight starts on the newest save, and its name comes back
  // in the case it has on disk.
  EXPECT_STREQ(name, "qorva0.sav");
}

TEST_P(M68SavesTest, YearsByTheirEra) {
  struct Case {
    int16_t year;
    const char* text;
  };
  // Negative years are shown as BC without their sign; zero and above are AD.
  for (const Case& k : {Case{-3000, "/3000 BC"}, Case{0, "/0 AD"}, Case{1850, "/1850 AD"}, Case{-1, "/1 BC"}}) {
    DosSavesFolder one;
    DosSaveFields f;
    f.year = k.year;
    f.difficulty = 4;
    one.put("Y.SAV", 1, dos_save_packed(f));
    load();
    ASSERT_EQ(m68_saves_start(scene.get()), 1);
    EXPECT_EQ(line(1), std::string(" EMPEROR LEADER, PEOPLE") + k.text);
  }
}

TEST_P(M68SavesTest, WideLinesTakeTheSmallFontThenAreCut) {
  // Both runs use this Amiga source, even when the scene is initialised for the Atari edition.
  M68AmigaEdition amiga;
  amiga.put_string(77, 12, "LOAD GAME...\n");
  amiga.put_string(77, 60, " (EMPTY)\n");
  // All five pointers lead to offset 100, so rewriting that one string changes the title whatever
  // the save's difficulty.
  for (uint32_t d = 0; d < 5; ++d) amiga.put(52, 34 + 4 * d, {0, 0, 0, 100});
  struct Case {
    const char* title;
    int32_t font, cut;  // the font laid out in, and whether the line was cut
  };
  // The line " <title> ABCDEFGHIJKLM, ABCDEFGHIJK/4000 BC" in glyphs 6 pixels wide.
  const Case cases[] = {{"CHIEF", 1, 0}, {"NINE CHAR", 2, 0}, {"NINETEEN CHARACTERS", 2, 1}};
  // The line has 36 characters besides its title: 41, 45 and 55 in the three cases, or 246, 270
  // and 330 pixels. The second is already too wide for font 1, and the third exceeds the 302
  // pixels allowed even in font 2.
  for (const Case& k : cases) {
    amiga.put_string(52, 100, k.title);
    M68OpenedSource source(kM68EditionAmiga, amiga.all());
    ASSERT_NE(source.source, nullptr) << source.message;
    auto list = std::make_unique<M68SavesScene>();
    ASSERT_EQ(m68_saves_init(edition(), list.get(), source.source), 1);
    DosSavesFolder one;
    DosSaveFields f;
    f.leader = "ABCDEFGHIJKLM";
    f.plural = "ABCDEFGHIJK";
    one.put("W.SAV", 1, dos_save_old_image(f));
    // Set directly to the value load() arms, since no call is sent to this scene.
    list->mode = 1;
    ASSERT_EQ(m68_saves_start(list.get()), 1) << k.title;
    EXPECT_EQ(list->list.font, m68_source_font(source.source, k.font)) << k.title;
    const M68MenuLine& l = list->list.lines[1];
    const std::string text(list->list.text + l.start, l.length);
    const int32_t width = m68_text_width(edition(), list->list.font, text.data(), l.length);
    if (k.cut != 0) {
      // The cut keeps as many glyphs as fit, the two dots included: 50 glyphs make 300 pixels and
      // one more would make 306. The list is then 308 wide and starts at x = 10.
      EXPECT_LE(width, 302);
      EXPECT_GT(width + 6, 302);
      EXPECT_EQ(text.substr(text.size() - 2), "..") << text;
      EXPECT_EQ(list->list.width, width + 8);
      EXPECT_EQ(list->list.x, 318 - list->list.width);
    } else {
      EXPECT_EQ(text.find(".."), std::string::npos) << text;
      // A list starts at x = 48 unless its right edge would pass 318; then it is moved left to end
      // there.
      EXPECT_EQ(list->list.x, list->list.width + 48 > 318 ? 318 - list->list.width : 48) << k.title;
    }
    m68_saves_release(list.get());
  }
}

TEST_P(M68SavesTest, KeysOnTheListAndTheirHolding) {
  saves(5);
  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(feed(key(kInputKeyDown, 40)), 0);
  EXPECT_EQ(feed(key(kInputKeyDown, 40)), 0);  // held: its repeat does nothing
  EXPECT_EQ(scene->highlighted, 1);
  InputEvent up = key(kInputKeyUp, 40);
  EXPECT_EQ(m68_saves_wants_key(scene.get(), &up), 1);  // the dispatcher eats the release
  EXPECT_EQ(m68_saves_wants_key(scene.get(), &up), 0);
  EXPECT_EQ(type(38), 0);
  EXPECT_EQ(type(38), 0);  // at the top
  EXPECT_EQ(scene->highlighted, 0);
  // A letter: the next line whose second character it is (GAME3's title, KING, is listed third);
  // none after it starts with CHIEF.
  EXPECT_EQ(type('K'), 0);
  EXPECT_EQ(scene->highlighted, 2);
  // CHIEF belongs to GAME5, item 0, above the highlight; the search does not wrap round to it.
  EXPECT_EQ(type('C'), 0);
  EXPECT_EQ(scene->highlighted, 2);
  EXPECT_EQ(type(27), -1);
  EXPECT_EQ(scene->active, 0);
  EXPECT_EQ(feed(key(kInputKeyDown, 40)), -1);  // not active
}

TEST_P(M68SavesTest, PressesChooseAndAReleaseOffTheListCancels) {
  saves(4);
  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(feed(pointer(kInputLeftDown, item_x(), item_y(2), 1)), 0);
  EXPECT_EQ(scene->highlighted, 2);
  // While the button is held the highlight follows the pointer, and the line under the release is
  // the one chosen, not the line first pressed.
  EXPECT_EQ(feed(pointer(kInputMouseMove, item_x(), item_y(1), 1)), 0);
  EXPECT_EQ(scene->highlighted, 1);
  EXPECT_EQ(feed(pointer(kInputLeftUp, item_x(), item_y(1))), 1);
  EXPECT_STREQ(name, "GAME3.SAV");

  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(feed(pointer(kInputLeftDown, item_x(), item_y(3), 1)), 0);
  EXPECT_EQ(feed(pointer(kInputMouseMove, 300, 5, 1)), 0);
  // Dragging off the list leaves the last highlight in place, yet the release there chooses
  // nothing.
  EXPECT_EQ(scene->highlighted, 3);
  EXPECT_EQ(feed(pointer(kInputLeftUp, 300, 5)), -1);
  EXPECT_EQ(scene->active, 0);

  // A release marked outside the scene only forgets the press; one with the other button down waits.
  load();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  feed(pointer(kInputLeftDown, item_x(), item_y(0), 1));
  InputEvent outside = pointer(kInputLeftUp, 0, 0);
  outside.target = 0;
  outside.character = 1;
  EXPECT_EQ(feed(outside), 0);
  EXPECT_EQ(scene->pressed, -1);
  EXPECT_EQ(scene->active, 1);
  feed(pointer(kInputLeftDown, item_x(), item_y(0), 1));
  // Buttons is 2 here, the other button still held, so the left release does not choose the line
  // under it.
  EXPECT_EQ(feed(pointer(kInputLeftUp, item_x(), item_y(0), 2)), 0);
  EXPECT_EQ(scene->active, 1);
}

TEST_P(M68SavesTest, TheReplayNameTyped) {
  replay("my-game7.rep");
  // The default name loses its extension and is turned to upper case, and the cursor starts behind
  // its last character.
  EXPECT_STREQ(scene->replay_name, "MY-GAME7");
  EXPECT_EQ(scene->cursor, 8);
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(type('Z', 'z'), 0);  // a ninth character
  EXPECT_STREQ(scene->replay_name, "MY-GAME7");
  for (int32_t i = 0; i < 8; ++i) type(8);
  EXPECT_STREQ(scene->replay_name, "");
  EXPECT_EQ(type(13), 0);  // Save with no name does nothing
  EXPECT_EQ(scene->active, 1);
  EXPECT_EQ(type('A', 'a'), 0);
  EXPECT_EQ(type('B', 'b'), 0);
  EXPECT_EQ(type(0xBE, '.'), 0);
  EXPECT_EQ(type('C', 'c'), 0);
  EXPECT_STREQ(scene->replay_name, "ABC");
  // Left moves the cursor from 3 to 2, in front of the C that Delete then removes.
  EXPECT_EQ(type(37), 0);
  EXPECT_EQ(type(46), 0);  // Delete at the cursor
  EXPECT_STREQ(scene->replay_name, "AB");
  EXPECT_EQ(type(36), 0);
  // Typed at the start after Home, it is inserted before AB, and the digit is taken from the
  // virtual key.
  EXPECT_EQ(type('7'), 0);  // a key without its character
  EXPECT_EQ(type(35), 0);
  EXPECT_EQ(type('_', '_'), 0);
  EXPECT_STREQ(scene->replay_name, "7AB_");
  EXPECT_EQ(scene->cursor, 4);
  EXPECT_EQ(type(13), 1);
  EXPECT_STREQ(name, "7AB_.REP");
  // Whether the replay exists is found out by reading it under the full name; here nothing is
  // there, so no question follows.
  EXPECT_EQ(folder.reads.back(), "7AB_.REP");
}

TEST_P(M68SavesTest, AnExistingReplayAsksFirst) {
  folder.put("OLD.REP", 1, {1, 2, 3});
  replay("OLD");
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(type(13), 0);
  EXPECT_EQ(scene->question, 1);
  // The question opens on No, so a second Enter by habit does not replace the file.
  EXPECT_EQ(scene->highlighted, 0);
  EXPECT_EQ(line(0), "Replace OLD.REP?");
  EXPECT_EQ(type(13), 0);  // No: back to the name, Save highlighted
  EXPECT_EQ(scene->question, 0);
  EXPECT_EQ(scene->highlighted, 0);
  EXPECT_EQ(type(13), 0);
  EXPECT_EQ(type(27), 0);  // Escape closes the question only
  EXPECT_EQ(scene->question, 0);
  EXPECT_EQ(scene->active, 1);
  EXPECT_EQ(type(13), 0);
  // The letter only moves the highlight to Yes; Enter is still needed to confirm.
  EXPECT_EQ(type('Y'), 0);
  EXPECT_EQ(scene->highlighted, 1);
  EXPECT_EQ(type(13), 1);
  EXPECT_STREQ(name, "OLD.REP");
  // Cancel by its button: pressed and released on it.
  replay("OLD");
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  // Under the name, item 0 is Save and item 1 is Cancel.
  EXPECT_EQ(feed(pointer(kInputLeftDown, item_x(), item_y(1), 1)), 0);
  EXPECT_EQ(feed(pointer(kInputLeftUp, item_x(), item_y(1))), -1);
  EXPECT_EQ(type(27), -1);
}

TEST_P(M68SavesTest, TheCallsArmTheModeAndAStartWithoutStringsFails) {
  // No call has armed a mode yet, so there is nothing to start.
  EXPECT_EQ(m68_saves_start(scene.get()), 0);
  load();
  EXPECT_EQ(scene->mode, 1);
  call(kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807, 2);
  EXPECT_EQ(scene->mode, 0);
  save();
  EXPECT_EQ(scene->mode, 2);
  EXPECT_EQ(scene->replay_mode, 0);
  // A save hook from an unknown site leaves the armed mode as it was instead of clearing it.
  call(kHookShowSaveFileDialog, 0x11980100);  // another call site
  EXPECT_EQ(scene->mode, 2);
  saves(2);
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_NE(m68_saves_canvas(scene.get()), nullptr);
  m68_saves_finish(scene.get());
  EXPECT_EQ(scene->active, 0);
  // Finishing ends the input but keeps the canvas available.
  EXPECT_NE(m68_saves_canvas(scene.get()), nullptr);
  // The two saves are still in the folder, but a negative answer counts as an empty list and the
  // screen opens all the same.
  folder.listed_answer = -5;  // a failed listing: no saves
  save();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  EXPECT_EQ(scene->count, 0);
}

TEST_P(M68SavesTest, GoldenListAndReplayName) {
  saves(6);
  save();
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  // One step down, so the picture shows the highlight away from its starting line.
  type(40);
  m68_expect_golden(m68_canvas_surface(&scene->canvas), "m68_saves_list_" + edition_tag() + ".png");
  replay("REPLAY");
  ASSERT_EQ(m68_saves_start(scene.get()), 1);
  // Puts the cursor inside the name, before the Y, rather than at its end.
  type(37);
  m68_expect_golden(m68_canvas_surface(&scene->canvas),
                    std::string("m68_saves_replay") + (atari() ? "_atarist.png" : "_amiga.png"));
}

INSTANTIATE_TEST_SUITE_P(Editions, M68SavesTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
