// The computer game of the whole program fed to the three DOS instances at once: start-up's
// observer registers the multiplexer as the "dos" presentation over the synthetic DOS edition and
// PC-98 set, every call and window event of the game reaches it through the controller's
// listener, and its frames follow the game's clock. Around each instance's entry the other two
// records, their screens' pixels and the multiplexer are held byte for byte: an instance touches
// nothing but its own record. The replay, cache and box lines end inside their buffers. Between
// turns the harness asks the game for the city screen, a report, a Qorlexicon entry, the Hall of
// Fame and a leader audience; each screen the instances open is closed again, and after the entry
// that closed it the module's state is back in its closed form.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // Linux 6.1; older systems refuse it, and nothing changes
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WDM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(WDM_ASAN)
#define WDM_ASAN 1
#endif
#ifdef WDM_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/dos_mux.h"
#include "dos/core/dos_ops.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_routines.h"
#include "dos/draw/dos_primitives.h"
#include "dos/menus/dos_menu_stats.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/core/seq/dos_seq.h"
#include "game/ai/ai_leaders.h"
#include "game/cities/cities_turn.h"
#include "game/reports/reports_advisors.h"
#include "game/reports/reports_fame.h"
#include "game/reports/reports_lexicon_entry.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "whole/whole_computer_game.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint64_t kMuxFrameUs = 1'000'000 / 60;  // the frames the controller hands a style not shown

// A record's members by name, to say where a foreign change landed.
struct MuxField {
  const char* name;
  size_t at, size;
};
template <typename T>
MuxField mux_field(const char* name, const DosEngine* e, const T* member) {
  return MuxField{name, static_cast<size_t>(reinterpret_cast<const uint8_t*>(member) -
                                            reinterpret_cast<const uint8_t*>(e)),
                  sizeof(T)};
}
#define WDM_FIELD(m) mux_field(#m, e, &e->m)
std::vector<MuxField> mux_fields() {
  const DosEngine* e = dos_instance(0);
  return {WDM_FIELD(style),   WDM_FIELD(look),         WDM_FIELD(entries), WDM_FIELD(watch),     WDM_FIELD(elements),
          WDM_FIELD(ega_style), WDM_FIELD(pc98_style), WDM_FIELD(probes),    WDM_FIELD(draw),
          WDM_FIELD(frame),   WDM_FIELD(screens),      WDM_FIELD(timing),    WDM_FIELD(seq),
          WDM_FIELD(blink),   WDM_FIELD(core_draw),    WDM_FIELD(input),     WDM_FIELD(click),
          WDM_FIELD(corewatch), WDM_FIELD(answers),    WDM_FIELD(covers),    WDM_FIELD(boxes),
          WDM_FIELD(bar),     WDM_FIELD(descriptions), WDM_FIELD(replay),    WDM_FIELD(rdlg),
          WDM_FIELD(input_core), WDM_FIELD(script),    WDM_FIELD(fade),      WDM_FIELD(random_calls),
          WDM_FIELD(bitmaps), WDM_FIELD(saves),        WDM_FIELD(title),     WDM_FIELD(setup),
          WDM_FIELD(sheets),  WDM_FIELD(base),         WDM_FIELD(pointer),   WDM_FIELD(lexo),
          WDM_FIELD(report),  WDM_FIELD(fame),         WDM_FIELD(custom),    WDM_FIELD(leader),
          WDM_FIELD(news),    WDM_FIELD(city),         WDM_FIELD(palace_source), WDM_FIELD(cityview),
          WDM_FIELD(palace),  WDM_FIELD(aplay),        WDM_FIELD(space)};
}
#undef WDM_FIELD

// The state an instance's entry must leave alone: the other records and the pixels of their
// screens' pages, held read-only while it runs (a write lands in the fault handler, which lets it
// through once and notes where), the bytes the page-aligned parts leave at their edges compared,
// and the multiplexer compared. Changing a page's protection costs as much as the entry itself, and
// the entries come to the three in turn: a range stays read-only after the entry it was taken for,
// and the next entry changes only what it must (its own ranges let go, the one before's taken). A
// write to a held range outside a guarded entry, by the harness, the game or an instance's entry
// that is not guarded, is let through and its range let go as well, unnoted.
struct MuxRange {
  uint8_t* begin;
  size_t size;
  int32_t owner;
  size_t record_at;  // the range's first byte in its owner's record (pixels: SIZE_MAX)
};
struct MuxFault {
  uintptr_t address;
  int32_t owner;
  size_t record_at;
};
// The bytes before and after a range's whole pages, as they were when the entry began.
struct MuxEdge {
  const uint8_t* at;
  size_t size, copy_at;  // its copy: edge_bytes[copy_at, copy_at + size)
  int32_t owner;
  bool record;
};
struct MuxHuge {
  uintptr_t at;
  bool whole;
  uint16_t turn;  // the turn it was last asked at
};
constexpr int32_t kMuxMaxRanges = 64, kMuxMaxFaults = 16;
constexpr uint32_t kMuxCallSample = 64;

