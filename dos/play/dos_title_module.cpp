// The title module's state machine: the watched calls move DosTitleState, start and stop the players
// and hand the game its one Escape per Birth.
#include "dos/play/dos_title_module.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_leader.h"
#include "dos/play/dos_title.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_input.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/pres_controller.h"
#include "present/probe.h"

// A watch number is a row's position here, so inserting or reordering rows shifts every literal
// index given to dos_title_matches. Several rows share a hook and differ only in return address:
// the two MenuZ rows, 4 and 5, are told apart by where the call came from.
const DosTitleWatch kDosTitleWatchTable[kDosTitleWatches] = {
    {kHookGR_DialogOpen, 0x11E00044},
    {kHookCreateSequencePlayer, 0x11E000A5},
    {kHookSetGameCursor, 0x11E008D7},
    {kHookGR_DialogOpen, 0x11E006C5},
    {kHookMenuZ, 0x11E00729},
    {kHookMenuZ, 0x10E80528},
    {kHookLoadGameFromFileDialog, 0x11E00807},
    {kHookCustomizeWorldDialog, 0x11E00826},
    {kHookShowHallOfFame, 0x11E00847},
    {kHookSeekSequence, 0x11E00889},
    {kHookDestroySequencePlayer, 0x11E00114},
    {kHookSeekSequence, 0x11E001AA},
    {kHookDestroySequencePlayer, 0x11E001E8},
    {kHookRunNewGameSetup, 0x11E0020A},
    {kHookGR_DialogClose, 0x11E00217},
    {kHookIsKeyPending, 0x12200AA5},
    {kHookSetGameCursor, 0x11E0094E},
    {kHookGR_DialogOpen, 0x11080290},
    {kHookGR_DialogOpen, 0x10E80067},
    {kHookGR_DialogOpen, 0x10E810BE},
    {kHookRunTextInputDialog, 0x10E8056F},
    {kHookShowHallOfFame, 0x108006E5},
};

namespace {

constexpr uint32_t kMenuSelection = 0x12B0009C;  // g_menuSelection
// Upper bound on elapsed microseconds. As long as kDosPitHz is below 2^24, elapsed * kDosPitHz
// still fits in 64 bits.
constexpr uint64_t kElapsedCap = uint64_t{1} << 40;

// State numbers as the handlers set them: 0 title routine entered, 1 intro, 2 title dialog open, 3
// load dialog, 4 customize dialog, 5 Hall of Fame, 6 the seek of watch 9, 7 birth, 8 new game
// setup, 9 setup or title over. State and time are written together so that state_time belongs to
// the current state.
void set_state(DosEngine* e, uint8_t state, uint64_t t) {
  e->title.record.state = state;
  e->title.record.state_time = t;
}

// The observer is attached again after each init, so that step reports of a restarted player keep
// reaching dos_step_forward.
void init_intro_player(DosEngine* e) {
  DosTitleModule& m = e->title;
  dos_intro_player_init(e, &m.intro_player, dos_front_screen(e), nullptr, &m.intro_data);
  dos_seq_set_observer(&m.intro_player, dos_step_forward, e);
}

// Both birth players share one birth_data, so setting world_ready or map_backdrop there reaches
// whichever of them is playing.
void init_birth_players(DosEngine* e) {
  DosTitleModule& m = e->title;
  for (DosSequencePlayer* p : {&m.birth_player, &m.birth_player2}) {
    dos_birth_player_init(e, p, dos_front_screen(e), nullptr, &m.birth_data);
    dos_seq_set_observer(p, dos_step_forward, e);
  }
}

// True while the birth can still be cut short. Once it is in its post part, a skip or a leave lets
// it run on.
bool birth_before_post(const DosSequencePlayer& p) { return dos_seq_running(&p) && !dos_birth_in_post(&p); }

void clear_flag(DosEngine* e, uint8_t* flag) {
  if (*flag == 0) return;
  *flag = 0;
  dos_title_update_screens(e);
}

// Screens are refreshed and the page marked dirty only on the change from 0 to 1, so raising a
// flag that is already up costs nothing. clear_flag refreshes the screens but marks nothing dirty.
void raise_flag(DosEngine* e, uint8_t* flag) {
  if (*flag != 0) return;
  *flag = 1;
  dos_title_update_screens(e);
  dos_mark_screen_dirty(e);
}

// The installed result reader wins; otherwise the value is taken from the AX register, so this is
// meaningful only in the exit phase, while AX still holds the call's return value.
uint16_t call_result(DosEngine* e) {
  const DosTitleModule& m = e->title;
  return m.readers_set && m.readers.result ? m.readers.result() : core_reg_ax();
}

// Returns false when the read failed. The row may have been written even then, so callers must
// test the return value before using it.
bool read_row(DosEngine* e, int16_t* row) {
  const DosTitleModule& m = e->title;
  if (m.readers_set && m.readers.row) return m.readers.row(row) != 0;
  int32_t ok = 0;
  *row = static_cast<int16_t>(core_read16(FarPtr{kMenuSelection}, &ok));
  return ok != 0;
}

// Gives the handle that track_window noted from the latest dialog-created event, provided its
// template is the expected one. Otherwise it counts a problem and returns 0, which the record uses
// for no dialog.
uint16_t dialog_of(DosEngine* e, uint16_t template_id) {
  const DosTitleModule& m = e->title;
  if (m.last_template == template_id && m.last_dialog != 0) return m.last_dialog;
  dos_data_count(kDosTitleProblem);
  return 0;
}

// Works out which setup menu is open from the windows seen since menu_entry. More than 5 items
// gives kind 2; with 5 or fewer, the enabled state (0 or 1) of the tracked control under the same
// parent becomes the kind. With neither clue a problem is counted and the old setup_kind stays.
void settle_setup_kind(DosEngine* e) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  r.setup_choice_flag = -1;
  if (r.menu_owner != 0)
    for (int32_t i = 0; i < m.control_count; ++i)
      if (m.controls[i].parent == r.menu_owner) r.setup_choice_flag = static_cast<int8_t>(m.controls[i].enabled);
  if (r.menu_item_count > 5) {
    r.setup_kind = 2;
  } else if (r.setup_choice_flag == 0 || r.setup_choice_flag == 1) {
    r.setup_kind = static_cast<uint8_t>(r.setup_choice_flag);
  } else {
    dos_data_count(kDosTitleProblem);
  }
}

