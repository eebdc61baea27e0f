// The table of styles and the choice of style. The registry is filled once at start-up from the
// static list of records; every choice the user makes is stored as pending and takes effect at
// the next advance, so a refusal is the only answer that shows anything at once: a message box
// the first time in a run, a beep after that, so that repeated keys do not stack dialogs.
#include "present/pres_controller.h"

#include <cstdio>
#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "present/birth/bs_driver.h"
#include "present/compose/pres_listeners.h"
#include "present/core_reentry.h"
#include "present/pres_advance.h"
#include "present/pres_frame.h"
#include "present/pres_layout.h"
#include "present/pres_queries.h"
#include "present/pres_siblings.h"
#include "present/pres_show.h"
#include "present/probe.h"
#include "snes/snes_routines.h"
#include "zoom/zoom_routines.h"

namespace {

// Holds the registry of style records and answers which style is shown, pending or refused.
// pres_register_all must run before a style other than Windows can be chosen; pres_choose_kind and
// pres_select_dos_instance then store pending values in the controller, which the advance applies.
// Modern has no record of its own: it is the Windows record with the compositor enabled, so kind 5
// is translated on the way in and out. The Windows record itself draws from three sources in a
// fixed order: the startup screens, the Birth replica, the game's frame.
constexpr int32_t kMessageMax = 639;

// The user's texts, code page 1252 (0x85 is the ellipsis).
constexpr const char* kHintLocated =
    " The DOS files you located are used from the next start: restart qor64 to use the DOS graphics.";
constexpr const char* kHintBuiltIn =
    " To use them, choose Graphics > \"Locate DOS files\x85\" in the window menu; the DOS graphics become available "
    "the next time qor64 starts.";
constexpr const char* kModernNeedsPack =
    "The Modern graphics need a Modern pack: put Qor-Modern.zip, or the folder Qor-Modern holding its "
    "manifest.json, in the GameData folder, then restart qor64.";
constexpr const char* kNoSuchProfile = "There is no such graphics profile.";
constexpr const char* kBirthWithoutDos =
    "The DOS graphics are not available in this run: the Windows Birth plays natively.";

int32_t windows_available(void*, const char**) { return 1; }
void windows_reset(void*) {}

bool startup_runs() { return modern_routines.startup_active() != 0; }

// While the Birth replica or a startup screen is drawn, the picture does not come from the core's
// frames, so 0 makes the advance collect the damage and present it itself.
int32_t windows_follows_core_frames(void*) { return (bs_shown() || startup_runs()) ? 0 : 1; }

Surface* windows_surface_with_damage(void*, Rect* damage) {
  if (startup_runs()) return modern_routines.startup_surface(damage);
  // The Birth replica's picture takes the windows picture's place while it is shown.
  if (Surface* birth = bs_surface_with_damage(damage); birth != nullptr) return birth;
  // The damage is handed over and cleared in one go, so the caller must use it: a second call
  // reports nothing until the surface is drawn on again.
  Surface* s = pres_windows_frame();
  *damage = s->dirty;
  s->dirty = Rect{0, 0, 0, 0};
  return s;
}

// Chooses its source in the same order as windows_surface_with_damage but leaves the damage in
// place. The two orders must agree, or damage would be applied to another picture.
Surface* windows_surface(void*) {
  if (startup_runs()) return modern_routines.startup_frame();
  if (Surface* birth = bs_surface(); birth != nullptr) return birth;
  return pres_windows_frame();
}

int32_t windows_pointer_image(void*, PointerImage* out, int32_t* changed) {
  return modern_routines.startup_pointer(out, changed);
}

uint8_t windows_screen_kind(void*) { return startup_runs() ? kScreenModernStartup : kScreenGame; }

// Every call event goes to the Birth driver, which picks out the three it watches.
void pres_birth_listener(void*, const CallEvent& event) { bs_on_call(event); }

bool compositor_ready() { return modern_routines.compose_ready() != 0; }

// The records in kind order; the windows one is ours, the others their subsystems'.
const PresentationOps* static_record(int32_t kind) {
  switch (kind) {
    case kKindWindows: return &pres_windows_ops;
    case kKindDos: return dos_routines.presentation();
    case kKindAmiga: return m68_routines.presentation(kM68Amiga);
    case kKindAtarist: return m68_routines.presentation(kM68Atarist);
    case kKindSnes: return snes_routines.presentation();
    // Modern ends here as well, since it has no record in the table.
    default: return nullptr;
  }
}

// The range is tested before the table is read, so any number may be passed, 5 and negative ones
// included.
bool registered(int32_t kind) { return kind >= 0 && kind < kPresRegistrySize && pres_ctl.registry[kind] != nullptr; }

// Kind 5 can be chosen when the windows record is registered and the compositor is ready.
bool choosable(int32_t kind) {
  return kind == kKindModern ? (registered(kKindWindows) && compositor_ready()) : registered(kind);
}

// Returns -1 in every case, so callers can return its result directly. The reason must not be
// null, because its length is taken below.
int32_t refuse(int32_t n) {
  const char* reason = pres_unavailable_reason(n);
  const bool first = pres_ctl.refusals == 0;
  ++pres_ctl.refusals;
  if (!first) {
    host_beep();
    return -1;
  }
  if (n == kKindDos || n < 0 || n > kKindModern) {
    // A note that the files were located wins over the hint set by the caller, and the built-in
    // text is the last resort.
    const char* hint = pres_ctl.dos_files_located  ? kHintLocated
                       : pres_ctl.dos_locate_hint != nullptr ? pres_ctl.dos_locate_hint
                                                             : kHintBuiltIn;
    // The reason is cut so that reason and hint fit in 639 characters together.
    char message[kMessageMax + 1];
    const size_t hint_len = std::strlen(hint);
    // The hint has priority over the reason: a hint of 139 characters leaves room for 500 of the
    // reason. A hint of 639 or more leaves none and is itself cut to 639, so the terminator still
    // fits in the 640 bytes.
    const size_t room = hint_len < static_cast<size_t>(kMessageMax) ? kMessageMax - hint_len : 0;
    size_t reason_len = std::strlen(reason);
    if (reason_len > room) reason_len = room;
    std::memcpy(message, reason, reason_len);
    const size_t hint_kept = hint_len < static_cast<size_t>(kMessageMax) - reason_len ? hint_len : kMessageMax - reason_len;
    std::memcpy(message + reason_len, hint, hint_kept);
    message[reason_len + hint_kept] = '\0';
    host_report(kHostProgramTitle, message);
  } else {
    host_report(kHostProgramTitle, reason);
  }
  return -1;
}

void refresh_for_kind() {
  // The reentry flag is taken only if nobody holds it, and given back only if it was taken here;
  // otherwise a caller further up would lose its own hold.
  const bool took = core_reentry_held() == 0 && core_reentry_enter(3, 0) != 0;
  modern_routines.compose_layers_refresh(pres_ctl.active_kind);
  // The 0 asks for a rebuild at once, without the 8 ms limit the advance uses.
  pres_click_regions_refresh(0);
  pres_mag_snapshot(0);
  if (took) core_reentry_leave();
}

PresController fresh_controller() {
  PresController c{};
  c.registry[kKindWindows] = &pres_windows_ops;
  // -1 means nothing pending. Zero would not do, as it is a valid kind, a valid DOS instance and
  // the request to turn Modern off.
  c.pending_kind = c.pending_modern = c.pending_dos_instance = c.switched_from = -1;
  c.popup_scale = c.tool_scale = 1;
  c.layout_unit_w = 2726;
  c.layout_unit_h = 1600;
  c.laid_popup_factor = 1;
  c.popup_count = -1;
  c.frame_interval_us = kPresFrameIntervalUs;
  return c;
}

}  // namespace

