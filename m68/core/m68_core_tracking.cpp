// Tracked game windows and the holds: while the game makes and draws a dialog or screen window of
// its own, the core keeps a picture of the presentation on screen (a snapshot of the scene the
// dialog opened over, the frozen last scene canvas or the pre-play snapshot), and the holds decide
// how long scene 20 shows them.
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_phase.h"
#include "m68/core/m68_source.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {

// The control id 103 serves for the list box of dialogs 130 and 131 and for the edit control of
// dialog 137; the class name tells them apart.
constexpr uint16_t kListDialog = 131, kBriefingDialog = 151, kListBoxId = 103;
// Bounds the walk over sibling windows, so a chain that does not end cannot stall the core.
constexpr int32_t kChildWalkLimit = 128;

// One call site with the one or two templates it may open; 0 in the second place means there is no
// second one.
struct TrackedPair {
  uint32_t site;
  uint16_t ids[2];
};
// The GR_DialogOpen calls whose dialogs are tracked, by return address and template.
constexpr TrackedPair kTrackedDialogs[] = {
    {0x10100029, {129, 0}},    // ShowAboutBox
    {0x10180058, {148, 0}},    // OpenReportScreenWithHeader
    {0x103000F8, {148, 0}},    // ProcessCity
    {0x1070004C, {148, 0}},    // OpenSpaceshipScreen
    {0x10800137, {148, 0}},    // ShowHallOfFame
    {0x1080077C, {148, 0}},    // ShowQorvaniaRatingRanking
    {0x11380026, {148, 0}},    // ShowNewspaper
    {0x115809B9, {148, 0}},    // OpenPalaceView
    {0x118001D9, {148, 0}},    // ChooseReplayModeAndOpenWindow
    {0x1180154B, {148, 0}},    // ShowConquerorEnding
    {0x11880036, {148, 0}},    // OpenBlankReportScreen
    {0x11B00A3B, {148, 0}},    // ShowCityView
    {0x11B8150D, {148, 0}},    // ShowCityFoundedAnimation
    {0x11D80097, {148, 0}},    // ShowSpaceshipArrival
    {0x11D808B9, {148, 0}},    // ShowQorvaniaDestroyed
    {kM68RetRunIntroAndTitleMenu0044, {148, 0}},
    {0x10200045, {130, 0}},    // ShowQorlexiconEntry
    {kM68RetRunListBoxDialog1934, {130, 131}},
    {kM68RetShowTextNoteDialog03C7, {135, 0}},
    {0x10F00083, {137, 0}},    // RunTextEntryDialog
    {kM68RetCustomizeWorldDialog0290, {143, 0}},
    {0x11602256, {142, 0}},    // RequestLeaderAudience
    {0x11700656, {140, 0}},    // ChooseCityProduction
    {0x11702472, {146, 147}},  // CompleteResearch
    {0x11C030C0, {141, 0}},    // ShowUnitStackDialog
    {kM68RetShowTextDialog0102, {136, 145}},
};

// The CopyPortToWindow calls after which the window they copy to is drawn and waits.
constexpr uint32_t kCopyPortSites[] = {
    0x11380608,  // ShowNewspaper
    0x10182122,  // ShowCityStatus
    0x101803BE,  // CloseReportScreen
    0x101809A2,  // ShowMilitaryReport
    0x10180CFA,  // ShowTradeReport
    0x1018163E,  // ShowIntelligenceAdvisor
    0x10181E0A,  // ShowAttitudeAdvisor
    0x1030571A,  // ProcessCity
    0x10700DC2,  // EvaluateAndShowSpaceship
    0x1080055A,  // ShowHallOfFame
    0x10B010DC,  // AdvanceMovie
    0x11880BCD,  // ShowWondersOfTheWorld
    0x11800514,  // PlayReplay
    0x11800F71,  // ShowReplayLine
    0x11801361,  // RedrawReplayTerritory
    0x11801764,  // ShowConquerorEnding
    0x11801CB8,  // ShowConqueredQorLeader
    0x11B010FE,  // ShowCityView
    0x11B816DC,  // ShowCityFoundedAnimation
    0x11D802F4,  // ShowSpaceshipArrival
    0x11D80946,  // ShowQorvaniaDestroyed
};

M68Core* core(M68Edition* e) { return m68_core(e); }