void start_intro(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  set_state(e, 1, t);
  if (dos_seq_running(&m.intro_player)) dos_data_count(kDosTitleProblem);
  // The old run is abandoned before init_intro_player sets the player up again, since both work on
  // the same object.
  dos_seq_abandon(&m.intro_player, t);
  init_intro_player(e);
  dos_title_menu_clear(e);
  m.title_step_time = 0;
  m.title_step_count = 0;
  m.picture_kept = 1;
  // Rewinds the milestone list so that its callbacks fire again for this run of the intro.
  m.milestones[0].next = 0;
  dos_intro_start(&m.intro_player, t);
  raise_flag(e, &m.intro_active);
}

void start_birth(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  set_state(e, 7, t);
  // The intro ends normally here through finish, whereas dos_title_abandon cuts it off and counts
  // a problem.
  dos_seq_finish(&m.intro_player, t);
  dos_intro_end(&m.intro_player);
  clear_flag(e, &m.intro_active);
  if (dos_seq_running(&m.birth_player) || dos_seq_running(&m.birth_player2)) dos_data_count(kDosTitleProblem);
  dos_seq_abandon(&m.birth_player, t);
  dos_seq_abandon(&m.birth_player2, t);
  // The world flags are cleared before the players are set up and started, so a world left from an
  // earlier game cannot pass for this one. They rise again when the world creation call returns.
  m.birth_data.world_ready = 0;
  m.birth_data.map_backdrop = r.title_choice == 2 ? 1 : 0;
  r.world_creating = 0;
  r.world_created = 0;
  init_birth_players(e);
  m.milestones[1].next = 0;
  m.setup_started = 0;
  dos_setup_clear(e);
  raise_flag(e, &m.birth_active);
  dos_birth_start(&m.birth_player, t);
  // Remembers how many presses there were when this birth began. dos_title_escape compares against
  // it to see whether the player has pressed anything since, and keys_done re-arms the one Escape
  // for this birth.
  m.press_mark = m.press_count;
  m.keys_done = 0;
  m.game_skip_seen = 0;
}

// Clears what the previous menu left behind, then sorts the new one: kind 1 is the title menu
// (watch 4), kind 2 the setup menu (watch 5), kind 3 any other MenuZ call.
void menu_entry(DosEngine* e, const CallEvent* ev, uint64_t t) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  r.in_menu = 1;
  r.menu_polling = 0;
  r.menu_row = -1;
  r.menu_item_count = 0;
  r.menu_owner = 0;
  r.setup_choice_flag = -1;
  // Makes the first key poll of this menu settle the setup kind; later polls skip it.
  m.setup_unsettled = 1;
  if (dos_title_matches(e, ev, 4)) {
    r.menu_kind = 1;
    return;
  }
  r.menu_kind = dos_title_matches(e, ev, 5) ? 2 : 3;
  // An unrelated menu should not open while the intro runs or while the birth has not reached its
  // post part, so the players no longer match the game and are dropped.
  if (r.menu_kind == 3 && ((r.state == 1 && dos_seq_running(&m.intro_player)) ||
                           (r.state == 7 && birth_before_post(m.birth_player))))
    dos_title_abandon(e, t);
  if (r.menu_kind == 2 && r.state != 8) dos_title_abandon(e, t);
}

void key_poll(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  if (!r.in_menu) return;
  r.key_polls += 1;
  r.menu_polling = 1;
  int16_t row = -1;
  // A failed read or a row outside 0 to 20 keeps the last good row. The range check also keeps the
  // value within int8_t.
  if (read_row(e, &row) && row >= 0 && row <= 20) r.menu_row = static_cast<int8_t>(row);
  dos_title_menu_mirror(e, t);
  // Settled at the first poll rather than on entry, because menu_entry has just zeroed the item
  // count and track_window fills it as the menu's windows appear.
  if (m.setup_unsettled && r.menu_kind == 2) settle_setup_kind(e);
  m.setup_unsettled = 0;
}

// Notes that the game took a skip itself, which stops dos_title_escape from sending another. The
// player is queued only before its post part; an idle player means the birth was never seen
// starting and counts as a problem.
void skip_in_birth(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  m.game_skip_seen = 1;
  if (m.birth_player.state == kDosSeqIdle)
    dos_data_count(kDosTitleProblem);
  else if (birth_before_post(m.birth_player))
    dos_seq_queue_due(&m.birth_player, t, 0);
}

