// The bitmap cache's probe-triggered overlays: providers' rules for watched game functions, and
// the overlays that live while such a function runs, binding to the window or bitmap it draws
// into, recording its drawing and handing the summary to the provider when the function returns.
// Callbacks may set rules, drop overlays or reset the cache: the loops check that what they are
// about to touch is still the overlay or rule they started with.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_api.h"
#include "present/core_read.h"

namespace {

// Keeps a stack of overlays, one for each rule that matches a running game function. On entry
// dos_overlays_call logs the call and begins its overlays under one shared serial; on exit it
// finds the logged call again and end_calls pops that serial and all newer ones. In between,
// dos_overlays_bind_pending gives a waiting overlay its target and dos_overlays_record gathers the
// drawing and reports which variants are claimed. Callbacks can change this state in the middle of
// a loop, so rules_generation reveals a changed rule table, and rule plus serial identify an
// overlay.
constexpr int32_t kNoteMacroConfig = 13;
constexpr int32_t kNoteMacroFull = 14;
constexpr int32_t kNoteBracketDeep = 15;
constexpr int32_t kNoteExitOrphan = 16;
constexpr int32_t kNoteDetached = 23;
constexpr int32_t kProbeCodes = 235;
// One bit for each 16-bit code: 1024 words.
constexpr int32_t kIndexWords = 65536 / 64;

DosBitmapCache* cache(DosEngine* e) { return &e->bitmaps; }

// 1 with the call-site index when the rule may stand in the table.
int32_t rule_valid(DosEngine* e, const DosProbeRule& r, int16_t* site_index) {
  *site_index = -1;
  // A rule has to follow drawing or mark a call. A following rule must name at least one variant,
  // as those are what it claims, and deferring needs following, because only follow overlays are
  // searched for a blit's source.
  if (!(r.flags & (kDosRuleFollow | kDosRuleMark))) return 0;
  if ((r.flags & kDosRuleFollow) && !(r.variants & 3)) return 0;
  if ((r.flags & kDosRuleDefer) && !(r.flags & kDosRuleFollow)) return 0;
  // The range test comes first, so hook_flags is asked only about codes below the limit.
  if (r.code >= kProbeCodes || !(e->probes.hook_flags(r.code) & 2)) return 0;
  // Call site 0 stands for every caller and leaves the index at -1.
  if (r.call_site != 0) {
    const int16_t site = e->probes.find_callsite(r.code, r.call_site);
    if (site < 0) return 0;
    *site_index = site;
  }
  return 1;
}

// Must run after every change to the rule table. The bitmap is allocated once and then reused;
// code 200, for example, sets bit 8 of word 3. Raising the generation tells loops that are in the
// middle of a callback that their rule indexes may be stale.
void rebuild_index(DosBitmapCache* c) {
  if (!c->probe_index) c->probe_index = static_cast<uint64_t*>(host_calloc(kIndexWords * sizeof(uint64_t)));
  std::memset(c->probe_index, 0, kIndexWords * sizeof(uint64_t));
  for (int32_t i = 0; i < c->rule_count; ++i) {
    const uint16_t code = c->rules[i].rule.code;
    c->probe_index[code >> 6] |= uint64_t{1} << (code & 63);
  }
  ++c->rules_generation;
}

// Rejects unwatched functions without walking the rules. Before any rules are set there is no
// index, and nothing matches.
bool indexed(const DosBitmapCache* c, uint16_t code) {
  return c->probe_index && (c->probe_index[code >> 6] >> (code & 63) & 1);
}

// Compares by call-site index where the rule has one. A rule for a call site whose index is -1, as
// dos_overlays_recheck_rules can leave it, is compared by its return address instead.
bool matches(const DosRuleSlot& s, const CallEvent* ev) {
  if (s.rule.code != ev->hook) return false;
  if (s.rule.call_site == 0) return true;
  if (s.site_index >= 0) return s.site_index == ev->site;
  return s.rule.call_site == ev->return_address;
}

const DosProbeRule& rule_of(const DosBitmapCache* c, const DosProbeOverlay& o) { return c->rules[o.rule].rule; }

// The range test has to come before rule_of, which indexes the table unchecked.
bool follows(const DosBitmapCache* c, const DosProbeOverlay& o) {
  return o.rule >= 0 && o.rule < c->rule_count && (rule_of(c, o).flags & kDosRuleFollow);
}

// A follow overlay bound to the target that still has it.
bool holds(const DosBitmapCache* c, const DosProbeOverlay& o, uint8_t kind, uint16_t handle) {
  return follows(c, o) && o.call.bound && o.call.kind == kind && o.call.handle == handle && !o.call.target_lost;
}

// An overlay below n holds the target first.
bool held_below(const DosBitmapCache* c, int32_t n, uint8_t kind, uint16_t handle) {
  for (int32_t i = 0; i < n; ++i)
    if (holds(c, c->overlays[i], kind, handle) && !c->overlays[i].call.held_earlier) return true;
  return false;
}

// The target is stored twice: call is what the lookups here compare, summary is what the end
// callback receives. The summary's handle is signed, so 0x8001 reads as -32767 there.
void bind(DosProbeOverlay* o, uint8_t kind, uint16_t handle) {
  o->call.bound = 1;
  o->call.kind = kind;
  o->call.handle = handle;
  o->summary.kind = kind;
  o->summary.handle = static_cast<int16_t>(handle);
}

// Still the overlay at n that the loop started with.
bool same_overlay(const DosBitmapCache* c, int32_t n, int32_t rule, uint32_t serial) {
  // Overlays of one call share a serial and differ in their rule, so both are compared.
  return n < c->overlay_count && c->overlays[n].rule == rule && c->overlays[n].serial == serial;
}

// Pushes the overlay for one rule and runs its begin callback. A rule with a resolve callback gets
// its target now, and no overlay at all if that fails; a follow rule without one stays unbound
// until the first drawing.
void begin_overlay(DosEngine* e, int32_t rule_index, const CallEvent* ev, uint32_t serial) {
  DosBitmapCache* c = cache(e);
  // A copy, because the callbacks below may rewrite the table.
  const DosProbeRule r = c->rules[rule_index].rule;
  const uint32_t generation = c->rules_generation;
  uint8_t kind = 0;
  uint16_t handle = 0;
  uint8_t bound = 0;
  if (r.resolve) {
    if (!r.resolve(ev, &kind, &handle, r.data)) return;
    if (c->rules_generation != generation) return;
    bound = 1;
  }
  if (c->overlay_count >= kDosProbeOverlays) {
    dos_data_count(kNoteBracketDeep);
    return;
  }
  const int32_t n = c->overlay_count++;
  DosProbeOverlay* o = &c->overlays[n];
  std::memset(o, 0, sizeof *o);
  o->rule = rule_index;
  o->serial = serial;
  o->call.event = *ev;
  if (bound) bind(o, kind, handle);
  // When an older overlay already has this target, the new one is still pushed, but neither its
  // begin nor its end callback runs.
  if ((r.flags & kDosRuleFollow) && bound) o->call.held_earlier = held_below(c, n, kind, handle) ? 1 : 0;
  if (o->call.held_earlier || !r.begin) return;
  for (uint32_t v = 0; v < 2; ++v) {
    if (!(r.variants >> v & 1)) continue;
    // Without a target there is no entry to pass: begin runs once, with null and the rule's first
    // variant. It is not repeated when the overlay binds later.
    if (!bound) {
      r.begin(ev, nullptr, v, r.data);
      return;
    }
    DosBitmapEntry* entry = dos_bitmap_get(e, kind, handle, v, 1);
    // Getting an entry and running begin can both call out to providers, so the overlay is checked
    // after each of them.
    if (!same_overlay(c, n, rule_index, serial)) return;
    if (entry) r.begin(ev, entry, v, r.data);
    if (!same_overlay(c, n, rule_index, serial)) return;
  }
}

// Takes the newest overlay off the stack and carries out the blits it held back.
void pop_overlay(DosEngine* e) {
  DosBitmapCache* c = cache(e);
  const DosProbeOverlay* top = &c->overlays[c->overlay_count - 1];
  if (top->summary.deferred_count == 0) {
    --c->overlay_count;
    return;
  }
  // The blits are replayed from a copy, after the overlay has left the stack: a callback during
  // the replay may start a new overlay in the same slot.
  DosProbeOverlay* copy = static_cast<DosProbeOverlay*>(host_calloc(sizeof(DosProbeOverlay)));
  *copy = *top;
  --c->overlay_count;
  dos_overlays_replay_deferred(e, copy);
  host_free(copy);
}

void end_calls(DosEngine* e, const CallEvent* ev, uint32_t ending) {
  DosBitmapCache* c = cache(e);
  while (c->overlay_count > 0) {
    const int32_t n = c->overlay_count - 1;
    DosProbeOverlay* o = &c->overlays[n];
    // With serials 4, 5, 5, 7 and ending 5, this pops 7 and both 5s and stops at 4.
    if (o->serial < ending) return;
    const int32_t rule = o->rule;
    const uint32_t serial = o->serial;
    // Only overlays of the call that is ending get their end callback. Newer ones, whose own exit
    // was not seen, are popped without it, though their held-back blits are still replayed.
    if (serial == ending && !o->call.held_earlier && !o->call.target_lost && rule < c->rule_count &&
        rule_of(c, *o).end) {
      const DosProbeRule r = rule_of(c, *o);
      for (uint32_t v = 0; v < 2; ++v) {
        if (!(r.variants >> v & 1) || !o->call.bound) continue;
        DosBitmapEntry* entry = dos_bitmap_find(e, o->call.kind, o->call.handle, v);
        if (entry) r.end(ev, entry, v, &o->summary, r.data);
        // A callback that dropped or replaced the overlays has ended this one too.
        if (!same_overlay(c, n, rule, serial)) return;
      }
    }
    pop_overlay(e);
  }
}

}  // namespace

