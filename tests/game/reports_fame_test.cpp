// The end of a game on the reports' fixture: the Hall of Fame's table, its file (short, missing,
// hostile, a failed save), its screen with the cut first line and the watched calls; the rating
// screen's ranks and headings; the top five cities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/reports/reports_fame.h"
#include "game/units/units_turn.h"
#include "reports_fixture.h"

namespace {

// Fixture for the end-of-game screens. A call listener records the texts, the finished picture and
// the screen at the wait, and the helpers read and write the Hall of Fame table in the program's
// own memory, so that tests can compare it byte for byte with the file.
class FameTest : public ReportsTest {
 protected:
  // Six entries of 78 bytes: seven words, 14 bytes, and two names of 32 bytes each, the last byte
  // for the NUL.
  static constexpr uint32_t kTableBytes = 468;

  void SetUp() override {
    ReportsTest::SetUp();
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &FameTest::on_fame_call, this}), 0);
    // Taken after the base set-up, so that files opened there do not count as left open by a
    // routine.
    open_at_start_ = files_.open_slot_count();
  }
  // The files the routines under test left open (the resource file stays open throughout).
  int32_t files_left_open() const { return files_.open_slot_count() - open_at_start_; }

  // A box drawn by DrawTextInRect: its text, rectangle and colour.
  struct Box {
    std::string text;
    std::vector<int16_t> rect;
    int16_t colour;
    bool operator==(const Box&) const = default;
  };
  // The listener is a plain function, so the fixture comes back through the context pointer given
  // at registration.
  static void on_fame_call(void* context, const CallEvent& e) {
    auto* self = static_cast<FameTest*>(context);
    // Phase 1 is the entry of a call, when its arguments can be read. The upper half of the return
    // address is the caller's segment, so calls from other segments are passed over.
    if (e.phase != 1 || e.return_address >> 16 != 0x1080) return;
    // A far pointer takes two argument words: the text is words 0 and 1, the rectangle 2 and 3,
    // and the colour is word 5.
    if (e.callee == VM_FROM(DrawTextInRect))
      self->boxes_.push_back({read_text(far_arg(e, 0)), rect(far_arg(e, 2)), arg(e, 5)});
    // The picture is copied out as it goes to the window, since a later drawing in the same port
    // would change it.
    if (e.callee == VM_FROM(CopyPortToWindow)) {
      const FarPtr port = far_arg(e, 0);
      const W16Bitmap& b = w16_gdi_object(static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kBitmap))))->bitmap;
      self->shown_.assign(b.pixels, b.pixels + b.width * b.height);
    }
    // When the wait begins the screen is complete, and the routine has not yet taken anything
    // down.
    if (e.callee == VM_FROM(WaitForKeyOrClick)) {
      const uint8_t* s = w16_screen_pixels();
      self->screen_at_wait_.assign(s, s + w16_screen_width() * w16_screen_height());
    }
  }

  static FarPtr entry(uint32_t slot) { return gg_addr(gg::g_hallOfFame, slot); }
  static int16_t field(uint32_t slot, uint32_t at) { return static_cast<int16_t>(vm_read16(vm_far_add(entry(slot), at))); }
  static std::string name(uint32_t slot, uint32_t at) { return read_text(vm_far_add(entry(slot), at)); }
  // The entry is filled with zeros first, so fields not given here are 0 and no rest of a longer
  // name stays behind. The extra byte in each name's length writes its NUL.
  static void put_entry(uint32_t slot, int16_t score, int16_t level, int16_t year = 1000, int16_t population = 250,
                        const std::string& leader = "Lee", const std::string& nation = "Glenfolk") {
    const FarPtr e = entry(slot);
    vm_fill_far(e, 0, fame_entry::kBytes);
    vm_write16(vm_far_add(e, fame_entry::kScore), static_cast<uint16_t>(score));
    vm_write16(vm_far_add(e, fame_entry::kDifficulty), static_cast<uint16_t>(level));
    vm_write16(vm_far_add(e, fame_entry::kYear), static_cast<uint16_t>(year));
    vm_write16(vm_far_add(e, fame_entry::kPopulation), static_cast<uint16_t>(population));
    vm_write_bytes(vm_far_add(e, fame_entry::kLeader), leader.c_str(), static_cast<uint32_t>(leader.size() + 1));
    vm_write_bytes(vm_far_add(e, fame_entry::kNation), nation.c_str(), static_cast<uint32_t>(nation.size() + 1));
  }
  // The raw bytes of all six entries, for comparison with a file's contents.
  static std::vector<uint8_t> table() {
    std::vector<uint8_t> b(kTableBytes);
    vm_read_bytes(gg_addr(gg::g_hallOfFame), b.data(), kTableBytes);
    return b;
  }
  // A score of -1 marks an empty entry. The default names, year and population are still written,
  // so a routine has to go by the score to tell that the slot is empty.
  static void clear_table() {
    for (uint32_t s = 0; s < 6; ++s) put_entry(s, -1, 0);
  }
  // Passes -1 where InsertHallOfFameEntry passes the slot it filled. The records are cleared
  // first, so the boxes belong to this call alone.
  std::vector<Box> show() {
    boxes_.clear();
    shown_.clear();
    shown_ax_ = call_(ShowHallOfFame, VM_FN(ShowHallOfFame), w(-1));
    return boxes_;
  }

  std::vector<Box> boxes_;
  std::vector<uint8_t> shown_, screen_at_wait_;
  // Starts at a value that the checks do not accept, so a 0 found later must come from the call.
  uint32_t shown_ax_ = 0xFFFF;
  int32_t open_at_start_ = 0;
};