// A window's data together with whether it could be read. A zero handle or a failed read leaves
// readable at 0, and info must not be relied on then.
struct Window {
  int32_t readable;
  W16WindowInfo info;
};
Window window(uint16_t handle) {
  Window w{};
  w.readable = handle != 0 && m68_game_reads.window_info(handle, &w.info) != 0;
  return w;
}
bool shown(const Window& w) { return w.readable != 0 && w.info.shown != 0; }
bool is_class(const Window& w, const char* name) { return w.readable != 0 && std::strcmp(w.info.class_name, name) == 0; }

// Gives -1 when all records are taken; the callers then leave the dialog untracked instead of
// evicting another.
int32_t free_record(M68Core* c) {
  for (int32_t i = 0; i < kM68Tracked; ++i)
    if (c->tracked[i].in_use == 0) return i;
  return -1;
}

// The scenes shown before play: the run from intro to setup and, numbered apart from them, the
// briefing.
bool preplay_scene(int32_t scene) {
  return scene >= kM68SceneIntro && scene <= kM68SceneSetup ? true : scene == kM68SceneBriefing;
}

// A tracked dialog whose list box or edit control is not among its children yet is still being made.
bool has_control(uint16_t dialog, const char* class_name) {
  uint16_t child = m68_game_reads.first_child(dialog);
  for (int32_t n = 0; child != 0 && n < kChildWalkLimit; ++n) {
    const Window w = window(child);
    if (w.readable != 0 && w.info.id == kListBoxId && is_class(w, class_name)) return true;
    child = m68_game_reads.next_sibling(child);
  }
  return false;
}

}  // namespace

// Both the caller and the template must match, as one template serves many screens. Site
// 0x11702472 accepts 146 and 147, while at 0x10100029 only 129 matches: the test for a non-zero
// second id keeps template 0 from matching the empty place.
int32_t m68_dialog_is_tracked(uint32_t return_address, uint16_t dialog_id) {
  for (const TrackedPair& p : kTrackedDialogs) {
    if (p.site == return_address && (p.ids[0] == dialog_id || (p.ids[1] != 0 && p.ids[1] == dialog_id))) return 1;
  }
  return 0;
}

// Finds the record of the game's active window. A tracked dialog that is hidden or lies behind
// another window gives -1, so its snapshot is not shown. The first loop avoids asking the game
// about windows when no record has one.
int32_t m68_tracked_window_index(M68Edition* e) {
  M68Core* c = core(e);
  bool any = false;
  for (const M68TrackedWindow& t : c->tracked) any = any || (t.in_use != 0 && t.window != 0);
  if (!any) return -1;
  const uint16_t active = m68_game_reads.active_window();
  if (active == 0 || !shown(window(active))) return -1;
  for (int32_t i = 0; i < kM68Tracked; ++i)
    if (c->tracked[i].in_use != 0 && c->tracked[i].window == active) return i;
  return -1;
}

// Releases one record for reuse. An index out of range is ignored, so the result of a failed
// search may be passed in.
void m68_untrack_window(M68Edition* e, int32_t i) {
  M68Core* c = core(e);
  if (i < 0 || i >= kM68Tracked) return;
  // The depth also counts nested opens beyond the array, so it is limited before it serves as a
  // loop bound.
  const int32_t levels = c->track_depth < kM68Tracked ? c->track_depth : kM68Tracked;
  for (int32_t level = 0; level < levels; ++level)
    if (c->track_slot[level] == i) c->track_slot[level] = -1;
  // The snapshot is freed before the record is overwritten, since the reset would lose its canvas.
  m68_canvas_free(&c->tracked[i].snapshot);
  c->tracked[i] = M68TrackedWindow{};
  if (c->shown_tracked == i) c->shown_tracked = -1;
}

// Ends tracking in two frames: the first lets the scene choice see the dialog while it is still
// tracked, the second chooses again without it. The first frame may release the record itself,
// hence the second look at in_use.
void m68_settle_tracked_window(M68Edition* e, int32_t i, uint64_t t) {
  M68Core* c = core(e);
  m68_frame_at(e, t);
  if (i >= 0 && i < kM68Tracked && c->tracked[i].in_use != 0) {
    m68_untrack_window(e, i);
    m68_frame_at(e, t);
  }
}

