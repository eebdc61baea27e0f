// Fuzzes the judging of host input on DOS screens: any key event on any context (kind, core
// state, menu, item map, held keys) classifies without reading past the map or the menu, never
// sets the two unused class bits, and the rule found meets the context and the classes; releases
// and rectangle cuts stay within their bounds. Then a host's sequence of events on random screen
// answers goes through ops slots 1, 2 and 3 as the host's router takes them: no slot writes more
// than its room, and no key or button release reaches the core without a press it saw first.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_click_point.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/core/surface/dos_surface.h"
#include "fuzz_bytes.h"
#include "host/host_input.h"
#include "support/dos_modules_double.h"

namespace {

// Aborting makes a broken rule a crash that the fuzzer records with its input, and unlike assert
// it also stays active in builds that define NDEBUG.
void dos_input_check(bool ok) {
  if (!ok) std::abort();
}

// Cuts one rectangle out of a short list and checks what is left. Coordinates are raw 16-bit
// values, so the list and the cutter may both hold empty or inverted rectangles. The list is
// static and only its first count entries are rewritten, so later entries may still hold values
// from an earlier input.
void fuzz_rects(FuzzBytes& in) {
  static DosRect list[kDosRectListMax];
  const int32_t count = static_cast<int32_t>(in.take(1) % 8);
  for (int32_t i = 0; i < count; ++i)
    list[i] = DosRect{static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2)),
                      static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2))};
  const DosRect r{static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2)),
                  static_cast<int16_t>(in.take(2))};
  // The limit is drawn apart from the count and may be the smaller one. With 7 rectangles and a
  // limit of 3, the check below accepts at most 3 pieces or an unchanged count of 7.
  const int32_t limit = static_cast<int32_t>(in.take(2) % 300);
  const int32_t n = dos_rects_subtract(list, count, limit, r);
  dos_input_check(n >= 0 && n <= kDosRectListMax && (n <= limit || n == count));
  for (int32_t i = 0; i < n; ++i) {
    const DosRect& p = list[i];
    // Each piece left must have an area, even where the list came in with empty or inverted
    // entries, so the subtraction has to drop those as well.
    dos_input_check(p.left < p.right && p.top < p.bottom);
    const bool r_empty = r.left >= r.right || r.top >= r.bottom;
    // Edges are half open: a piece that ends at 10 and a cutter that starts at 10 only touch,
    // which passes. An empty cutter covers nothing, so the overlap test is waived for it.
    dos_input_check(r_empty || p.right <= r.left || r.right <= p.left || p.bottom <= r.top || r.bottom <= p.top);
  }
}

// What the core's window manager answers the sequence: the same for a whole input.
struct SequenceCore {
  int32_t menu_bar_open;
  uint16_t active_window;
};
// A function-local static lets the lambdas installed in input_core read these answers without
// captures. random_answers replaces them once for each sequence.
SequenceCore& sequence_core() {
  static SequenceCore core;
  return core;
}

// The menu and item map behind a sequence's screen. fuzz_sequence keeps one static instance, so
// pointers to them stay valid while its events run.
struct SequenceData {
  DosMenu menu;
  int8_t map[20];
};

// A box record of the key as the box module keeps it, drawn nowhere; none without a menu.
void fuzz_input_box(DosEngine* engine, uint16_t key, uint8_t kind, uint8_t layer, const DosMenu* menu) {
  // With no menu nothing is recorded, which is why callers that look the box up afterwards must
  // test the result for null.
  if (menu != nullptr) dos_test_box(engine, key, kind, layer, *menu);
}

