// The game phase tracker. The first matching row of the entry and exit tables acts; a phase set to
// the one it has changes nothing.
#include "m68/core/m68_phase.h"

#include <algorithm>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_game_reads.h"
#include "present/core_events.h"
#include "present/pres_translit.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

constexpr uint16_t kSetupFirstControl = 500, kSetupLastControl = 520, kNameEdit = 450, kDialog148 = 148,
                   kBriefingDialog = 151, kNationCountControl = 102;
constexpr int32_t kChildWalkLimit = 128;

void bump(GamePhaseRecord* r) { ++r->change_counter; }

void set_phase(GamePhaseRecord* r, int32_t phase) {
  if (r->phase == phase) return;
  bump(r);
  r->phase = phase;
}

int32_t result_word() { return static_cast<int16_t>(m68_game_reads.reg_ax()); }

// The first poll of the setup menu learns which setup screen it is: the nation menu has six or more
// controls, the difficulty menu's control 102 is disabled, the nations menu's enabled.
void first_poll(GamePhaseRecord* r) {
  if (r->menu_kind == 2) {
    int32_t enabled = -1;
    uint16_t child = m68_game_reads.first_child(static_cast<uint16_t>(r->menu_window));
    for (int32_t n = 0; child != 0 && n < kChildWalkLimit; ++n) {
      W16WindowInfo info{};
      if (m68_game_reads.window_info(child, &info) != 0 && info.id == kNationCountControl) enabled = info.enabled;
      child = m68_game_reads.next_sibling(child);
    }
    if (r->control_count >= 6) {
      r->setup.setup_step = 2;
    } else if (enabled == 0) {
      r->setup.setup_step = 0;
    } else if (enabled == 1) {
      r->setup.setup_step = 1;
    }
    r->setup.setup_highlight = 0;
  }
  r->menu_polled = 1;
  bump(r);
}

void poll(GamePhaseRecord* r) {
  int32_t ok = 1;
  const int32_t value = static_cast<int16_t>(m68_game_reads.read16(gg::g_menuSelection.base(), &ok));
  ++r->poll_counter;
  if (r->menu_polled == 0) first_poll(r);
  if (ok == 0 || value == r->selection) return;
  r->selection = value;
  if (r->menu_kind == 2) {
    if (r->setup.setup_step != 2) {
      r->setup.setup_highlight = value;
    } else if (value > 0) {
      r->setup.setup_highlight = value - 1;
    }
  }
  bump(r);
}

void setup_answer(GamePhaseRecord* r, int32_t result) {
  M68SetupBlock& s = r->setup;
  r->last_setup_step = s.setup_step;
  r->last_setup_answer = result;
  if (result < 0) return;
  switch (s.setup_step) {
    case 0: s.step0_answer = result; break;
    case 1: s.step1_answer = result; break;
    case 2:
      r->step2_zero = result == 0;
      // The nation menu leaves out the nations already taken: a line past them names one further on.
      s.step2_answer = result == 0 ? 0 : result > 7 - s.step1_answer ? result + s.step1_answer + 1 : result;
      break;
    default: break;
  }
}

