// The palace replica: follows the game's palace improvement (RunPalaceImprovement: the choice of a
// section and a variant, then the reveal of the improved palace) and its palace view
// (OpenPalaceView), shows them the DOS way, and claims the game's palace window and port bitmap
// through the provider "palace", which asks the leader's and the Qorlexicon's claims first.
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_palace.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_leader_module.h"
#include "dos/menus/dos_boxes.h"
#include "dos/reports/dos_lexo.h"
#include "dos/reports/dos_reports.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/pres_translit.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {


// The call places, by return address: the improvement's (1158) and the arrival's (11D8).
constexpr uint32_t kPalFromArrival = 0x11D806BB, kPalFirstView = 0x11580054, kPalRevealView = 0x115808A5,
                   kPalOpening = 0x1158004A, kPalWaitSection = 0x11580266, kPalWaitVariant = 0x11580838,
                   kPalLabel1 = 0x1158016A, kPalLabel2 = 0x115801EB, kPalPromptText = 0x115800A2,
                   kPalViewDialog = 0x115809B9, kPalViewPort = 0x11580A2C;

// Numbers of the replica flags a visit raises. The first two are saved and put back at its end;
// the third is cleared.
constexpr int32_t kPalScreenDialog = 25, kPalScreenView = 104, kPalScreenImprove = 124;
constexpr uint8_t kPalRevealSequence = 4;
// The dialog template whose window the visit takes as its own while view_open is set.
constexpr uint16_t kPalViewTemplate = 148;

DosPalaceVisit& pal_visit(DosEngine* e) { return e->palace.visit; }

// Mode 0 is no visit, 1 the improvement and 2 the plain view. In mode 1 the step runs: 1 first
// view, 2 waiting for a section, 3 preview, 4 waiting for a variant, 5 chosen, 6 revealing, 7
// revealed. chosen is 255 for none, because 0 is a valid section number.
void pal_clear_visit(DosEngine* e) {
  e->palace.visit = DosPalaceVisit{};
  e->palace.visit.chosen = 255;
}

void pal_report(DosEngine* e, const char* name, DosPlaceMark mark, uint64_t time, int32_t value) {
  dos_seq_notify(e->palace.observer, e->palace.observer_data, name, mark, time, value);
}