// Only the address of pres_windows_ops is stored, so it does not matter that the record is defined
// further down.
PresController pres_ctl = fresh_controller();

// Everything the controller owns is freed first, because assigning a fresh one overwrites the
// pointers to it. The magnifier's sets and state live outside the record and are cleared
// separately.
void pres_controller_clear() {
  pres_windows_free();
  pres_scaler_reset(&pres_ctl.scaler);
  for (PresScaler& s : pres_ctl.panel_scalers) pres_scaler_reset(&s);
  pres_crt_free(&pres_ctl.scanline_profile);
  host_free(pres_ctl.host_copy);
  host_free(pres_ctl.scanline_frame);
  pres_core_shadow_free();
  pres_ctl = fresh_controller();
  pres_mag_sets_clear();
  pres_mag_state_clear();
}

// The Windows style's own input and saved-game screen are the Modern startup's; its idle input is
// polled after every other style's, and its screen goes on only while the compositor shows Modern.
const PresentationOps pres_windows_ops = {
    .name = "windows",
    .available = windows_available,
    .reset = windows_reset,
    .follows_core_frames = windows_follows_core_frames,
    .surface_with_damage = windows_surface_with_damage,
    .surface = windows_surface,
    .pointer_image = windows_pointer_image,
    .screen_kind = windows_screen_kind,
    .context = nullptr,  // one instance: its routines read the controller
    .input_target = kScreenModernStartup,
    .idle_turn = 4,
    .wants_input = [](void*, const InputEvent* event) { return modern_routines.startup_wants_input(event); },
    .translate_input = [](void*, const InputEvent* event, InputEvent* out, int32_t capacity) {
      return modern_routines.startup_input(event, out, capacity);
    },
    .poll_input = [](void*, InputEvent* out, int32_t capacity) {
      return modern_routines.startup_idle_input(out, capacity);
    },
    .saves_open = [](void*, int32_t state) {
      // Gives the screen only when the startup is in the very state asked for, else 0.
      return modern_routines.saves_state() == state ? modern_routines.saves_screen() : 0;
    },
    .saves_event = [](void*, const InputEvent* event, char* name) { return modern_routines.saves_event(event, name); },
    .saves_wants_key = [](void*, const InputEvent* event) { return modern_routines.startup_wants(event); },
    .saves_close = [](void*) { modern_routines.startup_finish(); },
    .saves_stays = [](void*) { return modern_routines.compose_is_on(); },
    .own_screen_shown = [](void*) { return startup_runs() ? 1 : 0; },
    .shows_game_windows = 1,
    .listens_when_hidden = 1,
};

