// The player's road through the whole program natively, over the synthetic DOS edition and PC-98
// set: the player keeps the human nation and founds a city at the first order. The synthetic
// edition offers the human's nation no city name, so the player types one into the game's text
// entry; at the city screen the player asks for the production choice, and the three DOS
// instances show their replica of it. The frames are stepped on the game's virtual clock, so that
// every picture is the same in every run. An emissary's audience takes the DOS Return at each
// speech, and its court animates on each instance's screen as the game draws its frames.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/dos_mux.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/leader/dos_leader_module.h"
#include "dos/menus/dos_rdlg.h"
#include "dos/reports/dos_reports.h"
#include "game/ai/ai_leaders.h"
#include "game/map/map_menu_bar.h"
#include "game/units/units_texts.h"
#include "present/core_snapshot.h"
#include "support/golden_png.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint64_t kRoadFrameUs = 1'000'000 / 60;
constexpr uint16_t kRoadChangeProduction = 'c';  // the city screen's key for the production choice
constexpr uint16_t kRoadScanReturn = 28;
constexpr int32_t kRoadKeyWait = 200000;  // the game's looks at its queue the replica's answer may take

// A picture an instance presented.
struct RoadPicture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct RoadWatch {
  const PresentRecorder* recorder = nullptr;
  HostInputDouble* input = nullptr;
  uint32_t core_frames = 0;
  uint64_t next_frame_us = 0;
  bool ask_production = false;  // the player asks for the production choice at the city screen
  bool asked = false;
  bool left = false;  // the city screen left after the choice
  bool city_screen = false;      // the city screen came
  int32_t production_rows = -1;  // the VGA replica's rows when its moment was taken
  uint16_t production_dialog = 0;
  RoadPicture production[kDosInstances];  // each instance's picture at the replica's moment
  uint16_t ports[kDosInstances][2] = {};   // each instance's city ports' bitmaps then
  // The player answers the replica with a DOS key (Return) as the host hands it on, the game's own
  // dialog answered by nobody; what the game then chose, and the city then builds.
  bool dos_keys = false;
  bool keys_sent = false;
  int32_t waited = 0;     // the game's looks at its queue since the key was sent
  int32_t row = -1;       // the replica's selection when the key was sent
  int32_t list_row = -1;  // the game's own list's selection then
  int16_t built = -1;     // what the city built then
  int16_t chosen = -1;
  int16_t builds = -1;
};
RoadWatch g_road;

// As the controller runs the program: the core frames handed on and a frame on the game's clock.
void road_step_frames() {
  whole_dos_hand_on_core_frame(g_road.recorder, &g_road.core_frames);
  const uint64_t now = w16_virtual_us();
  if (now < g_road.next_frame_us) return;
  g_road.next_frame_us = now + kRoadFrameUs;
  dos_mux_presentation()->frame(dos_mux_presentation()->context, now);
}

const DosReplicaDialog* road_production_replica(const DosEngine* e) {
  for (const DosReplicaDialog& r : e->rdlg.records)
    if (r.kind == kDosRdlgProduction && r.shown && r.built) return &r;
  return nullptr;
}

void road_listen() {
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent& e) {
        road_step_frames();
        if (gg_word(gg::g_cityScreenActive) != 0) g_road.city_screen = true;
        if (e.phase == 2 && e.callee == VM_FN(ChooseCityProduction)->address && g_road.production_dialog != 0 &&
            g_road.chosen < 0)
          g_road.chosen = static_cast<int16_t>(vm_regs.ax);
      },
      nullptr});
}

// The host's routing of a key on the DOS screen: through the instances' input translation, their
// own events handed over as the game looks for input.
int32_t road_route_input(const InputEvent* e, InputEvent* out, int32_t capacity) {
  if (e->target == 1 || e->target == 2) return dos_mux_input_translate(e, out, capacity);
  out[0] = *e;
  return 1;
}
int32_t road_route_text(InputEvent* out, int32_t capacity) {
  return dos_mux_input_pending(out, capacity, w16_virtual_us());
}

