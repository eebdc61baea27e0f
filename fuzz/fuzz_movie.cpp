// Fuzzes the movie script interpreter: the input is the number of ticks to play, then script
// entries of 18 bytes (kind, rectangle as four bytes times 4, first tick and length as bytes,
// four parameters as little-endian words), their ticks and rectangles folded into a short movie
// of the story window's size and their palette units into the palette blocks. A player made over
// a window port that draws into a memory DC plays them tick by tick: nothing may read or write
// outside a block (the machine faults, ASan watches every host byte), and once the player is
// destroyed no block it or its entries made may be left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/game_globals.h"
#include "game/gr/gr_palette.h"
#include "game/shell/shell_movie.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_fault.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

#include "fuzz_blocks.h"
#include "fuzz_game.h"

namespace {

constexpr uint32_t kMovieReturn = 0x10100123;
constexpr uint16_t kWindowPort = 0xA000, kPlayerVariable = 0xA040;
constexpr size_t kEntryBytes = 18, kMaxEntries = 12;
constexpr uint32_t kEntrySize = 30;

void movie_check(bool ok) {
  if (!ok) std::abort();
}
// A machine fault is a finding: it stops here, where the fuzzer keeps the input.
void abort_on_movie_fault(int32_t, uint32_t, uint32_t, const char*) { std::abort(); }
// The palette routines the commands call (fades, copies between colour tables, the game palette)
// take their units as the scripts give them: the parameters that name units are folded into the
// 237 units of a palette block, a first unit and a count that stay inside it. The interpreter's
// own writes (kind 2's) keep to the block whatever their parameters.
void fold_range(uint16_t* first, uint16_t* count) {
  *first = static_cast<uint16_t>(*first % 237);
  *count = static_cast<uint16_t>(*count % (237 - *first));
}
void fold_palette_units(int16_t kind, uint16_t* p) {
  switch (kind) {
    case 1: fold_range(&p[0], &p[1]); break;
    case 3:
    case 4:
    case 11: fold_range(&p[1], &p[2]); break;
    case 7: p[3] = static_cast<uint16_t>(p[3] % 235); break;
    case 9: fold_range(&p[0], &p[1]); break;
    case 12: fold_range(&p[2], &p[3]); break;
    case 14:
      p[0] = static_cast<uint16_t>(p[0] % 200);
      p[1] = static_cast<uint16_t>(2 + p[1] % (235 - p[0]));
      break;
    default: break;
  }
}

FarPtr movie_at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }
uint16_t word_of(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t ticks = 1 + data[0] % 96;
  const size_t entries = std::min((size - 1) / kEntryBytes, kMaxEntries);
  fuzz_game_machine();
  vm_set_fault_callback(&abort_on_movie_fault);
  w16_clock_reset(0);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  rt_call_caller_pops(InitGodPalette, kMovieReturn);
  const uint16_t screen = GetDC(0);
  const uint16_t dc = CreateCompatibleDC(screen);
  SelectObject(dc, CreateBitmap(512, 320, 1, 8, 0));
  ReleaseDC(0, screen);
  vm_write16(vm_far_add(movie_at(kWindowPort), 2), dc);
  vm_write16(vm_far_add(movie_at(kWindowPort), 8), GlobalAlloc(0x42, 1024));  // the window's colour table

  const uint16_t script_block = GlobalAlloc(0x42, kEntrySize * (entries + 1));
  const FarPtr script = GlobalLock(script_block);
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* in = data + 1 + i * kEntryBytes;
    const FarPtr e = vm_far_add(script, static_cast<uint32_t>(kEntrySize * i));
    vm_write16(e, 1 + in[0] % 14);
    // A rectangle of 0 to 1,020 on each side keeps some entries on the client area (right or
    // bottom 0) and lets others pass the ports' edges.
    for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(e, 2 + 2 * c), static_cast<uint16_t>(in[1 + c] * 4));
    const auto start = static_cast<int32_t>(static_cast<int8_t>(in[5])) % 64;
    vm_write32(vm_far_add(e, 10), static_cast<uint32_t>(start));
    vm_write32(vm_far_add(e, 14), static_cast<uint32_t>(start + in[6] % 64));
    uint16_t param[4];
    for (uint32_t c = 0; c < 4; ++c) param[c] = word_of(in + 7 + 2 * c);
    fold_palette_units(static_cast<int16_t>(vm_read16(e)), param);
    for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(e, 18 + 2 * c), param[c]);
  }

  const uint32_t before = fuzz_live_blocks();
  const FarPtr out = movie_at(kPlayerVariable);
  movie_check(rt_call_caller_pops(CreateSequencePlayer, kMovieReturn, movie_at(kWindowPort), uint32_t{0},
                                  static_cast<uint16_t>(entries), script, FarPtr{0}, out) == 0);
  const FarPtr player = vm_read32(out);
  for (uint32_t t = 1; t <= ticks; ++t) {
    w16_clock_reset((t * 1000 + 59) / 60);
    rt_call_caller_pops(AdvanceMovie, kMovieReturn, player);
  }
  rt_call_caller_pops(DestroySequencePlayer, kMovieReturn, player);
  movie_check(gg_read32(gg::g_currentMovie) == 0);
  movie_check(fuzz_live_blocks() == before);
  return 0;
}