PresHostSlots pres_host_slots;

const PresentationOps* pres_ops(int32_t kind) { return registered(kind) ? pres_ctl.registry[kind] : nullptr; }

// Gives the record even if its style was not available at registration; pres_ops gives only
// registered ones.
const PresentationOps* pres_installed_ops(int32_t kind) { return static_record(kind); }

// Takes a pointer to a one-byte member, so a single loop serves every yes-or-no trait of the
// records.
int32_t pres_registered_with(uint8_t PresentationOps::*trait) {
  for (const PresentationOps* r : pres_ctl.registry)
    if (r != nullptr && r->*trait != 0) return 1;
  return 0;
}

// Falls back to the unregistered record of the same kind, so the traits read from it still belong
// to the active style. pres_effective_ops falls back to the Windows record instead and so never
// returns null.
const PresentationOps* pres_record_in_force() {
  const PresentationOps* ops = pres_ops(pres_ctl.active_kind);
  return ops != nullptr ? ops : static_record(pres_ctl.active_kind);
}

int32_t pres_shows_game_windows() {
  const PresentationOps* r = pres_record_in_force();
  return r != nullptr ? r->shows_game_windows : 0;
}

int32_t pres_scene_in_window() {
  const PresentationOps* r = pres_record_in_force();
  return r != nullptr ? r->scene_in_window : 0;
}

int32_t pres_play_scene() {
  const PresentationOps* r = pres_record_in_force();
  return r != nullptr && r->play_scene != nullptr ? r->play_scene(r->context) : 0;
}

const char* pres_kind_name(int32_t kind) {
  static const char* const kNames[] = {"windows", "dos", "amiga", "atarist", "snes", "modern"};
  return kind >= 0 && kind <= kKindModern ? kNames[kind] : "?";
}