TEST_F(FameTest, ANewGameTakesTheSlotAfterEveryEntryOfEqualOrHigherKey) {
  struct Case {
    const char* what;
    std::vector<std::array<int16_t, 2>> table;  // score and level of slots 0 up; the rest empty
    int16_t score, level, slot;
  };
  // The key is the score times the level plus 2: 450 * 2 = 900, 300 * 2 = 600 and 150 * 4 = 600.
  // The new 300 at level 0 ties with two entries and goes behind both, into slot 3.
  const Case cases[] = {
      {"an empty table: score 1 at level 0", {}, 1, 0, 0},
      {"keys 900, 600, 600: a new 600 after both", {{450, 0}, {300, 0}, {150, 2}}, 300, 0, 3},
      {"below all six: slot 5", {{900, 0}, {800, 0}, {700, 0}, {600, 0}, {500, 0}, {400, 0}}, 10, 1, 5},
  };
  world().human(kHuman);
  // Three cities of size 3 count 1 + 2 + 3 = 6 each, so the population expected below is 18.
  for (uint16_t i = 0; i < 3; ++i) world().city(i, static_cast<uint16_t>(10 + 3 * i), 10, kHuman, 3);  // 3 x (1 + 2 + 3)
  for (const Case& c : cases) {
    clear_table();
    // Each old entry carries its slot number as its year, so that it can be recognised after it
    // has moved.
    for (uint32_t s = 0; s < c.table.size(); ++s) put_entry(s, c.table[s][0], c.table[s][1], static_cast<int16_t>(s));
    set_word(gg::g_lastQorScore, 0, c.score);
    set_word(gg::g_difficultyLevel, 0, c.level);
    set_word(gg::g_unknownSetting42EE, 0, 77);
    set_word(gg::g_gameYear, 0, -1250);
    set_word(gg::g_scoreWonderPoints, 0, 40);
    set_word(gg::g_scoreCitizenPoints, 0, 31);
    entries_.clear();
    EXPECT_EQ(call_(InsertHallOfFameEntry, VM_FN(InsertHallOfFameEntry), w(0)), static_cast<uint32_t>(c.slot)) << c.what;
    const uint32_t s = static_cast<uint32_t>(c.slot);
    EXPECT_EQ(field(s, fame_entry::kScore), c.score) << c.what;
    EXPECT_EQ(field(s, fame_entry::kDifficulty), c.level) << c.what;
    EXPECT_EQ(field(s, fame_entry::kSetting), 77) << c.what;
    EXPECT_EQ(field(s, fame_entry::kYear), -1250) << c.what;
    EXPECT_EQ(field(s, fame_entry::kWonderPoints), 40) << c.what;
    EXPECT_EQ(field(s, fame_entry::kCitizenPoints), 31) << c.what;
    EXPECT_EQ(field(s, fame_entry::kPopulation), 18) << c.what;
    EXPECT_EQ(name(s, fame_entry::kLeader), GameRules::kLeaderNames[kHuman]) << c.what;
    EXPECT_EQ(name(s, fame_entry::kNation), GameRules::kPluralNames[kHuman]) << c.what;
    // The entries behind moved down by one, the old slot 5 dropped.
    for (uint32_t k = 0; k < 6; ++k) {
      if (k == s) continue;
      // Slots before the new entry keep their place, and those behind it hold what was one slot
      // higher up. With the new entry in slot 3, slot 4 must show the old slot 3, here an empty
      // one with -1.
      const uint32_t was = k < s ? k : k - 1;
      const int16_t score = was < c.table.size() ? c.table[was][0] : -1;
      EXPECT_EQ(field(k, fame_entry::kScore), score) << c.what << " slot " << k;
      if (score != -1) {
        EXPECT_EQ(field(k, fame_entry::kYear), static_cast<int16_t>(was)) << c.what << " slot " << k;
      }
    }
    const std::vector<Entry> shows = entries(VM_FROM(ShowHallOfFame));
    ASSERT_EQ(shows.size(), 1u) << c.what;
    // A near call takes three bytes, so a call at 06E2 returns to 06E5.
    EXPECT_EQ(shows[0].ret, 0x108006E5u) << "the near call at 1080:06E2";
    EXPECT_EQ(shows[0].site, 1);
    EXPECT_EQ(shows[0].words[0], c.slot);
  }
}

