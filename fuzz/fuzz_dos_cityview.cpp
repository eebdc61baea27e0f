// Fuzzes the city view module over random game memory: a script of ShowCityView, the founding
// picture and the animations with their dialogs, ports, texts and copies, window and bitmap
// events and frames, in one of the three styles, with every read of the game served from the
// input's bytes (some of them short), the DOS tables from them too and one picture of random
// pixels, width and EGA map standing for every DOS picture. The lists stay within their limits,
// the fade within its sixteen steps, and the window answer follows the showing answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_cityview.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_picture.h"
#include "fuzz_bytes.h"
#include "fuzz_game_memory.h"
#include "fuzz_screen_events.h"
#include "present/core_events.h"

namespace {

uint8_t g_cityview_pixels[321 * 200];
DosPicture g_cityview_picture;
uint8_t g_cityview_has_picture;

void dos_cityview_check(bool ok) {
  if (!ok) std::abort();
}

const DosPicture* any_cityview_picture(int32_t) { return g_cityview_has_picture ? &g_cityview_picture : nullptr; }

constexpr uint16_t kCityviewHooks[12] = {71, 88, 89, 90, 91, 93, 101, 170, 175, 176, 177, 181};
constexpr uint32_t kCityviewPlaces[14] = {0x11B00A3B, 0x11B01068, 0x11B010AC, 0x11B010FE, 0x11B01EF4,
                                  0x11B022C4, 0x11B0261A, 0x11B8150D, 0x11B81698, 0x11B816DC,
                                  0x11B8181D, 0x11B00100, 0x11A80100, 0x10D00123};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  const uint32_t look = in.take(1);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(look % 3));
  g_cityview_has_picture = (look >> 2 & 1) == 0;
  std::memset(&g_cityview_picture, 0, sizeof g_cityview_picture);
  g_cityview_picture.width = static_cast<int16_t>(319 + in.take(1) % 3);
  g_cityview_picture.height = static_cast<int16_t>(1 + in.take(1) % 200);
  g_cityview_picture.ega_map_seen = static_cast<uint8_t>(in.take(1) & 1);
  g_cityview_picture.ega_first = static_cast<uint8_t>(in.take(1));
  g_cityview_picture.ega_last = static_cast<uint8_t>(in.take(1));
  for (uint8_t& b : g_cityview_picture.ega_map) b = static_cast<uint8_t>(in.take(1));
  const FuzzGameMemory& memory = fuzz_game_memory();
  for (uint32_t i = 0; i < sizeof g_cityview_pixels; ++i)
    g_cityview_pixels[i] = memory.bytes[(i * 7u) % sizeof memory.bytes];
  g_cityview_picture.pixels = g_cityview_pixels;
  dos_bitmaps_reset(e);
  e->cityview.readers = DosCityViewReaders{fuzz_game_memory_read, any_cityview_picture, fuzz_game_memory_table_word};
  dos_cityview_reset(e);
  for (int32_t step = 0; step < 64 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 6;
    const uint64_t time = in.take(4);
    if (pick < 3) {
      const CallEvent c = fuzz_screen_call_event(in, kCityviewHooks, 12, kCityviewPlaces, 14, time);
      dos_cityview_call(e, &c);
    } else if (pick == 3) {
      WindowEvent w = fuzz_screen_window_event(in, time);
      dos_cityview_message(e, &w);
    } else if (pick == 4) {
      DosBitmapEntry* entry = dos_bitmap_get(e, static_cast<uint8_t>(1 + in.take(1) % 2),
                                             static_cast<uint16_t>(in.take(1)), 0, 1);
      if (entry != nullptr) dos_cityview_check(dos_is_cityview_bitmap(e, entry) <= 1);
    } else {
      dos_cityview_frame(e, time);
    }
    const DosCityViewState& s = e->cityview.state;
    dos_cityview_check(s.port_count <= kDosViewPorts);
    dos_cityview_check(s.claimed_count <= kDosViewClaims);
    dos_cityview_check(s.fade_count <= 16);
    dos_cityview_check(s.anim_kind <= 3);
    dos_cityview_check(s.seq_mode <= 3);
    dos_cityview_check(dos_cityview_showing(e) || dos_cityview_current(e) == 0);
    dos_cityview_check(dos_cityview_busy(e) <= 1);
  }
  // Every activity ends with its functions' exits.
  for (uint16_t hook : {uint16_t{170}, uint16_t{175}, uint16_t{181}}) {
    CallEvent c{};
    c.hook = hook;
    c.phase = 2;
    c.virtual_us = ~0ull >> 1;
    dos_cityview_call(e, &c);
  }
  WindowEvent gone{};
  gone.kind = kWinEvDestroyed;
  gone.handle = e->cityview.state.window;
  dos_cityview_message(e, &gone);
  dos_cityview_check(!e->cityview.state.anim_kind && !e->cityview.state.found_active);
  return 0;
}
