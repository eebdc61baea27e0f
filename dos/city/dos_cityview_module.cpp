// The city view's module: its entries from the engine, the probe dispatch that starts, draws and
// ends a view, the founding picture and the animations, the step routine of its sequence player,
// and the provider "cityview" that claims the view's window and the bitmaps behind its ports.
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_cityview.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {


// The call places the module tells apart, by return address.
enum CvSite : int32_t {
  // The order must match kCvSiteTable, which cv_at indexes by these values; kCvSites stays last
  // because it sizes the table.
  kCvSiteViewDialog,
  kCvSiteTitle,
  kCvSiteSubtitle,
  kCvSiteShowPicture,
  kCvSiteCaptureFrame,
  kCvSiteDisorderFrame,
  kCvSiteCelebrationFrame,
  kCvSiteFoundDialog,
  kCvSiteFoundTitle,
  kCvSiteFoundPicture,
  kCvSiteSettlers,
  kCvSites,
};
// The upper half of an address is the code segment and the lower half the offset. The two segments
// here are the ones dos_cityview_call_is_own accepts.
constexpr uint32_t kCvSiteTable[kCvSites] = {0x11B00A3B, 0x11B01068, 0x11B010AC, 0x11B010FE,
                                             0x11B01EF4, 0x11B022C4, 0x11B0261A, 0x11B8150D,
                                             0x11B81698, 0x11B816DC, 0x11B8181D};
bool cv_at(const CallEvent* ev, CvSite site) { return ev->return_address == kCvSiteTable[site]; }

// Dialog template of the window the view adopts; dos_cityview_message compares new dialogs with
// it.
constexpr uint16_t kCvTemplate = 148;
// Screen ids, used both to look through the screen stack and to switch a replica on or off.
constexpr int32_t kCvScreenDialog = 25;
constexpr int32_t kCvScreenView = 88;
constexpr int32_t kCvScreenCity = 97;
constexpr int32_t kCvSequence = 3;
constexpr int32_t kCvHill = 51;
constexpr int32_t kCvHillPalette = 127;
// Event kind of a bitmap notice, which dos_cityview_message uses to claim a handle while a port
// call is still running.
constexpr uint16_t kCvBitmapEvent = 23;

// This reader and the two below are installed by dos_cityview_reset when no readers are set.
uint32_t cv_default_read(uint32_t address, void* buffer, uint32_t count) {
  return core_read_block(address, buffer, count);
}
const DosPicture* cv_default_picture(int32_t n) {
  // Unusable data gives no picture, which the drawing routines take as nothing to draw.
  return dos_data_status() == kDosUsable ? dos_data_picture(n) : nullptr;
}
uint16_t cv_default_word(int32_t table, uint32_t row) {
  return dos_data_status() == kDosUsable ? dos_data_table_word(table, row) : 0;
}

DosCityViewState& cv_state(DosEngine* e) { return e->cityview.state; }

// The bitmap handle is the word 26 bytes into the port record; the offset wraps within the port's
// segment.
uint16_t cv_port_bitmap(DosEngine* e, uint32_t port, int32_t* ok) {
  return dos_cityview_word(e, (port & 0xFFFF0000u) | ((port + 26u) & 0xFFFFu), ok);
}

// ---- the provider "cityview"
int32_t cv_claim(uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height, uint32_t variant,
                 DosBitmapClaim* out, void** out_data, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  DosCityViewState& s = cv_state(e);
  // Nothing is claimed outside an active view, founding or animation, so handles left over from an
  // earlier one are not taken by mistake.
  if (variant != 0 || !dos_cityview_active(e) || id == 0) return 0;
  if (kind == kDosBitmapKindWindow) {
    if (id != s.window) return 0;
    out->units = 1;
    // The window's size is converted to DOS units, whereas a bitmap below keeps its host size,
    // raised to at least 1.
    out->width = dos_size_to_dos(host_width);
    out->height = dos_size_to_dos(host_height);
  } else if (kind == kDosBitmapKindBitmap) {
    bool mine = false;
    // A bitmap belongs to the view if it was claimed before or if a watched port points to it
    // right now. The second test reads the game's memory each time, as a port may have received
    // its bitmap since the last look.
    for (int32_t i = 0; i < s.claimed_count && !mine; ++i) mine = s.claimed[i] == id;
    for (int32_t i = 0; i < s.port_count && !mine; ++i) {
      int32_t ok = 1;
      const uint16_t word = cv_port_bitmap(e, s.ports[i], &ok);
      mine = ok && word == id;
    }
    if (!mine) return 0;
    // Remembering the handle keeps the claim valid after the port has moved on to another bitmap.
    dos_cityview_claim_bitmap(e, id);
    out->units = 2;
    out->width = host_width > 1 ? host_width : 1;
    out->height = host_height > 1 ? host_height : 1;
  } else {
    return 0;
  }
  // The address of the marker, handed out below, is what identifies an entry as the view's:
  // cv_absorb_blit and dos_is_cityview_bitmap compare against it.
  out->surface_scale = 0;
  *out_data = &e->cityview.marker;
  return 1;
}

int32_t cv_absorb_drawing(DosBitmapEntry*, const DrawRecord*, void*) { return 1; }

// One claimed side is enough, so copies out of the view's bitmaps are absorbed as well as copies
// into them.
int32_t cv_absorb_blit(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord*, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  const void* marker = &e->cityview.marker;
  return (target != nullptr && dos_bitmap_data(e, target) == marker) ||
                 (source != nullptr && dos_bitmap_data(e, source) == marker)
             ? 1
             : 0;
}

constexpr DosBitmapProviderDesc kCvProvider{1, cv_claim, cv_absorb_drawing, cv_absorb_blit, nullptr, nullptr};

// Called ahead of each frame, message and probe event, so that steps already due run before the
// handler changes the state they depend on.
void cv_advance(DosEngine* e, uint64_t time) {
  DosSequencePlayer* p = &e->cityview.player;
  if (dos_seq_running(p)) dos_seq_advance(p, time);
}

void cv_abandon(DosEngine* e, uint64_t time) {
  DosSequencePlayer* p = &e->cityview.player;
  if (dos_seq_running(p)) dos_seq_abandon(p, time);
}

// Watches the port of a GR call from the city-view code.
void cv_watch(DosEngine* e, const CallEvent* ev, uint32_t n) {
  // Remembers the port on entry because its bitmap may not exist until the call returns; cv_exit
  // then reads the handle and clears the port. Here n is the word index of the far pointer among
  // the arguments.
  if (!dos_cityview_call_is_own(e, ev)) return;
  DosCityViewState& s = cv_state(e);
  s.watched_port = dos_cityview_arg_far(e, ev, n);
  dos_cityview_watch_port(e, s.watched_port);
}

// Starts below the top entry and skips empty entries, those of kind 2 and the dialog screen. The
// first one left decides, even if a city screen lies deeper in the stack.
bool cv_over_city_screen(const DosEngine* e) {
  for (int32_t i = dos_screen_stack_count(e) - 2; i >= 0; --i) {
    const DosScreenDef* d = dos_screen_stack_at(e, i);
    if (d == nullptr || d->kind == 2 || d->id == kCvScreenDialog) continue;
    return d->id == kCvScreenCity && dos_replica_active(e, kCvScreenCity);
  }
  return false;
}

// Unlike cv_over_city_screen, this does not skip the dialog screen, and any screen of kind 1 with
// a non-zero id and an active replica will do.
bool cv_over_replica(const DosEngine* e) {
  for (int32_t i = dos_screen_stack_count(e) - 2; i >= 0; --i) {
    const DosScreenDef* d = dos_screen_stack_at(e, i);
    if (d == nullptr || d->kind == 2) continue;
    return d->kind == 1 && d->id != 0 && dos_replica_active(e, d->id);
  }
  return false;
}

// The draw start: the game has finished its picture.
void cv_draw_start(DosEngine* e, uint64_t time) {
  DosCityViewState& s = cv_state(e);
  DosSequencePlayer* p = &e->cityview.player;
  // If the game's data cannot be read, nothing is composed and view_ready stays 0, so
  // dos_cityview_end later reports the end without a closing transition.
  if (!dos_cityview_read_layout(e, &s.layout, s.view_city)) return;
  s.view_composed = 1;
  dos_cityview_compose(e, s.view_mode);
  dos_cityview_take(e, kCvScreenView, &s.saved88, &s.saved88_taken);
  dos_cityview_take(e, kCvScreenDialog, &s.saved25, &s.saved25_taken);
  s.view_ready = 1;
  // After a founding the player is already fading out or holding in step 1 for this picture. It is
  // woken instead of restarted, so the fade is kept; view_ready must be set before that, or step 1
  // would hold again.
  if (dos_seq_running(p) && s.seq_mode == 2) {
    dos_seq_key(p, time);
    return;
  }
  cv_abandon(e, time);
  s.seq_mode = 1;
  dos_seq_start(p, kCvSequence, time);
}

void cv_text(DosEngine* e, const CallEvent* ev, char* out) {
  dos_cityview_read_text(e, dos_cityview_arg_far(e, ev, 0), out, kDosViewText);
}

void cv_entry(DosEngine* e, const CallEvent* ev) {
  DosCityViewState& s = cv_state(e);
  const uint64_t t = ev->virtual_us;
  switch (ev->hook) {
    case kHookGR_DialogOpen:
      // Screen 25 follows screen 88: it is taken this early only if dos_cityview_start found the
      // view opening over a replica. Otherwise both wait for cv_draw_start.
      if (s.view_in_call && cv_at(ev, kCvSiteViewDialog) && s.saved88_taken)
        dos_cityview_take(e, kCvScreenDialog, &s.saved25, &s.saved25_taken);
      break;
    case kHookGR_PicRead:
      // The first picture number that dos_cityview_anim_part accepts becomes the animation's
      // sheet; later reads do not replace it.
      if (s.anim_kind != 0 && s.anim_sheet == 0 && (ev->return_address >> 16) == 0x11B0) {
        const int32_t number = dos_cityview_arg_word(e, ev, 0);
        DosPicturePart part{};
        if (dos_cityview_anim_part(number, 0, &part)) s.anim_sheet = number;
      }
      cv_watch(e, ev, 2);
      break;
    case kHookLoadPictureToPortBitmap: cv_watch(e, ev, 2); break;
    case kHookGR_PortDataToBitmap:
    case kHookGR_PortOpen: cv_watch(e, ev, 0); break;
    case kHookCopyPortToWindow:
      if (s.view_in_call && cv_at(ev, kCvSiteShowPicture)) {
        cv_draw_start(e, t);
      } else if (s.found_active && cv_at(ev, kCvSiteFoundPicture)) {
        dos_cityview_found_draw(e, t);
      } else if (s.found_active && s.found_drawn && cv_at(ev, kCvSiteSettlers)) {
        // The first settlers copy shows frame 80, the next 81 and so on. Copies before the
        // founding picture has been drawn are ignored.
        dos_cityview_settlers_frame(e, 80 + s.found_steps);
        s.found_steps += 1;
      } else if (s.anim_running && (cv_at(ev, kCvSiteCaptureFrame) || cv_at(ev, kCvSiteDisorderFrame) ||
                                    cv_at(ev, kCvSiteCelebrationFrame))) {
        dos_cityview_anim_frame(e, s.anim_frame);
      }
      break;
    case kHookDrawCenteredShadowedScreenText:
      if (s.view_in_call && cv_at(ev, kCvSiteTitle)) {
        cv_text(e, ev, s.title_text);
      } else if (s.view_in_call && cv_at(ev, kCvSiteSubtitle)) {
        // Both texts come from the same call place, and the fourth argument tells them apart: 15
        // marks the message. An empty message does not count as present.
        if (dos_cityview_arg_word(e, ev, 3) == 15) {
          cv_text(e, ev, s.message_text);
          s.message_present = s.message_text[0] != 0 ? 1 : 0;
        } else {
          cv_text(e, ev, s.subtitle_text);
        }
      } else if (s.found_active && cv_at(ev, kCvSiteFoundTitle)) {
        cv_text(e, ev, s.found_text);
      }
      break;
    case kHookShowCityView:
      // A view of mode -2 can stay active after its call has returned, so it is ended here before
      // its state is overwritten.
      if (s.view_active) dos_cityview_end(e, t);
      dos_cityview_start(e, ev);
      break;
    case kHookPlayCityCaptureAnimation: dos_cityview_anim_start(e, ev, 1, 111); break;
    case kHookPlayCivilDisorderAnimation: dos_cityview_anim_start(e, ev, 2, 112); break;
    case kHookPlayCelebrationAnimation: dos_cityview_anim_start(e, ev, 3, 113); break;
    case kHookShowCityFoundedAnimation:
      if (s.found_active) dos_cityview_found_end(e, t);
      dos_cityview_found_start(e, ev);
      break;
    default: break;
  }
}

void cv_exit(DosEngine* e, const CallEvent* ev) {
  DosCityViewState& s = cv_state(e);
  const uint64_t t = ev->virtual_us;
  switch (ev->hook) {
    case kHookGR_DialogOpen:
      // Only a window created while the dialog call runs is adopted, so the expectation ends with
      // the call.
      if (cv_at(ev, kCvSiteViewDialog) || cv_at(ev, kCvSiteFoundDialog)) s.expect_window = 0;
      break;
    case kHookGR_PicRead:
    case kHookLoadPictureToPortBitmap:
    case kHookGR_PortDataToBitmap:
    case kHookGR_PortOpen:
      // The port record is filled by now, so its bitmap can be claimed. Clearing the port stops
      // later bitmap events from being credited to this call.
      if (dos_cityview_call_is_own(e, ev) && s.watched_port != 0) {
        int32_t ok = 1;
        const uint16_t bitmap = cv_port_bitmap(e, s.watched_port, &ok);
        if (ok) dos_cityview_claim_bitmap(e, bitmap);
        s.watched_port = 0;
      }
      break;
    case kHookShowCityView:
      // Cleared before the end below, because dos_cityview_end leaves screen 88 alone while the
      // call is still running.
      s.view_in_call = 0;
      s.expect_window = 0;
      if (s.view_active) {
        // A view of mode -2 with a live window outlasts its call: only the dialog screen is given
        // back, and the view itself ends when the window goes or another view starts.
        if (s.view_mode == -2 && s.window != 0)
          dos_cityview_give_back(e, kCvScreenDialog, s.saved25, &s.saved25_taken);
        else
          dos_cityview_end(e, t);
      }
      dos_cityview_give_back(e, kCvScreenView, s.saved88, &s.saved88_taken);
      // Has no effect while a founding, an animation or a lasting view is active, so their claims
      // survive this return.
      dos_cityview_clear_watch(e);
      break;
    case kHookPlayCityCaptureAnimation:
    case kHookPlayCivilDisorderAnimation:
    case kHookPlayCelebrationAnimation: dos_cityview_anim_end(e, t); break;
    case kHookShowCityFoundedAnimation: dos_cityview_found_end(e, t); break;
    default: break;
  }
}

}  // namespace

