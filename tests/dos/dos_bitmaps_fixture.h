// The bitmap cache's tests: one engine over w16 windows, bitmaps and device contexts the tests
// make, with every probe code watched on entry and exit, the problem counters cleared, game
// memory for argument blocks and texts, and a recording provider whose answers the test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/draw/dos_bitmaps.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "machine/vm_memory.h"
#include "present/core_events.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_user_fixture.h"

inline constexpr int32_t kBmNoteShadowFull = 10;
inline constexpr int32_t kBmNoteUnexplained = 11;
inline constexpr int32_t kBmNoteMacroConfig = 13;
inline constexpr int32_t kBmNoteMacroFull = 14;
inline constexpr int32_t kBmNoteBracketDeep = 15;
inline constexpr int32_t kBmNoteExitOrphan = 16;
inline constexpr int32_t kBmNoteDetached = 23;
inline constexpr int32_t kBmNoteOffPage = 29;
inline constexpr uint32_t kBmMemory = 0x12D80000;  // game memory the tests write: 64 KB
inline constexpr uint32_t kBmSrcCopy = 0xCC0020;
inline constexpr uint32_t kBmSrcAnd = 0x8800C6;

inline bool dos_bm_rect_is(const Rect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return r.x0 == x0 && r.y0 == y0 && r.x1 == x1 && r.y1 == y1;
}

// The probes as the tests have them: every code watched both ways but those in exit_less; one
// call site known.
struct DosBmProbes {
  static inline uint16_t exit_less = 0xFFFF;
  static inline uint32_t known_site = 0x0E360042;
  static uint16_t flags(uint16_t hook) { return hook == exit_less ? 1 : 3; }
  static int16_t site(uint16_t, uint32_t return_address) { return return_address == known_site ? 7 : -1; }
};

// A provider that writes what it is asked into its log and answers as the test says.
struct DosBmProvider {
  int32_t claim_answer = 1;
  DosBitmapClaim claim{1, 16, 16, 0};
  int32_t draw_answer = 0;
  int32_t blit_answer = 0;
  std::vector<std::string> log;
  std::function<void(DosBitmapEntry*)> on_released;  // called inside the released callback

  static DosBmProvider* of(void* data) { return static_cast<DosBmProvider*>(data); }
  static int32_t claim_fn(uint8_t kind, uint16_t handle, int32_t w, int32_t h, uint32_t variant, DosBitmapClaim* out,
                          void** out_data, void* data) {
    DosBmProvider* p = of(data);
    p->log.push_back("claim " + std::to_string(kind) + ":" + std::to_string(handle) + ":" + std::to_string(variant) +
                     " " + std::to_string(w) + "x" + std::to_string(h));
    if (p->claim_answer > 0) {
      *out = p->claim;
      *out_data = p;
    }
    return p->claim_answer;
  }
  static int32_t draw_fn(DosBitmapEntry* entry, const DrawRecord* r, void* data) {
    of(data)->log.push_back("draw " + std::to_string(r->kind) + " v" + std::to_string(entry->variant));
    return of(data)->draw_answer;
  }
  static int32_t blit_fn(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord*, void* data) {
    of(data)->log.push_back("blit v" + std::to_string(target->variant) + (source ? " from entry" : ""));
    return of(data)->blit_answer;
  }
  static void resized_fn(DosBitmapEntry* entry, int32_t w, int32_t h, void* data) {
    of(data)->log.push_back("resized " + std::to_string(entry->handle) + " " + std::to_string(w) + "x" +
                            std::to_string(h));
  }
  static void released_fn(DosBitmapEntry* entry, void* data) {
    of(data)->log.push_back("released " + std::to_string(entry->handle));
    if (of(data)->on_released) of(data)->on_released(entry);
  }
  DosBitmapProviderDesc desc(uint8_t mask = 1) const {
    return DosBitmapProviderDesc{mask, claim_fn, draw_fn, blit_fn, resized_fn, released_fn};
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

class DosBitmapsTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    ASSERT_EQ(vm_define_selector(static_cast<uint16_t>(kBmMemory >> 16), kDescScratch, nullptr, 0, 0x10000), 0);
    ClassSpec spec;
    spec.name = "BmTest";
    ASSERT_NE(register_class(spec), 0);
    dos_data_reset_counters();
    DosBmProbes::exit_less = 0xFFFF;
    use(engine);
  }
  void TearDown() override {
    dos_data_reset_counters();
    W16UserTest::TearDown();
  }
  // Points the helpers at an engine, with the tests' probes and a fresh cache.
  void use(DosEngine* e) {
    e_ = e;
    e->probes = DosProbeQueries{DosBmProbes::flags, DosBmProbes::site};
    dos_frame_ready(e);
    dos_engine_reset_screens(e);
    dos_bitmaps_reset(e);
  }
  DosBitmapCache* cache() { return &e_->bitmaps; }
  static uint32_t note(int32_t n) { return dos_data_counter(n); }