// The game's word at a far address through the module's reader; 0 and *ok cleared on a short read.
uint16_t pal_word(DosEngine* e, uint32_t address, int32_t* ok) {
  // A missing reader counts as a short read. ok may be null where 0 is a good enough answer.
  uint8_t b[2]{};
  if (e->palace_source.read == nullptr || e->palace_source.read(address, b, 2) != 2) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void pal_clear_page0(DosEngine* e, DosScreen* screen) {
  DosPort port = dos_palace_page0_port(screen);
  dos_fill_rect(e, &port, 0, 0, 320, 200, 0);
}

// dos_palace_draw composes on page 1, so this copy is what makes its result visible at once; the
// reveal uses a dissolve instead.
void pal_show_page1(DosEngine* e, DosScreen* screen) {
  dos_blit(e, dos_screen_port(screen, 1), 0, 0, 320, 200, dos_screen_port(screen, 0), 0, 0);
  dos_mark_screen_dirty(e);
}

// Called first for every message, call and frame, so the reveal has caught up with the event's
// time before the event changes the visit.
void pal_advance(DosEngine* e, uint64_t time) {
  if (dos_seq_running(&e->palace.player)) dos_seq_advance(&e->palace.player, time);
}

// A section label: the text's far pointer in words 0 and 1, its place in words 2 and 3.
void pal_label(DosEngine* e, const CallEvent* ev) {
  const uint16_t offset = dos_palace_arg_word(e, ev, 0), selector = dos_palace_arg_word(e, ev, 1);
  char raw[160]{};
  int32_t n = 0;
  // A far pointer of 0:0 is taken as no text and leaves the label empty.
  if (offset != 0 || selector != 0) {
    for (; n < 159; ++n) {
      uint8_t c = 0;
      // The offset wraps at 16 bits, so a text running past the end of its segment continues at
      // offset 0 and doesn't spill into the selector.
      const uint32_t at = uint32_t{selector} << 16 | static_cast<uint16_t>(offset + n);
      if (e->palace_source.read(at, &c, 1) != 1 || c == 0) break;
      raw[n] = static_cast<char>(c);
    }
  }
  char text[160];
  text[pres_text_to_ascii(raw, n, text, sizeof text)] = 0;
  // Signed, so a label may start left of or above the screen.
  const int16_t x = static_cast<int16_t>(dos_palace_arg_word(e, ev, 2));
  const int16_t y = static_cast<int16_t>(dos_palace_arg_word(e, ev, 3));
  dos_palace_draw_label(e, dos_front_screen(e), text, x, y);
  dos_mark_screen_dirty(e);
}

// Draws the improved palace on page 1 only. Page 0 keeps the old picture, and the sequence started
// at the end dissolves from one to the other. On a failed snapshot the step stays as it was.
void pal_reveal(DosEngine* e, const CallEvent* ev) {
  DosPalaceSections sections{};
  if (!dos_palace_read_sections(&sections, e->palace_source.read)) return;
  dos_palace_draw(e, dos_front_screen(e), &sections, 0);
  DosPalaceVisit& v = pal_visit(e);
  v.step = 6;
  v.view_open = 1;
  v.busy = 1;
  dos_seq_start(&e->palace.player, kPalRevealSequence, ev->virtual_us);
}

void pal_entry(DosEngine* e, const CallEvent* ev) {
  DosPalaceVisit& v = pal_visit(e);
  // The same game function is called from several places; the return address tells which one this
  // is.
  const uint32_t at = ev->return_address;
  const bool improving = v.mode == 1;
  switch (ev->hook) {
    case kHookRunPalaceImprovement:
      // An unfinished visit is ended first. Otherwise dos_palace_start would save the flags that
      // visit had raised as if they were the earlier state.
      if (v.mode != 0) dos_palace_end(e, ev->virtual_us);
      dos_palace_start(e, 1, ev);
      break;
    case kHookOpenPalaceView:
      // The view opened by the spaceship arrival starts no visit here.
      if (at == kPalFromArrival) break;
      if (improving && at == kPalFirstView) {
        v.step = 1;
        v.view_open = 1;
      } else if (improving && at == kPalRevealView) {
        // The second view within an improvement shows the result, so it starts the reveal and not
        // a new visit.
        pal_reveal(e, ev);
      } else if (v.mode == 0) {
        dos_palace_start(e, 2, ev);
      }
      break;
    case kHookShowTextDialog:
      if (improving && at == kPalOpening) {
        // Marks the opening text, so that dos_palace_message can tell its dialog from others. busy
        // drops because the game now waits for the player.
        v.text_dialog = 1;
        v.busy = 0;
      }
      break;
    case kHookWaitForKeyOrClick:
      // The step must be 1, so a further wait after a refused choice finds step 2 and changes
      // nothing; its exit then tries the choice again.
      if (improving && at == kPalWaitSection && v.step == 1) {
        v.step = 2;
        v.busy = 0;
      } else if (improving && at == kPalWaitVariant && v.step == 3) {
        v.step = 4;
        v.busy = 0;
      }
      break;
    case kHookDrawShadowedScreenText:
      if (improving && (at == kPalLabel1 || at == kPalLabel2)) pal_label(e, ev);
      break;
    case kHookDrawCenteredShadowedScreenText:
      if (improving && at == kPalPromptText) {
        dos_palace_prompt(e, dos_front_screen(e));
        dos_mark_screen_dirty(e);
        pal_report(e, "palace_prompt", "O17:0134", ev->virtual_us, 0);
      }
      break;
    default: break;
  }
}

void pal_exit(DosEngine* e, const CallEvent* ev) {
  DosPalaceVisit& v = pal_visit(e);
  if (v.mode == 0) return;
  const uint32_t at = ev->return_address;
  switch (ev->hook) {
    case kHookWaitForKeyOrClick:
      // The choice is read when the wait returns, as the key is then in ax and the click is in the
      // game's words.
      if (v.mode == 1 && at == kPalWaitSection && v.step == 2)
        dos_palace_choose_section(e, ev);
      else if (v.mode == 1 && at == kPalWaitVariant && v.step == 4)
        dos_palace_choose_variant(e, ev);
      break;
    case kHookGR_DialogOpen:
      // The view's dialog is open by now, so later dialogs of the same template are no longer
      // taken as this visit's window.
      if (at == kPalViewDialog) v.view_open = 0;
      break;
    case kHookGR_PortOpen:
      // The port's bitmap handle is known once the port is open. A failed read gives 0, which
      // stands for no bitmap.
      if (at == kPalViewPort) v.port_bitmap = pal_word(e, gg::g_palacePort.base() + 26, nullptr);
      break;
    case kHookRunPalaceImprovement:
      if (v.mode == 1) dos_palace_end(e, ev->virtual_us);
      break;
    case kHookOpenPalaceView:
      // A plain view stops being busy when the game's function returns, but the visit lasts until
      // its window is gone.
      if (at != kPalFromArrival && v.mode == 2) v.busy = 0;
      break;
    case kHookShowTextDialog:
      if (at == kPalOpening) v.text_dialog = 0;
      break;
    default: break;
  }
}

// ---- the provider "palace"
int32_t pal_claim(uint8_t kind, uint16_t id, int32_t width, int32_t height, uint32_t variant, DosBitmapClaim* out,
                  void** out_data, void* data) {
  return dos_palace_provider(static_cast<DosEngine*>(data), kind, id, width, height, variant, out, out_data);
}
int32_t pal_absorb_drawing(DosBitmapEntry* entry, const DrawRecord*, void* data) {
  return dos_palace_absorb_drawing(static_cast<DosEngine*>(data), entry);
}
int32_t pal_absorb_blit(DosBitmapEntry* entry, DosBitmapEntry* other, const DrawRecord*, void* data) {
  return dos_palace_absorb_blit(static_cast<DosEngine*>(data), entry, other);
}
// The adapters above get the engine back through data, which is what dos_palace_reset registers
// along with this table.
constexpr DosBitmapProviderDesc kPalProvider{1, pal_claim, pal_absorb_drawing, pal_absorb_blit, nullptr, nullptr};

}  // namespace

