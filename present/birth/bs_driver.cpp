// The Birth driver (when the replica runs, paced by the DOS engine's own Birth) and the Birth
// surface (the game's screen with the replica's pixels in the movie window's visible part). A
// failure never reaches the game: the driver stops and the game's own drawing shows again.
#include "present/birth/bs_driver.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kBsSeekReturn = 0x11E001AA, kBsSkipReturn = 0x11E0094E, kBsEndReturn = 0x11E001E8;
constexpr int32_t kBsFirstCaptionAt = kBsCaptionStartAt + 1;

BirthDriver bs_rec;
char bs_diag_line[512];

const char* bs_state_name(int32_t state) {
  static const char* const names[] = {"off", "start", "on", "hold", "done"};
  return state >= 0 && state <= 4 ? names[state] : "?";
}

void bs_set_shown(int32_t shown) {
  if (bs_rec.surface.shown == shown) return;
  bs_rec.surface.shown = shown;
  bs_rec.surface.shown_changed = 1;
}

void bs_stop() {
  bs_slot_clear(&bs_rec.slot);
  bs_rec.state = kBsOff;
  bs_set_shown(0);
}

void bs_stop_for(const char* reason) {
  std::snprintf(bs_rec.last_reason, sizeof bs_rec.last_reason, "%s", reason);
  bs_stop();
}

void bs_drop_surface() {
  BirthSurfaceState& s = bs_rec.surface;
  if (s.surface_made) pres_surface_free(&s.surface);
  s.surface_made = 0;
  s.pending = Rect{};
}

void bs_start(const CallEvent& e) {
  bs_stop();
  if (!bs_rec.enabled) return;
  ++bs_rec.starts;
  if (bs_assets_status() != kBsOpen) {
    ++bs_rec.offs;
    bs_stop_for("the Windows Birth's store is not open (bs_assets)");
    return;
  }
  const FarPtr player = core_call_farptr(e, 0);
  const auto frame = static_cast<int32_t>(core_call_arg32(e, 2));
  const char* message = nullptr;
  if (bs_replica_start(&bs_rec.slot, player, frame, &message) != 0) {
    ++bs_rec.offs;
    bs_stop_for(message);
    return;
  }
  const BirthReplica* r = bs_rec.slot.replica;
  if (bs_check_script(r->items, r->item_count < kBsMaxItems ? r->item_count : kBsMaxItems, bs_rec.positions,
                      &message) != 0) {
    ++bs_rec.offs;
    bs_stop_for(message);
    return;
  }
  bs_rec.state = kBsStart;
  bs_rec.frame = frame - 1;
  bs_drop_surface();
}

DosBirthState bs_dos_state() {
  uint8_t raw[32] = {};
  dos_routines.mux_birth_state(raw);
  return bs_dos_state_from_record(raw);
}

bool bs_same_region(const W16Region& a, const W16Region& b) {
  return a.count == b.count && std::memcmp(a.rects, b.rects, sizeof(W16Rect) * static_cast<size_t>(a.count)) == 0;
}

}  // namespace

const BirthDriver& bs_driver() { return bs_rec; }

void bs_set_enabled(int32_t flag) { bs_rec.enabled = flag != 0; }

int32_t bs_running() { return (bs_rec.state == kBsStart || bs_rec.state == kBsOn || bs_rec.state == kBsHold) ? 1 : 0; }

void bs_on_call(const CallEvent& e) {
  if (e.phase != 1) return;
  if (e.hook == kHookSeekSequence && e.return_address == kBsSeekReturn) {
    bs_start(e);
    return;
  }
  if (!bs_running()) return;
  if (e.hook == kHookSetGameCursor && e.return_address == kBsSkipReturn) {
    if (bs_rec.state == kBsStart) bs_stop();
    else if (bs_rec.state == kBsOn) bs_rec.state = kBsHold;
  } else if (e.hook == kHookDestroySequencePlayer && e.return_address == kBsEndReturn) {
    if (bs_rec.state == kBsStart) bs_stop();
    else bs_rec.state = kBsDone;
  }
}

void bs_advance(uint64_t) {
  if (bs_rec.state == kBsOff) return;
  if (bs_rec.state == kBsDone) {
    bs_stop();
    return;
  }
  if (bs_rec.state == kBsStart || bs_rec.state == kBsOn) {
    const DosBirthState dos = bs_dos_state();
    if (dos.kind == kBsDosNone && bs_rec.state == kBsStart) return;
    const int32_t target = bs_scene_item(bs_rec.positions, dos, bs_rec.frame);
    if (target > bs_rec.frame) {
      if (bs_replica_run_to(bs_rec.slot.replica, target) < 0) {
        ++bs_rec.fails;
        bs_stop_for(bs_replica_message(bs_rec.slot.replica));
        return;
      }
      bs_rec.frame = target;
    }
  }
  ++bs_rec.advances;
  if (bs_compose() != 0) {
    ++bs_rec.fails;
    bs_stop_for("the screen or the replica cannot be read");
    return;
  }
  if (bs_rec.state == kBsStart) {
    ++bs_rec.shows;
    bs_rec.state = kBsOn;
    bs_set_shown(1);
  }
}