TEST_F(FameTest, TheTableShowsThreeLinesAnEntryAndTheEmptyRowText) {
  clear_table();
  put_entry(0, 500, 2, 1850, 1234);
  put_entry(1, 120, 0, -300, 45);
  put_entry(2, 0, 3);  // a score of 0 is no entry to show
  put_entry(3, 90, 4, 0, 7, "Ann", "Amberlings");
  // Slots 0, 1 and 3 draw three lines each, slots 2 and 4 the single text of an empty row. The
  // sixth slot is in the table but not on the screen.
  EXPECT_EQ(show().size(), 3u + 3u + 1u + 3u + 1u);
  // The colours are looked up in the program's own tables, so the test does not depend on their
  // values.
  const auto c13 = static_cast<int16_t>(gg_read8(gg::g_uiColors, 13)), c3 = static_cast<int16_t>(gg_read8(gg::g_uiColors, 3));
  const auto mono = static_cast<int16_t>(gg_read8(gg::g_monoDrawColor));
  const std::vector<Box> expected = {
      {"1:Lee,Prefect[150F]Glenfolk@1850AT", {90, 65, 422, 77}, mono},
      {"[1527]12.340.000[1534]500[1555]", {90, 77, 422, 89}, c13},
      {"[1572]30!", {90, 89, 422, 101}, c3},
      {"2:Lee,Speaker[150F]Glenfolk@300BT", {90, 105, 422, 117}, mono},
      {"[1527]450.000[1534]120[153E]", {90, 117, 422, 129}, c13},
      {"[1572]2!", {90, 129, 422, 141}, c3},
      {"[1502]", {90, 145, 422, 157}, mono},
      {"4:Ann,Reeve[150F]Amberlings@0AT", {90, 185, 422, 197}, mono},
      {"[1527]70.000[1534]90[1567]", {90, 197, 422, 209}, c13},
      {"[1572]9!", {90, 209, 422, 221}, c3},
      {"[1502]", {90, 225, 422, 237}, mono},
  };
  EXPECT_EQ(boxes_, expected);
  ASSERT_EQ(shown_.size(), 512u * 320u);
  expect_golden_pixels(shown_.data(), 512, 320, "report_hall_of_fame.png");
  // The palette from the picture's colours, at the watched call; ShowWindow and the wait follow.
  const std::vector<Entry> palette = entries(VM_FROM(AnimatePaletteFromGrPort));
  ASSERT_EQ(palette.size(), 1u);
  // A far call takes five bytes, so a call at 018D returns to 0192.
  EXPECT_EQ(palette[0].ret, 0x10800192u) << "the call at 1080:018D";
  EXPECT_EQ(palette[0].words[4], 72);
  EXPECT_EQ(palette[0].words[5], 160);
  // An answer of 0 means the screen was shown; a dialog that cannot open gives 1.
  EXPECT_EQ(shown_ax_, 0u);
}