// Replaces all rules of one provider: the other providers' rules keep their order and the new ones
// follow them. A null or empty list just removes the old rules. Invalid rules are counted and
// skipped without failing the call.
int32_t dos_bitmaps_set_rules(DosEngine* e, const char* name, const DosProbeRule* rules, int32_t count) {
  const int32_t slot = dos_bitmaps_provider_slot(e, name, 1);
  if (slot < 0) {
    dos_data_count(kNoteMacroFull);
    return -1;
  }
  DosBitmapCache* c = cache(e);
  // Overlays refer to rules by index, and the new table renumbers them.
  dos_overlays_drop_all(e);
  const uint8_t provider = static_cast<uint8_t>(slot + 1);
  // The table is built aside, so that when the rules do not fit, -1 is returned with the old ones
  // still in force. The overlays are gone even then.
  DosRuleSlot* table = static_cast<DosRuleSlot*>(host_calloc(sizeof(DosRuleSlot) * kDosProbeRules));
  int32_t n = 0;
  for (int32_t i = 0; i < c->rule_count; ++i)
    if (c->rules[i].provider != provider) table[n++] = c->rules[i];
  for (int32_t i = 0; i < count && rules; ++i) {
    int16_t site = -1;
    if (!rule_valid(e, rules[i], &site)) {
      dos_data_count(kNoteMacroConfig);
      continue;
    }
    if (n >= kDosProbeRules) {
      dos_data_count(kNoteMacroFull);
      host_free(table);
      return -1;
    }
    table[n++] = DosRuleSlot{rules[i], provider, site};
  }
  std::memcpy(c->rules, table, sizeof(DosRuleSlot) * static_cast<size_t>(n));
  c->rule_count = n;
  host_free(table);
  rebuild_index(c);
  return 0;
}

