// The palace screen following the game: the palace reward (announcement, section choice, style
// choice, the improved palace) and the status window's palace view, the dissolve after an
// improvement and the closing fade, and the keys the game's waits are answered with. The core's
// row 14.
#include "m68/scenes/m68_palace.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"

namespace {

// Follows the game through its calls and window messages and answers its waits from this screen.
// Phase 1 of a call is its entry and phase 2 its return; return addresses pick out the calls that
// matter, and depth counters keep nested ones apart. stage is 1 for the announcement, 2 for the
// section choice, 3 for the style choice, 4 for the final view and 0 between them. Finished images
// are built in scene.picture and shown through scene.screen, which m68_palace_update animates.
// When ready is 0, m68_palace_active returns 0 and input gets no answer.
constexpr uint32_t kPalRetAnnouncement = 0x1158004A, kPalRetAnnouncementMenu = 0x12200130,
                   kPalRetAnnouncementPoll = 0x12200AA5, kPalRetViewBefore = 0x11580054, kPalRetViewAfter = 0x115808A5,
                   kPalRetViewStatus = 0x1218022A, kPalRetViewDrawn = 0x11581227, kPalRetFlush = 0x10380C3D;
struct PalWaitSite {
  uint32_t site;
  int32_t stage;
};
// Two call sites share stage 4; where the difference matters, improving tells the reward from the
// status view.
constexpr PalWaitSite kPalWaits[4] = {{0x11580266, 2}, {0x11580838, 3}, {0x115808B4, 4}, {0x12180230, 4}};
constexpr uint16_t kPalTemplate = 148, kPalAnnouncementButton = 101;
constexpr uint32_t kPalFadeTicksPerLevel = 2;

// Palette and pixels are restored together, because the closing fade leaves a darkened palette on
// the screen canvas.
void pal_show_picture(M68PalaceScene& sc) {
  m68_canvas_set_palette(&sc.screen, sc.picture.palette);
  m68_canvas_copy(&sc.screen, &sc.picture, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
}

// A window of 0, or one whose data cannot be read, counts as not active.
bool pal_window_active(uint16_t window) {
  W16WindowInfo info{};
  return window != 0 && m68_game_reads.active_window() == window && m68_game_reads.window_info(window, &info) != 0 &&
         info.shown != 0 && info.enabled != 0;
}

bool pal_own_kind(const M68PalaceModule* m) { return m68_screen_host.active_kind() == m->edition->traits->kind; }

// Stops the dissolve and the fade and drops a waiting Escape; the canvases keep what they show.
void pal_clear_motion(M68PalaceState& st) {
  st.dissolve_pending = st.dissolve_running = st.fade_running = st.escape_pending = 0;
}

// The layout has to be read first, since the build draws from it.
int32_t pal_load(M68PalaceModule* m) {
  return m68_palace_read_layout(&m->state.layout) != 0 && m68_palace_build(&m->scene, &m->state.layout, 0) != 0 ? 1
                                                                                                                 : 0;
}

// Returns 0 for a wait at any other site, which pal_wait then ignores.
int32_t pal_wait_stage(uint32_t site) {
  for (const PalWaitSite& w : kPalWaits)
    if (w.site == site) return w.stage;
  return 0;
}

void pal_improvement(M68PalaceModule* m, const CallEvent& e) {
  M68PalaceState& st = m->state;
  if (e.phase == 1) {
    // The outermost call alone sets up the state. A nested one just raises the depth, and
    // m68_palace_active reports 0 while it is above 1.
    if (++st.improvement_depth != 1) return;
    st.shown = st.improving = 1;
    st.stage = 0;
    st.palace_window = st.announcement_window = 0;
    // Stands in for the palace window until that exists: the screen counts as active while this
    // window stays in front.
    st.start_window = m68_game_reads.active_window();
    st.announcement = st.announcement_drawn = st.waiting = st.wait_flushed = st.input_sent = 0;
    st.chosen_section = -1;
    pal_clear_motion(st);
    st.ready = pal_load(m) != 0 && m68_palace_load_text(&m->scene) != 0 ? 1 : 0;
  } else if (e.phase == 2) {
    // Tested before the count goes down, so the return of a nested call, at depth 2 or more,
    // leaves the presentation running.
    if (st.improvement_depth == 1) {
      st.waiting = st.wait_flushed = st.shown = st.improving = 0;
      pal_clear_motion(st);
    }
    // A reset in the middle of a call sets the depth to 0; its return must not take it below that.
    if (st.improvement_depth > 0) --st.improvement_depth;
  }
}

void pal_text_dialog(M68PalaceModule* m, const CallEvent& e) {
  M68PalaceState& st = m->state;
  if (e.phase == 1) {
    ++st.text_dialog_depth;
    if (st.improving != 0 && st.ready != 0 && e.return_address == kPalRetAnnouncement) {
      st.announcement = 1;
      st.announcement_drawn = 0;
      // Remembers which dialog is the announcement. If it is at depth 1, a dialog opened over it
      // returns at depth 2 and does not end it.
      st.announcement_depth = st.text_dialog_depth;
      st.stage = 1;
    }
  } else if (e.phase == 2) {
    if (st.announcement != 0 && st.text_dialog_depth == st.announcement_depth) {
      st.announcement = st.announcement_drawn = 0;
      st.announcement_window = 0;
      st.stage = st.input_sent = 0;
      // Takes the announcement text off the screen again.
      pal_show_picture(m->scene);
    }
    if (st.text_dialog_depth > 0) --st.text_dialog_depth;
  }
}

void pal_menu(M68PalaceModule* m, const CallEvent& e) {
  M68PalaceState& st = m->state;
  if (e.phase == 1) {
    ++st.menu_depth;
    if (st.announcement != 0 && st.text_dialog_depth == st.announcement_depth &&
        e.return_address == kPalRetAnnouncementMenu) {
      st.announcement_menu_depth = st.menu_depth;
      int32_t ok = 1;
      // The first argument is a far pointer to the window handle, not the handle itself.
      st.announcement_window = m68_game_reads.read16(m68_game_reads.call_arg32(e, 0), &ok);
      // Without the handle neither the button nor the active window can be checked, so the screen
      // is given up.
      if (ok == 0 || st.announcement_window == 0) st.ready = 0;
    }
  } else if (e.phase == 2) {
    if (st.announcement_menu_depth != 0 && st.menu_depth == st.announcement_menu_depth) {
      // The text counts as drawn while its menu runs; clearing this makes m68_palace_active return
      // 0 after the menu has returned.
      st.announcement_drawn = 0;
      st.announcement_menu_depth = 0;
    }
    if (st.menu_depth > 0) --st.menu_depth;
  }
}

void pal_view(M68PalaceModule* m, const CallEvent& e) {
  M68PalaceState& st = m->state;
  if (e.phase == 2) {
    // A return whose entry was not followed changes nothing.
    if (st.opening_view == 0) return;
    st.opening_view = 0;
    // m68_palace_on_message should have stored the dialog's handle by now; with none, this screen
    // is not used.
    if (st.palace_window == 0) st.ready = 0;
    return;
  }
  if (e.phase != 1) return;
  const bool after = e.return_address == kPalRetViewAfter;
  // During a reward the view is followed at its two known sites and at depth 1; otherwise just
  // from the status window, with a first argument of 0.
  const bool followed =
      st.improving != 0 ? st.improvement_depth == 1 && (e.return_address == kPalRetViewBefore || after)
                        : e.return_address == kPalRetViewStatus && m68_game_reads.call_arg16(e, 0) == 0;
  if (!followed) return;
  M68PalaceScene& sc = m->scene;
  st.opening_view = st.shown = 1;
  st.stage = st.wait_flushed = st.waiting = st.input_sent = 0;
  st.palace_window = 0;
  int32_t ok = 1;
  const uint16_t options = m68_game_reads.read16(gg::g_gameOptions.base(), &ok);
  // The old picture must be saved before pal_load below builds the improved palace over it.
  if (after) {
    m68_canvas_set_palette(&sc.previous, sc.picture.palette);
    m68_canvas_copy(&sc.previous, &sc.picture, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
  }
  pal_clear_motion(st);
  st.start_window = m68_game_reads.active_window();
  if (ok == 0 || pal_load(m) == 0) {
    st.ready = 0;
    return;
  }
  st.ready = 1;
  // With this option bit set, the screen starts with the old pixels under the new palette, and the
  // dissolve then brings in the new picture. It stays pending until the game has drawn its own
  // view.
  if (after && (options & 8u) != 0) {
    m68_canvas_set_palette(&sc.screen, sc.picture.palette);
    m68_canvas_copy(&sc.screen, &sc.previous, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
    st.dissolve_pending = 1;
  }
}

void pal_wait(M68PalaceModule* m, const CallEvent& e) {
  M68PalaceState& st = m->state;
  const int32_t stage = pal_wait_stage(e.return_address);
  if (stage == 0) return;
  if (e.phase == 1) {
    st.stage = stage;
    // Input is held back until the flush inside this wait has returned, so no answer is sent ahead
    // of it.
    st.wait_flushed = st.input_sent = 0;
    st.waiting = 1;
    if (stage == 2) {
      st.ready = m68_palace_draw_sections(&m->scene, &st.layout);
    } else if (stage == 3) {
      st.ready = m68_palace_draw_styles(&m->scene, &st.layout, st.chosen_section);
    } else if (st.dissolve_pending == 0 && st.dissolve_running == 0) {
      pal_show_picture(m->scene);
    }
  } else if (e.phase == 2) {
    if (stage == 2) {
      // On return AX holds the key, and the click globals hold the button and position.
      // palace_pick turns them into the section, which the style screen needs at stage 3.
      int32_t ok_button = 1, ok_x = 1, ok_y = 1;
      const uint16_t key = m68_game_reads.reg_ax();
      const auto button = static_cast<int16_t>(m68_game_reads.read16(gg::g_mouseClickButton.base(), &ok_button));
      const auto x = static_cast<int16_t>(m68_game_reads.read16(gg::g_clickX.base(), &ok_x));
      const auto y = static_cast<int16_t>(m68_game_reads.read16(gg::g_clickY.base(), &ok_y));
      // A click value that cannot be read leaves no section chosen, marked by -1.
      st.chosen_section = ok_button != 0 && ok_x != 0 && ok_y != 0
                              ? dos_routines.palace_pick(&st.layout, key, button, x, y)
                              : -1;
    }
    st.stage = st.wait_flushed = st.waiting = st.fade_running = st.escape_pending = 0;
    if (stage == 3) pal_show_picture(m->scene);
  }
}

// The closing fade's and the Escape's conditions: the final view of this presentation still in
// front.
bool pal_final_view_holds(const M68PalaceModule* m) {
  const M68PalaceState& st = m->state;
  // Comparing with fade_window keeps a fade begun in one palace window from going on in another.
  return pal_own_kind(m) && st.waiting != 0 && st.stage == 4 && st.palace_window == st.fade_window &&
         pal_window_active(st.palace_window);
}

// Gives up the fade and shows the picture in full colour again. input_sent is cleared so that a
// new key or click can start another fade.
void pal_drop_fade(M68PalaceModule* m) {
  M68PalaceState& st = m->state;
  st.fade_running = st.escape_pending = st.input_sent = 0;
  pal_show_picture(m->scene);
}

// A click on the first rectangle of the control's visible client region.
int32_t pal_click_button(uint16_t window, InputEvent* out, int32_t capacity) {
  const uint16_t control = m68_find_child(window, kPalAnnouncementButton);
  W16WindowInfo info{};
  static W16Region region;  // 2 KB: off the stack of the input pump
  // Three events of room are required, and the button must be shown, enabled and at least partly
  // visible.
  if (capacity < 3 || control == 0 || m68_game_reads.window_info(control, &info) == 0 || info.shown == 0 ||
      info.enabled == 0 || m68_game_reads.client_region(control, &region) == 0 || region.count <= 0)
    return 0;
  const W16Rect& r = region.rects[0];
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  return m68_make_click(static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2), out);
}

// The key a choice screen sends for a click or a key, 0 for none.
int32_t pal_choice_key(const M68PalaceModule* m, const InputEvent* e, int32_t code) {
  const M68PalaceState& st = m->state;
  const bool click = e->kind != kInputKeyDown;
  if (st.stage == 2) {
    int32_t key = 0;
    if (click) {
      // Above y 154, x 0 to 35 gives '1', 36 to 83 gives '2' and x 319 gives '7'. Below, columns
      // of 107 pixels give 'a', 'b' and 'c': x 150 is 'b'.
      key = e->y < 154 ? '0' + (e->x + 12) / 48 + 1 : 'a' + e->x / 107;
    } else {
      // Key codes give capital letters while the game's choice uses small ones, so 'B' becomes
      // 'b'.
      key = code >= 'A' && code <= 'C' ? code + ('a' - 'A') : code;
      if (!((key >= '1' && key <= '7') || (key >= 'a' && key <= 'c'))) return 0;
    }
    // Asks the game's own rule whether the key picks something in this layout. A result other than
    // 1 to 7 or 9 to 11 means no answer is sent.
    const int32_t s = dos_routines.palace_pick(&st.layout, key, 0, 0, 0);
    return (s >= 1 && s <= 7) || (s >= 9 && s <= 11) ? key : 0;
  }
  // The three styles are columns of 107 pixels: x 150 is '2'.
  if (click) return '1' + e->x / 107;
  const int32_t v = dos_routines.palace_variant_at(code, 0, 0);
  return v >= 0 && v <= 2 ? code : 0;
}

}  // namespace

int32_t m68_palace_module_init(M68Edition*, void* context, const EditionSource* source) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr) return 0;
  // Zeroed before anything can fail, because the failure path runs the full release on this
  // module.
  std::memset(module, 0, sizeof *module);
  module->edition = m68_edition(m68_source_edition(source));
  if (module->edition == nullptr || m68_palace_init(&module->scene, source) == 0) {
    m68_palace_module_release(module);
    return 0;
  }
  m68_palace_reset(module);
  return 1;
}

