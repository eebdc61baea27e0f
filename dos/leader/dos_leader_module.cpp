// The leader module's entries and state over the game's calls: arming on LoadLeaderScreen, the
// court style from the picture the game reads, the show step on the dialog's show event, the end,
// the queries of the box module and the claims on the dialog and the leader port's bitmap.
#include <cstring>

#include "dos/core/dos_corewatch.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_leader_module.h"
#include "dos/play/dos_default_sources.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// The phase in e->leader drives the module: the leader load arms it with nation, tribe and rank,
// the dialog's show event composes the court and moves it to showing, and dos_leader_end puts it
// back to idle. Between arming and showing, other events fill in the rest: the dialog's creation
// gives the window, the picture call gives the style and, once it is done, the port's bitmap. The
// style has to be there before the show event, or nothing is drawn. While showing, two replica
// flags are held at 1 and their earlier values wait in the state for the end.
constexpr uint32_t kLeadLoadSite = 0x1160225F, kLeadPicSite = 0x11602BB5;
constexpr uint16_t kLeadTemplate = 142;
constexpr int32_t kLeadScreenDialog = 19, kLeadScreenAudience = 100;
constexpr int32_t kLeadFontTable = 78, kLeadPortraitTable = 83;
// Segment in the high 16 bits and offset in the low 16, the form dos_leader_word takes.
constexpr uint32_t kLeadPortBitmap = 0x1378002E;

// The answer is 0 while the data is not usable, and a caller cannot tell that 0 from a stored one.
uint16_t lead_table_word(int32_t table, uint32_t element) {
  return dos_data_status() == kDosUsable ? dos_data_table_word(table, element) : 0;
}
uint8_t lead_table_byte(int32_t table, uint32_t offset) {
  return dos_data_status() == kDosUsable ? dos_data_table_byte(table, offset) : 0;
}

// Observer, readers, sheets and the PC-98 slot and series stay; with pc98_loaded at 0 the palette
// shift and the PC-98 frames no longer use them. The court is zeroed, so its style becomes 0 and
// not -1; lead_arm sets the -1 that means none.
void lead_clear(DosLeaderState& s) {
  s.phase = kDosLeaderIdle;
  s.busy = 0;
  s.saved19 = s.saved100 = 0;
  s.last_frame = -1;
  s.window = 0;
  s.port_bitmap = 0;
  s.court = DosLeaderCourt{};
  s.pc98_loaded = 0;
}

void lead_arm(DosEngine* e, const CallEvent* ev) {
  DosLeaderState& s = e->leader;
  // A failing read only ever clears ok, so one test after several reads covers them all.
  int32_t ok = 1;
  const int16_t nation = static_cast<int16_t>(dos_leader_word(e, ev->args, 0, &ok));
  if (!ok || nation < 0 || nation > 7) return;
  // The entries are words: nation 3 is read at byte 6.
  const uint16_t tribe = dos_leader_word(e, gg::g_playerQorId.base(), 2u * static_cast<uint32_t>(nation), &ok);
  const uint16_t rank = dos_leader_word(e, gg::g_qorRank.base(), 2u * static_cast<uint32_t>(nation), &ok);
  if (!ok) return;
  s.phase = kDosLeaderArmed;
  s.busy = 1;
  s.last_frame = -1;
  s.court.nation = nation;
  s.court.tribe = static_cast<int16_t>(tribe);
  s.court.rank = static_cast<int16_t>(rank);
  // No style yet; dos_leader_call sets it from the picture number, and lead_show gives up if that
  // never came.
  s.court.style = -1;
  // The tribe is compared unsigned, so a stored -1 counts as 65535 and gets no picture instead of
  // a read past the 16 entries.
  s.court.picture = tribe <= 15 ? static_cast<int16_t>(s.readers.table_byte(kLeadPortraitTable, tribe)) : -1;
}

void lead_show(DosEngine* e, uint64_t time) {
  DosLeaderState& s = e->leader;
  // Idle and not busy come first, so each early return below leaves the game's own screen
  // unclaimed; the showing phase is set only once the court is composed.
  s.phase = kDosLeaderIdle;
  s.busy = 0;
  if (s.court.style < 0 || s.court.picture < 0) return;
  if (!dos_leader_compose(e, dos_front_screen(e), &s.court)) return;
  dos_mark_screen_dirty(e);
  s.phase = kDosLeaderShowing;
  // Both flags are read before either is set; read afterwards they would be 1, and the end could
  // not give back the earlier values.
  s.saved19 = static_cast<uint8_t>(dos_replica_active(e, kLeadScreenDialog));
  s.saved100 = static_cast<uint8_t>(dos_replica_active(e, kLeadScreenAudience));
  dos_set_replica_active(e, kLeadScreenDialog, 1);
  dos_set_replica_active(e, kLeadScreenAudience, 1);
  if (s.observer != nullptr) {
    // The report lives on the stack, so an observer that needs it later has to copy it.
    const DosStepReport report{"leader", "O6:1D2B", 1, 0, time, s.court.nation};
    s.observer(s.observer_data, &report);
  }
}

}  // namespace

