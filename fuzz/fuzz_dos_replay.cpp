// Fuzzes the screen replay: random game memory under the argument blocks, texts, rectangles, ports
// and tables it reads, and random answers of its read operations; then a random sequence of the
// watched calls entered and left in the engine's order around the bitmap cache, drawing into
// their targets, entries of every unit kind made and freed, the fine flag, a draw filter that
// changes the arguments, resets and the statistics line. The stacks stay within their sizes, the
// kept texts stay terminated and the line stays within its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/menus/dos_screen_replay.h"
#include "fuzz_bytes.h"
#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "present/core_events.h"

namespace {

// The read operations take no user pointer, so they reach the input through this one and use it
// without a test. It has to be set before the first replay call of a run, and is cleared at the
// end because the object it names lives on the entry's stack.
FuzzBytes* g_replay_in = nullptr;
DosScreenDef g_top{};

void dos_replay_check(bool ok) {
  if (!ok) std::abort();
}

constexpr uint16_t kFuzzReplayHooks[] = {204, 232, 233, 95, 97,  98, 99, 100, 103, 101, 102, 205,
                                         190, 26,  70,  45, 206, 43, 44, 194, 209, 210, 231};

uint16_t fuzz_rp_flags(uint16_t) { return 3; }
int16_t fuzz_rp_site(uint16_t, uint32_t) { return -1; }
uint16_t fuzz_rp_ax() { return static_cast<uint16_t>(g_replay_in->take(1) % 12); }
// Splits the dc into the keys the create step uses, kinds 1 and 2 and ids 0 to 3: dc 5 gives kind
// 2 and id 2. For 0xFFFF the answer is 0, though both outputs are still written.
int32_t fuzz_rp_dc(uint16_t dc, uint8_t* kind, uint16_t* id) {
  *kind = static_cast<uint8_t>(1 + (dc & 1));
  *id = static_cast<uint16_t>(dc >> 1 & 3);
  return dc != 0xFFFF;
}
int32_t fuzz_rp_text_font(DosEngine*, uint32_t) { return static_cast<int32_t>(g_replay_in->take(1) % 4); }
int32_t fuzz_rp_port_font(DosEngine*, uint32_t) { return static_cast<int32_t>(g_replay_in->take(1) % 4) - 1; }
int32_t fuzz_rp_palette(uint16_t index, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>(index * 7);
  rgb[1] = static_cast<uint8_t>(index * 13);
  rgb[2] = static_cast<uint8_t>(g_replay_in->take(1));
  return index & 1;
}
const DosScreenDef* fuzz_rp_top(const DosEngine*) { return g_top.kind ? &g_top : nullptr; }
int32_t fuzz_rp_replica(const DosEngine*, int32_t) { return 1; }
int32_t fuzz_rp_scripted(const DosEngine*) { return g_replay_in->take(1) % 16 == 0; }
// Bit 1 of v replaces an argument, bits 2 and 3 say which, bit 6 empties the text and bit 0 is the
// answer: 0x4B overwrites a[2], empties the text and returns 1.
int32_t fuzz_rp_filter(DosReplayDraw* r, DosBitmapEntry*, void*) {
  const uint32_t v = g_replay_in->take(1);
  if (v & 2) r->a[v >> 2 & 3] = static_cast<int16_t>(g_replay_in->take(2));
  if (v & 0x40) r->text[0] = 0;
  return static_cast<int32_t>(v & 1);
}

// The counts are checked first because the loop indexes the items by them. Items are checked only
// up to the count, while the box and truncation texts must be terminated whether in use or not.
// memchr keeps to the buffer size, so a missing NUL is found without reading past the end.
void fuzz_rp_consistent(DosEngine* e) {
  const DosReplayState* s = &e->replay;
  dos_replay_check(s->count >= 0 && s->count <= kDosReplayItems);
  dos_replay_check(s->setup_count >= 0 && s->setup_count <= kDosReplayBoxCalls);
  dos_replay_check(s->close_count >= 0 && s->close_count <= kDosReplayBoxCalls);
  for (int32_t i = 0; i < s->count; ++i) {
    dos_replay_check(s->items[i].scale_count <= kDosReplayScales);
    dos_replay_check(std::memchr(s->items[i].text, 0, kDosReplayText) != nullptr);
  }
  for (const DosReplayTextBox& b : s->boxes) dos_replay_check(std::memchr(b.text, 0, kDosReplayBoxText) != nullptr);
  for (const DosReplayTruncation& t : s->truncations)
    dos_replay_check(std::memchr(t.text, 0, kDosReplayText) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  g_replay_in = &in;
  vm_reset();
  // The game's segments: a fixed pattern, the argument block and the globals the replay reads from the input.
  static uint8_t segment[0x10000];
  // Rewritten for each input because the segment is static: bytes left in it by one run would
  // otherwise change the next.
  for (uint32_t i = 0; i < sizeof segment; ++i) segment[i] = static_cast<uint8_t>(i * 37 >> 3);
  for (uint32_t i = 0; i < 96; ++i) segment[0x8000 + i] = static_cast<uint8_t>(in.take(1));
  // All four selectors share one 64 KB array, so a write through one shows through the others at
  // the same offset.
  for (uint16_t selector : {uint16_t{0x1420}, uint16_t{0x1408}, uint16_t{0x1260}, uint16_t{0x12D8}})
    vm_define_selector(selector, kDescScratch, segment, sizeof segment, sizeof segment);
  // Null, or a pointer to the input bytes at offset 0x8000. The four pointers set here lie 16
  // bytes apart within those 96 bytes, so structures longer than that overlap.
  vm_write32(gg::g_graf.base(), in.take(1) & 1 ? 0x14208000u : 0);
  vm_write32(gg::g_currentDialogPort.base(), in.take(1) & 1 ? 0x14208010u : 0);
  vm_write32(gg::g_currentGrPort.base(), 0x14208020u);
  vm_write32(gg::g_lastNonMainGrPort.base(), in.take(1) & 1 ? 0x14208030u : 0);
  vm_write16(gg::g_cityTileDrawMode.base(), static_cast<uint16_t>(in.take(1) & 1));
  vm_write16(gg::g_mapScrollX.base(), static_cast<uint16_t>(in.take(2)));
  vm_write16(gg::g_mapScrollY.base(), static_cast<uint16_t>(in.take(2)));
  static DosEngine* e = [] {
    DosEngine* made = new DosEngine;
    dos_engine_init(made, 0);
    dos_frame_ready(made);
    dos_engine_reset_screens(made);
    made->probes = DosProbeQueries{fuzz_rp_flags, fuzz_rp_site};
    return made;
  }();
  g_top = DosScreenDef{};
  g_top.id = 30;
  // Kind 0, about a third of the values, makes fuzz_rp_top answer that there is no top screen.
  g_top.kind = static_cast<uint8_t>(in.take(1) % 3);
  g_top.screen_class = static_cast<uint8_t>(in.take(1) % 3);
  DosReplayReadOps ops{};
  ops.return_value = fuzz_rp_ax;
  ops.dc_target = fuzz_rp_dc;
  ops.text_font = fuzz_rp_text_font;
  ops.port_font = fuzz_rp_port_font;
  ops.palette_colour = fuzz_rp_palette;
  ops.top_screen = fuzz_rp_top;
  ops.replica_active = fuzz_rp_replica;
  ops.scripted_open = fuzz_rp_scripted;
  dos_replay_set_read_ops(e, &ops);
  dos_replay_set_provider(e, in.take(1) & 1 ? fuzz_rp_filter : nullptr, nullptr);
  dos_bitmaps_reset(e);
  dos_replay_reset(e);
  for (int32_t step = 0; step < 128 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 8;
    if (pick <= 2) {
      CallEvent c{};
      c.hook = kFuzzReplayHooks[in.take(1) % (sizeof kFuzzReplayHooks / sizeof kFuzzReplayHooks[0])];
      // Picks 1 and 2 enter and pick 0 leaves, and nothing pairs them: exits without an entry
      // occur, and entries pile up towards the stacks' limits.
      c.phase = static_cast<uint8_t>(pick == 0 ? 2 : 1);
      c.return_address = in.take(1) % 5;
      c.args = 0x14208000u | (in.take(1) % 64);
      // On entry the replay goes before the bitmap cache and on exit after it, so it meets the
      // cache as it was before the call and then as the call left it.
      if (c.phase == 1) {
        dos_replay_call(e, &c);
        dos_bitmaps_call(e, &c);
      } else {
        dos_bitmaps_call(e, &c);
        dos_replay_call(e, &c);
      }
    } else if (pick == 3) {
      DrawRecord r{};
      r.kind = static_cast<uint16_t>(1 + in.take(1) % 9);
      r.bitmap = static_cast<uint16_t>(in.take(1) & 3);
      // Either a palette index in the Windows COLORREF form, 0x01000000 plus the index, or a plain
      // 24-bit colour.
      r.text_colour = in.take(1) & 1 ? 0x01000000u | in.take(1) : in.take(3);
      WindowEvent ev{};
      ev.kind = kCoreEventDraw;
      ev.draw = &r;
      dos_bitmaps_message(e, &ev);
    } else if (pick == 4) {
      // One byte picks the entry: 13 gives units 2 (1 + 13 % 3), kind 2 (bit 2 set) and id 1 (bits
      // 3 and 4). The entry found under that kind and id is freed before the new one is made.
      const uint32_t v = in.take(1);
      const uint8_t units = static_cast<uint8_t>(1 + v % 3);
      const int32_t w = static_cast<int32_t>(1 + in.take(1) % 96);
      const int32_t h = static_cast<int32_t>(1 + in.take(1) % 64);
      dos_bitmap_free(e,
                      dos_bitmap_find(e, static_cast<uint8_t>(1 + (v >> 2 & 1)), static_cast<uint16_t>(v >> 3 & 3), 0));
      dos_bitmap_create(e, static_cast<uint8_t>(1 + (v >> 2 & 1)), static_cast<uint16_t>(v >> 3 & 3), 0, units, w, h, w,
                        h, 0, nullptr);
    } else if (pick == 5) {
      dos_replay_set_enabled(e, static_cast<int32_t>(in.take(1) & 1));
    } else if (pick == 6) {
      const char* line = dos_replay_stats(e);
      dos_replay_check(std::strlen(line) < static_cast<size_t>(kDosReplayStatsBytes));
    } else if (in.take(1) % 8 == 0) {
      // Reached in about one step of 64 (pick 7, then one byte in eight), so the stacks have time
      // to fill between resets.
      dos_replay_reset(e);
    }
    fuzz_rp_consistent(e);
  }
  g_replay_in = nullptr;
  return 0;
}
