// Fuzzes the city screen module over random game memory: a script of ProcessCity visits, dialogs,
// ports, tiles, bitmap events, screen stacks, copies into the city window, drawings, frames, keys
// and presses, with every read of the game served from the input's bytes (some of them short) and
// a map source answering from them too. Every answer is one the engine can carry out, the visit's
// counts stay within their bounds and no drawing leaves the front screen's pages.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/surface/dos_surface.h"
#include "fuzz_bytes.h"
#include "fuzz_game_memory.h"
#include "fuzz_screen_events.h"
#include "present/core_events.h"
#include "present/probe.h"

namespace {


// Abort works in builds that drop assert, and the fuzzer reports it as a crash with the input that
// caused it.
void dos_city_check(bool ok) {
  if (!ok) std::abort();
}


// The index runs down a column of 50 before moving to the next x, and each layer starts 4000 bytes
// on: x 2, y 3, layer 1 gives 100 + 3 + 4000 = 4103. The unsigned arithmetic lets negative
// coordinates wrap, and the final remainder keeps the index inside the array.
int32_t memory_at(int32_t x, int32_t y, int32_t layer) {
  const FuzzGameMemory& m = fuzz_game_memory();
  return m.bytes[(static_cast<uint32_t>(x) * 50u + static_cast<uint32_t>(y) + 4000u * layer) % sizeof m.bytes];
}

// Fills a 16 by 16 square on page 0 in one colour. The clip's right and bottom edges are
// exclusive, and it alone limits what is written.
void paint(int32_t x, int32_t y, DosScreen* screen, int32_t px, int32_t py, const Rect* clip) {
  DosSurface* page = &screen->pages[0];
  const uint8_t colour = static_cast<uint8_t>(memory_at(x, y, 0));
  for (int32_t r = py; r < py + 16; ++r)
    for (int32_t c = px; c < px + 16; ++c)
      if (c >= clip->x0 && c < clip->x1 && r >= clip->y0 && r < clip->y1) dos_surface_set_pixel(page, c, r, colour);
}

// Entries are positional, so their order must match the struct. The remainders shift byte values
// into ranges that start at -1: % 14 - 1 gives -1 to 12, so byte 27 becomes 12.
const DosMapSource kFuzzMap{
    [](int32_t x, int32_t y) { return memory_at(x, y, 0) % 14 - 1; },
    [](int32_t x, int32_t y) { return memory_at(x, y, 1); },
    [](int32_t x, int32_t y) { return memory_at(x, y, 2) & 1; },
    [](int32_t x, int32_t y) { return memory_at(x, y, 3); },
    [](int32_t x, int32_t y) { return memory_at(x, y, 2) % 10 - 1; },
    [](int32_t, int32_t, int32_t* nation) {
      *nation = -1;
      // Both the return value and the out parameter say -1, so the caller never reads an unset
      // nation.
      return -1;
    },
    [](int32_t x, int32_t y) { return memory_at(x, y, 3); },
    paint,
    paint,
    [](int32_t nation, int32_t unit, DosScreen* screen, int32_t px, int32_t py, const Rect* clip) {
      // Nation and unit stand in for x and y here, merely to pick the colour byte.
      paint(nation, unit, screen, px, py, clip);
    },
};

constexpr uint32_t kCityPlaces[4] = {0x103000F8, 0x103001A0, 0x103001C8, 0x11A80100};
// The lengths of this array and the one above are passed as literal 8 and 4 below, so they must
// change together.
constexpr uint16_t kCityHooks[8] = {21, 71, 91, 114, 167, 168, 170, 5};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  // One record for the whole run, kept reachable: its screens live as long as the process.
  static DosEngine* e = [] {
    DosEngine* made = new DosEngine;
    dos_engine_init(made, 0);
    dos_frame_ready(made);
    return made;
  }();
  // The engine outlives a run, so bitmap and city state left by the previous input is reset before
  // the script starts.
  dos_bitmaps_reset(e);
  e->city.source.read = fuzz_game_memory_read;
  dos_city_reset(e);
  dos_city_set_map_source(e, (in.take(1) & 1) ? &kFuzzMap : nullptr);
  for (int32_t step = 0; step < 48 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 8;
    // Time is drawn afresh for each step, so it can run backwards between steps.
    const uint64_t time = in.take(4);
    if (pick < 3) {
      const CallEvent c = fuzz_screen_call_event(in, kCityHooks, 8, kCityPlaces, 4, time);
      dos_city_call(e, &c);
    } else if (pick == 3) {
      WindowEvent w = fuzz_screen_window_event(in, time);
      dos_city_message(e, &w);
    } else if (pick == 4) {
      // The extra one in the remainder lets the stack be completely full as well as empty.
      e->screens.count = static_cast<int32_t>(in.take(1) % (kDosScreenStackDepth + 1));
      for (int32_t i = 0; i < e->screens.count; ++i) {
        // Clearing first keeps fields from an earlier step's entry out of this one.
        e->screens.entries[i] = DosScreenEntry{};
        e->screens.entries[i].definition = &kDosScreenDefTable[in.take(1) % kDosScreenDefs];
        e->screens.entries[i].window = static_cast<uint16_t>(in.take(1));
      }
      dos_city_watch(e, time);
    } else if (pick == 5) {
      DosBitmapEntry* entry = dos_bitmap_get(e, static_cast<uint8_t>(1 + in.take(1) % 2),
                                             static_cast<uint16_t>(in.take(1)), 0, 1);
      const int32_t slot = dos_bitmaps_provider_slot(e, "city", 0);
      if (entry != nullptr && slot >= 0) {
        DrawRecord r{};
        r.rop_or_colour = (in.take(1) & 1) ? 0xCC0020 : in.take(4);
        const DosBitmapProvider& p = e->bitmaps.providers[slot];
        // Calls the blit through the registered provider with its own data pointer.
        p.desc.blit(entry, nullptr, &r, p.data);
      }
    } else if (pick == 6) {
      e->city.visit.city = static_cast<int16_t>(in.take(1));
      if (in.take(1) & 1) e->city.visit.button_blink_armed = 1;
      dos_city_draw(e, time);
    } else {
      static constexpr char kSubmodes[4] = {0, 'a', 's', 'p'};
      // One byte steers the whole step. 0x1D sets bit 0, bits 1 and 2 give 2 and so submode 's',
      // bit 3 moves the cursor, and bits 4 and 5 give 1, a key.
      const uint32_t how = in.take(1);
      if (how & 1) e->city.visit.submode = kSubmodes[how >> 1 & 3];
      // The signed byte cast allows negative cursors: 0xFF becomes -1.
      if (how & 8) e->city.visit.cursor = static_cast<int16_t>(static_cast<int8_t>(in.take(1)));
      // Zeroed because the frame branch never fills it, yet the checks below still read it.
      DosCityAnswer a{};
      if ((how >> 4 & 3) == 1) {
        dos_city_key(e, static_cast<int32_t>(in.take(1)), static_cast<uint16_t>(in.take(2)), time, &a);
      } else if ((how >> 4 & 3) == 2) {
        // x spans -40 to 359 and y -30 to 229, so presses also land at negative positions.
        const int32_t x = static_cast<int32_t>(in.take(2) % 400) - 40, y = static_cast<int32_t>(in.take(2) % 260) - 30;
        dos_city_press(e, static_cast<int32_t>(in.take(1) & 1), x, y, time, &a);
      } else {
        dos_city_frame(e, time);
      }
      // Only the characters the engine can type.
      dos_city_check(a.kind <= 3);
      if (a.kind == 1)
        dos_city_check((a.character >= 'a' && a.character <= 'z') || (a.character >= '1' && a.character <= '9') ||
                       a.character == '#');
    }
    // Checked after each step, whichever branch ran, so a broken bound is caught at the step that
    // caused it.
    const DosCityVisit& v = e->city.visit;
    dos_city_check(v.tile_bitmap_count <= 4);
    dos_city_check(v.nesting >= 0);
    dos_city_check(v.port_pending <= 2);
    dos_city_check(v.stack_index >= -1 && v.stack_index < kDosScreenStackDepth);
  }
  // The script may stop in the middle of a visit, and ending it must still leave the visit
  // inactive.
  dos_city_end(e, 0);
  dos_city_check(!e->city.visit.active);
  return 0;
}
