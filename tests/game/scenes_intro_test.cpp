// The intro and the title menu on the synthetic rule set's scripts, one movie tick per AdvanceMovie
// call: the skip rules, the title menu's choices driven through MenuZ's dialog (their order up to the
// Birth movie and the new game's set-up), quitting, monochrome, the notice text, a key during world
// creation, a movie that cannot be made, and the return addresses of every watched call.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/scenes/scenes_intro.h"
#include "machine/runtime/rt_call.h"
#include "shell_movie_fixture.h"
#include "support/host_double.h"
#include "w16/user/w16_control.h"

namespace {

namespace sp = sequence_player;

constexpr uint16_t kWmKeyDown = 0x0100, kIntroWmChar = 0x0102;
constexpr uint32_t kWaitFlushReturn = 0x10380C3D;  // the flush inside WaitForKeyOrClick
constexpr uint16_t kFirstChoiceId = 500, kOkItem = 101;

class ScenesIntroTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    // Without the customise and set-up templates those dialogs end at once (the customise one as
    // cancelled), so the title menu's road is followed here and the new game's own tests play them.
    NeWriter dialogs;
    dialogs.module_name = "QOR";
    for (const auto& [id, tpl] : edition_windows_dialogs())
      if (id != 143 && id != 144) add_dialog(dialogs, NeWriterId::of(id), tpl);
    make_current_module(dialogs);
    reopen_resources({rsc_string_list(130, {"HXH", "XHX", "HHX"}), rsc_string_list(137, {"HXXH"})});
    gg_set_word(gg::g_mainMenuChoice, 0);
    set_tick(0);
    on_event_ = [this](const CallEvent& e) { note(e); };
  }

  void note(const CallEvent& e) {
    const std::string name = callee_name(e.callee);
    if (e.phase == 1 && e.site >= 0 && e.return_address >> 16 == 0x11E0) sites_[name].insert(e.return_address & 0xFFFFu);
    if (e.phase == 1) order_.push_back(name);
    if (e.phase == 1 && name == "AdvanceMovie") set_tick(++tick_);  // one movie tick per call
    if (e.phase == 1 && name == "IntroMovieCallback") {
      position_ = static_cast<int32_t>(arg_word(e, 2) | uint32_t{arg_word(e, 3)} << 16);
      if (key_at_.count(position_) != 0) post_key();
    }
    if (e.phase == 1 && name == "SeekSequence") seeks_.push_back({arg_word(e, 2) | uint32_t{arg_word(e, 3)} << 16, position_});
    if (e.phase == 1 && name == "MenuZ") menu_y_ = static_cast<int16_t>(arg_word(e, 5));
    if (e.phase == 1 && name == "SetGameCursor" && e.return_address == 0x11E008D7 && skip_cursor_at_ < 0)
      skip_cursor_at_ = position_;
    if (e.phase == 1 && name == "CreateSequencePlayer")
      scripts_.push_back(arg_word(e, 5) | uint32_t{arg_word(e, 6)} << 16);
    // The menu's dialog is open: the next choice is clicked and confirmed.
    if (e.phase == 1 && name == "MenuZ") choose_next();
    if (e.phase == 1 && name == "IntroMovieCallback" && on_notice_)
      on_notice_(position_, arg_word(e, 4) | uint32_t{arg_word(e, 5)} << 16);
    if (e.phase == 1 && name == "BeginWorldCreation" && on_world_) on_world_();
    if (e.phase == 2 && name == "BeginWorldCreation") order_.push_back("--made");
    // The Hall of Fame waits for a key or click once its input is flushed: a key comes at once.
    if (e.phase == 2 && name == "FlushInputEvents" && e.return_address == kWaitFlushReturn) {
      const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
      ASSERT_EQ(w16_queue_post(dialog, kIntroWmChar, ' ', 0, 0, 0), 0);
    }
  }
  // The table's rows go up by address (the machine's build checks it), and every call event asks.
  static std::string callee_name(uint32_t address) {
    const auto f = std::lower_bound(vm_function_table.begin(), vm_function_table.end(), address,
                                    [](const FunctionRecord& r, uint32_t a) { return r.address < a; });
    return f != vm_function_table.end() && f->address == address ? f->name : "?";
  }
  void post_key() {
    ASSERT_EQ(w16_queue_post(0, kWmKeyDown, 'A', 0, 0, 0), 0);
  }
  void choose_next() {
    ASSERT_FALSE(choices_.empty()) << "the menu came once more than scripted";
    const uint16_t choice = choices_.front();
    choices_.erase(choices_.begin());
    const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
    ASSERT_EQ(w16_queue_post(dialog, kW16WmCommand, static_cast<uint16_t>(kFirstChoiceId + choice), 0, 0, 0), 0);
    ASSERT_EQ(w16_queue_post(dialog, kW16WmCommand, kOkItem, 0, 0, 0), 0);
  }
  void run() { call_(RunIntroAndTitleMenu, VM_FN(RunIntroAndTitleMenu)); }
  // The watched calls of these names, in order.
  std::vector<std::string> calls_of(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& n : order_)
      for (const char* want : names)
        if (n == want) out.push_back(n);
    return out;
  }

  struct Seek {
    uint32_t to;
    int32_t at;  // the intro callback's position when it was asked
  };
  int64_t tick_ = 0;
  int32_t position_ = -1;
  int16_t menu_y_ = 0;
  int32_t skip_cursor_at_ = -1;
  std::set<int32_t> key_at_;
  std::vector<uint16_t> choices_;
  std::vector<std::string> order_;
  std::vector<Seek> seeks_;
  std::vector<FarPtr> scripts_;
  std::map<std::string, std::set<uint32_t>> sites_;
  std::function<void()> on_world_;
  std::function<void(int32_t position, FarPtr entry)> on_notice_;
};

