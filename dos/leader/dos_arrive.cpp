// The spaceship's arrival followed through the game's ShowSpaceshipArrival: armed at its entry,
// started when its dialog opens, panned with the game's copies of its port, rested when the game
// sets its cursor, then SPACEST or the palace, and the text's chunks paced by the game's polls until
// it returns. All pacing is the game's; the replica never changes it.
#include <cstring>

#include "dos/city/dos_palace.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/draw/dos_ega.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_arrive.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/pres_translit.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {


// Return addresses of single call sites in the game. The handlers compare them with the event's
// return address, so the same hook reached from another place in the game is ignored.
constexpr uint32_t kArvAtDialog = 0x11D80097, kArvAtPan = 0x11D8051C, kArvAtCursor = 0x11D8054B,
                   kArvAtSound = 0x11D805AD, kArvAtPalace = 0x11D806BB, kArvAtPoll = 0x11D807E0,
                   kArvAtWaitKey = 0x11D80821;
constexpr uint32_t kArvAtLoads[3] = {0x11D800FB, 0x11D80363, 0x11D805CD};
constexpr uint16_t kArvTemplate = 148;
constexpr int32_t kArvPlanet = 91, kArvPlanetSprites = 92, kArvSpacest = 103, kArvSprites = 104, kArvKingText = 155;
constexpr int32_t kArvOwnKey = 68, kArvOtherKey = 69;
constexpr int32_t kArvScreenDialog = 25, kArvScreenPalace = 104, kArvScreenArrival = 130;
// The game pans in 153 steps, the replica in 320 columns. Step m stands for m * 320 / 153 columns,
// rounded down: 1 gives 2, 76 gives 158, 153 gives 320.
constexpr int32_t kArvPanSteps = 153, kArvPanWidth = 320;
constexpr uint64_t kArvStepTime = 200000;
constexpr uint8_t kArvSequence = 3;

// One colour cycle of the SPACEST picture: its number, speed and first and last colour. The six
// ranges below cover colours 16 to 63 without a gap or an overlap.
struct ArvCycle {
  int32_t n, speed, first, last;
  DosPlaceMark mark;
};
constexpr ArvCycle kArvCycles[6] = {
    {1, 15, 16, 31, "O2:12B1"},  {2, 100, 32, 34, "O2:12C9"}, {3, 42, 35, 40, "O2:12E1"},
    {4, 300, 41, 47, "O2:12F9"}, {5, 60, 48, 53, "O2:1311"},  {6, 37, 54, 63, "O2:1329"},
};

DosArriveState& arv(DosEngine* e) { return e->space.arrive; }


const DosPicture* arv_picture(DosEngine* e, int32_t n) {
  return e->space.source.picture != nullptr ? e->space.source.picture(n) : nullptr;
}

bool arv_is_load(uint32_t at) {
  for (uint32_t a : kArvAtLoads)
    if (a == at) return true;
  return false;
}

// The copy to the front comes first, so that a private screen's new drawing is already on the
// front when the screen is marked.
void arv_dirty(DosEngine* e) {
  dos_arrive_present(e);
  dos_mark_screen_dirty(e);
}

// The wish is reduced to 0 or 1 and compared with the last drawn state, so polls that leave the
// blink unchanged neither draw nor mark the screen dirty.
void arv_mark(DosEngine* e, int32_t wanted) {
  DosArriveState& a = arv(e);
  if ((wanted ? 1 : 0) == a.mark_on) return;
  dos_arrive_scene_mark(e, dos_arrive_target(e), wanted);
  a.mark_on = wanted ? 1 : 0;
  arv_dirty(e);
}