struct MuxWatch {
  const DosEntries* real[kDosInstances] = {};
  DosEntries wrapped[kDosInstances];
  MuxRange ranges[kMuxMaxRanges];  // the running entry's: the other instances' pages
  int32_t range_count = 0;
  MuxRange held[kMuxMaxRanges];  // read-only now (size 0: let go by the fault handler)
  int32_t held_count = 0;
  volatile sig_atomic_t watching = 0;  // a guarded entry runs: a write to a held range is noted
  MuxEdge edges[2 * kMuxMaxRanges];
  int32_t edge_count = 0;
  std::vector<uint8_t> edge_bytes;
  DosMux mux{};
  MuxFault faults[kMuxMaxFaults];
  int32_t fault_count = 0;
  uint32_t entries[kDosInstances] = {}, guarded[kDosInstances] = {};
  uint32_t window_events[kDosInstances] = {};  // of the game's, as each instance got them
  uint32_t calls = 0, messages = 0, frames = 0, invalidations = 0, core_frames = 0;
  const PresentRecorder* recorder = nullptr;
  uint64_t next_frame_us = 0;
  std::vector<MuxField> fields;
  std::vector<MuxHuge> huge;  // the huge pages asked to be made whole (mux_collapse)
  std::vector<std::string> foreign;  // the changes found outside an instance's record
  std::vector<std::string> lines;    // the statistics lines that ran past their buffers
  bool lines_checked = false;
};
MuxWatch g_watch;
struct sigaction g_mux_old_segv;

// The five screens the stream opens and closes, by the step reports of their modules: an open
// counted per instance, and after the entry that reported a close, the module's state back in its
// closed form.
enum MuxScreen { kMuxCity, kMuxReport, kMuxLexo, kMuxFame, kMuxLeader, kMuxScreens };
// Every screen must open: the leader audience's court too, from the synthetic editions' leader
// screen (its portrait and courts) and the DOS edition's court pictures.
struct MuxScreenSteps {
  const char* name;
  const char* open;
  const char* close;
  bool must_open;
};
constexpr MuxScreenSteps kMuxScreenSteps[kMuxScreens] = {
    {"city screen", "city", "city_end", true},     {"report", "report", "report_end", true},
    {"Qorlexicon", "lexo_page", "lexo_end", true}, {"Hall of Fame", "fame", "fame_end", true},
    {"leader audience", "leader", "leader_end", true},
};
struct MuxScreenWatch {
  uint32_t opened[kDosInstances][kMuxScreens] = {};
  uint32_t closed[kDosInstances][kMuxScreens] = {};
  uint32_t closing[kDosInstances] = {};  // the screens whose close the running entry reported, a bit each
  std::vector<std::string> outlived;     // a module's state left set after its close
};
MuxScreenWatch g_screens;

template <int I>
void mux_step(void*, const DosStepReport* r) {
  if (r->name == nullptr) return;
  for (int32_t k = 0; k < kMuxScreens; ++k) {
    if (std::strcmp(r->name, kMuxScreenSteps[k].open) == 0) ++g_screens.opened[I][k];
    if (std::strcmp(r->name, kMuxScreenSteps[k].close) == 0) {
      ++g_screens.closed[I][k];
      g_screens.closing[I] |= 1u << k;
    }
  }
}

// What of a module's state may not outlive its screen: empty when all of it is back.
std::string mux_left_set(const DosEngine* e, int32_t screen) {
  std::string left;
  auto need = [&left](bool idle, const char* what) {
    if (!idle) left += std::string(left.empty() ? "" : ", ") + what;
  };
  switch (screen) {
    case kMuxCity: {
      DosCityVisit idle{};
      idle.stack_index = -1;
      need(std::memcmp(&e->city.visit, &idle, sizeof idle) == 0, "the visit");
      break;
    }
    case kMuxReport: {
      const DosReportState& s = e->report.state;
      need(s.kind == nullptr && s.shown == 0 && s.open_pending == 0, "the kind shown");
      need(s.window == 0 && s.port_bitmap == 0 && s.port_pointer == 0, "the window and port");
      need(s.nested == 0 && s.nest_window == 0 && s.awaiting_click == 0, "the nesting or wait");
      need(s.saved_97 == -1 && s.saved_25 == 0, "the saved replica flags");
      need(e->report.conquest.active == 0, "the conquest");
      break;
    }
    case kMuxLexo: {
      const DosLexoState& s = e->lexo.state;
      need(s.entry_active == 0 && s.entry_window == 0 && s.entry_page_drawn == 0, "the entry");
      need(s.page_shown == 0 && s.turn_pending == 0 && s.port_watch == 0 && s.snapshot_taken == 0, "the page");
      need(e->lexo.covers.shown == 0, "the covers");
      break;
    }
    case kMuxFame: {
      const DosFameState& s = e->fame;
      need(s.showing == 0 && s.waits == 0 && s.dialog == 0, "the screen");
      break;
    }
    case kMuxLeader: {
      const DosLeaderState& s = e->leader;
      need(s.phase == 0 && s.busy == 0 && s.window == 0 && s.port_bitmap == 0, "the audience");
      need(s.saved19 == 0 && s.saved100 == 0 && s.pc98_loaded == 0, "the saved flags");
      break;
    }
    default: break;
  }
  return left;
}