TEST_F(ScenesIntroTest, TheChoicesComeBackToTheMenuUntilANewGameIsChosen) {
  choices_ = {4, 1, 3, 0};
  run();
  EXPECT_TRUE(choices_.empty());
  EXPECT_EQ(calls_of({"ShowHallOfFame", "LoadGameFromFileDialog", "CustomizeWorldDialog", "BeginWorldCreation",
                      "RunNewGameSetup", "MenuZ"}),
            (std::vector<std::string>{"MenuZ", "ShowHallOfFame", "MenuZ", "LoadGameFromFileDialog", "MenuZ",
                                      "CustomizeWorldDialog", "MenuZ", "BeginWorldCreation", "RunNewGameSetup"}));
  ASSERT_GE(seeks_.size(), 2u);
  EXPECT_EQ(seeks_[0].to, 100000u) << "the intro runs out after the menu";
  EXPECT_EQ(seeks_[1].to, 1000u) << "the Birth movie starts at 1000";
  ASSERT_EQ(scripts_.size(), 2u);
  EXPECT_EQ(scripts_[1], gg_addr(gg::g_birthMovieScript));
  EXPECT_EQ(s16(gg_word(gg::g_mainMenuChoice)), 0);
  EXPECT_EQ(menu_y_, window_rect(window_of(window_))[1] + 180) << "the story window's top + 180";
  EXPECT_EQ(gg_read32(gg::g_currentMovie), 0u);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), window_) << "the story window has closed";

  // Every watched call passes its own return address.
  const std::map<std::string, std::set<uint32_t>> expected = {
      {"GR_DialogOpen", {0x0044, 0x06C5}},       {"SetGodPaletteEntries", {0x006A}},
      {"CreateSequencePlayer", {0x00A5}},         {"DestroySequencePlayer", {0x0114, 0x01E8}},
      {"SeekSequence", {0x01AA, 0x0889}},         {"BeginWorldCreation", {0x01B2}},
      {"RunNewGameSetup", {0x020A}},              {"MenuZ", {0x0729}},
      {"LoadGameFromFileDialog", {0x0807}},       {"CustomizeWorldDialog", {0x0826}},
      {"ShowHallOfFame", {0x0847}}};
  for (const auto& [name, returns] : expected) EXPECT_EQ(sites_[name], returns) << name;
}

TEST_F(ScenesIntroTest, AKeyIsNotedAtOnceButJumpsOnlyAfterTick140AndNotAfter1164) {
  key_at_ = {100, 1180};
  choices_ = {0};
  run();
  ASSERT_GE(seeks_.size(), 1u);
  EXPECT_EQ(seeks_[0].to, 1164u);
  EXPECT_EQ(seeks_[0].at, 140) << "the first callback whose player stands past 140";
  EXPECT_EQ(seeks_[1].to, 100000u) << "the key at 1180 seeks nothing";
  EXPECT_EQ(sites_["SeekSequence"], (std::set<uint32_t>{0x01AA, 0x0889, 0x0912}));
  EXPECT_EQ(sites_["SetGameCursor"].count(0x08D7), 1u) << "the skip's cursor";
  EXPECT_EQ(skip_cursor_at_, 100) << "the key is noted at the check of its tick, a multiple of 20";
}

TEST_F(ScenesIntroTest, QuittingEndsTheGameThroughShutdown) {
  choices_ = {5};
  int32_t code = -1;
  try {
    run();
  } catch (const HostExit& e) {
    code = e.code;
  }
  EXPECT_NE(code, -1) << "the process ended";
  const std::vector<std::string> end = calls_of({"GR_DialogClose", "DestroySequencePlayer", "MenuZ"});
  EXPECT_EQ(end, (std::vector<std::string>{"MenuZ", "GR_DialogClose", "GR_DialogClose", "DestroySequencePlayer"}))
      << "the menu, the story window, the player, then the game's end";
  EXPECT_EQ(calls_of({"BeginWorldCreation", "RunNewGameSetup"}).size(), 0u);
}