// Return on the DOS screen (the host's target 1).
InputEvent road_key(uint16_t kind, uint16_t character) {
  InputEvent e = input_key(kind, kReturnKey, kRoadScanReturn, character);
  e.target = 1;
  return e;
}

class WholeDosRoad : public WholeDosRun {
 protected:
  void SetUp() override {
    WholeDosRun::SetUp();
    g_road = RoadWatch{};
    g_road.recorder = &present_;
    g_road.input = &input_;
    g_run.player = true;
    g_run.keys = {'b'};
    answer_ = &WholeDosRoad::answer_at_moments;
    also_listen_ = nullptr;
    g_run.on_begin = [] {
      road_listen();
      if (also_listen_ != nullptr) also_listen_();
      present_routines.route_input = road_route_input;
      present_routines.route_text = road_route_text;
      w16_set_queue_hooks(&w16_window_filter, answer_, &w16_dispatch_to_window);
    };
  }
  // The paint source that answers the game's waits, and a listener of a test's own beside the road's.
  static inline uint16_t (*answer_)(int32_t, uint16_t) = nullptr;
  static inline void (*also_listen_)() = nullptr;

  // The moment of the production replica: once the game's choice waits for its answer, nothing
  // left to paint, the instances' pictures of the frame then.
  static uint16_t answer_at_moments(int32_t all_windows, uint16_t filter_window) {
    const DosReplicaDialog* r = road_production_replica(dos_instance(0));
    if (r != nullptr && g_road.production_dialog == 0 && w16_next_paint_window(all_windows, filter_window) == 0) {
      g_road.production_dialog = r->handle;
      g_road.production_rows = r->rows;
      whole_dos_hand_on_core_frame(g_road.recorder, &g_road.core_frames);
      dos_mux_presentation()->frame(dos_mux_presentation()->context, w16_virtual_us());
      for (int32_t i = 0; i < kDosInstances; ++i) {
        const Surface* s = dos_instance(i)->entries->surface(dos_instance(i));
        if (s == nullptr) continue;
        g_road.ports[i][0] = dos_instance(i)->city.visit.port_bitmap_1;
        g_road.ports[i][1] = dos_instance(i)->city.visit.port_bitmap_2;
        RoadPicture& p = g_road.production[i];
        p.width = s->width;
        p.height = s->height;
        p.pixels.assign(s->pixels, s->pixels + static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
      }
    }
    // The replica waiting for the player: the DOS key on the DOS screen, once; the game's dialog is
    // left to it (a bounded wait, so that a key lost fails the test instead of hanging it).
    if (g_road.dos_keys && r != nullptr && g_road.chosen < 0) {
      if (!g_road.keys_sent) {
        g_road.keys_sent = true;
        g_road.row = r->selected;
        g_road.list_row = core_listbox_selection(r->list_control);
        g_road.built = city_record(0).production_code();
        g_road.input->ring.push_back(road_key(kInputKeyDown, 0x8000 | kReturnKey));
        g_road.input->ring.push_back(road_key(kInputKeyUp, 0));
      }
      if (++g_road.waited < kRoadKeyWait) return w16_next_paint_window(all_windows, filter_window);
    }
    // The city screen waiting for the player: the key of the production choice instead of its answer.
    if (g_road.ask_production && !g_road.asked && gg_word(gg::g_cityScreenActive) != 0 &&
        gg_read32(gg::g_currentDialogPort) == gg_read32(gg::g_cityScreenWindow) &&
        w16_next_paint_window(all_windows, filter_window) == 0) {
      g_road.asked = true;
      w16_queue_post(static_cast<uint16_t>(vm_read16(gg_read32(gg::g_currentDialogPort))), whole_computer_game::kWmChar,
                     kRoadChangeProduction, 0, 0, 0);
      return 0;
    }
    // Back at the city screen after the choice: its loop paints nothing outside it, and the map the
    // choice's dialog uncovered waits for its paint until the screen is left, so that paint must
    // not hold the leaving key back.
    if (g_road.asked && !g_road.left && gg_word(gg::g_cityScreenActive) != 0 &&
        gg_read32(gg::g_currentDialogPort) == gg_read32(gg::g_cityScreenWindow)) {
      g_road.left = true;
      g_road.builds = city_record(0).production_code();
      w16_queue_post(static_cast<uint16_t>(vm_read16(gg_read32(gg::g_currentDialogPort))), whole_computer_game::kWmChar,
                     whole_computer_game::kReturnKey, 0, 0, 0);
      return 0;
    }
    return answer_anything(all_windows, filter_window);
  }
};

std::string road_city_name(uint16_t city) {
  std::string name;
  const FarPtr cell = gg_addr(gg::g_cityNames, city_record(city).name_index());
  for (uint32_t i = 0; i < gg::g_cityNames.element_bytes; ++i) {
    const auto c = static_cast<char>(vm_read8(vm_far_add(cell, i)));
    if (c == 0) break;
    name += c;
  }
  return name;
}

// The first order founds a city: the entry offered empty takes the player's typed name, the city
// screen comes and goes, and the turns go on to the run's last.
TEST_F(WholeDosRoad, AFoundedCityTakesTheTypedNameAndTheTurnsGoOn) {
  g_last_turn = 3;
  const int32_t code = run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  EXPECT_NE(code, -2) << "the run waited for ever";
  EXPECT_EQ(g_run.seen.turns, 3u);
  EXPECT_EQ(g_run.orders, 1u) << "the settler's order; the city has no unit then";
  EXPECT_TRUE(g_road.city_screen);
  EXPECT_EQ(road_city_name(0), kTypedName);
}


// At the new city's screen the player asks for the production choice: each instance shows the
// DOS replica of the game's list over the city screen, its picture at the moment the game waits for
// the answer against golden/dos_production_<style>.png; the answer taken, the turns go on.
TEST_F(WholeDosRoad, TheProductionReplicaAtItsMomentInEachStyle) {
  static const char* const kStyles[kDosInstances] = {"vga", "ega", "pc98"};
  g_road.ask_production = true;
  g_last_turn = 2;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  EXPECT_EQ(g_run.seen.turns, 2u);
  ASSERT_TRUE(g_road.asked) << "no city screen";
  ASSERT_NE(g_road.production_dialog, 0) << "no production replica";
  EXPECT_GT(g_road.production_rows, 0);
  for (int32_t i = 0; i < kDosInstances; ++i) {
    SCOPED_TRACE(kStyles[i]);
    // The city screen's two ports, known by their call places, are the module's while it shows.
    EXPECT_NE(g_road.ports[i][0], 0) << "the city screen's port";
    EXPECT_NE(g_road.ports[i][1], 0) << "the city overlay's port";
    EXPECT_NE(g_road.ports[i][0], g_road.ports[i][1]);
    const RoadPicture& p = g_road.production[i];
    ASSERT_FALSE(p.pixels.empty());
    expect_golden_png(std::filesystem::path(QOR_SOURCE_DIR) / "tests/whole/golden" /
                          (std::string("dos_production_") + kStyles[i] + ".png"),
                      p.pixels.data(), p.width, p.height);
  }
}

// The replica answers the game from a DOS key: Return on the DOS screen, routed through the
// instances as the host routes it, chooses the replica's own row (the first: the DOS box starts
// there), not the row the game's list preselects (what the city builds); the game's dialog, which no
// one answers, takes the replica's answer, and the city builds it.
TEST_F(WholeDosRoad, TheProductionReplicaAnswersTheGameFromADosKey) {
  g_road.ask_production = true;
  g_road.dos_keys = true;
  g_last_turn = 2;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(g_road.keys_sent) << "no production replica";
  ASSERT_EQ(g_road.row, 0);
  ASSERT_NE(g_road.list_row, g_road.row) << "the game's own answer would be the replica's";
  EXPECT_LT(g_road.waited, kRoadKeyWait) << "the game's dialog never took the replica's answer";
  EXPECT_GE(g_road.chosen, 0);
  EXPECT_NE(g_road.chosen, g_road.built) << "the game's preselected row chosen, not the replica's";
  EXPECT_EQ(g_road.builds, g_road.chosen);
  EXPECT_EQ(g_run.seen.turns, 2u);
}

// An emissary's audience on the DOS screen: after the question, each of the leader's speeches (the
// greeting, then the peace offer from the edition's king texts) waits for the player's Return on the
// DOS screen, routed through the instances as the host routes it; the game's own dialog is answered
// by nobody. A speech with no text would shrink the leader's dialog and uncover the map, whose paint
// the menu's loop drops unpainted and so takes before any message of its own: the loop would hold
// the Return's answer and never look at it again.
struct SpeechWatch {
  bool audience = false;   // the audience asked for at the end of the first turn
  int32_t speeches = 0;    // the leader's speeches begun
  int32_t keyed = 0;       // the speeches given their key
  int32_t answered = 0;    // the speeches that ended
  int32_t waited = 0;      // the game's looks at its queue since the last key
  int32_t stuck = -1;      // the speech that took no key
  // The court's animation: the key held back until the game has drawn this many of the leader's
  // frames; each instance's shown page as each frame begins while its court shows, and the
  // frames' copies to the window by the part they draw.
  int32_t hold_frames = 0;
  int32_t frames = 0;
  std::vector<uint64_t> court_pictures[kDosInstances];
  int32_t copies[3] = {};  // attendants, upper face, lower face
};
SpeechWatch g_speech;

uint64_t speech_page_hash(const DosSurface& page) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t i = 0; i < page.width * page.height; ++i) h = (h ^ page.pixels[i]) * 1099511628211ull;
  return h;
}