// An arrival still armed is ended first, because clearing the state would lose the saved replica
// flags that dos_arrive_end has to restore.
void arv_arm(DosEngine* e, const CallEvent* ev) {
  if (arv(e).armed) dos_arrive_end(e, ev->virtual_us);
  DosArriveState& a = arv(e);
  a = DosArriveState{};
  a.armed = 1;
  a.awaiting_dialog = 1;
  a.nation = static_cast<int16_t>(dos_call_arg_word(e, ev, 0));
  uint8_t b[2]{};
  // The human player is a little-endian word: bytes 3, 0 give nation 3. When it can't be read the
  // arrival counts as the player's own. This choice selects the text; the sound or palace call
  // later settles the picture.
  const DosSpaceSource& src = e->space.source;
  if (src.read == nullptr || src.read(gg::g_humanPlayer.base(), b, 2) != 2)
    a.own_arrival = 1;
  else
    a.own_arrival = static_cast<int16_t>(b[0] | b[1] << 8) == a.nation ? 1 : 0;
}

void arv_start(DosEngine* e, uint64_t t) {
  DosArriveState& a = arv(e);
  // Cleared before any early return, so one dialog gets one attempt. The window handle must
  // already have come in through dos_arrive_message, which runs while the game is still inside its
  // dialog call.
  a.awaiting_dialog = 0;
  if (a.dialog_window == 0) return;
  DosScreen* front = dos_front_screen(e);
  DosScreen* back = dos_back_screen(e);
  if (front == nullptr) return;
  if (back != nullptr) dos_palette_copy_range(e, &front->palette, &back->palette, 0, 255);
  DosSpaceModule& m = e->space;
  // On a doubled front the scene is drawn at 320 x 200 on a private 16-colour screen, which
  // dos_arrive_present copies over. It is allocated on first use and only cleared if still held.
  if (dos_double_front(e)) {
    DosScreen* own = &m.arrive_screen;
    if (!m.arrive_screen_allocated) {
      dos_screen_init(e, own);
      m.arrive_screen_allocated = 1;
    } else {
      dos_screen_clear(e, own);
    }
    for (DosSurface& page : own->pages) page.owner = own;
    dos_screen_set_sixteen(e, own, 1);
    dos_screen_apply_ega_palette(e, own);
  }
  dos_arrive_scene_setup(e, &a.scene, dos_arrive_target(e), arv_picture(e, kArvPlanet),
                         arv_picture(e, kArvPlanetSprites));
  dos_arrive_present(e);
  // Saved before the two flags are set below, or dos_arrive_end would restore the replica's own
  // values. The order is dialog, palace, arrival.
  a.saved_active[0] = static_cast<uint8_t>(dos_replica_active(e, kArvScreenDialog));
  a.saved_active[1] = static_cast<uint8_t>(dos_replica_active(e, kArvScreenPalace));
  a.saved_active[2] = static_cast<uint8_t>(dos_replica_active(e, kArvScreenArrival));
  dos_set_replica_active(e, kArvScreenArrival, 1);
  dos_set_replica_active(e, kArvScreenDialog, 1);
  a.active = 1;
  dos_mark_screen_dirty(e);
  dos_space_report(e, "arrive", "O2:0BD7", t, a.nation);
}

// Runs once per port copy of the game. It first completes the columns due for the steps already
// counted, in case no frame came in between, then counts the new step and restarts the clock from
// which dos_arrive_pan_target interpolates.
void arv_pan_step(DosEngine* e, uint64_t t) {
  DosArriveState& a = arv(e);
  if (!a.text_loaded) dos_arrive_load_text(e);
  if (a.pan_steps == 0) {
    dos_space_report(e, "arrive_pan", "O2:10D7", t, 0);
  } else {
    const uint32_t m = a.pan_steps < kArvPanSteps ? a.pan_steps : kArvPanSteps;
    dos_arrive_pan_to(e, static_cast<int32_t>(m * kArvPanWidth / kArvPanSteps));
  }
  a.pan_steps += 1;
  a.last_step_time = t;
  dos_arrive_pan_to(e, dos_arrive_pan_target(e, t));
}

// The picture sequence's start, for either variant, once.
bool arv_may_start_pictures(DosEngine* e) {
  const DosArriveState& a = arv(e);
  // The running test covers the time before the sequence's second step sets shown; after that,
  // shown blocks a restart until the state is cleared.
  return a.active && !a.shown && !dos_seq_running(&e->space.arrive_player);
}