void dos_palace_reset(DosEngine* e) {
  // Filled first, as everything that reads the game's memory or the pictures goes through it.
  dos_palace_source_fill(&e->palace_source);
  DosPalaceModule& m = e->palace;
  m.cached_set = kDosPalaceNoSet;
  pal_clear_visit(e);
  dos_seq_clear(&m.data);
  m.data.used = 1;
  dos_seq_init(e, &m.player, dos_palace_reveal_step, dos_front_screen(e), &m.data, nullptr);
  // The observer survives a reset: it stays in the module and is handed to the freshly initialised
  // player.
  dos_seq_set_observer(&m.player, m.observer, m.observer_data);
  dos_bitmaps_add_provider(e, "palace", &kPalProvider, e);
  dos_add_element_hook(e, 4457, 4469, dos_element_hook_palace);
}

void dos_palace_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  // Kept in the module for its own reports and given to the player for those of the sequence, so
  // one observer sees both.
  e->palace.observer = observer;
  e->palace.observer_data = data;
  dos_seq_set_observer(&e->palace.player, observer, data);
}

void dos_palace_message(DosEngine* e, const WindowEvent* ev) {
  pal_advance(e, ev->virtual_us);
  DosPalaceVisit& v = pal_visit(e);
  // A creation with the remembered handle also means that the old window is gone, its handle
  // having been reused.
  if ((ev->kind == kWinEvCreated || ev->kind == kWinEvDestroyed) && ev->handle != 0 && ev->handle == v.window) {
    v.window = 0;
    v.port_bitmap = 0;
    // During an improvement, a window lost before the reveal doesn't end the visit, since the
    // choices are still going on.
    if (v.mode == 2 || (v.mode == 1 && (v.step == 6 || v.step == 7))) dos_palace_end(e, ev->virtual_us);
  } else if (ev->kind == kWinEvDialogCreated && ev->handle != 0) {
    const uint16_t t = ev->create.template_id;
    if (v.mode == 1 && v.text_dialog && (t == 136 || t == 145))
      dos_preskin_remember_position(e, ev->handle, 20, 16);
    // The bitmap handle is cleared along with the new window, because it is set again only when
    // the view's port has been opened.
    if (v.mode != 0 && v.view_open && t == kPalViewTemplate) {
      v.window = ev->handle;
      v.port_bitmap = 0;
    }
  }
}