void speech_listen() {
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent& e) {
        if (e.phase == 1 && e.callee == VM_FN(CopyPortToWindow)->address) {
          const uint32_t sites[3] = {0x11603061, 0x1160317F, 0x11603246};
          for (int32_t k = 0; k < 3; ++k) g_speech.copies[k] += e.return_address == sites[k] ? 1 : 0;
        }
        // Watched on its entry alone: each frame finds the pages as the frame before left them.
        if (e.phase == 1 && e.callee == VM_FN(DrawLeaderAnimationFrame)->address) {
          ++g_speech.frames;
          for (int32_t i = 0; i < kDosInstances; ++i) {
            DosEngine* engine = dos_instance(i);
            if (engine->leader.phase == kDosLeaderShowing)
              g_speech.court_pictures[i].push_back(speech_page_hash(dos_front_screen(engine)->pages[0]));
          }
        }
        if (e.callee != VM_FN(ShowLeaderMessage)->address) return;
        if (e.phase == 1) ++g_speech.speeches;
        if (e.phase == 2) ++g_speech.answered;
      },
      nullptr});
}

void speech_audience() {
  if (g_speech.audience || gg_word(gg::g_gameTurn) != 1) return;
  g_speech.audience = true;
  const uint16_t human = gg_word(gg::g_humanPlayer);
  uint16_t nation = 1;
  while (nation == human || nation == 0) ++nation;
  present_routines.reentry_leave();
  rt_call_caller_pops(RequestLeaderAudience, kWinMainReturn, nation, uint16_t{0xFFFF}, uint16_t{0});
  rt_call_caller_pops(LoadKingText, kWinMainReturn, gg_addr(gg::g_strAudPeaceOfferText));
  rt_call_caller_pops(ShowLeaderMessage, kWinMainReturn, gg_addr(gg::g_messageText), uint16_t{20}, uint16_t{139});
  rt_call_caller_pops(EndLeaderAudience, kWinMainReturn);
  present_routines.reentry_enter(2, 0);
}