// The game destroyed its movie player. If the replica was still before its post part, the first
// player is cut and the second one takes over from time t. A stopped first player, one already in
// post, or a second player already in use needs nothing.
void birth_movie_gone(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  m.game_skip_seen = 1;
  if (m.birth_player.state == kDosSeqIdle) {
    dos_data_count(kDosTitleProblem);
    return;
  }
  if (m.birth_player.state == kDosSeqStopped || dos_birth_in_post(&m.birth_player) ||
      m.birth_player2.state != kDosSeqIdle)
    return;
  dos_seq_abandon(&m.birth_player, t);
  dos_birth_start_second(&m.birth_player2, t);
}

// Handles the start of a call. Cases that return are complete; those that break go on to the watch
// chain below, so an unmatched SetGameCursor at watch 2 can still match watch 16.
void entry(DosEngine* e, const CallEvent* ev, uint64_t t) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  switch (ev->hook) {
    case kHookGR_DialogOpen:
      // Forgets the previous dialog, so that on exit dialog_of can only find one created since
      // this open began.
      m.last_dialog = 0;
      m.last_template = 0;
      m.intro_dialog_opening = dos_title_matches(e, ev, 0) ? 1 : 0;
      break;
    case kHookRunIntroAndTitleMenu: set_state(e, 0, t); return;
    case kHookCreateSequencePlayer:
      if (dos_title_matches(e, ev, 1)) return start_intro(e, t);
      break;
    case kHookSetGameCursor:
      if (dos_title_matches(e, ev, 2)) {
        if (m.intro_player.state == kDosSeqIdle)
          dos_data_count(kDosTitleProblem);
        else
          dos_seq_queue_due(&m.intro_player, t, 0);
        return;
      }
      break;
    case kHookMenuZ: return menu_entry(e, ev, t);
    default: break;
  }
  if (dos_title_matches(e, ev, 6)) {
    // A load dialog reached from anywhere but the title menu means the tracked state has drifted,
    // so the players are abandoned before moving on.
    if (r.state != 2) dos_title_abandon(e, t);
    set_state(e, 3, t);
  } else if (dos_title_matches(e, ev, 7)) {
    // Saved first because set_state overwrites the state that the last line of this branch depends
    // on.
    const bool from_menu = r.state == 2;
    if (!from_menu) dos_title_abandon(e, t);
    set_state(e, 4, t);
    if (from_menu) dos_custom_open(e);
  } else if (dos_title_matches(e, ev, 8)) {
    // The Hall of Fame replica starts only from the title menu. From any other state the players
    // are abandoned and just the state moves.
    if (r.state == 2) {
      set_state(e, 5, t);
      dos_fame_start(e, 0xFFFF, 1, t);
      dos_title_update_screens(e);
    } else {
      dos_title_abandon(e, t);
      set_state(e, 5, t);
    }
  } else if (dos_title_matches(e, ev, 21)) {
    dos_fame_start(e, static_cast<uint16_t>(dos_fame_read(e, ev)), 0, t);
    dos_title_update_screens(e);
  } else if (dos_title_matches(e, ev, 9)) {
    set_state(e, 6, t);
  } else if (dos_title_matches(e, ev, 11)) {
    start_birth(e, t);
  } else if (dos_title_matches(e, ev, 16)) {
    skip_in_birth(e, t);
  } else if (ev->hook ==kHookBeginWorldCreation) {
    r.world_creating = 1;
  } else if (dos_title_matches(e, ev, 12)) {
    birth_movie_gone(e, t);
  } else if (dos_title_matches(e, ev, 13)) {
    // The state is set before leaving because dos_title_birth_check drops a finished birth only in
    // state 8 or 9.
    set_state(e, 8, t);
    dos_title_leave(e, t);
  } else if (dos_title_matches(e, ev, 14)) {
    set_state(e, 9, t);
    dos_title_leave(e, t);
  } else if (dos_title_matches(e, ev, 15)) {
    key_poll(e, t);
  } else if (dos_title_matches(e, ev, 20)) {
    if (r.state != 8) dos_title_abandon(e, t);
    r.text_input_active = 1;
    // Kind 3 needs all three: the last setup step was a menu, that menu was of kind 2, and its
    // result was 0. For example, kind 2 with result 1 gives 4, and so does a text input that
    // directly follows another one.
    r.setup_kind = m.last_setup_is_menu && r.setup_menu_kind == 2 && r.setup_menu_result == 0 ? 3 : 4;
  }
}

// Dialog handles are picked up on exit because the window is created while the open call runs.
void exit_dialog_open(DosEngine* e, const CallEvent* ev, uint64_t t) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  m.intro_dialog_opening = 0;
  if (dos_title_matches(e, ev, 0)) {
    r.intro_dialog = dialog_of(e, 148);
  } else if (dos_title_matches(e, ev, 3)) {
    set_state(e, 2, t);
    dos_title_menu_reopen(e, t);
  } else if (dos_title_matches(e, ev, 17)) {
    // Tested before abandoning, so the customize replica starts only when the customize call
    // (state 4) led here. The handle is recorded either way.
    const bool expected = r.state == 4;
    if (!expected) dos_title_abandon(e, t);
    r.custom_dialog = dialog_of(e, 143);
    if (expected) dos_custom_start(e, &r, t);
  } else if (dos_title_matches(e, ev, 18) || dos_title_matches(e, ev, 19)) {
    if (r.state != 8) dos_title_abandon(e, t);
    if (dos_title_matches(e, ev, 18))
      r.setup_dialog_1 = dialog_of(e, 144);
    else
      r.setup_dialog_2 = dialog_of(e, 151);
  }
}