// Tells whether a call shows that the game's window is complete and the snapshot over it can go.
// Drawing calls count when they return (phase 2), waits for input when they are entered (phase 1),
// because by then the picture they wait on has been drawn.
int32_t m68_call_ends_tracking(M68Edition* e, const CallEvent* event) {
  M68Core* c = core(e);
  const int32_t k = m68_tracked_window_index(e);
  const M68TrackedWindow* active = k >= 0 ? &c->tracked[k] : nullptr;
  const uint32_t a = event->return_address;
  if (event->phase == 2) {
    if (event->hook == kHookDrawUnitStackList && a == kM68RetShowUnitStackDialog32A4) return 1;
    // The text box calls count only with dialog 135 in front.
    if (event->hook == kHookTextBoxSetup && active != nullptr && active->dialog_id == 135) return 1;
    if (event->hook == kHookTextBoxDrawAndClose && a == kM68RetShowTextNoteDialog0655 && active != nullptr &&
        active->dialog_id == 135 && active->open_site == kM68RetShowTextNoteDialog03C7) {
      return 1;
    }
    if (event->hook == kHookCopyPortToWindow) {
      bool site = false;
      for (uint32_t s : kCopyPortSites) site = site || s == a;
      if (!site) return 0;
      int32_t ok = 1;
      // The copy's target is read through a pointer argument. It must be the active window, as a
      // copy to another one says nothing about the tracked dialog; a failed read also gives 0.
      const uint16_t target = m68_game_reads.read16(m68_game_reads.call_arg32(*event, 2), &ok);
      return ok != 0 && target != 0 && target == m68_game_reads.active_window() ? 1 : 0;
    }
    return 0;
  }
  if (event->phase != 1) return 0;
  // These two hooks are called from many places, so the call site has to match as well, unlike the
  // two waits below.
  if (event->hook == kHookIsKeyPending && a == kM68RetMenuZ0AA5) return 1;
  if (event->hook == kHookRunModalDialogLoop && a == kM68RetChooseCityProduction1C27) return 1;
  return event->hook == kHookWaitForKeyOrClick || event->hook == kHookRunLexoModalLoop ? 1 : 0;
}

// Decides by the canvas's address, not its content. The story, setup and briefing canvases count
// as full screen; the copies use the mark noted when they were made, and an invalid copy gives 0.
// Any other canvas answers with its own field.
uint32_t m68_canvas_full_screen(M68Edition* e, const M68Canvas* canvas) {
  M68Core* c = core(e);
  if (canvas == nullptr) return 0;
  for (int32_t scene : {kM68SceneIntro, kM68SceneBirth, kM68SceneSetup}) {
    const M68Screen& r = m68_screen(c, scene);
    if (r.canvas != nullptr && r.canvas(c->states[scene]) == canvas) return 1;
  }
  if (canvas == &c->briefing_canvas) return 1;
  // Only pictures of pre-play scenes are copied here, so being valid is enough.
  if (canvas == &c->preplay_snapshot) return c->preplay_snapshot_valid != 0;
  if (canvas == &c->frozen_canvas) return c->frozen_valid != 0 && c->frozen_full_screen != 0;
  for (const M68TrackedWindow& t : c->tracked)
    if (canvas == &t.snapshot) return t.in_use != 0 && t.full_screen != 0;
  return canvas->full_screen;
}

// Keeps a copy of src as the frozen picture, with w as the window it may stay over. Passing the
// frozen canvas itself keeps the picture and changes only the window. A null src or a failed copy
// leaves no valid frozen picture, and the window is then 0.
void m68_freeze_canvas(M68Edition* e, M68Canvas* src, uint16_t w) {
  M68Core* c = core(e);
  if (src != &c->frozen_canvas) {
    const uint32_t full = src != nullptr ? m68_canvas_full_screen(e, src) : 0;
    if (src != nullptr && m68_canvas_clone(&c->frozen_canvas, src) != 0) {
      c->frozen_valid = 1;
      c->frozen_full_screen = full != 0;
    } else {
      c->frozen_valid = c->frozen_full_screen = 0;
    }
  }
  // Freezing cancels a scene-end hold, so a caller that wants one must set its fields after this
  // call.
  c->scene_call_returned = c->scene_end_hold = 0;
  c->scene_end_window = 0;
  c->frozen_window = c->frozen_valid != 0 ? w : 0;
}

