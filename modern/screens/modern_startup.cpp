// The Modern startup's state machine and canvas. The view is chosen anew at every step from the
// phase record and the clock; a view is redrawn only on entry, when it was marked dirty, or when
// its animation has a new tick due, so most steps hand the canvas over untouched.
#include "modern/screens/modern_startup.h"

#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "host/host_rect.h"
#include "modern/compose/compose_state.h"
#include "modern/screens/modern_startup_art.h"
#include "modern/screens/modern_startup_menu.h"
#include "modern/screens/modern_startup_pages.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "present/probe.h"

namespace {

// Runs once per step from modern_startup_step: it reads the clock and focus, advances the art,
// picks a view with modern_startup_choose_view and has modern_startup_render bring the canvas up
// to date. Game calls and window events arrive between steps and update the phase record that the
// choice reads. All of it shares one ModernStartupState, where s.view is the view last drawn and
// chosen_view the one wanted now. The presenter collects the result through take-and-clear flags
// for shown, drawn and the dirty region.
constexpr int64_t kMsCanvasPixels = static_cast<int64_t>(kMstartWidth) * kMstartHeight;
constexpr uint16_t kMsTemplateBriefing = 151;

// The one instance; the saved-game screen reaches the same object through modern_startup_state, so
// slots_up and dirty set there take effect in the next step here.
ModernStartupState ms_state{};

int32_t ms_art_readiness() { return startup_art.readiness; }
const char* ms_art_message() { return startup_art.message; }

bool ms_phase_in(int32_t phase, int32_t a, int32_t b) { return phase >= a && phase <= b; }

// Parameters are 16-bit words, two bytes apart, and are widened with their sign: 0xFFFF gives -1.
// The value is written even when the read fails, so callers must test the result first.
int32_t ms_read_world_param(int32_t index, int32_t* value) {
  int32_t ok = 1;
  const uint16_t word = core_read16(gg::g_worldParams.base() + static_cast<uint32_t>(index) * 2u, &ok);
  *value = static_cast<int16_t>(word);
  return ok;
}

// Creates the canvas on first use and does nothing later, so each entry point that hands it out
// can call this first.
void ms_make_canvas(ModernStartupState& s) {
  if (s.canvas_made != 0) return;
  pres_surface_create(&s.canvas, kMstartWidth, kMstartHeight);
  s.canvas.dirty = Rect{0, 0, 0, 0};
  s.canvas_made = 1;
}

void ms_mark_whole(ModernStartupState& s) { s.canvas.dirty = Rect{0, 0, kMstartWidth, kMstartHeight}; }

// The post-load hold ends for good when its time is over, when the game holds the presentations
// or leaves their own clock, at the title, or with an "other" menu up.
void ms_hold_upkeep(ModernStartupState& s) {
  if (s.post_load_hold == 0) return;
  const GamePhaseRecord& p = s.phase;
  if (s.now_ms - s.post_load_start_ms >= kStartupHoldMs || modern_startup_services.own_clock_held() != 0 ||
      p.phase == 2 || (p.menu_open != 0 && p.menu_kind == 3)) {
    s.post_load_hold = 0;
  }
}

// Two holds must both be over: the one begun after a load, and the deadline that the step keeps
// moving forward while certain views are up.
bool ms_hold_over(const ModernStartupState& s) { return s.post_load_hold == 0 && s.now_ms >= s.hold_deadline_ms; }

// Without focus the pointer and hovered item are reported as absent, so nothing is drawn as
// hovered; the stored position is kept for when focus returns.
StartupPointer ms_pointer_record(const ModernStartupState& s) {
  StartupPointer p{s.pointer_x, s.pointer_y, s.hover_item, s.pressed_button, s.pressed_inside, s.focus};
  if (s.focus == 0) {
    p.x = p.y = -1;
    p.hover_item = -1;
  }
  return p;
}

// Keeps the pointer record used for the drawing, so the state tells what the canvas really shows.
void ms_redraw(ModernStartupState& s, int32_t view) {
  s.drawn_pointer = ms_pointer_record(s);
  modern_startup_draw_view(view, s.canvas.pixels, s.drawn_pointer);
  ms_mark_whole(s);
}

// Allocated once and kept until modern_startup_reset frees it.
void ms_save_menu(ModernStartupState& s) {
  if (s.saved_menu == nullptr)
    s.saved_menu = static_cast<uint32_t*>(host_calloc(static_cast<size_t>(kMsCanvasPixels) * sizeof(uint32_t)));
}

void ms_menu_selection(ModernStartupState& s) {
  const GamePhaseRecord& p = s.phase;
  if (p.menu_open == 0 || p.menu_kind != 1) {
    s.menu_last_selection = -1;
    return;
  }
  if (p.menu_polled == 0 || p.selection < 0) return;
  // The first selection seen is just a starting point and does not move the highlight. If it is 0
  // and the game later reports 2, the highlight moves to 2 and a redraw is asked for. A selection
  // of 6 or more is remembered but leaves the highlight alone.
  if (s.menu_last_selection < 0) {
    s.menu_last_selection = p.selection;
  } else if (p.selection != s.menu_last_selection) {
    s.menu_last_selection = p.selection;
    if (p.selection < 6) s.menu_highlight = p.selection;
    s.dirty = 1;
  }
}

void ms_custom_refresh(ModernStartupState& s) {
  for (int32_t row = 0; row < 4; ++row) {
    int32_t value = 0;
    if (modern_startup_services.read_world_param(row, &value) == 0) continue;
    // Compares with the value last read, not with custom_choice, so a choice that differs from the
    // game's stands until the game's own value changes.
    if (value > 2 || value == s.custom_last_read[row]) continue;
    s.custom_last_read[row] = value;
    s.custom_choice[row] = value;
    s.dirty = 1;
  }
}

}  // namespace

