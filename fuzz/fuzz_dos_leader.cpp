// Fuzzes the leader module over random game memory and tables: a script of leader dialogs,
// LoadLeaderScreen, court pictures, MenuZ, animation copies from the three call sites, shows,
// ends and claims, in the three looks, with every read of the game served from the input's bytes
// (some of them short) and the pictures a few fixed ones of odd sizes. The phase stays one of its
// three, busy only while armed, and every end leaves the module idle.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_leader_module.h"
#include "formats/dos/dosfmt_picture.h"
#include "fuzz_bytes.h"
#include "fuzz_dos_pictures.h"
#include "fuzz_dos_tables.h"
#include "fuzz_game_memory.h"
#include "present/core_events.h"
#include "present/probe.h"

namespace {


void dos_leader_check(bool ok) {
  if (!ok) std::abort();
}


constexpr uint16_t kLeaderHooks[5] = {138, 88, 230, 93, 71};
constexpr uint32_t kLeaderPlaces[6] = {0x1160225F, 0x11602BB5, 0x11603061, 0x1160317F, 0x11603246, 0x11602260};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  for (uint8_t& b : fuzz_dos_tables().bytes) b = static_cast<uint8_t>(in.take(1));
  fuzz_dos_tables().missing = in.take(4);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(in.take(1) % 3));
  e->leader.readers =
      DosLeaderReaders{fuzz_game_memory_read_counted, fuzz_dos_table_picture, fuzz_dos_table_word, fuzz_dos_table_byte};
  dos_leader_reset(e);
  for (int32_t step = 0; step < 48 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 4;
    const uint64_t time = in.take(4);
    if (pick < 2) {
      CallEvent c{};
      c.hook = kLeaderHooks[in.take(1) % 5];
      c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
      c.return_address = kLeaderPlaces[in.take(1) % 6];
      c.args = 0x01000000 | in.take(2);
      c.virtual_us = time;
      // The first argument mostly a nation or a court picture, so that the court can show.
      const uint32_t value = in.take(1);
      if (value & 1) {
        const uint32_t word = c.hook == 88 ? 398 + (value >> 1) % 10 : (value >> 1) % 10;
        uint8_t* bytes = fuzz_game_memory().bytes;
        const uint32_t at = ((c.args >> 16) * 16u + (c.args & 0xFFFF)) % sizeof fuzz_game_memory().bytes;
        bytes[at] = static_cast<uint8_t>(word);
        bytes[(at + 1) % sizeof fuzz_game_memory().bytes] = static_cast<uint8_t>(word >> 8);
      }
      dos_leader_call(e, &c);
    } else if (pick == 2) {
      WindowEvent w{};
      w.kind = static_cast<uint16_t>(2 + in.take(1) % 3);
      w.handle = static_cast<uint16_t>(in.take(1) % 4);
      w.create.template_id = static_cast<uint16_t>(141 + in.take(1) % 3);
      w.virtual_us = time;
      dos_leader_message(e, &w);
    } else {
      DosBitmapClaim claim{};
      const int32_t claimed = dos_leader_provider(e, static_cast<uint8_t>(in.take(1) % 4),
                                                  static_cast<uint16_t>(in.take(2)), static_cast<int32_t>(in.take(2)),
                                                  static_cast<int32_t>(in.take(2)), in.take(1) % 2, &claim);
      if (claimed) dos_leader_check(claim.width >= 1 && claim.height >= 1 && (claim.units == 1 || claim.units == 2));
      int32_t kind = 0;
      if (dos_leader_current(e, &kind)) dos_leader_check(kind >= 3 && kind <= 8 + 255);
    }
    const DosLeaderState& s = e->leader;
    dos_leader_check(s.phase <= kDosLeaderShowing);
    dos_leader_check(s.busy == (s.phase == kDosLeaderArmed ? 1 : 0));
    dos_leader_check(dos_leader_palette_shift(e) == 0 ||
                     (s.phase == kDosLeaderShowing && dos_leader_palette_shift(e) <= 12));
  }
  dos_leader_end(e, 0);
  dos_leader_check(e->leader.phase == kDosLeaderIdle && e->leader.window == 0 && e->leader.last_frame == -1);
  return 0;
}
