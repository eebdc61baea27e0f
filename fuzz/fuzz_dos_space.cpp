// Fuzzes the spaceship module over random game memory, tables and texts: a script of the
// spaceship screen's calls (its opening, EvaluateAndShowSpaceship's nation and mode, tiles, frames,
// copies that draw and start the stars) and of the arrival's (its arming, dialog, pan steps, rest,
// either picture variant, polls, the wait and the end), window and bitmap events and frames, in the
// three looks, with every read of the game served from the input's bytes (some of them short),
// the SPACE tables and the KING.TXT topic from the input, and the pictures a few fixed ones. The
// pan stays within the picture, the text within its buffer, and every end leaves the module idle.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/leader/dos_arrive.h"
#include "dos/leader/dos_space_module.h"
#include "formats/dos/dosfmt_picture.h"
#include "fuzz_bytes.h"
#include "fuzz_dos_pictures.h"
#include "fuzz_dos_tables.h"
#include "fuzz_game_memory.h"
#include "present/core_events.h"
#include "present/probe.h"

namespace {

uint8_t g_space_text[700];
uint32_t g_space_text_length;

void space_check(bool ok) {
  if (!ok) std::abort();
}

// A table's bytes from its place in the input's tables, up to 24 of them.
const uint8_t* space_fuzz_copy(int32_t table, uint32_t, uint32_t* length) {
  const FuzzDosTables& t = fuzz_dos_tables();
  const uint32_t at = (static_cast<uint32_t>(table) * 24u) % (sizeof t.bytes - 24);
  *length = t.bytes[at] % 25;
  return *length == 0 ? nullptr : t.bytes + at + 1;
}
int32_t space_fuzz_topic(int32_t, const char* key, const uint8_t** text, uint32_t* length) {
  if (key == nullptr || key[0] == 0 || g_space_text_length == 0) return -1;
  *text = g_space_text;
  *length = g_space_text_length;
  return 0;
}

constexpr uint16_t kSpaceHooks[16] = {47, 49, 54, 71, 91, 93, 167, 168, 233, 195, 69, 132, 134, 89, 116, 30};
constexpr uint32_t kSpacePlaces[16] = {0x1070004C, 0x107000CC, 0x10700DC2, 0x10700E8D, 0x1070055E, 0x10700716,
                                       0x1070068A, 0x11D80097, 0x11D8051C, 0x11D8054B, 0x11D805AD, 0x11D806BB,
                                       0x11D807E0, 0x11D80821, 0x11D800FB, 0x10000010};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  for (uint8_t& b : fuzz_dos_tables().bytes) b = static_cast<uint8_t>(in.take(1));
  g_space_text_length = in.take(2) % (sizeof g_space_text + 1);
  for (uint32_t i = 0; i < g_space_text_length; ++i) g_space_text[i] = static_cast<uint8_t>(in.take(1));
  fuzz_dos_tables().missing = in.take(4);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(in.take(1) % 3));
  e->space.source = DosSpaceSource{fuzz_game_memory_read_counted, fuzz_dos_table_picture, fuzz_dos_table_word,
                                   fuzz_dos_table_byte, space_fuzz_copy, space_fuzz_topic};
  dos_space_reset(e);
  uint64_t time = 0;
  for (int32_t step = 0; step < 96 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 8;
    time += in.take(2) * 64u;
    if (pick < 4) {
      CallEvent c{};
      c.hook = kSpaceHooks[in.take(1) % 16];
      c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
      c.return_address = kSpacePlaces[in.take(1) % 16];
      c.args = 0x01000000 | in.take(2);
      c.virtual_us = time;
      dos_space_call(e, &c);
    } else if (pick < 6) {
      WindowEvent w{};
      static constexpr uint16_t kKinds[4] = {kWinEvCreated, kWinEvDialogCreated, kWinEvDestroyed, 23};
      w.kind = kKinds[in.take(1) % 4];
      w.handle = static_cast<uint16_t>(in.take(1) % 8);
      w.create.template_id = static_cast<uint16_t>(147 + in.take(1) % 2);
      w.create.parent = static_cast<uint16_t>(in.take(1) % 8);
      w.create.id = static_cast<uint16_t>(998 + in.take(1) % 2);
      if (w.kind == 23) {
        w.bitmap.bitmap = static_cast<uint16_t>(in.take(1) % 16);
        w.bitmap.action = static_cast<uint16_t>(1 + in.take(1) % 3);
      }
      w.virtual_us = time;
      dos_space_message(e, &w);
    } else if (pick == 6) {
      dos_space_frame(e, time);
    } else {
      DosBitmapClaim claim{};
      void* claim_data = nullptr;
      const int32_t claimed = dos_space_provider_make(e, static_cast<uint8_t>(1 + in.take(1) % 2),
                                                      static_cast<uint16_t>(in.take(1) % 16),
                                                      static_cast<int32_t>(in.take(2)), static_cast<int32_t>(in.take(2)),
                                                      in.take(1) % 2, &claim, &claim_data);
      if (claimed == 1) space_check(claim.width >= 1 && claim.height >= 1);
    }
    const DosArriveState& a = e->space.arrive;
    space_check(a.scene.pan >= 0 && a.scene.pan <= 320);
    space_check(a.scene.length <= 511);
    space_check(a.scene.cursor <= kDosArriveText && a.scene.chunk_start <= kDosArriveText);
    space_check(a.bitmap_count <= kDosArriveBitmaps);
    space_check(a.scene.planet_frame >= -1 && a.scene.planet_frame <= 22);
    space_check(dos_space_busy(e) == a.active);
    space_check(dos_arrive_window(e) == 0 || a.active);
    space_check(e->space.star_wait == 2 || e->space.star_wait == 4);
  }
  dos_arrive_end(e, time);
  dos_space_end(e, time);
  space_check(!e->space.arrive.armed && !e->space.arrive.active && !e->space.arrive_screen_allocated);
  space_check(!dos_space_showing(e) && e->space.state.window == 0 && e->space.state.saved_97 == -1);
  return 0;
}
