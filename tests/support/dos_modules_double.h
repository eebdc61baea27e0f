// The DOS screen modules and the core's window manager as the input routing's tests script them:
// an answers record installed on the instance, cleared to "nothing shows", and scripted answers for the core's
// open menu bar, active window and focus window, restored to the core readers when it ends.
#pragma once
#include <cstdint>

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/menus/dos_boxes.h"

struct DosCoreScript {
  int32_t menu_bar_open = 0;
  uint16_t active_window = 0;
  uint16_t focus_window = 0;
};

inline DosCoreScript& dos_core_script() {
  static DosCoreScript script;
  return script;
}

// The Qorlexicon showing its index over the section's list dialog, active while the script's
// active window is that dialog; with page set, one of its pages over the index instead.
inline void dos_test_lexo_index(DosEngine* engine, uint16_t list_window, int32_t page = 0) {
  DosLexoState& s = engine->lexo.state;
  s.section_active = s.index_shown = 1;
  s.list_window = list_window;
  s.page_shown = static_cast<uint8_t>(page ? 1 : 0);
  s.page_facts = s.page_shown;
  engine->lexo.readers.active_window = [] { return dos_core_script().active_window; };
  engine->lexo.readers.focus_is_button = [](uint16_t) { return int32_t{0}; };
}

// The title state of a core inside its menu routine and in its input loop.
inline DosTitleState dos_title_in_menu(uint8_t state, uint8_t kind, int8_t row, uint16_t window, uint8_t question = 0) {
  DosTitleState t{};
  t.state = state;
  t.in_menu = 1;
  t.menu_polling = 1;
  t.menu_kind = kind;
  t.menu_row = row;
  t.menu_owner = window;
  t.setup_kind = question;
  return t;
}

// A Birth player as the story leaves it once it reached its setup step.
inline void dos_birth_mark_finished(DosSequencePlayer* player) {
  player->routine = dos_birth_step;
  player->state = kDosSeqEnded;
  player->step_number = 10;
}

// The title module at the end of the replica's Birth, before the game's own: its Escape is due
// once keys are enabled (the instance counted as shown).
inline void dos_title_escape_due(DosEngine* engine) {
  DosTitleModule& m = engine->title;
  m.record.state = 7;
  m.record.world_created = 1;
  m.keys_enabled = 1;
  dos_birth_mark_finished(&m.birth_player);
  m.shown_check = [] { return int32_t{1}; };
}

// A DOS menu of count rows 10 units high from y 4, between x 140 and 300, no row lettered.
inline DosMenu dos_test_menu(int32_t count, int32_t selected) {
  DosMenu m;
  std::memset(&m, 0, sizeof m);
  std::memset(m.keys, 0xFF, sizeof m.keys);
  m.left = 140;
  m.right = 300;
  m.row_height = 10;
  m.item_count = static_cast<int16_t>(count);
  m.selected = static_cast<int8_t>(selected);
  return m;
}
// The y of the middle of row r of that menu.
inline int32_t dos_test_menu_row_y(int32_t row) { return 4 + 10 * row + 5; }

// A setup list page of the question (the first by default) up in the engine's setup pages, showing
// the menu with its item map of the core's items (no map: a page whose list was not built). No answer
// is kept and no form asked for, so the pages' synchronisations leave the page as it is while the
// title state is 7 or 8 and the game's setup menu is not up, or is up on the page's question.
inline void dos_test_setup_list(DosEngine* engine, const DosMenu& menu, const int8_t* map, int32_t length,
                                int32_t core_items, int32_t step = 0) {
  DosSetupModule& s = engine->setup;
  s.active = s.shown = 1;
  s.form = 0;
  s.step = static_cast<uint8_t>(step);
  s.difficulty = s.difficulty_row = s.opponents = s.competition_row = s.tribe_row = -1;
  s.requested_row = menu.selected;
  s.seen_menu_count = static_cast<uint32_t>(engine->title.record.setup_menu_count);
  s.live = 0;
  s.list_valid = map != nullptr ? 1 : 0;
  s.shown_page = DosSetupPage{};
  s.shown_page.form = 1;
  s.shown_page.step = static_cast<uint8_t>(step);
  s.shown_page.difficulty = s.shown_page.difficulty_row = s.shown_page.opponents = -1;
  s.shown_page.competition_row = s.shown_page.tribe_row = -1;
  s.list.menu = menu;
  std::memset(s.list.row_items, 0, sizeof s.list.row_items);
  for (int32_t i = 0; map != nullptr && i < length && i < kDosSetupLines; ++i) s.list.row_items[i] = map[i];
  s.list.rows = length;
  s.list.items = core_items;
}

// A DOS box of the key as the box module keeps it, the newest of all but drawn nowhere: its content's
// kind, its layer and its menu; on layer 2 its corner on the host frame over a picture of 320 x 200
// DOS pixels. Null when all eight records are in use.
inline DosBoxRecord* dos_test_box(DosEngine* engine, uint16_t key, uint8_t kind, uint8_t layer, const DosMenu& menu,
                                  int32_t host_x = 0, int32_t host_y = 0) {
  for (DosBoxRecord& b : engine->boxes.records) {
    if (b.in_use) continue;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    b.in_use = 1;
    b.stamp = ++engine->boxes.counter;
    b.content.key = key;
    b.content.kind = kind;
    b.content.selected = kDosMenuNoRow;
    b.menu = menu;
    b.layer = layer;
    b.surface.width = 320;
    b.surface.height = 200;
    b.surface.scale = 1;
    b.host_x = host_x;
    b.host_y = host_y;
    return &b;
  }
  return nullptr;
}