// Copies the present pre-play picture and marks it for showing. In another scene, or if the copy
// fails, an earlier valid snapshot is brought back; without one nothing is shown.
void m68_snapshot_preplay(M68Edition* e) {
  M68Core* c = core(e);
  M68Canvas* canvas = preplay_scene(c->scene) ? m68_scene_canvas(e, c->scene) : nullptr;
  if (canvas != nullptr && m68_canvas_clone(&c->preplay_snapshot, canvas) != 0) {
    c->preplay_snapshot_valid = 1;
    c->show_preplay_snapshot = 1;
  } else {
    c->show_preplay_snapshot = c->preplay_snapshot_valid;
  }
}

// Tells whether the snapshot may cover what is active now: no window at all, the one that has just
// gone, or one of the known pre-play windows as long as it can be read.
int32_t m68_preplay_window_active(M68Edition* e) {
  M68Core* c = core(e);
  const GamePhaseRecord& p = c->phase;
  const uint16_t active = m68_game_reads.active_window();
  if (active == 0) return 1;
  const Window w = window(active);
  if (c->preplay_gone_window != 0 && active == c->preplay_gone_window && !shown(w)) return 1;
  const bool known = active == static_cast<uint16_t>(p.dialog148) || active == static_cast<uint16_t>(p.menu_window) ||
                     active == static_cast<uint16_t>(p.briefing_window) || active == c->preplay_window;
  return known && w.readable != 0 ? 1 : 0;
}

// Tells whether a held picture should stand over the game's window. Three holds are tried in turn:
// a load or briefing that has yet to reach the map, a core scene whose window is closing, and the
// pre-play snapshot. Each checks the active window too, so an unrelated dialog is not covered.
int32_t m68_game_window_shown(M68Edition* e) {
  M68Core* c = core(e);
  const GamePhaseRecord& p = c->phase;
  const uint16_t active = m68_game_reads.active_window();
  const int32_t phase = p.phase;
  if (c->frozen_valid != 0 && ((c->load_hold != 0 && (phase == 5 || phase == 6)) ||
                               (c->briefing_hold != 0 && (phase == 5 || phase == 7)))) {
    int32_t ok = 1;
    // The map window's handle comes from the game's memory. If it can't be read or is 0, the tests
    // against it are passed over and the others still apply.
    const uint16_t map = m68_game_reads.read16(gg::g_mapWindowPort.base(), &ok);
    const bool map_known = ok != 0 && map != 0;
    if (active == 0) return 1;
    const Window w = window(active);
    // While the map is being built, its small map and status windows become active in turn; they
    // are recognised by class and by having the map as parent.
    if (shown(w) && map_known && w.info.parent == map && (is_class(w, "WdwSmMap") || is_class(w, "WdwStatus"))) {
      return 1;
    }
    // During the opening of the map the handle may not be known yet, so a shown top-level window
    // of the game's class is accepted.
    if (shown(w) && c->map_open_depth > 0 && w.info.parent == 0 && is_class(w, "QOR")) return 1;
    if (p.dialog148 != 0 && active == static_cast<uint16_t>(p.dialog148)) return 1;
    if (c->preplay_gone_window != 0 && active == c->preplay_gone_window && !shown(w)) return 1;
    if (c->briefing_hold != 0 && p.briefing_window != 0 && active == static_cast<uint16_t>(p.briefing_window) &&
        w.readable != 0) {
      return 1;
    }
    if (map_known && active == map && shown(w) && is_class(w, "QOR")) return 1;
  }
  if (c->frozen_valid != 0 && c->scene_end_hold != 0 && phase == 5) {
    if (active == 0) return 1;
    const Window w = window(active);
    if (c->frozen_window != 0 && active == c->frozen_window && shown(w)) return 1;
    // The closing window still counts while it is active and either unreadable, hidden or past the
    // return of its scene call. If it is still shown and the call is running, the hold does not
    // apply.
    if (c->scene_end_window != 0 && active == c->scene_end_window &&
        (w.readable == 0 || c->scene_call_returned != 0 || w.info.shown == 0)) {
      return 1;
    }
  }
  // The snapshot belongs to the time before play, so it is left out in phase 0 and in phase 5.
  if (c->show_preplay_snapshot != 0 && c->preplay_snapshot_valid != 0 && phase != 0 && phase != 5 &&
      m68_preplay_window_active(e) != 0) {
    return 1;
  }
  return 0;
}

