// The step reports of the three DOS instances while the whole program plays its intro, title menu
// and Birth natively: start-up's observer over the synthetic DOS edition and PC-98 set, every
// instance's engine observer set as the game begins, the frames stepped on the game's own virtual
// clock, so that no report's frame or time depends on the machine's pace. Each instance's trace is
// cut where its first Birth report comes (the players of the Birth number their sequences 2 and 3,
// the intro's player and the title module report 1): the intro with the title menu before, the
// Birth after, each against its golden text; once played to its end, once cut by a key the
// harness posts at a fixed moment of the game's clock. Then the screens of a played road: the
// modules' reports to the engine observer, from the founded city's screen to the Hall of Fame.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_mux.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/play/dos_title_module.h"
#include "game/ai/ai_leaders.h"
#include "game/map/map_menu_bar.h"
#include "game/reports/reports_fame.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint64_t kStepsFrameUs = 1'000'000 / 60;
constexpr uint16_t kStepsKeyDown = 0x0100, kStepsSpace = 0x20;
constexpr uint64_t kStepsKeyAtUs = 3'500'000;

struct StepsWatch {
  const PresentRecorder* recorder = nullptr;
  uint32_t core_frames = 0;
  uint64_t next_frame_us = 0;
  uint64_t key_at_us = 0;  // the intro's key, on the game's clock (0: none)
  bool key_sent = false;
  std::vector<std::string> lines[kDosInstances];
};
StepsWatch g_steps;

template <int I>
void steps_observe(void*, const DosStepReport* r) {
  char line[200];
  std::snprintf(line, sizeof line, "%s %s %u %u %" PRIu64 " %d", r->name != nullptr ? r->name : "?",
                r->mark != nullptr ? r->mark : "-", r->id, r->frame, r->time, r->value);
  g_steps.lines[I].push_back(line);
}

// The core frames handed on and the instances' frames stepped on the game's clock.
void steps_listen_frames() {
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent&) {
        whole_dos_hand_on_core_frame(g_steps.recorder, &g_steps.core_frames);
        const uint64_t now = w16_virtual_us();
        if (g_steps.key_at_us != 0 && !g_steps.key_sent && now >= g_steps.key_at_us) {
          w16_queue_post(0, kStepsKeyDown, kStepsSpace, 0, 0, 0);
          g_steps.key_sent = true;
        }
        if (now < g_steps.next_frame_us) return;
        g_steps.next_frame_us = now + kStepsFrameUs;
        dos_mux_presentation()->frame(dos_mux_presentation()->context, now);
      },
      nullptr});
}

// The instances outlive a test: each run sets the one observer it reads and clears the other.
void steps_listen() {
  dos_set_step_observer(dos_instance(0), steps_observe<0>, nullptr);
  dos_set_step_observer(dos_instance(1), steps_observe<1>, nullptr);
  dos_set_step_observer(dos_instance(2), steps_observe<2>, nullptr);
  for (int32_t i = 0; i < kDosInstances; ++i) dos_seq_set_engine_observer(dos_instance(i), nullptr, nullptr);
  steps_listen_frames();
}

class WholeDosSteps : public WholeDosRun {
 public:
  int32_t play(uint16_t seed) { return run(seed); }

 protected:
  void SetUp() override {
    WholeDosRun::SetUp();
    g_steps = StepsWatch{};
    g_steps.recorder = &present_;
    g_run.on_begin = steps_listen;
  }
};

