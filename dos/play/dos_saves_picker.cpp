// The saved-game picker of one DOS engine instance: the DOS program's own list of ten save slots in
// place of the game's file dialogs, announced by the game's two calls that ask for a file, opened,
// fed and closed by the host's file-dialog road through operations slots 22 to 26.
#include <cstring>

#include "dos/core/draw/dos_box.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_saves.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_api.h"
#include "present/pres_translit.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// The DOS program's tables of the picker's texts.
constexpr int32_t kFameRanks = 36, kLoadHeading = 38, kSlotTexts = 39, kSaveHeading = 40;
constexpr int32_t kEventMissing = 2, kEventOrder = 22;
constexpr uint32_t kLoadReturn = 0x11E00807, kSaveReturn = 0x1198017D;
// The screens the game opens with LoadGameFromFileDialog and ShowSaveFileDialog (the DOS screen table's rows).
constexpr uint16_t kLoadScreen = 4, kSaveScreen = 29;
constexpr int32_t kMenuX = 48, kLoadMenuY = 65, kSaveMenuY = 33;

// out13 must hold 13 bytes: longer names are cut to 12 characters, and the terminator is always
// written.
void copy_name(char* out13, const char* name) {
  size_t n = 0;
  for (; n < 12 && name[n] != 0; ++n) out13[n] = name[n];
  out13[n] = 0;
}

// Appends at most what keeps the line with its terminator within size.
void append(char* line, int32_t size, const char* text, uint32_t length) {
  auto at = static_cast<int32_t>(std::strlen(line));
  for (uint32_t i = 0; i < length && text[i] != 0 && at + 1 < size; ++i) line[at++] = text[i];
  line[at] = 0;
}

// A table row without its trailing line feeds.
const char* table_text(int32_t table, uint32_t row, uint32_t* length) {
  uint32_t n = 0;
  // The text itself is not cut, so callers must copy by the length handed back. It ends at the
  // first zero byte, less any line feeds before that; a missing row gives null and length 0.
  const auto* text = reinterpret_cast<const char*>(dos_data_table_copy(table, row, &n));
  if (text == nullptr) n = 0;
  uint32_t end = 0;
  while (end < n && text[end] != 0) ++end;
  while (end > 0 && text[end - 1] == '\n') --end;
  *length = end;
  return text;
}

void append_row(char* line, int32_t size, int32_t table, uint32_t row) {
  uint32_t length = 0;
  const char* text = table_text(table, row, &length);
  if (text != nullptr) append(line, size, text, length);
}

// A name of the game's code page in the DOS font's characters.
void append_converted(char* line, int32_t size, const char* text) {
  char converted[64];
  pres_text_to_ascii(text, static_cast<int32_t>(std::strlen(text)), converted, sizeof converted);
  // The size of the whole buffer is only an upper limit, since append stops at the terminator.
  append(line, size, converted, sizeof converted);
}

DosSavesState& state(DosEngine* e) { return e->saves; }

int32_t list_files(DosSavesState& s, HostFileEntry* out, int32_t capacity) {
  return s.overrides.list ? s.overrides.list("SAV", out, capacity) : host_list_files("SAV", out, capacity);
}

int32_t read_file(DosSavesState& s, const char* name, void* buffer, uint32_t size, uint32_t* length) {
  return s.overrides.read ? s.overrides.read(name, buffer, size, length)
                          : host_read_game_file(name, buffer, size, length);
}

bool site_matches(const DosSavesState& s, const CallEvent* ev, int32_t which) {
  static constexpr uint16_t kProbes[2] = {kHookLoadGameFromFileDialog, kHookShowSaveFileDialog};
  static constexpr uint32_t kReturns[2] = {kLoadReturn, kSaveReturn};
  if (ev->hook != kProbes[which]) return false;
  // A resolved call site is compared by its number; the fixed return address serves only while the
  // site is unresolved. Either way just the one call in the game is meant, not every use of the
  // dialog function.
  return s.sites[which] >= 0 ? ev->site == s.sites[which] : ev->return_address == kReturns[which];
}

// Puts the front page and palette back as save_page found them, then takes the replica down. Safe
// to repeat, because each part is guarded by a flag that it clears.
void end_picker(DosEngine* e) {
  DosSavesState& s = state(e);
  if (s.page_saved) {
    DosScreen* front = dos_front_screen(e);
    DosSurface* page = &front->pages[0];
    const int64_t bytes = static_cast<int64_t>(page->pitch) * page->height;
    // Pixels go back only into a page of the same byte size as the saved one. A length of 0 means
    // the page was never kept; the palette is restored even then.
    if (s.page_bytes != 0 && bytes == s.page_bytes && page->pixels != nullptr)
      std::memcpy(page->pixels, s.page, s.page_bytes);
    dos_surface_dirty(page, 0, 0, page->width, page->height);
    dos_palette_copy_range(e, &front->palette, &s.palette, 0, 255);
    s.page_saved = 0;
  }
  // s.screen must still name the screen that dos_saves_open switched on.
  if (s.drawn) dos_set_replica_active(e, s.screen, 0);
  s.drawn = s.showing = s.pressed = 0;
}

