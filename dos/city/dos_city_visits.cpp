// The city screen's visits: from the ProcessCity entry that opens one to the exit or window loss
// that ends it, the city window and ports it captures, the watch that decides whether the screen
// is on top, the provider "city" and the two blinks.
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// Follows one city visit at a time through the game's calls and window events and turns it into
// claims, replica flags and redraws. Call entries and exits open and close the visit and collect
// its window and port bitmaps, which city_claim then recognises by handle. The watch compares the
// screen stack with the visit and switches the showing state, on which drawing, blinking and the
// busy answer depend. All of it shares the engine's DosCityVisit, which is valid only while active
// is set and is wiped when the visit ends.
constexpr uint32_t kCityDialogReturn = 0x103000F8;
constexpr uint32_t kCityPortReturn1 = 0x103001A0;
constexpr uint32_t kCityPortReturn2 = 0x103001C8;
constexpr uint16_t kCityTemplate = 148;
constexpr int32_t kCityScreen = 97;
constexpr int32_t kCityScreenPair = 25;
constexpr uint32_t kCitySrcCopy = 0xCC0020;
constexpr uint16_t kCityBitmapCreated = 1;
constexpr uint16_t kCityEventBitmap = 23;

// Index 0 is a real place on the screen stack, so "not on top" needs -1 after the zeroing.
void city_visit_clear(DosCityVisit* v) {
  std::memset(v, 0, sizeof *v);
  v->stack_index = -1;
}