TEST_F(ScenesIntroTest, MonochromePlaysTheEmptyScriptAndRaisesTheMenu) {
  gg_set_word(gg::g_monochromeMode, 1);
  choices_ = {0};  // a random world: the Earth's picture is not among these resources
  run();
  EXPECT_EQ(menu_y_, window_rect(window_of(window_))[1] + 10);
  ASSERT_EQ(scripts_.size(), 2u);
  EXPECT_EQ(scripts_[0], gg_addr(gg::g_introMovieScript)) << "the intro does not depend on it";
  EXPECT_EQ(scripts_[1], gg_addr(gg::g_emptyMovieScript));
  EXPECT_EQ(s16(gg_word(gg::g_mainMenuChoice)), 0);
  gg_set_word(gg::g_monochromeMode, 0);
}

TEST_F(ScenesIntroTest, TheBirthMovieLooksForAKeyOnlyEveryThirtiethTick) {
  struct Case {
    int32_t position;
    bool skipped;
  };
  for (const Case& c : {Case{20, false}, Case{29, false}, Case{45, false}, Case{30, true}, Case{60, true}, Case{0, true}}) {
    SCOPED_TRACE(c.position);
    gg_set_word(gg::g_movieSkipRequested, 0);
    post_key();
    call_(BirthMovieCallback, VM_FN(BirthMovieCallback), Dword{0}, Dword{static_cast<uint32_t>(c.position)}, Dword{0});
    EXPECT_EQ(gg_word(gg::g_movieSkipRequested), c.skipped ? 1u : 0u);
  }
  gg_set_word(gg::g_movieSkipRequested, 0);
}

TEST_F(ScenesIntroTest, AKeyDuringWorldCreationEndsTheBirthMovie) {
  choices_ = {0};
  on_world_ = [this] {
    // The world's long loops step the active movie; a key reaches the Birth callback's check at 1020.
    post_key();
    for (int i = 0; i < 25; ++i) {
      set_tick(++tick_);
      rt_call_caller_pops(StepActiveSequence, VM_FROM(BeginWorldCreation));
    }
  };
  run();
  EXPECT_EQ(gg_word(gg::g_movieSkipRequested), 1);
  const auto made = std::find(order_.begin(), order_.end(), "--made");
  ASSERT_NE(made, order_.end());
  EXPECT_EQ(std::count(made, order_.end(), std::string("AdvanceMovie")), 0) << "no step after the world is made";
}

TEST_F(ScenesIntroTest, TheNoticeIsDrawnOnlyWithoutAPalette) {
  for (const uint16_t no_palette : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(no_palette);
    gg_set_word(gg::g_noPaletteDevice, no_palette);
    tick_ = 0;
    choices_ = {0};
    // The story window's pixels before the tick's callbacks and after the notice entry's.
    std::vector<uint8_t> before, after;
    const auto story = [] {
      const uint16_t window = window_of(gg_read32(gg::g_currentDialogPort));
      std::vector<uint8_t> out;
      for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 512; ++x) out.push_back(screen_at(window, x, y));
      return out;
    };
    on_notice_ = [&](int32_t position, FarPtr entry) {
      if (position == 700 && entry == 0) before = story();
      if (position == 701 && entry == 0) after = story();
    };
    run();
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(before != after, no_palette == 1);
  }
  on_notice_ = nullptr;
  gg_set_word(gg::g_noPaletteDevice, 0);
}

TEST_F(ScenesIntroTest, AnIntroThatCannotBeMadeCountsAsFinished) {
  // Between the story window and the intro's player every block the heap can give is taken.
  std::vector<uint16_t> taken;
  on_event_ = [&](const CallEvent& e) {
    note(e);
    const std::string name = callee_name(e.callee);
    if (e.phase == 2 && name == "GR_DialogOpen" && taken.empty())
      for (uint16_t h; (h = GlobalAlloc(0x42, 160)) != 0;) taken.push_back(h);
    if (((e.phase == 2 && name == "CreateSequencePlayer") || (e.phase == 1 && name == "BeginWorldCreation")) &&
        !taken.empty()) {
      for (const uint16_t h : taken) GlobalFree(h);
      taken.clear();
    }
  };
  run();
  EXPECT_EQ(calls_of({"MenuZ"}).size(), 0u) << "the title menu is not reached";
  EXPECT_EQ(s16(gg_word(gg::g_mainMenuChoice)), 0);
  EXPECT_EQ(calls_of({"BeginWorldCreation", "RunNewGameSetup"}),
            (std::vector<std::string>{"BeginWorldCreation", "RunNewGameSetup"}));
}

}  // namespace
