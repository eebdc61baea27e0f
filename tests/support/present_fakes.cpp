/*
 * Answers calls made through the host, Modern, zoom and DOS routine tables from values a test has
 * set, and records what the caller passed. Each constructor publishes its object in a file-level
 * pointer, then fills its table with lambdas that capture nothing and reach their state through
 * that pointer, so these slots may be called only while the fake exists. Some answers are used up
 * by being read and others stay until the test changes them, which matters to a test that asks
 * twice.
 */
#include "support/present_fakes.h"

#include "dos/dos_routines.h"
#include "host/host_present.h"
#include "modern/modern_routines.h"
#include "zoom/zoom_routines.h"

namespace {
HostPresentRecorder* g_host = nullptr;
FakeCompositor* g_comp = nullptr;
FakeZoom* g_zoom = nullptr;
FakeDos* g_dos = nullptr;

// Edges are half-open, so a zeroed Rect counts as empty and can stand for "nothing set" in the
// fakes' fields.
bool empty(const Rect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }
}  // namespace

HostPresentRecorder::HostPresentRecorder() {
  g_host = this;
  host_present_routines = HostPresentRoutines{
      .present_rect =
          [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint32_t* pixels, int32_t w, int32_t h) {
            HostPresentRecorder& r = *g_host;
            // The reason is asked while the call is still running, and -1 is kept when no query is
            // set. Only the pixel pointer is stored, so a later read sees what the buffer holds by
            // then.
            r.presents.push_back(
                RecordedPresent{Rect{x0, y0, x1, y1}, r.reason_query != nullptr ? r.reason_query() : -1, pixels, w, h});
            // Runs after the push, so the hook can already look at this present in
            // presents.back().
            if (r.on_present) r.on_present();
          },
      .set_cursor_image =
          [](const uint32_t* pixels, int32_t w, int32_t h, int32_t hx, int32_t hy) {
            g_host->images.push_back(Image{pixels, w, h, hx, hy});
            g_host->pointer_calls.push_back('i');
          },
      .set_cursor_resource =
          [](const uint8_t* resource, uint32_t size, uint16_t id) {
            g_host->resources.push_back(Resource{resource, size, id});
            g_host->pointer_calls.push_back('r');
          },
  };
}

HostPresentRecorder::~HostPresentRecorder() {
  host_present_routines = HostPresentRoutines{};
  g_host = nullptr;
}

HostPresentRecorder* HostPresentRecorder::current() { return g_host; }

FakeCompositor::FakeCompositor() {
  g_comp = this;
  // Slots are assigned one by one here, so a slot not named below keeps whatever the table already
  // held.
  ModernRoutines& m = modern_routines;
  m.compose_is_on = [] { return g_comp->on; };
  m.compose_ready = [] { return g_comp->ready; };
  m.compose_async_busy = [] { return g_comp->busy; };
  m.compose_images = [] {
    const int32_t v = g_comp->images;
    // Taking the count clears it: a second call answers 0 until the test sets it again.
    g_comp->images = 0;
    return v;
  };
  m.compose_set_enabled = [](int32_t flag) { g_comp->enabled_set = flag; };
  m.compose_set_clock = [](uint64_t t) { g_comp->clock = t; };
  m.compose_sync = [] { ++g_comp->syncs; };
  m.compose_pass_count = [] { return static_cast<int32_t>(g_comp->passes); };
  m.compose_frame = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, const Rect* r) {
    g_comp->composed.push_back(*r);
  };
  m.compose_overlay_pass = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, const Rect* r) {
    g_comp->overlaid.push_back(*r);
  };
  m.compose_cover_rects = [](const ViewMapping*, const Surface*, uint64_t, Rect* out, int32_t capacity) {
    int32_t n = 0;
    for (const Rect& r : g_comp->redraws) {
      if (n < capacity) out[n++] = r;
    }
    // The whole list goes, including what capacity cut off: three redraws with room for two give
    // 2, and the third is not offered again.
    g_comp->redraws.clear();
    return n;
  };
  m.compose_async_pending = [] { return g_comp->queued; };
  m.compose_start_async = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, const Rect* source,
                             Rect* out) {
    *out = *source;
    // The source rectangle goes to composed or to started, not to both, so a test can tell which
    // way a compose ran.
    if (g_comp->async == 0) {
      g_comp->composed.push_back(*source);
      return 0;
    }
    g_comp->started.push_back(*source);
    return 1;
  };
  m.compose_finish_async = [](int32_t* cut_row) {
    ++g_comp->finishes;
    // The hook runs before cut_row is read, so it can still choose the row that this same finish
    // reports.
    if (g_comp->on_finish) g_comp->on_finish();
    *cut_row = g_comp->cut_row;
  };
  m.compose_async_result = [](Rect* out) {
    // A zero result leaves out untouched. With an empty result_rect the latest started rectangle
    // is given, and if none was started the empty one goes out with answer 1.
    if (!g_comp->result) return 0;
    *out = empty(g_comp->result_rect) && !g_comp->started.empty() ? g_comp->started.back() : g_comp->result_rect;
    return 1;
  };
  m.compose_thread_share = [](const ViewMapping*, int32_t, int32_t cap, int32_t) {
    // The share never exceeds the cap: with a cap of 8, a share of 3 gives 3 and a share of 20
    // gives 8.
    return g_comp->share < 0 ? cap : g_comp->share < cap ? g_comp->share : cap;
  };
  m.compose_late_redraw = [](uint32_t*, int32_t, int32_t, uint64_t, Rect* out) {
    // Asks are counted even when there is nothing to redraw. The rectangle is not used up, so it
    // is given again until the test empties it.
    ++g_comp->late_asks;
    if (empty(g_comp->late)) return 0;
    *out = g_comp->late;
    return 1;
  };
  m.chrome_overlay = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, const Rect* r, Rect* need) {
    ++g_comp->measures;
    *need = g_comp->need;
    const Rect& n = *need;
    // Answers 1 only when the need is not empty and sticks out of r. A need of {0,0,10,10} inside
    // {0,0,20,20} gives 0, while {0,0,30,10} gives 1; need is written in both cases.
    return !empty(n) && !(n.x0 >= r->x0 && n.y0 >= r->y0 && n.x1 <= r->x1 && n.y1 <= r->y1) ? 1 : 0;
  };
  m.chrome_draw = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, const Rect* r) {
    g_comp->chrome.push_back(*r);
  };
  m.chrome_need_met = [](int32_t flag) { g_comp->need_met.push_back(flag); };
  m.chrome_pass_kind1 = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, Rect* r) {
    g_comp->chrome.push_back(*r);
    // Only the partial kinds add here, while chrome_draw adds to chrome alone, so the two lists
    // match by index only as long as chrome_draw has not run.
    g_comp->chrome_kinds.push_back(1);
  };
  m.chrome_pass_kind2 = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, Rect* r) {
    g_comp->chrome.push_back(*r);
    g_comp->chrome_kinds.push_back(2);
  };
  m.compose_windowless_pass = [](const Surface*, int32_t, int32_t, const ViewMapping*, int32_t, const Rect* leave,
                                 Rect* out) {
    g_comp->palette_leave = leave;
    // Copied because the pointer may outlive the caller's rectangle. A pass without a leave-out
    // area keeps the older copy, so check palette_leave for null first.
    if (leave != nullptr) g_comp->palette_leave_rect = *leave;
    *out = g_comp->palette_rect;
    return g_comp->palette;
  };
  m.compose_palette_step = [](const Surface*, const Rect* r, int32_t mode, Rect* out) {
    g_comp->steps.push_back({*r, mode});
    *out = *r;
    return g_comp->step_answer;
  };
  m.compose_layers_on = [] { return g_comp->layers_on; };
  m.compose_layers_frame_rect = [](Rect* out) {
    *out = g_comp->frame_rect;
    return g_comp->layers_frame;
  };
  m.compose_layers_part_rects = [](const Rect* part, Rect* out, int32_t capacity) {
    if (g_comp->part_rects_fail || capacity < 1) return -1;
    out[0] = *part;
    return 1;
  };
  m.compose_layers_damage_list = [](Rect* out, int32_t capacity) {
    // Too little room fails the whole call instead of cutting the list: five rectangles with a
    // capacity of 4 give -1 and write nothing. layer_damage_none starts at 1, so a test must clear
    // it before its list counts.
    if (g_comp->layer_damage_none || static_cast<int32_t>(g_comp->layer_damage.size()) > capacity) return -1;
    for (size_t i = 0; i < g_comp->layer_damage.size(); ++i) out[i] = g_comp->layer_damage[i];
    return static_cast<int32_t>(g_comp->layer_damage.size());
  };
}