TEST_F(FameTest, AWideFirstLineEndsAfterTheNationAndMonochromeKeepsThePalette) {
  clear_table();
  // Both names are 31 characters long, the most a field holds beside its NUL.
  const std::string leader(31, 'X'), nation(31, 'X');
  put_entry(0, 100, 1, 1500, 10, leader, nation);
  put_entry(1, 100, 1, 1500, 10, "Al", "Bo");
  show();
  ASSERT_GE(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[0].text, "1:" + leader + ",Herald[150F]" + nation) << "90 + its width would reach 320";
  // Index 3 is the first line of the second entry. Its names are short, so the year is still
  // there, which shows that the cut is made for each line.
  EXPECT_EQ(boxes_[3].text, "2:Al,Herald[150F]Bo@1500AT");
  EXPECT_EQ(entries(VM_FROM(AnimatePaletteFromGrPort)).size(), 1u);
  // The first showing has left its palette call among the records, so they are cleared before the
  // check that there is none.
  entries_.clear();
  gg_set_word(gg::g_monochromeMode, 1);
  show();
  EXPECT_TRUE(entries(VM_FROM(AnimatePaletteFromGrPort)).empty());
}

TEST_F(FameTest, ADialogThatCannotOpenShowsNothingAndAnswersOne) {
  // A depth of 10 leaves no room for another dialog. It is set back to 0 right after the call.
  gg_set_word(gg::g_dialogDepth, 10);
  EXPECT_EQ(call_(ShowHallOfFame, VM_FN(ShowHallOfFame), w(0)), 1u);
  gg_set_word(gg::g_dialogDepth, 0);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FameTest, LoadingTakesWhatTheFileHolds) {
  const auto file = [](uint32_t n, uint8_t fill) { return std::vector<uint8_t>(n, fill); };
  // 78 bytes: slot 0 only.
  std::vector<uint8_t> one = file(78, 0);
  // Words are stored low byte first: byte 0 is the low half of the score, byte 2 that of the
  // level.
  one[0] = 44;
  one[2] = 1;
  files_.put(GameRules::kFameFileName, one);
  // An old entry in a slot that the file does not reach. It must read -1 after the load, so the
  // table is cleared and not merely overwritten.
  put_entry(3, 700, 1);
  call_(LoadHallOfFame, VM_FN(LoadHallOfFame));
  EXPECT_EQ(field(0, fame_entry::kScore), 44);
  for (uint32_t s = 1; s < 6; ++s) EXPECT_EQ(field(s, fame_entry::kScore), -1) << s;
  // No file: the cleared table.
  files_.drop(GameRules::kFameFileName);
  put_entry(0, 700, 1);
  call_(LoadHallOfFame, VM_FN(LoadHallOfFame));
  for (uint32_t s = 0; s < 6; ++s) EXPECT_EQ(field(s, fame_entry::kScore), -1) << s;
  EXPECT_EQ(files_left_open(), 0);
}