// Builds the ten slot lines and the name for a new save. A slot with an empty name is an empty
// slot, which choose relies on.
void fill_slots(DosEngine* e) {
  DosSavesState& s = state(e);
  int32_t count = list_files(s, s.files, kDosSavesListing);
  if (count < 0) count = 0;
  if (count > kDosSavesListing) count = kDosSavesListing;
  HostFileEntry sorted[kDosSavesListed];
  const int32_t shown = dos_sort_saves(s.files, count, sorted);
  std::memset(s.slots, 0, sizeof s.slots);
  // A name the listing missed may still be a file (the archive's or another folder's): never offer it.
  dos_save_free_name(s.files, count, s.free_name);
  // Only a read result of 1 lets the name stand. Otherwise it joins the listing, so that the next
  // search passes over it: if QORVA3.SAV turns out to be taken, the search goes on to the next
  // number no entry names. A full listing ends the search with no name to offer.
  while (s.free_name[0] != 0 && read_file(s, s.free_name, nullptr, 0, nullptr) != 1) {
    if (count >= kDosSavesListing) {
      s.free_name[0] = 0;
      break;
    }
    HostFileEntry added{};
    copy_name(added.name, s.free_name);
    // The rows shown were already copied into sorted, so names added here don't turn up as slots.
    s.files[count++] = added;
    dos_save_free_name(s.files, count, s.free_name);
  }
  // With nothing listed both buffers stay null, and the loop below never gets as far as using
  // them.
  uint8_t* file = shown > 0 ? static_cast<uint8_t*>(host_calloc(kDosSaveReadBytes)) : nullptr;
  uint8_t* unpack = shown > 0 ? static_cast<uint8_t*>(host_calloc(kDosSaveUnpackBytes)) : nullptr;
  for (int32_t j = 0; j < kDosSavesListed; ++j) {
    DosSavesSlot& slot = s.slots[j];
    if (j >= shown) {
      dos_save_line(nullptr, nullptr, slot.line, sizeof slot.line);
      continue;
    }
    copy_name(slot.name, sorted[j].name);
    uint32_t length = 0;
    DosSaveSummary summary{};
    // A read returns 0 on success. A file that can't be read or understood keeps its slot and can
    // still be chosen, but its line shows the file name.
    if (read_file(s, slot.name, file, kDosSaveReadBytes, &length) == 0 &&
        dos_save_summary(file, length, unpack, &summary) != 0) {
      slot.readable = 1;
      dos_save_line(&summary, slot.name, slot.line, sizeof slot.line);
    } else {
      dos_save_line(nullptr, slot.name, slot.line, sizeof slot.line);
    }
  }
  if (file != nullptr) host_free(file);
  if (unpack != nullptr) host_free(unpack);
}

void save_page(DosEngine* e) {
  DosSavesState& s = state(e);
  DosScreen* front = dos_front_screen(e);
  const DosSurface* page = &front->pages[0];
  const int64_t bytes = static_cast<int64_t>(page->pitch) * page->height;
  s.page_bytes = 0;
  // A page of 640 by 400 bytes is 256000 and just fits; a larger one leaves page_bytes at 0, and
  // end_picker then skips the pixels.
  if (page->pixels != nullptr && bytes > 0 && bytes <= kDosSavesPageBytes) {
    std::memcpy(s.page, page->pixels, static_cast<size_t>(bytes));
    s.page_bytes = static_cast<uint32_t>(bytes);
  }
  // The front palette must be kept before the next line overwrites it with the back screen's.
  s.palette = front->palette;
  dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
  s.page_saved = 1;
}

void select_row(DosEngine* e, int32_t row) {
  DosSavesState& s = state(e);
  // A row outside the menu becomes -1, which asks for no selection; this is what a point beside
  // the list leads to.
  if (row < 0 || row >= s.menu.item_count) row = -1;
  dos_menu_select(e, dos_screen_port(dos_front_screen(e), 0), &s.menu, row);
}

// Ends the input and turns a row into a file name: 1 with the name in answer, which needs 13
// bytes, or -1 for no file. A row of -1 is a cancel.
int32_t choose(DosEngine* e, int32_t row, char* answer) {
  DosSavesState& s = state(e);
  s.showing = s.pressed = 0;
  const DosSavesSlot* slot = row >= 0 && row < kDosSavesListed ? &s.slots[row] : nullptr;
  const char* name = nullptr;
  if (slot != nullptr && slot->name[0] != 0) {
    name = slot->name;
  } else if (s.mode == 1) {
    // When loading, a cancel or an empty slot also forgets the last name; a cancelled save keeps
    // it for the next opening.
    s.last[0] = 0;
    return -1;
  } else if (slot == nullptr) {
    return -1;
  } else if (s.free_name[0] != 0) {
    name = s.free_name;
  } else {
    dos_data_count(kEventMissing);
    return -1;
  }
  copy_name(answer, name);
  copy_name(s.last, name);
  return 1;
}

}  // namespace