void dos_palace_call(DosEngine* e, const CallEvent* ev) {
  pal_advance(e, ev->virtual_us);
  if (ev->phase == 1)
    pal_entry(e, ev);
  else if (ev->phase == 2)
    pal_exit(e, ev);
}

void dos_palace_frame(DosEngine* e, uint64_t time) {
  pal_advance(e, time);
}

// Busy covers the stretches in which the replica works by itself; it drops at the waits for the
// player.
int32_t dos_palace_busy(DosEngine* e) {
  return e->palace.visit.mode != 0 && e->palace.visit.busy ? 1 : 0;
}

int32_t dos_palace_showing(const DosEngine* e) { return e->palace.visit.mode != 0 ? 1 : 0; }

// 0 is no visit, 1 opening or waiting for a choice, 2 a choice made or the reveal running, 3 the
// finished palace or the plain view.
int32_t dos_palace_phase(const DosEngine* e) {
  const DosPalaceVisit& v = e->palace.visit;
  if (v.mode == 0) return 0;
  if (v.mode == 2) return 3;
  if (v.step == 7) return 3;
  return v.step == 3 || v.step == 5 || v.step == 6 ? 2 : 1;
}

uint16_t dos_palace_window(const DosEngine* e) { return e->palace.visit.mode != 0 ? e->palace.visit.window : 0; }

void dos_palace_start(DosEngine* e, int32_t mode, const CallEvent* ev) {
  DosPalaceSections sections{};
  // Read before anything is changed, so a failure starts no visit and leaves the flags alone.
  if (!dos_palace_read_sections(&sections, e->palace_source.read)) return;
  pal_clear_visit(e);
  DosPalaceVisit& v = pal_visit(e);
  v.mode = static_cast<uint8_t>(mode);
  v.busy = 1;
  DosScreen* front = dos_front_screen(e);
  const DosPicture* back = e->palace_source.picture != nullptr ? e->palace_source.picture(kDosPalaceBack) : nullptr;
  // Drawn before the palette is set, since the PC-98 composition stores the set that the palette
  // needs. Page 0 is blank while the colours change, so the old picture isn't seen in the new
  // ones.
  dos_palace_draw(e, front, &sections, 0);
  pal_clear_page0(e, front);
  dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
  dos_screen_palette_from_picture(e, front, back);
  if (dos_double_front(e))
    dos_palace_pc98_palette(e, front, e->palace.cached_set != kDosPalaceNoSet ? e->palace.cached_set : 0);
  pal_show_page1(e, front);
  // Both flags are saved before they are raised; dos_palace_end puts these values back.
  v.saved_flag_25 = static_cast<uint8_t>(dos_replica_active(e, kPalScreenDialog));
  v.saved_flag_104 = static_cast<uint8_t>(dos_replica_active(e, kPalScreenView));
  dos_set_replica_active(e, kPalScreenDialog, 1);
  dos_set_replica_active(e, kPalScreenView, 1);
  if (mode == 1) {
    dos_set_replica_active(e, kPalScreenImprove, 1);
    v.step = 0;
    pal_report(e, "palace", "O17:0000", ev->virtual_us, kPalScreenImprove);
  } else {
    v.view_open = 1;
    pal_report(e, "palace", "R:0403:0796", ev->virtual_us, kPalScreenView);
  }
}

