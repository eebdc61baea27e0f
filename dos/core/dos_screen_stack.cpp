// The screen stack of one instance: pushes on the opening calls the definitions name, pops on
// their closing calls, the exits of their opening calls and the destruction of their windows, and
// the binding of a waiting entry to the dialog it waits for.
#include "dos/core/dos_screen_stack.h"

#include <array>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_events.h"
#include "present/game_screens.h"
#include "present/probe.h"

const DosScreenDef kDosScreenDefTable[kDosScreenDefs] = {
#define DOS_SCREEN(id, kind, cls, screen, open_ra, close_ra, tpl)                                   \
  {id,  kind, game_screen_opening_hook(screen), open_ra, game_screen_closing_hook(screen), close_ra, \
   game_screen_closing_phase(screen), tpl, cls},
#define DOS_SCREEN_FOLLOWED(screen, where)
#define DOS_SCREEN_NOT_SHOWN(screen)
#include "dos/core/dos_screen_defs.def"
#undef DOS_SCREEN
#undef DOS_SCREEN_FOLLOWED
#undef DOS_SCREEN_NOT_SHOWN
};

namespace {

struct DefCounts {
  int32_t rows = 0, ordered = 0, opened = 0, unopened = 0, empty = 0;
};

constexpr DefCounts count_defs() {
  DefCounts c;
  int32_t expected = 1;
#define DOS_SCREEN(id, kind, cls, screen, open_ra, close_ra, tpl) \
  ++c.rows;                                                      \
  c.ordered += (id) == expected++ ? 1 : 0;                       \
  if ((kind) == 0) {                                             \
    ++c.empty;                                                   \
  } else if (game_screen_opening_hook(screen) != kDosNoHook) {   \
    ++c.opened;                                                  \
  } else {                                                       \
    ++c.unopened;                                                \
  }
#define DOS_SCREEN_FOLLOWED(screen, where)
#define DOS_SCREEN_NOT_SHOWN(screen)
#include "dos/core/dos_screen_defs.def"
#undef DOS_SCREEN
#undef DOS_SCREEN_FOLLOWED
#undef DOS_SCREEN_NOT_SHOWN
  return c;
}

constexpr DefCounts kCounts = count_defs();
static_assert(kCounts.rows == kDosScreenDefs && kCounts.ordered == kDosScreenDefs, "one row an id, in id order");
static_assert(kCounts.opened == 79 && kCounts.unopened == 61 && kCounts.empty == 1,
              "79 rows with an opening hook, 61 without, one empty");
static_assert(kDosNoHook == kHookNone, "the game screens' no function is the table's no hook");

// Every game screen has rows of the table or is named once in the list after them, never both.
constexpr bool screen_defs_cover_every_game_screen() {
  std::array<int32_t, kGameScreenCount> rows{}, listed{};
#define DOS_SCREEN(id, kind, cls, screen, open_ra, close_ra, tpl) \
  if ((screen) < kGameScreenCount) ++rows[screen];
#define DOS_SCREEN_FOLLOWED(screen, where) ++listed[screen];
#define DOS_SCREEN_NOT_SHOWN(screen) ++listed[screen];
#include "dos/core/dos_screen_defs.def"
#undef DOS_SCREEN
#undef DOS_SCREEN_FOLLOWED
#undef DOS_SCREEN_NOT_SHOWN
  for (uint16_t i = 0; i < kGameScreenCount; ++i)
    if (listed[i] > 1 || (rows[i] > 0) == (listed[i] > 0)) return false;
  return true;
}
static_assert(screen_defs_cover_every_game_screen(), "each game screen has rows or is listed as followed or not shown");

// Which hooks open any definition: a call of another hook is never searched.
constexpr std::array<uint8_t, kProbeHookCount> opening_hooks() {
  std::array<uint8_t, kProbeHookCount> set{};
#define DOS_SCREEN(id, kind, cls, screen, open_ra, close_ra, tpl) \
  if (game_screen_opening_hook(screen) < kProbeHookCount) set[game_screen_opening_hook(screen)] = 1;
#define DOS_SCREEN_FOLLOWED(screen, where)
#define DOS_SCREEN_NOT_SHOWN(screen)
#include "dos/core/dos_screen_defs.def"
#undef DOS_SCREEN
#undef DOS_SCREEN_FOLLOWED
#undef DOS_SCREEN_NOT_SHOWN
  return set;
}
constexpr std::array<uint8_t, kProbeHookCount> kOpeningHooks = opening_hooks();

constexpr int32_t kEventStackFull = 17;    // "scene_deep"
constexpr int32_t kEventDefUnusable = 18;  // "scene_config"

// A definition's call place against an event's: any call, else the call-site record when the
// probes know one, else the return address itself.
bool call_place_matches(uint32_t want_return, int16_t want_site, uint32_t return_address, int16_t site) {
  if (want_return == 0) return true;
  if (want_site == -1) return return_address == want_return;
  return site == want_site;
}

int32_t index_of(const DosScreenDef* d) { return static_cast<int32_t>(d - kDosScreenDefTable); }

void tell(DosEngine* engine, const DosScreenDef* d, int32_t pushed, uint64_t time) {
  if (engine->screens.observer) engine->screens.observer(engine, d, pushed, time);
}

bool replicated(const DosEngine* engine, const DosScreenDef* d) {
  return d && d->kind == 1 && engine->screens.replica_active[d->id - 1] != 0;
}

}  // namespace