class WholeDosSpeech : public WholeDosRoad {
 protected:
  void SetUp() override {
    WholeDosRoad::SetUp();
    g_speech = SpeechWatch{};
    g_run.on_turn = speech_audience;
    answer_ = &WholeDosSpeech::answer_speeches;
    also_listen_ = speech_listen;
  }
  static uint16_t answer_speeches(int32_t all_windows, uint16_t filter_window) {
    const bool speaking = gg_word(gg::g_menuActive) == 1 && g_speech.speeches > g_speech.answered;
    if (speaking && g_speech.stuck < 0) {
      // The menu's loop drops the paints of windows outside it: those do not hold the key back.
      const uint16_t window = w16_next_paint_window(all_windows, filter_window);
      const uint16_t dialog = gg_read32(gg::g_currentDialogPort) != 0
                                  ? static_cast<uint16_t>(vm_read16(gg_read32(gg::g_currentDialogPort)))
                                  : 0;
      const bool settled = window == 0 || (window != dialog && IsChild(dialog, window) == 0);
      const bool held = g_speech.speeches == 1 && g_speech.frames < g_speech.hold_frames;
      if (g_speech.keyed < g_speech.speeches && settled && !held) {
        g_speech.keyed = g_speech.speeches;
        g_speech.waited = 0;
        g_road.input->ring.push_back(road_key(kInputKeyDown, 0x8000 | kReturnKey));
        g_road.input->ring.push_back(road_key(kInputKeyUp, 0));
      }
      // Every paint is handed on as it is, those the menu's loop drops too: its timer, which steps
      // the animation, comes only once nothing is left to paint (a bounded wait, so that a court
      // that never moves fails the test instead of hanging it).
      if (++g_speech.waited < kRoadKeyWait) return window;
      g_speech.stuck = g_speech.speeches;
    }
    return answer_anything(all_windows, filter_window);
  }
};

