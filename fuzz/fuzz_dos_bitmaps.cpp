// Fuzzes the bitmap cache: random game memory under the port conversions' argument blocks and the
// text calls, then a random sequence of bitmap events, gets and frees, drawing calls and blits,
// probed calls entered and left, rule and provider changes and resets, with providers whose
// callbacks get and free entries again. The cache's counts stay consistent with its slots, no
// two slots share a key, and its stacks stay within their sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_bitmaps.h"
#include "fuzz_bytes.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/core_events.h"
#include "present/probe_tables.h"

namespace {

void dos_bitmaps_check(bool ok) {
  if (!ok) std::abort();
}

DosEngine* g_engine = nullptr;
FuzzBytes* g_bitmaps_in = nullptr;

uint16_t fuzz_bm_flags(uint16_t) { return 3; }
int16_t fuzz_bm_site(uint16_t, uint32_t return_address) { return return_address & 1 ? 3 : -1; }

int32_t fuzz_bm_claim(uint8_t, uint16_t, int32_t, int32_t, uint32_t, DosBitmapClaim* out, void**, void*) {
  const uint32_t v = g_bitmaps_in->take(1);
  *out = DosBitmapClaim{static_cast<uint8_t>(1 + v % 3), static_cast<int32_t>(v % 40), static_cast<int32_t>(v % 23),
                        static_cast<uint8_t>(v & 0x80 ? 2 : 0)};
  return static_cast<int32_t>(v % 3) - 1;
}
int32_t fuzz_bm_draw(DosBitmapEntry*, const DrawRecord*, void*) {
  return static_cast<int32_t>(g_bitmaps_in->take(1) & 1);
}
int32_t fuzz_bm_blit(DosBitmapEntry*, DosBitmapEntry*, const DrawRecord*, void*) {
  return static_cast<int32_t>(g_bitmaps_in->take(1) & 1);
}
// Callbacks that call the cache again, as the input says.
void fuzz_bm_again(DosBitmapEntry*) {
  const uint32_t v = g_bitmaps_in->take(1);
  if (v & 1) dos_bitmap_get(g_engine, static_cast<uint8_t>(1 + (v >> 1 & 1)), static_cast<uint16_t>(v >> 2 & 15), 0, 1);
  if (v & 2) dos_bitmap_free(g_engine, dos_bitmap_find(g_engine, 1, static_cast<uint16_t>(v >> 4), 0));
}
void fuzz_bm_resized(DosBitmapEntry* entry, int32_t, int32_t, void*) { fuzz_bm_again(entry); }
void fuzz_bm_released(DosBitmapEntry* entry, void*) { fuzz_bm_again(entry); }
int32_t fuzz_bm_resolve(const CallEvent*, uint8_t* kind, uint16_t* handle, void*) {
  const uint32_t v = g_bitmaps_in->take(1);
  *kind = static_cast<uint8_t>(1 + (v & 1));
  *handle = static_cast<uint16_t>(v >> 1 & 15);
  return v & 0x80 ? 0 : 1;
}
void fuzz_bm_end(const CallEvent*, DosBitmapEntry* entry, uint32_t, const DosOverlaySummary* s, void*) {
  dos_bitmaps_check(s->text_length <= kDosOverlayText && s->deferred_count <= kDosDeferredBlits);
  fuzz_bm_again(entry);
}

void consistent(DosEngine* e) {
  const DosBitmapCache* c = &e->bitmaps;
  int32_t live = 0;
  for (int32_t i = 0; i < kDosBitmapEntries; ++i) {
    live += c->entries[i].in_use;
    dos_bitmaps_check(c->keys[i] == 0 || c->entries[i].in_use);
    for (int32_t j = 0; j < i && c->keys[i] != 0; ++j) dos_bitmaps_check(c->keys[j] != c->keys[i]);
  }
  dos_bitmaps_check(live == c->in_use);
  dos_bitmaps_check(c->overlay_count >= 0 && c->overlay_count <= kDosProbeOverlays);
  dos_bitmaps_check(c->call_count >= 0 && c->call_count <= kDosProbeCalls);
  dos_bitmaps_check(c->conversion_count >= 0 && c->conversion_count <= kDosBitmapConversions);
  dos_bitmaps_check(c->rule_count >= 0 && c->rule_count <= kDosProbeRules);
  dos_bitmaps_check(!c->top_entry || (c->top_entry->in_use && c->top_entry->shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  g_bitmaps_in = &in;
  vm_reset();
  static uint8_t game[0x1000];
  // The first bytes from the input (the ports' far pointers and words), then a fixed pattern.
  for (uint32_t i = 0; i < sizeof game; ++i) game[i] = static_cast<uint8_t>(i < 48 ? in.take(1) : i * 31);
  vm_define_selector(0x12D8, kDescScratch, game, sizeof game, sizeof game);
  // One record for the whole run, kept reachable: its screens live as long as the process.
  static DosEngine* e = [] {
    DosEngine* made = new DosEngine;
    dos_engine_init(made, 0);
    dos_frame_ready(made);
    made->probes = DosProbeQueries{fuzz_bm_flags, fuzz_bm_site};
    return made;
  }();
  g_engine = e;
  dos_bitmaps_reset(e);
  const DosBitmapProviderDesc desc{3, fuzz_bm_claim, fuzz_bm_draw, fuzz_bm_blit, fuzz_bm_resized, fuzz_bm_released};
  dos_bitmaps_add_provider(e, "city", &desc, nullptr);
  for (int32_t step = 0; step < 96 && in.at < in.size; ++step) {
    const uint32_t op = in.take(1) % 10;
    const uint16_t handle = static_cast<uint16_t>(in.take(1) & 15);
    const uint8_t kind = static_cast<uint8_t>(1 + (in.take(1) & 1));
    if (op == 0) {
      WindowEvent ev{};
      ev.kind = kCoreEventBitmap;
      ev.bitmap.bitmap = handle;
      ev.bitmap.action = static_cast<uint16_t>(1 + in.take(1) % 4);
      ev.bitmap.width = static_cast<uint16_t>(in.take(2));
      ev.bitmap.height = static_cast<uint16_t>(in.take(1));
      ev.bitmap.rect = W16Rect{0, 0, static_cast<int16_t>(in.take(1)), 8};
      dos_bitmaps_message(e, &ev);
    } else if (op == 1) {
      dos_bitmap_get(e, kind, handle, in.take(1) % 3, static_cast<int32_t>(in.take(1) & 1));
    } else if (op == 2) {
      DrawRecord r{};
      r.kind = static_cast<uint16_t>(1 + in.take(1) % 9);
      r.bitmap = static_cast<uint16_t>(in.take(1) & 15);
      r.on_screen = static_cast<uint8_t>(in.take(1) & 1);
      for (int16_t& a : r.args) a = static_cast<int16_t>(in.take(2));
      r.args[5] = static_cast<int16_t>(in.take(1) & 15);
      r.source_x = static_cast<int16_t>(in.take(2));
      r.source_y = static_cast<int16_t>(in.take(2));
      r.rop_or_colour = in.take(1) & 1 ? 0xCC0020 : 0x8800C6;
      r.string = 0x12D80000 | (in.take(2) & 0xFFF);
      r.count = static_cast<uint16_t>(in.take(2));
      WindowEvent ev{};
      ev.kind = kCoreEventDraw;
      ev.handle = handle;
      ev.draw = &r;
      dos_bitmaps_message(e, &ev);
    } else if (op == 3 || op == 4) {
      CallEvent c{};
      c.hook = static_cast<uint16_t>(in.take(1) & 1 ? kHookGR_PortDataToBitmap : 5 + in.take(1) % 3);
      c.phase = static_cast<uint8_t>(op == 3 ? 1 : 2);
      c.return_address = in.take(1) % 6;
      c.site = static_cast<int16_t>(in.take(1) % 5) - 1;
      c.args = 0x12D80000 | (in.take(1) % 44);
      dos_bitmaps_call(e, &c);
    } else if (op == 5) {
      DosProbeRule rules[4];
      const int32_t n = static_cast<int32_t>(in.take(1) % 5);
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t v = in.take(1);
        rules[i] = DosProbeRule{static_cast<uint16_t>(5 + v % 3), v & 8 ? 1u : 0u, static_cast<uint8_t>(v >> 4 & 7),
                                static_cast<uint8_t>(in.take(1) & 3), v & 0x80 ? fuzz_bm_resolve : nullptr, nullptr,
                                fuzz_bm_end, nullptr};
      }
      dos_bitmaps_set_rules(e, in.take(1) & 1 ? "replay" : "city", rules, n);
    } else if (op == 6) {
      dos_bitmaps_remove_provider(e, in.take(1) & 1 ? "city" : "replay");
      dos_bitmaps_add_provider(e, "city", &desc, nullptr);
    } else if (op == 7) {
      WindowEvent ev{};
      ev.kind = static_cast<uint16_t>(in.take(1) & 1 ? kWinEvCreated : kWinEvDestroyed);
      ev.handle = handle;
      dos_bitmaps_message(e, &ev);
    } else if (op == 8) {
      dos_bitmaps_set_top(e, handle);
    } else if (in.take(1) % 8 == 0) {
      dos_bitmaps_reset(e);
    }
    consistent(e);
  }
  g_bitmaps_in = nullptr;
  return 0;
}