void dos_screens_reset(DosEngine* engine) {
  DosScreenStack& st = engine->screens;
  ++st.serial;
  st.count = 0;
  st.unusable_count = 0;
  st.last_time = 0;
  std::memset(st.entries, 0, sizeof st.entries);
  std::memset(st.replica_active, 0, sizeof st.replica_active);
  for (int32_t i = 0; i < kDosScreenDefs; ++i) {
    const DosScreenDef& d = kDosScreenDefTable[i];
    st.opening_site[i] = -1;
    st.closing_site[i] = -1;
    bool usable = true;
    if (d.opening_hook != kDosNoHook) {
      const uint16_t flags = engine->probes.hook_flags(d.opening_hook);
      if ((flags & 1) == 0 || (d.closing_hook == kDosNoHook && (flags & 2) == 0)) usable = false;
      if (d.opening_return != 0) {
        st.opening_site[i] = engine->probes.find_callsite(d.opening_hook, d.opening_return);
        if (st.opening_site[i] == -1) usable = false;
      }
      if (d.closing_hook != kDosNoHook) {
        if ((engine->probes.hook_flags(d.closing_hook) & d.closing_phase) == 0) usable = false;
        if (d.closing_return != 0) {
          st.closing_site[i] = engine->probes.find_callsite(d.closing_hook, d.closing_return);
          if (st.closing_site[i] == -1) usable = false;
        }
      }
    }
    st.usable[i] = usable ? 1 : 0;
    if (!usable) {
      ++st.unusable_count;
      dos_data_count(kEventDefUnusable);
    }
  }
}

int32_t dos_screen_def_find(const DosEngine* engine, uint16_t hook, uint32_t return_address, int16_t site,
                            int32_t template_id) {
  if (hook >= kProbeHookCount || !kOpeningHooks[hook]) return -1;
  const DosScreenStack& st = engine->screens;
  int32_t best = -1;
  for (int32_t i = 0; i < kDosScreenDefs; ++i) {
    const DosScreenDef& d = kDosScreenDefTable[i];
    if (!st.usable[i] || d.opening_hook != hook) continue;
    if (template_id >= 0 && d.template_id != template_id) continue;
    if (!call_place_matches(d.opening_return, st.opening_site[i], return_address, site)) continue;
    // A row naming its call place beats one taking any call, whatever their order.
    if (best < 0 || (d.opening_return != 0 && kDosScreenDefTable[best].opening_return == 0)) best = i;
  }
  return best;
}

void dos_screen_stack_pop_to(DosEngine* engine, int32_t n) {
  DosScreenStack& st = engine->screens;
  if (n < 0) n = 0;
  while (st.count > n) {
    ++st.serial;
    --st.count;
    const DosScreenDef* d = st.entries[st.count].definition;
    st.entries[st.count] = DosScreenEntry{};
    tell(engine, d, 0, st.last_time);
  }
}

void dos_screens_call(DosEngine* engine, const CallEvent* e) {
  DosScreenStack& st = engine->screens;
  st.last_time = e->virtual_us;
  bool exit_pop_done = false;
  for (int32_t i = st.count - 1; i >= 0; --i) {
    const DosScreenEntry& entry = st.entries[i];
    const DosScreenDef* d = entry.definition;
    bool pop = false;
    if (d->closing_hook == kDosNoHook) {
      pop = !exit_pop_done && e->phase == 2 && e->hook == entry.hook && e->return_address == entry.return_address &&
            (d->template_id == 0 || entry.waiting);
      if (pop) exit_pop_done = true;
    } else {
      pop = e->hook == d->closing_hook && e->phase == d->closing_phase &&
            call_place_matches(d->closing_return, st.closing_site[index_of(d)], e->return_address, e->site);
    }
    if (pop) dos_screen_stack_pop_to(engine, i);
  }
  if (e->phase != 1) return;
  const int32_t found = dos_screen_def_find(engine, e->hook, e->return_address, e->site, -1);
  if (found < 0) return;
  if (st.count >= kDosScreenStackDepth) {
    dos_data_count(kEventStackFull);
    return;
  }
  const DosScreenDef* d = &kDosScreenDefTable[found];
  st.entries[st.count++] =
      DosScreenEntry{d, 0, static_cast<uint8_t>(d->template_id != 0 ? 1 : 0), e->hook, e->return_address, e->site};
  ++st.serial;
  tell(engine, d, 1, e->virtual_us);
}