void m68_palace_module_release(void* context) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr) return;
  m68_palace_release(&module->scene);
  // Leaves edition null, which makes later calls to the handlers return early.
  std::memset(module, 0, sizeof *module);
}

// Clears the progress and the held keys and keeps the scene and the edition, so the screen can be
// used again without another init.
void m68_palace_reset(void* context) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr) return;
  std::memset(&module->state, 0, sizeof module->state);
  module->state.chosen_section = -1;
}

void m68_palace_on_call(void* context, const CallEvent* e, M68Canvas*) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr || e == nullptr || module->edition == nullptr) return;
  M68PalaceState& st = module->state;
  switch (e->hook) {
    case kHookRunPalaceImprovement: pal_improvement(module, *e); return;
    case kHookShowTextDialog: pal_text_dialog(module, *e); return;
    case kHookMenuZ: pal_menu(module, *e); return;
    // The announcement is drawn once, at the first key poll of its own menu; a menu nested in it
    // has another depth and does not trigger this.
    case kHookIsKeyPending:
      if (e->phase == 1 && e->return_address == kPalRetAnnouncementPoll && st.announcement != 0 && st.ready != 0 &&
          st.announcement_menu_depth != 0 && st.menu_depth == st.announcement_menu_depth &&
          st.announcement_drawn == 0) {
        pal_show_picture(module->scene);
        m68_title_draw(&module->scene.screen, &module->scene.text_list, -1);
        st.announcement_drawn = 1;
        st.input_sent = 0;
      }
      return;
    case kHookOpenPalaceView: pal_view(module, *e); return;
    default: break;
  }
  // The calls above keep the depths right even when nothing is shown. Those below matter just for
  // a visible palace without the announcement over it.
  if (st.shown == 0 || st.ready == 0 || st.announcement != 0) return;
  if (e->hook == kHookCopyPortToWindow) {
    // The game has just copied its finished view to the window, so the dissolve starts its clock
    // now rather than when the view was opened.
    if (e->phase == 2 && e->return_address == kPalRetViewDrawn && st.dissolve_pending != 0) {
      st.dissolve_pending = 0;
      st.dissolve_running = 1;
      m68_dissolve_start(module->edition, &st.dissolve, m68_screen_host.clock_now(module->edition));
    }
  } else if (e->hook == kHookWaitForKeyOrClick) {
    pal_wait(module, *e);
  } else if (e->hook == kHookFlushInputEvents) {
    if (e->phase == 2 && e->return_address == kPalRetFlush && st.waiting != 0) st.wait_flushed = 1;
  }
}

