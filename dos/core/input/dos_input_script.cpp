// The expected-input script: a plan's later parts wait here until the game's screens show what each
// needs, so that a Return meant for a menu entry reaches the game only once that entry is selected.
// It gives up when its condition can no longer come true, after ten seconds without progress, and
// whenever the player acts.
#include "dos/core/input/dos_input_script.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr uint32_t kProbeStampValid = 0x80000000u;
constexpr uint32_t kProbeWithoutSource = 0x80000007u;

bool step_code_scriptable(uint8_t code) {
  return code == 2 || code == 3 || code == 4 || code == 5 || code == 16 || code == 17;
}

void report(const DosEngine* engine, uint32_t kind, uint32_t reason, const DosPlanPart* part, uint8_t position,
            uint8_t count, uint64_t time, const InputEvent* events = nullptr, uint32_t event_count = 0) {
  const DosScript& s = engine->script;
  if (s.reporter == nullptr) return;
  DosScriptReport r{};
  r.kind = kind;
  r.script_id = s.script_id;
  r.position = position;
  r.count = count;
  r.wait = part != nullptr ? part->wait : 0;
  r.argument = part != nullptr ? part->wait_argument : 0;
  r.reason = reason;
  r.start_serial = s.start_serial;
  r.time = time;
  r.event_count = event_count;
  r.events = events;
  s.reporter(s.reporter_context, &r);
}

// Clears the script but not its counters and routines.
void clear(DosScript* s) {
  const DosScriptStats stats = s->stats;
  const DosScriptReporter reporter = s->reporter;
  void* const context = s->reporter_context;
  const DosScriptProbeSource source = s->probe_source;
  *s = DosScript{};
  s->stats = stats;
  s->reporter = reporter;
  s->reporter_context = context;
  s->probe_source = source;
}

// 0 when the parts are acceptable, else the refusal reason.
int32_t refusal(const DosPlanPart* parts, int32_t count, const DosScriptProbe& probe) {
  if (parts == nullptr || count < 1 || count > kDosPlanPartsMax) return 1;
  for (int32_t i = 0; i < count; ++i) {
    const DosPlanPart& p = parts[i];
    if (p.step_count < 1 || p.step_count > kDosPlanPartSteps) return 2;
    if (p.wait > 8 || (probe.mask >> p.wait & 1) == 0) return 3;
    for (int32_t k = 0; k < p.step_count; ++k)
      if (!step_code_scriptable(p.steps[k].code)) return 4;
  }
  return 0;
}

// The part waits for what can no longer come: the title menu or setup it waits for has gone.
bool situation_gone(const DosPlanPart& p, const DosScriptProbe& probe) {
  if ((probe.mask >> p.wait & 1) == 0) return false;
  switch (p.wait) {
    case 1:
      return (p.wait_argument == 1 && probe.title_state >= 3) ||
             (p.wait_argument == 2 && probe.title_state != 7 && probe.title_state != 8);
    case 2: return probe.menu_shown == 0;
    case 7:
    case 8: return probe.list_up == 0;
    default: return false;
  }
}

}  // namespace

void dos_script_probe(const DosEngine* engine, DosScriptProbe* p) {
  *p = DosScriptProbe{};
  p->menu_row = -1;
  p->value3 = -1;
  p->value5 = -1;
  p->dialog_value = -1;
  p->list_row = -1;
  if (engine->script.probe_source != nullptr) {
    engine->script.probe_source(engine, p);
  } else {
    // The title module's menu bytes as its state record keeps them: the core inside its menu
    // routine, that menu in its input loop, its kind, its row, and the new-game question it asks.
    const DosTitleState* t = dos_title_state(engine);
    p->mask = kProbeWithoutSource;
    p->title_state = t->state;
    p->menu_shown = t->in_menu;
    p->menu_live = t->menu_polling;
    p->menu_kind = t->menu_kind;
    p->menu_row = t->menu_row;
    p->menu_stage = t->setup_kind;
    p->stamp = t->key_polls;
    dos_rdlg_script_probe(engine, p);
  }
  p->mask |= 1;
}

int32_t dos_script_item_matches(const DosPlanPart* part, const DosScriptProbe* p) {
  if (part->wait > 8 || (p->mask >> part->wait & 1) == 0) return 0;
  const int32_t v = part->wait_argument;
  const bool menu = p->menu_shown != 0 && p->menu_live != 0 && p->menu_row >= 0;
  switch (part->wait) {
    case 0: return 1;
    case 1: return menu && p->menu_kind == v && (v != 2 || p->menu_stage == part->wait_argument2);
    case 2: return menu && p->menu_row == v;
    case 3: return p->value3 >= 0 && p->value3 == v;
    case 4: return p->flag4 != 0;
    case 5: return p->value5 >= 0 && p->value5 == v;
    case 6: return p->dialog_value >= 0 && p->dialog_value == v;
    case 7: return p->list_up != 0 && p->list_row >= 0 && p->list_row == v;
    case 8: return p->list_up != 0 && p->list_unchanged != 0;
    default: return 0;
  }
}