int32_t pres_active_kind() { return pres_ctl.active_kind; }
int32_t pres_pending_kind() { return pres_ctl.pending_kind; }

const PresentationOps* pres_effective_ops() {
  const PresentationOps* ops = pres_ops(pres_ctl.active_kind);
  return ops != nullptr ? ops : &pres_windows_ops;
}

// Answers as if the pending choices had already been applied. With Windows active, pending_modern
// at 1 and the compositor ready it returns 5; without a ready compositor it returns 0, whatever
// the Modern setting.
int32_t pres_kind_in_force() {
  const int32_t k = pres_ctl.pending_kind != -1 ? pres_ctl.pending_kind : pres_ctl.active_kind;
  const int32_t modern = pres_ctl.pending_modern != -1 ? pres_ctl.pending_modern : modern_routines.compose_enabled();
  return (k == kKindWindows && modern != 0 && compositor_ready()) ? kKindModern : k;
}

// Starts again from the Windows record alone, then adds each style that reports itself available.
// It returns -1 as soon as a listener cannot be added, which leaves the later styles out of the
// table.
int32_t pres_register_all() {
  PresController& c = pres_ctl;
  c.pending_kind = c.pending_modern = c.pending_dos_instance = -1;
  for (const PresentationOps*& r : c.registry) r = nullptr;
  c.registry[kKindWindows] = &pres_windows_ops;
  c.active_kind = kKindWindows;
  bs_reset();
  modern_routines.startup_free();
  for (int32_t kind = 0; kind < kPresRegistrySize; ++kind) {
    const PresentationOps* ops = static_record(kind);
    if (ops == nullptr) continue;
    if (ops->available == nullptr || ops->available(ops->context, nullptr) == 0) continue;
    c.registry[kind] = ops;
    if (ops->reset != nullptr) ops->reset(ops->context);
    if (ops->on_window_event != nullptr || ops->on_call != nullptr) {
      // The record travels as the listener's context, which is how the shared filter routines
      // learn which style an event is for. A style without one of the two handlers gets null in
      // its place.
      const ProbeListener l{ops->on_window_event != nullptr ? pres_filter_window_event : nullptr,
                            ops->on_call != nullptr ? pres_filter_call : nullptr,
                            const_cast<PresentationOps*>(ops)};
      if (probe_add_listener(l) != 0) return -1;
    }
  }
  // Asked after the loop, because only then is it known whether a registered style draws the Birth
  // sequence. The driver's listener is added once, however many styles do.
  if (pres_registered_with(&PresentationOps::draws_birth_sequence) != 0 &&
      probe_add_listener(ProbeListener{nullptr, pres_birth_listener, nullptr}) != 0)
    return -1;
  zoom_routines.reset();
  modern_routines.pack_prov_reset();
  return probe_add_listener(ProbeListener{pres_own_window_listener, pres_own_call_listener, nullptr}) != 0 ? -1 : 0;
}