TEST_F(WholeDosSpeech, EachOfTheLeadersSpeechesTakesTheDosReturn) {
  g_last_turn = 2;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(g_speech.audience);
  EXPECT_EQ(g_speech.speeches, 2);
  EXPECT_EQ(g_speech.stuck, -1) << "speech " << g_speech.stuck << " took no DOS key";
  EXPECT_EQ(g_speech.answered, 2);
}

// While the leader greets, the game's animation draws the court's frames, and each instance's
// court follows them on its own screen: the attendants' and the faces' copies to the window tell
// the instances which part to draw, and the shown page changes from frame to frame.
TEST_F(WholeDosSpeech, TheDosCourtsAnimateWithTheGamesFrames) {
  static const char* const kStyles[kDosInstances] = {"vga", "ega", "pc98"};
  g_speech.hold_frames = 24;
  g_last_turn = 2;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(g_speech.audience);
  // Every speech took the DOS key with every paint handed on: no answer of the harness's stood in.
  EXPECT_EQ(g_speech.stuck, -1) << "speech " << g_speech.stuck << " took no DOS key";
  EXPECT_EQ(g_speech.answered, 2);
  EXPECT_GE(g_speech.frames, g_speech.hold_frames);
  EXPECT_GT(g_speech.copies[0], 0) << "no attendant drawn";
  EXPECT_GT(g_speech.copies[2], 0) << "no lower face drawn";
  for (int32_t i = 0; i < kDosInstances; ++i) {
    SCOPED_TRACE(kStyles[i]);
    const std::vector<uint64_t>& pictures = g_speech.court_pictures[i];
    ASSERT_GE(pictures.size(), static_cast<size_t>(g_speech.hold_frames)) << "the court not shown while the frames came";
    // The lower face alone takes three frames while the leader talks: at least three pictures.
    std::vector<uint64_t> distinct(pictures);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.size(), 3u);
    size_t changes = 0;
    for (size_t k = 1; k < pictures.size(); ++k) changes += pictures[k] != pictures[k - 1] ? 1 : 0;
    EXPECT_GE(changes, pictures.size() / 4) << "the court stays still";
  }
}

}  // namespace