// Maybe a drop-down of some level over the host frame, its rows standing for commands and core
// items of the input's choosing.
void fuzz_input_dropdown(DosEngine* engine, FuzzBytes& in, const DosMenu* menu) {
  const uint32_t level = in.take(1) % 9;
  // Levels 1 to 7 give a drop-down; 0 and 8 give none and take no further bytes from the input.
  if (level == 0 || level > 7) return;
  fuzz_input_box(engine, static_cast<uint16_t>(kDosBoxDropDownKey + level), 4, 2, menu);
  DosBoxRecord* box = dos_preskin_box_of(engine, static_cast<uint16_t>(kDosBoxDropDownKey + level));
  if (box == nullptr) return;
  box->surface.scale = 1;
  box->host_x = static_cast<int32_t>(in.take(1)) * 2;
  box->host_y = static_cast<int32_t>(in.take(1));
  box->content.item_count = static_cast<int16_t>(in.take(1) % 33);
  box->content.disabled_mask = in.take(2);
  // Every id and rectangle slot is filled whatever item_count says, so no slot depends on what the
  // record held before.
  for (int32_t i = 0; i < kDosMenuRecordItems; ++i) {
    box->content.ids[i] = static_cast<int16_t>(in.take(2));
    // A byte times three reaches 765, beyond the largest event position of fuzz_sequence (679
    // across, 479 down), so rows may lie partly or wholly out of reach.
    for (int16_t& v : box->content.rects[i]) v = static_cast<int16_t>(in.take(1) * 3);
  }
}