void dos_cityview_report(DosEngine* e, const char* name, DosPlaceMark mark, uint64_t time, int32_t value) {
  dos_seq_notify(e->cityview.observer, e->cityview.observer_data, name, mark, time, value);
}

// Only the first take saves the old setting. A repeated take must not, since it would save the 1
// set here and the original would be lost.
void dos_cityview_take(DosEngine* e, int32_t screen, uint8_t* saved, uint8_t* taken) {
  if (!*taken) {
    *saved = static_cast<uint8_t>(dos_replica_active(e, screen));
    *taken = 1;
  }
  dos_set_replica_active(e, screen, 1);
}

// Does nothing unless the screen was taken, so overlapping end paths may call it more than once
// and the first one restores the setting.
void dos_cityview_give_back(DosEngine* e, int32_t screen, uint8_t saved, uint8_t* taken) {
  if (!*taken) return;
  dos_set_replica_active(e, screen, saved);
  *taken = 0;
}

int32_t dos_cityview_active(const DosEngine* e) {
  const DosCityViewState& s = e->cityview.state;
  return s.found_active || s.view_active || s.anim_kind != 0 ? 1 : 0;
}

void dos_cityview_reset(DosEngine* e) {
  DosCityViewModule& m = e->cityview;
  // Readers set earlier survive a reset, and so does the observer, which lies outside the cleared
  // state and is handed to the player again below.
  if (m.readers.read == nullptr) m.readers = DosCityViewReaders{cv_default_read, cv_default_picture, cv_default_word};
  std::memset(&m.state, 0, sizeof m.state);
  dos_seq_clear(&m.data);
  m.data.used = 1;
  m.sheets.count = 0;
  dos_seq_init(e, &m.player, dos_cityview_step, dos_front_screen(e), &m.data, nullptr);
  dos_seq_set_observer(&m.player, m.observer, m.observer_data);
  dos_bitmaps_add_provider(e, "cityview", &kCvProvider, e);
}