void dos_palace_end(DosEngine* e, uint64_t time) {
  DosPalaceVisit& v = pal_visit(e);
  // Both the window's destruction and the exit from the improvement can lead here; the second call
  // finds mode 0 and does nothing.
  if (v.mode == 0) return;
  // A running reveal is finished while the visit still exists, because its step function reads and
  // writes the visit.
  if (dos_seq_running(&e->palace.player)) dos_seq_finish(&e->palace.player, time);
  DosScreen* front = dos_front_screen(e);
  if ((v.mode == 1 && !front->vga) || dos_double_front(e)) {
    pal_clear_page0(e, front);
    dos_mark_screen_dirty(e);
  }
  dos_set_replica_active(e, kPalScreenDialog, v.saved_flag_25);
  dos_set_replica_active(e, kPalScreenView, v.saved_flag_104);
  dos_set_replica_active(e, kPalScreenImprove, 0);
  dos_request_return_fade(e, dos_closing_fade_kind(e));
  if (dos_double_front(e))
    pal_report(e, "palace_end", "OVL17 1000:03B2", time, 0);
  else
    pal_report(e, "palace_end", v.mode == 1 ? "O17:07DC" : "R:0403:0826", time, 1);
  // Last, because v refers to this same record: the mode and the saved flags are needed up to
  // here.
  pal_clear_visit(e);
}

void dos_palace_choose_section(DosEngine* e, const CallEvent* ev) {
  int32_t ok = 1;
  const uint16_t button = pal_word(e, gg::g_mouseClickButton.base(), &ok);
  const uint16_t x = pal_word(e, gg::g_clickX.base(), &ok);
  const uint16_t y = pal_word(e, gg::g_clickY.base(), &ok);
  DosPalaceSections sections{};
  if (!ok || !dos_palace_read_sections(&sections, e->palace_source.read)) return;
  const uint32_t key = e->palace_source.ax != nullptr ? e->palace_source.ax() : 0;
  const int32_t n = dos_palace_pick(&sections, static_cast<int32_t>(key & 0xFFFF), button != 0, x, y);
  // A refused key or click changes nothing. The step stays at 2, so the next return from the wait
  // is taken as a new choice.
  if (n < 0) return;
  DosPalaceVisit& v = pal_visit(e);
  v.chosen = static_cast<uint8_t>(n);
  v.busy = 1;
  pal_report(e, "palace_choice", "O17:030E", ev->virtual_us, n);
  // Sections 9 to 11 have no variants, so there is no preview and step 5 follows directly.
  if (n >= 9) {
    v.step = 5;
    return;
  }
  // The preview goes up while the step moves to 3, the one state from which the wait for a variant
  // is accepted.
  dos_palace_preview(e, dos_front_screen(e), &sections, n);
  dos_mark_screen_dirty(e);
  v.step = 3;
  pal_report(e, "palace_preview", "O17:03D4", ev->virtual_us, dos_palace_next_level(&sections, n, 4));
}

void dos_palace_choose_variant(DosEngine* e, const CallEvent* ev) {
  int32_t ok = 1;
  const uint16_t button = pal_word(e, gg::g_mouseClickButton.base(), &ok);
  const uint16_t x = pal_word(e, gg::g_clickX.base(), &ok);
  if (!ok) return;
  const uint32_t key = e->palace_source.ax != nullptr ? e->palace_source.ax() : 0;
  // A click's variant has no upper bound, as in the game.
  const int32_t variant = dos_palace_variant_at(static_cast<int32_t>(key & 0xFFFF), button != 0, x);
  if (variant < 0) return;
  DosPalaceVisit& v = pal_visit(e);
  v.busy = 1;
  // Set before the snapshot is read, so a failed read skips the redraw but keeps the choice.
  v.step = 5;
  pal_report(e, "palace_style", "O17:070A", ev->virtual_us, variant);
  DosPalaceSections sections{};
  if (!dos_palace_read_sections(&sections, e->palace_source.read)) return;
  DosScreen* front = dos_front_screen(e);
  // Composes the palace from the game's current sections and copies it over page 0, replacing the
  // preview and the labels.
  dos_palace_draw(e, front, &sections, 0);
  pal_show_page1(e, front);
}