// Keeps the records in step with the windows: a created handle clears stale references, a created
// dialog is joined to the open call in progress, and a window that goes away starts the hold
// fitting the scene.
void m68_track_window_event(M68Edition* e, const WindowEvent* ev) {
  M68Core* c = core(e);
  const GamePhaseRecord& p = c->phase;
  const uint16_t h = ev->handle;
  if (ev->kind == kWinEvCreated) {
    // A new window under a remembered handle: the handle was reused.
    for (int32_t i = 0; i < kM68Tracked; ++i) {
      if (c->tracked[i].in_use != 0 && c->tracked[i].window == h) m68_untrack_window(e, i);
      // The record itself stays valid when its owner's handle is reused; only the link to the
      // owner is cut.
      if (c->tracked[i].in_use != 0 && c->tracked[i].owner == h) c->tracked[i].owner = 0;
    }
    for (uint16_t* remembered : {&c->frozen_window, &c->scene_end_window, &c->preplay_window, &c->preplay_gone_window,
                                 &c->list_dialog, &c->list_dialog_owner}) {
      if (*remembered == h) *remembered = 0;
    }
  } else if (ev->kind == kWinEvDialogCreated) {
    const uint16_t d = ev->create.template_id;
    if (c->track_depth >= 1 && c->track_depth <= kM68Tracked) {
      // The innermost open call in progress has the slot just below the depth. Requiring the same
      // template and no window yet keeps another dialog created during that call from taking the
      // record.
      const int32_t r = c->track_slot[c->track_depth - 1];
      if (r >= 0 && c->tracked[r].in_use != 0 && c->tracked[r].dialog_id == d && c->tracked[r].window == 0) {
        c->tracked[r].window = h;
        if (d == kListDialog) {
          c->list_dialog_owner = c->tracked[r].owner;
          c->list_dialog = h;
        }
      }
    }
    if (d == kBriefingDialog) {
      // The page before the briefing is kept twice, as pre-play snapshot and as frozen picture,
      // since each serves a different hold.
      m68_snapshot_preplay(e);
      if (M68Canvas* shown_canvas = m68_scene_canvas(e, c->scene)) {
        m68_freeze_canvas(e, shown_canvas, m68_game_reads.active_window());
      }
      c->preplay_window = h;
    } else if ((d == 144 && (p.phase == 3 || p.phase == 4)) ||
               (d == 139 && (p.text_input_open != 0 || p.phase == 1 || p.phase == 2))) {
      m68_snapshot_preplay(e);
      c->preplay_window = h;
    }
  } else if (ev->kind == kWinEvDestroyed || ev->kind == kWinEvHidden) {
    // The test for zero matters because unset handles in the phase record are 0 and would match.
    const bool preplay_window = h != 0 && (h == c->preplay_window || h == static_cast<uint16_t>(p.dialog148) ||
                                           h == static_cast<uint16_t>(p.edit_handle) ||
                                           h == static_cast<uint16_t>(p.menu_window) ||
                                           h == static_cast<uint16_t>(p.briefing_window));
    if (preplay_scene(c->scene) && preplay_window) {
      if (m68_canvas_clone(&c->preplay_snapshot, m68_scene_canvas(e, c->scene)) != 0) c->preplay_snapshot_valid = 1;
      c->show_preplay_snapshot = c->preplay_snapshot_valid;
      // An edit control can go while its dialog stays, so it is not remembered as the window that
      // has gone.
      if (h != static_cast<uint16_t>(p.edit_handle)) c->preplay_gone_window = h;
      if (c->scene == kM68SceneBriefing && h == static_cast<uint16_t>(p.briefing_window) && c->briefing_hold == 0) {
        m68_freeze_canvas(e, &c->briefing_canvas, 0);
        // The hold follows the outcome of the copy, so a failed one does not leave a hold without
        // a picture.
        c->briefing_hold = c->frozen_valid;
      }
    } else if (c->scene >= kM68SceneCity && c->scene <= kM68SceneDialogReplica && h == c->scene_window &&
               c->frozen_valid != 0) {
      // The closing window belongs to the core scene on display: its picture is held until another
      // core scene takes over or the active window no longer fits.
      c->scene_end_hold = 1;
      c->scene_call_returned = 0;
      c->scene_end_window = h;
    }
    // A hidden window may be shown again under the same handle, so the references are dropped only
    // when it is destroyed.
    if (ev->kind == kWinEvDestroyed) {
      if (c->preplay_window == h) c->preplay_window = 0;
      for (int32_t i = 0; i < kM68Tracked; ++i) {
        if (c->tracked[i].in_use == 0 || c->tracked[i].window != h) continue;
        if (c->scene == kM68SceneTrackedWindow && c->shown_tracked == i) {
          // The snapshot is copied before the record is released, which frees it. The owner
          // becomes the frozen picture's window, so the picture stays while the game returns to
          // it.
          m68_freeze_canvas(e, &c->tracked[i].snapshot, c->tracked[i].owner);
          c->scene_end_window = h;
          c->scene_end_hold = 1;
          c->scene_call_returned = 0;
        }
        m68_untrack_window(e, i);
      }
      if (c->list_dialog == h) c->list_dialog = 0;
      if (c->list_dialog_owner == h) c->list_dialog_owner = 0;
    }
    if (ev->kind == kWinEvHidden && c->list_dialog != 0 && c->scene == kM68SceneDialogReplica &&
        m68_game_reads.active_window() == c->list_dialog) {
      // The list dialog's list box went: keep the list scene's picture while the dialog closes.
      const Window w = window(h);
      M68Canvas* shown_canvas = m68_scene_canvas(e, c->scene);
      const int32_t r = free_record(c);
      // The copy is the last condition: if an earlier one fails nothing has been copied, and if
      // the copy fails the record has not been marked in use.
      if (w.readable != 0 && w.info.parent == c->list_dialog && w.info.id == kListBoxId && is_class(w, "LISTBOX") &&
          m68_tracked_window_index(e) < 0 && shown_canvas != nullptr && r >= 0 &&
          m68_canvas_clone(&c->tracked[r].snapshot, shown_canvas) != 0) {
        M68TrackedWindow& t = c->tracked[r];
        t.window = c->list_dialog;
        t.owner = c->list_dialog_owner;
        // This record has no slot on the call stack, so no returning open call would set the mark
        // for it.
        t.closed_pending = 1;
        t.in_use = 1;
        t.dialog_id = kListDialog;
        t.open_site = kM68RetRunListBoxDialog1934;
        t.full_screen = 0;
      }
    }
  }
}