void m68_palace_on_message(void* context, const WindowEvent* e) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr || e == nullptr) return;
  M68PalaceState& st = module->state;
  // The template alone is not enough: the dialog has to appear while a followed view is opening.
  if (e->kind == kWinEvDialogCreated && e->create.template_id == kPalTemplate && st.opening_view != 0)
    st.palace_window = e->handle;
  if (e->kind != kWinEvDestroyed || e->handle == 0) return;
  if (e->handle == st.palace_window) {
    // Forgotten at once, so a later window with the same handle is not taken for this one.
    st.palace_window = 0;
    st.waiting = st.wait_flushed = 0;
    pal_clear_motion(st);
    // The status view ends with its window. A reward goes on until pal_improvement sees the
    // outermost return.
    if (st.improving == 0) st.shown = 0;
  }
  if (e->handle == st.announcement_window) st.announcement_drawn = st.announcement_window = 0;
}

int32_t m68_palace_update(void* context, uint64_t now) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr || module->edition == nullptr) return m68_palace_active(module);
  M68PalaceScene& sc = module->scene;
  M68PalaceState& st = module->state;
  if (st.shown == 0 || st.ready == 0) return m68_palace_active(module);
  // A nonzero step result means the dissolve is complete, and input is accepted again.
  if (st.dissolve_running != 0 && m68_dissolve_step(module->edition, &st.dissolve, &sc.screen, &sc.picture, now) != 0)
    st.dissolve_running = 0;
  if (st.fade_running == 0 && st.escape_pending == 0) return m68_palace_active(module);
  // Checked at every update, so a fade stops as soon as its window is no longer in front or the
  // game has left the wait.
  if (!pal_final_view_holds(module)) {
    pal_drop_fade(module);
    return m68_palace_active(module);
  }
  // The fade is done and the Escape not yet sent: the palette stays as it is until the poll sends
  // it.
  if (st.fade_running == 0) return m68_palace_active(module);
  uint8_t palette[768];
  const auto ticks = static_cast<uint32_t>(m68_ticks_since(module->edition, now, st.fade_start));
  // The last level still goes to the screen below; the Escape itself is left to
  // m68_palace_poll_input.
  if (m68_fade_out(module->edition, st.fade_palette, ticks, kPalFadeTicksPerLevel, palette) != 0) {
    st.fade_running = 0;
    st.escape_pending = 1;
  }
  m68_canvas_set_palette(&sc.screen, palette);
  return m68_palace_active(module);
}