// Looks up the call sites again. A rule that no longer passes is counted but keeps its place, so
// the rule indexes held by overlays stay right.
void dos_overlays_recheck_rules(DosEngine* e) {
  DosBitmapCache* c = cache(e);
  for (int32_t i = 0; i < c->rule_count; ++i) {
    int16_t site = -1;
    if (!rule_valid(e, c->rules[i].rule, &site)) {
      dos_data_count(kNoteMacroConfig);
      site = -1;
    }
    c->rules[i].site_index = site;
  }
  rebuild_index(c);
}

void dos_overlays_remove_provider_rules(DosEngine* e, uint8_t provider) {
  DosBitmapCache* c = cache(e);
  int32_t n = 0;
  for (int32_t i = 0; i < c->rule_count; ++i)
    if (c->rules[i].provider != provider) c->rules[n++] = c->rules[i];
  c->rule_count = n;
  rebuild_index(c);
}

// Ends no overlay properly: no end callback runs and held-back blits are lost. The logged calls
// stay, so later exits can still be matched to them.
void dos_overlays_drop_all(DosEngine* e) {
  DosBitmapCache* c = cache(e);
  if (c->overlay_count > 0) dos_data_count_add(kNoteDetached, static_cast<uint32_t>(c->overlay_count));
  c->overlay_count = 0;
}