void dos_screens_message(DosEngine* engine, const WindowEvent* e) {
  DosScreenStack& st = engine->screens;
  st.last_time = e->virtual_us;
  if (e->kind == kWinEvDialogCreated) {
    const uint16_t tpl = e->create.template_id;
    int32_t topmost_waiting = -1;
    for (int32_t i = st.count - 1; i >= 0; --i) {
      DosScreenEntry& entry = st.entries[i];
      if (!entry.waiting) continue;
      if (topmost_waiting < 0) topmost_waiting = i;
      if (entry.definition->template_id == tpl) {
        entry.window = e->handle;
        entry.waiting = 0;
        ++st.serial;
        return;
      }
      if (tpl != 0) {
        const int32_t other = dos_screen_def_find(engine, entry.hook, entry.return_address, entry.site, tpl);
        if (other >= 0) {
          const DosScreenDef* old = entry.definition;
          entry.definition = &kDosScreenDefTable[other];
          entry.waiting = 0;
          entry.window = e->handle;
          ++st.serial;
          tell(engine, old, 0, e->virtual_us);
          ++st.serial;
          tell(engine, entry.definition, 1, e->virtual_us);
          return;
        }
      }
    }
    if (topmost_waiting >= 0) dos_screen_stack_pop_to(engine, topmost_waiting);
  } else if (e->kind == kWinEvDestroyed) {
    if (e->handle == 0) return;
    for (int32_t i = 0; i < st.count; ++i) {
      if (st.entries[i].window == e->handle) {
        dos_screen_stack_pop_to(engine, i);
        return;
      }
    }
  }
}

int32_t dos_screen_stack_count(const DosEngine* engine) { return engine->screens.count; }

const DosScreenDef* dos_screen_stack_at(const DosEngine* engine, int32_t n) {
  return n >= 0 && n < engine->screens.count ? engine->screens.entries[n].definition : nullptr;
}

uint16_t dos_screen_stack_id(const DosEngine* engine, int32_t n) {
  return n >= 0 && n < engine->screens.count ? engine->screens.entries[n].window : 0;
}

const DosScreenDef* dos_screen_stack_top(const DosEngine* engine) {
  return dos_screen_stack_at(engine, engine->screens.count - 1);
}

const DosScreenDef* dos_screen_stack_top_screen(const DosEngine* engine) {
  for (int32_t i = engine->screens.count - 1; i >= 0; --i) {
    if (engine->screens.entries[i].definition->kind != 2) return engine->screens.entries[i].definition;
  }
  return nullptr;
}

int32_t dos_top_replica_active(const DosEngine* engine) {
  return replicated(engine, dos_screen_stack_top_screen(engine)) ? 1 : 0;
}

int32_t dos_replica_active(const DosEngine* engine, int32_t id) {
  return id >= 1 && id <= kDosScreenDefs ? engine->screens.replica_active[id - 1] : 0;
}

void dos_set_replica_active(DosEngine* engine, int32_t id, int32_t flag) {
  if (id < 1 || id > kDosScreenDefs) return;
  engine->screens.replica_active[id - 1] = flag != 0 ? 1 : 0;
  ++engine->screens.serial;
}

void dos_screens_set_observer(DosEngine* engine, DosScreenObserver observer) { engine->screens.observer = observer; }

uint32_t dos_screens_serial(const DosEngine* engine) { return engine->screens.serial; }

uint16_t dos_diag_screen_id(const DosEngine* engine) {
  const DosScreenStack& st = engine->screens;
  if (st.count == 0) return 0;
  if (dos_report_showing(engine)) {
    for (int32_t i = st.count - 1; i >= 0; --i) {
      const uint16_t id = st.entries[i].definition->id;
      if (id != 25 && id != 98) return id;
    }
  }
  const uint16_t top = st.entries[st.count - 1].definition->id;
  if (top == 25 && st.count >= 2) return st.entries[st.count - 2].definition->id;
  return top;
}