// Builds one random screen for a sequence. The engine outlives the input, so the old screen states
// are cleared before new ones are drawn; a leftover would make a result depend on earlier inputs
// and a saved input fail to replay.
void random_answers(DosEngine* engine, FuzzBytes& in, SequenceData* d) {
  DosModuleAnswers& a = *engine->answers;
  dos_module_answers_clear(&a);
  engine->setup.active = engine->setup.shown = engine->setup.list_valid = 0;
  engine->boxes = DosBoxState{};
  engine->bar = DosBarState{};
  engine->city.visit = DosCityVisit{};
  engine->report.state = DosReportState{};
  std::memset(&d->menu, 0, sizeof d->menu);
  for (uint8_t& k : d->menu.keys) k = static_cast<uint8_t>(in.take(1));
  d->menu.item_count = static_cast<int16_t>(in.take(1) % 24);
  // The selection runs from -2 to 23 and is independent of item_count, so it can be negative or
  // lie past the last row.
  d->menu.selected = static_cast<int8_t>(static_cast<int32_t>(in.take(1) % 26) - 2);
  d->menu.disabled_mask = in.take(2);
  d->menu.right = 320;
  // Row heights here are 1 to 12; the menu of the single-event part below also tries 0.
  d->menu.row_height = static_cast<int16_t>(1 + in.take(1) % 12);
  for (int8_t& m : d->map) m = static_cast<int8_t>(static_cast<int32_t>(in.take(1) % 24) - 2);
  // One byte makes two choices: its top bit says whether there is a menu, and the whole byte
  // modulo 12 picks the screen. 0x84 is 132, so it gives case 0 with a menu, while 0x04 gives case
  // 4 without one.
  const uint32_t screen = in.take(1);
  DosMenu* menu = (screen & 0x80) != 0 ? &d->menu : nullptr;
  DosCustomState& custom = engine->custom;
  custom.state = 0;
  custom.row = -1;
  custom.dialog = 0;
  // The rows are not reset as a whole, so each drawn mark is cleared by hand; otherwise a question
  // box of an earlier input would still count as standing.
  for (DosCustomRow& row : custom.rows) row.drawn = 0;
  DosTitleState& t = engine->title.record;
  t = DosTitleState{};
  t.state = static_cast<uint8_t>(in.take(1) % 10);
  t.in_menu = static_cast<uint8_t>(in.take(1) & 1);
  t.menu_polling = static_cast<uint8_t>(in.take(1) & 1);
  t.menu_kind = static_cast<uint8_t>(in.take(1) % 4);
  t.menu_row = static_cast<int8_t>(static_cast<int32_t>(in.take(1) % 8) - 1);
  t.setup_kind = static_cast<uint8_t>(in.take(1) % 3);
  t.key_polls = in.take(1);
  switch (screen % 12) {
    case 0:
      engine->title.intro_active = 1;
      engine->title.title_menu.menu_state = static_cast<uint8_t>(in.take(1) % 4);
      if (menu != nullptr) engine->title.title_menu.menu = *menu;
      break;
    case 1:
    {
      const int32_t form = static_cast<int32_t>(in.take(1) % 4);
      const int32_t step = static_cast<int32_t>(in.take(1) % 3);
      // A length of 0 to 20 never exceeds the 20 entries of the map. Without a menu the map is
      // passed as null while the length keeps its drawn value.
      const int32_t length = static_cast<int32_t>(in.take(1) % 21);
      const int32_t core_items = static_cast<int32_t>(in.take(1) % 24) - 2;
      dos_test_setup_list(engine, menu != nullptr ? *menu : DosMenu{}, menu != nullptr ? d->map : nullptr, length,
                          core_items, step);
      engine->setup.shown_page.form = static_cast<uint8_t>(form);
    }
      break;
    case 2: {
      // The city screen answers from its visit: own or foreign, a cursor open or not, some units.
      static constexpr char kSubmodes[4] = {0, 'a', 's', 'p'};
      DosCityVisit& v = engine->city.visit;
      v.active = v.showing = 1;
      v.window = static_cast<uint16_t>(in.take(1) & 1 ? 0x2100 : 0);
      // The byte is split by bits: bit 0 the owner, bits 1 and 2 the submode, bits 3 to 5 the unit
      // count. 0x1D gives owner 1, submode 's' and 3 units.
      const uint32_t how = in.take(1);
      v.layout.owner = static_cast<int32_t>(how & 1);
      v.submode = kSubmodes[how >> 1 & 3];
      v.layout.unit_count = static_cast<int32_t>(how >> 3 & 7);
      v.layout.size = static_cast<int32_t>(in.take(1) % 12);
      break;
    }
    case 3: {
      // The Qorlexicon's index or one of its pages, over a list dialog that may be active.
      DosLexoState& lexo = engine->lexo.state;
      const uint32_t bits = in.take(1);
      lexo.section_active = lexo.index_shown = 1;
      lexo.list_window = (bits & 1) ? 0x66 : 0;
      lexo.entry_active = static_cast<uint8_t>(bits >> 1 & 1);
      lexo.page_shown = static_cast<uint8_t>(bits >> 2 & 1);
      lexo.turn_pending = static_cast<uint8_t>(bits >> 3 & 1);
      break;
    }
    case 4:
      // Entries 1 and 2 get equal values, and both name window 0x66, the key under which the box
      // below is recorded, so the dialog and its box belong together.
      a.dialog_type[1] = a.dialog_type[2] = static_cast<uint8_t>(in.take(1) % 7);
      a.dialog_window[1] = a.dialog_window[2] = 0x66;
      a.dialog_ready[1] = a.dialog_ready[2] = static_cast<uint8_t>(in.take(1) & 1);
      fuzz_input_box(engine, 0x66, 3, static_cast<uint8_t>(1 + (in.take(1) & 1)), menu);
      a.dialog_row = static_cast<int32_t>(in.take(1) % 6) - 1;
      a.dialog_item = static_cast<int32_t>(in.take(1) % 6) - 1;
      break;
    case 5: {
      // A custom-world question, its box standing when there is a menu, the map as its choices.
      custom.state = static_cast<uint8_t>(in.take(1) % 4);
      custom.row = static_cast<int8_t>(static_cast<int32_t>(in.take(1) % 5) - 1);
      // The row is drawn from -1 to 3, so it must be checked against both ends before it indexes
      // the rows. A bad row or a missing menu leaves the question without a drawn box.
      if (custom.row >= 0 && custom.row < kDosCustomRows && menu != nullptr) {
        DosCustomRow& row = custom.rows[custom.row];
        row.box = *menu;
        row.choice_count = static_cast<int32_t>(in.take(1) % (kDosCustomChoices + 1));
        // All choices are filled, also those past choice_count. The cast turns negative map
        // entries into large numbers: -2 becomes choice 254.
        for (int32_t k = 0; k < kDosCustomChoices; ++k) row.choices[k] = static_cast<uint8_t>(d->map[k]);
        row.drawn = 1;
      }
      break;
    }
    case 6:
      fuzz_input_box(engine, 0x55, 1, 1, menu);
      // The lookup finds nothing when the screen has no menu, and then no byte is taken for the
      // template either.
      if (DosBoxRecord* list = dos_preskin_box_of(engine, 0x55)) list->template_id = in.take(1) % 2 ? 145 : 136;
      break;
    case 7:
      engine->bar = DosBarState{};
      engine->bar.shown = 1;
      engine->bar.window = 0x2100;
      engine->bar.right = 640;
      engine->bar.bottom = 20;
      engine->bar.count = 1;
      engine->bar.items[0] = DosBarItem{380, 0, 470, 20, static_cast<uint8_t>(in.take(1) % 6)};
      fuzz_input_box(engine, static_cast<uint16_t>(in.take(1) & 0x55), static_cast<uint8_t>(in.take(1) % 3), 2, menu);
      break;
    case 8:
      engine->space.state.showing = 1;
      engine->space.state.view_only = 1;
      engine->space.state.launch_control = static_cast<uint16_t>(in.take(1));
      break;
    case 9:
      engine->report.state.kind = &kDosReportKindTable[in.take(1) % kDosReportKinds];
      engine->report.state.shown = static_cast<uint8_t>(in.take(1) & 1);
      // Quiet is derived from shown, so the two flags are always opposite and the report is never
      // both or neither.
      engine->report.state.quiet = static_cast<uint8_t>(engine->report.state.shown ^ 1);
      engine->report.state.awaiting_click = static_cast<uint8_t>(in.take(1) & 1);
      engine->report.state.window = static_cast<uint16_t>(in.take(1));
      break;
    // The news and palace screens answer from their own modules now: their byte is taken as it was.
    default: in.take(1); break;
  }
  // Added after the switch, so that a drop-down can lie over whichever screen was chosen.
  fuzz_input_dropdown(engine, in, menu);
  a.script_item_count = static_cast<int32_t>(in.take(1) % 20);
  for (DosScriptItem& item : a.script_items)
    item = DosScriptItem{static_cast<uint8_t>(in.take(1) & 1), static_cast<int16_t>(in.take(1)),
                         static_cast<int16_t>(in.take(1)), static_cast<uint16_t>(in.take(1)), 0};
  a.focus_centre_known = a.choice_box_known = static_cast<uint8_t>(in.take(1) & 1);
  in.take(3);  // the bytes of the list and dialog answers the modules now give themselves
  // Braces evaluate their initialisers from left to right, so the bytes reach the fields in a
  // fixed order and a saved input decodes the same with any compiler.
  a.dialog_answer = DosDialogAnswer{static_cast<uint8_t>(in.take(1) % 11), static_cast<uint8_t>(in.take(1)),
                                    static_cast<int16_t>(static_cast<int32_t>(in.take(1) % 20) - 2),
                                    static_cast<uint16_t>(in.take(1)), static_cast<uint8_t>(in.take(1) & 1)};
  sequence_core() = SequenceCore{static_cast<int32_t>(in.take(1) & 1), static_cast<uint16_t>(in.take(1) & 1 ? 0x2100 : 0)};
}