TEST_F(FameTest, TheTestsHallOfFameFileLoadsAsTheGameWroteIt) {
  // The builder's file (the whole program's DOS road shows it): the table after the load holds its bytes as
  // they are, a name too long for its field cut to 31 bytes and ended, the rows not given empty.
  const std::string long_name(40, 'L');
  const std::vector<uint8_t> file =
      GameRules::fame_file({{412, 3, 1850, 254, "Tamsin", "Qorani"}, {120, 0, -500, 7, long_name, "Dunmari"}});
  // A file of full length leaves no slot to be filled in by the load, so the comparison of the
  // whole table below is a fair one.
  ASSERT_EQ(file.size(), kTableBytes);
  files_.put(GameRules::kFameFileName, file);
  // Stale data in a slot that the file gives as empty; the load has to replace it.
  put_entry(4, 700, 1);
  call_(LoadHallOfFame, VM_FN(LoadHallOfFame));
  EXPECT_EQ(table(), file);
  EXPECT_EQ(field(0, fame_entry::kScore), 412);
  EXPECT_EQ(field(0, fame_entry::kDifficulty), 3);
  EXPECT_EQ(field(0, fame_entry::kYear), 1850);
  EXPECT_EQ(field(0, fame_entry::kPopulation), 254);
  EXPECT_EQ(name(0, fame_entry::kNation), "Qorani");
  EXPECT_EQ(field(1, fame_entry::kYear), -500);
  // The name of 40 letters keeps 31 of them, since the 32nd byte of the field is the NUL.
  EXPECT_EQ(name(1, fame_entry::kLeader), long_name.substr(0, 31));
  EXPECT_EQ(name(1, fame_entry::kNation), "Dunmari");
  for (uint32_t s = 2; s < 6; ++s) EXPECT_EQ(field(s, fame_entry::kScore), -1) << s;
}

TEST_F(FameTest, AHostileFileShowsWithoutReadingPastAnEntry) {
  // Every name without its NUL, a level of 200, the largest score.
  std::vector<uint8_t> bytes(kTableBytes, 'X');
  for (uint32_t s = 0; s < 6; ++s) {
    // 0xFF and 0x7F make the word 0x7FFF, 32767. The level's high byte is set to 0, so the level
    // is 200 and not a larger number.
    bytes[78 * s + 0] = 0xFF;
    bytes[78 * s + 1] = 0x7F;
    bytes[78 * s + 2] = 200;
    bytes[78 * s + 3] = 0;
  }
  files_.put(GameRules::kFameFileName, bytes);
  call_(LoadHallOfFame, VM_FN(LoadHallOfFame));
  // The file has no NUL anywhere in the names, so a length of 31 shows that the load itself ends
  // them.
  EXPECT_EQ(name(0, fame_entry::kLeader), std::string(31, 'X'));
  EXPECT_EQ(name(5, fame_entry::kNation), std::string(31, 'X'));
  show();
  // Five entries of three lines each: the sixth is loaded but not shown.
  ASSERT_EQ(boxes_.size(), 15u);
  EXPECT_EQ(boxes_[0].text, "1:" + std::string(31, 'X') + ",[150F]" + std::string(31, 'X')) << "no title, cut";
  // The population bytes are both 0x58, the letter X, which makes 22616 and reads 226.160.000.
  EXPECT_EQ(boxes_[1].text, "[1527]" + std::to_string(0x5858 / 100) + "." + std::to_string(0x5858 % 100) + "0.000[1534]32767")
      << "no level text";
  // The product wraps to 16 bits before the division: 201 * 32767 = 6586167, which leaves 32567,
  // and 32567 / 50 = 651.
  EXPECT_EQ(boxes_[2].text, "[1572]" + std::to_string(static_cast<int16_t>(201 * 32767) / 50) + "!");
}

TEST_F(FameTest, SavingReplacesTheFileOnlyWhenEveryByteIsWritten) {
  clear_table();
  put_entry(0, 321, 2);
  call_(SaveHallOfFame, VM_FN(SaveHallOfFame));
  ASSERT_TRUE(files_.has(GameRules::kFameFileName)) << "a missing file is made";
  EXPECT_EQ(files_.contents(GameRules::kFameFileName), table());
  const std::vector<uint8_t> before = files_.contents(GameRules::kFameFileName);
  // The table now differs from the saved file, so a save that got through in spite of a failure
  // would show in the contents.
  put_entry(1, 50, 0);
  struct Failure {
    const char* what;
    void (*arm)(HostFilesMemory&);
  };
  // One failure for each step of a save: the write, a write cut short, the close and the move. In
  // each case the old file must stay whole and no file may be left open.
  const Failure failures[] = {
      {"a write fails", [](HostFilesMemory& f) { f.fail_writes_from = 0; }},
      {"the disk is full", [](HostFilesMemory& f) { f.short_write_cap = 0; }},
      {"the close fails", [](HostFilesMemory& f) { f.fail_closes = true; }},
      {"the move fails", [](HostFilesMemory& f) { f.fail_moves = true; }},
  };
  for (const Failure& f : failures) {
    f.arm(files_);
    call_(SaveHallOfFame, VM_FN(SaveHallOfFame));
    // All four switches go back after each round, so that every case meets its own failure alone
    // and the last save below can succeed.
    files_.fail_writes_from = -1;
    files_.short_write_cap = -1;
    files_.fail_closes = false;
    files_.fail_moves = false;
    EXPECT_EQ(files_.contents(GameRules::kFameFileName), before) << f.what;
    EXPECT_EQ(files_left_open(), 0) << f.what;
  }
  call_(SaveHallOfFame, VM_FN(SaveHallOfFame));
  EXPECT_EQ(files_.contents(GameRules::kFameFileName), table());
}