// Stored for later resets as well as passed to the current player.
void dos_cityview_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->cityview.observer = observer;
  e->cityview.observer_data = data;
  dos_seq_set_observer(&e->cityview.player, observer, data);
}

void dos_cityview_frame(DosEngine* e, uint64_t time) {
  cv_advance(e, time);
}

void dos_cityview_message(DosEngine* e, const WindowEvent* ev) {
  cv_advance(e, ev->virtual_us);
  DosCityViewState& s = cv_state(e);
  const uint64_t t = ev->virtual_us;
  // A creation event for the known handle means that the handle has been reused, so the old window
  // is gone just as after a destruction.
  if ((ev->kind == kWinEvCreated || ev->kind == kWinEvDestroyed) && ev->handle != 0 && ev->handle == s.window) {
    s.window = 0;
    if (s.view_active) {
      // An ordinary view gets its full ending. With an animation pending or in mode -2 the view is
      // only marked as closed, with no fade and without stopping the player.
      if (s.anim_kind == 0 && s.view_mode != -2) {
        dos_cityview_end(e, t);
      } else {
        s.view_active = 0;
        s.view_composed = 0;
        dos_cityview_give_back(e, kCvScreenDialog, s.saved25, &s.saved25_taken);
        dos_cityview_report(e, "cityview_end", "O19:0FEE", t, 0);
      }
    } else if (s.found_active) {
      dos_cityview_give_back(e, kCvScreenDialog, s.saved25, &s.saved25_taken);
      // Once the founding picture has been drawn, losing its window starts the fade towards the
      // city view. Clearing view_ready makes step 1 wait for cv_draw_start.
      if (s.found_drawn) {
        cv_abandon(e, t);
        s.seq_mode = 2;
        s.view_ready = 0;
        dos_seq_start(&e->cityview.player, kCvSequence, t);
      }
    }
  } else if (ev->kind == kWinEvDialogCreated) {
    // All conditions are needed: the game may open other dialogs meanwhile, and only one with the
    // view's template, created when expected, is its window.
    if (dos_cityview_active(e) && s.expect_window && ev->handle != 0 && ev->create.template_id == kCvTemplate)
      s.window = ev->handle;
  } else if (ev->kind == kCvBitmapEvent) {
    // Catches a bitmap the moment it is created inside a watched port call, before the port record
    // is known to hold its handle.
    if (dos_cityview_active(e) && s.watched_port != 0 && ev->bitmap.action == 1 && ev->bitmap.bitmap != 0)
      dos_cityview_claim_bitmap(e, ev->bitmap.bitmap);
  }
}

