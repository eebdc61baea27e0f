// Fuzzes what the setup pages read of the game on the synthetic DOS edition: the game's edit control
// (text, caret, length limit) laid out and drawn in the name field, whose cells stay between 1 and the
// widest field with the caret among them; the player's nation from the game's memory (player number,
// difficulty, names, advances) built into the text box's text, which always ends inside its buffer; and
// the game's setup menus' answers and control texts, after which the kept answers stay in their ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/play/dos_setup.h"
#include "dos/play/dos_title.h"
#include "formats/dos/dosfmt_data.h"
#include "fuzz_bytes.h"
#include "support/dos_edition.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// One byte stream drives both sides of each run: it fills the title state handed to
// dos_setup_event and, through g_setup_in, answers the reader callbacks that the engines were
// given when the fixture was built. A run picks one of three long-lived engines, begins the setup,
// plays up to eight events with checks after each, then clears the module. Any broken check
// aborts, which the fuzzer reports as a crash.
void dos_setup_check(bool ok) {
  if (!ok) std::abort();
}

// Points at the run's stack-held input, so it is valid only inside one run. The readers use it
// without a null test, and it is still null while the first run builds the fixture.
FuzzBytes* g_setup_in = nullptr;

// Serves short reads too: with count 4, a drawn 9 gives 9 % 5 = 4 bytes and a drawn 10 gives none.
uint32_t fuzz_setup_read(FarPtr, void* buffer, uint32_t count) {
  const uint32_t got = count > 0 ? g_setup_in->take(1) % (count + 1) : 0;
  uint8_t* b = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < got; ++i) b[i] = static_cast<uint8_t>(g_setup_in->take(1));
  return got;
}
uint16_t fuzz_first(uint16_t) { return static_cast<uint16_t>(g_setup_in->take(1) & 3); }
// Handles only rise and nothing follows 3, so a walk such as 1, 2, 3, 0 ends whatever the input
// holds.
uint16_t fuzz_next(uint16_t w) { return static_cast<uint16_t>(w < 3 && (g_setup_in->take(1) & 1) ? w + 1 : 0); }
int32_t fuzz_window(uint16_t w, W16WindowInfo* out) {
  *out = W16WindowInfo{};
  out->id = static_cast<uint16_t>(g_setup_in->take(1) & 1 ? 102 : 500);
  out->enabled = static_cast<uint8_t>(g_setup_in->take(1) & 1);
  // Fills the whole array with no terminator forced, so the text may hold no zero at all.
  for (uint32_t i = 0; i < sizeof out->text; ++i) out->text[i] = static_cast<char>(g_setup_in->take(1));
  return w != 0 ? 1 : 0;
}
int32_t fuzz_edit(uint16_t, W16EditInfo* out) {
  *out = W16EditInfo{};
  // Caret and length are drawn apart from the text and may be negative (0xFFFF becomes -1) or
  // disagree with it.
  out->caret = static_cast<int16_t>(g_setup_in->take(2));
  out->limit = static_cast<uint16_t>(g_setup_in->take(1));
  out->length = static_cast<int16_t>(g_setup_in->take(2));
  const uint32_t n = g_setup_in->take(1);
  // Setting the low bit keeps each character nonzero, so no zero cuts the text before n
  // characters.
  for (uint32_t i = 0; i < n; ++i) out->text[i] = static_cast<char>(g_setup_in->take(1) | 1);
  return 1;
}