// Parameter k is a 32-byte slot that may fill all its bytes, hence the 33rd byte as terminator. A
// short or failed read gives an empty text.
void arv_read_text(DosEngine* e, int32_t k, char* out) {
  uint8_t raw[33]{};
  const DosSpaceSource& src = e->space.source;
  if (src.read == nullptr || src.read(gg::g_textSubstParams.base() + 32u * static_cast<uint32_t>(k), raw, 32) != 32)
    raw[0] = 0;
  raw[32] = 0;
  const int32_t n = static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(raw), 32));
  out[pres_text_to_ascii(reinterpret_cast<const char*>(raw), n, out, 97)] = 0;
}

}  // namespace

void dos_arrive_reset(DosEngine* e) {
  DosSpaceModule& m = e->space;
  m.arrive = DosArriveState{};
  // Whether the private screen is held is recorded in the module, not in the arrival's state, so
  // clearing that state first doesn't lose it.
  dos_arrive_free_screen(e);
  // The all-zero palette is the target of the fade to black in dos_arrive_step.
  std::memset(&m.black, 0, sizeof m.black);
  dos_seq_init(e, &m.arrive_player, dos_arrive_step, dos_front_screen(e), &m.context, e);
  dos_seq_set_observer(&m.arrive_player, m.observer, m.observer_data);
}

// Does nothing when no screen is held, so dos_arrive_end can call it on every path, even twice.
void dos_arrive_free_screen(DosEngine* e) {
  DosSpaceModule& m = e->space;
  if (!m.arrive_screen_allocated) return;
  dos_screen_free(e, &m.arrive_screen);
  m.arrive_screen_allocated = 0;
}

void dos_arrive_on_entry(DosEngine* e, const CallEvent* ev) {
  DosArriveState& a = arv(e);
  const uint64_t t = ev->virtual_us;
  const uint32_t at = ev->return_address;
  switch (ev->hook) {
    case kHookShowSpaceshipArrival: arv_arm(e, ev); break;
    case kHookCopyPortToWindow:
      if (at == kArvAtPan && a.active && !a.rested) arv_pan_step(e, t);
      break;
    case kHookSetGameCursor:
      if (at == kArvAtCursor) dos_arrive_rest(e, t);
      break;
    case kHookPlaySoundEffect:
      // This call means the player's own ship. The rest before the start completes the pan and
      // loads the text if that hasn't happened, so setting own_arrival afterwards changes the
      // picture but not the text.
      if (at != kArvAtSound || !arv_may_start_pictures(e)) break;
      dos_arrive_rest(e, t);
      a.own_arrival = 1;
      dos_seq_start(&e->space.arrive_player, kArvSequence, t);
      break;
    case kHookOpenPalaceView:
      if (at != kArvAtPalace) break;
      // Recorded even when the replica isn't active, since dos_arrive_message uses it to recognise
      // the palace's window and to keep its bitmaps.
      a.palace_open = 1;
      if (!a.active) break;
      dos_set_replica_active(e, kArvScreenPalace, 1);
      if (!arv_may_start_pictures(e)) break;
      dos_arrive_rest(e, t);
      a.own_arrival = 0;
      // If the sections can't be read, every level and variant becomes -1, so the drawing never
      // works from a partly filled result.
      if (!dos_palace_read_sections(&a.palace_sections, nullptr)) {
        for (int16_t& v : a.palace_sections.level) v = -1;
        for (int16_t& v : a.palace_sections.variant) v = -1;
      }
      dos_seq_start(&e->space.arrive_player, kArvSequence, t);
      break;
    case kHookLoadPictureToPortBitmap:
    case kHookGR_PortOpen:
      // Set on entry and cleared on exit of the three loads, so that just the bitmaps made during
      // them, or while the palace is open, are kept.
      if (arv_is_load(at)) a.collecting = 1;
      break;
    case kHookPollMouseClick:
      if (at != kArvAtPoll || !a.active) break;
      // Counted before the call, because dos_arrive_poll works from polls - 1 and does nothing at
      // 0.
      a.polls += 1;
      dos_arrive_poll(e, t);
      break;
    case kHookWaitForKeyOrClick:
      if (at != kArvAtWaitKey || !a.active) break;
      // The poll must come before the wait: once waiting is set, dos_arrive_poll shows no further
      // chunk.
      dos_arrive_poll(e, t);
      dos_arrive_wait(e, t);
      break;
    default: break;
  }
}