// After an entry of instance self: every screen it closed is idle in every instance (the three
// get the same events, so none may still hold it open).
void mux_check_closed(int32_t self, const char* entry) {
  const uint32_t closing = g_screens.closing[self];
  g_screens.closing[self] = 0;
  if (closing == 0 || g_screens.outlived.size() >= 8) return;
  for (int32_t k = 0; k < kMuxScreens; ++k) {
    if ((closing & (1u << k)) == 0) continue;
    const std::string left = mux_left_set(dos_instance(self), k);
    if (!left.empty())
      g_screens.outlived.push_back("instance " + std::to_string(self) + "'s " + kMuxScreenSteps[k].name +
                                   " closed by its " + entry + " at turn " + std::to_string(gg_word(gg::g_gameTurn)) +
                                   " left " + left + " set");
  }
}

std::string mux_field_at(size_t at) {
  for (const MuxField& f : g_watch.fields)
    if (at >= f.at && at < f.at + f.size) return std::string(f.name) + " +" + std::to_string(at - f.at);
  return "byte " + std::to_string(at);
}

const size_t kMuxPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

std::string mux_owner(int32_t owner) { return "instance " + std::to_string(owner) + "'s "; }

// The huge pages under [p, p + n) made whole, as far as the system will: a page-protection change
// goes a page table entry at a time, and most of the run's time was these changes, which the
// entries of a large page take in less. The bytes and what is held are the same either way; on a
// system without huge pages nothing changes. A page the allocator has not yet wholly mapped is
// refused: it is asked again at a later turn.
void mux_collapse(const void* p, size_t n) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(kHuge - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + n + kHuge - 1) & ~(kHuge - 1);
  const uint16_t turn = gg_word(gg::g_gameTurn);
  for (uintptr_t at = first; at < last; at += kHuge) {
    auto asked = std::find_if(g_watch.huge.begin(), g_watch.huge.end(), [at](const MuxHuge& h) { return h.at == at; });
    if (asked == g_watch.huge.end()) asked = g_watch.huge.insert(g_watch.huge.end(), MuxHuge{at, false, 0});
    else if (asked->whole || asked->turn == turn) continue;
    asked->turn = turn;
    void* page = reinterpret_cast<void*>(at);
    asked->whole = madvise(page, kHuge, MADV_HUGEPAGE) == 0 && madvise(page, kHuge, MADV_COLLAPSE) == 0;
  }
}

// The whole pages of [p, p + n) as a range; the bytes before and after them kept as edges.
void mux_guard(uint8_t* p, size_t n, int32_t owner, bool record) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const uintptr_t first = (a + kMuxPage - 1) / kMuxPage * kMuxPage, last = (a + n) / kMuxPage * kMuxPage;
  auto edge = [&](const uint8_t* at, size_t size) {
    if (size == 0 || g_watch.edge_count == 2 * kMuxMaxRanges) return;
    g_watch.edges[g_watch.edge_count++] = MuxEdge{at, size, g_watch.edge_bytes.size(), owner, record};
    g_watch.edge_bytes.insert(g_watch.edge_bytes.end(), at, at + size);
  };
  if (first >= last) {
    edge(p, n);
    return;
  }
  edge(p, first - a);
  edge(reinterpret_cast<uint8_t*>(last), a + n - last);
  mux_collapse(reinterpret_cast<uint8_t*>(first), last - first);
  if (g_watch.range_count < kMuxMaxRanges)
    g_watch.ranges[g_watch.range_count++] =
        MuxRange{reinterpret_cast<uint8_t*>(first), last - first, owner, record ? first - a : SIZE_MAX};
}

void mux_segv(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (int32_t r = 0; r < g_watch.held_count; ++r) {
    MuxRange& g = g_watch.held[r];
    const auto begin = reinterpret_cast<uintptr_t>(g.begin);
    if (g.size == 0 || at < begin || at >= begin + g.size) continue;
    if (g_watch.watching != 0 && g_watch.fault_count < kMuxMaxFaults)
      g_watch.faults[g_watch.fault_count++] =
          MuxFault{at, g.owner, g.record_at == SIZE_MAX ? SIZE_MAX : g.record_at + (at - begin)};
    mprotect(g.begin, g.size, PROT_READ | PROT_WRITE);
    g.size = 0;
    return;
  }
  // Not ours: the handler before (the sanitizer's report) takes it.
  sigaction(SIGSEGV, &g_mux_old_segv, nullptr);
  if ((g_mux_old_segv.sa_flags & SA_SIGINFO) != 0 && g_mux_old_segv.sa_sigaction != nullptr)
    g_mux_old_segv.sa_sigaction(signal, info, context);
}