uint16_t dos_leader_word(const DosEngine* e, uint32_t address, uint32_t delta, int32_t* ok) {
  // Only the offset takes the delta: 0x1378FFFF with delta 2 gives 0x13780001, where a plain sum
  // would carry into segment 0x1379.
  const uint32_t at = (address & 0xFFFF0000u) | ((address + delta) & 0xFFFFu);
  uint8_t b[2]{};
  if (e->leader.readers.read == nullptr || e->leader.readers.read(at, b, 2) != 2) {
    *ok = 0;
    return 0;
  }
  // Low byte first: the bytes 0x34, 0x12 make 0x1234.
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void dos_leader_reset(DosEngine* e) {
  DosLeaderState& s = e->leader;
  // Readers set before the first reset are kept, and later resets leave them alone.
  if (s.readers.read == nullptr)
    s.readers = DosLeaderReaders{dos_leader_default_read, dos_leader_default_picture, lead_table_word, lead_table_byte};
  lead_clear(s);
  s.pc98_slot = s.pc98_series = 0;
  s.court_sheet = s.leader_sheet = s.face_sheet = DosSpriteSheet{};
  uint32_t size = 0;
  const uint8_t* codes = dos_data_status() == kDosUsable ? dos_data_table(kLeadFontTable, &size) : nullptr;
  // The codes are indexed by tribe, 0 to 15, so a table shorter than 16 bytes is passed on as
  // none.
  dos_corewatch_set_leader_codes(e, codes != nullptr && size >= 16 ? codes : nullptr);
  dos_add_element_hook(e, 500, 513, dos_element_hook_leader_faces);
  dos_add_element_hook(e, 400, 406, dos_element_hook_leader_govts);
}

void dos_leader_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->leader.observer = observer;
  e->leader.observer_data = data;
}

void dos_leader_message(DosEngine* e, const WindowEvent* ev) {
  DosLeaderState& s = e->leader;
  // A cleared state holds window 0, so an event with handle 0 would otherwise match it.
  if (ev->handle == 0) return;
  if (ev->kind == kWinEvDialogCreated && ev->create.template_id == kLeadTemplate) {
    // The running audience ends before its window is replaced, because the end clears the whole
    // state; the new handle must be stored after it.
    if (s.phase == kDosLeaderShowing) dos_leader_end(e, ev->virtual_us);
    s.window = ev->handle;
    s.port_bitmap = 0;
  } else if (ev->kind == kWinEvDestroyed && ev->handle == s.window) {
    dos_leader_end(e, ev->virtual_us);
  } else if (ev->kind == kWinEvShown && ev->handle == s.window && s.phase == kDosLeaderArmed) {
    lead_show(e, ev->virtual_us);
  }
}

void dos_leader_call(DosEngine* e, const CallEvent* ev) {
  DosLeaderState& s = e->leader;
  if (ev->phase == 1) {
    // The return address picks out one calling place; the same routine called from elsewhere does
    // not arm the module.
    if (ev->hook == kHookLoadLeaderScreen && ev->return_address == kLeadLoadSite) {
      lead_arm(e, ev);
    } else if (ev->hook == kHookGR_PicRead && ev->return_address == kLeadPicSite && s.phase == kDosLeaderArmed) {
      int32_t ok = 1;
      const uint16_t number = dos_leader_word(e, ev->args, 0, &ok);
      // Picture 403 gives style 3. A number outside 400 to 406 or a failed read leaves the style
      // as it was.
      if (ok && number >= 400 && number <= 406) s.court.style = static_cast<int16_t>(number - 400);
    } else if (ev->hook == kHookMenuZ && s.phase == kDosLeaderArmed) {
      // The arming is dropped but the window is kept, so its destruction still clears the rest.
      s.phase = kDosLeaderIdle;
      s.busy = 0;
    } else if (ev->hook == kHookCopyPortToWindow && s.phase == kDosLeaderShowing) {
      dos_leader_animate(e, ev);
    }
  } else if (ev->phase == 2 && ev->hook == kHookGR_PicRead && ev->return_address == kLeadPicSite &&
             s.phase == kDosLeaderArmed) {
    int32_t ok = 1;
    const uint16_t bitmap = dos_leader_word(e, kLeadPortBitmap, 0, &ok);
    // A failed read stores 0, which the provider never claims.
    s.port_bitmap = ok ? bitmap : 0;
  }
}

int32_t dos_leader_busy(DosEngine* e) {
  // Raised from arming until the show event, not during the audience itself.
  return e->leader.busy;
}

namespace {

// How the audience ends with the DOS court (0) and the PC-98 court's pictures loaded (1): the return
// fade it asks for and the routine its step report names.
struct LeaderEnd {
  int32_t fade;
  const char* routine;
};
constexpr LeaderEnd kLeaderEnds[2] = {{1, "O6:16B9"}, {0, "OVL08 1000:18CE"}};

}  // namespace