// The screen is used while the window it stands for is in front: the announcement window first,
// then the palace window, and before either exists the window that was active at the start.
int32_t m68_palace_active(const void* context) {
  const M68PalaceModule* module = static_cast<const M68PalaceModule*>(context);
  if (module == nullptr) return 0;
  const M68PalaceState& st = module->state;
  if (st.shown == 0 || st.ready == 0 || st.improvement_depth > 1) return 0;
  if (st.announcement != 0)
    return st.announcement_drawn != 0 && st.text_dialog_depth == st.announcement_depth &&
                   st.menu_depth == st.announcement_menu_depth && pal_window_active(st.announcement_window)
               ? 1
               : 0;
  if (st.palace_window != 0) return pal_window_active(st.palace_window) ? 1 : 0;
  return st.stage == 0 && st.start_window != 0 && st.start_window == m68_game_reads.active_window() ? 1 : 0;
}

// The pointer is shown for the announcement, the two choices and the status view, and hidden
// between stages and in the reward's final view.
int32_t m68_palace_hides_pointer(const void* context) {
  const M68PalaceModule* module = static_cast<const M68PalaceModule*>(context);
  if (module == nullptr) return 0;
  const M68PalaceState& st = module->state;
  return st.stage == 0 || (st.stage == 4 && st.improving != 0) ? 1 : 0;
}