void exit_(DosEngine* e, const CallEvent* ev, uint64_t t) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  switch (ev->hook) {
    case kHookGR_DialogOpen: return exit_dialog_open(e, ev, t);
    case kHookMenuZ:
      r.in_menu = 0;
      r.menu_polling = 0;
      if (dos_title_matches(e, ev, 4)) {
        const uint16_t v = call_result(e);
        // Only the low byte counts and it is signed: a result of 0x00FF becomes -1.
        r.title_choice = static_cast<int8_t>(v & 0xFF);
        m.last_title_choice = r.title_choice;
        dos_seq_finish(&m.intro_player, t);
        dos_intro_end(&m.intro_player);
        // Runs after the intro has been finished and ended, so the choice is applied with the
        // intro player no longer running.
        dos_title_menu_choice(e, t);
      } else if (dos_title_matches(e, ev, 5) && r.state == 8) {
        r.setup_menu_count += 1;
        r.setup_menu_result = static_cast<uint8_t>(call_result(e) & 0xFF);
        r.setup_menu_kind = r.setup_kind;
        m.last_setup_is_menu = 1;
      }
      return;
    case kHookLoadGameFromFileDialog:
    case kHookCustomizeWorldDialog:
    case kHookShowHallOfFame:
      if (dos_title_matches(e, ev, 6)) {
        r.load_result = call_result(e);
        // 0xFFFF sends the state back to the title menu; any other value goes on to
        // dos_title_load_fill with the state still 3.
        if (r.load_result == 0xFFFF)
          set_state(e, 2, t);
        else
          dos_title_load_fill(e, t);
      } else if (dos_title_matches(e, ev, 7)) {
        r.load_result = call_result(e);
        // Nonzero returns to the title menu, while 0 leaves state 4 in place. The test is the
        // reverse of the load dialog's, where 0 does not return to the menu.
        if (r.load_result != 0) set_state(e, 2, t);
      } else if (dos_title_matches(e, ev, 8)) {
        set_state(e, 2, t);
      }
      // Checked apart from the watches, because a Hall of Fame opened through watch 21 must also
      // end here, and that one does not change the state.
      if (ev->hook ==kHookShowHallOfFame && dos_fame_showing(e)) {
        dos_fame_end(e, t);
        dos_title_update_screens(e);
      }
      return;
    case kHookBeginWorldCreation:
      r.world_creating = 0;
      r.world_created = 1;
      // Set before the key is handed to the birth player, so that the player already finds the
      // world ready when it handles the key.
      m.birth_data.world_ready = 1;
      dos_seq_key(&m.birth_player, t);
      return;
    case kHookRunNewGameSetup:
      if (dos_title_matches(e, ev, 13)) {
        // State 9 comes first so that the check can drop a birth that has already finished.
        set_state(e, 9, t);
        dos_title_birth_check(e);
      }
      return;
    case kHookRunTextInputDialog:
      if (dos_title_matches(e, ev, 20)) {
        r.text_input_active = 0;
        r.text_input_result = call_result(e);
        m.last_setup_is_menu = 0;
      }
      return;
    case kHookRunIntroAndTitleMenu:
      set_state(e, 9, t);
      dos_title_leave(e, t);
      return;
    default: return;
  }
}

// Fills the gap with the last entry, so the order is not kept: removing index 1 of 3 moves index 2
// into its place and leaves 2 entries.
void forget_control(DosTitleModule& m, uint16_t handle) {
  for (int32_t i = 0; i < m.control_count; ++i)
    if (m.controls[i].handle == handle) {
      m.controls[i] = m.controls[--m.control_count];
      return;
    }
}

void track_window(DosEngine* e, const WindowEvent& w) {
  DosTitleModule& m = e->title;
  DosTitleState& r = m.record;
  switch (w.kind) {
    case kWinEvCreated: {
      const WindowCreateFields& c = w.create;
      // Window handles can be reused, so an old entry with this handle is dropped before a new one
      // is added.
      forget_control(m, w.handle);
      if (c.id == 102 && c.parent != 0) {
        // When the table is full the last slot is overwritten, which keeps the count at
        // kDosTitleControls and the index in range.
        const int32_t i = std::min(m.control_count, kDosTitleControls - 1);
        // A style with bit 27 (0x08000000) set is stored as not enabled; kind 11 events update the
        // value later.
        m.controls[i] = DosTitleControl{w.handle, c.parent, static_cast<uint8_t>((c.style & (1u << 27)) == 0)};
        m.control_count = i + 1;
      }
      const bool item = c.id >= 500 && c.id <= 520;
      if (r.in_menu && c.parent != 0 && (c.id == 400 || item)) {
        // The first fitting window decides the owner, and only items under that parent count, so
        // items of another dialog are ignored. A window with id 400 can set the owner but is not
        // counted. The count stops at 255.
        if (r.menu_owner == 0) r.menu_owner = c.parent;
        if (c.parent == r.menu_owner && item && r.menu_item_count < 255) r.menu_item_count += 1;
      } else if (c.id == 450) {
        r.text_control = w.handle;
        r.text_control_focused = 0;
      }
      return;
    }
    case kWinEvDialogCreated:
      m.last_dialog = w.handle;
      m.last_template = w.create.template_id;
      return;
    case kWinEvDestroyed: {
      forget_control(m, w.handle);
      // Handle 0 means none in the record, so going on would match fields that are merely empty.
      if (w.handle == 0) return;
      for (uint16_t* f : {&r.menu_owner, &r.custom_dialog, &r.setup_dialog_1, &r.setup_dialog_2})
        if (*f == w.handle) *f = 0;
      if (w.handle == r.text_control) {
        r.text_control = 0;
        r.text_control_focused = 0;
      }
      return;
    }
    case 9:
      // The event concerns the text control either as its own window, which sets focused to 1, or
      // as the other window named in the value, which sets it to 0.
      if (r.text_control != 0 && (w.handle == r.text_control || w.value.value == r.text_control)) {
        r.text_control_focused = w.handle == r.text_control ? 1 : 0;
        r.text_control_events += 1;
        r.text_control_event_time = w.virtual_us;
      }
      return;
    case 11:
      for (int32_t i = 0; i < m.control_count; ++i)
        if (m.controls[i].handle == w.handle) m.controls[i].enabled = w.value.value != 0 ? 1 : 0;
      return;
    case 15:
      if (w.handle != 0 && w.handle == r.text_control) {
        r.text_control_events += 1;
        r.text_control_event_time = w.virtual_us;
      }
      return;
    default: return;
  }
}