ModernStartupServices modern_startup_default_services() {
  ModernStartupServices r{};
  r.compose_is_on = compose_is_on;
  r.compose_ready = compose_ready;
  r.active_kind = pres_active_kind;
  r.now_us = pres_now_us;
  r.host_focus = pres_has_focus;
  r.frame_due = pres_present_due;
  r.own_clock_held = pres_own_clock_held;
  r.art_readiness = ms_art_readiness;
  r.art_prepare_step = art_prepare_step;
  r.art_message = ms_art_message;
  r.art_release = art_release;
  r.read_world_param = ms_read_world_param;
  return r;
}
// Calls outside go through this table, so replacing its entries changes the clock, focus or art
// source without touching the state machine.
ModernStartupServices modern_startup_services = modern_startup_default_services();

ModernStartupState& modern_startup_state() { return ms_state; }

// Changes nothing in the state, so it can be asked at any time; the order of the tests in each
// phase is the order of precedence.
int32_t modern_startup_choose_view(const ModernStartupState& s, int32_t readiness, int32_t compose_on) {
  if (compose_on == 0 || readiness < 0) return kStartupViewGame;
  const GamePhaseRecord& p = s.phase;
  if (readiness == 0) return ms_phase_in(p.phase, 0, 2) ? kStartupViewBlack : kStartupViewGame;
  // Between two views the last Modern picture is kept, but only if one has been drawn; otherwise
  // the game's own picture stays.
  const int32_t fallback = s.view != kStartupViewGame ? kStartupViewHold : kStartupViewGame;
  const bool other_menu = p.menu_open != 0 && p.menu_kind == 3;
  switch (p.phase) {
    case 0:
    case 1:
    case 2:
      if (other_menu) return kStartupViewGame;
      // Compares in sixtieths of a second without dividing: after 500 ms the left side is 30000,
      // which is 30 ticks times 1000.
      if (s.intro_done == 0 && (s.now_ms - s.intro_start_ms) * 60 < kStartupIntroTicks * 1000) return kStartupViewIntro;
      return kStartupViewMenu;
    case 3:
      return kStartupViewBirth;
    case 4:
      if (p.text_input_open != 0 && p.selection_seen != 0 && p.edit_handle != 0) return kStartupViewPage;
      if (p.menu_open != 0) {
        if (p.menu_polled != 0 && p.menu_kind == 2) return kStartupViewPage;
        if (p.menu_kind == 3) return kStartupViewGame;
      }
      return fallback;
    case 5:
      // The slots come before the hold test, so the saved-game screen shows even after the holds
      // have run out.
      if (s.slots_up != 0) return kStartupViewSlots;
      if (ms_hold_over(s)) return kStartupViewGame;
      return fallback;
    case 6:
      if (s.slots_up != 0) return kStartupViewSlots;
      if (s.custom_window != 0) return kStartupViewCustom;
      if (s.fame_window != 0) return kStartupViewFame;
      if (other_menu) return kStartupViewGame;
      if (ms_hold_over(s)) return kStartupViewGame;
      return fallback;
    case 7:
      // The briefing shows only when the open window is the one recorded in brief_window, so an
      // older window's text is not shown for a new one.
      if (p.briefing_window != 0 && p.briefing_window == s.brief_window) return kStartupViewBrief;
      return fallback;
    default:
      return kStartupViewGame;
  }
}