bool mux_same(const MuxRange& a, const MuxRange& b) {
  return a.begin == b.begin && a.size == b.size && a.owner == b.owner && a.record_at == b.record_at;
}

// The held ranges that are not wanted made writable again: those of instance self (all of them with
// kDosInstances), or with wanted, those not in it.
void mux_let_go(int32_t self, const MuxRange* wanted, int32_t wanted_count) {
  int32_t kept = 0;
  for (int32_t r = 0; r < g_watch.held_count; ++r) {
    const MuxRange g = g_watch.held[r];
    if (g.size == 0) continue;
    bool keep = wanted == nullptr ? self != kDosInstances && g.owner != self : false;
    for (int32_t w = 0; w < wanted_count && !keep; ++w) keep = mux_same(g, wanted[w]);
    if (keep) {
      g_watch.held[kept++] = g;
    } else {
      mprotect(g.begin, g.size, PROT_READ | PROT_WRITE);
    }
  }
  g_watch.held_count = kept;
}

// Whether only the allocator's redzones lie between the pixels ending at a_end and those starting at
// b, smaller the lesser of the two blocks' sizes. AddressSanitizer's allocator keeps blocks of a size
// class side by side, each its own redzones: two blocks nearer than a block's size have nothing
// between them but those, which no code writes while both live (a block not yet handed out is marked
// as a redzone too, but it is no nearer than a block's size; a freed one carries another mark). The
// shadow bytes say which: every granule of the gap must hold the heap redzone's mark. Without the
// sanitizer nothing says so, and each page keeps its own range.
#ifdef WDM_ASAN
__attribute__((no_sanitize("address"))) bool mux_joinable(const uint8_t* a_end, const uint8_t* b, size_t smaller) {
  constexpr uint8_t kHeapRedzone = 0xFA;
  if (b < a_end || static_cast<size_t>(b - a_end) >= smaller) return false;
  size_t scale = 0, offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  const uintptr_t granule = uintptr_t{1} << scale;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(a_end) + granule - 1) & ~(granule - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(b) & ~(granule - 1);
  for (uintptr_t g = from; g < to; g += granule)
    if (*reinterpret_cast<const volatile uint8_t*>((g >> scale) + offset) != kHeapRedzone) return false;
  return true;
}
#else
bool mux_joinable(const uint8_t*, const uint8_t*, size_t) { return false; }
#endif

// The pixels of an instance's screens' pages as spans: pages whose blocks lie side by side, with
// nothing between them but the allocator's redzones, joined into one. A page-protection change is a
// system call whatever its length, and an instance's pages come from one size class: one call covers
// what took sixteen. The bytes inside a span between two pages' whole pages are then held read-only
// like the rest, where apart they were compared as edges.
struct MuxSpan {
  uint8_t* begin;
  size_t size;
};
int32_t mux_pixel_spans(DosEngine* e, MuxSpan* spans) {
  int32_t n = 0;
  for (DosScreen* s : {&e->frame.front, &e->frame.back})
    for (DosSurface& p : s->pages)
      if (p.pixels != nullptr) spans[n++] = {p.pixels, static_cast<size_t>(p.width) * static_cast<size_t>(p.height)};
  std::sort(spans, spans + n, [](const MuxSpan& a, const MuxSpan& b) { return a.begin < b.begin; });
  int32_t joined = 0;
  size_t last_size = 0;  // the last page's own size in the span being joined
  for (int32_t k = 0; k < n; ++k) {
    if (joined > 0) {
      MuxSpan& prev = spans[joined - 1];
      if (mux_joinable(prev.begin + prev.size, spans[k].begin, std::min(last_size, spans[k].size))) {
        prev.size = static_cast<size_t>(spans[k].begin + spans[k].size - prev.begin);
        last_size = spans[k].size;
        continue;
      }
    }
    last_size = spans[k].size;
    spans[joined++] = spans[k];
  }
  return joined;
}

void mux_take(int32_t self) {
  g_watch.range_count = 0;
  g_watch.edge_count = 0;
  g_watch.edge_bytes.clear();
  for (int32_t j = 0; j < kDosInstances; ++j) {
    if (j == self) continue;
    DosEngine* e = dos_instance(j);
    mux_guard(reinterpret_cast<uint8_t*>(e), sizeof(DosEngine), j, true);
    MuxSpan spans[2 * kDosPages];
    const int32_t n = mux_pixel_spans(e, spans);
    for (int32_t k = 0; k < n; ++k) mux_guard(spans[k].begin, spans[k].size, j, false);
  }
  g_watch.mux = *dos_mux();
  mux_let_go(self, g_watch.ranges, g_watch.range_count);
  for (int32_t r = 0; r < g_watch.range_count; ++r) {
    bool held = false;
    for (int32_t h = 0; h < g_watch.held_count && !held; ++h) held = mux_same(g_watch.held[h], g_watch.ranges[r]);
    if (held) continue;
    mprotect(g_watch.ranges[r].begin, g_watch.ranges[r].size, PROT_READ);
    g_watch.held[g_watch.held_count++] = g_watch.ranges[r];
  }
  g_watch.watching = 1;
}