void screen_popped(DosEngine* e, const DosScreenDef* d, int32_t pushed, uint64_t t) {
  if (d != nullptr && d->id == 1 && pushed == 0) dos_title_leave(e, t);
}

// Replaces the list with a sorted copy of the frames. Duplicates are kept and input beyond
// kDosTitleMilestones is ignored. The return value is the last input frame accepted, not the
// largest: 30, 10, 20 is stored as 10, 20, 30 and returns 20. Empty input or no callback clears
// the list and returns 0.
uint32_t fill_milestones(DosTitleMilestones* list, const uint32_t* frames, int32_t count, DosTitleMilestone cb,
                         void* data) {
  *list = DosTitleMilestones{};
  if (frames == nullptr || count <= 0 || cb == nullptr) return 0;
  uint32_t last = 0;
  for (int32_t i = 0; i < count && list->count < kDosTitleMilestones; ++i) {
    const uint32_t v = frames[i];
    int32_t at = list->count;
    while (at > 0 && list->values[at - 1] > v) --at;
    // Opens a gap at the insertion point. The ranges overlap, which memmove allows and memcpy does
    // not.
    std::memmove(list->values + at + 1, list->values + at, sizeof(uint32_t) * (list->count - at));
    list->values[at] = v;
    list->count += 1;
    last = v;
  }
  list->callback = cb;
  list->data = data;
  return last;
}

// The time at which the list's next milestone falls, or none.
bool milestone_due(const DosEngine* e, const DosTitleMilestones& l, const DosSequencePlayer& p, uint64_t t,
                   uint64_t* at) {
  // An idle player has no run to measure from, so its milestones wait until it is started.
  if (l.callback == nullptr || l.next >= l.count || p.state == kDosSeqIdle) return false;
  *at = dos_title_frame_time(e, p.start_time, l.values[l.next]);
  return *at <= t;
}

// The setup step comes before the birth check on purpose: setup can take over the story screens
// before birth_active falls. The other way round, the screens could drop out in between.
void run_players(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  dos_seq_advance(&m.intro_player, t);
  dos_title_box_check(e);
  dos_seq_advance(&m.birth_player, t);
  dos_seq_advance(&m.birth_player2, t);
  dos_custom_frame(e, t);
  dos_title_setup_step(e, t, 0);
  dos_title_birth_check(e);
}

}  // namespace

DosTitleModule* dos_title_module(DosEngine* e) { return &e->title; }
DosTitleState* dos_title_record(DosEngine* e) { return &e->title.record; }

// Needs both the right hook and the right calling place, and n must be a valid row of the watch
// table. A watch that dos_title_reset could not find has watch_usable 0 and never matches.
int32_t dos_title_matches(const DosEngine* e, const CallEvent* ev, int32_t n) {
  const DosTitleModule& m = e->title;
  const DosTitleWatch& w = kDosTitleWatchTable[n];
  if (ev->hook != w.probe || !m.watch_usable[n]) return 0;
  if (m.watch_site[n] >= 0) return ev->site == m.watch_site[n] ? 1 : 0;
  return ev->return_address == w.return_address ? 1 : 0;
}

// Whole refreshes since the intro began, rounded down; a time before the start gives 0. One second
// gives kDosPitHz / dos_refresh_ticks(e) frames.
uint32_t dos_title_frames(const DosEngine* e, uint64_t t) {
  const uint64_t start = e->title.intro_player.start_time;
  const uint64_t elapsed = std::min(t > start ? t - start : 0, kElapsedCap);
  return static_cast<uint32_t>(elapsed * kDosPitHz / (uint64_t{dos_refresh_ticks(e)} * 1000000u));
}

uint64_t dos_title_frame_time(const DosEngine* e, uint64_t start, uint32_t n) {
  const uint64_t ticks = uint64_t{std::min(n, kDosFrameCap)} * dos_refresh_ticks(e);
  // Rounds up to the next microsecond. A frame falling at 16.2 us is reported as 17; at 16 the
  // rounded-down count in dos_title_frames would still give the frame before. Capping n bounds the
  // product.
  return start + (ticks * 1000000u + (kDosPitHz - 1)) / kDosPitHz;
}

