// The new-game set-up with scripted menu and name answers: the pages' texts and moves, the nation
// choice, the names, the starting state, the watched calls, and the pictures of every page and of
// the closing screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/cities/cities_capture.h"
#include "game/world/world_customize.h"
#include "game/world/world_nations.h"
#include "host/host_sha256.h"
#include "machine/runtime/rt_mem.h"
#include "world_dialogs_fixture.h"

namespace {

// Runs the new-game set-up against scripted answers and records what it shows and calls. Tests
// pass menu steps and name answers to run(), which makes the call and then checks that the script
// was used up. Meanwhile a call listener fills the lists of menu texts, name-page pictures, call
// places and waits that the tests compare. Those lists belong to the fixture and run() does not
// empty them, so a test that calls it repeatedly has to clear what it wants to count afresh.
class WorldSetupTest : public WorldDialogTest {
 protected:
  // The base set-up comes first, as everything after it writes into the state it prepares. The
  // world is a plain map of 50 rows by 80 columns, and the fixed random seed makes the draws
  // repeat from run to run.
  void SetUp() override {
    WorldDialogTest::SetUp();
    open_setup_resources();
    world().map(std::vector<std::string>(50, std::string(80, '0')));
    for (uint16_t y = 0; y < 50; ++y)
      for (uint16_t x = 0; x < 80; ++x) world().set_layer(kLayerWorkingNation, x, y, 15);
    for (uint32_t b = 0; b < 16; ++b) gg_write16(gg::g_bodyCitySiteCounts, b, 100);
    gg_set_word(gg::g_gameTurn, 0);
    gg_set_word(gg::g_hWhiteBrush, CreateSolidBrush(0xFFFFFF));
    rt16::srand(kRtTestReturn, 11);
    // The listener gets this fixture as its context pointer, because a static member function has
    // no object of its own.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &WorldSetupTest::on_setup_call, this}), 0);
    // The gate reads waiting_ afresh each time it is asked, so it follows the listener's latest
    // value and not the one at set-up.
    dialog_gate_ = [this] { return waiting_; };
  }
  // Phase 1 is treated as the entry to a call: lists grow only then, so a call that reports more
  // than one phase is still counted once.
  static void on_setup_call(void* context, const CallEvent& e) {
    auto* self = static_cast<WorldSetupTest*>(context);
    const uint32_t setup_return_segment = 0x10E8;
    // The upper 16 bits of a return address are the segment and the lower 16 the offset. Calls
    // returning to segment 0x10E8 are kept by callee name with the offset alone, so 0x10E80528 is
    // stored as 0x0528.
    if (e.phase == 1 && e.site >= 0 && e.return_address >> 16 == setup_return_segment) {
      for (const FunctionRecord& f : vm_function_table)
        if (f.address == e.callee) self->sites_[f.name].push_back(e.return_address & 0xFFFFu);
    }
    // The flag goes up when the wait is entered and down at the call's other phase, so it is true
    // just while the wait is running.
    if (e.callee == VM_FN(WaitForKeyOrClick)->address) {
      self->waiting_ = e.phase == 1;
      if (e.phase == 1) self->wait_returns_.push_back(e.return_address);
    }
    // The picture is taken on entry, before the name has been answered, and so shows the page
    // behind the question.
    if (e.phase == 1 && e.callee == VM_FN(RunTextInputDialog)->address) {
      Shot& s = self->name_pages_.emplace_back();
      s.rgb = window_picture(self->dialog_, &s.width, &s.height);
    }
    // The menu's text has to be copied at entry, since g_messageText is a shared buffer that later
    // texts overwrite; after the set-up it holds the closing text.
    if (e.phase == 1 && e.callee == VM_FN(MenuZ)->address) {
      std::string text;
      for (FarPtr p = gg_addr(gg::g_messageText); vm_read8(p) != 0; p = vm_far_add(p, 1)) text.push_back(static_cast<char>(vm_read8(p)));
      self->menus_.push_back(text);
    }
  }
  // The menu's choice j, confirmed; -1 the back button.
  static Step choose(int32_t j, Shot* s = nullptr) {
    // The step holds the bare Shot pointer, so the Shot must outlive the run. The picture is taken
    // before any message is posted, while the page still stands as it was first shown.
    return [j, s](uint16_t d) {
      if (s != nullptr) s->rgb = window_picture(d, &s->width, &s->height);
      if (j < 0) {
        post(d, kW16WmCommand, 102);
        return;
      }
      // Selecting and confirming are two messages and their order matters: choose(4) posts command
      // 504 for the item, then 101 to accept it.
      post(d, kW16WmCommand, static_cast<uint16_t>(500 + j));
      post(d, kW16WmCommand, 101);
    };
  }
  // The closing screen's wait: a key ends it.
  static Step any_key(Shot* s = nullptr) {
    return [s](uint16_t d) {
      if (s != nullptr) s->rgb = window_picture(d, &s->width, &s->height);
      post(d, kWmChar, ' ');
    };
  }
  // Both step counters return to zero so that one test can run the set-up many times. The two
  // checks at the end catch a set-up that ended early or skipped a page, which would leave steps
  // or names unused.
  void run(std::vector<Step> menus, std::vector<TextInputScript::Answer> names, Shot* closing = nullptr) {
    steps_ = std::move(menus);
    step_ = 0;
    dialog_steps_ = {any_key(closing)};
    dialog_step_ = 0;
    text_input_script.answers.assign(names.begin(), names.end());
    call_(RunNewGameSetup, VM_FN(RunNewGameSetup));
    EXPECT_EQ(step_, steps_.size()) << "every scripted menu came";
    EXPECT_TRUE(text_input_script.answers.empty()) << "every scripted name was asked for";
  }
  // Reads element i of a table of texts up to its zero byte; there is no other bound, so the
  // element must be terminated.
  static std::string text_of(const GameGlobal& g, uint32_t i) {
    std::string out;
    for (FarPtr p = gg_addr(g, i); vm_read8(p) != 0; p = vm_far_add(p, 1)) out.push_back(static_cast<char>(vm_read8(p)));
    return out;
  }
  std::vector<Shot> name_pages_;  // the screen as each name is asked for
  bool waiting_ = false;  // the closing screen waits for a key
  std::vector<uint32_t> wait_returns_;  // where each wait for a key was called from
  std::vector<std::string> menus_;
  std::map<std::string, std::vector<uint32_t>> sites_;
};

TEST_F(WorldSetupTest, ThePagesListTheirChoicesAndAListedNationSkipsItsNamePage) {
  Shot difficulty, number, nation, closing;
  // Level 1; item 4, two computer nations; item 4, the second group's first nation; a leader.
  run({choose(1, &difficulty), choose(4, &number), choose(4, &nation)}, {{1, "Ruler"}}, &closing);
  ASSERT_EQ(menus_.size(), 3u);
  EXPECT_EQ(menus_[1], "How many nations?_7 nations_6 nations_5 nations_4 nations_3 nations");
  EXPECT_EQ(menus_[2], "Pick a nation:_Any_Adj1_Adj2_Adj3_Adj9_Adj10_Adj11");
  // Item j leaves 6 - j computer nations: item 4 reads "3 nations", which is the player and two
  // computers.
  EXPECT_EQ(gg_word(gg::g_numAiOpponents), 2u);
  // Bits 0 to 3 are set: slot 0, the player's slot 1 and the two computers.
  EXPECT_EQ(gg_word(gg::g_aliveQorsMask) & 0xF, 15u);
  EXPECT_EQ(gg_word(gg::g_humanPlayer), 1u);
  // Item 4 is Adj9, since item 0 is "Any" and items 1 to 3 are Adj1 to Adj3. Nation 9 plays in
  // slot 1, eight below its number, and bit 1 of g_altQorSetMask marks that the slot uses the
  // second group.
  EXPECT_EQ(gg_read16(gg::g_playerQorId, 1), 9u);
  EXPECT_EQ(gg_word(gg::g_altQorSetMask) & 2u, 2u);
  ASSERT_EQ(text_input_script.calls.size(), 1u) << "only the leader's name is asked";
  EXPECT_EQ(text_input_script.calls[0].prompt, "Your name?");
  EXPECT_EQ(text_input_script.calls[0].text, "Lead9");
  EXPECT_EQ(text_of(gg::g_leaderNames, 1), "Ruler");
  EXPECT_EQ(text_of(gg::g_qorPluralNames, 1), "Folk9s");
  EXPECT_EQ(text_of(gg::g_qorAdjectives, 1), "Folk9") << "the plural name less its s, over the list's adjective";
  EXPECT_EQ(gg_word(gg::g_difficultyLevel), 1u);
  EXPECT_EQ(gg_word(gg::g_gameOptions) & 1u, 0u);
  EXPECT_EQ(gg_read16(gg::g_treasury, 1), 0u) << "no gold above level 0";
  expect_golden("setup_difficulty.png", difficulty.rgb, difficulty.width, difficulty.height);
  expect_golden("setup_number.png", number.rgb, number.width, number.height);
  expect_golden("setup_nation.png", nation.rgb, nation.width, nation.height);
  expect_golden("setup_closing.png", closing.rgb, closing.width, closing.height);
  ASSERT_EQ(name_pages_.size(), 1u);
  expect_golden("setup_leader_name.png", name_pages_[0].rgb, name_pages_[0].width, name_pages_[0].height);
}

TEST_F(WorldSetupTest, TheFirstItemDrawsASlotOfTheComputersAndNamesItsNation) {
  for (uint32_t k = 0; k < 12; ++k) {
    // The largest seed is 1 + 5449 * 11 = 59940, which still fits in 16 bits.
    const auto seed = static_cast<uint16_t>(1 + 5449 * k);  // seeds apart, so the first draws differ
    SCOPED_TRACE(seed);
    rt16::srand(kRtTestReturn, seed);
    menus_.clear();
    // run() replaces the answers but leaves the recorded calls, so without this reset the count of
    // two calls below would fail from the second seed on.
    text_input_script = TextInputScript{};
    // Level 0, item 3: three computers; the first item; the nation's and the leader's names.
    run({choose(0), choose(3), choose(0)}, {{1, "Tarvans"}, {1, "Chief"}});
    const uint16_t human = gg_word(gg::g_humanPlayer);
    EXPECT_GE(human, 1u);
    // Three computers and the player fill slots 1 to 4, yet the draw covers only as many slots as
    // there are computers, so slot 4 does not come up.
    EXPECT_LE(human, 3u) << "never slot opponents + 1";
    EXPECT_EQ(gg_read16(gg::g_playerQorId, human), human);
    ASSERT_EQ(text_input_script.calls.size(), 2u);
    EXPECT_EQ(text_input_script.calls[0].prompt, "Your nation's name?");
    EXPECT_EQ(text_input_script.calls[1].text, "Lead" + std::to_string(human));
    EXPECT_EQ(text_of(gg::g_qorPluralNames, human), "Tarvans");
    EXPECT_EQ(text_of(gg::g_qorAdjectives, human), "Tarvan");
    EXPECT_EQ(text_of(gg::g_leaderNames, human), "Chief");
    EXPECT_EQ(gg_word(gg::g_gameOptions) & 1u, 1u) << "level 0";
    EXPECT_EQ(gg_read16(gg::g_treasury, human), 50u);
    EXPECT_EQ(text_of(gg::g_textSubstParams, 3), "Chief");
    EXPECT_EQ(text_of(gg::g_textSubstParams, 0), "Tarvans");
    if (seed == 1) {
      ASSERT_EQ(name_pages_.size(), 2u);
      expect_golden("setup_nation_name.png", name_pages_[0].rgb, name_pages_[0].width, name_pages_[0].height);
    }
    name_pages_.clear();
  }
}

// Seven menus come in this order: level, number, level, number, nation, nation, nation. Backing
// out of either name page returns to the nation page, and the later answers replace the earlier
// ones, so level 3 stands and not level 2.
TEST_F(WorldSetupTest, BackFromANamePageLeadsToTheNationPageAndNamesAreCutTo31) {
  const std::string long_name(40, 'n');
  // Level 2; back to level 2's page; level 3; five computers; the first item; back from the nation's
  // name; a listed nation; back from the leader's name; the first item again; both names.
  run({choose(2), choose(-1), choose(3), choose(1), choose(0), choose(2), choose(0)},
      {{-1, ""}, {-1, ""}, {1, "Lakes"}, {1, long_name}});
  ASSERT_EQ(menus_.size(), 7u);
  EXPECT_EQ(menus_[1].substr(0, 17), "How many nations?");
  EXPECT_EQ(menus_[2].substr(0, 13), "Pick a level:") << "back from the number page";
  EXPECT_EQ(menus_[5].substr(0, 14), "Pick a nation:") << "back from the nation's name";
  EXPECT_EQ(menus_[6].substr(0, 14), "Pick a nation:") << "back from the leader's name";
  EXPECT_EQ(gg_word(gg::g_difficultyLevel), 3u);
  EXPECT_EQ(gg_word(gg::g_numAiOpponents), 5u);
  // The first item draws the slot, so it has to be read back before the names can be looked up.
  const uint16_t human = gg_word(gg::g_humanPlayer);
  EXPECT_EQ(text_of(gg::g_qorAdjectives, human), "Lake");
  EXPECT_EQ(text_of(gg::g_leaderNames, human), std::string(31, 'n'));
}

TEST_F(WorldSetupTest, TheStartingStateAndTheWatchedCalls) {
  // The non-zero values set here show what the set-up does with old state: the counts of 3 must
  // all become zero, while the historian's turn must end from 100 to 149, which a value started
  // again from zero would miss.
  gg_set_word(gg::g_nextHistorianTurn, 100);
  for (uint32_t n = 0; n < 64; ++n) gg_write16(gg::g_unitsDestroyedBy, n, 3);
  // No name is scripted, though the leader's name is still asked for once. The default stays,
  // which is why the closing text greets Lead1.
  run({choose(4), choose(0), choose(1)}, {});
  // The year is kept in a 16-bit word, where -4000 reads as 61536 until it is cast to a signed
  // type.
  EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_gameYear)), -4000);
  EXPECT_EQ(gg_word(gg::g_gameRuleFlags), 15u);
  for (uint32_t c = 0; c < 128; ++c) {
    EXPECT_EQ(city_record(c).status(), 255u);
    EXPECT_EQ(city_record(c).name_index(), 255u);
  }
  for (uint32_t k = 0; k < 12; ++k) {
    // Sections 3, 4, 5, 9, 10 and 11 start at level 0 and the other six at 0xFFFF.
    const bool built = k == 3 || k == 4 || k == 5 || k >= 9;
    EXPECT_EQ(gg_read16(gg::g_palaceSectionLevel, k), built ? 0u : 0xFFFFu) << k;
    EXPECT_EQ(gg_read16(gg::g_palaceSectionVariant, k), 0u);
  }
  const uint16_t human = gg_word(gg::g_humanPlayer);
  EXPECT_EQ(human, 1u);
  EXPECT_EQ(gg_word(gg::g_humanQorsMask), 1u << human);
  EXPECT_EQ(gg_read16(gg::g_taxRate, human), 5u);
  EXPECT_EQ(gg_read16(gg::g_scienceRate, human), 5u);
  EXPECT_EQ(gg_word(gg::g_numAiOpponents), 6u);
  // The mask 0xFE covers slots 1 to 7, the player and six computers; slot 0 is left out of the
  // check.
  EXPECT_EQ(gg_word(gg::g_aliveQorsMask) & 0xFE, 0xFEu);
  EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_researchTarget)), -1);
  EXPECT_GE(gg_word(gg::g_nextHistorianTurn), 100u);
  EXPECT_LT(gg_word(gg::g_nextHistorianTurn), 150u);
  for (uint32_t n = 0; n < 64; ++n) EXPECT_EQ(gg_read16(gg::g_unitsDestroyedBy, n), 0u);
  for (uint32_t slot = 1; slot < 8; ++slot) EXPECT_NE(unit_record(slot, 0).type(), 255u) << "slot " << slot << " started";
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) EXPECT_EQ(gg_read16(gg::g_wonderCities, w), 0xFFFFu);
  EXPECT_EQ(text_of(gg::g_messageText, 0).substr(0, 21), "Hail Lead1 of the Fol") << "the closing text";
  EXPECT_EQ(sites_["GR_DialogOpen"], (std::vector<uint32_t>{0x0067, 0x10BE}));
  EXPECT_EQ(sites_["AnimatePaletteFromGrPort"], (std::vector<uint32_t>{0x0159}));
  // All three menus return to the same offset, so the pages share one call place.
  EXPECT_EQ(sites_["MenuZ"], (std::vector<uint32_t>{0x0528, 0x0528, 0x0528}));
  EXPECT_EQ(sites_["RunTextInputDialog"], (std::vector<uint32_t>{0x056F}));
  // The closing screen's wait is told from the game's other waits by its return address alone.
  EXPECT_EQ(wait_returns_, (std::vector<uint32_t>{0x10E81256}));
}