TEST_F(FameTest, TheWatchedEventsReachTheProbes) {
  clear_table();
  set_word(gg::g_lastQorScore, 0, 10);
  std::vector<std::string> watched;
  // Called after every routine, because the events are those of the latest call. Hooks 55 to 59
  // are the five routines run here; the sign tells entry from exit.
  const auto note = [&] {
    for (const CallEvent& e : call_.events())
      if (e.hook >= 55 && e.hook <= 59) watched.push_back(std::string(kProbeHooks[e.hook].name) + (e.phase == 1 ? ">" : "<"));
  };
  call_(LoadHallOfFame, VM_FN(LoadHallOfFame));
  note();
  call_(InsertHallOfFameEntry, VM_FN(InsertHallOfFameEntry), w(0));
  note();
  call_(ShowQorvaniaRatingRanking, VM_FN(ShowQorvaniaRatingRanking), w(0), w(50));
  note();
  call_(ShowTopFiveCities, VM_FN(ShowTopFiveCities));
  note();
  // The showing lies between the entry and the exit of the insertion that calls it. The load
  // reports its entry only.
  EXPECT_EQ(watched, (std::vector<std::string>{"LoadHallOfFame>", "InsertHallOfFameEntry>", "ShowHallOfFame>",
                                               "ShowHallOfFame<", "InsertHallOfFameEntry<", "ShowQorvaniaRatingRanking>",
                                               "ShowQorvaniaRatingRanking<", "ShowTopFiveCities>", "ShowTopFiveCities<"}));
}

TEST_F(FameTest, TheEndOfAGameEntersTheGameAndSavesTheTable) {
  world().human(kHuman);
  set_word(gg::g_quitRequested, 0, 2);  // no replay menu
  set_word(gg::g_lastQorScore, 0, 99);
  // The old score of 99 is there to be replaced: an entry with 99 would mean that the sequence had
  // not counted the score anew. The 20 are worth 5 points each.
  set_word(gg::g_futureTechCount, 0, 20);  // the score the end counts: 100
  call_(RunEndGameSequence, VM_FN(RunEndGameSequence), w(6));
  ASSERT_TRUE(files_.has(GameRules::kFameFileName));
  EXPECT_EQ(files_.contents(GameRules::kFameFileName), table());
  EXPECT_EQ(field(0, fame_entry::kScore), 100);
}

// ---- the rating -------------------------------------------------------------------------------