// Returns the module to its starting state but keeps what the host installed: observer, readers,
// checks, key note, menu text and milestones. A new setting that must outlive a reset has to be
// saved and restored around the memset as well.
void dos_title_reset(DosEngine* e) {
  DosTitleModule& m = e->title;
  const DosStepObserver keep_observer = m.observer;
  void* keep_data = m.observer_data;
  const uint8_t keep_enabled = m.keys_enabled;
  const uint8_t keep_readers = m.readers_set;
  const DosTitleReaders readers = m.readers;
  auto* shown = m.shown_check;
  auto* shown2 = m.shown_check2;
  auto* note = m.key_note;
  void* note_data = m.key_note_data;
  auto* menu_text = m.menu_text;
  const DosTitleMilestones lists[2] = {m.milestones[0], m.milestones[1]};
  std::memset(&m, 0, sizeof m);
  m.observer = keep_observer;
  m.observer_data = keep_data;
  m.keys_enabled = keep_enabled;
  m.readers_set = keep_readers;
  m.readers = readers;
  m.shown_check = shown;
  m.shown_check2 = shown2;
  m.key_note = note;
  m.key_note_data = note_data;
  m.menu_text = menu_text;
  m.milestones[0] = lists[0];
  m.milestones[1] = lists[1];
  // The lists survive, but their positions restart along with the players.
  m.milestones[0].next = m.milestones[1].next = 0;
  // Zero is a real value for these fields, so they need a separate mark for none. A
  // setup_menu_result left at 0 would also satisfy part of the test for text input kind 3.
  m.last_title_choice = -1;
  DosTitleState& r = m.record;
  r.menu_row = -1;
  r.title_choice = -1;
  r.setup_choice_flag = -1;
  r.setup_menu_result = 255;
  dos_setup_clear(e);
  dos_setup_set_report(e, dos_title_setup_report, e);
  dos_title_update_screens(e);
  dos_seq_clear(&e->seq.fade_buffer);
  dos_return_fade_set_observer(e, dos_seq_forward, e);
  dos_city_set_observer(e, dos_seq_forward, e);
  dos_lexo_set_observer(e, dos_seq_forward, e);
  dos_cityview_set_observer(e, dos_seq_forward, e);
  dos_leader_set_observer(e, dos_seq_forward, e);
  dos_news_set_observer(e, dos_seq_forward, e);
  dos_palace_set_observer(e, dos_seq_forward, e);
  dos_space_set_observer(e, dos_seq_forward, e);
  dos_fame_reset(e);
  dos_fame_set_observer(e, dos_seq_forward, e);
  dos_report_set_observer(e, dos_seq_forward, e);
  dos_custom_set_observer(e, dos_seq_forward, e);
  dos_custom_reset(e);
  // The memset wiped the players and their observers, so they are set up again here.
  init_intro_player(e);
  init_birth_players(e);
  dos_title_menu_clear(e);
  m.picture_kept = 1;
  for (int32_t n = 0; n < kDosTitleWatches; ++n) {
    const DosTitleWatch& w = kDosTitleWatchTable[n];
    m.watch_usable[n] = 1;
    m.watch_site[n] = e->probes.find_callsite(w.probe, w.return_address);
    // A call site that cannot be found disables just that watch. The others keep working, and the
    // miss is counted for dos_title_watch_missing.
    if (m.watch_site[n] < 0) {
      m.watch_usable[n] = 0;
      m.watch_missing += 1;
      dos_data_count(kDosTitleProblem);
    }
  }
  dos_screens_set_observer(e, screen_popped);
  dos_input_reset(e);
}

void dos_title_call(DosEngine* e, const CallEvent* ev) {
  const uint64_t t = ev->virtual_us;
  // Players are first brought up to the event's time, so the handlers judge the state as it was
  // when the call happened rather than at the last frame.
  dos_title_frame(e, t);
  if (ev->phase == 1)
    entry(e, ev, t);
  else if (ev->phase == 2)
    exit_(e, ev, t);
  dos_title_setup_step(e, t, 1);
}

void dos_title_message(DosEngine* e, const WindowEvent* w) {
  dos_title_frame(e, w->virtual_us);
  DosTitleState& r = e->title.record;
  // Handled here because track_window clears the other dialog handles on destruction but not this
  // one.
  if (w->kind == kWinEvDestroyed && w->handle != 0 && w->handle == r.intro_dialog) r.intro_dialog = 0;
  track_window(e, *w);
  dos_custom_message(e, w);
  dos_fame_message(e, w);
  dos_title_setup_step(e, w->virtual_us, 1);
}

// Stops at each due milestone in time order before going on to t, so a callback sees the players
// exactly at its own frame. With the intro's due at 100, the birth's at 90 and t at 120, the
// players run to 90, 100 and then 120. On a tie the intro goes first.
void dos_title_frame(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  for (;;) {
    uint64_t a = 0;
    uint64_t b = 0;
    const bool due_a = milestone_due(e, m.milestones[0], m.intro_player, t, &a);
    const bool due_b = milestone_due(e, m.milestones[1], m.birth_player, t, &b);
    if (!due_a && !due_b) break;
    const int32_t which = due_a && (!due_b || a <= b) ? 0 : 1;
    const uint64_t at = which == 0 ? a : b;
    DosTitleMilestones& l = m.milestones[which];
    run_players(e, at);
    l.callback(l.data, l.values[l.next], at);
    l.next += 1;
  }
  run_players(e, t);
}

