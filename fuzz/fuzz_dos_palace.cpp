// Fuzzes the palace module over random game memory: a script of the palace improvement's and the
// palace view's calls from their places, window events and frames in one of the three styles, with
// every read of the game served from the input's bytes (some of them short), the prompt's and the
// title's texts, the widths and offsets from them too and one picture of random pixels, size and
// EGA map standing for every DOS picture; and the section rules over snapshots, keys and clicks
// taken from the input. The answers stay in their ranges and the window answer follows showing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_palace.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_picture.h"
#include "fuzz_bytes.h"
#include "fuzz_game_memory.h"
#include "fuzz_screen_events.h"
#include "present/core_events.h"

namespace {

uint8_t g_palace_pixels[320 * 200];
DosPicture g_palace_picture;
uint8_t g_palace_has_picture;
uint8_t g_text[200];
uint32_t g_text_length;
uint8_t g_has_text;
// What ax() answers. It is set once a step, before the event, so several reads within one step
// agree, and the closing call after the loop still sees the last step's value.
uint32_t g_ax;

// Aborts instead of using assert, so a broken rule ends the run as a crash the fuzzer records even
// when NDEBUG is defined.
void dos_palace_check(bool ok) {
  if (!ok) std::abort();
}

uint32_t ax() { return g_ax; }
const DosPicture* any_palace_picture(int32_t) { return g_palace_has_picture ? &g_palace_picture : nullptr; }
// Spreads table and offset over the game memory's bytes: table 2, offset 10 gives 2 * 131 + 10 =
// 272. The unsigned modulo keeps negative tables and huge offsets inside the array too.
uint8_t table_byte(int32_t table, uint32_t offset) {
  const FuzzGameMemory& m = fuzz_game_memory();
  return m.bytes[(static_cast<uint32_t>(table) * 131u + offset) % sizeof m.bytes];
}
// The text has no NUL of its own and may fill all 200 bytes, so a reader has to go by the length;
// with no text the answer is null and length 0.
const uint8_t* table_text(int32_t, uint32_t, uint32_t* length) {
  *length = g_has_text ? g_text_length : 0;
  return g_has_text ? g_text : nullptr;
}

constexpr uint16_t kPalaceHooks[8] = {30, 71, 91, 99, 101, 133, 134, 229};
constexpr uint32_t kPalacePlaces[13] = {0x11D806BB, 0x11580054, 0x115808A5, 0x1158004A, 0x11580266, 0x11580838,
                                        0x1158016A, 0x115801EB, 0x115800A2, 0x115809B9, 0x11580A2C, 0x11580100,
                                        0x10E00100};

DosPalaceSections sections_of(FuzzBytes& in) {
  DosPalaceSections s{};
  // A byte modulo 7, less 1, gives levels from -1 to 5, on both sides of the limit of 4 that
  // rules() puts on a picked section.
  for (int16_t& v : s.level) v = static_cast<int16_t>(static_cast<int32_t>(in.take(1) % 7) - 1);
  for (int16_t& v : s.variant) v = static_cast<int16_t>(in.take(1) % 4);
  // About half the snapshots also get one level of any 16-bit value, so the rules meet numbers far
  // outside the small range above.
  if (in.take(1) & 1) s.level[in.take(1) % 12] = static_cast<int16_t>(in.take(2));
  return s;
}

void rules(DosEngine* e, FuzzBytes& in) {
  const DosPalaceSections s = sections_of(in);
  const int32_t key = static_cast<int32_t>(in.take(2)), x = static_cast<int32_t>(in.take(2));
  const int32_t y = static_cast<int32_t>(in.take(2)), click = static_cast<int32_t>(in.take(1) & 1);
  const int32_t pick = dos_palace_pick(&s, key, click, x, y);
  dos_palace_check(pick >= -1 && pick <= 11);
  // The test for a negative pick comes first because it guards the index: -1 would read before the
  // array.
  dos_palace_check(pick < 0 || s.level[pick] < 4);
  const int32_t variant = dos_palace_variant_at(key, click, x);
  dos_palace_check(variant >= -32768 / 107 && variant <= 32767 / 107);  // a click to the left is negative
  // Runs from -1 to 12, one past each end of the sections 0 to 11, so the shape, edge, extend and
  // preview rules must bear a number that is no section.
  const int32_t n = static_cast<int32_t>(in.take(1) % 14) - 1;
  // Starts at -1 so that the range check also holds for a code the call leaves alone; codes[0]
  // then goes into the piece index below.
  int8_t codes[2] = {-1, -1};
  dos_palace_piece_shape(&s, n, static_cast<int32_t>(in.take(1) & 1), codes);
  for (int8_t c : codes) dos_palace_check(c >= -1 && c <= 4);
  dos_palace_check(dos_palace_edge_kind(&s, n) >= 0 && dos_palace_edge_kind(&s, n) <= 3);
  const int32_t index = dos_palace_piece_index(static_cast<int32_t>(in.take(1) % 8) - 2,
                                               static_cast<int32_t>(in.take(1) % 6) - 1, codes[0]);
  dos_palace_check(index >= -1 && index <= 74);
  dos_palace_check(dos_palace_can_extend(&s, n) <= 1 && dos_palace_can_raise(&s, n - 9) <= 1);
  DosScreen* front = dos_front_screen(e);
  switch (in.take(1) % 4) {
    case 0: dos_palace_check(dos_palace_draw(e, front, &s, static_cast<int32_t>(in.take(1) & 1)) <= 1); break;
    case 1: dos_palace_check(dos_palace_preview(e, front, &s, n) <= 1); break;
    case 2: dos_palace_check(dos_palace_prompt(e, front) <= 1); break;
    default: {
      char text[8]{};
      for (uint32_t i = 0; i + 1 < sizeof text; ++i) text[i] = static_cast<char>(in.take(1));
      // x and y are 0 to 65535 here, so the label starts between -40 and 359 across and between
      // -30 and 229 down, at times outside a 320 x 200 area.
      dos_palace_draw_label(e, front, text, x % 400 - 40, y % 260 - 30);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  // One byte makes three choices: 9 gives style 0 (9 % 3), a picture (bit 2 clear) and no text
  // (bit 3 set).
  const uint32_t look = in.take(1);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(look % 3));
  g_palace_has_picture = (look >> 2 & 1) == 0;
  g_has_text = (look >> 3 & 1) == 0;
  g_text_length = in.take(1) % (sizeof g_text + 1);
  for (uint32_t i = 0; i < sizeof g_text; ++i) g_text[i] = static_cast<uint8_t>(in.take(1));
  std::memset(&g_palace_picture, 0, sizeof g_palace_picture);
  g_palace_picture.width = static_cast<int16_t>(1 + in.take(2) % 320);
  g_palace_picture.height = static_cast<int16_t>(1 + in.take(1) % 200);
  if (g_palace_picture.width * g_palace_picture.height > static_cast<int32_t>(sizeof g_palace_pixels))
    g_palace_picture.height = 1;
  // Full width still fits the pixel buffer because the height is at most 200: 320 * 200 = 64000.
  if (in.take(1) & 1) g_palace_picture.width = 320;
  g_palace_picture.ega_map_seen = static_cast<uint8_t>(in.take(1) & 1);
  // First and last are drawn apart, so the range may run backwards, with first above last.
  g_palace_picture.ega_first = static_cast<uint8_t>(in.take(1));
  g_palace_picture.ega_last = static_cast<uint8_t>(in.take(1));
  for (uint8_t& b : g_palace_picture.ega_map) b = static_cast<uint8_t>(in.take(1));
  const FuzzGameMemory& memory = fuzz_game_memory();
  for (uint32_t i = 0; i < sizeof g_palace_pixels; ++i)
    g_palace_pixels[i] = memory.bytes[(i * 7u) % sizeof memory.bytes];
  g_palace_picture.pixels = g_palace_pixels;
  dos_bitmaps_reset(e);
  e->palace_source = DosPalaceSource{fuzz_game_memory_read, ax, any_palace_picture, fuzz_game_memory_table_word,
                                     table_byte, table_text};
  dos_palace_reset(e);
  for (int32_t step = 0; step < 64 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 7;
    // Any 32-bit value, unrelated to the step before, so time may jump backwards between events.
    const uint64_t time = in.take(4);
    g_ax = in.take(2);
    if (pick < 3) {
      const CallEvent c = fuzz_screen_call_event(in, kPalaceHooks, 8, kPalacePlaces, 13, time);
      dos_palace_call(e, &c);
    } else if (pick == 3) {
      WindowEvent w = fuzz_screen_window_event(in, time);
      if (in.take(1) & 1) w.create.template_id = (in.take(1) & 1) ? 136 : 145;
      dos_palace_message(e, &w);
    } else if (pick == 4) {
      DosBitmapClaim claim{};
      void* out = nullptr;
      const int32_t claimed = dos_palace_provider(e, static_cast<uint8_t>(in.take(1) % 3), static_cast<uint16_t>(in.take(1)),
                                                  static_cast<int32_t>(in.take(2)), static_cast<int32_t>(in.take(2)),
                                                  in.take(1) % 2, &claim, &out);
      // A claim needs a provider pointer and a size of at least 1 x 1; for the answer 0 neither is
      // looked at.
      dos_palace_check(claimed == 0 || (claimed == 1 && out != nullptr && claim.width >= 1 && claim.height >= 1));
    } else if (pick == 5) {
      dos_palace_frame(e, time);
    } else {
      rules(e, in);
    }
    const DosPalaceVisit& v = e->palace.visit;
    dos_palace_check(v.mode <= 2 && v.step <= 7);
    dos_palace_check(v.chosen == 255 || v.chosen <= 11);
    dos_palace_check(dos_palace_phase(e) >= 0 && dos_palace_phase(e) <= 3);
    dos_palace_check(dos_palace_showing(e) || dos_palace_window(e) == 0);
    dos_palace_check(dos_palace_busy(e) <= dos_palace_showing(e));
  }
  // An improvement ends with its function's exit.
  const bool improving = e->palace.visit.mode == 1;
  CallEvent c{};
  c.hook = 133;
  c.phase = 2;
  // The largest signed 64-bit value, later than any step's 32-bit time.
  c.virtual_us = ~0ull >> 1;
  dos_palace_call(e, &c);
  // Only a visit that was in mode 1 has to stop showing on this exit; the mode was noted before
  // the call because the call may change it.
  if (improving) dos_palace_check(!dos_palace_showing(e));
  return 0;
}