void on_entry(GamePhaseRecord* r, const CallEvent* e) {
  if (e->hook == kHookWaitForKeyOrClick && e->return_address == kM68RetRunNewGameSetup1256) {
    r->key_wait = 1;
    r->key_flushed = 0;
    bump(r);
  } else if (m68_call_is(e, kHookCreateSequencePlayer, kM68RetRunIntroAndTitleMenu00A5)) {
    set_phase(r, 1);
    r->intro_start = e->virtual_us;
    r->title_shown = 0;
  } else if (m68_call_is(e, kHookSetGameCursor, kM68RetIntroMovieCallback08D7)) {
    r->title_shown = 1;
    bump(r);
  } else if (m68_call_is(e, kHookSeekSequence, kM68RetRunIntroAndTitleMenu01AA)) {
    set_phase(r, 3);
    r->birth_start = e->virtual_us;
    r->birth_shown = 0;
    r->world_created = 0;
  } else if (m68_call_is(e, kHookSetGameCursor, kM68RetBirthMovieCallback094E)) {
    r->birth_shown = 1;
    bump(r);
  } else if (m68_call_is(e, kHookRunNewGameSetup, kM68RetRunIntroAndTitleMenu020A)) {
    set_phase(r, 4);
  } else if (m68_call_is(e, kHookGR_DialogClose, kM68RetRunIntroAndTitleMenu0217)) {
    set_phase(r, 5);
  } else if (e->hook == kHookMenuZ) {
    r->menu_kind = m68_call_is(e, kHookMenuZ, kM68RetIntroMovieCallback0729)  ? 1
                   : m68_call_is(e, kHookMenuZ, kM68RetRunNewGameSetup0528) ? 2
                                                                                 : 3;
    r->control_count = 0;
    r->menu_window = 0;
    std::memset(r->controls, 0, sizeof r->controls);
    r->menu_open = 1;
    r->menu_polled = 0;
    r->selection = -1;
    bump(r);
  } else if (m68_call_is(e, kHookIsKeyPending, kM68RetMenuZ0AA5)) {
    if (r->menu_open != 0) poll(r);
  } else if (m68_call_is(e, kHookRunTextInputDialog, kM68RetRunNewGameSetup056F)) {
    r->text_input_open = 1;
    r->selection_seen = 0;
    r->edit_handle = 0;
    r->setup.setup_step = r->last_setup_step == 2 && r->last_setup_answer == 0 ? 3 : 4;
    bump(r);
  } else if (m68_call_is(e, kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807) ||
             m68_call_is(e, kHookCustomizeWorldDialog, kM68RetIntroMovieCallback0826) ||
             m68_call_is(e, kHookShowHallOfFame, kM68RetIntroMovieCallback0847)) {
    set_phase(r, 6);
  }
}

void on_exit(GamePhaseRecord* r, const CallEvent* e) {
  if (m68_call_is(e, kHookFlushInputEvents, kM68RetWaitForKeyOrClick0C3D)) {
    if (r->key_wait == 1) {
      r->key_flushed = 1;
      bump(r);
    }
  } else if (e->hook == kHookWaitForKeyOrClick && e->return_address == kM68RetRunNewGameSetup1256) {
    r->key_wait = 0;
    r->key_flushed = 0;
    bump(r);
  } else if (m68_call_is(e, kHookGR_DialogOpen, kM68RetIntroMovieCallback06C5)) {
    set_phase(r, 2);
  } else if (m68_call_is(e, kHookMenuZ, kM68RetIntroMovieCallback0729)) {
    r->title_choice = result_word();
    r->title_shown = 1;
    r->menu_open = r->menu_polled = 0;
    bump(r);
  } else if (m68_call_is(e, kHookMenuZ, kM68RetRunNewGameSetup0528)) {
    setup_answer(r, result_word());
    r->menu_open = r->menu_polled = 0;
    bump(r);
  } else if (e->hook == kHookMenuZ) {
    r->menu_open = r->menu_polled = 0;
    bump(r);
  } else if (e->hook == kHookBeginWorldCreation) {
    r->world_created = 1;
    bump(r);
  } else if (m68_call_is(e, kHookRunTextInputDialog, kM68RetRunNewGameSetup056F)) {
    if (r->setup.setup_step == 3) std::memcpy(r->setup.committed_name, r->setup.name_text, sizeof r->setup.name_text);
    r->last_setup_step = -1;
    r->text_input_open = r->selection_seen = 0;
    bump(r);
  } else if (e->hook == kHookRunNewGameSetup || e->hook == kHookRunIntroAndTitleMenu) {
    set_phase(r, 5);
  } else if (m68_call_is(e, kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807)) {
    if (result_word() == -1) set_phase(r, 2);
  } else if (m68_call_is(e, kHookCustomizeWorldDialog, kM68RetIntroMovieCallback0826)) {
    if (result_word() == 0) set_phase(r, 2);
  } else if (m68_call_is(e, kHookShowHallOfFame, kM68RetIntroMovieCallback0847)) {
    set_phase(r, 2);
  }
}