// The first call starts the dissolve of page 1 and returns 1 to be called again; the second
// reports the end, moves the visit from step 6 to 7 and returns 0.
int32_t dos_palace_reveal_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = p->engine;
  if (p->step_number == 0) {
    dos_seq_report(p, "palace_reveal", "O17:0780", 20);
    p->step_number = 1;
    dos_seq_dissolve(p, 1, 20, "O17:0780");
    // A key ends the dissolve early; the end completes it.
    dos_seq_skippable(p);
    dos_seq_mark_key_wait(p);
    return 1;
  }
  dos_seq_report(p, "palace_reveal_end", "O17:0788", static_cast<int32_t>(p->frame));
  DosPalaceVisit& v = pal_visit(e);
  if (v.mode == 1 && v.step == 6) v.step = 7;
  return 0;
}

// The offset wraps within its segment: args 0x1234FFFE with n 1 reads at 0x12340000. A word that
// can't be read gives 0.
uint16_t dos_palace_arg_word(DosEngine* e, const CallEvent* ev, uint32_t n) {
  return pal_word(e, (ev->args & 0xFFFF0000u) | ((ev->args + 2u * n) & 0xFFFFu), nullptr);
}

int32_t dos_palace_provider(DosEngine* e, uint8_t kind, uint16_t id, int32_t width, int32_t height, uint32_t variant,
                            DosBitmapClaim* out, void** out_data) {
  if (dos_leader_provider(e, kind, id, width, height, variant, out)) {
    *out_data = dos_leader_provider_data(e);
    return 1;
  }
  if (dos_lexo_provider(e, kind, id, width, height, variant, out)) {
    *out_data = const_cast<void*>(dos_lexo_provider_data(e));
    return 1;
  }
  DosPalaceVisit& v = pal_visit(e);
  // An id of 0 must be refused here, as window and port_bitmap use 0 for none and would match it.
  if (variant != 0 || v.mode == 0 || id == 0) return 0;
  if (kind == kDosBitmapKindWindow) {
    if (id != v.window) return 0;
    out->units = 1;
    // A window's size is converted to DOS units, while a bitmap keeps its own size with a minimum
    // of 1 each way.
    out->width = dos_size_to_dos(width);
    out->height = dos_size_to_dos(height);
  } else if (kind == kDosBitmapKindBitmap) {
    bool mine = id == v.port_bitmap;
    // The port may have got another bitmap since it was opened, so its handle is read again and
    // adopted if it is the one asked about. Before the port has been opened nothing is looked up.
    if (!mine && v.port_bitmap != 0) {
      int32_t ok = 1;
      const uint16_t now = pal_word(e, gg::g_palacePort.base() + 26, &ok);
      mine = ok && now == id;
      if (mine) v.port_bitmap = id;
    }
    if (!mine) return 0;
    out->units = 2;
    out->width = width > 1 ? width : 1;
    out->height = height > 1 ? height : 1;
  } else {
    return 0;
  }
  out->surface_scale = 0;
  *out_data = &e->palace.tag;
  return 1;
}

// Returns 1 for every drawing, whoever claimed the bitmap; the test just decides whose count goes
// up.
int32_t dos_palace_absorb_drawing(DosEngine* e, DosBitmapEntry* entry) {
  if (dos_is_leader_bitmap(e, entry))
    dos_leader_count_absorbed(e);
  else if (dos_is_lexo_bitmap(e, entry))
    dos_lexo_count_absorbed(e);
  return 1;
}

int32_t dos_palace_absorb_blit(DosEngine* e, DosBitmapEntry* entry, DosBitmapEntry*) {
  if (entry == nullptr) return 0;
  if (dos_is_leader_bitmap(e, entry)) {
    dos_leader_count_absorbed(e);
    return 1;
  }
  if (dos_is_lexo_bitmap(e, entry)) {
    dos_lexo_count_absorbed(e);
    return 1;
  }
  // The tag's address is what dos_palace_provider handed out with its own claims, so it tells the
  // palace's bitmaps from all others.
  return dos_bitmap_data(e, entry) == &e->palace.tag ? 1 : 0;
}