// The core's view: how many downs of each key and presses of each button it has not seen released.
struct SequenceCoreView {
  // Indexed by the low byte of the key code.
  int32_t keys[256];
  int32_t buttons[2];
};

// Plays the core's side of the contract. Repeated downs raise a key's count and each up lowers it
// by one, so two downs and one up leave 1, which is allowed; an up at zero aborts. Keys or buttons
// still held when the sequence ends are not an error.
void core_takes(SequenceCoreView* view, const InputEvent* events, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const InputEvent& e = events[i];
    if (e.kind == kInputKeyDown) ++view->keys[e.vk & 0xFF];
    if (e.kind == kInputKeyUp) {
      dos_input_check(view->keys[e.vk & 0xFF] > 0);
      --view->keys[e.vk & 0xFF];
    }
    // The comparison serves as the index: 0 for the left button, 1 for the right.
    if (e.kind == kInputLeftDown || e.kind == kInputRightDown) ++view->buttons[e.kind == kInputRightDown];
    if (e.kind == kInputLeftUp || e.kind == kInputRightUp) {
      int32_t& depth = view->buttons[e.kind == kInputRightUp];
      dos_input_check(depth > 0);
      --depth;
    }
    // Whatever reaches the core must carry target 0, whether a slot produced it or the host passed
    // it on directly.
    dos_input_check(e.target == 0);
  }
}