// The name dialog's edit control as the setup screen draws it: the text in ASCII with the caret
// and the selection measured in the converted text.
void edit_snapshot(GamePhaseRecord* r, const WindowEvent* e, int32_t mark) {
  if (r->edit_handle == 0) return;
  W16EditInfo info{};
  if (m68_game_reads.edit_info(static_cast<uint16_t>(r->edit_handle), &info) == 0) return;
  const int32_t length = std::clamp<int32_t>(info.length, 0, 255);
  M68SetupBlock& s = r->setup;
  pres_text_to_ascii(info.text, length, s.name_text, sizeof s.name_text);
  char scratch[256];
  const auto converted = [&](int32_t n) {
    return pres_text_to_ascii(info.text, std::clamp<int32_t>(n, 0, length), scratch, sizeof scratch);
  };
  const int32_t end = converted(info.caret), start = converted(info.anchor);
  s.caret = static_cast<int16_t>(end);
  s.selection_low = static_cast<int16_t>(std::min(end, start));
  s.selection_high = static_cast<int16_t>(std::max(end, start));
  s.edit_focused = info.focus;
  if (mark != 0) r->selection_seen = 1;
  bump(r);
  r->last_text_time = e->virtual_us;
}

}  // namespace

void m68_phase_reset(GamePhaseRecord* record) { m68_unset_phase_reset(record); }

int32_t m68_call_is(const CallEvent* event, uint16_t code, uint32_t return_address) {
  if (event == nullptr || event->hook != code || event->site < 0 || code >= kProbeHookCount) return 0;
  return event->site == probe_find_callsite(kProbeHooks[code].address, return_address) ? 1 : 0;
}

void m68_phase_on_call(GamePhaseRecord* record, const CallEvent* event) {
  if (record == nullptr || event == nullptr) return;
  if (event->phase == 1) on_entry(record, event);
  if (event->phase == 2) on_exit(record, event);
}

void m68_phase_on_message(GamePhaseRecord* r, const WindowEvent* e) {
  if (r == nullptr || e == nullptr) return;
  const int16_t h = static_cast<int16_t>(e->handle);
  switch (e->kind) {
    case kWinEvDialogCreated:
      if (e->create.template_id == kDialog148) r->dialog148 = h;
      if (e->create.template_id == kBriefingDialog) {
        r->briefing_window = h;
        r->key_wait = r->key_flushed = 0;
        set_phase(r, 7);
      }
      break;
    case kWinEvCreated: {
      const uint16_t id = e->create.id;
      const int16_t parent = static_cast<int16_t>(e->create.parent);
      if (r->menu_open != 0 && parent != 0 && id >= kSetupFirstControl && id <= kSetupLastControl) {
        if (r->menu_window == 0) r->menu_window = parent;
        if (parent == r->menu_window) {
          int16_t& slot = r->controls[id - kSetupFirstControl];
          if (slot == 0) ++r->control_count;
          slot = h;
        }
      }
      if (id == kNameEdit && r->text_input_open != 0) r->edit_handle = h;
      break;
    }
    case kWinEvEdit:
      if (h != 0 && h == r->edit_handle) edit_snapshot(r, e, e->value.value == 2);
      break;
    case kWinEvFocus:
      if (r->edit_handle != 0 && (h == r->edit_handle || static_cast<int16_t>(e->value.value) == r->edit_handle)) {
        edit_snapshot(r, e, 0);
        r->setup.edit_focused = h == r->edit_handle;
      }
      break;
    case kWinEvDestroyed:
      if (h == 0) break;
      if (h == r->menu_window) {
        r->menu_window = 0;
        r->menu_polled = 0;
      }
      if (h == r->edit_handle) {
        r->edit_handle = 0;
        r->selection_seen = 0;
        r->setup.edit_focused = 0;
        bump(r);
      }
      if (h == r->dialog148) r->dialog148 = 0;
      if (h == r->briefing_window) {
        r->briefing_window = 0;
        r->key_wait = r->key_flushed = 0;
        set_phase(r, 5);
      }
      for (int16_t& slot : r->controls)
        if (slot == h) slot = 0;
      break;
    default:
      break;
  }
}