// The offset wraps within its low 16 bits and never carries into the segment: args 0x1234FFFE with
// n = 1 reads at 0x12340000. A failed read gives 0, which callers can't tell from a real 0.
uint16_t city_arg_word(DosEngine* e, const CallEvent* ev, uint32_t n) {
  uint8_t b[2]{};
  const uint32_t at = (ev->args & 0xFFFF0000u) | ((ev->args + 2u * n) & 0xFFFFu);
  if (e->city.source.read == nullptr || e->city.source.read(at, b, 2) != 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// The low word comes first: words 0x0010 and 0x1234 make 0x12340010.
uint32_t city_arg_far(DosEngine* e, const CallEvent* ev, uint32_t n) {
  return city_arg_word(e, ev, n) | uint32_t{city_arg_word(e, ev, n + 1)} << 16;
}

// The bitmap handle at offset 26 of a GR port record, 0 when null or unreadable.
uint16_t city_port_bitmap(DosEngine* e, uint32_t port) {
  if (port == 0 || e->city.source.read == nullptr) return 0;
  uint8_t b[2]{};
  const uint32_t at = (port & 0xFFFF0000u) | ((port + 26u) & 0xFFFFu);
  if (e->city.source.read(at, b, 2) != 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void city_visit_start(DosEngine* e, const CallEvent* ev) {
  DosCityVisit* v = &e->city.visit;
  // An entry during a visit is only counted, whatever its arguments, so that its exit lowers the
  // count instead of ending the outer visit.
  if (v->active) {
    v->nesting += 1;
    return;
  }
  if (city_arg_word(e, ev, 1) != 1) return;
  const int16_t city = static_cast<int16_t>(city_arg_word(e, ev, 0));
  const int32_t count = dos_screen_stack_count(e);
  const DosScreenDef* top = dos_screen_stack_top(e);
  city_visit_clear(v);
  v->active = 1;
  v->window_armed = 1;
  v->city = city;
  // With three entries and screen 97 on top this gives 2, the depth at which city_walk stops.
  v->stack_index = static_cast<int16_t>(top != nullptr && top->id == kCityScreen ? count - 1 : -1);
  // Both flags are read before the visit changes them, since city_set_flags puts these values back
  // when the screen is covered or the visit ends.
  v->saved_flag_97 = static_cast<uint8_t>(dos_replica_active(e, kCityScreen));
  v->saved_flag_25 = static_cast<uint8_t>(dos_replica_active(e, kCityScreenPair));
  // Phase -1 means that no blink phase has been handled yet; 0 would pass for an even phase
  // already shown.
  v->submode_phase = -1;
  v->button_phase = -1;
  dos_city_report(e, "city", "R:0D12:0045", ev->virtual_us, city);
}

void city_call_entry(DosEngine* e, const CallEvent* ev) {
  DosCityVisit* v = &e->city.visit;
  switch (ev->hook) {
    case kHookProcessCity: city_visit_start(e, ev); break;
    case kHookGR_PortOpen:
      if (!v->active) break;
      if (ev->return_address == kCityPortReturn1) {
        // The port's address is kept at entry because the exit reads the bitmap handle from the
        // record there. Until then port_pending lets dos_city_message assign a newly created
        // bitmap to this port.
        v->port_pointer_1 = city_arg_far(e, ev, 0);
        v->port_pending = 1;
      } else if (ev->return_address == kCityPortReturn2) {
        v->port_pointer_2 = city_arg_far(e, ev, 0);
        v->port_pending = 2;
      }
      break;
    case kHookDrawTile:
      if (v->active && v->showing) {
        const uint16_t bitmap = city_port_bitmap(e, city_arg_far(e, ev, 1));
        // A port not captured yet holds 0, so an unreadable port must be ruled out before the
        // comparison.
        if (bitmap != 0 && (bitmap == v->port_bitmap_1 || bitmap == v->port_bitmap_2)) v->tile_pending = 1;
      }
      break;
    case kHookPromptCityName:
    case kHookShowCityView:
      if (v->active) v->fade_wanted = 1;
      break;
    default: break;
  }
}

void city_call_exit(DosEngine* e, const CallEvent* ev) {
  DosCityVisit* v = &e->city.visit;
  if (!v->active) return;
  switch (ev->hook) {
    case kHookProcessCity:
      if (v->nesting > 0)
        v->nesting -= 1;
      else
        dos_city_end(e, ev->virtual_us);
      break;
    case kHookGR_DialogOpen:
      // Once this dialog call has returned, later dialogs of the same template are no longer taken
      // for the city window.
      if (ev->return_address == kCityDialogReturn) v->window_armed = 0;
      break;
    case kHookGR_PortOpen: {
      const int32_t place = ev->return_address == kCityPortReturn1 ? 1 : ev->return_address == kCityPortReturn2 ? 2 : 0;
      if (place == 0) break;
      const uint16_t bitmap = city_port_bitmap(e, place == 1 ? v->port_pointer_1 : v->port_pointer_2);
      // The handle in the port record replaces the one noted from the creation event; when it
      // can't be read, the noted one stays.
      if (bitmap != 0) (place == 1 ? v->port_bitmap_1 : v->port_bitmap_2) = bitmap;
      v->port_pending = 0;
      break;
    }
    default: break;
  }
}

// The answer of the walk down the screen stack; keep when it decides nothing.
int32_t city_walk(const DosEngine* e, int32_t keep) {
  const DosCityVisit& v = e->city.visit;
  const int32_t k = v.stack_index;
  int32_t answer = 0;
  for (int32_t i = dos_screen_stack_count(e) - 1; i >= 0; --i) {
    const DosScreenDef* d = dos_screen_stack_at(e, i);
    if (d == nullptr || d->kind == 2) continue;
    if (d->id == kCityScreen && k >= 0 && i >= k) {
      answer = 1;
      if (i == k) return answer;
      continue;
    }
    if (v.window == 0 || dos_screen_stack_id(e, i) != v.window) return 0;
    answer = 1;
    if (k < 0 || i <= k) return answer;
  }
  return keep;
}

void city_set_flags(DosEngine* e, int32_t shown) {
  const DosCityVisit& v = e->city.visit;
  dos_set_replica_active(e, kCityScreen, shown ? 1 : v.saved_flag_97);
  dos_set_replica_active(e, kCityScreenPair, shown ? 1 : v.saved_flag_25);
}

// Returns 1 for the visit's window and ports, -1 for a bitmap created during a pending tile draw,
// and 0 for the rest. The marker's address, not its value, identifies a claim later; both ports
// share one.
int32_t city_claim(uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height, uint32_t variant,
                   DosBitmapClaim* out, void** out_data, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  DosCityModule& m = e->city;
  const DosCityVisit& v = m.visit;
  // Uncaptured window and port slots hold 0, so id 0 would match them without this test.
  if (variant != 0 || !v.active || id == 0) return 0;
  void* marker = nullptr;
  if (kind == kDosBitmapKindWindow && id == v.window) {
    marker = &m.window_marker;
  } else if (kind == kDosBitmapKindBitmap) {
    if (id == v.port_bitmap_1 || id == v.port_bitmap_2) {
      marker = &m.port_marker;
    } else if (v.tile_pending && v.showing) {
      for (int32_t i = 0; i < v.tile_bitmap_count; ++i)
        if (v.tile_bitmaps[i] == id) return -1;
    }
  }
  if (marker == nullptr) return 0;
  out->units = 1;
  out->width = dos_size_to_dos(host_width);
  out->height = dos_size_to_dos(host_height);
  out->surface_scale = 0;
  *out_data = marker;
  return 1;
}

int32_t city_draw_call(DosBitmapEntry*, const DrawRecord*, void*) { return 1; }

int32_t city_blit(DosBitmapEntry* target, DosBitmapEntry*, const DrawRecord* record, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  DosCityModule& m = e->city;
  // Only a plain source copy onto the claimed window triggers the redraw; other blits leave the
  // picture as it is. The blit supplies no time here, so the drawing uses that of the last message
  // or call.
  if (target != nullptr && target->provider_data == &m.window_marker && record != nullptr &&
      record->rop_or_colour == kCitySrcCopy && m.visit.active && m.visit.showing) {
    dos_city_hide_cursor(e);
    dos_city_draw(e, m.last_time);
  }
  return 1;
}

constexpr DosBitmapProviderDesc kCityProvider{1, city_claim, city_draw_call, city_blit, nullptr, nullptr};

}  // namespace

void dos_city_report(DosEngine* e, const char* name, DosPlaceMark mark, uint64_t time, int32_t value) {
  dos_seq_notify(e->city.observer, e->city.observer_data, name, mark, time, value);
}

// Whole division: 25 frames since the start give phase 2.
uint32_t dos_city_blink_phase(const DosEngine* e, uint64_t since, uint64_t time) {
  return dos_seq_time_frames(e, since, time) / 10u;
}

// The visit is wiped without dos_city_end, so no flags are restored and no end is reported.
int32_t dos_city_reset_module(DosEngine* e) {
  DosCityModule& m = e->city;
  dos_city_source_fill(&m.source);
  city_visit_clear(&m.visit);
  m.last_time = 0;
  // The engine goes along as callback data, which city_claim and city_blit cast back.
  return dos_bitmaps_add_provider(e, "city", &kCityProvider, e);
}

void dos_city_reset(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_city_reset");
  dos_city_reset_module(e);
}

void dos_city_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->city.observer = observer;
  e->city.observer_data = data;
}

void dos_city_set_map_source(DosEngine* e, const DosMapSource* source) {
  DOS_PART_NOTE(e, "dos_city_set_map_source");
  e->city.map = source != nullptr ? *source : DosMapSource{};
  e->city.map_set = source != nullptr ? 1 : 0;
}

void dos_city_message(DosEngine* e, const WindowEvent* ev) {
  DOS_PART_NOTE(e, "dos_city_message");
  DosCityVisit* v = &e->city.visit;
  e->city.last_time = ev->virtual_us;
  if (!v->active) return;
  if (ev->kind == kWinEvDialogCreated) {
    // The first matching dialog wins; a captured window is not replaced during the visit.
    if (v->window_armed && ev->handle != 0 && ev->create.template_id == kCityTemplate && v->window == 0)
      v->window = ev->handle;
  } else if (ev->kind == kCityEventBitmap) {
    const uint16_t bitmap = ev->bitmap.bitmap;
    if (ev->bitmap.action != kCityBitmapCreated || bitmap == 0) return;
    if (v->port_pending == 1) v->port_bitmap_1 = bitmap;
    if (v->port_pending == 2) v->port_bitmap_2 = bitmap;
    // At most four tile bitmaps are remembered; further ones are not recorded.
    if (v->tile_pending && v->tile_bitmap_count < 4) v->tile_bitmaps[v->tile_bitmap_count++] = bitmap;
  } else if ((ev->kind == kWinEvCreated || ev->kind == kWinEvDestroyed) && ev->handle != 0 &&
             ev->handle == v->window) {
    dos_city_end(e, ev->virtual_us);
  }
}

void dos_city_call(DosEngine* e, const CallEvent* ev) {
  DOS_PART_NOTE(e, "dos_city_call");
  DosCityVisit* v = &e->city.visit;
  e->city.last_time = ev->virtual_us;
  // The pending tile survives only calls of this one hook; any other entry or exit, including
  // DrawTile's own exit, drops it. This must run before city_call_entry, which may set it again.
  if (ev->hook != kHookCompositeTileToBuffer) {
    v->tile_pending = 0;
    v->tile_bitmap_count = 0;
    std::memset(v->tile_bitmaps, 0, sizeof v->tile_bitmaps);
  }
  if (ev->phase == 1)
    city_call_entry(e, ev);
  else if (ev->phase == 2)
    city_call_exit(e, ev);
}

// Window loss and the ProcessCity exit can both arrive here; the second finds no active visit and
// does nothing. Flags and fade wish are used before the clearing erases them.
void dos_city_end(DosEngine* e, uint64_t time) {
  DosCityVisit* v = &e->city.visit;
  if (!v->active) return;
  if (v->showing) city_set_flags(e, 0);
  dos_request_return_fade(e, v->fade_wanted ? 1 : 0);
  dos_city_report(e, "city_end", "R:0D12:5CC2", time, 0);
  city_visit_clear(v);
}

void dos_city_watch(DosEngine* e, uint64_t time) {
  DOS_PART_NOTE(e, "dos_city_watch");
  DosCityVisit* v = &e->city.visit;
  if (!v->active) return;
  // The current state is passed as the answer to keep, so an undecided walk changes nothing.
  const int32_t answer = city_walk(e, v->showing);
  if (answer == v->showing) return;
  v->showing = static_cast<uint8_t>(answer);
  city_set_flags(e, answer);
  if (!answer) return;
  if (v->drawn) {
    dos_city_draw(e, time);
    return;
  }
  DosScreen* front = dos_front_screen(e);
  dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
  DosPort* page = dos_screen_port(front, 0);
  // With no drawing to repeat, the page is filled with colour 0 until the game's copy into its
  // window makes city_blit draw.
  if (page != nullptr) dos_fill_rect(e, page, 0, 0, 320, 200, 0);
  dos_mark_screen_dirty(e);
}

void dos_city_frame(DosEngine* e, uint64_t time) {
  DOS_PART_NOTE(e, "dos_city_frame");
  DosCityVisit* v = &e->city.visit;
  if (!v->active || !v->showing || !v->drawn) return;
  // An open cursor takes precedence, so the button doesn't blink meanwhile.
  if (v->submode != 0) {
    const int32_t phase = static_cast<int32_t>(dos_city_blink_phase(e, v->submode_since, time));
    if (phase == v->submode_phase) return;
    // The look depends only on parity, so a jump from phase 3 to 5 needs no drawing. The test for
    // -1 is separate because -1 is odd in its lowest bit and would hide a first odd phase.
    if (v->submode_phase == -1 || ((phase ^ v->submode_phase) & 1) != 0) {
      dos_city_cursor_look(e, phase);
      dos_mark_screen_dirty(e);
    }
    v->submode_phase = phase;
    return;
  }
  if (!v->button_blink_armed) return;
  const int32_t phase = static_cast<int32_t>(dos_city_blink_phase(e, v->button_blink_since, time));
  if (phase == v->button_phase) return;
  if (v->button_phase != -1 && ((phase ^ v->button_phase) & 1) == 0) {
    v->button_phase = phase;
    return;
  }
  dos_city_bind_ports(e);
  // An odd first phase has no earlier colour swap to undo, so it is only recorded. Afterwards
  // phases of changed parity pass 9 and 14 in opposite order.
  if (!(v->button_phase == -1 && (phase & 1) != 0)) {
    const int32_t even = (phase & 1) == 0;
    dos_port_recolour(e, &e->city.city_port, 231, 106, 32, 8, even ? 9 : 14, even ? 14 : 9);
  }
  dos_mark_screen_dirty(e);
  v->button_phase = phase;
}

// A blinking button alone doesn't count as busy; only an open cursor on the showing screen does.
int32_t dos_city_busy(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_city_busy");
  const DosCityVisit& v = e->city.visit;
  return v.active && v.showing && v.submode != 0 ? 1 : 0;
}

int32_t dos_city_showing(const DosEngine* e) { return e->city.visit.active && e->city.visit.showing ? 1 : 0; }

// Also 0 while the screen shows but its window has not been captured.
uint16_t dos_city_current(const DosEngine* e) {
  return e->city.visit.active && e->city.visit.showing ? e->city.visit.window : 0;
}

// Compares addresses of the module's markers and not the visit, so an entry still carrying one is
// recognised after the visit has ended.
int32_t dos_is_city_bitmap(DosEngine* e, const DosBitmapEntry* entry) {
  if (entry == nullptr) return 0;
  const void* data = dos_bitmap_data(e, entry);
  return data != nullptr && (data == &e->city.window_marker || data == &e->city.port_marker) ? 1 : 0;
}