// The host's events: a key up only after its key down (with that key down's target), a release
// only after its press.
void fuzz_sequence(DosEngine* engine, FuzzBytes& in) {
  static SequenceData data;
  random_answers(engine, in, &data);
  // The view starts with nothing pressed, so the engine's memory of held keys must start empty
  // too. A press remembered from an earlier input could otherwise send a release that this view
  // never saw pressed.
  std::memset(&engine->input, 0, sizeof engine->input);
  dos_script_reset(engine);
  // Sixteen entries, one for each value of the four bits that pick a key.
  static constexpr uint16_t kKeys[] = {13, 16, 17, 18, 27, 32, 38, 40, 45, 'A', 'H', 'N', 'Q', 'V', '1', 116};
  uint8_t key_target[16] = {};
  bool key_down[16] = {}, button_down[2] = {};
  uint8_t button_target[2] = {};
  SequenceCoreView view{};
  uint64_t time = 0;
  InputEvent out[24];
  const int32_t steps = static_cast<int32_t>(in.take(1) % 40);
  // The event's fields are drawn before its kind is known, so a step that ends up sending nothing
  // still uses their bytes.
  for (int32_t s = 0; s < steps; ++s) {
    const uint32_t what = in.take(1);
    InputEvent e{};
    e.target = static_cast<uint8_t>(in.take(1) % 5);
    e.x = static_cast<int16_t>(static_cast<int32_t>(in.take(2) % 700) - 20);
    e.y = static_cast<int16_t>(static_cast<int32_t>(in.take(2) % 500) - 20);
    e.buttons = static_cast<uint16_t>(in.take(1) & 0xF);
    const uint32_t k = what >> 4 & 15;
    // The low three bits choose the kind of step, bit 3 a variant (letter case or button) and the
    // top four bits the key. 0x98 is a down of key 9, 'A', with the character 0x8061.
    switch (what & 7) {
      case 0:
      case 1:
        e.kind = kInputKeyDown;
        e.vk = kKeys[k];
        e.character = static_cast<uint16_t>(kKeys[k] >= 32 ? 0x8000 | (kKeys[k] | (what & 8 ? 0x20 : 0)) : 0);
        // A repeated down keeps the target of the first one, so that the up later goes where the
        // whole press went.
        if (key_down[k]) e.target = key_target[k];
        key_down[k] = true;
        key_target[k] = e.target;
        break;
      case 2:
        // A host sends no up for a key that is not down, so the step is dropped.
        if (!key_down[k]) continue;
        e.kind = kInputKeyUp;
        e.vk = kKeys[k];
        e.target = key_target[k];
        key_down[k] = false;
        break;
      case 3: e.kind = kInputChar; e.character = static_cast<uint16_t>(in.take(1)); break;
      case 4: e.kind = kInputMouseMove; break;
      case 5:
      // The button's own state decides between press and release, so the two strictly alternate. A
      // release carries the target drawn for this step, while a key up reuses the target of its
      // down.
      case 6: {
        const int32_t b = what & 8 ? 1 : 0;
        if (button_down[b]) {
          e.kind = static_cast<uint16_t>(b ? kInputRightUp : kInputLeftUp);
          e.character = static_cast<uint16_t>(in.take(1) & 1);
          button_down[b] = false;
        } else {
          e.kind = static_cast<uint16_t>(b ? kInputRightDown : kInputLeftDown);
          button_down[b] = true;
          button_target[b] = e.target;
        }
        break;
      }
      // Only 7 gets here. No host event is sent: time moves on, never back, and the engine is
      // asked for events it still owes. Room may be 0, and then nothing may be written.
      default: {
        time += in.take(2) * 4000u;
        const int32_t room = static_cast<int32_t>(in.take(1) % 24);
        const int32_t n = dos_input_pending(engine, out, room, time);
        dos_input_check(n >= 0 && n <= room);
        core_takes(&view, out, n);
        continue;
      }
    }
    (void)button_target;
    // Room is 1 to 23, always below the 24 events that out holds, so a slot that respects its room
    // cannot overrun the array.
    const int32_t room = 1 + static_cast<int32_t>(in.take(1) % 23);
    // Targets 1 and 2 go to translation unasked; other events only when the engine wants them.
    // Both answers for a key must agree: if its down were swallowed in translation but its up
    // passed on directly, core_takes would abort.
    if (e.target == 1 || e.target == 2 || dos_input_wanted(engine, &e)) {
      const int32_t n = dos_input_translate(engine, &e, out, room);
      dos_input_check(n >= 0 && n <= room);
      core_takes(&view, out, n);
    } else {
      // The host's own routing hands the event to the core as it is.
      InputEvent direct = e;
      direct.target = 0;
      core_takes(&view, &direct, 1);
    }
  }
}

}  // namespace