// A whole new game: a random world, the set-up with fixed answers and every slot's start.
struct NewGame {
  // The draws are summed over world creation and set-up, the seed is the generator's state at the
  // end, and the hash is the first 8 bytes of a SHA-256 as 16 hex digits.
  uint32_t draws, seed;
  std::string hash;
};

TEST_F(WorldSetupTest, AWholeNewGameFromOneSeedIsPinned) {
  gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_offscreenPort));
  auto play = [this](uint16_t seed) {
    // The game is played twice in one fixture, so state left by the first play is put back here;
    // otherwise the second could differ even with the same seed.
    gg_set_word(gg::g_mainMenuChoice, 0);
    gg_set_word(gg::g_nextHistorianTurn, 0);
    for (uint32_t i = 0; i < gg::g_bodySizes.count; ++i) gg_write16(gg::g_bodySizes, i, 0);
    rt16::srand(kRtTestReturn, seed);
    call_(BeginWorldCreation, VM_FN(BeginWorldCreation));
    // This count is taken before run() uses call_ again for the set-up, whose own draws are added
    // afterwards.
    uint32_t draws = call_.draws();
    // Level 2, four computers, the first item, the names.
    run({choose(2), choose(2), choose(0)}, {{1, "Tarvans"}, {1, "Chief"}});
    draws += call_.draws();
    Sha256Context ctx;
    sha256_init(&ctx);
    // The tables are hashed whole and in this order, so reordering the list or changing a table's
    // size alters the pinned hash.
    for (const GameGlobal* g : {&gg::g_humanPlayer, &gg::g_aliveQorsMask, &gg::g_playerQorId, &gg::g_leaderNames,
                                &gg::g_qorPluralNames, &gg::g_qorAdjectives, &gg::g_qorKnownAdvances, &gg::g_treasury,
                                &gg::g_altQorSetMask, &gg::g_units}) {
      std::vector<uint8_t> bytes(g->bytes());
      vm_read_bytes(gg_addr(*g), bytes.data(), g->bytes());
      sha256_update(&ctx, bytes.data(), bytes.size());
    }
    uint8_t out[32];
    sha256_final(&ctx, out);
    char hex[17];
    // Each pass writes two digits and a zero, and the next pass overwrites that zero; the last one
    // lands in hex[16].
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", out[i]);
    return NewGame{draws, vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)), std::string(hex, 16)};
  };
  const NewGame a = play(9), b = play(9);
  EXPECT_EQ(a.draws, b.draws);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.hash, b.hash) << "the same seed, the same game";
  // Taken once the parts' own tests passed, so that a change of any draw or byte shows.
  EXPECT_TRUE(a.draws == 5929 && a.seed == 0x120660b6 && a.hash == "a315190ded836772")
      << "now: " << a.draws << ", 0x" << std::hex << a.seed << ", \"" << a.hash << "\"";
}

TEST_F(WorldSetupTest, NoDialogNoSetup) {
  // A module with a name and nothing else takes the place of the set-up's resources, so the dialog
  // cannot open.
  NeWriter none;
  none.module_name = "QOR";
  make_current_module(none);
  // The value 7 is a marker: finding it unchanged in slot 3 shows that the set-up returned before
  // assigning nations.
  for (uint32_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, 7);
  call_(RunNewGameSetup, VM_FN(RunNewGameSetup));
  EXPECT_TRUE(menus_.empty());
  EXPECT_EQ(gg_read16(gg::g_playerQorId, 3), 7u) << "no nation was set up";
}

}  // namespace
