// Fuzzes the Qorlexicon replica over random game memory: a script of its three game functions and
// the port copy (with random arguments, return places and section numbers), dialog events, keys
// and presses, bitmap claims and random core screen sizes, with every read of the game served
// from the input's bytes (some of them short). Answers stay among the module's actions, its
// current state among its codes, and an entry's end always leaves the covers off.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/reports/dos_lexo.h"
#include "dos/reports/dos_reports.h"
#include "fuzz_bytes.h"
#include "fuzz_game_memory.h"
#include "present/core_events.h"
#include "present/probe.h"

namespace {

// Globals, because the reader lambdas below capture nothing and can reach only static storage.
int32_t g_lexo_w, g_lexo_h;
char g_lexo_items[4][16];

void lexo_fuzz_check(bool ok) {
  if (!ok) std::abort();
}

// Call events are drawn from these hooks and places independently, so a hook also arrives with
// return places that do not go with it. Two of the places differ by just one.
constexpr uint16_t kLexoFuzzHooks[4] = {19, 40, 41, 93};
constexpr uint32_t kLexoFuzzPlaces[4] = {0x11701C69, 0x10681B4E, 0x10000010, 0x10681B4F};

}  // namespace

// Installs the scripted readers, then plays up to 40 random steps and checks the module's state
// after each, so a broken rule shows at the step that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  for (auto& item : g_lexo_items)
    for (char& c : item) c = static_cast<char>(in.take(1) & 0x7F);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(in.take(1) % 3));
  DosLexoReaders& r = e->lexo.readers;
  r.read_block = fuzz_game_memory_read;
  dos_lexo_reset(e);
  // An odd window has its list box at the next handle and an even one has none: 0x11 gives 0x12,
  // 0x10 gives 0.
  r.find_listbox = [](uint16_t w) { return static_cast<uint16_t>(w & 1 ? w + 1 : 0); };
  r.listbox_count = [](uint16_t) { return int32_t{4}; };
  r.listbox_text = [](uint16_t, int32_t i, char* buffer, int32_t n) {
    if (i < 0 || i > 3 || n < 1) return -1;
    // strncpy adds no terminator when the text fills the space, so the last byte is set
    // separately; with n of 1 only the terminator is written.
    std::strncpy(buffer, g_lexo_items[i], static_cast<size_t>(n) - 1);
    buffer[n - 1] = 0;
    return 0;
  };
  r.active_window = [] { return uint16_t{0x11}; };
  r.focus_is_button = [](uint16_t w) { return int32_t{w == 0x11}; };
  // A width of 0 stands for a core that cannot tell its screen size: the sizes are still written,
  // but the answer is 0.
  r.screen_size = [](int32_t* w, int32_t* h) {
    *w = g_lexo_w;
    *h = g_lexo_h;
    return int32_t{g_lexo_w != 0};
  };
  for (int32_t step = 0; step < 40 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 6;
    // Drawn anew for each step, so time may also run backwards between steps.
    const uint64_t time = in.take(4);
    if (pick < 3) {
      CallEvent c{};
      c.hook = kLexoFuzzHooks[in.take(1) % 4];
      c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
      c.return_address = kLexoFuzzPlaces[in.take(1) % 4];
      c.args = 0x14200000 | in.take(2);
      c.virtual_us = time;
      // Set before the call so that screen_size reports this size during it; the other kinds of
      // step keep the last one.
      g_lexo_w = static_cast<int32_t>(in.take(2) % 2100);
      g_lexo_h = static_cast<int32_t>(in.take(2) % 1700);
      dos_lexo_call(e, &c);
    } else if (pick == 3) {
      WindowEvent w{};
      w.kind = static_cast<uint16_t>(1 + in.take(1) % 3);
      // Handles 0 to 31 include 0x11, the active window, and 0x12, its list box.
      w.handle = static_cast<uint16_t>(in.take(1) & 0x1F);
      w.create.template_id = static_cast<uint16_t>(in.take(1) & 1 ? 130 : 148);
      w.virtual_us = time;
      dos_lexo_message(e, &w);
    } else if (pick == 4) {
      DosLexoAnswer a{};
      dos_lexo_answer(e, static_cast<int32_t>(in.take(1) % 3), static_cast<int32_t>(in.take(1)),
                      static_cast<int32_t>(in.take(1) & 1), static_cast<int16_t>(in.take(2)),
                      static_cast<int16_t>(in.take(2)), time, &a);
      lexo_fuzz_check(a.action == 0 || a.action == 1 || a.action == 4 || a.action == 8 || a.action == 9);
      // Only action 1 names a row, which must be one of the four that listbox_count reports.
      lexo_fuzz_check(a.action != 1 || (a.item >= 0 && a.item < 4));
    } else {
      DosBitmapClaim claim{};
      const int32_t got = dos_lexo_provider(e, static_cast<uint8_t>(in.take(1) % 3), static_cast<uint16_t>(in.take(1)),
                                            static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2)),
                                            in.take(1) % 2, &claim);
      // The size matters only for a claim that was taken; a declined one may stay at zero.
      lexo_fuzz_check(got == 0 || (claim.width >= 1 && claim.height >= 1));
    }
    uint16_t window = 0;
    const int32_t current = dos_lexo_current(e, &window);
    lexo_fuzz_check(current >= 0 && current <= 4);
    // The module may be busy only while a page is shown.
    lexo_fuzz_check(dos_lexo_busy(e) == 0 || e->lexo.state.page_shown);
    lexo_fuzz_check(std::memchr(e->lexo.text, 0, sizeof e->lexo.text) != nullptr);
    lexo_fuzz_check(std::memchr(e->lexo.state.page.key, 0, sizeof e->lexo.state.page.key) != nullptr);
  }
  // The steps may stop with an entry, a section or the covers still open, so both ends run
  // whatever the state, and together they must clear all three.
  dos_lexo_end(e, 0);
  dos_lexo_section_end(e, 0);
  lexo_fuzz_check(!e->lexo.covers.shown && !e->lexo.state.entry_active && !e->lexo.state.section_active);
  return 0;
}