void dos_arrive_on_exit(DosEngine* e, const CallEvent* ev) {
  DosArriveState& a = arv(e);
  const uint32_t at = ev->return_address;
  switch (ev->hook) {
    case kHookShowSpaceshipArrival: dos_arrive_end(e, ev->virtual_us); break;
    case kHookGR_DialogOpen:
      // Started when the dialog call returns, as by then the dialog's window handle has been
      // noted.
      if (at == kArvAtDialog && a.awaiting_dialog) arv_start(e, ev->virtual_us);
      break;
    case kHookOpenPalaceView:
      if (at == kArvAtPalace) a.palace_open = 0;
      break;
    case kHookLoadPictureToPortBitmap:
    case kHookGR_PortOpen:
      if (arv_is_load(at)) a.collecting = 0;
      break;
    default: break;
  }
}

void dos_arrive_message(DosEngine* e, const WindowEvent* ev) {
  DosArriveState& a = arv(e);
  const uint16_t h = ev->handle;
  if (!a.armed) return;
  switch (ev->kind) {
    case 23: {
      const uint16_t b = ev->bitmap.bitmap;
      if (b == 0) break;
      const int32_t at = dos_arrive_bitmap_index(e, b);
      // Action 1 adds a handle and action 3 removes it. A handle already kept is not added twice,
      // and further ones are dropped when the list is full.
      if (ev->bitmap.action == 1) {
        if (at < 0 && (a.collecting || a.palace_open) && a.bitmap_count < kDosArriveBitmaps)
          a.bitmaps[a.bitmap_count++] = b;
      } else if (ev->bitmap.action == 3 && at >= 0) {
        // The last handle fills the hole, so the list stays dense but not in order: removing A
        // from A, B, C leaves C, B.
        a.bitmaps[at] = a.bitmaps[a.bitmap_count - 1];
        a.bitmaps[--a.bitmap_count] = 0;
      }
      break;
    }
    case kWinEvDialogCreated:
      if (h == 0 || ev->create.template_id != kArvTemplate) break;
      // Both windows use the same template, so the moment tells them apart: the first one while
      // the dialog is awaited, later ones while the palace is open.
      if (a.awaiting_dialog)
        a.dialog_window = h;
      else if (a.palace_open)
        a.palace_window = h;
      break;
    case kWinEvCreated:
    case kWinEvDestroyed:
      if (h == 0) break;
      // A created window can reuse an old handle, so creation drops a kept handle just as
      // destruction does. The dialog event therefore has to follow the creation event of its own
      // window.
      if (a.dialog_window == h) a.dialog_window = 0;
      if (a.palace_window == h) a.palace_window = 0;
      break;
    default: break;
  }
}

void dos_arrive_frame(DosEngine* e, uint64_t time) {
  const DosArriveState& a = arv(e);
  if (a.active && a.pan_steps > 0 && !a.rested) dos_arrive_pan_to(e, dos_arrive_pan_target(e, time));
}