FakeCompositor::~FakeCompositor() {
  modern_routines = ModernRoutines{};
  g_comp = nullptr;
}

FakeCompositor* FakeCompositor::current() { return g_comp; }

FakeZoom::FakeZoom() {
  g_zoom = this;
  ZoomRoutines& z = zoom_routines;
  z.layer_rects = [](int32_t, int32_t, Rect* out, int32_t capacity) {
    int32_t n = 0;
    for (const Rect& r : g_zoom->rects) {
      if (n < capacity) out[n++] = r;
    }
    return n;
  };
  z.largest_rect = [](int32_t, int32_t, Rect* out) {
    if (g_zoom->rects.empty()) return 0;
    *out = g_zoom->rects.front();
    return 1;
  };
  z.released_rect = [](Rect* out) {
    if (empty(g_zoom->released)) return 0;
    *out = g_zoom->released;
    g_zoom->released = Rect{0, 0, 0, 0};
    return 1;
  };
  z.compose = [](uint32_t*, int32_t, int32_t, Rect* r) {
    // Recorded before the union below, so drawn holds what the caller asked for, while the caller
    // gets the grown rectangle back through r.
    g_zoom->drawn.push_back(*r);
    if (empty(g_zoom->grows)) return;
    host_rect_union(r, g_zoom->grows);
    g_zoom->grows = Rect{0, 0, 0, 0};
  };
  z.change_pending = [] { return g_zoom->change; };
  z.layer_shown = [] { return g_zoom->shown; };
  z.take_core_frame = [](const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect*) { ++g_zoom->frames; };
  z.set_dos_instance = [](int32_t instance) { g_zoom->dos_instance = instance; };
}

FakeZoom::~FakeZoom() {
  zoom_routines = ZoomRoutines{};
  g_zoom = nullptr;
}

FakeZoom* FakeZoom::current() { return g_zoom; }

FakeDos::FakeDos() {
  g_dos = this;
  DosRoutines& d = dos_routines;
  d.mux_enabled_mask = [] { return 7; };
  d.mux_shown_index = [] { return g_dos->shown; };
  d.mux_select = [](int32_t instance) {
    // Counts each request, also one for the instance already shown, which answers 0 because
    // nothing switches.
    ++g_dos->selects;
    if (instance == g_dos->shown) return 0;
    g_dos->shown = instance;
    return 1;
  };
  d.bitmaps_overlay_count = [] { return g_dos->overlays; };
}

FakeDos::~FakeDos() {
  dos_routines = DosRoutines{};
  g_dos = nullptr;
}

FakeDos* FakeDos::current() { return g_dos; }