void mux_compare(int32_t self, const char* entry) {
  g_watch.watching = 0;
  if (g_watch.foreign.size() >= 8) {
    g_watch.fault_count = 0;
    return;
  }
  const std::string who = "instance " + std::to_string(self) + "'s " + entry + " at turn " +
                          std::to_string(gg_word(gg::g_gameTurn)) + " changed ";
  for (int32_t f = 0; f < g_watch.fault_count; ++f) {
    const MuxFault& m = g_watch.faults[f];
    g_watch.foreign.push_back(who + mux_owner(m.owner) +
                              (m.record_at == SIZE_MAX ? "screens" : "record: " + mux_field_at(m.record_at)));
  }
  g_watch.fault_count = 0;
  for (int32_t k = 0; k < g_watch.edge_count; ++k) {
    const MuxEdge& g = g_watch.edges[k];
    const uint8_t* before = g_watch.edge_bytes.data() + g.copy_at;
    if (std::memcmp(g.at, before, g.size) == 0) continue;
    std::string where = mux_owner(g.owner) + (g.record ? "record" : "screens");
    if (g.record) {
      size_t i = 0;
      while (g.at[i] == before[i]) ++i;
      for (int32_t j = 0; j < kDosInstances; ++j) {
        const auto* base = reinterpret_cast<const uint8_t*>(dos_instance(j));
        if (g.at >= base && g.at < base + sizeof(DosEngine))
          where += ": " + mux_field_at(static_cast<size_t>(g.at + i - base));
      }
    }
    g_watch.foreign.push_back(who + where);
  }
  if (std::memcmp(&g_watch.mux, dos_mux(), sizeof(DosMux)) != 0) g_watch.foreign.push_back(who + "the multiplexer");
}

// Each line ends inside its buffer, and the ops' copies inside the room they are given.
void mux_check_lines(int32_t i) {
  DosEngine* e = dos_instance(i);
  const std::string at = "instance " + std::to_string(i) + "'s ";
  const char* replay = dos_replay_stats(e);
  if (strnlen(replay, kDosReplayStatsBytes) >= static_cast<size_t>(kDosReplayStatsBytes))
    g_watch.lines.push_back(at + "replay line");
  const char* cache = dos_preskin_stats_line(e);
  if (strnlen(cache, kDosStatsLine) >= static_cast<size_t>(kDosStatsLine)) g_watch.lines.push_back(at + "preskin line");
  const char* boxes = dos_preskin_stats_line2(e);
  if (strnlen(boxes, kDosStatsLine2) >= static_cast<size_t>(kDosStatsLine2))
    g_watch.lines.push_back(at + "preskin2 line");
  const DosEngineOps* o = dos_engine_ops(i);
  for (auto copy : {o->preskin_stats, o->preskin_stats2}) {
    char small[24];
    std::memset(small, 0x55, sizeof small);
    const int32_t n = copy(e, small, 16);
    if (n < 0 || strnlen(small, 16) != static_cast<size_t>(std::min(n, 15)) || small[16] != 0x55)
      g_watch.lines.push_back(at + "line's copy");
  }
}

// The entries every instance hands on go through the guard, the instance being its index.
struct MuxGuard {
  template <typename F>
  static void around(DosEngine* e, const char* entry, F&& f, bool calls = false) {
    const int32_t i = e->style->index;
    ++g_watch.entries[i];
    // Guarding costs two page-protection changes of some megabytes: every reset, frame and core
    // frame is guarded, and one call event in kMuxCallSample (the same one for the three).
    const bool guarded = !calls || g_watch.entries[i] % kMuxCallSample == 0;
    if (!guarded) {
      mux_let_go(i, nullptr, 0);
      f(g_watch.real[i]);
      mux_check_closed(i, entry);
      return;
    }
    ++g_watch.guarded[i];
    mux_take(i);
    f(g_watch.real[i]);
    mux_compare(i, entry);
    mux_check_closed(i, entry);
  }
  static void reset(DosEngine* e) {
    around(e, "reset", [e](const DosEntries* r) { r->reset(e); });
  }
  static void message(DosEngine* e, const WindowEvent* ev) {
    ++g_watch.window_events[e->style->index];
    around(e, "window event", [e, ev](const DosEntries* r) { r->message(e, ev); });
  }
  static void call(DosEngine* e, const CallEvent* ev) {
    around(e, "call event", [e, ev](const DosEntries* r) { r->call(e, ev); }, true);
  }
  static void invalidate(DosEngine* e, const uint8_t* a, int32_t w, int32_t h, const uint8_t* b, const Rect* rect) {
    around(e, "invalidation", [&](const DosEntries* r) { r->invalidate(e, a, w, h, b, rect); });
  }
  static void frame(DosEngine* e, uint64_t us) {
    around(e, "frame", [e, us](const DosEntries* r) { r->frame(e, us); });
  }
  static void install(int32_t i) {
    g_watch.real[i] = dos_instance(i)->entries;
    DosEntries& w = g_watch.wrapped[i];
    w = *g_watch.real[i];
    w.reset = reset;
    w.message = message;
    w.call = call;
    w.invalidate = invalidate;
    w.frame = frame;
    dos_instance(i)->entries = &w;
  }
};