void dos_overlays_call(DosEngine* e, const CallEvent* ev) {
  DosBitmapCache* c = cache(e);
  if (!indexed(c, ev->hook)) return;
  if (ev->phase == 1) {
    const uint32_t generation = c->rules_generation;
    uint32_t serial = 0;
    for (int32_t i = 0; i < c->rule_count; ++i) {
      if (!matches(c->rules[i], ev)) continue;
      // The first matching rule logs the call; further rules share its serial. Zero means not
      // logged yet.
      if (serial == 0) {
        serial = ++c->serial;
        // With the call log full, no overlay begins for this call.
        if (c->call_count >= kDosProbeCalls) {
          dos_data_count(kNoteBracketDeep);
          return;
        }
        c->calls[c->call_count++] = DosProbeCall{ev->hook, ev->return_address, serial};
      }
      begin_overlay(e, i, ev, serial);
      // A callback replaced the rules, so i no longer counts through the same table.
      if (c->rules_generation != generation) return;
    }
    return;
  }
  if (ev->phase != 2) return;
  bool any = false;
  // Tests the exit as the entry was tested, so that exits of callers no rule watches are not
  // counted as orphans.
  for (int32_t i = 0; i < c->rule_count && !any; ++i) any = matches(c->rules[i], ev);
  if (!any) return;
  int32_t found = -1;
  // Searches from the newest call, so in a recursion the innermost one ends first.
  for (int32_t i = c->call_count - 1; i >= 0 && found < 0; --i)
    if (c->calls[i].code == ev->hook && c->calls[i].return_address == ev->return_address) found = i;
  if (found < 0) {
    dos_data_count(kNoteExitOrphan);
    return;
  }
  // Calls above the found one never had their exit seen. With 5 calls and found = 2, two are
  // counted as forgotten, and the log shrinks to 2.
  const int32_t forgotten = c->call_count - 1 - found;
  if (forgotten > 0) dos_data_count_add(kNoteExitOrphan, static_cast<uint32_t>(forgotten));
  const uint32_t ending = c->calls[found].serial;
  c->call_count = found;
  end_calls(e, ev, ending);
}