namespace {

using namespace whole_computer_game;

// The Qorlexicon's whole index from the menu bar, on the DOS screen: a press on an entry opens the
// game's page of it, Return goes through the page (the first turning it to its facts when it waits
// for that), and back at the index the next entry is pressed: one from each of the index's three
// columns, the first column's the earliest of the game's list but its first row, the others' the
// latest their columns hold, which lie pages down the game's list of one column. After the last a
// key leaves the index: the DOS index answers every key with Escape for its window, which is the
// game's active window then. Every answer is the instance's own; the game's dialogs are answered by
// nobody.
constexpr uint16_t kLexoIndexItem = 601;  // the menu bar's whole index
constexpr uint16_t kLexoEscape = 27, kLexoScanEscape = 1;
constexpr int32_t kLexoColumns = 3;
enum LexoStage { kLexoAsked, kLexoPressed, kLexoOnPage, kLexoBack, kLexoKeyed, kLexoLeft };

// One entry pressed: its index slot and column, its row of the game's list, the list's selection
// when the page opened, the page's keys given.
struct LexoPress {
  int32_t slot = -1, column = -1, row = -1, opened = -1, pages = 0;
};

struct LexoWatch {
  bool asked = false;          // the index asked for at the first turn's end
  LexoStage stage = kLexoAsked;
  std::vector<LexoPress> presses;  // chosen at the index's first showing
  size_t next = 0;                 // the press under way
  bool turned = false;         // a key turned a page to its facts
  int32_t waited = 0;          // the game's looks at its queue since the last act
  LexoStage stuck = kLexoLeft;  // the stage that waited too long
  uint16_t list_window = 0, active = 0;  // the index's window and the game's active window when keyed
  int32_t list_rows = 0;                 // the rows the game's list shows at once
};
LexoWatch g_lexo;

const DosLexoState& lexo_state() { return dos_instance(dos_mux_shown_index())->lexo.state; }

void lexo_ask() {
  if (g_lexo.asked || gg_word(gg::g_gameTurn) != 1) return;
  g_lexo.asked = true;
  present_routines.reentry_leave();
  rt_call_caller_pops(HandleMenuCommand, kWinMainReturn, kLexoIndexItem, uint32_t{0});
  if (g_lexo.stage == kLexoKeyed) g_lexo.stage = kLexoLeft;
  present_routines.reentry_enter(2, 0);
}

// The entries to press, one a column of the index: the column's slot of the earliest row of the
// game's list but the first (column 0), or of the latest row (the others). The DOS index lists the
// DOS data's names, of which the game's list holds only some.
std::vector<LexoPress> lexo_presses(DosEngine* e) {
  const DosLexoIndex& index = e->lexo.state.index;
  std::vector<LexoPress> out;
  for (int32_t column = 0; column < kLexoColumns; ++column) {
    LexoPress best;
    for (int32_t slot = 0; slot < index.count; ++slot) {
      if ((index.x[slot] - index.x[0]) / std::max<int32_t>(index.column_width, 1) != column) continue;
      const int32_t row = dos_lexo_list_item(e, slot);
      if (row < 1) continue;
      if (best.slot < 0 || (column == 0 ? row < best.row : row > best.row)) best = {slot, column, row, -1, 0};
    }
    if (best.slot >= 0) out.push_back(best);
  }
  return out;
}

InputEvent lexo_press(uint16_t kind, int32_t x, int32_t y) {
  InputEvent e{};
  e.kind = kind;
  e.x = static_cast<int16_t>(x);
  e.y = static_cast<int16_t>(y);
  e.buttons = kind == kInputLeftDown ? 1 : 0;
  e.target = 1;
  return e;
}

class WholeDosLexo : public WholeDosRoad {
 protected:
  void SetUp() override {
    WholeDosRoad::SetUp();
    g_lexo = LexoWatch{};
    g_run.on_turn = lexo_ask;
    answer_ = &WholeDosLexo::answer_lexo;
  }
  static uint16_t answer_lexo(int32_t all_windows, uint16_t filter_window) {
    if (!g_lexo.asked || g_lexo.stage == kLexoLeft || g_lexo.stuck != kLexoLeft)
      return answer_anything(all_windows, filter_window);
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window != 0) return window;
    const DosLexoState& s = lexo_state();
    const bool at_index = s.section_active && s.index_shown && !s.page_shown && s.list_window != 0;
    HostInputDouble& input = *g_road.input;
    DosEngine* e = dos_instance(dos_mux_shown_index());
    switch (g_lexo.stage) {
      case kLexoAsked:
        if (at_index && s.index.count > 0) {
          if (g_lexo.presses.empty()) {
            g_lexo.presses = lexo_presses(e);
            uint16_t index_window = 0, list = 0;
            W16WindowInfo info{};
            if (dos_lexo_index_cursor(e, &index_window, &list) && core_window_info(list, &info))
              g_lexo.list_rows = (info.client_rect.bottom - info.client_rect.top) /
                                 std::max(core_listbox_item_height(list), 1);
          }
          if (g_lexo.next >= g_lexo.presses.size()) {
            g_lexo.stage = kLexoBack;
            break;
          }
          const LexoPress& p = g_lexo.presses[g_lexo.next];
          const int32_t x = s.index.x[p.slot] + 2, y = s.index.y[p.slot] + 2;
          input.ring.push_back(lexo_press(kInputLeftDown, x, y));
          input.ring.push_back(lexo_press(kInputLeftUp, x, y));
          g_lexo.stage = kLexoPressed;
          g_lexo.waited = 0;
        }
        break;
      case kLexoPressed:
        if (s.page_shown) {
          g_lexo.stage = kLexoOnPage;
          g_lexo.presses[g_lexo.next].opened = core_listbox_selection(e->rdlg.pick_list);
        }
        break;
      case kLexoOnPage:
        if (!s.page_shown && at_index) {
          // Back at the index: the next entry, or the key that leaves.
          g_lexo.stage = ++g_lexo.next < g_lexo.presses.size() ? kLexoAsked : kLexoBack;
          g_lexo.waited = 0;
        } else if (s.page_shown && g_lexo.waited > 20) {
          g_lexo.turned = g_lexo.turned || s.turn_pending;
          ++g_lexo.presses[g_lexo.next].pages;
          input.ring.push_back(road_key(kInputKeyDown, 0x8000 | kReturnKey));
          input.ring.push_back(road_key(kInputKeyUp, 0));
          g_lexo.waited = 0;
        }
        break;
      case kLexoBack: {
        g_lexo.list_window = s.list_window;
        g_lexo.active = core_active_window();
        InputEvent down = input_key(kInputKeyDown, kLexoEscape, kLexoScanEscape, 0x8000 | kLexoEscape);
        InputEvent up = input_key(kInputKeyUp, kLexoEscape, kLexoScanEscape, 0);
        down.target = up.target = 1;
        input.ring.push_back(down);
        input.ring.push_back(up);
        g_lexo.stage = kLexoKeyed;
        g_lexo.waited = 0;
        break;
      }
      default: break;
    }
    if (++g_lexo.waited > kRoadKeyWait) {
      g_lexo.stuck = g_lexo.stage;
      throw HostExit{-2};
    }
    return 0;
  }
};