void dos_cityview_call(DosEngine* e, const CallEvent* ev) {
  cv_advance(e, ev->virtual_us);
  // Phase 1 is the entry of a game routine and phase 2 its return; other phases only advance the
  // player.
  if (ev->phase == 1)
    cv_entry(e, ev);
  else if (ev->phase == 2)
    cv_exit(e, ev);
}

// A plain city view does not count as busy; a drawn founding or a running animation does.
int32_t dos_cityview_busy(DosEngine* e) {
  const DosCityViewState& s = cv_state(e);
  return (s.found_active && s.found_drawn) || s.anim_running ? 1 : 0;
}

int32_t dos_cityview_showing(const DosEngine* e) { return dos_cityview_active(e); }

uint16_t dos_cityview_current(const DosEngine* e) {
  return dos_cityview_active(e) ? e->cityview.state.window : 0;
}

int32_t dos_is_cityview_bitmap(const DosEngine* e, const DosBitmapEntry* entry) {
  // The const is cast away because dos_bitmap_data takes a changeable engine; the entry is only
  // compared here.
  return entry != nullptr && dos_bitmap_data(const_cast<DosEngine*>(e), entry) == &e->cityview.marker ? 1 : 0;
}

void dos_cityview_start(DosEngine* e, const CallEvent* ev) {
  DosCityViewState& s = cv_state(e);
  s.view_active = 1;
  s.view_in_call = 1;
  s.view_composed = 0;
  s.view_ready = 0;
  s.view_city = static_cast<int16_t>(dos_cityview_arg_word(e, ev, 0));
  s.view_mode = static_cast<int16_t>(dos_cityview_arg_word(e, ev, 1));
  s.expect_window = 1;
  s.message_present = 0;
  s.title_text[0] = s.subtitle_text[0] = s.message_text[0] = 0;
  // In a 16-bit far call the return address and the saved BP take six bytes below the arguments,
  // so arguments at offset 0x0100 mean a frame at 0x00FA. dos_cityview_read_layout finds the grid
  // relative to it.
  s.view_frame = (ev->args & 0xFFFF0000u) | ((ev->args - 6u) & 0xFFFFu);
  if (s.found_active) s.found_view = 1;
  s.over_city_screen = cv_over_city_screen(e) ? 1 : 0;
  // Screen 88 is taken at once only over an active replica; in other cases it keeps its setting
  // until the picture is ready.
  if (cv_over_replica(e)) dos_cityview_take(e, kCvScreenView, &s.saved88, &s.saved88_taken);
  dos_cityview_report(e, "cityview", "O19:0000", ev->virtual_us, s.view_mode);
}