// Used when the game does something the tracked state did not expect. It counts a problem and
// stops every player, but leaves the state alone, so callers set the new one themselves.
void dos_title_abandon(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  dos_data_count(kDosTitleProblem);
  dos_seq_abandon(&m.intro_player, t);
  dos_intro_end(&m.intro_player);
  dos_seq_abandon(&m.birth_player, t);
  dos_seq_abandon(&m.birth_player2, t);
  dos_setup_clear(e);
  dos_custom_abandon(e, t);
  dos_fame_end(e, t);
  clear_flag(e, &m.intro_active);
  clear_flag(e, &m.birth_active);
  // Needed even when both flags were already down, because setup and the Hall of Fame also decide
  // which screens are active and clear_flag does nothing on a zero flag.
  dos_title_update_screens(e);
}

void dos_title_leave(DosEngine* e, uint64_t t) {
  DosTitleModule& m = e->title;
  // Only a running intro or a birth before its post part counts as cut off. A birth in post plays
  // on and is dropped by dos_title_birth_check once it has finished.
  if (dos_seq_running(&m.intro_player) || birth_before_post(m.birth_player)) dos_title_abandon(e, t);
  clear_flag(e, &m.intro_active);
  dos_title_birth_check(e);
}

// The birth gives up its screens only when one of its players has finished and the game has
// reached state 8 or 9, so the replica stays up while the game is still in the birth.
void dos_title_birth_check(DosEngine* e) {
  DosTitleModule& m = e->title;
  const uint8_t s = m.record.state;
  if (m.birth_active && (dos_birth_finished(&m.birth_player) || dos_birth_finished(&m.birth_player2)) &&
      (s == 8 || s == 9)) {
    m.birth_active = 0;
    dos_title_update_screens(e);
  }
}

void dos_title_update_screens(DosEngine* e) {
  const DosTitleModule& m = e->title;
  const bool s = dos_setup_active(e) != 0;
  // A replica without its step routines would show an empty page over the game's own screens.
  const bool story = (dos_birth_replicable(e) && m.birth_active) || s;
  // Story implies title, so screens 1, 2 and 25 stay active through birth and setup. Screens 7 and
  // 105 exclude each other: the first needs the Hall of Fame to be waiting for a key, the second
  // needs it not to be.
  const bool title = (dos_intro_replicable(e) && m.intro_active) || story;
  const bool fame_key = dos_fame_waiting_key(e) != 0;
  const int32_t flags[][2] = {{1, title},  {25, title || dos_fame_showing(e)}, {2, title}, {9, story},
                              {3, story},  {5, story}, {21, story}, {7, fame_key},
                              {105, dos_fame_showing(e) && !fame_key}};
  for (const auto& f : flags) dos_set_replica_active(e, f[0], f[1]);
}

// Phase 0 comes from advancing the players, phase 1 from the end of a call or message. The active
// value is read before anything runs, so a setup that begins or ends in this step refreshes the
// screens.
void dos_title_setup_step(DosEngine* e, uint64_t t, int32_t phase) {
  DosTitleModule& m = e->title;
  const int32_t s = dos_setup_active(e);
  if (!m.setup_started) {
    const DosSequencePlayer* done = dos_birth_finished(&m.birth_player)    ? &m.birth_player
                                    : dos_birth_finished(&m.birth_player2) ? &m.birth_player2
                                                                           : nullptr;
    if (done != nullptr) {
      m.setup_started = 1;
      // Setup begins at the time of the birth's last frame rather than at t, so its timing does
      // not depend on when this step happens to be called. setup_started limits it to once per
      // birth.
      dos_setup_begin(e, &m.record, dos_title_frame_time(e, done->start_time, done->frame));
    }
  }
  dos_custom_end(e, &m.record, t, phase);
  dos_setup_event(e, &m.record, t, phase);
  if (dos_setup_active(e) != s) dos_title_update_screens(e);
}

// Writes either two events or none. It acts only in state 7, after the world is created and the
// first birth player has finished, and not when the game has already skipped by itself.
int32_t dos_title_escape(DosEngine* e, InputEvent* out, int32_t capacity, void* caller) {
  DosTitleModule& m = e->title;
  const DosTitleState& r = m.record;
  if (dos_m68k_presentation_current() || !m.keys_enabled || m.keys_done || capacity < 2 || out == nullptr ||
      r.state != 7 || !r.world_created || m.game_skip_seen || !dos_birth_finished(&m.birth_player))
    return 0;
  const bool shown = dos_is_shown_instance(e) || (m.shown_check ? m.shown_check() : pres_bs_running());
  // Returns before keys_done is set, so an instance that is not shown now can still send its
  // Escape later in the same birth.
  if (!shown) return 0;
  // Set before the press test, so a press by the player uses up this birth's Escape as well, and
  // the game does not get a second one on top.
  m.keys_done = 1;
  if (m.press_count != m.press_mark) return 0;
  out[0] = InputEvent{};
  out[0].kind = 1;
  out[0].vk = 27;
  out[0].scan = 1;
  out[0].character = 0x801B;
  out[1] = InputEvent{};
  out[1].kind = 2;
  out[1].vk = 27;
  out[1].scan = 1;
  m.keys_sent_count += 1;
  dos_data_count(kDosTitleEscapeNote);
  if (m.key_note) m.key_note(m.key_note_data, caller);
  return 2;
}

// Every observed player and report ends up here, so a single observer set by the host sees them
// all. The intro's title step is also noted in the module before it is passed on.
void dos_step_forward(void* engine, const DosStepReport* report) {
  DosEngine* e = static_cast<DosEngine*>(engine);
  if (report->id == 1 && report->name != nullptr && std::strcmp(report->name, "title") == 0) {
    e->title.title_step_time = report->time;
    e->title.title_step_count = report->frame;
  }
  if (e->title.observer) e->title.observer(e->title.observer_data, report);
}