// The lines against golden/<name> beside this file, the first differing line named;
// QOR_WRITE_GOLDEN=1 in the environment writes them instead.
void steps_expect_golden(const std::vector<std::string>& lines, const std::string& name) {
  const std::filesystem::path golden = std::filesystem::path(QOR_SOURCE_DIR) / "tests/whole/golden" / name;
  if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
    std::ofstream out(golden, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << golden << " is missing (QOR_WRITE_GOLDEN=1 writes it)";
  std::vector<std::string> want;
  for (std::string l; std::getline(in, l);) want.push_back(l);
  for (size_t i = 0; i < std::min(want.size(), lines.size()); ++i)
    if (want[i] != lines[i]) {
      ADD_FAILURE() << name << " line " << i + 1 << ": \"" << lines[i] << "\", the golden has \"" << want[i] << "\"";
      return;
    }
  EXPECT_EQ(lines.size(), want.size()) << name;
}

// The run to the first turn, each instance's trace cut into the intro's and the Birth's and held
// against golden/dos_steps_<intro|birth><suffix>_<style>.txt.
template <class Fixture>
void steps_run_against_goldens(Fixture& run_of, const std::string& suffix) {
  static const char* const kStyles[kDosInstances] = {"vga", "ega", "pc98"};
  g_last_turn = 1;
  run_of.play(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  for (int32_t i = 0; i < kDosInstances; ++i) {
    const std::vector<std::string>& lines = g_steps.lines[i];
    size_t birth = lines.size();
    for (size_t k = 0; k < lines.size() && birth == lines.size(); ++k) {
      std::istringstream fields(lines[k]);
      std::string name, mark;
      unsigned id = 0;
      fields >> name >> mark >> id;
      if (id >= 2) birth = k;
    }
    const std::vector<std::string> intro(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(birth));
    const std::vector<std::string> story(lines.begin() + static_cast<std::ptrdiff_t>(birth), lines.end());
    EXPECT_FALSE(intro.empty()) << kStyles[i];
    EXPECT_FALSE(story.empty()) << kStyles[i] << ": no Birth report";
    steps_expect_golden(intro, "dos_steps_intro" + suffix + "_" + kStyles[i] + ".txt");
    steps_expect_golden(story, "dos_steps_birth" + suffix + "_" + kStyles[i] + ".txt");
  }
}

// The intro played to its end, the title menu and the Birth.
TEST_F(WholeDosSteps, TheIntroAndTheBirthReportTheirGoldenSteps) { steps_run_against_goldens(*this, ""); }

// A key cuts the intro at a moment of the game's clock: the replicas' traces follow that moment,
// never the machine's pace.
TEST_F(WholeDosSteps, AKeyCuttingTheIntroGivesItsGoldenSteps) {
  g_steps.key_at_us = kStepsKeyAtUs;
  steps_run_against_goldens(*this, "_cut");
  EXPECT_TRUE(g_steps.key_sent);
}

}  // namespace

namespace {

using namespace whole_computer_game;

// The screens of the played road, each instance's modules reporting to its engine observer: the
// founded city's screen (its own road: the first order founds the city and the game opens its
// screen, which the player leaves with Return), then between turns what the player asks for from
// the menu bar (the game's own menu command, as a choice from the bar gives it: the road's keys
// reach the map's orders, not its menu bar), a report and the Qorlexicon's index; the leader
// audience and the Hall of Fame are no menu choices: the game's own calls of them, as
// whole_dos_mux_test.cpp asks for them.
constexpr uint16_t kScreensCityStatusItem = 401;     // the menu bar's city status report
constexpr uint16_t kScreensLexiconIndexItem = 601;   // the Qorlexicon's whole index
constexpr uint32_t kScreensHallOfFameReturn = 0x108006E5;  // the end of a game's call of the Hall of Fame
constexpr uint16_t kScreensEscape = 27;
constexpr uint16_t kScreensCommand = 0x0111, kScreensPageClose = 102;  // a page's close button
constexpr uint32_t kScreensAnswers = 1000;  // an asked screen that takes no answer fails the run
enum ScreensAsk : uint32_t { kScreensReportTurn = 2, kScreensLexiconTurn, kScreensLeaderTurn, kScreensFameTurn };

// The answers' state; the frames and the lines are the steps watch's.
struct ScreenStepsWatch {
  bool in_lexicon = false;   // the Qorlexicon's index asked for and not yet left
  bool picked = false;       // Return given to the index: its selected entry's page
  bool asking = false;       // a screen asked for between turns, not yet left
  uint32_t answers = 0;
};
ScreenStepsWatch g_screen_steps;

void screen_steps_listen() {
  dos_seq_set_engine_observer(dos_instance(0), steps_observe<0>, nullptr);
  dos_seq_set_engine_observer(dos_instance(1), steps_observe<1>, nullptr);
  dos_seq_set_engine_observer(dos_instance(2), steps_observe<2>, nullptr);
  for (int32_t i = 0; i < kDosInstances; ++i) dos_set_step_observer(dos_instance(i), nullptr, nullptr);
  steps_listen_frames();
}

// Between turns, each screen at its own turn; the turn hook's reentry flag is let go around it.
void screen_steps_ask() {
  const uint32_t turn = gg_word(gg::g_gameTurn);
  const uint16_t human = gg_word(gg::g_humanPlayer);
  present_routines.reentry_leave();
  g_screen_steps.asking = true;
  switch (turn) {
    case kScreensReportTurn:
      rt_call_caller_pops(HandleMenuCommand, kWinMainReturn, kScreensCityStatusItem, uint32_t{0});
      break;
    case kScreensLexiconTurn:
      g_screen_steps.in_lexicon = true;
      rt_call_caller_pops(HandleMenuCommand, kWinMainReturn, kScreensLexiconIndexItem, uint32_t{0});
      g_screen_steps.in_lexicon = false;
      break;
    case kScreensLeaderTurn:
      // As the game's own callers do, whatever the answer: the audience ends and its screen closes.
      rt_call_caller_pops(RequestLeaderAudience, kWinMainReturn, static_cast<uint16_t>((human + 1) & 7u),
                          uint16_t{0xFFFF}, uint16_t{0});
      rt_call_caller_pops(EndLeaderAudience, kWinMainReturn);
      break;
    case kScreensFameTurn: rt_call_caller_pops(ShowHallOfFame, kScreensHallOfFameReturn, uint16_t{0xFFFF}); break;
    default: break;
  }
  g_screen_steps.asking = false;
  present_routines.reentry_enter(2, 0);
}

class WholeDosScreenSteps : public WholeDosRun {
 public:
  int32_t play(uint16_t seed) { return run(seed); }

 protected:
  void SetUp() override {
    WholeDosRun::SetUp();
    g_screen_steps = ScreenStepsWatch{};
    g_steps = StepsWatch{};
    g_steps.recorder = &present_;
    g_run.player = true;
    g_run.keys = {'b'};
    g_run.on_begin = [] {
      screen_steps_listen();
      w16_set_queue_hooks(&w16_window_filter, &WholeDosScreenSteps::answer, &w16_dispatch_to_window);
    };
    g_run.on_turn = screen_steps_ask;
  }

  // The screens asked for between turns take Return, a paint of their own dialog first. Their
  // loops hand on only their own dialog's messages: the map's paint waits until they end, so that
  // paint must not hold the answer back. The Qorlexicon's index takes Return (its selected entry's
  // page), a page waiting for a key its close, and back at the index Escape, which leaves it.
  // Everything else as the run answers.
  static uint16_t answer(int32_t all_windows, uint16_t filter_window) {
    ScreenStepsWatch& w = g_screen_steps;
    if (!w.asking || gg_read32(gg::g_currentDialogPort) == 0) return answer_anything(all_windows, filter_window);
    const auto dialog = static_cast<uint16_t>(vm_read16(gg_read32(gg::g_currentDialogPort)));
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window != 0 && (window == dialog || IsChild(dialog, window) != 0)) return window;
    if (++w.answers > kScreensAnswers) {
      g_run.failures.push_back("an asked screen took " + std::to_string(kScreensAnswers) + " answers and still waits");
      throw HostExit{-2};
    }
    g_run.key_waited = false;
    if (!w.in_lexicon) {
      w16_queue_post(dialog, whole_computer_game::kWmChar, kReturnKey, 0, 0, 0);
      return 0;
    }
    // The index waits with no page open; a page that waits has its port open.
    const bool at_index = gg_word(gg::g_lexoPortOpen) == 0;
    const bool leave = at_index && w.picked;
    w.picked = w.picked || at_index;
    if (!at_index)
      w16_queue_post(dialog, kScreensCommand, kScreensPageClose, 0, 0, 0);
    else
      w16_queue_post(dialog, whole_computer_game::kWmChar, leave ? kScreensEscape : kReturnKey, 0, 0, 0);
    return 0;
  }
};

bool screen_steps_has(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& l : lines)
    if (l.compare(0, name.size() + 1, name + " ") == 0) return true;
  return false;
}