struct SetupFuzzData {
  SetupFuzzData() {
    source = std::make_unique<DosEditionSource>(dos_edition_lettered(8));
    // The table is derived from this edition's own files and must be installed before
    // dos_data_open, whose success is checked next.
    source->pinned_table = pinned_table_for(&source->edition, nullptr);
    pinned_install(source->pinned_table.rows.data(), static_cast<uint32_t>(source->pinned_table.rows.size()));
    dos_setup_check(dos_data_open() == 0);
    for (int32_t i = 0; i < 3; ++i) {
      engines[i] = new DosEngine;
      dos_engine_init(engines[i], i);
      dos_frame_ready(engines[i]);
      dos_engine_reset_screens(engines[i]);
      dos_setup_reset(engines[i]);
      const DosSetupReaders readers{fuzz_first, fuzz_next, fuzz_window, fuzz_edit, fuzz_setup_read};
      dos_setup_set_readers(engines[i], &readers);
    }
  }
  std::unique_ptr<DosEditionSource> source;
  DosEngine* engines[3] = {};
};

// The caret may equal display_length, the place after the last character; an empty text thus
// allows only caret 0 and first 0.
void check_field(const DosSetupName& n) {
  dos_setup_check(n.visible >= 1 && n.visible <= 17);
  dos_setup_check(n.display_length >= 0 && n.display_length <= 768);
  dos_setup_check(n.caret_index >= 0 && n.caret_index <= n.display_length);
  dos_setup_check(n.first >= 0 && n.first <= n.display_length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SetupFuzzData* fixture = new SetupFuzzData;
  if (size > 4096) return 0;
  FuzzBytes in{data, size};
  g_setup_in = &in;
  DosEngine* e = fixture->engines[in.take(1) % 3];
  DosSetupModule& m = e->setup;
  DosTitleState t{};
  t.state = 8;
  dos_setup_begin(e, &t, 0);
  // Input is tested only between rounds, so the last round may ask for more bytes than remain.
  for (int32_t round = 0; round < 8 && in.at < size; ++round) {
    t.in_menu = t.menu_polling = static_cast<uint8_t>(in.take(1) & 1);
    t.menu_kind = static_cast<uint8_t>(in.take(1) % 3);
    t.menu_row = static_cast<int8_t>(in.take(1));
    t.menu_item_count = static_cast<uint8_t>(in.take(1));
    t.menu_owner = static_cast<uint16_t>(in.take(1) & 7);
    t.setup_kind = static_cast<uint8_t>(in.take(1) % 6);
    t.setup_choice_flag = static_cast<int8_t>(static_cast<int32_t>(in.take(1) % 3) - 1);
    if (in.take(1) & 1) {
      t.setup_menu_kind = static_cast<uint8_t>(in.take(1) % 4);
      t.setup_menu_result = static_cast<uint8_t>(in.take(1));
      // The count moves only together with a newly drawn kind and result; in other rounds all
      // three keep their earlier values.
      t.setup_menu_count += 1;
    }
    t.text_input_active = static_cast<uint8_t>(in.take(1) & 1);
    t.text_control = static_cast<uint16_t>(in.take(1) & 3);
    t.text_control_events += in.take(1) & 1;
    t.setup_dialog_2 = static_cast<uint16_t>(in.take(1) & 1 ? 0x2300 : 0);
    // Time rises from 1000 in the first round to at most 8000 in the eighth.
    dos_setup_event(e, &t, 1000u * static_cast<uint32_t>(round + 1), static_cast<int32_t>(in.take(1) & 1));
    dos_setup_check(m.difficulty >= -1 && m.difficulty <= 4);
    dos_setup_check(m.opponents == -1 || (m.opponents >= 2 && m.opponents <= 6));
    dos_setup_check(m.tribe_name_ascii[kDosSetupText - 1] == 0);
    dos_setup_check(std::memchr(m.init.text, 0, kDosInitText) != nullptr);
    if (m.name.valid) check_field(m.name);
    int32_t rows = 0, items = 0;
    if (dos_setup_row_items(e, &rows, &items) != nullptr) dos_setup_check(rows >= 0 && rows <= 20 && items >= rows);
  }
  // Clearing happens while g_setup_in still points at live input; the pointer is dropped
  // afterwards because the input ends with this call.
  dos_setup_clear(e);
  g_setup_in = nullptr;
  return 0;
}