void dos_set_step_observer(DosEngine* e, DosStepObserver observer, void* data) {
  DosTitleModule& m = e->title;
  m.observer = observer;
  m.observer_data = data;
  for (DosSequencePlayer* p : {&m.intro_player, &m.birth_player, &m.birth_player2})
    dos_seq_set_observer(p, dos_step_forward, e);
}

DosSequencePlayer* dos_birth_player(DosEngine* e) { return &e->title.birth_player; }
DosSequencePlayer* dos_birth_player2(DosEngine* e) { return &e->title.birth_player2; }
int32_t dos_title_intro_active(const DosEngine* e) { return e->title.intro_active; }
int32_t dos_title_birth_active(const DosEngine* e) { return e->title.birth_active; }
int32_t dos_title_intro_opening(const DosEngine* e) { return e->title.intro_dialog_opening; }
int32_t dos_title_last_choice(const DosEngine* e) { return e->title.last_title_choice; }

// True while the birth holds on in its post part, or while the second player is still running
// unfinished. A stopped first player does not count as waiting.
int32_t dos_title_birth_waiting(const DosEngine* e) {
  const DosTitleModule& m = e->title;
  const DosSequencePlayer& b = m.birth_player;
  if (m.birth_active && dos_birth_in_post(&b) && !dos_birth_finished(&b) && b.state != kDosSeqStopped) return 1;
  return dos_seq_running(&m.birth_player2) && !dos_birth_finished(&m.birth_player2) ? 1 : 0;
}

// The struct is copied, so the caller need not keep it. Null restores the default register and
// memory reads, and a null member falls back to its default alone.
int32_t dos_title_set_reader(DosEngine* e, const DosTitleReaders* readers) {
  DosTitleModule& m = e->title;
  m.readers_set = readers != nullptr ? 1 : 0;
  m.readers = readers != nullptr ? *readers : DosTitleReaders{};
  return m.readers_set;
}
void dos_title_set_shown_check(DosEngine* e, int32_t (*check)()) { e->title.shown_check = check; }
void dos_title_set_shown_check2(DosEngine* e, int32_t (*check)()) { e->title.shown_check2 = check; }
void dos_title_set_key_note(DosEngine* e, void (*note)(void*, void*), void* data) {
  e->title.key_note = note;
  e->title.key_note_data = data;
}

uint32_t dos_title_set_milestones(DosEngine* e, const uint32_t* frames, int32_t count, DosTitleMilestone cb,
                                  void* data) {
  return fill_milestones(&e->title.milestones[0], frames, count, cb, data);
}
uint32_t dos_birth_set_milestones(DosEngine* e, const uint32_t* frames, int32_t count, DosTitleMilestone cb,
                                  void* data) {
  return fill_milestones(&e->title.milestones[1], frames, count, cb, data);
}

void dos_title_set_state(DosEngine* e, uint8_t state, uint64_t t) { set_state(e, state, t); }
// On a mismatch the players are abandoned and 0 is returned, but the state is not corrected; that
// is left to the caller.
int32_t dos_title_expect_state(DosEngine* e, uint8_t state, uint64_t t) {
  if (e->title.record.state == state) return 1;
  dos_title_abandon(e, t);
  return 0;
}
void dos_title_set_intro_active(DosEngine* e, int32_t on) {
  on ? raise_flag(e, &e->title.intro_active) : clear_flag(e, &e->title.intro_active);
}
void dos_title_set_birth_active(DosEngine* e, int32_t on) {
  on ? raise_flag(e, &e->title.birth_active) : clear_flag(e, &e->title.birth_active);
}
uint32_t dos_title_keys_sent(const DosEngine* e) { return e->title.keys_sent_count; }
int32_t dos_title_keys_enabled(const DosEngine* e) { return e->title.keys_enabled; }
uint32_t dos_title_watch_missing(const DosEngine* e) { return e->title.watch_missing; }
uint32_t dos_title_press_count(const DosEngine* e) { return e->title.press_count; }

// These pass the module's own player to an overload of the same name that takes a player, so they
// do not call themselves.
int32_t dos_intro_title_shown(const DosEngine* e) { return dos_intro_title_shown(&e->title.intro_player); }
int32_t dos_intro_replicable(const DosEngine* e) { return dos_intro_is_player(&e->title.intro_player); }
int32_t dos_intro_preselect(const DosEngine* e) { return dos_intro_preselect(&e->title.intro_player); }
int32_t dos_birth_replicable(const DosEngine* e) { return dos_birth_is_player(&e->title.birth_player); }

void dos_title_setup_report(void* engine, const char* name, const char* place, int32_t value, uint64_t t) {
  DosEngine* e = static_cast<DosEngine*>(engine);
  // Setup frames are counted from the start of the first birth player, so they continue the
  // birth's timeline instead of restarting at 0.
  const uint64_t start = e->title.birth_player.start_time;
  const uint64_t elapsed = std::min(t > start ? t - start : 0, kElapsedCap);
  const uint32_t frames = static_cast<uint32_t>(elapsed * kDosPitHz / (uint64_t{dos_refresh_ticks(e)} * 1000000u));
  // The report lives on the stack, so an observer must copy what it wants to keep beyond the call.
  const DosStepReport report{name, place, 2, frames, t, value};
  if (e->title.observer) e->title.observer(e->title.observer_data, &report);
}