int32_t dos_script_start(DosEngine* engine, const DosPlanPart* parts, int32_t count, int32_t script_id,
                         uint64_t time) {
  DosScript* s = &engine->script;
  if (s->running) dos_script_end(engine, 1, time);
  DosScriptProbe probe;
  dos_script_probe(engine, &probe);
  s->script_id = static_cast<uint16_t>(script_id);
  if (const int32_t reason = refusal(parts, count, probe); reason != 0) {
    const uint8_t reported = static_cast<uint8_t>(count < 0 ? 0 : std::min(count, 255));
    const DosPlanPart* first = parts != nullptr && count > 0 ? parts : nullptr;
    ++s->stats.refused;
    report(engine, kDosScriptRefused, static_cast<uint32_t>(reason), first, 0, reported, time);
    clear(s);
    return 0;
  }
  clear(s);
  std::copy(parts, parts + count, s->parts);
  s->running = 1;
  s->position = 0;
  s->skip = 1;
  s->count = static_cast<uint8_t>(count);
  s->start_serial = dos_input_serial(engine);
  ++s->stats.started;
  s->last_stamp = probe.stamp;
  s->last_time = time;
  s->script_id = static_cast<uint16_t>(script_id);
  report(engine, kDosScriptStarted, 0, &s->parts[0], 0, s->count, time);
  return 1;
}

void dos_script_end(DosEngine* engine, int32_t reason, uint64_t time) {
  DosScript* s = &engine->script;
  if (!s->running) return;
  if (reason >= 1 && reason <= 4) ++s->stats.ended[reason];
  if (reason != 1) dos_data_count(kDosProblemPendCancel);
  const DosPlanPart* part = s->position < s->count ? &s->parts[s->position] : nullptr;
  report(engine, kDosScriptEnded, static_cast<uint32_t>(reason), part, s->position, s->count, time);
  clear(s);
  dos_title_box(engine, time);
}

int32_t dos_script_poll(DosEngine* engine, InputEvent* out, int32_t room, uint64_t time) {
  DosScript* s = &engine->script;
  if (!s->running) return 0;
  if (s->skip) {
    s->skip = 0;
    return 0;
  }
  const DosPlanPart& part = s->parts[s->position];
  DosScriptProbe probe;
  dos_script_probe(engine, &probe);
  if (situation_gone(part, probe)) {
    dos_script_end(engine, 3, time);
    return 0;
  }
  if (time > s->last_time && time - s->last_time > kDosScriptTimeout_us) {
    dos_script_end(engine, 2, time);
    return 0;
  }
  if (!dos_script_item_matches(&part, &probe)) return 0;
  // A row the game shows is taken only once it has polled for keys four times since the last part.
  if (part.wait == 2 && (probe.mask & kProbeStampValid) != 0 && probe.stamp - s->last_stamp < 4) return 0;
  InputEvent buffer[kDosPlanBuffer];
  const int32_t n = dos_plan_part_events(engine, &part, buffer, kDosPlanBuffer);
  if (n < 0) {
    dos_script_end(engine, 3, time);
    return 0;
  }
  if (n > kDosPlanPartEventsMax) {
    dos_script_end(engine, 4, time);
    return 0;
  }
  if (dos_input_events_blocked(engine, buffer, n) || n > room) return 0;
  std::copy(buffer, buffer + n, out);
  ++s->stats.parts_emitted;
  s->stats.events_emitted += static_cast<uint32_t>(n);
  report(engine, kDosScriptEmitted, 0, &part, s->position, s->count, time, out, static_cast<uint32_t>(n));
  ++s->position;
  s->last_stamp = probe.stamp;
  s->last_time = time;
  if (s->position >= s->count) {
    ++s->stats.completed;
    report(engine, kDosScriptCompleted, 0, nullptr, s->position, s->count, time);
    clear(s);
  }
  return n;
}

int32_t dos_input_pending(DosEngine* engine, InputEvent* out, int32_t room, uint64_t time) {
  if (out == nullptr || room < 1) return 0;
  const int32_t c1 = dos_script_poll(engine, out, room, time);
  const int32_t c2 = std::max(dos_title_input(engine, out + c1, room - c1, time), 0);
  const int32_t c3 = std::max(dos_preskin_input_pending(engine, out + c1 + c2, room - c1 - c2), 0);
  return c1 + c2 + c3;
}

void dos_script_reset(DosEngine* engine) {
  DosScript* s = &engine->script;
  clear(s);
  s->stats = DosScriptStats{};
}

void dos_script_set_reporter(DosEngine* engine, DosScriptReporter reporter, void* context) {
  engine->script.reporter = reporter;
  engine->script.reporter_context = context;
}

void dos_script_set_probe_source(DosEngine* engine, DosScriptProbeSource source) {
  engine->script.probe_source = source;
}

void dos_script_stats(const DosEngine* engine, DosScriptStats* out) { *out = engine->script.stats; }