void modern_startup_step(uint64_t core_us) {
  ModernStartupState& s = ms_state;
  const ModernStartupServices& w = modern_startup_services;
  // Set before anything else, as the holds, the view choice and the animations below all read this
  // one time.
  s.now_ms = w.now_us(core_us) / 1000;
  const int32_t focus = w.host_focus() != 0 ? 1 : 0;
  if (focus != s.focus) {
    s.focus = focus;
    s.dirty = 1;
  }

  // One step of preparation per call spreads the work over many steps. Readiness is read again
  // afterwards, so art finished here counts at once.
  if (w.compose_ready() != 0 && w.art_readiness() == 0) w.art_prepare_step();
  const int32_t readiness = w.art_readiness();

  const int32_t phase = s.phase.phase;
  // The intro clock starts at the first step with the art ready, not at program start, so
  // preparation takes no time from it. If the game is already past the title by then, the intro
  // counts as done.
  if (readiness == 1 && s.intro_started == 0) {
    s.intro_start_ms = s.now_ms;
    s.intro_started = 1;
    if (phase == 3 || phase == 4 || phase == 6 || phase > 7 || (phase == 5 && s.now_ms >= s.hold_deadline_ms))
      s.intro_done = 1;
  }

  // Must run before the choice, which reads the hold but cannot end it.
  ms_hold_upkeep(s);
  const int32_t compose_on = w.compose_is_on();
  const int32_t v = modern_startup_choose_view(s, readiness, compose_on);
  s.chosen_view = v;

  // While one of these views is up the deadline keeps moving, so the hold lasts kStartupHoldMs
  // from the last step that chose one. The briefing sets it to 0, so nothing is held after it on
  // that account.
  if (v == kStartupViewMenu || v == kStartupViewBirth || v == kStartupViewPage || v == kStartupViewCustom ||
      v == kStartupViewFame) {
    s.hold_deadline_ms = s.now_ms + kStartupHoldMs;
  } else if (v == kStartupViewBrief) {
    s.hold_deadline_ms = 0;
  }

  int32_t shown = 0;
  if (v == kStartupViewGame) {
    s.view = kStartupViewGame;
    s.page_synced = 0;
  } else if (v == kStartupViewHold) {
    shown = 1;
  } else {
    modern_startup_render(v);
    shown = 1;
  }
  // The view may have been rendered and still not be shown, as when another kind is active.
  if (compose_on == 0 || w.active_kind() != 0) shown = 0;

  if (shown != s.shown) {
    s.shown = shown;
    s.shown_changed = 1;
    s.drawn = 1;
    // On becoming visible the whole canvas must be marked, since whatever was on the display
    // before did not come from it.
    if (shown != 0) {
      ms_make_canvas(s);
      ms_mark_whole(s);
    }
  }

  // If the art goes back to not prepared after the intro began, the intro is not played a second
  // time.
  if (readiness == 0 && s.intro_started != 0) s.intro_done = 1;
}