void dos_cityview_end(DosEngine* e, uint64_t time) {
  DosCityViewState& s = cv_state(e);
  if (!s.view_active) return;
  // Modes 1 and 2 are the view's own sequences. A fade of mode 3 is left running.
  if (dos_seq_running(&e->cityview.player) && (s.seq_mode == 1 || s.seq_mode == 2)) dos_seq_abandon(&e->cityview.player, time);
  // Must be cleared before dos_cityview_clear_watch at the end, which does nothing while the view
  // still counts as active.
  s.view_active = 0;
  s.view_ready = 0;
  // With mode -2, or when no picture was ever composed, there is nothing to close on the screen
  // and the end is only reported.
  if (s.view_mode == -2 || !s.view_composed) {
    dos_cityview_report(e, "cityview_end", "O19:0FEE", time, 0);
  } else {
    DosScreen* front = dos_front_screen(e);
    if (dos_double_front(e) && s.over_city_screen)
      dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
    if (front->vga)
      dos_cityview_close(e, time, "cityview_end", "O19:0FCF", s.over_city_screen);
    else
      dos_cityview_report(e, "cityview_end", "O19:0FD4", time, 0);
  }
  s.view_composed = 0;
  dos_cityview_give_back(e, kCvScreenDialog, s.saved25, &s.saved25_taken);
  // During the call screen 88 stays taken, and cv_exit gives it back. Later, for instance when the
  // window is destroyed, this is the last chance to do so.
  if (!s.view_in_call) dos_cityview_give_back(e, kCvScreenView, s.saved88, &s.saved88_taken);
  dos_cityview_clear_watch(e);
}