// Judges one event on a random context with the first engine, then cuts rectangles, then runs a
// sequence on either engine. All parts read from one byte stream, so an added or removed read
// changes the meaning of every byte after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept for the whole run, screens and all: the VGA and the PC-98 instance.
  static DosEngine* engines[2] = {nullptr, nullptr};
  if (engines[0] == nullptr) {
    for (int32_t i = 0; i < 2; ++i) {
      engines[i] = new DosEngine;
      dos_engine_init(engines[i], i * 2);
      // The routing's scripted answers, as its tests install them.
      engines[i]->answers = new DosModuleAnswers;
      dos_engine_reset_screens(engines[i]);
      // The lambdas look up sequence_core() when called, so installing them once serves every
      // later input.
      engines[i]->input_core = DosInputCoreQueries{[] { return sequence_core().menu_bar_open; },
                                                   [] { return sequence_core().active_window; },
                                                   []() -> uint16_t { return 0; }};
    }
  }
  DosEngine* engine = engines[0];
  FuzzBytes in{data, size};
  DosEngine* eng = engine;
  std::memset(&eng->input, 0, sizeof eng->input);
  dos_module_answers_clear(eng->answers);
  for (uint16_t vk : {16, 17, 18}) eng->input.keys[vk].active = static_cast<uint8_t>(in.take(1) & 1);
  // A box of some window, maybe, and its dialog's Escape row from a description.
  const auto box_key = static_cast<uint16_t>(in.take(1));
  const bool boxed = in.take(1) != 0;
  const auto escape = static_cast<uint8_t>(in.take(1));
  eng->boxes = DosBoxState{};
  static const DosMenu kNoRows{};
  if (boxed) fuzz_input_box(eng, box_key, 1, 1, &kNoRows);
  DosDescriptionState& descriptions = eng->descriptions;
  descriptions.count = 1;
  descriptions.descriptions[0] = DosDialogDescription{};
  descriptions.descriptions[0].window = box_key;
  descriptions.descriptions[0].bound = 1;
  // One byte feeds both fields: 14 gives kind 2 and row 14, so the row may be far larger than the
  // menu's rows.
  descriptions.descriptions[0].answer_kind = static_cast<uint8_t>(escape % 4);
  descriptions.descriptions[0].answer_row = escape;
  if (DosBoxRecord* list = dos_preskin_box_of(eng, box_key)) list->template_id = in.take(1) % 2 ? 145 : 136;

  DosMenu menu;
  std::memset(&menu, 0, sizeof menu);
  for (uint8_t& k : menu.keys) k = static_cast<uint8_t>(in.take(1));
  menu.item_count = static_cast<int16_t>(in.take(1) % 40);
  menu.selected = static_cast<int8_t>(in.take(1));
  menu.disabled_mask = in.take(4);
  menu.left = 0;
  // The right edge is any signed 16-bit value and may lie left of the left edge, and the row
  // height may be 0, so the menu's geometry can be degenerate.
  menu.right = static_cast<int16_t>(in.take(2));
  menu.row_height = static_cast<int16_t>(in.take(1) % 20);
  int8_t map[20];
  const int32_t map_length = static_cast<int32_t>(in.take(1) % 21);
  for (int8_t& m : map) m = static_cast<int8_t>(in.take(1));

  DosInputContext c{};
  const uint32_t kind_bit = in.take(1) % 36;
  // Bits up to 35 are used, so the one being shifted must be 64 bits wide; a 32-bit shift by that
  // much would be undefined.
  c.kind = uint64_t{1} << kind_bit;
  c.core_state = static_cast<uint8_t>(1u << (in.take(1) % 4));
  const uint32_t shape = in.take(1);
  c.menu = (shape & 1) != 0 ? &menu : nullptr;
  c.item_map = (shape & 2) != 0 ? map : nullptr;
  // Without a map the count is 0, so the context never claims entries behind a null pointer.
  c.item_count = c.item_map != nullptr ? static_cast<int16_t>(map_length) : 0;
  c.core_off_list = static_cast<uint8_t>((shape >> 2) & 1);
  // The byte passes through int8_t first to get a sign: 0xFF becomes -1, not 255.
  c.ring_size = static_cast<int16_t>(static_cast<int8_t>(in.take(1)));
  c.window = static_cast<uint16_t>(in.take(1));
  c.custom_row = static_cast<uint8_t>(in.take(1) % 4);
  c.launch_window = static_cast<uint16_t>(in.take(1));
  c.target_window = static_cast<uint16_t>(in.take(2));
  c.space = static_cast<uint8_t>(1 + (in.take(1) & 1));

  InputEvent e{};
  e.kind = kInputKeyDown;
  e.vk = static_cast<uint16_t>(in.take(2));
  e.character = static_cast<uint16_t>(in.take(2));
  e.x = static_cast<int16_t>(in.take(2));
  e.y = static_cast<int16_t>(in.take(2));
  e.target = static_cast<uint8_t>(in.take(1) % 3);

  DosEventClass cls = dos_event_class_start();
  dos_classify_key(eng, &e, &c, &cls);
  dos_input_check((cls.classes & EC_KEY) != 0);
  // 0x210000 is bits 16 and 21, the two classes that no key may set.
  dos_input_check((cls.classes & 0x210000u) == 0);
  // Finding no rule is a valid result. A rule that is found must share at least one bit with the
  // context's kind, with its core state and with the event's classes.
  if (const DosInputRule* rule = dos_rule_find(&c, cls.classes)) {
    dos_input_check((rule->kinds & c.kind) != 0 && (rule->core_states & c.core_state) != 0 &&
                    (rule->classes & cls.classes) != 0);
    (void)dos_rule_value(rule, &cls, &c);
  }
  DosEventClass release = dos_event_class_start();
  if (c.menu != nullptr) {
    dos_context_release_at(&c, &e, &release);
    // The value range is tested only when portrait is the sole class set.
    dos_input_check(release.classes != EC_PORTRAIT || (release.value >= 0 && release.value <= 4));
  }
  int32_t item = 0;
  const int32_t row = dos_context_item_at(eng, &c, e.x, e.y, &item);
  // A miss is row -1 and must come with item -1. Item starts at 0, so the function has to write it
  // even on a miss. This call is also made without a menu.
  dos_input_check(row >= -1 && (row >= 0 || item == -1));
  fuzz_rects(in);
  fuzz_sequence(engines[in.take(1) & 1], in);
  return 0;
}