TEST_F(FameTest, TheRatingReachesTheRankWhoseThresholdItPasses) {
  struct Case {
    const char* what;
    int16_t level, fallback, score;
    int16_t rank;  // -1: nothing shown
    bool scored;
  };
  // The rating is (level + 1) * score / 50, cut to a whole number: 5 * 50 / 50 = 5, 6650 / 50 =
  // 133, and 49 / 50 = 0. The fallback counts only for a score of 0, so the last case shows
  // nothing although it has one. A fallback of 25 ends at rank 19, the highest.
  const Case cases[] = {
      {"level 0, score 50: rating 1, rank 0", 0, 3, 50, 0, true},
      {"level 4, score 50: rating 5, rank 2", 4, 3, 50, 2, true},
      {"rating 133: rank 18", 0, 3, 6650, 18, true},
      {"rating 134: rank 19", 0, 3, 6700, 19, true},
      {"no score, fallback 25: rank 19", 2, 25, 0, 19, false},
      {"no score, fallback -1: nothing", 2, -1, 0, -1, false},
      {"rating 0 with a fallback: nothing", 0, 12, 49, -1, true},
  };
  for (const Case& c : cases) {
    set_word(gg::g_difficultyLevel, 0, c.level);
    entries_.clear();
    lines_of(ShowQorvaniaRatingRanking, VM_FN(ShowQorvaniaRatingRanking), w(c.fallback), w(c.score));
    std::vector<int16_t> sounds;
    for (const Entry& e : entries(VM_FROM(PlaySoundEffect))) sounds.push_back(e.words[0]);
    // Without a rank there must be neither text nor tune, and the checks below would index an
    // empty list.
    if (c.rank < 0) {
      EXPECT_TRUE(lines_.empty()) << c.what;
      EXPECT_TRUE(sounds.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(sounds, (std::vector<int16_t>{34, 1})) << c.what << ": the tune, then the stop after the wait";
    // Three heading lines, then one line for each rank from 0 up to the one reached.
    ASSERT_EQ(lines_.size(), static_cast<size_t>(3 + c.rank + 1)) << c.what;
    const int16_t rating = static_cast<int16_t>((c.level + 1) * c.score / 50);
    if (c.scored) {
      EXPECT_EQ(lines_[0], (Line{"Head2", 160, 10, 15})) << c.what;
      EXPECT_EQ(lines_[1], (Line{"Head3" + std::to_string(rating) + "[158B]", 160, 18, 15})) << c.what;
    } else {
      EXPECT_EQ(lines_[0], (Line{"Head0", 160, 10, 15})) << c.what;
      EXPECT_EQ(lines_[1], (Line{"Head1", 160, 18, 15})) << c.what;
    }
    EXPECT_EQ(lines_[2], (Line{"Rank" + std::to_string(c.rank) + "!", 160, 26, 15})) << c.what;
    // The ladder grows upwards from y 170 in steps of 8, so rank 2 stands at 154. The rank reached
    // is drawn in colour 0 and those below it in 7.
    for (int16_t k = 0; k <= c.rank; ++k)
      EXPECT_EQ(lines_[static_cast<size_t>(3 + k)],
                (Line{"Rank" + std::to_string(k), 160, static_cast<int16_t>(170 - 8 * k), static_cast<int16_t>(k == c.rank ? 0 : 7)}))
          << c.what;
  }
  EXPECT_EQ(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)), 1u) << "the screen's font back to 1";
}

TEST_F(FameTest, TheRatingScreenAsShown) {
  set_word(gg::g_difficultyLevel, 0, 3);
  call_(ShowQorvaniaRatingRanking, VM_FN(ShowQorvaniaRatingRanking), w(0), w(300));  // rating 24: rank 7
  ASSERT_EQ(screen_at_wait_.size(), static_cast<size_t>(w16_screen_width() * w16_screen_height()));
  const int32_t width = w16_screen_width();
  std::vector<uint8_t> centre;
  // Cuts the middle 512 by 320 out of the screen: 64 columns are left at either side of 640, and
  // 80 rows above and below of 480.
  for (int32_t y = 80; y < 400; ++y)
    for (int32_t x = 64; x < 576; ++x) centre.push_back(screen_at_wait_[static_cast<size_t>(y * width + x)]);
  expect_golden_pixels(centre.data(), 512, 320, "report_rating.png");
}

// ---- the top five cities ----------------------------------------------------------------------