// Decides when a tracked dialog is ready to be seen, after which the frame is made again at the
// event's own time.
void m68_track_window_event_after(M68Edition* e, const WindowEvent* ev) {
  M68Core* c = core(e);
  const GamePhaseRecord& p = c->phase;
  const uint16_t h = ev->handle;
  const uint64_t t = ev->virtual_us;
  // With the focus on no window, a dialog whose open call has returned and whose control is no
  // longer found is released.
  if (ev->kind == kWinEvFocus && h == 0) {
    const int32_t k = m68_tracked_window_index(e);
    if (k >= 0) {
      const M68TrackedWindow& r = c->tracked[k];
      const uint16_t id = r.dialog_id;
      if (r.closed_pending != 0 && (id == 130 || id == 131 || id == 137) &&
          !has_control(r.window, id == 137 ? "EDIT" : "LISTBOX")) {
        m68_untrack_window(e, k);
        m68_frame_at(e, t);
      }
    }
    // The text input is open but its edit control is gone, so the snapshot over its window has to
    // go too.
    if (p.text_input_open != 0 && p.edit_handle == 0 && c->preplay_window != 0 &&
        c->preplay_window == m68_game_reads.active_window()) {
      c->show_preplay_snapshot = 0;
      c->preplay_gone_window = 0;
      m68_frame_at(e, t);
    }
  }
  if (ev->kind == kWinEvShown || ev->kind == kWinEvActive) {
    const int32_t k = m68_tracked_window_index(e);
    if (k >= 0) {
      const M68TrackedWindow& r = c->tracked[k];
      // Dialog 143 needs no child control: it is complete when it is itself shown or activated
      // after its open call has returned.
      if (r.closed_pending != 0 && r.dialog_id == 143 && r.open_site == kM68RetCustomizeWorldDialog0290 &&
          h == r.window) {
        m68_settle_tracked_window(e, k, t);
      }
    }
  }
  if (ev->kind == kWinEvShown || (ev->kind == kWinEvEdit && ev->value.value == 2)) {
    // The index is asked for again, since the block above may have released the record.
    const int32_t k = m68_tracked_window_index(e);
    if (k >= 0) {
      const M68TrackedWindow& r = c->tracked[k];
      const Window w = window(h);
      if (w.readable != 0 && w.info.parent == r.window && w.info.id == kListBoxId) {
        // A list dialog is ready when its list box is shown, a text entry dialog when its edit
        // control reports an event of value 2.
        const bool list = (r.dialog_id == 130 || r.dialog_id == 131) && ev->kind == kWinEvShown && is_class(w, "LISTBOX");
        const bool edit = r.dialog_id == 137 && ev->kind == kWinEvEdit && is_class(w, "EDIT");
        if (list || edit) m68_settle_tracked_window(e, k, t);
      }
    }
  }
}