void dos_arrive_load_text(DosEngine* e) {
  DosArriveState& a = arv(e);
  const DosSpaceSource& src = e->space.source;
  uint32_t key_length = 0;
  const uint8_t* table =
      src.table_copy != nullptr ? src.table_copy(a.own_arrival ? kArvOwnKey : kArvOtherKey, 0, &key_length) : nullptr;
  // Set before the lookups, so a failed one leaves an empty text and isn't tried again at the next
  // step.
  a.text_loaded = 1;
  char texts[5][97]{};
  for (int32_t k = 0; k < 5; ++k) arv_read_text(e, k, texts[k]);
  char key[16]{};
  uint32_t n = 0;
  while (table != nullptr && n < key_length && n < 16 && table[n] != 0) ++n;
  const uint8_t* text = nullptr;
  uint32_t length = 0;
  // The key must end within 16 bytes. An empty key, or one with no zero among the first 16, gives
  // no text; up to 15 characters leave the zero-filled buffer terminated.
  if (n >= 1 && n <= 15 && src.text_topic != nullptr) {
    std::memcpy(key, table, n);
    if (src.text_topic(kArvKingText, key, &text, &length) < 0) text = nullptr, length = 0;
  }
  const DosMessageTexts subst{texts[0], texts[1], texts[2], texts[3], texts[4]};
  dos_arrive_scene_set_text(&a.scene, reinterpret_cast<const char*>(text),
                            text != nullptr ? static_cast<int32_t>(length > 4096 ? 4096 : length) : 0, &subst);
}

// Spreads the columns of the current game step over 200000 time units. In step 1 the columns go
// from 0 to 2: the target is 1 at once and 2 from 100000 on. Step 153 goes from 317 to 320 by way
// of 318 and 319. Later steps stay at 320.
int32_t dos_arrive_pan_target(const DosEngine* e, uint64_t now) {
  const DosArriveState& a = e->space.arrive;
  if (a.pan_steps == 0) return 0;
  const uint64_t m = a.pan_steps < kArvPanSteps ? a.pan_steps : kArvPanSteps;
  const int64_t full = static_cast<int64_t>(m * kArvPanWidth / kArvPanSteps);
  const int64_t previous = static_cast<int64_t>((m * kArvPanWidth - kArvPanWidth) / kArvPanSteps);
  const int64_t diff = full - previous;
  // A time before the last step counts as no time passed, as the unsigned difference would
  // otherwise wrap to a huge value and end the step at once.
  const uint64_t dt = now > a.last_step_time ? now - a.last_step_time : 0;
  if (dt >= kArvStepTime) return static_cast<int32_t>(full);
  const int64_t step = static_cast<int64_t>(dt) * diff / static_cast<int64_t>(kArvStepTime) + 1;
  return static_cast<int32_t>(step < diff ? previous + step : full);
}

// Draws column by column until the scene reaches x. It never goes back: an x at or below the
// current pan draws nothing and leaves the screen unmarked.
void dos_arrive_pan_to(DosEngine* e, int32_t x) {
  DosArriveState& a = arv(e);
  if (x > kArvPanWidth) x = kArvPanWidth;
  DosScreen* target = dos_arrive_target(e);
  if (target == nullptr) return;
  int32_t drawn = 0;
  while (a.scene.pan < x && dos_arrive_scene_pan_step(e, &a.scene, target)) ++drawn;
  if (drawn > 0) arv_dirty(e);
}

void dos_arrive_rest(DosEngine* e, uint64_t t) {
  DosArriveState& a = arv(e);
  if (!a.active || a.rested) return;
  if (!a.text_loaded) dos_arrive_load_text(e);
  // The pan has to be complete before the shown text is dropped, since its steps are what move the
  // text cursor past the chunks of the pan.
  dos_arrive_pan_to(e, kArvPanWidth);
  dos_arrive_scene_show_page0(&a.scene, dos_arrive_target(e));
  arv_dirty(e);
  dos_arrive_scene_drop_shown(&a.scene);
  a.rested = 1;
  dos_space_report(e, "arrive_rest", "O2:119F", t, static_cast<int32_t>(a.scene.steps_drawn));
}