// Between two turns the harness asks the game for the screens its computer players never open,
// each at its own turn, as a player's menu choice would: the game's own calls, so that the three
// instances see them as events of the stream. The turn hook's reentry flag is let go around them.
constexpr uint32_t kMuxHallOfFameReturn = 0x108006E5;  // the end of a game's call of the Hall of Fame
struct MuxAsk {
  uint32_t turn;
  int32_t screen;
};
constexpr MuxAsk kMuxAsks[] = {{7, kMuxCity}, {13, kMuxReport}, {19, kMuxLexo}, {23, kMuxFame}, {29, kMuxLeader}};
void mux_ask_screens() {
  const uint32_t turn = gg_word(gg::g_gameTurn);
  for (const MuxAsk& a : kMuxAsks) {
    if (a.turn != turn) continue;
    // The screens are the human's: city 0's owner holds that seat while its screen shows.
    const uint16_t human = gg_word(gg::g_humanPlayer), mask = gg_word(gg::g_humanQorsMask),
                   viewer = gg_word(gg::g_mapViewerQorMask), owner = city_record(0).owner() & 7u;
    gg_set_word(gg::g_humanPlayer, owner);
    gg_set_word(gg::g_humanQorsMask, static_cast<uint16_t>(1u << owner));
    present_routines.reentry_leave();
    switch (a.screen) {
      case kMuxCity: rt_call_caller_pops(ProcessCity, kWinMainReturn, uint16_t{0}, uint16_t{1}); break;
      case kMuxReport: rt_call_caller_pops(ShowCityStatus, kWinMainReturn, owner); break;
      case kMuxLexo: rt_call_caller_pops(ShowQorlexiconEntry, kWinMainReturn, uint16_t{0}, kLexiconAdvance); break;
      case kMuxFame: rt_call_caller_pops(ShowHallOfFame, kMuxHallOfFameReturn, uint16_t{0xFFFF}); break;
      case kMuxLeader:
        // As the game's own callers do, whatever the answer: the audience ends and its screen closes.
        rt_call_caller_pops(RequestLeaderAudience, kWinMainReturn, static_cast<uint16_t>((owner + 1) & 7u),
                            uint16_t{0xFFFF}, uint16_t{0});
        rt_call_caller_pops(EndLeaderAudience, kWinMainReturn);
        break;
      default: break;
    }
    present_routines.reentry_enter(2, 0);
    gg_set_word(gg::g_humanPlayer, human);
    gg_set_word(gg::g_humanQorsMask, mask);
    gg_set_word(gg::g_mapViewerQorMask, viewer);
  }
}

// After the controller's own listeners: the calls counted and the frames stepped on the game's clock.
void mux_listen() {
  dos_seq_set_engine_observer(dos_instance(0), mux_step<0>, nullptr);
  dos_seq_set_engine_observer(dos_instance(1), mux_step<1>, nullptr);
  dos_seq_set_engine_observer(dos_instance(2), mux_step<2>, nullptr);
  // As the host's own frame clock has it in the program: the movie's clock polls reach the shown
  // style (the windows one) and the DOS Birth alone.
  pres_ctl.own_clock = 1;
  probe_add_listener(ProbeListener{
      [](void*, const WindowEvent&) { ++g_watch.messages; },
      [](void*, const CallEvent&) {
        ++g_watch.calls;
        // The core frames the program presented, each handed on as the controller does.
        if (whole_dos_hand_on_core_frame(g_watch.recorder, &g_watch.core_frames)) ++g_watch.invalidations;
        const uint64_t now = w16_virtual_us();
        if (now < g_watch.next_frame_us) return;
        g_watch.next_frame_us = now + kMuxFrameUs;
        ++g_watch.frames;
        dos_mux_presentation()->frame(dos_mux_presentation()->context, now);
        for (int32_t i = 0; i < kDosInstances; ++i) mux_check_lines(i);
        g_watch.lines_checked = true;
      },
      nullptr});
}

