// Fuzzes the screen-element catalogue: random game memory under the shape tables and the calls'
// arguments, then a random sequence of the followed calls (picture reads, tile extractions entered
// and left with random returns and handles, sprite rebuilds) and draws of random handles. The
// counts stay consistent with the entries, the pending stack within its eight, and no draw writes
// outside the screen's pages.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_surface.h"
#include "fuzz_bytes.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "machine/vm_regs.h"
#include "present/probe.h"

namespace {

void dos_elements_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  vm_reset();
  static uint8_t game[0x10000];
  static uint8_t args[0x1000];
  for (uint8_t& b : game) b = static_cast<uint8_t>(in.take(1));
  std::memset(args, 0, sizeof args);
  for (uint32_t i = 0; i < 64; ++i) args[i] = static_cast<uint8_t>(in.take(1));
  vm_define_selector(0x1420, kDescScratch, game, sizeof game, sizeof game);
  vm_define_selector(0x12B0, kDescScratch, args, sizeof args, sizeof args);
  // One record for the whole run, kept reachable: its screens and index live as long as the process.
  static DosEngine* e = [] {
    DosEngine* made = new DosEngine;
    dos_engine_init(made, 0);
    dos_frame_ready(made);
    return made;
  }();
  dos_elements_reset(e);
  for (int32_t step = 0; step < 64 && in.at < in.size; ++step) {
    CallEvent c{};
    const uint32_t pick = in.take(1) % 5;
    c.hook = pick == 0 ? 88 : pick == 1 ? 110 : 165;
    c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
    c.return_address = in.take(1) % 4;
    c.args = 0x12B00000 | (in.take(1) % 48);
    vm_regs.ax = static_cast<uint16_t>(in.take(2));
    if (pick == 4) {
      DosPort* port = dos_screen_port(dos_front_screen(e), 0);
      dos_draw_element(e, port, static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2)),
                       static_cast<uint16_t>(in.take(2)));
    } else {
      dos_elements_call(e, &c);
    }
    dos_elements_check(e->elements.pending_count >= 0 && e->elements.pending_count <= kDosPendingTiles);
    dos_elements_check(e->elements.in_use + e->elements.free_count == kDosElementEntries);
  }
  int32_t used = 0;
  for (const DosElement& el : e->elements.entries) {
    if (!el.in_use) continue;
    ++used;
    dos_elements_check(el.id != 0 && e->elements.index[el.id] == &el - e->elements.entries + 1);
  }
  dos_elements_check(used == e->elements.in_use);
  return 0;
}