class DosModulesDouble {
 public:
  explicit DosModulesDouble(DosEngine* engine) : engine_(engine) {
    dos_module_answers_clear(&answers_);
    saved_answers_ = engine->answers;
    engine->answers = &answers_;
    dos_core_script() = DosCoreScript{};
    saved_ = engine->input_core;
    engine->input_core = DosInputCoreQueries{[] { return dos_core_script().menu_bar_open; },
                                             [] { return dos_core_script().active_window; },
                                             [] { return dos_core_script().focus_window; }};
  }
  ~DosModulesDouble() {
    engine_->input_core = saved_;
    // The script outlives the double; a window left active here would be seen by the next test's engine.
    dos_core_script() = DosCoreScript{};
    engine_->answers = saved_answers_;
    engine_->boxes = DosBoxState{};
    engine_->bar = DosBarState{};
    engine_->covers.bar_shown = 0;
  }
  DosModulesDouble(const DosModulesDouble&) = delete;
  DosModulesDouble& operator=(const DosModulesDouble&) = delete;
  DosModuleAnswers& answers() { return answers_; }
  DosTitleState& title() { return engine_->title.record; }
  DosTitleModule& title_module() { return engine_->title; }
  // The title menu replica up with a copy of the menu, or in a state of its own.
  void title_menu(const DosMenu* menu) {
    engine_->title.intro_active = 1;
    engine_->title.title_menu.menu = *menu;
  }
  void title_menu_state(uint8_t state) {
    if (state != 0) engine_->title.intro_active = 1;
    engine_->title.title_menu.menu_state = state;
  }
  // The intro replica up and its player running at the DOS intro's step: 0 to 2 the credits (the pan
  // while no key is queued), 6 the logo dissolve, the others the stages between. It holds there, so
  // that the routing's advances leave it at that step.
  DosSequencePlayer& intro_at_step(uint16_t step) {
    DosSequencePlayer& p = engine_->title.intro_player;
    engine_->title.intro_active = 1;
    p.engine = engine_;
    p.state = kDosSeqRunning;
    p.step_number = step;
    p.wait_kind = kDosWaitHold;
    p.due_frame = -1;
    return p;
  }
  // The city screen shown over its window (0: a visit without its dialog seen).
  void city_showing(uint16_t window = 0) {
    DosCityVisit& v = engine_->city.visit;
    v.active = v.showing = 1;
    v.window = window;
  }
  // The calls noted of one routine, in order.
  int32_t calls_of(const char* routine, DosModuleCall* last = nullptr) const {
    int32_t n = 0;
    const DosModuleAnswers& a = answers_;
    for (int32_t i = 0; i < a.call_count; ++i)
      if (std::strcmp(a.calls[i].routine, routine) == 0) {
        ++n;
        if (last != nullptr) *last = a.calls[i];
      }
    return n;
  }
  DosCoreScript& core() { return dos_core_script(); }
  // dos_test_box on the double's engine; a test never asks for a ninth.
  DosBoxRecord& box(uint16_t key, uint8_t kind, uint8_t layer, const DosMenu& menu, int32_t host_x = 0,
                    int32_t host_y = 0) {
    return *dos_test_box(engine_, key, kind, layer, menu, host_x, host_y);
  }
  // The DOS menu bar shown over the window's core menu bar at host (left, top) to (right, bottom),
  // drawn nowhere; items are added with bar_item.
  DosBarState& bar(uint16_t window, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    DosBarState& b = engine_->bar;
    b = DosBarState{};
    b.shown = 1;
    b.window = window;
    b.left = left, b.top = top, b.right = right, b.bottom = bottom;
    engine_->covers.bar_shown = 1;
    engine_->covers.bar = Rect{left, top, right, bottom};
    return b;
  }
  void bar_item(int16_t left, int16_t right, uint8_t dos_menu) {
    DosBarState& b = engine_->bar;
    b.items[b.count++] = DosBarItem{left, b.top, right, b.bottom, dos_menu};
  }
  // The newest dialog description: bound to the window, with its answer kind and row.
  void description(uint16_t window, uint8_t answer_kind, uint8_t answer_row) {
    DosDescriptionState& s = engine_->descriptions;
    DosDialogDescription& d = s.descriptions[s.count < kDosDescriptions ? s.count++ : kDosDescriptions - 1];
    d = DosDialogDescription{};
    d.window = window;
    d.bound = 1;
    d.answer_kind = answer_kind;
    d.answer_row = answer_row;
  }

 private:
  DosEngine* engine_;
  DosInputCoreQueries saved_;
  DosModuleAnswers answers_;
  DosModuleAnswers* saved_answers_ = nullptr;
};

// A bitmap-cache entry of a screen module's own, at DOS size w x h, marked with the module's marker.
struct DosTestBitmapEntry {
  DosBitmapEntry entry{};
  DosTestBitmapEntry(void* marker, int32_t w, int32_t h) {
    dos_surface_alloc(&entry.own, w, h, 0);
    entry.surface = &entry.own;
    entry.units = 1;
    entry.in_use = 1;
    entry.provider_data = marker;
  }
  ~DosTestBitmapEntry() { dos_surface_free(&entry.own); }
  DosTestBitmapEntry(const DosTestBitmapEntry&) = delete;
  DosTestBitmapEntry& operator=(const DosTestBitmapEntry&) = delete;
};