class WholeDosMux : public WholeDosRun {
 protected:
  void SetUp() override {
    WholeDosRun::SetUp();
    if (HasFatalFailure()) return;
    g_watch = MuxWatch{};
    g_screens = MuxScreenWatch{};
    g_watch.fields = mux_fields();
    g_watch.recorder = &present_;
    for (int32_t i = 0; i < kDosInstances; ++i) MuxGuard::install(i);
    g_run.on_begin = mux_listen;
    g_run.on_turn = mux_ask_screens;
    struct sigaction a {};
    a.sa_sigaction = mux_segv;
    a.sa_flags = SA_SIGINFO;
    sigemptyset(&a.sa_mask);
    ASSERT_EQ(sigaction(SIGSEGV, &a, &g_mux_old_segv), 0);
    segv_set_ = true;
  }
  void TearDown() override {
    mux_let_go(kDosInstances, nullptr, 0);
    if (segv_set_) sigaction(SIGSEGV, &g_mux_old_segv, nullptr);
    for (int32_t i = 0; i < kDosInstances; ++i)
      if (g_watch.real[i] != nullptr) dos_instance(i)->entries = g_watch.real[i];
    WholeDosRun::TearDown();
  }

  bool segv_set_ = false;
};

// A hundred turns of the computer game through the three instances: each gets every entry the
// multiplexer hands on, none of them changes another's record or screens or the multiplexer, and
// the statistics lines stay inside their buffers at every frame. The screens the stream opens close
// as often, and no module's state outlives its screen.
TEST_F(WholeDosMux, AHundredTurnsThroughThreeInstancesTouchOnlyTheirOwnRecords) {
  g_last_turn = 100;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  EXPECT_EQ(g_run.seen.turns, 100u);
  EXPECT_EQ(dos_mux_enabled_mask(), 7u) << "the three instances enabled by start-up";
  EXPECT_GT(g_watch.frames, 1000u);
  EXPECT_GT(g_watch.invalidations, 100u);
  // Each instance has every entry the multiplexer hands on, and the same ones guarded.
  EXPECT_GT(g_watch.entries[0], g_watch.frames + g_watch.invalidations + 10000);
  EXPECT_GT(g_watch.window_events[0], 100u) << "the game's window events reach the instances";
  for (int32_t i = 1; i < kDosInstances; ++i) {
    EXPECT_EQ(g_watch.window_events[i], g_watch.window_events[0]);
    EXPECT_EQ(g_watch.entries[i], g_watch.entries[0]);
    EXPECT_EQ(g_watch.guarded[i], g_watch.guarded[0]);
  }
  for (const std::string& f : g_watch.foreign) ADD_FAILURE() << f;
  EXPECT_TRUE(g_watch.lines_checked);
  for (const std::string& l : g_watch.lines) ADD_FAILURE() << l << " ran past its buffer";
  for (int32_t i = 0; i < kDosInstances; ++i)
    for (int32_t k = 0; k < kMuxScreens; ++k) {
      if (kMuxScreenSteps[k].must_open)
        EXPECT_GE(g_screens.opened[i][k], 1u) << "instance " << i << " never opened the " << kMuxScreenSteps[k].name;
      EXPECT_EQ(g_screens.closed[i][k], g_screens.opened[i][k])
          << "instance " << i << "'s " << kMuxScreenSteps[k].name << ": each open closed once";
      std::printf("instance %d: %s opened %u times\n", i, kMuxScreenSteps[k].name, g_screens.opened[i][k]);
    }
  for (const std::string& o : g_screens.outlived) ADD_FAILURE() << o;
  std::printf("three DOS instances over %u turns: %u calls, %u window events (%u to each instance), %u frames, %u "
              "core frames, %u entries each, %u of them guarded\n",
              g_run.seen.turns, g_watch.calls, g_watch.messages, g_watch.window_events[0], g_watch.frames,
              g_watch.invalidations, g_watch.entries[0], g_watch.guarded[0]);
}

}  // namespace