void dos_save_line(const DosSaveSummary* summary, const char* name, char* line, int32_t size) {
  if (line == nullptr || size <= 0) return;
  line[0] = 0;
  if (summary == nullptr && name == nullptr) {
    append_row(line, size, kSlotTexts, 6);
    return;
  }
  append_row(line, size, kSlotTexts, 0);
  if (summary == nullptr) {
    append_converted(line, size, name);
    return;
  }
  // A difficulty outside 0-4 has no rank row, so the line goes on without one.
  if (summary->difficulty >= 0 && summary->difficulty <= 4)
    append_row(line, size, kFameRanks, static_cast<uint32_t>(summary->difficulty));
  append_row(line, size, kSlotTexts, 1);
  append_converted(line, size, summary->leader_name);
  append_row(line, size, kSlotTexts, 2);
  append_converted(line, size, summary->nation_name);
  append_row(line, size, kSlotTexts, 3);
  // The year's magnitude: -32768 has none in 16 bits and keeps its sign.
  const int32_t year = summary->year;
  char digits[9];
  int32_t n = 0;
  int32_t magnitude = year < 0 ? -year : year;
  if (year == -32768) digits[n++] = '-';
  char reversed[8];
  int32_t r = 0;
  // Digits come out last first and are turned round below: -4000 gives 0, 0, 0, 4 and then 4000,
  // with row 4 after it instead of a sign. The loop runs at least once, so year 0 prints a 0.
  do {
    reversed[r++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && r < 7);
  while (r > 0) digits[n++] = reversed[--r];
  append(line, size, digits, static_cast<uint32_t>(n));
  append_row(line, size, kSlotTexts, year < 0 ? 4 : 5);
}

void dos_saves_set_files(DosEngine* e, const DosSavesFiles* files) {
  state(e).overrides = files ? *files : DosSavesFiles{};
}

void dos_saves_reset(DosEngine* e) {
  DosSavesState& s = state(e);
  const DosSavesFiles overrides = s.overrides;
  s.mode = s.drawn = s.showing = s.pressed = s.page_saved = 0;
  s.screen = 0;
  s.border = 0;
  s.menu = DosMenu{};
  std::memset(s.texts, 0, sizeof s.texts);
  std::memset(s.slots, 0, sizeof s.slots);
  s.free_name[0] = s.heading[0] = s.last[0] = 0;
  s.palette = DosPalette{};
  s.overrides = overrides;
  // Without a lookup both sites stay -1 and site_matches falls back to the return addresses.
  s.sites[0] = e->probes.find_callsite ? e->probes.find_callsite(kHookLoadGameFromFileDialog, kLoadReturn) : -1;
  s.sites[1] = e->probes.find_callsite ? e->probes.find_callsite(kHookShowSaveFileDialog, kSaveReturn) : -1;
}

// Brackets the game's file call: phase 1 sets the mode that lets dos_saves_open work, phase 2
// restores the screen and clears it. Calls from other sites are ignored.
void dos_saves_call(DosEngine* e, const CallEvent* ev) {
  DosSavesState& s = state(e);
  if (ev == nullptr) return;
  int32_t kind = 0;
  if (site_matches(s, ev, 0)) kind = 1;
  else if (site_matches(s, ev, 1)) kind = 2;
  if (kind == 0) return;
  if (ev->phase == 1) {
    // A mode still set means the last call never reported its end. The old picker is taken down
    // first, so its saved page isn't carried into the new one.
    if (s.mode != 0) {
      dos_data_count(kEventOrder);
      end_picker(e);
    }
    s.mode = static_cast<uint8_t>(kind);
    // Drawn once per call rather than at each opening, so a list opened again gets the same
    // border.
    if (kind == 2) s.border = static_cast<int32_t>(dos_named_counter_next(e, "border"));
  } else if (ev->phase == 2) {
    end_picker(e);
    s.mode = 0;
  }
}

// Stops the input only; the picture and the saved page stay until end_picker runs.
void dos_saves_close(DosEngine* e) { state(e).showing = state(e).pressed = 0; }

int32_t dos_saves_showing(DosEngine* e) { return state(e).showing; }
int32_t dos_saves_mode(DosEngine* e) { return state(e).mode; }
int32_t dos_saves_scale(DosEngine* e) { return dos_front_scale(e); }

int32_t dos_saves_open(DosEngine* e) {
  DosSavesState& s = state(e);
  if (s.mode == 0) return 0;
  fill_slots(e);
  DosScreen* front = dos_front_screen(e);
  const bool twice = dos_double_front(e) != 0;
  const bool saving = s.mode == 2;
  // Skipped when a page is already held: on a second opening the front page shows the picker
  // itself, and saving that would lose the game's picture. Loading at single size keeps no page.
  if ((saving || twice) && !s.page_saved) save_page(e);
  DosPort* port = dos_screen_port(front, 0);
  const uint16_t font = port->font;
  // The menu is laid out and drawn in font 1, and the port's own font is put back once the row is
  // selected.
  port->font = 1;
  dos_fill_rect(e, port, 0, 0, 320, 200, twice ? 29 : 15);
  if (saving && !twice) {
    uint32_t random = 0;
    dos_seed_random(e, &random, "border", s.border);
    dos_draw_tiled_border(e, front, port, &random);
    dos_fill_rect(e, port, 8, 8, 304, 184, 15);
  }
  uint32_t length = 0;
  const char* heading = table_text(saving ? kSaveHeading : kLoadHeading, 0, &length);
  if (heading == nullptr) length = 0;
  if (length > 63) length = 63;
  // The table's text has no terminator at this length, so the heading is copied, at most 63
  // characters, and closed here.
  std::memcpy(s.heading, heading ? heading : "", length);
  s.heading[length] = 0;
  if (twice && static_cast<uint8_t>(s.heading[0]) >= 0x80) s.heading[0] = static_cast<char>(0x94);
  s.texts[0] = s.heading;
  // These pointers lead into the engine's state and not to locals, so they stay good after the
  // return. Menu row j is slot j, the heading not being counted.
  for (int32_t j = 0; j < kDosSavesListed; ++j) s.texts[j + 1] = s.slots[j].line;
  s.menu.disabled_mask = 0;
  s.menu.checked_mask = 0;
  s.menu.scheme = twice ? 4 : 0;
  dos_menu_layout(e, &s.menu, front, port, s.texts, 11, kMenuX, saving ? kSaveMenuY : kLoadMenuY);
  dos_menu_draw(e, front, port, &s.menu, s.texts);
  int32_t row = 0;
  // When saving, the list opens on the slot of the name last chosen; with no match, or when
  // loading, on the first row.
  for (int32_t j = 0; saving && s.last[0] != 0 && j < kDosSavesListed; ++j)
    if (dos_save_same_name(s.slots[j].name, s.last) != 0) row = j;
  const int32_t last_row = s.menu.item_count - 1;
  dos_menu_select(e, port, &s.menu, row < last_row ? row : last_row);
  port->font = font;
  s.drawn = s.showing = 1;
  s.pressed = 0;
  s.screen = saving ? kSaveScreen : kLoadScreen;
  dos_set_replica_active(e, s.screen, 1);
  DosSurface* page = &front->pages[0];
  dos_surface_dirty(page, 0, 0, page->width, page->height);
  return 1;
}

// Returns 0 while the list stays open, 1 with a name in answer, and -1 when it ends without one or
// isn't taking input.
int32_t dos_saves_input(DosEngine* e, const DosPickerCommand* command, char* answer) {
  DosSavesState& s = state(e);
  if (!s.showing) return -1;
  if (command == nullptr || answer == nullptr || command->op < 1 || command->op > 10) return 0;
  const int32_t r = s.menu.selected;
  const int32_t rows = s.menu.item_count;
  switch (command->op) {
    case 1:
      // The selection stops at both ends instead of wrapping round.
      if (r > 0) select_row(e, r - 1);
      return 0;
    case 2:
      if (r < rows - 1) select_row(e, r + 1);
      return 0;
    case 3:
    case 5:
      return choose(e, r, answer);
    case 4:
      return choose(e, -1, answer);
    case 7: {
      const int32_t next = dos_menu_next_with_key(&s.menu, r, command->character);
      if (next >= 0) select_row(e, next);
      return 0;
    }
    case 8:
      s.pressed = 1;
      select_row(e, dos_menu_row_at(&s.menu, command->x, command->y, nullptr));
      return 0;
    case 9:
      // Movement selects rows only while a button pressed in this list is held.
      if (s.pressed) select_row(e, dos_menu_row_at(&s.menu, command->x, command->y, nullptr));
      return 0;
    case 10:
      // A release without a press since the opening is ignored, so the click that brought up the
      // list can't choose a row.
      if (!s.pressed) return 0;
      select_row(e, dos_menu_row_at(&s.menu, command->x, command->y, nullptr));
      // The row is selected, but nothing is chosen and the press stays in force.
      if (command->other) return 0;
      return choose(e, s.menu.selected, answer);
    default:
      return 0;  // 6: Alt with V does nothing here
  }
}