// Step 0 prepares the picture on page 1 and fades or waits, step 1 shows it and holds, and the
// last step stops the cycles. Returning 1 keeps the sequence going, 0 ends it.
int32_t dos_arrive_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = static_cast<DosEngine*>(p->data);
  DosArriveState& a = arv(e);
  DosScreen* front = dos_front_screen(e);
  const bool vga = front != nullptr && front->vga;
  if (front == nullptr) return 0;
  switch (p->step_number) {
    case 0: {
      const bool own = a.own_arrival != 0;
      if (own) {
        dos_screen_picture_to_page1(e, dos_arrive_target(e), arv_picture(e, kArvSpacest));
        dos_seq_report(p, "arrive_spacest", "O2:11FF", 0);
      } else {
        // On a doubled front the palace is drawn straight to the front. From here
        // dos_arrive_target answers the front too, so the text lands there and the private screen
        // is no longer copied over it.
        a.direct = dos_double_front(e);
        dos_palace_draw(e, front, &a.palace_sections, 1);
        dos_seq_report(p, "arrive_sad", "O2:1356", 1);
      }
      p->step_number = 1;
      // To black before the picture on 256 colours; the 16-colour screens show it at once.
      if (vga)
        dos_seq_fade(p, &e->space.black, 5, own ? "O2:122B" : "O17:0CB5");
      else
        dos_seq_wait(p, 0, own ? "O2:121B" : "O17:0CA2");
      dos_seq_skippable(p);
      return 1;
    }
    case 1:
      if (a.own_arrival) {
        dos_arrive_scene_show_picture(e, dos_arrive_target(e), arv_picture(e, kArvSpacest));
        dos_arrive_present(e);
      } else {
        dos_palace_arrival_backdrop(e, front);
        dos_arrive_scene_copy_page(e, front);
      }
      // Must be set before the poll below, which returns at once while no picture is shown.
      a.shown = 1;
      dos_mark_screen_dirty(e);
      dos_seq_report(p, "arrive_shown", a.own_arrival ? "O2:1277" : "O2:1376", 0);
      if (a.own_arrival && vga) {
        // Every cycle is set up before the first one starts.
        for (const ArvCycle& c : kArvCycles) dos_seq_cycle_setup(p, c.n, c.speed, c.first, c.last, c.mark);
        for (const ArvCycle& c : kArvCycles) dos_seq_cycle_start(p, c.n, "O2:133B");
      }
      // Polls counted during the fade take effect here, so the first chunk needn't wait for
      // another poll.
      dos_arrive_poll(e, p->now);
      p->step_number = 2;
      dos_seq_hold(p, "O2:146C");
      return 1;
    default:
      if (a.own_arrival && vga)
        for (const ArvCycle& c : kArvCycles) dos_seq_cycle_stop(p, c.n, "O2:148A");
      return 0;
  }
}

void dos_arrive_poll(DosEngine* e, uint64_t t) {
  DosArriveState& a = arv(e);
  if (!a.shown || a.polls == 0) return;
  if (a.waiting) {
    arv_mark(e, 0);
    return;
  }
  // A chunk is due every 40 polls: polls 1 to 40 give 0, poll 41 gives 1. The loop catches up when
  // polls ran ahead: at poll 85 with nothing shown it draws chunks 0, 1 and 2, and the last stays
  // visible.
  const uint32_t due = (a.polls - 1) / 40;
  while (a.chunks_shown <= due) {
    if (!dos_arrive_scene_has_chunk(&a.scene)) {
      dos_arrive_wait(e, t);
      arv_mark(e, 0);
      return;
    }
    dos_arrive_scene_show_chunk(e, &a.scene, dos_arrive_target(e));
    // The chunk's drawing includes the mark, so the state is noted here without drawing it again.
    a.mark_on = 1;
    dos_space_report(e, "arrive_chunk", "O2:13BE", t, static_cast<int32_t>(a.chunks_shown));
    a.chunks_shown += 1;
    arv_dirty(e);
  }
  // The mark blinks with the polls: on for the first 20 of each 40, off for the other 20.
  arv_mark(e, (a.polls - 1) % 40 < 20);
}