// Returns 0 when the choice is accepted, 1 when it is in force already and -1 when it is refused.
// An n of -1 asks for the next style in the ring; other values name a kind.
int32_t pres_choose_kind(int32_t n) {
  PresController& c = pres_ctl;
  const int32_t in_force = pres_kind_in_force();
  bool dos_decided = false;
  if (n == -1) {
    const PresentationOps* stepped = pres_ops(in_force);
    if (stepped != nullptr && stepped->shows_dos_instances) {
      // Step through the enabled DOS instances before leaving the dos style.
      const int32_t shown = pres_dos_shown_instance();
      // Steps on from the pending instance if there is one, so quick repeated requests move ahead
      // without waiting for an advance.
      const int32_t in_use = c.pending_dos_instance != -1 ? c.pending_dos_instance : shown;
      for (int32_t i = in_use + 1; i <= 2; ++i) {
        if (pres_dos_instance_enabled(i)) {
          // Coming back to the instance already shown needs no switch, so the pending value is
          // cleared instead.
          c.pending_dos_instance = i == shown ? -1 : i;
          return 0;
        }
      }
    }
    n = -2;
    // Looks at the five other kinds in ring order. From kind 4 with Modern not ready, 5 is passed
    // over and (4 + 2) % 6 = 0 gives Windows.
    for (int32_t i = 1; i <= 5 && n == -2; ++i) {
      const int32_t k = (in_force + i) % 6;
      if (choosable(k)) n = k;
    }
    // With nothing else to choose, Windows names the DOS style on purpose: the refusal that
    // follows tells the user how to get it. Another style falls back to Windows.
    if (n == -2) n = in_force == kKindWindows ? kKindDos : kKindWindows;
    if (n == kKindDos) {
      // Entering the DOS style by stepping starts at its first instance if that one is enabled, so
      // the ring visits the instances in order.
      if (pres_dos_instance_enabled(0)) c.pending_dos_instance = pres_dos_shown_instance() == 0 ? -1 : 0;
      if (!registered(kKindDos)) return refuse(n);
      dos_decided = true;
    }
  }
  if (!dos_decided) {
    if (n == kKindModern && !choosable(kKindModern)) return refuse(n);
    if (n < 0 || n > kKindModern || (n < kKindModern && !registered(n))) return refuse(n);
  }
  if (n == in_force) return 1;
  // Windows and Modern share a record, so going from one to the other changes no active kind, only
  // the compositor's setting.
  const int32_t k = n == kKindModern ? kKindWindows : n;
  if (k == c.active_kind) {
    // The one choice that acts at once. It also takes back an unapplied one: with Windows active
    // and DOS pending, choosing Windows just clears the pending kind.
    c.pending_kind = -1;
    c.pending_modern = -1;
    modern_routines.compose_set_enabled(n == kKindModern ? 1 : 0);
    return 0;
  }
  c.pending_kind = k;
  c.pending_modern = n == kKindModern ? 1 : 0;
  return 0;
}

// Sets the style directly instead of leaving it pending, and shows no message: a refusal returns
// -1 and, if reason is not null, its text. The active kind is unchanged in that case.
int32_t pres_set_initial_kind(int32_t n, const char** reason) {
  PresController& c = pres_ctl;
  if (n == kKindModern) {
    if (!choosable(kKindModern)) {
      if (reason) *reason = pres_unavailable_reason(n);
      return -1;
    }
    modern_routines.compose_set_enabled(1);
    c.pending_modern = -1;
    n = kKindWindows;
  } else {
    const bool ok = n >= 0 && n < kPresRegistrySize && registered(n);
    if (ok) modern_routines.compose_set_enabled(0);
    c.pending_modern = -1;
    if (!ok) {
      if (reason) *reason = pres_unavailable_reason(n);
      return -1;
    }
  }
  c.active_kind = n;
  c.pending_kind = -1;
  // The layout is redone right here, so the next advance must not treat this as a switch.
  c.switched_from = -1;
  refresh_for_kind();
  // Without host pixels there is no window picture to lay out yet.
  if (c.host_pixels != nullptr) pres_relayout_show();
  pres_pointer_update();
  return 0;
}

const char* pres_unavailable_reason(int32_t kind) {
  switch (kind) {
    case kKindDos: {
      const char* reason = nullptr;
      dos_routines.available(&reason);
      return reason != nullptr ? reason : "";
    }
    case kKindAmiga: return m68_routines.status_text(kM68Amiga);
    case kKindAtarist: return m68_routines.status_text(kM68Atarist);
    case kKindSnes: return snes_routines.status_text();
    case kKindModern: {
      // The composed text lives in a static buffer, so it holds only until the next such call, and
      // a long status is cut to fit. A null or empty status, or "no pack", gives the general
      // instruction instead.
      static char buffer[400];
      const char* status = modern_routines.compose_status_text();
      if (status != nullptr && status[0] != '\0' && std::strcmp(status, "no pack") != 0) {
        std::snprintf(buffer, sizeof buffer, "The Modern pack cannot be used: %s", status);
        return buffer;
      }
      return kModernNeedsPack;
    }
    default: return kNoSuchProfile;
  }
}

int32_t pres_dos_shown_instance() { return dos_routines.mux_shown_index(); }

