// Fuzzes the report module over random game memory: a script of report kinds' functions, the
// report frame's calls, ports, tiles, texts, label boxes, window and bitmap events, replayed text
// records and drawings and copies into the claimed bitmaps, with every read of the game served
// from the input's bytes (some of them short). The state's lists stay within their bounds and an
// end always leaves no kind.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/reports/dos_report.h"
#include "fuzz_bytes.h"
#include "fuzz_game_memory.h"
#include "fuzz_screen_events.h"
#include "present/core_events.h"
#include "present/probe.h"

namespace {

void report_check(bool ok) {
  if (!ok) std::abort();
}

// The lengths of these tables match the % 16 and % 8 that index them below, so a table and its
// modulo must change together.
constexpr uint32_t kReportPlaces[16] = {0x10180058, 0x1018010D, 0x10180234, 0x10181646, 0x10182519, 0x1018259F,
                                        0x10181E35, 0x10800BED, 0x10308455, 0x10881D84, 0x101823DA, 0x101823EE,
                                        0x10182287, 0x10181E6C, 0x10800BE2, 0x118001D9};
constexpr uint16_t kReportHooks[16] = {17, 9, 12, 16, 157, 59, 158, 148, 5, 154, 7, 21, 27, 91, 98, 167};
constexpr uint16_t kReportMoreHooks[8] = {101, 116, 194, 214, 63, 71, 168, 57};
// The rating, graph, replay, world map and conqueror ending's functions and places.
constexpr uint16_t kReportEndHooks[8] = {58, 156, 150, 151, 152, 153, 93, 155};
constexpr uint32_t kReportEndPlaces[8] = {0x1080077C, 0x11800DCD, 0x11801361, 0x1180154B,
                                          0x11801E31, 0x11801EBB, 0x11801FA5, 0x11801764};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(in.take(1) % 3));
  dos_bitmaps_reset(e);
  e->report.readers.read = fuzz_game_memory_read;
  dos_report_reset(e);
  for (int32_t step = 0; step < 48 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 8;
    const uint64_t time = in.take(4);
    if (pick < 4) {
      CallEvent c{};
      const uint32_t h = in.take(1);
      // Bit 5 chooses the ending table, else bit 4 the second one, else the first: 0x35 gives
      // kReportEndHooks[5] = 153, 0x15 gives kReportMoreHooks[5] = 71 and 0x05 gives
      // kReportHooks[5] = 59. About half the calls thus come from the ending table.
      c.hook = h & 32 ? kReportEndHooks[h % 8] : h & 16 ? kReportMoreHooks[h % 8] : kReportHooks[h % 16];
      c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
      // Drawn apart from the hook, so a function also arrives with return addresses that belong to
      // other functions.
      const uint32_t place = in.take(1);
      c.return_address = place & 32 ? kReportEndPlaces[place % 8] : kReportPlaces[place % 16];
      c.args = 0x14200000 | in.take(2);
      c.virtual_us = time;
      dos_report_call(e, &c);
    } else if (pick == 4) {
      WindowEvent w = fuzz_screen_window_event(in, time);
      dos_report_message(e, &w);
    } else if (pick == 5) {
      DosBitmapEntry* target = dos_bitmap_get(e, static_cast<uint8_t>(1 + in.take(1) % 2),
                                              static_cast<uint16_t>(in.take(1)), 0, 1);
      // The source may be the target itself, when the target has kind 1 and the same id, so copies
      // within one bitmap occur.
      DosBitmapEntry* source = dos_bitmap_get(e, 1, static_cast<uint16_t>(in.take(1)), 0, 1);
      // The module's provider is found by name and its callbacks are called straight from the
      // slot; a negative slot skips the drawing.
      const int32_t slot = dos_bitmaps_provider_slot(e, "report", 0);
      if (target != nullptr && slot >= 0) {
        DrawRecord r{};
        r.kind = static_cast<uint16_t>(in.take(1) % 9);
        for (int16_t& a : r.args) a = static_cast<int16_t>(in.take(2));
        r.source_x = static_cast<int16_t>(in.take(2));
        r.source_y = static_cast<int16_t>(in.take(2));
        // 0xCC0020 is the Windows raster code SRCCOPY, which four random bytes would hardly ever
        // hit.
        r.rop_or_colour = (in.take(1) & 1) ? 0xCC0020 : in.take(4);
        r.string = 0x14200000 | in.take(2);
        r.count = static_cast<uint16_t>(in.take(1));
        const DosBitmapProvider& p = e->bitmaps.providers[slot];
        // The callback is chosen apart from r.kind, so draw and blit can each meet all the kinds 0
        // to 8.
        if (in.take(1) & 1)
          p.desc.draw(target, &r, p.data);
        else
          p.desc.blit(target, source, &r, p.data);
      }
    } else if (pick == 6) {
      DosBitmapEntry* target = dos_bitmap_get(e, 1, static_cast<uint16_t>(in.take(1)), 0, 1);
      char text[256]{};
      // Printable ASCII, 32 to 126; the bytes after these 24 stay zero and end the text.
      for (int32_t i = 0; i < 24; ++i) text[i] = static_cast<char>(32 + in.take(1) % 95);
      DosReplayDraw r{};
      r.probe = static_cast<uint16_t>(97 + in.take(1) % 8);
      // Either a listed place or any offset in segment 0x1018, so the hook also meets places it
      // has no case for.
      r.place = in.take(1) & 1 ? kReportPlaces[in.take(1) % 16] : 0x10180000 | in.take(2);
      for (int16_t& a : r.a) a = static_cast<int16_t>(in.take(2));
      r.text = text;
      r.font = static_cast<int32_t>(in.take(1) % 8);
      dos_report_text_hook(&r, target, e);
    } else {
      dos_report_load_government(e);
      dos_report_frame(e, time);
    }
    const DosReportState& s = e->report.state;
    report_check(s.refused_count <= 4);
    report_check(s.saved_97 >= -1 && s.saved_97 <= 1);
    // Without a kind both shown and quiet must be clear; with one, either may be set.
    report_check(s.kind != nullptr || (!s.shown && !s.quiet));
    report_check(std::memchr(s.title, 0, sizeof s.title) != nullptr);
    report_check(std::memchr(s.names, 0, sizeof s.names) != nullptr);
    // The upper bound is included, so a log that fills its buffer completely is allowed.
    report_check(s.log_length >= 0 && s.log_length <= kDosReportLogBytes);
    const DosConquestState& c = e->report.conquest;
    report_check(c.trophies.count >= 0 && c.trophies.count <= 14);
    report_check(c.fade_count <= 16);
    // The size is given by its constant because t is a pointer here: sizeof t would be the
    // pointer's size, not the text's.
    for (const char* t : {c.leader_text[0], c.leader_text[1], c.final_text[0], c.final_text[1]})
      report_check(std::memchr(t, 0, kDosConquestText) != nullptr);
  }
  // Runs after every script, whether or not a report is still open, so the kind must be null in
  // both cases.
  dos_report_end(e, 0);
  report_check(e->report.state.kind == nullptr);
  return 0;
}
