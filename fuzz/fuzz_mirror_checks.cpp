// Fuzzes the mirror checks' call handler over call events and game memory the input builds: the
// watched tile and redraw calls in any order and phase, from their own and other return addresses,
// with argument addresses anywhere in the data segment, tile handles of blocks of any size, live,
// freed or none, and (when the input asks) the map window's ports over an offscreen bitmap of any
// size whose port claims any size, a view anywhere and the picture changed between a redraw's
// entry and exit. Every read of game memory must stay inside a descriptor and every write of the
// painters inside the replica (ASan watches every host byte), and the counts must stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/diag/mirror_checks.h"
#include "present/probe.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/w16_imports.h"
#include "zoom/zoom_routines.h"

#include "fuzz_bytes.h"

namespace {

void mirror_checks_check(bool ok) {
  if (!ok) std::abort();
}

void ignore(void*, const char*) {}

// A painter that fills every pixel it is given, after checking that its clip lies in its port.
void fill_square(int32_t, int32_t, const ZoomPort* port, int32_t px, int32_t py, const Rect* clip, int32_t flags,
                 ZoomSquareLooks* looks) {
  mirror_checks_check(clip->x0 >= 0 && clip->y0 >= 0 && clip->x1 <= port->width && clip->y1 <= port->height);
  for (int32_t y = py; y < py + 32; ++y)
    for (int32_t x = px; x < px + 32; ++x)
      if (x >= clip->x0 && x < clip->x1 && y >= clip->y0 && y < clip->y1)
        port->pixels[y * port->pitch + x] = static_cast<uint8_t>(x ^ y);
  *looks = ZoomSquareLooks{flags & 2 ? (px & 1023) : -1, -1};
}

// Labels a box beside the square, after checking their clip as the square painter does.
void fill_label(int32_t, const char*, int32_t px, int32_t py, const ZoomPort* port, const Rect* clip) {
  ZoomSquareLooks looks{};
  fill_square(0, 0, port, px, py + 24, clip, 0, &looks);
}
// A world that shows every square, with a city on every other one.
const WorldSnapshot* every_square() {
  static WorldSnapshot s = [] {
    WorldSnapshot w = *ZoomRoutines{}.world_snapshot();
    w.city_map_mode = 1;
    return w;
  }();
  return &s;
}
int32_t cities_layer(const WorldSnapshot*, int32_t x, int32_t y) { return (x + y) & 1; }
int32_t city_here(const WorldSnapshot*, int32_t x, int32_t y) { return (x * 50 + y) & 127; }

// The map window's ports over a fresh offscreen bitmap, with what the input says of them.
void map_window(FuzzBytes& in, uint8_t** pixels, uint32_t* bytes) {
  // w16's palette takes its static colours from the game's segment.
  for (const GameGlobal* g : {&gg::g_mapWindowPort, &gg::g_staticSystemColors, &gg::g_mapOffscreenPort,
                              &gg::g_mapViewLeft, &gg::g_mapScrollX})
    vm_define_selector(g->segment, kDescData, nullptr, 0, 0x10000);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  const auto w = static_cast<int16_t>(1 + in.take(1) % 100), h = static_cast<int16_t>(1 + in.take(1) % 80);
  const uint16_t bitmap = CreateBitmap(w, h, 1, 8, 0);
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  *pixels = w16_gdi_object(bitmap)->bitmap.pixels;
  *bytes = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
  const FarPtr off = gg::g_mapOffscreenPort.base();
  vm_write16(off + 12, static_cast<uint16_t>(in.take(1) < 128 ? w : in.take(2)));
  vm_write16(off + 14, static_cast<uint16_t>(in.take(1) < 128 ? h : in.take(2)));
  vm_write16(off + 24, dc);
  vm_write16(off + 26, bitmap);
  const FarPtr port = gg::g_mapWindowPort.base();
  for (uint32_t i = 0; i < 4; ++i) vm_write16(port + 10 + 2 * i, static_cast<uint16_t>(in.take(2)));
  vm_write16(gg::g_mapViewLeft.base(), static_cast<uint16_t>(in.take(1) % 90 - 5));
  vm_write16(gg::g_mapViewTop.base(), static_cast<uint16_t>(in.take(1) % 60 - 5));
  vm_write16(gg::g_mapScrollX.base(), static_cast<uint16_t>(in.take(1) % 40));
  vm_write16(gg::g_mapScrollY.base(), static_cast<uint16_t>(in.take(1) % 40));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  vm_reset();
  const uint32_t segment = 1 + in.take(2);
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, segment);
  std::vector<uint16_t> handles{0, 2, 0xFFFF};
  const uint32_t blocks = in.take(1) % 6;
  for (uint32_t i = 0; i < blocks; ++i) {
    uint16_t handle = 0;
    const uint32_t bytes = in.take(2) % 2100;
    const uint16_t sel = vm_alloc_block(bytes + 1, 0, &handle);
    if (sel == 0) continue;
    handles.push_back(handle);
    const uint32_t fill = in.take(1);
    for (uint32_t b = 0; b < 4 && b <= bytes; ++b) vm_write8(vm_far(sel, b), (b & 1) != 0 ? 0 : (fill & 1) != 0 ? 32 : fill);
    if ((in.take(1) & 7) == 0) vm_free_block(sel);
  }
  uint8_t* pixels = nullptr;
  uint32_t bytes = 0;
  if ((in.take(1) & 1) != 0) map_window(in, &pixels, &bytes);
  zoom_routines.zoom_paint_square = fill_square;
  zoom_routines.zoom_paint_city_label = fill_label;
  zoom_routines.world_snapshot = every_square;
  zoom_routines.zoom_world_square_layers = cities_layer;
  zoom_routines.zoom_world_city_at = city_here;
  if (mirror_checks_start(1, &ignore, nullptr) != 0) return 0;
  static constexpr uint16_t kHooks[] = {121, 122, 124, 124, 125, 127, 217, 219, 219, 221, 0, 234, 300};
  static constexpr uint32_t kReturns[] = {0x11100579, 0x111005B8, 0x111004AE, 0x12081B69, 0, 0x11100580};
  while (in.at < in.size) {
    CallEvent e{};
    e.hook = kHooks[in.take(1) % (sizeof kHooks / sizeof kHooks[0])];
    e.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
    e.return_address = kReturns[in.take(1) % (sizeof kReturns / sizeof kReturns[0])];
    e.args = vm_far(kVmDataSelector, in.take(2));
    e.site = -1;
    const uint32_t words = in.take(1) % 5;
    for (uint32_t w = 0; w < words; ++w) {
      const uint32_t at = in.take(2);
      const uint32_t value = (in.take(1) & 1) != 0 ? handles[in.take(1) % handles.size()] : in.take(2);
      if (at + 1 < segment) vm_write16(vm_far(kVmDataSelector, at), value);
    }
    // A redraw's own arguments: the map window's port first, then the offscreen port or a rectangle.
    const uint32_t shape = in.take(1);
    const uint32_t at = vm_off(e.args);
    if ((shape & 1) != 0 && at + 10 <= segment) {
      vm_write32(e.args, gg::g_mapWindowPort.base());
      vm_write16(vm_far_add(e.args, 4), static_cast<uint16_t>(shape >> 6));
      vm_write32(vm_far_add(e.args, 6), (shape & 2) != 0 ? gg::g_mapOffscreenPort.base() : e.args);
      if ((shape & 8) != 0 && at + 20 <= segment) vm_write32(vm_far_add(e.args, 4), vm_far_add(e.args, 12));
    }
    if (pixels != nullptr && (shape & 4) != 0) pixels[in.take(2) % bytes] = static_cast<uint8_t>(in.take(1));
    mirror_on_call(e);
    const MirrorCounts c = mirror_counts();
    mirror_checks_check(c.tile_depth >= 0 && c.keys <= kMirrorKeyLimit && c.mismatched <= c.checks);
    mirror_checks_check(c.kind_checks[kMirrorKey] + c.kind_checks[kMirrorRender] + c.kind_checks[kMirrorSettled] ==
                        c.checks);
  }
  mirror_checks_end();
  mirror_checks_check(mirror_counts().active == 0);
  zoom_routines = ZoomRoutines{};
  return 0;
}