// Follows the game's calls around its dialogs. Entering an open call pushes a slot and may take a
// snapshot, and its return pops the slot. Other sites refresh the pre-play picture or start a
// hold. A non-zero title_load on entry starts the load hold.
void m68_track_call(M68Edition* e, const CallEvent* ev, int32_t title_load) {
  M68Core* c = core(e);
  const uint32_t a = ev->return_address;
  const bool entry = ev->phase == 1;
  if (ev->hook == kHookGR_DialogOpen && entry) {
    // The depth grows even when there is no slot left, so that each return still pairs with its
    // own entry.
    const int32_t d = c->track_depth++;
    const uint16_t id = m68_game_reads.call_arg16(*ev, 0);
    M68Canvas* src = m68_scene_canvas(e, c->scene);
    if (d < kM68Tracked) {
      c->track_slot[d] = -1;
      // In phase 0 the title's dialog can open before any scene has a canvas; the intro's canvas
      // is used then, provided the intro is initialised.
      if (src == nullptr && a == kM68RetRunIntroAndTitleMenu0044 && c->phase.phase == 0 && c->initialised[1] != 0 &&
          m68_screen(c, kM68SceneIntro).canvas != nullptr) {
        src = m68_screen(c, kM68SceneIntro).canvas(c->states[kM68SceneIntro]);
      }
      const int32_t r = free_record(c);
      if (m68_dialog_is_tracked(a, id) != 0 && src != nullptr && r >= 0) {
        M68TrackedWindow& t = c->tracked[r];
        const uint32_t full = m68_canvas_full_screen(e, src);
        if (m68_canvas_clone(&t.snapshot, src) != 0) {
          t.full_screen = full;
          t.open_site = a;
          t.in_use = 1;
          t.dialog_id = id;
          // The window active at this point is the one the game comes back to; it later decides
          // how long the frozen snapshot may stay.
          t.owner = m68_game_reads.active_window();
          c->track_slot[d] = r;
        }
      }
    }
  } else if (ev->hook == kHookGR_DialogOpen) {
    // A return whose entry was not counted is ignored, which keeps the depth from going below
    // zero.
    if (c->track_depth > 0) {
      const int32_t d = --c->track_depth;
      if (d < kM68Tracked) {
        const int32_t r = c->track_slot[d];
        if (r >= 0 && c->tracked[r].in_use != 0) {
          // No dialog was joined to the record, so no destroy event would ever release it.
          // Otherwise the dialog exists and is only marked as past its open call.
          if (c->tracked[r].window == 0) {
            m68_untrack_window(e, r);
          } else {
            c->tracked[r].closed_pending = 1;
          }
        }
        c->track_slot[d] = -1;
      }
    }
  }
  const bool menu_site = ev->hook == kHookMenuZ && (a == kM68RetRunNewGameSetup0528 || a == kM68RetIntroMovieCallback0729);
  const bool text_site = ev->hook == kHookRunTextInputDialog && a == kM68RetRunNewGameSetup056F;
  // The setup call and the end of the sequence player are caught on entry, while the old picture
  // is still there; menus and text dialogs are caught on return.
  const bool snapshot = (entry && ev->hook == kHookRunNewGameSetup && a == kM68RetRunIntroAndTitleMenu020A) ||
                        (entry && ev->hook == kHookDestroySequencePlayer && a == kM68RetRunIntroAndTitleMenu01E8) ||
                        (!entry && (menu_site || text_site));
  if (snapshot) {
    m68_snapshot_preplay(e);
    if (M68Canvas* shown_canvas = m68_scene_canvas(e, c->scene)) {
      m68_freeze_canvas(e, shown_canvas, m68_game_reads.active_window());
    }
  }
  if (entry && (menu_site || text_site)) {
    int32_t ok = 1;
    // The first argument points to the window handle. The snapshot is taken even if the read
    // fails; only the window then stays as it was.
    const uint16_t w = m68_game_reads.read16(m68_game_reads.call_arg32(*ev, 0), &ok);
    m68_snapshot_preplay(e);
    if (ok != 0 && w != 0) c->preplay_window = w;
  }
  if (!entry) {
    if (ev->hook == kHookWaitForKeyOrClick && a == kM68RetRunNewGameSetup1256) {
      if (c->scene == kM68SceneBriefing) {
        m68_freeze_canvas(e, &c->briefing_canvas, 0);
        c->briefing_hold = c->frozen_valid;
      }
    } else if (ev->hook != kHookGR_DialogOpen && m68_is_scene_call(ev->hook) != 0 && c->scene >= kM68SceneCity &&
               c->scene <= kM68SceneDialogReplica && c->frozen_valid != 0 &&
               m68_game_reads.active_window() == c->scene_window) {
      c->scene_call_returned = 1;
      c->scene_end_hold = 1;
      c->scene_end_window = c->scene_window;
    }
  }
  if (entry && title_load != 0) {
    c->load_hold = 1;
    c->show_preplay_snapshot = 0;
    c->briefing_hold = 0;
    // base_scene compares against these two values, so they must be noted on entry, before the
    // load can change them.
    c->load_world_serial = zoom_routines.zoom_world_serial();
    c->load_view_serial = zoom_routines.zoom_view_serial();
  }
}