int32_t pres_dos_instance_enabled(int32_t instance) {
  // Bit i of the mask stands for instance i: a mask of 5 enables 0 and 2. The range is tested
  // first, so the shift cannot be negative or too large.
  return (instance >= 0 && instance <= 2 && ((dos_routines.mux_enabled_mask() >> instance) & 1)) ? 1 : 0;
}

int32_t pres_select_dos_instance(int32_t instance) {
  if (!pres_dos_instance_enabled(instance)) return -1;
  // Choosing the shown instance withdraws any pending one.
  pres_ctl.pending_dos_instance = instance == pres_dos_shown_instance() ? -1 : instance;
  return 0;
}

int32_t pres_dos_instance() {
  return pres_ctl.pending_dos_instance != -1 ? pres_ctl.pending_dos_instance : pres_dos_shown_instance();
}

int32_t pres_set_dos_located(int32_t flag) {
  pres_ctl.dos_files_located = flag != 0 ? 1 : 0;
  return pres_ctl.dos_files_located;
}

// Keeps the pointer and not a copy, so the text must outlive its use by refuse.
void pres_set_dos_locate_hint(const char* hint) { pres_ctl.dos_locate_hint = hint; }

uint8_t pres_screen_kind() {
  const PresentationOps* ops = pres_effective_ops();
  return ops->screen_kind != nullptr ? ops->screen_kind(ops->context) : 0;
}

int32_t pres_follows_core_frames() {
  const PresentationOps* ops = pres_effective_ops();
  // Called without a null test, unlike screen_kind, so every record has to supply this routine.
  return ops->follows_core_frames(ops->context);
}

int32_t pres_picture(uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
  const PresentationOps* ops = pres_effective_ops();
  return ops->picture != nullptr ? ops->picture(ops->context, pixels, width, height, palette) : 0;
}

int32_t pres_bs_running() { return bs_running(); }

// Passes the wish to the driver before any check, so it stands even when -1 is returned. Turning
// the sequence off needs nothing more; turning it on needs a registered style that draws it and
// assets that are open or can be opened now.
int32_t pres_birth_unavailable(int32_t wanted, const char** reason) {
  bs_set_enabled(wanted);
  if (wanted == 0) return 0;
  if (pres_registered_with(&PresentationOps::draws_birth_sequence) == 0) {
    if (reason) *reason = kBirthWithoutDos;
    return -1;
  }
  if (bs_assets_status() != kBsOpen && bs_assets_open() != 0) {
    if (reason) *reason = bs_assets_message();
    return -1;
  }
  return 0;
}

// Creates the surface on first use at 640 by 480. pres_windows_free clears the flag, so the next
// call after it makes a new one.
Surface* pres_windows_frame() {
  if (!pres_ctl.windows_surface_made) {
    pres_surface_create(&pres_ctl.windows_surface, 640, 480);
    pres_ctl.windows_surface_made = 1;
  }
  return &pres_ctl.windows_surface;
}

Surface* pres_windows_frame_ref() { return pres_windows_frame(); }

// Damage is read and written: on a change of size the surface is made anew and damage grows to the
// whole picture, as none of the old pixels remain. The result is 1 in that case, else 0. A width
// or height below 1 changes nothing, and null pixels or palette allow a resize without a copy.
int32_t pres_windows_blit(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, Rect* damage) {
  Surface* s = pres_windows_frame();
  int32_t resized = 0;
  if (width >= 1 && height >= 1 && (width != s->width || height != s->height)) {
    pres_windows_free();
    pres_surface_create(&pres_ctl.windows_surface, width, height);
    pres_ctl.windows_surface_made = 1;
    s = &pres_ctl.windows_surface;
    *damage = Rect{0, 0, width, height};
    resized = 1;
  }
  if (width >= 1 && height >= 1 && pixels != nullptr && palette != nullptr) {
    pres_surface_blit8(s, pixels, width, palette, *damage);
  }
  return resized;
}

void pres_windows_free() {
  pres_surface_free(&pres_ctl.windows_surface);
  pres_ctl.windows_surface_made = 0;
}