void dos_cityview_present(DosEngine* e, DosScreen* screen) {
  const DosCityViewState& s = cv_state(e);
  // Mode -3 keeps the current palette, because step 2 fades from it to the new one after the
  // picture is up.
  if (screen->vga && s.view_mode != -3) {
    if (const DosPicture* hill = e->cityview.readers.picture(kCvHill))
      dos_palette_from_picture_range(e, &screen->palette, hill);
  }
  // The palette is changed first, then the whole picture goes from page 1 to page 0 in one copy.
  dos_blit(e, dos_screen_port(screen, 1), 0, 0, 320, 200, dos_screen_port(screen, 0), 0, 0);
  dos_mark_screen_dirty(e);
}

// Returns 1 while it waits for the player and 0 when the sequence is over. Steps without a wait
// follow each other in the loop; before each wait of the VGA path step_number is set to the step
// to resume at.
int32_t dos_cityview_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = p->engine;
  DosCityViewState& s = cv_state(e);
  DosScreen* screen = p->screen;
  const bool doubled = dos_screen_form(screen)->doubled != 0;
  // A number beyond the last step falls back to the final hold.
  int32_t step = p->step_number > 10 ? 6 : p->step_number;
  for (;;) {
    switch (step) {
      case 0:
        // Mode 3 is a fade on its own and goes straight to step 10, without drawing the view.
        if (s.seq_mode == 3) {
          step = 10;
        } else if (s.seq_mode == 2 && screen->vga) {
          DosPalette black{};
          dos_palette_fill(e, &black, 0, 0, 0);
          dos_seq_report(p, "found_fade", "O22:10FC", 10);
          p->step_number = 1;
          dos_seq_fade(p, &black, 10, "O22:10FC");
          return 1;
        } else {
          step = s.seq_mode == 2 ? 1 : 2;
        }
        break;
      case 1:
        // Checked again on each wake-up, so being woken for another reason does not show a picture
        // that is not composed yet.
        if (!s.view_ready) {
          p->step_number = 1;
          dos_seq_hold(p, "O22:1109");
          return 1;
        }
        step = 2;
        break;
      case 2:
        // A doubled screen takes its own path through steps 7 to 9, with a 16-colour palette in
        // fade_target.
        if (doubled) {
          dos_palette_to_pc98(&screen->palette, s.fade_target);
          dos_cityview_fade_setup(e, s.fade_target, 1);
          // The fade-out of step 7 is done only when there is a city screen or founding picture to
          // fade from; otherwise the view is drawn at once.
          step = s.over_city_screen || s.found_active ? 7 : 8;
          break;
        }
        dos_cityview_present(e, screen);
        dos_seq_report(p, "cityview_draw", "O19:0E47", 1);
        step = 3;
        // If the palette picture is missing, the fade is skipped and the sequence goes on with the
        // palette as it is.
        if (screen->vga && s.view_mode == -3) {
          if (const DosPicture* pal = e->cityview.readers.picture(kCvHillPalette)) {
            DosPalette work = screen->palette;
            dos_palette_from_picture(e, &work, pal);
            dos_seq_report(p, "cityview_fade_in", "O19:0EB9", 15);
            p->step_number = 3;
            dos_seq_fade(p, &work, 15, "O19:0EB9");
            return 1;
          }
        }
        break;
      case 3:
        if (screen->vga) {
          dos_seq_cycle_setup(p, 4, 15, 64, 79, "O19:0ED8");
          dos_seq_cycle_start(p, 4, "O19:0EE4");
          dos_seq_report(p, "cityview_cycle", "O19:0ED8", 4);
        }
        // Mode -2 ends here with the colour cycle stopped, whereas the other modes leave it
        // running under the steps that follow.
        if (s.view_mode == -2) {
          if (screen->vga) dos_seq_cycle_stop(p, 4, "O19:0FE6");
          return 0;
        }
        if (s.view_mode == -1) {
          dos_cityview_citizens(e, &screen->pages[0]);
          dos_mark_screen_dirty(e);
        }
        // Modes below 0 show one finished picture and hold. Mode 0 and above first show the
        // picture composed for that mode for a wait of 60.
        if (s.view_mode < 0) {
          step = 6;
          break;
        }
        dos_seq_report(p, "cityview_built", "O19:0F3D", 60);
        p->step_number = 4;
        dos_seq_wait(p, 60, "O19:0F3D");
        return 1;
      case 4:
        // The view is composed again as mode -1 behind the visible page and then dissolved in, so
        // the change appears gradually.
        dos_cityview_compose(e, -1);
        dos_seq_report(p, "cityview_dissolve", "O19:0E3C", 10);
        p->step_number = 5;
        dos_seq_dissolve(p, 1, 10, "O19:0E3C");
        return 1;
      case 7:
        // While the fade is unfinished the step hands its own number to the helper, so the next
        // call continues here.
        if (dos_cityview_fade_step(p, 7, "OVL19:0000")) return 1;
        step = 8;
        break;
      case 8:
        // The target palette and the fade must be set up before the picture is shown, as step 9
        // then brings it up from that preparation.
        dos_cityview_hill_palette16(e, s.fade_target);
        dos_cityview_fade_setup(e, s.fade_target, 0);
        dos_cityview_present(e, screen);
        dos_seq_report(p, "cityview_draw", "OVL19:0000", 1);
        step = 9;
        break;
      case 9:
        if (dos_cityview_fade_step(p, 9, "OVL19:0000")) return 1;
        if (s.view_mode == -2) return 0;
        if (s.view_mode == -1) {
          dos_cityview_citizens_pc98(e, &screen->pages[0]);
          dos_mark_screen_dirty(e);
        }
        // Mode 0 and above joins the shared path at step 4, without the wait of 60 that VGA has
        // before it.
        step = s.view_mode >= 0 ? 4 : 6;
        break;
      case 10:
        if (dos_cityview_fade_step(p, 10, "OVL22:0FB6")) return 1;
        return 0;
      default:  // 5, 6 and beyond: the picture stays until the view ends
        // No wait leads out of this step; the hold lasts until dos_cityview_end abandons the
        // sequence or another one starts.
        p->step_number = 6;
        dos_seq_hold(p, "O19:0F7D");
        return 1;
    }
  }
}