namespace {

using namespace whole_computer_game;

// What the shown instance hands the controller at each frame: its surface's damage and the
// instance it came from.
struct ShownPicture {
  uint16_t turn;
  int32_t shown;
  Rect damage;
  bool whole, empty;
};
struct ShownWatch {
  const PresentRecorder* recorder = nullptr;
  uint32_t core_frames = 0;
  uint64_t next_frame_us = 0;
  uint16_t last_turn = 0;
  std::vector<ShownPicture> pictures;
  std::vector<int32_t> asked_with;  // the active overlays at each advance while the switch waited
};
ShownWatch g_shown;
constexpr uint16_t kShownSwitchTurn = 3, kShownDamageTurn = 4;
constexpr Rect kShownSquare{100, 60, 120, 70};  // on the shown instance's front screen

// As the controller runs the program: the core frames handed on, a frame on the game's clock with
// the shown surface taken after it, and from the play screen's turns on a picture at every call
// (the computer's turns leave the clock nearly still). The instances not shown have their damage
// taken as well, so that the switch's whole picture is the multiplexer's and not what piled up
// while the instance was hidden. At the switch turn's start the host's
// command asks for the EGA instance, and the controller advances until it takes it; at the next
// turn's start a small square is drawn on the shown instance's front screen, as its modules draw.
void shown_listen() {
  pres_ctl.own_clock = 1;
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent&) {
        whole_dos_hand_on_core_frame(g_shown.recorder, &g_shown.core_frames);
        const uint16_t turn = gg_word(gg::g_gameTurn);
        const uint64_t now = w16_virtual_us();
        if (turn != g_shown.last_turn) {
          g_shown.last_turn = turn;
          if (turn == kShownSwitchTurn) pres_select_dos_instance(1);
          if (turn == kShownDamageTurn) {
            DosEngine* e = dos_instance(dos_mux_shown_index());
            dos_fill_rect(e, dos_screen_port(dos_front_screen(e), 0), kShownSquare.x0, kShownSquare.y0,
                          kShownSquare.x1 - kShownSquare.x0, kShownSquare.y1 - kShownSquare.y0, 15);
          }
        }
        if (pres_ctl.pending_dos_instance >= 0) {
          g_shown.asked_with.push_back(dos_routines.bitmaps_overlay_count());
          pres_advance_now(now);
        }
        if (now < g_shown.next_frame_us && turn < 2) return;
        g_shown.next_frame_us = now + kMuxFrameUs;
        dos_mux_presentation()->frame(dos_mux_presentation()->context, now);
        Rect d{};
        const Surface* s = dos_mux_presentation()->surface_with_damage(dos_mux_presentation()->context, &d);
        if (s == nullptr) return;
        for (int32_t i = 0; i < kDosInstances; ++i) {
          Rect hidden{};
          if (i != dos_mux_shown_index()) dos_instance(i)->entries->surface_with_damage(dos_instance(i), &hidden);
        }
        const bool whole = d.x0 <= 0 && d.y0 <= 0 && d.x1 >= s->width && d.y1 >= s->height;
        g_shown.pictures.push_back(ShownPicture{turn, dos_mux_shown_index(), d, whole, d.x1 <= d.x0 || d.y1 <= d.y0});
      },
      nullptr});
}

class WholeDosShown : public WholeDosRun {
 protected:
  void SetUp() override {
    WholeDosRun::SetUp();
    g_shown = ShownWatch{};
    g_shown.recorder = &present_;
    g_run.on_begin = shown_listen;
  }
};

// The host's switch of the shown instance between two of the play screen's turns: it waits while
// the turn's overlay is active, then the first picture of the new instance is wholly damaged, and
// after it the instance hands on its own damage again: the small square's picture alone.
TEST_F(WholeDosShown, SwitchingTheShownInstanceBetweenTurnsRepaintsWholeOnce) {
  g_last_turn = 5;
  run(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  ASSERT_EQ(g_run.seen.turns, 5u);
  EXPECT_EQ(pres_ctl.pending_dos_instance, -1) << "the switch was taken";
  ASSERT_GE(g_shown.asked_with.size(), 2u);
  EXPECT_GT(g_shown.asked_with.front(), 0) << "the turn's start has an overlay up: the switch waits";
  EXPECT_EQ(g_shown.asked_with.back(), 0) << "taken once no overlay is active";
  for (size_t i = 0; i + 1 < g_shown.asked_with.size(); ++i)
    EXPECT_GT(g_shown.asked_with[i], 0) << "advance " << i << " left the switch waiting with no overlay up";
  size_t first = g_shown.pictures.size();
  for (size_t i = 0; i < g_shown.pictures.size(); ++i)
    if (g_shown.pictures[i].shown == 1) {
      first = i;
      break;
    }
  ASSERT_LT(first, g_shown.pictures.size()) << "no picture of the EGA instance";
  EXPECT_EQ(g_shown.pictures[first].turn, kShownSwitchTurn);
  EXPECT_TRUE(g_shown.pictures[first].whole) << "the new instance's first picture repaints whole";
  int32_t whole_after = 0, part_after = 0;
  for (size_t i = first + 1; i < g_shown.pictures.size(); ++i) {
    const ShownPicture& p = g_shown.pictures[i];
    EXPECT_EQ(p.shown, 1);
    whole_after += p.whole ? 1 : 0;
    if (p.empty || p.whole) continue;
    ++part_after;
    EXPECT_EQ(p.turn, kShownDamageTurn);
    const int64_t area = int64_t{p.damage.x1 - p.damage.x0} * (p.damage.y1 - p.damage.y0);
    EXPECT_LE(area, 64 * 32) << "more than the square: " << p.damage.x0 << "," << p.damage.y0 << " " << p.damage.x1
                             << "," << p.damage.y1;
  }
  EXPECT_EQ(whole_after, 0) << "the whole repaint comes once";
  EXPECT_EQ(part_after, 1) << "the square's picture, in part";
}

}  // namespace