int32_t m68_current_scene(M68Edition* e) { return core(e)->scene; }
int32_t m68_window_scene_shown(M68Edition* e) { return core(e)->scene == kM68SceneTrackedWindow ? 1 : 0; }
int32_t m68_scene_full_screen(M68Edition* e) {
  return static_cast<int32_t>(m68_canvas_full_screen(e, m68_scene_canvas(e, core(e)->scene)));
}

// Returns 0 for no rectangle, 1 for a canvas at the origin and 2 for one lying on a backdrop. A
// canvas of 240 by 150 at backdrop position 40, 20 gives 40, 20, 280, 170.
int32_t m68_scene_rect(M68Edition* e, Rect* out) {
  M68Core* c = core(e);
  if (out == nullptr || c->scene < kM68SceneCity || c->scene > kM68SceneSaves) return 0;
  const M68Screen& replica = m68_screen(c, kM68SceneDialogReplica);
  // An open box with the value 1 has no rectangle to give; other values go on to the canvas.
  if (c->scene == kM68SceneDialogReplica && replica.box_open != nullptr &&
      replica.box_open(c->states[kM68SceneDialogReplica]) == 1)
    return 0;
  const M68Canvas* canvas = m68_scene_canvas(e, c->scene);
  if (canvas == nullptr || canvas->pixels == nullptr || canvas->width == 0 || canvas->height == 0) return 0;
  if (canvas->backdrop == nullptr) {
    *out = Rect{0, 0, canvas->width, canvas->height};
    return 1;
  }
  *out = Rect{canvas->backdrop_x, canvas->backdrop_y, canvas->backdrop_x + canvas->width,
              canvas->backdrop_y + canvas->height};
  return 2;
}

// Fills two rectangles at the left edge of the map, so out must have room for two. Both are
// cleared first, and the result tells how many are usable.
int32_t m68_map_panel_rects(M68Edition* e, Rect* out) {
  M68Core* c = core(e);
  if (out == nullptr) return 0;
  out[0] = out[1] = Rect{0, 0, 0, 0};
  if (c->scene != kM68SceneMap) return 0;
  const M68Screen& map = m68_screen(c, kM68SceneMap);
  const M68Canvas* canvas = map.canvas != nullptr ? map.canvas(c->states[kM68SceneMap]) : nullptr;
  // A canvas not drawn yet, or too small to hold the upper rectangle, gives none.
  if (canvas == nullptr || canvas->drawn_mark == 0 || canvas->pixels == nullptr || canvas->width < 80 ||
      canvas->height < 58) {
    return 0;
  }
  // The lower rectangle ends at 200 at most. Height 240 gives 58 to 200 and a result of 2; height
  // 58 leaves it empty and gives 1.
  const int32_t bottom = canvas->height < 200 ? canvas->height : 200;
  out[0] = Rect{0, 8, 80, 58};
  out[1] = Rect{0, 58, 80, bottom};
  return bottom > 58 ? 2 : 1;
}

const char* m68_status_text(M68Edition* e) { return core(e)->status_text; }
const char* m68_st_status_text(M68Edition* e) {
  M68Core* c = core(e);
  // Without a source the text is empty instead of null, so it can be used as a string directly.
  return c->source != nullptr ? m68_st_source_status(c->source) : "";
}