const char* bs_diag_text() {
  const bool reason = bs_rec.last_reason[0] != 0;
  std::snprintf(bs_diag_line, sizeof bs_diag_line,
                "bs enabled %d starts %u offs %u shows %u advances %u fails %u state %s f %ld%s%s",
                bs_rec.enabled ? 1 : 0, bs_rec.starts, bs_rec.offs, bs_rec.shows, bs_rec.advances, bs_rec.fails,
                bs_state_name(bs_rec.state), static_cast<long>(bs_rec.frame), reason ? " last_reason " : "",
                reason ? bs_rec.last_reason : "");
  return bs_diag_line;
}

void bs_reset() {
  bs_slot_clear(&bs_rec.slot);
  if (bs_rec.surface.surface_made) pres_surface_free(&bs_rec.surface.surface);
  host_free(bs_rec.surface.work);
  const bool enabled = bs_rec.enabled;
  bs_rec = BirthDriver{};
  bs_rec.enabled = enabled;
}

// ---- the Birth surface

void bs_note_damage(const Rect* damage) {
  if (bs_rec.state == kBsOff || damage == nullptr) return;
  host_rect_union(&bs_rec.surface.pending, *damage);
}

int32_t bs_shown() { return bs_rec.surface.shown; }

int32_t bs_take_shown_changed() {
  const int32_t changed = bs_rec.surface.shown_changed;
  bs_rec.surface.shown_changed = 0;
  return changed;
}

Surface* bs_surface() {
  return (bs_rec.surface.shown && bs_rec.surface.surface_made) ? &bs_rec.surface.surface : nullptr;
}

Surface* bs_surface_with_damage(Rect* damage) {
  Surface* s = bs_surface();
  if (s == nullptr) {
    *damage = Rect{};
    return nullptr;
  }
  *damage = s->dirty;
  s->dirty = Rect{};
  return s;
}

int32_t bs_compose() {
  BirthSurfaceState& s = bs_rec.surface;
  const BirthReplica* r = bs_rec.slot.replica;
  int32_t sw = 0, sh = 0;
  const uint8_t* screen = core_screen(&sw, &sh);
  const uint8_t* palette = core_screen_palette();
  if (r == nullptr || screen == nullptr || palette == nullptr || r->pixels == nullptr || sw <= 0 || sh <= 0) return -1;
  const bool sized = s.surface_made && s.surface.width == sw && s.surface.height == sh;
  if (sized && host_rect_empty(&s.pending) && r->draws == s.draws && bs_rec.frame == s.frame &&
      std::memcmp(palette, s.screen_palette, sizeof s.screen_palette) == 0)
    return 0;

  int32_t x = 0, y = 0;
  auto* region = static_cast<W16Region*>(host_calloc(sizeof(W16Region)));
  if (core_window_region(bs_rec.slot.window, &x, &y, region) != 0) region->count = 0;

  uint8_t composed[768];
  std::memcpy(composed, palette, sizeof composed);
  const int32_t last = bs_rec.frame >= bs_rec.positions[kBsFirstCaptionAt] ? 225 : 223;
  for (int32_t i = 0; i <= last; ++i) {
    const int32_t m = (bs_rec.slot.mapped && i < bs_rec.slot.realised_count) ? bs_rec.slot.index_map[i] : i + 10;
    std::memcpy(composed + 3 * m, r->screen_palette + 3 * m, 3);
  }

  Rect d{0, 0, sw, sh};
  if (sized && std::memcmp(composed, s.composed, sizeof composed) == 0 && x == s.origin_x && y == s.origin_y &&
      bs_same_region(*region, s.region)) {
    d = s.pending;
    if (r->draws != s.draws) host_rect_union(&d, Rect{x, y, x + r->width, y + r->height});
    host_rect_clip(&d, sw, sh);
  } else if (!sized) {
    if (s.surface_made) pres_surface_free(&s.surface);
    s.surface_made = 0;
    const uint64_t need = static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh);
    if (s.work_capacity < need) {
      auto* grown = static_cast<uint8_t*>(host_try_calloc(need));
      if (grown == nullptr) {
        host_free(region);
        return -1;
      }
      host_free(s.work);
      s.work = grown;
      s.work_capacity = need;
    }
    pres_surface_create(&s.surface, sw, sh);
    s.surface_made = 1;
  }

  std::memcpy(s.screen_palette, palette, sizeof s.screen_palette);
  s.frame = bs_rec.frame;
  std::memcpy(s.composed, composed, sizeof composed);
  s.draws = r->draws;
  s.origin_x = x;
  s.origin_y = y;
  s.region = *region;
  s.pending = Rect{};
  host_free(region);
  if (host_rect_empty(&d)) return 0;

  for (int32_t row = d.y0; row < d.y1; ++row)
    std::memcpy(s.work + static_cast<int64_t>(row) * sw + d.x0, screen + static_cast<int64_t>(row) * sw + d.x0,
                static_cast<size_t>(d.x1 - d.x0));
  for (int32_t n = 0; n < s.region.count; ++n) {
    const W16Rect& v = s.region.rects[n];
    const int32_t top = std::max({d.y0, int32_t{v.top}, y});
    const int32_t bottom = std::min({d.y1, int32_t{v.bottom}, y + r->height});
    const int32_t left = std::max({d.x0, int32_t{v.left}, x});
    const int32_t right = std::min({d.x1, int32_t{v.right}, x + r->width});
    for (int32_t row = top; row < bottom; ++row)
      for (int32_t col = left; col < right; ++col)
        s.work[static_cast<int64_t>(row) * sw + col] = r->pixels[(row - y) * r->width + (col - x)];
  }
  pres_surface_blit8(&s.surface, s.work, sw, s.composed, d);
  return 0;
}