void dos_arrive_wait(DosEngine* e, uint64_t t) {
  DosArriveState& a = arv(e);
  if (a.waiting) return;
  a.waiting = 1;
  arv_mark(e, 0);
  dos_space_report(e, "arrive_wait", "O2:146C", t, static_cast<int32_t>(a.chunks_shown));
}

// Also serves an arrival that was armed but never became active: then it only frees the private
// screen, if held, and clears the state.
void dos_arrive_end(DosEngine* e, uint64_t t) {
  DosArriveState& a = arv(e);
  const bool doubled = dos_double_front(e) != 0;
  if (a.active) {
    DosSequencePlayer* p = &e->space.arrive_player;
    // The key comes first to let the sequence reach its last step, where the colour cycles stop.
    // It is abandoned only if it still runs.
    if (dos_seq_running(p)) dos_seq_key(p, t);
    if (dos_seq_running(p)) dos_seq_abandon(p, t);
    DosScreen* front = dos_front_screen(e);
    // A pan cut short on 16 colours may have left page 3 on show.
    if (front != nullptr && !front->vga) dos_arrive_scene_show_page0(&a.scene, dos_arrive_target(e));
    if (front != nullptr && doubled) {
      dos_fill_rect(e, dos_screen_port(front, 0), 0, 0, 320, 200, 0);
      dos_arrive_free_screen(e);
    } else if (front != nullptr) {
      dos_arrive_scene_finish(e, front, arv_picture(e, kArvSprites));
    }
    dos_mark_screen_dirty(e);
    dos_set_replica_active(e, kArvScreenArrival, a.saved_active[2]);
    dos_set_replica_active(e, kArvScreenDialog, a.saved_active[0]);
    dos_set_replica_active(e, kArvScreenPalace, a.saved_active[1]);
    // The DOS routine that ends the arrival, and the PC-98 one on the doubled screen.
    constexpr DosPlaceMark kArriveEndMarks[2] = {"R:0238:0792", "OVL04 08D2"};
    const int32_t fade = dos_closing_fade_kind(e);
    dos_request_return_fade(e, fade);
    dos_space_report(e, "arrive_end", kArriveEndMarks[doubled ? 1 : 0], t, fade);
  }
  dos_arrive_free_screen(e);
  arv(e) = DosArriveState{};
}

// Every drawing of the scene goes through this choice. The result is null when there is no front
// screen and no private one in use.
DosScreen* dos_arrive_target(DosEngine* e) {
  DosScreen* front = dos_front_screen(e);
  const DosSpaceModule& m = e->space;
  if (dos_double_front(e) && m.arrive_screen_allocated && !m.arrive.direct)
    return &e->space.arrive_screen;
  return front;
}

// Copies the page the private screen shows, not always page 0, because the pan flips between pages
// 0 and 3. Without a private screen in use, target and front are the same and nothing is copied.
void dos_arrive_present(DosEngine* e) {
  DosScreen* front = dos_front_screen(e);
  DosScreen* own = dos_arrive_target(e);
  if (front == nullptr || own == nullptr || own == front) return;
  const int32_t shown = own->shown_page <= 3 ? own->shown_page : 0;
  dos_surface_copy_rect(&front->pages[0], 0, 0, &own->pages[shown], 0, 0, 320, 200);
  dos_palette_copy_range(e, &front->palette, &own->palette, 0, 15);
}

int32_t dos_arrive_bitmap_index(const DosEngine* e, uint16_t handle) {
  const DosArriveState& a = e->space.arrive;
  if (!a.armed) return -1;
  for (int32_t i = 0; i < a.bitmap_count && i < kDosArriveBitmaps; ++i)
    if (a.bitmaps[i] == handle) return i;
  return -1;
}

int32_t dos_arrive_active(const DosEngine* e) { return e->space.arrive.active; }

uint16_t dos_arrive_window(const DosEngine* e) {
  const DosArriveState& a = e->space.arrive;
  if (!a.active) return 0;
  return a.palace_window != 0 ? a.palace_window : a.dialog_window;
}