// ---- the claims' lists and argument readers
void dos_cityview_watch_port(DosEngine* e, uint32_t port) {
  DosCityViewState& s = cv_state(e);
  // Null and already listed ports are ignored, and a full list silently takes no more.
  if (port == 0) return;
  for (int32_t i = 0; i < s.port_count; ++i)
    if (s.ports[i] == port) return;
  if (s.port_count < kDosViewPorts) s.ports[s.port_count++] = port;
}

void dos_cityview_claim_bitmap(DosEngine* e, uint16_t handle) {
  DosCityViewState& s = cv_state(e);
  if (handle == 0) return;
  for (int32_t i = 0; i < s.claimed_count; ++i)
    if (s.claimed[i] == handle) return;
  // When the list is full the handle is dropped; cv_claim can then still recognise the bitmap
  // through a watched port.
  if (s.claimed_count < kDosViewClaims) s.claimed[s.claimed_count++] = handle;
}

// Arguments are counted in 16-bit words. The null flag means that a failed read cannot be told
// from a real 0.
uint16_t dos_cityview_arg_word(DosEngine* e, const CallEvent* ev, uint32_t n) {
  return dos_cityview_word(e, (ev->args & 0xFFFF0000u) | ((ev->args + 2u * n) & 0xFFFFu), nullptr);
}

// A far pointer takes two argument words, the offset at n and the segment at n + 1.
uint32_t dos_cityview_arg_far(DosEngine* e, const CallEvent* ev, uint32_t n) {
  return dos_cityview_arg_word(e, ev, n) | uint32_t{dos_cityview_arg_word(e, ev, n + 1)} << 16;
}

int32_t dos_cityview_call_is_own(const DosEngine* e, const CallEvent* ev) {
  const uint32_t segment = ev->return_address >> 16;
  // The segment test keeps out port calls that other game code makes while the view is up.
  return dos_cityview_active(e) && (segment == 0x11B0 || segment == 0x11B8) ? 1 : 0;
}

void dos_cityview_clear_watch(DosEngine* e) {
  DosCityViewState& s = cv_state(e);
  // The view, the founding and the animations share these lists, so the first to finish must not
  // clear them for the others.
  if (dos_cityview_active(e)) return;
  s.window = 0;
  s.claimed_count = 0;
  s.port_count = 0;
  s.watched_port = 0;
  s.expect_window = 0;
}