void modern_startup_render(int32_t v) {
  ModernStartupState& s = ms_state;
  ms_make_canvas(s);
  // The menu's picture must be copied before the new view draws over it, for the birth view to
  // use. It is still intact after a hold, because a hold leaves both the canvas and s.view alone.
  if (s.view == kStartupViewMenu && v != kStartupViewMenu) {
    ms_save_menu(s);
    std::memcpy(s.saved_menu, s.canvas.pixels, static_cast<size_t>(kMsCanvasPixels) * sizeof(uint32_t));
  }
  const bool entry = s.view != v;
  const bool due = modern_startup_services.frame_due() != 0;
  switch (v) {
    case kStartupViewBlack:
      if (entry) {
        std::memset(s.canvas.pixels, 0, static_cast<size_t>(kMsCanvasPixels) * sizeof(uint32_t));
        ms_mark_whole(s);
      }
      break;
    case kStartupViewIntro: {
      // Milliseconds become sixtieths: 1000 ms gives tick 60. A new tick is drawn when a frame is
      // due; ticks that pass in between are skipped, so the speed follows the clock and not the
      // number of steps.
      const int32_t tick = static_cast<int32_t>((s.now_ms - s.intro_start_ms) * 60 / 1000);
      if (entry || (tick != s.last_intro_tick && due)) {
        s.last_intro_tick = tick;
        ms_redraw(s, v);
      }
      break;
    }
    case kStartupViewMenu:
      ms_menu_selection(s);
      if (entry || s.dirty != 0) ms_redraw(s, v);
      break;
    case kStartupViewBirth: {
      // Happens when the birth view comes up with no menu copied before it; the menu is then drawn
      // straight into the copy.
      if (s.saved_menu == nullptr) {
        ms_save_menu(s);
        mstart_title_menu(s.saved_menu, -1, nullptr);
      }
      // A new birth_start means a new sequence, so its clock starts again from zero even if this
      // view was already up.
      if (s.phase.birth_start != s.birth_key) {
        s.birth_key = s.phase.birth_start;
        s.birth_start_ms = s.now_ms;
      }
      const uint64_t tick = (s.now_ms - s.birth_start_ms) * 60 / 1000;
      if (entry || (tick != s.last_birth_tick && due)) {
        s.last_birth_tick = tick;
        ms_redraw(s, v);
      }
      break;
    }
    case kStartupViewPage: {
      // Comes before the tests below, which depend on the page kind and the dirty flag.
      mstart_page_refresh();
      // The caret phase flips between 0 and 1 every kStartupCaretMs. Only page kinds 3 and 4 are
      // redrawn for it; other pages wait for a real change.
      const int32_t caret = static_cast<int32_t>((s.now_ms / kStartupCaretMs) & 1);
      const bool name_page = s.page_kind == 3 || s.page_kind == 4;
      if (entry || s.dirty != 0 || (name_page && caret != s.caret_phase_drawn)) {
        s.caret_phase_drawn = caret;
        ms_redraw(s, v);
      }
      s.page_synced = 1;
      break;
    }
    case kStartupViewCustom:
      ms_custom_refresh(s);
      if (entry || s.dirty != 0) ms_redraw(s, v);
      break;
    case kStartupViewBrief:
    case kStartupViewFame:
    case kStartupViewSlots:
      if (entry || s.dirty != 0) ms_redraw(s, v);
      break;
    default:
      break;
  }
  // Tests the region and not the drawing above, so a change that has not been collected yet is
  // reported again.
  if (!host_rect_empty(&s.canvas.dirty)) s.drawn = 1;
  s.dirty = 0;
  if (v != kStartupViewPage) s.page_synced = 0;
  // Set last, because the menu copy and the entry test above compare with the view drawn before.
  s.view = v;
}

// Hands the dirty region over once and empties it, even when dirty is null, so a caller that
// ignores it loses it. modern_startup_frame returns the same canvas and leaves the region alone.
Surface* modern_startup_surface(Rect* dirty) {
  ms_make_canvas(ms_state);
  if (dirty != nullptr) *dirty = ms_state.canvas.dirty;
  ms_state.canvas.dirty = Rect{0, 0, 0, 0};
  return &ms_state.canvas;
}

Surface* modern_startup_frame() {
  ms_make_canvas(ms_state);
  return &ms_state.canvas;
}

int32_t modern_startup_active() { return ms_state.shown; }

// Reading clears the flag, so a change is reported to the first caller alone;
// modern_startup_take_drawn works the same way.
int32_t modern_startup_shown_changed() {
  const int32_t changed = ms_state.shown_changed;
  ms_state.shown_changed = 0;
  return changed;
}

int32_t modern_startup_take_drawn() {
  const int32_t drawn = ms_state.drawn;
  ms_state.drawn = 0;
  return drawn;
}

// True while the birth view is on display and the world is not yet created; a hold after that view
// counts too, as s.view does not change.
int32_t modern_startup_birth() {
  const ModernStartupState& s = ms_state;
  return s.shown != 0 && s.view == kStartupViewBirth && s.phase.world_created == 0 ? 1 : 0;
}