TEST_F(WholeDosLexo, TheDosIndexOpensTheEntryPressedInEachColumn) {
  g_last_turn = 2;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(g_lexo.asked);
  EXPECT_EQ(g_lexo.stuck, kLexoLeft) << "stage " << g_lexo.stuck << " of press " << g_lexo.next << " took no answer";
  ASSERT_EQ(g_lexo.presses.size(), static_cast<size_t>(kLexoColumns)) << "a column without an entry of the game's";
  int32_t deepest = 0;
  for (const LexoPress& p : g_lexo.presses) {
    EXPECT_GE(p.pages, 1) << "no page opened from the press on slot " << p.slot << " (column " << p.column << ")";
    EXPECT_EQ(p.opened, p.row) << "the page opened is not that of slot " << p.slot << " (column " << p.column << ")";
    deepest = std::max(deepest, p.row);
  }
  // The game's list shows fewer rows than the deepest entry's: reaching it took the list's own paging.
  EXPECT_GE(deepest, g_lexo.list_rows) << "every entry pressed lay on the list's first page";
  EXPECT_EQ(g_lexo.list_window, g_lexo.active) << "the index's window is not the game's active window";
  EXPECT_EQ(g_lexo.stage, kLexoLeft) << "the index was not left";
  EXPECT_FALSE(lexo_state().section_active);
  EXPECT_EQ(g_run.seen.turns, 2u);
}

}  // namespace