int32_t m68_palace_wants_input(const void* context, const InputEvent* e) {
  const M68PalaceModule* module = static_cast<const M68PalaceModule*>(context);
  return module != nullptr ? m68_held_input(module->state.held_keys, module->state.held_buttons, e) : 0;
}

int32_t m68_palace_input(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr || e == nullptr || module->edition == nullptr) return 0;
  M68PalaceState& st = module->state;
  // Releases come before the tests for target and activity, so a key let go while another window
  // is in front does not stay marked as held.
  switch (e->kind) {
    case kInputKeyUp: st.held_keys[e->vk & 0xFF] = 0; return 0;
    case kInputLeftUp: st.held_buttons &= ~1u; return 0;
    case kInputRightUp: st.held_buttons &= ~2u; return 0;
    default: break;
  }
  if (e->target != module->edition->traits->screen_kind || !pal_own_kind(module) || m68_palace_active(module) == 0)
    return 0;
  int32_t code = 0;
  if (e->kind == kInputKeyDown) {
    uint8_t& held = st.held_keys[e->vk & 0xFF];
    // A key repeat gives no second answer, even on the next choice screen.
    if (held != 0) return 0;
    held = 1;
    if (e->vk == 0x10 || e->vk == 0x11 || e->vk == 0x12 || e->vk == 0x14 || e->vk == 0x90) return 0;
    // With the top bit of character set, its low byte is the code, so 0x8061 is 'a'; otherwise the
    // key code itself is used.
    code = (e->character & 0x8000) != 0 ? e->character & 0xFF : e->vk & 0xFF;
  } else if (e->kind == kInputLeftDown || e->kind == kInputRightDown) {
    st.held_buttons |= e->kind == kInputLeftDown ? 1u : 2u;
    // A press outside the picture is noted as held, so its release is claimed, but answers
    // nothing.
    if (e->x < 0 || e->x >= kM68ScreenWidth || e->y < 0 || e->y >= kM68ScreenHeight) return 0;
  } else {
    return 0;
  }
  // One answer per wait; a new stage clears the mark.
  if (st.input_sent != 0 || out == nullptr) return 0;
  if (st.announcement != 0 && st.announcement_drawn != 0) {
    const int32_t n = pal_click_button(st.announcement_window, out, capacity);
    // Marked when a click was really written, so a button that could not be reached can be tried
    // again.
    if (n != 0) st.input_sent = 1;
    return n;
  }
  if (st.wait_flushed == 0 || st.waiting == 0 || st.dissolve_pending != 0 || st.dissolve_running != 0) return 0;
  if (st.stage == 2 || st.stage == 3) {
    const int32_t key = pal_choice_key(module, e, code);
    const int32_t n = key != 0 ? m68_palace_key_events(key, out, capacity) : 0;
    if (n != 0) st.input_sent = 1;
    return n;
  }
  if (st.stage == 4) {
    // The fade starts from the palette now on screen. No event is returned here: the game keeps
    // waiting until the fade is done and the poll sends Escape.
    std::memcpy(st.fade_palette, module->scene.screen.palette, sizeof st.fade_palette);
    st.fade_start = m68_screen_host.clock_now(module->edition);
    st.fade_window = st.palace_window;
    st.fade_running = st.input_sent = 1;
    st.escape_pending = 0;
  }
  return 0;
}