// The road's screens in each style: the city screen drawn and left, the report, the Qorlexicon's
// index with an entry's page and its end, the leader audience with its court, and the Hall of Fame,
// each instance's steps against golden/dos_steps_screens_<style>.txt.
TEST_F(WholeDosScreenSteps, TheRoadsScreensReportTheirGoldenSteps) {
  static const char* const kStyles[kDosInstances] = {"vga", "ega", "pc98"};
  static const char* const kMust[] = {"city",      "city_draw", "city_end", "report", "report_end",
                                      "lexo_index", "lexo_page", "lexo_end", "leader", "leader_end",
                                      "fame",       "fame_end"};
  // The run ends at the Hall of Fame's turn, once it is left.
  g_last_turn = kScreensFameTurn;
  play(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  EXPECT_EQ(g_run.seen.turns, kScreensFameTurn);
  EXPECT_TRUE(g_screen_steps.picked) << "no entry picked from the index";
  for (int32_t i = 0; i < kDosInstances; ++i) {
    SCOPED_TRACE(kStyles[i]);
    for (const char* name : kMust) EXPECT_TRUE(screen_steps_has(g_steps.lines[i], name)) << "no \"" << name << "\"";
    steps_expect_golden(g_steps.lines[i], std::string("dos_steps_screens_") + kStyles[i] + ".txt");
  }
}

}  // namespace