  // A shown top-level window at host (x, y) of w x h.
  static uint16_t window(int16_t x, int16_t y, int16_t w, int16_t h) {
    return create("BmTest", "", kWsPopup | kWsVisible, x, y, w, h);
  }
  // A dialog of the template: the window and its dialog-created event.
  uint16_t dialog(uint16_t template_id, int16_t x, int16_t y, int16_t w, int16_t h) {
    const uint16_t hwnd = window(x, y, w, h);
    WindowEvent ev{};
    ev.kind = kWinEvDialogCreated;
    ev.handle = hwnd;
    ev.create.template_id = template_id;
    dos_bitmaps_message(e_, &ev);
    return hwnd;
  }
  void window_event(uint16_t kind, uint16_t hwnd, uint8_t sized = 0) {
    WindowEvent ev{};
    ev.kind = kind;
    ev.handle = hwnd;
    ev.move.sized = sized;
    dos_bitmaps_message(e_, &ev);
  }
  void bitmap_event(uint16_t action, uint16_t bitmap, uint16_t w = 0, uint16_t h = 0, W16Rect rect = {}) {
    WindowEvent ev{};
    ev.kind = kCoreEventBitmap;
    ev.bitmap.bitmap = bitmap;
    ev.bitmap.action = action;
    ev.bitmap.width = w;
    ev.bitmap.height = h;
    ev.bitmap.rect = rect;
    dos_bitmaps_message(e_, &ev);
  }
  // A drawing call: into a window (on_screen) or into a memory device context's bitmap.
  void draw(const DrawRecord& r, uint16_t hwnd = 0) {
    WindowEvent ev{};
    ev.kind = kCoreEventDraw;
    ev.handle = hwnd;
    ev.draw = &r;
    dos_bitmaps_message(e_, &ev);
  }
  static DrawRecord record(uint16_t kind, int16_t l, int16_t t, int16_t r, int16_t b) {
    DrawRecord d{};
    d.kind = kind;
    d.args[0] = l;
    d.args[1] = t;
    d.args[2] = r;
    d.args[3] = b;
    return d;
  }
  static DrawRecord into_bitmap(uint16_t kind, uint16_t bitmap, int16_t l = 0, int16_t t = 0, int16_t r = 8,
                                int16_t b = 8) {
    DrawRecord d = record(kind, l, t, r, b);
    d.bitmap = bitmap;
    return d;
  }
  static DrawRecord into_window(uint16_t kind, int16_t l = 0, int16_t t = 0, int16_t r = 8, int16_t b = 8) {
    DrawRecord d = record(kind, l, t, r, b);
    d.on_screen = 1;
    return d;
  }
  // A blit out of a bitmap (source x, y in its host units) with the destination rectangle.
  static DrawRecord blit_from(uint16_t source, int16_t sx, int16_t sy, int16_t l, int16_t t, int16_t r, int16_t b,
                              uint32_t rop = kBmSrcCopy) {
    DrawRecord d = into_window(kDrawBitBlt, l, t, r, b);
    d.args[5] = static_cast<int16_t>(source);
    d.source_x = sx;
    d.source_y = sy;
    d.rop_or_colour = rop;
    return d;
  }
  void call(uint16_t hook, uint8_t phase, uint32_t return_address, uint32_t args = 0, int16_t site = -1) {
    CallEvent c = dos_test_call(hook, phase, return_address, site);
    c.args = args;
    dos_bitmaps_call(e_, &c);
  }
  DosBitmapEntry* get(uint8_t kind, uint16_t handle, uint32_t variant = 0, int32_t create = 0) {
    return dos_bitmap_get(e_, kind, handle, variant, create);
  }
  DosBitmapEntry* find(uint8_t kind, uint16_t handle, uint32_t variant = 0) {
    return dos_bitmap_find(e_, kind, handle, variant);
  }
  int32_t add(const char* name, DosBmProvider* p, uint8_t mask = 1) {
    const DosBitmapProviderDesc d = p->desc(mask);
    return dos_bitmaps_add_provider(e_, name, &d, p);
  }
  // Every pixel of the entry's own surface set from the pattern, the dirty rectangle marked.
  template <class F>
  static void paint(DosBitmapEntry* entry, F colour) {
    DosSurface* s = &entry->own;
    const int32_t g = dos_surface_scale(s);
    for (int32_t y = 0; y < s->height / g; ++y)
      for (int32_t x = 0; x < s->width / g; ++x) dos_surface_set_pixel(s, x, y, static_cast<uint8_t>(colour(x, y)));
    dos_surface_dirty(s, 0, 0, s->width, s->height);
  }
  // The entries in use, counted from their slots (must equal the cache's own count).
  int32_t live() {
    int32_t n = 0;
    for (const DosBitmapEntry& entry : cache()->entries) n += entry.in_use;
    EXPECT_EQ(n, cache()->in_use);
    return n;
  }

  // Before the engine: its entries are released into them when it goes.
  DosBmProvider prov[4];
  DosTestEngine engine{0};
  DosEngine* e_ = nullptr;
};