int32_t m68_palace_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68PalaceModule* module = static_cast<M68PalaceModule*>(context);
  if (module == nullptr || module->edition == nullptr || module->state.escape_pending == 0) return 0;
  if (!pal_final_view_holds(module)) {
    pal_drop_fade(module);
    return 0;
  }
  // The Escape stays pending when there is no room for the key's two events.
  if (out == nullptr || capacity < 2) return 0;
  module->state.escape_pending = 0;
  return m68_palace_key_events(27, out, capacity);
}

// Builds the events for one key from its character: 'b' gives key code 66 and scan code 48, '3'
// gives 51 and 4. A character not listed here gets scan code 0.
int32_t m68_palace_key_events(int32_t c, InputEvent* out, int32_t capacity) {
  const uint16_t vk = static_cast<uint16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  uint16_t scan = 0;
  if (c == 27) scan = 1;
  if (c >= '1' && c <= '7') scan = static_cast<uint16_t>(c - '1' + 2);
  if (c == 'a') scan = 30;
  if (c == 'b') scan = 48;
  if (c == 'c') scan = 46;
  return m68_make_key(out, capacity, vk, scan, static_cast<uint16_t>(c & 0xFF));
}

// ---- the palace screen, scene 14
M68Canvas* m68_palace_canvas(void* context) {
  M68PalaceModule* m = static_cast<M68PalaceModule*>(context);
  return m != nullptr ? &m->scene.screen : nullptr;
}

// Brought up by the game's OpenPalaceView, RunPalaceImprovement.
constexpr M68Screen kM68PalaceScreen = {
    .name = "palace screen",
    .state_size = sizeof(M68PalaceModule),
    .init = m68_palace_module_init,
    .release = m68_palace_module_release,
    .reset = m68_palace_reset,
    .update = m68_palace_update,
    .canvas = m68_palace_canvas,
    .on_message = m68_palace_on_message,
    .on_call = m68_palace_on_call,
    .hides_pointer = m68_palace_hides_pointer,
    .wants_input = m68_palace_wants_input,
    .input = m68_palace_input,
    .idle_input = m68_palace_poll_input,
};