// Hides the pointer in the black, intro and birth views by giving a 1 by 1 image of one zero
// pixel. The pixel lives in the state, so the image stays valid after the return. When the pointer
// is not hidden, out is left untouched. Each call also sets what the next one compares with for
// changed.
int32_t modern_startup_pointer_image(PointerImage* out, int32_t* changed) {
  ModernStartupState& s = ms_state;
  const int32_t hide = s.shown != 0 && (s.view == kStartupViewBlack || s.view == kStartupViewIntro ||
                                        s.view == kStartupViewBirth)
                           ? 1
                           : 0;
  if (changed != nullptr) *changed = hide != s.pointer_hidden ? 1 : 0;
  s.pointer_hidden = hide;
  if (hide != 0 && out != nullptr) {
    s.hidden_pointer_pixel = 0;
    *out = PointerImage{&s.hidden_pointer_pixel, 1, 1, 0, 0};
  }
  return hide;
}

const char* modern_startup_name_of(int32_t view) {
  // The names are indexed by view number, so their order must follow the kStartupView values.
  static constexpr const char* kNames[kStartupViewCount] = {"game", "black", "intro", "menu",   "birth", "page",
                                                            "brief", "hold",  "custom", "fame", "slots"};
  return view >= 0 && view < kStartupViewCount ? kNames[view] : "game";
}

const char* modern_startup_view_name() {
  return ms_state.shown != 0 ? modern_startup_name_of(ms_state.view) : "game";
}

// The text is built in the state's own buffer, so the next call writes over it and a reset clears
// it.
const char* modern_startup_status() {
  ModernStartupState& s = ms_state;
  const ModernStartupServices& w = modern_startup_services;
  const int32_t readiness = w.art_readiness();
  const char* art = readiness == 1 ? "ready" : readiness < 0 ? "failed: " : "not prepared";
  const char* why = readiness < 0 ? w.art_message() : "";
  std::snprintf(s.status, sizeof s.status,
                "modern startup: art %s%s, view %d, shown %d, intro %s, core scene %d world %d birth skipped %d "
                "title choice %d",
                art, why != nullptr ? why : "", s.view, s.shown, s.intro_done != 0 ? "skipped" : "own clock",
                s.phase.phase, s.phase.world_created, s.birth_skipped, s.phase.title_choice);
  return s.status;
}

void modern_startup_reset() {
  ModernStartupState& s = ms_state;
  // The canvas and the menu copy are freed before the state is blanked, since the assignment below
  // would lose their pointers. Everything in the state goes, the saved-game screen's last name
  // included.
  if (s.canvas_made != 0) pres_surface_free(&s.canvas);
  host_free(s.saved_menu);
  s = ModernStartupState{};
  m68_routines.phase_reset(&s.phase);
  // Zero would mean a real item or point in these fields, so after the blanking they need -1 for
  // none. With custom_last_read at -1, a first world parameter of 0 counts as a change.
  s.menu_last_selection = -1;
  s.page_last_selection = -1;
  s.pointer_x = s.pointer_y = -1;
  s.hover_item = -1;
  s.focus = 1;
  for (int32_t& v : s.custom_last_read) v = -1;
  s.custom_row = 0;
  s.pending_menu_item = -1;
  s.pressed_item = -1;
  s.last_clicked_item = -1;
  modern_startup_services.art_release();
}

void modern_startup_begin_post_load_hold() {
  // ms_hold_upkeep would end the hold at the next step in this case, so it is not begun.
  if (modern_startup_services.own_clock_held() != 0) return;
  ms_state.post_load_hold = 1;
  ms_state.post_load_start_ms = ms_state.now_ms;
}

void modern_startup_on_call(const CallEvent& event) {
  // The phase record is updated first, so the input code that follows runs with the new phase.
  m68_routines.phase_on_call(&ms_state.phase, &event);
  modern_startup_input_on_call(event);
}

void modern_startup_on_window_event(const WindowEvent& event) {
  ModernStartupState& s = ms_state;
  m68_routines.phase_on_message(&s.phase, &event);
  modern_startup_input_on_window(event);
  if (event.kind == kWinEvDialogCreated) {
    // A dialog ends the post-load hold early, so the held picture does not cover it for the rest
    // of the time.
    s.post_load_hold = 0;
    if (event.create.template_id == kMsTemplateBriefing) {
      mstart_briefing_read(static_cast<int16_t>(event.handle));
    }
  }
}