// Gives the newest waiting follow overlay the target now being drawn into. If the target has no
// entry for variant 0, the overlay goes on waiting for a later drawing.
void dos_overlays_bind_pending(DosEngine* e, uint8_t kind, uint16_t handle) {
  DosBitmapCache* c = cache(e);
  int32_t n = -1;
  for (int32_t i = c->overlay_count - 1; i >= 0 && n < 0; --i) {
    const DosProbeOverlay& o = c->overlays[i];
    if (!o.call.bound && follows(c, o) && !rule_of(c, o).resolve) n = i;
  }
  if (n < 0) return;
  const int32_t rule = c->overlays[n].rule;
  const uint32_t serial = c->overlays[n].serial;
  if (!dos_bitmap_get(e, kind, handle, 0, 1) || !same_overlay(c, n, rule, serial)) return;
  DosProbeOverlay* o = &c->overlays[n];
  bind(o, kind, handle);
  o->call.held_earlier = held_below(c, n, kind, handle) ? 1 : 0;
  if (o->call.held_earlier) return;
  // The overlay just bound lies lower in the stack, so newer ones on the same target give way to
  // it.
  for (int32_t i = n + 1; i < c->overlay_count; ++i)
    if (holds(c, c->overlays[i], kind, handle)) c->overlays[i].call.held_earlier = 1;
}

// Adds the drawing to the summary of every overlay that holds the target, including those marked
// held_earlier, and returns the union of their variants as bits 0 and 1.
uint32_t dos_overlays_record(DosEngine* e, uint8_t kind, uint16_t handle, const DrawRecord* record) {
  DosBitmapCache* c = cache(e);
  uint32_t claimed = 0;
  const bool text = record->kind == kDrawTextOut || record->kind == kDrawText;
  const Rect rect = dos_draw_record_rect(record);
  for (int32_t i = 0; i < c->overlay_count; ++i) {
    DosProbeOverlay* o = &c->overlays[i];
    if (!holds(c, *o, kind, handle)) continue;
    DosOverlaySummary* s = &o->summary;
    ++s->count;
    host_rect_union(&s->drawn, rect);
    if (text) {
      if (record->count != 0 && s->text_length < kDosOverlayText) {
        // At most the call's own text: the bytes past it are not part of it.
        const uint32_t room = static_cast<uint32_t>(kDosOverlayText - s->text_length);
        // With 10 bytes left and a text of 25, 10 are requested; the length then grows by what the
        // read returns.
        const uint32_t want = std::min<uint32_t>(record->count, room);
        s->text_length = static_cast<uint16_t>(s->text_length + core_read_block(record->string,
                                                                                 s->text + s->text_length, want));
      }
      s->text_flag = 1;
      s->text_colour = record->text_colour;
    }
    claimed |= rule_of(c, *o).variants & 3u;
  }
  return claimed;
}

// Marks the overlays instead of removing them, so the stack keeps its order until the function
// exits. From then on they claim nothing, get no end callback and drop their held-back blits. Each
// is counted once, as marked ones are skipped.
void dos_overlays_target_lost(DosEngine* e, uint8_t kind, uint16_t handle) {
  DosBitmapCache* c = cache(e);
  for (int32_t i = 0; i < c->overlay_count; ++i) {
    DosOverlayCall* call = &c->overlays[i].call;
    if (!call->bound || call->kind != kind || call->handle != handle || call->target_lost) continue;
    call->target_lost = 1;
    dos_data_count(kNoteDetached);
  }
}

// The newest overlay for the code wins, bound or not. The pointer leads into the stack itself, so
// its contents hold only until that slot is popped or reused.
const DosOverlayCall* dos_bitmaps_overlay_data(DosEngine* e, uint16_t code) {
  DosBitmapCache* c = cache(e);
  for (int32_t i = c->overlay_count - 1; i >= 0; --i)
    if (c->overlays[i].rule < c->rule_count && rule_of(c, c->overlays[i]).code == code) return &c->overlays[i].call;
  return nullptr;
}

// The same claim that dos_overlays_record returns, without recording anything.
uint32_t dos_bitmaps_overlay_bits(DosEngine* e, uint8_t kind, uint16_t handle) {
  DosBitmapCache* c = cache(e);
  uint32_t bits = 0;
  for (int32_t i = 0; i < c->overlay_count; ++i)
    if (holds(c, c->overlays[i], kind, handle)) bits |= rule_of(c, c->overlays[i]).variants & 3u;
  return bits;
}

int32_t dos_bitmaps_overlay_count(DosEngine* e, int32_t) { return cache(e)->overlay_count; }