TEST_F(FameTest, TheTopFiveRankCitiesBySizeMoodAndWondersInSlotOrderOnTies) {
  report_world(4);  // the human's sizes 1 to 4 in slots 0-3; nations 2-4 have size 3 in 100-102
  // Neutral moods everywhere, so that a city's value is its size until the lines below change it.
  // The value is size plus happy less unhappy, plus 10 for each wonder.
  for (uint16_t c : {0, 1, 2, 3, 100, 101, 102}) moods_[static_cast<int16_t>(c)] = {0, 0};
  moods_[1] = {2, 0};   // 2 + 2 = 4
  moods_[3] = {0, 5};   // 4 - 5 = -1: never listed
  set_word(gg::g_wonderCities, 1, 0);  // city 0: 1 + 10
  set_word(gg::g_wonderCities, 4, 0);  //          + 10 = 21
  set_word(gg::g_wonderCities, 9, 0);  //          + 10 = 31, three icons
  // This wonder lies in none of the ranked cities. It must add nothing to them, and its icon, 26,
  // must not appear.
  set_word(gg::g_wonderCities, 2, 128);
  lines_of(ShowTopFiveCities, VM_FN(ShowTopFiveCities));
  std::vector<Line> rows;
  // The title is at y 12, and everything else is a row.
  for (const Line& l : lines_)
    if (l.y != 12) rows.push_back(l);
  const auto row = [](int k, uint32_t city, uint32_t owner) {
    return Line{std::to_string(k) + ":" + GameRules::city_name(city) + "," + GameRules::kAdjectives[owner] + ".", 160,
                static_cast<int16_t>(32 + 32 * (k - 1) + 3), 15};
  };
  // Values: 0 -> 31, 1 -> 4, 2 -> 3, 100-102 -> 3 each, 3 -> -1.
  EXPECT_EQ(rows, (std::vector<Line>{row(1, 0, kHuman), row(2, 1, kHuman), row(3, 2, kHuman), row(4, 100, 2), row(5, 101, 3)}));
  std::vector<std::array<int16_t, 3>> icons;
  for (const Entry& icon : entries(VM_FROM(DrawImprovementIconLogical)))
    icons.push_back({icon.words[0], icon.words[1], icon.words[2]});
  // Icons are numbered 24 plus the wonder, so wonders 1, 4 and 9 give 25, 28 and 33. They run from
  // right to left, 24 apart.
  EXPECT_EQ(icons, (std::vector<std::array<int16_t, 3>>{{25, 281, 44}, {28, 257, 44}, {33, 233, 44}}));
  std::vector<std::array<int16_t, 5>> frames;
  for (const Entry& e : entries(VM_FROM(FrameRectLogical))) frames.push_back({e.words[0], e.words[1], e.words[2], e.words[3], e.words[4]});
  ASSERT_EQ(frames.size(), 5u);
  // Frames are 32 apart from y 31, and the colour is 16 plus the owner: the fourth row is at 31 +
  // 96 = 127, in 18 for nation 2.
  EXPECT_EQ(frames[0], (std::array<int16_t, 5>{8, 31, 303, 30, 16 + kHuman}));
  EXPECT_EQ(frames[3], (std::array<int16_t, 5>{8, 127, 303, 30, 18}));
  ASSERT_EQ(pages_.size(), 1u);
  expect_page(pages_[0], "report_top_five.png");
}

TEST_F(FameTest, FewerThanFiveCitiesAreDrawnFromTheTop) {
  report_world(3);
  // A status of 255 takes the other nations' cities out of the ranking, which leaves the human's
  // three.
  for (uint16_t c : {100, 101, 102}) city_record(c).set_status(255);
  moods_[0] = {0, 0};
  moods_[1] = {0, 0};
  moods_[2] = {0, 4};  // 3 - 4 = -1: never listed
  lines_of(ShowTopFiveCities, VM_FN(ShowTopFiveCities));
  std::vector<std::string> rows;
  // Two characters are enough to tell the title from the numbered rows. City 1 with size 2 comes
  // before city 0 with size 1, as the check of the text below confirms.
  for (const Line& l : lines_) rows.push_back(l.text.substr(0, 2) + "@" + std::to_string(l.y));
  EXPECT_EQ(rows, (std::vector<std::string>{"[1@12", "1:@35", "2:@67"})) << "the title, then rows 1 and 2";
  EXPECT_EQ(lines_[1].text, "1:" + GameRules::city_name(1) + "," + GameRules::kAdjectives[kHuman] + ".");
  EXPECT_EQ(entries(VM_FROM(FrameRectLogical)).size(), 2u);
}

}  // namespace