void dos_leader_end(DosEngine* e, uint64_t time) {
  DosLeaderState& s = e->leader;
  // Only a showing audience has flags to give back; in the other phases the call just clears the
  // state.
  if (s.phase == kDosLeaderShowing) {
    dos_set_replica_active(e, kLeadScreenDialog, s.saved19);
    dos_set_replica_active(e, kLeadScreenAudience, s.saved100);
    // Has to be chosen before lead_clear, which zeroes pc98_loaded.
    const LeaderEnd& end = kLeaderEnds[s.pc98_loaded != 0 ? 1 : 0];
    dos_request_return_fade(e, end.fade);
    if (s.observer != nullptr) {
      const DosStepReport report{"leader_end", end.routine, 1, 0, time, end.fade};
      s.observer(s.observer_data, &report);
    }
  }
  lead_clear(s);
}

// ---- the queries

int32_t dos_leader_showing(const DosEngine* e) { return e->leader.phase == kDosLeaderShowing ? 1 : 0; }
uint16_t dos_leader_window(const DosEngine* e) { return e->leader.window; }
uint16_t dos_leader_replica_window(const DosEngine* e) {
  // The handle is known from the dialog's creation on, but it is answered only once the court is
  // on the screen.
  return e->leader.phase == kDosLeaderShowing ? e->leader.window : 0;
}

int32_t dos_leader_slot_pos(const DosEngine* e, uint16_t window, int16_t* x, int16_t* y) {
  // On 0 the outputs are left untouched.
  if (window == 0 || window != e->leader.window) return 0;
  *x = 36;
  *y = 139;
  return 1;
}

int32_t dos_leader_current(const DosEngine* e, int32_t* kind) {
  // Works from the game's own words and not from the phase, so it can answer with no audience
  // running.
  int32_t ok = 1;
  const int16_t mood = static_cast<int16_t>(dos_leader_word(e, gg::g_leaderMood.base(), 0, &ok));
  const uint16_t nation = dos_leader_word(e, gg::g_leaderQor.base(), 0, &ok);
  if (!ok || mood == -1 || nation > 7) return 0;
  const uint16_t tribe = dos_leader_word(e, gg::g_playerQorId.base(), 2u * nation, &ok);
  if (!ok || tribe > 15) return 0;
  if (kind != nullptr) *kind = dos_leader_kind_code(e->leader.readers.table_byte(kLeadFontTable, tribe));
  return 1;
}

// ---- the claims

int32_t dos_leader_provider(DosEngine* e, uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height,
                            uint32_t variant, DosBitmapClaim* out) {
  DosLeaderState& s = e->leader;
  if (variant != 0 || id == 0 || s.window == 0 || s.phase == kDosLeaderIdle) return 0;
  if (kind == kDosBitmapKindWindow) {
    if (id != s.window) return 0;
    out->units = 1;
    out->width = dos_size_to_dos(host_width);
    out->height = dos_size_to_dos(host_height);
  } else if (kind == kDosBitmapKindBitmap) {
    bool mine = id == s.port_bitmap;
    // The game may have put another bitmap in the port since the last read, so a mismatch reads
    // the word again and adopts the new handle. With none recorded yet, nothing is looked up.
    if (!mine && s.port_bitmap != 0) {
      int32_t ok = 1;
      const uint16_t now = dos_leader_word(e, kLeadPortBitmap, 0, &ok);
      mine = ok && now == id;
      if (mine) s.port_bitmap = id;
    }
    if (!mine || id == 0) return 0;
    out->units = 2;
    out->width = host_width > 1 ? host_width : 1;
    out->height = host_height > 1 ? host_height : 1;
  } else {
    return 0;
  }
  out->surface_scale = 0;
  return 1;
}

void* dos_leader_provider_data(DosEngine* e) { return &e->leader.token; }

int32_t dos_is_leader_bitmap(const DosEngine* e, const DosBitmapEntry* entry) {
  return entry != nullptr && entry->provider_data == &e->leader.token ? 1 : 0;
}

void dos_leader_count_absorbed(DosEngine*) {}

int32_t dos_leader_palette_shift(const DosEngine* e) {
  const DosLeaderState& s = e->leader;
  if (s.phase != kDosLeaderShowing || !s.pc98_loaded) return 0;
  // The series runs from 0 to 7, so the shift is 5 to 12; series 3 gives 8.
  return dos_double_front(e) ? s.pc98_series + 5 : 0;
}

// ---- the derived values

int32_t dos_leader_attendants(int32_t rank) {
  if (rank < 0) return 0;
  // Rank 0 has none, ranks 1 and 2 have one, rank 3 two, and from rank 7 on it stays at four.
  const int32_t n = (rank + 1) / 2;
  return n > 4 ? 4 : n;
}

// Four slots in a row take four different variants: nation 3 gives 3, 0, 1, 2.
int32_t dos_leader_variant(int32_t nation, int32_t slot) { return (nation + slot) & 3; }

int32_t dos_leader_style_row(int32_t style) {
  // Each row is used once, but not in style order: style 3 takes row 6 and style 4 row 3.
  static constexpr int8_t kRows[7] = {0, 1, 2, 6, 3, 4, 5};
  return style >= 0 && style <= 6 ? kRows[style] : -1;
}
