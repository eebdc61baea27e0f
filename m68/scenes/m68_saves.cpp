// The save and load screen: armed by the game's calls, built from the host's listing and the DOS
// engine's saved-game services when the game's file dialog opens, and worked by the player's keys
// and presses until a name is chosen or the screen is left.
#include "m68/scenes/m68_saves.h"

#include <cstdio>
#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "host/host_input.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_phase.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_briefing.h"
#include "present/pres_translit.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// ShowSaveFileDialog is hooked for both a saved game and a replay, so the return address is what
// tells the two calls apart.
constexpr uint32_t kRetSaveGameAsDialog017D = 0x1198017D, kRetRunReplayMenu00AC = 0x118000AC;
constexpr uint8_t kVkBack = 8, kVkTab = 9, kVkEnter = 13, kVkEscape = 27, kVkSpace = 32, kVkEnd = 35, kVkHome = 36;
constexpr uint8_t kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46;
constexpr int32_t kTextBytes = 2048, kLineBytes = 200, kDefaultNameBytes = 128;
// The widths work in steps: over 264 the second font is tried, over 310 the lines are cut to 302.
// Adding the 8 of margin then gives at most 310, which fits left of 318.
constexpr int32_t kFontWidthLimit = 264, kShortenLimit = 310, kShortLine = 302, kRightEdge = 318;
constexpr int16_t kListX = 48, kSaveY = 33, kLoadY = 65;
constexpr int32_t kHeadingBlock = 77, kHeadingSave = 70, kHeadingLoad = 12, kFreeLine = 60;
// The smallest usable block is 54 bytes: the table starts at 34 and holds five offsets of four
// bytes, 34 + 5 * 4 = 54.
constexpr int32_t kTitleBlock = 52, kTitleTableAt = 34, kTitleBlockMin = 54;
constexpr uint16_t kOutsideMark = 1;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
// Lower case is refused, so callers fold with upper() first. The dot is refused too, which keeps
// the extension out of the typed name.
bool name_character(char c) { return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }
// This is a range test, so it depends on the pointer kinds standing together in the enumeration
// from mouse move to right up.
bool pointer(uint16_t kind) { return kind >= kInputMouseMove && kind <= kInputRightUp; }
bool press(uint16_t kind) { return kind == kInputLeftDown || kind == kInputRightDown; }
// Whatever is not a left-button kind gives 2, so pass it button events and not moves.
int32_t button_bit(uint16_t kind) { return kind == kInputLeftDown || kind == kInputLeftUp ? 1 : 2; }

const M68Edition* edition_of(const M68SavesScene* s) { return s->canvas.edition; }
const M68Font* font(const M68SavesScene* s, int32_t n) { return m68_source_font(s->source, n); }

// Collects the menu's text in a fixed buffer. A failed add clears ok for good, so callers can add
// many pieces and test once at the end. The bytes are not null-terminated; length goes with them.
struct Text {
  char bytes[kTextBytes];
  int32_t length = 0;
  bool ok = true;
  void add(const char* t, int32_t n) {
    // A piece that does not fit is refused whole, never cut. A null string or a negative length,
    // such as a failed conversion might give, also counts as failure.
    if (t == nullptr || n < 0 || length + n >= kTextBytes) {
      ok = false;
      return;
    }
    std::memcpy(bytes + length, t, static_cast<size_t>(n));
    length += n;
  }
};

// The difficulty's title from block 52's table of offsets; empty when the block or title is missing.
const char* difficulty_title(const EditionSource* source, int32_t difficulty, uint32_t* length) {
  *length = 0;
  uint32_t size = 0;
  const uint8_t* block = m68_source_program_block(source, kTitleBlock, &size);
  // The difficulty is read out of a save file, so it is checked before it indexes the table; the
  // size check covers all five entries.
  if (block == nullptr || size < kTitleBlockMin || difficulty < 0 || difficulty > 4) return "";
  const uint8_t* at = block + kTitleTableAt + 4 * difficulty;
  // Offsets are stored high byte first and count from the start of the block. Difficulty 2 reads
  // bytes 42 to 45, since 34 + 4 * 2 = 42.
  const uint32_t offset = uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
  if (offset >= size) return "";
  const char* title = m68_source_program_string(source, kTitleBlock, static_cast<int32_t>(offset), length);
  if (title == nullptr) *length = 0;
  return title != nullptr ? title : "";
}

// One save's line: its summary, or its file name when it cannot be read or summarised.
void entry_line(M68SavesScene* s, const HostFileEntry& entry, Text* t) {
  char line[512];
  uint32_t size = 0;
  DosSaveSummary summary{};
  // Both steps must succeed: the read reports success as 0, the summary as nonzero. The two
  // buffers are shared by all entries and overwritten for each one.
  if (m68_saves_host.read_game_file(entry.name, s->file_buffer, kM68SavesFileBytes, &size) == 0 &&
      dos_routines.save_summary(s->file_buffer, size, s->decode_buffer, &summary) != 0) {
    uint32_t title_length = 0;
    const char* title = difficulty_title(s->source, summary.difficulty, &title_length);
    // Years before Christ are negative in the summary, so -2000 is shown as "2000 BC".
    const int32_t year = summary.year < 0 ? -summary.year : summary.year;
    std::snprintf(line, sizeof line, " %.*s %s, %s/%d %s\n", static_cast<int>(title_length), title, summary.leader_name,
                  summary.nation_name, static_cast<int>(year), summary.year < 0 ? "BC" : "AD");
  } else {
    std::snprintf(line, sizeof line, " %s\n", entry.name);
  }
  char converted[kLineBytes];
  // The final newline is left out of the conversion and added back afterwards, so the line break
  // does not depend on what the conversion does with it.
  const int32_t n = pres_text_to_ascii(line, static_cast<int32_t>(std::strlen(line)) - 1, converted, kLineBytes);
  t->add(converted, n);
  t->add("\n", 1);
}

bool list_text(M68SavesScene* s, Text* t) {
  uint32_t length = 0;
  // The heading comes first, then one line per entry in order. That order is what lets a menu item
  // number serve directly as an index into entries.
  const char* heading =
      m68_source_program_string(s->source, kHeadingBlock, s->save_layout != 0 ? kHeadingSave : kHeadingLoad, &length);
  uint32_t free_length = 0;
  const char* free_line = m68_source_program_string(s->source, kHeadingBlock, kFreeLine, &free_length);
  if (heading == nullptr || free_line == nullptr) return false;
  t->add(heading, static_cast<int32_t>(length));
  for (const HostFileEntry& entry : s->entries) {
    // An unused slot still gets a line. Skipping it would shift the item numbers of the slots
    // after it.
    if (entry.name[0] == 0) {
      t->add(free_line, static_cast<int32_t>(free_length));
    } else {
      entry_line(s, entry, t);
    }
  }
  return t->ok;
}

// Measures the lines as they now stand, which is needed once cutting has made the width from
// m68_title_init out of date.
int32_t widest_line(const M68SavesScene* s) {
  int32_t widest = 0;
  for (uint16_t i = 0; i < s->list.line_count; ++i) {
    const M68MenuLine& line = s->list.lines[i];
    const int32_t w = m68_text_width(edition_of(s), s->list.font, s->list.text + line.start, line.length);
    if (w > widest) widest = w;
  }
  return widest;
}

// Tries font 1, then font 2, then cutting, and finally moves the box left if it would pass the
// right edge. Returns 0 if the text does not lay out as a full set of entries.
bool lay_out(M68SavesScene* s, const Text& t) {
  const int16_t y = s->save_layout != 0 ? kSaveY : kLoadY;
  M68MenuList& list = s->list;
  // The item count must match the entries exactly, because the highlight is later used as an index
  // into them.
  if (m68_title_init(edition_of(s), &list, font(s, 1), t.bytes, t.length, kListX, y) == 0 ||
      list.item_count != kM68SavesEntries) {
    return false;
  }
  if (list.width > kFontWidthLimit &&
      (m68_title_init(edition_of(s), &list, font(s, 2), t.bytes, t.length, kListX, y) == 0 ||
       list.item_count != kM68SavesEntries)) {
    return false;
  }
  if (list.width > kShortenLimit) {
    // Each line cut a character at a time until it fits, its last two characters then "..".
    for (uint16_t i = 0; i < list.line_count; ++i) {
      M68MenuLine& line = list.lines[i];
      char* text = list.text + line.start;
      // The dots are rewritten after each cut and measured with the rest. "ABCDEFGH" becomes
      // "ABCDE..", then "ABCD.."; older dots beyond the new length are no longer part of the line.
      while (line.length > 0 && m68_text_width(edition_of(s), list.font, text, line.length) > kShortLine) {
        --line.length;
        if (line.length > 2) text[line.length - 1] = text[line.length - 2] = '.';
      }
    }
    list.width = static_cast<int16_t>(widest_line(s) + 8);
  }
  // With a width of 300 the box would end at 348, so x moves from 48 to 18.
  if (list.x + list.width > kRightEdge) list.x = static_cast<int16_t>(kRightEdge - list.width);
  if (list.x < 0) list.x = 0;
  return true;
}

void take_palette(M68SavesScene* s) {
  const M68Picture* p = m68_source_picture(s->source, "sp256.pal");
  // If the palette picture is missing, the canvas keeps the palette it has.
  if (p != nullptr) m68_canvas_set_palette(&s->canvas, p->palette);
}

// The game's default replay name: up to its first "." or 8 characters taken, upper-cased, only
// those a replay name may hold.
void default_replay_name(M68SavesScene* s, FarPtr text) {
  int32_t n = 0;
  // Refused characters are skipped without using up the length, so "My Game 1.rep" gives
  // "MYGAME1". A null byte, a dot or a failed read ends the name.
  for (int32_t i = 0; i < kDefaultNameBytes && n < kM68ReplayNameLength; ++i) {
    uint8_t b = 0;
    // The text lies in the game's memory and is read a byte at a time, so nothing past its end is
    // touched. The offset wraps at 16 bits and stays in the same segment.
    if (m68_game_reads.read_block(vm_far(vm_sel(text), static_cast<uint16_t>(vm_off(text) + i)), &b, 1) != 1 ||
        b == 0 || b == '.') {
      break;
    }
    const char c = upper(static_cast<char>(b));
    if (name_character(c)) s->replay_name[n++] = c;
  }
  s->replay_name[n] = 0;
  s->cursor = n;
}

void set_name(char* out, const char* name) {
  // Room for 12 characters and the terminator, the size of an 8.3 file name. The caller's name
  // buffer must hold 13 bytes.
  std::snprintf(out, 13, "%s", name);
}

// Turns the highlight into a file name and closes the screen: 1 with the name written, or -1 with
// name untouched. An index outside the list returns -1 and changes nothing.
int32_t choose(M68SavesScene* s, char* name) {
  const int32_t h = s->highlighted;
  if (h < 0 || h > kM68SavesEntries - 1) return -1;
  const char* picked = s->entries[h].name;
  if (picked[0] == 0) {
    // An empty slot has nothing to load, and can be saved to only if a free name was found;
    // otherwise picking it leaves the screen as a cancel.
    if (s->save_layout == 0 || s->free_name[0] == 0) {
      s->chosen = -1;
      s->last_name[0] = 0;
      s->active = 0;
      return -1;
    }
    picked = s->free_name;
  }
  s->chosen = h;
  // The name is kept in the scene as well, so that the next save menu can open with this entry
  // highlighted.
  set_name(s->last_name, picked);
  set_name(name, picked);
  s->active = 0;
  return 1;
}

int32_t item_under(const M68SavesScene* s, const InputEvent* ev) {
  // Coordinates mean something here only when the event is aimed at the edition's screen, so other
  // targets count as being on no item.
  if (!pointer(ev->kind) || ev->target != edition_of(s)->traits->screen_kind) return -1;
  return m68_title_item_at(edition_of(s), &s->list, ev->x, ev->y);
}

// The first line after the highlight whose second character is the code.
void highlight_by_letter(M68SavesScene* s, uint8_t code) {
  for (uint16_t i = 0; i < s->list.line_count; ++i) {
    const M68MenuLine& line = s->list.lines[i];
    // Starting below the highlight means that repeating a letter steps through its matches. The
    // search does not wrap back to the top.
    if (line.item <= s->highlighted || line.length < 2) continue;
    // Entry lines begin with a space, so the first visible letter is at index 1.
    if (static_cast<uint8_t>(upper(s->list.text[line.start + 1])) == code) {
      s->highlighted = line.item;
      return;
    }
  }
}

// A key down's code (marked held; 0 for a held key's repeat) or a character event's; -1 for others.
int32_t key_code(M68SavesScene* s, const InputEvent* ev) {
  if (ev->kind == kInputKeyDown) {
    const uint8_t k = static_cast<uint8_t>(ev->vk & 0xFF);
    // A key already marked held returns -1, so auto-repeat does nothing until the key-up event
    // clears the mark.
    if (s->keys_held[k] != 0) return -1;
    s->keys_held[k] = 1;
    return k;
  }
  if (ev->kind == kInputChar) return ev->character & 0xFF;
  return -1;
}

// The item numbers depend on what is shown: 0 is No and 1 is Yes under the question, 0 is Save and
// 1 is Cancel under the name box. Returns 1 when a name is settled, 0 to stay, -1 to leave.
int32_t confirm(M68SavesScene* s, int32_t item, char* name) {
  if (s->question != 0) {
    if (item == 0) {
      s->question = 0;
      s->highlighted = 0;
      s->pressed = -1;
      m68_saves_draw(s);
      return 0;
    }
  } else {
    if (item == 1) {
      s->active = 0;
      return -1;
    }
    // An empty name is ignored here as well, because Enter can reach this without going through
    // the menu's disabled item.
    if (s->replay_name[0] == 0) return 0;
    std::snprintf(s->replay_file, sizeof s->replay_file, "%s.REP", s->replay_name);
    // Nothing is read, since the buffer is null; only the result matters. A 1 accepts the name at
    // once, and any other result asks before replacing.
    if (m68_saves_host.read_game_file(s->replay_file, nullptr, 0, nullptr) != 1) {
      s->question = 1;
      s->highlighted = 0;
      s->pressed = -1;
      m68_saves_draw(s);
      return 0;
    }
  }
  // Yes arrives here with replay_file still holding the name the question was asked about. Eight
  // characters plus ".REP" is 12, which just fits set_name.
  set_name(name, s->replay_file);
  s->active = 0;
  return 1;
}

// Pointer events, alike on the list and the replay box.
int32_t pointer_event(M68SavesScene* s, const InputEvent* ev, char* name) {
  const int32_t item = item_under(s, ev);
  if (press(ev->kind)) {
    s->pressed = item;
    s->buttons |= button_bit(ev->kind);
    // A press off the items leaves the highlight alone but still records pressed as -1, which the
    // release looks at.
    if (item >= 0) s->highlighted = item;
    m68_saves_draw(s);
    return 0;
  }
  if (ev->kind == kInputMouseMove) {
    // The highlight follows the pointer only while a button is held, and redraws only when the
    // item changes.
    if (s->buttons != 0 && item >= 0 && item != s->highlighted) {
      s->highlighted = item;
      m68_saves_draw(s);
    }
    return 0;
  }
  const int32_t bit = button_bit(ev->kind);
  // Must be read before the bit is cleared; it tells a real release from one whose press this
  // screen never saw.
  const bool held = (s->buttons & bit) != 0;
  s->buttons &= ~bit;
  // A release marked this way drops the whole press, including any other button still noted as
  // held, and chooses nothing.
  if (ev->character == kOutsideMark) {
    s->buttons = 0;
    s->pressed = -1;
    return 0;
  }
  // Only the release of the last held button acts. With both down buttons is 3: letting go of the
  // left leaves 2 and is ignored, then the right leaves 0 and counts.
  if (!held || s->buttons != 0 || (ev->buttons & 3 & ~bit) != 0) return 0;
  // The press and the release must both be on items, though not the same one, so dragging along
  // the list and letting go chooses the last item.
  const bool on_item = ev->target == edition_of(s)->traits->screen_kind && item >= 0 && s->pressed >= 0;
  if (s->replay_mode != 0) {
    s->pressed = -1;
    return on_item ? confirm(s, item, name) : 0;
  }
  // On the list, a full click that starts or ends off the items leaves the screen; on the replay
  // box it does nothing.
  if (!on_item) {
    s->active = 0;
    return -1;
  }
  s->highlighted = item;
  s->pressed = -1;
  m68_saves_draw(s);
  return choose(s, name);
}

// Returns 0 while the menu stays up, 1 when a name was written and -1 when the player left. Key-up
// events come first because they must clear the held mark.
int32_t list_event(M68SavesScene* s, const InputEvent* ev, char* name) {
  if (ev->kind == kInputKeyUp) {
    s->keys_held[ev->vk & 0xFF] = 0;
    return 0;
  }
  if (pointer(ev->kind)) return pointer_event(s, ev, name);
  const int32_t code = key_code(s, ev);
  if (code < 0) return 0;
  if (code == kVkEscape) {
    s->active = 0;
    // Leaving the load menu forgets the last name. Leaving the save menu keeps it, so the same
    // entry is highlighted next time.
    if (s->save_layout == 0) {
      s->chosen = -1;
      s->last_name[0] = 0;
    }
    return -1;
  }
  if (code == kVkEnter || code == kVkSpace) {
    m68_saves_draw(s);
    return choose(s, name);
  }
  if (code == kVkUp && s->highlighted > 0) {
    --s->highlighted;
  } else if (code == kVkDown && s->highlighted < kM68SavesEntries - 1) {
    ++s->highlighted;
  } else {
    highlight_by_letter(s, static_cast<uint8_t>(code));
  }
  m68_saves_draw(s);
  return 0;
}

// Edits the name in place, keeping the cursor between 0 and the length and the text
// null-terminated after each change.
void edit_name(M68SavesScene* s, int32_t code, char typed) {
  char* n = s->replay_name;
  const auto length = static_cast<int32_t>(std::strlen(n));
  if (code == kVkLeft || code == kVkRight) {
    s->cursor += code == kVkLeft ? (s->cursor > 0 ? -1 : 0) : (s->cursor < length ? 1 : 0);
  } else if (code == kVkHome || code == kVkEnd) {
    s->cursor = code == kVkHome ? 0 : length;
  } else if (code == kVkBack) {
    if (s->cursor > 0) {
      // The count takes in the terminator. In "ABCD" with the cursor at 2, the three bytes "CD"
      // and null move down one, giving "ACD" and cursor 1.
      std::memmove(n + s->cursor - 1, n + s->cursor, static_cast<size_t>(length - s->cursor + 1));
      --s->cursor;
    }
  } else if (code == kVkDelete) {
    if (s->cursor < length) std::memmove(n + s->cursor, n + s->cursor + 1, static_cast<size_t>(length - s->cursor));
  } else {
    char c = typed != 0 ? upper(typed) : 0;
    // Without a typed character, letter and digit key codes are used directly, as they equal the
    // upper-case ASCII codes. The dash and underscore need a typed character.
    if (c == 0 && ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))) c = static_cast<char>(code);
    if (length < kM68ReplayNameLength && name_character(c)) {
      // The tail moves up first to open a gap at the cursor. The length test before it ensures the
      // terminator still has room.
      std::memmove(n + s->cursor + 1, n + s->cursor, static_cast<size_t>(length - s->cursor + 1));
      n[s->cursor++] = c;
      // Typing puts the highlight back on Save, so Enter then confirms the name and not Cancel.
      s->highlighted = 0;
    }
  }
}

int32_t name_event(M68SavesScene* s, const InputEvent* ev, char* name) {
  if (ev->kind == kInputKeyUp) {
    s->keys_held[ev->vk & 0xFF] = 0;
    return 0;
  }
  if (pointer(ev->kind)) {
    if (press(ev->kind) && item_under(s, ev) < 0) {
      s->pressed = -1;
      s->buttons |= button_bit(ev->kind);
      m68_saves_draw(s);
      return 0;
    }
    return pointer_event(s, ev, name);
  }
  char typed = 0;
  if (ev->kind == kInputChar) typed = static_cast<char>(ev->character & 0xFF);
  // A key-down event carries a character only when bit 0x8000 is set; the low byte is then what
  // was typed.
  if (ev->kind == kInputKeyDown && (ev->character & 0x8000) != 0) typed = static_cast<char>(ev->character & 0xFF);
  const int32_t code = key_code(s, ev);
  if (code < 0) return 0;
  if (code == kVkTab || code == kVkDown) {
    // Both menus of this box have two items, so Tab and Down simply switch between 0 and 1.
    s->highlighted = s->highlighted == 0 ? 1 : 0;
  } else if (code == kVkEnter) {
    return confirm(s, s->highlighted, name);
  } else if (code == kVkEscape) {
    // Escape steps back one level: from the question to the name, and from the name out of the
    // screen.
    if (s->question == 0) {
      s->active = 0;
      return -1;
    }
    s->question = 0;
    s->highlighted = 0;
  } else if (code == kVkUp) {
    if (s->highlighted > 0) --s->highlighted;
  } else if (s->question != 0) {
    // The letters only move the highlight; Enter or a click is still needed to answer. The name
    // cannot be edited while the question is up.
    if (code == 'N') s->highlighted = 0;
    if (code == 'Y') s->highlighted = 1;
  } else {
    edit_name(s, code, typed);
  }
  m68_saves_draw(s);
  return 0;
}

}  // namespace

M68SavesHost m68_saves_host_default() { return M68SavesHost{host_list_files, host_read_game_file}; }
// The scene lists and reads files through this table, so replacing its entries redirects both.
M68SavesHost m68_saves_host = m68_saves_host_default();

int32_t m68_saves_init(M68Edition* e, void* context, const EditionSource* source) {
  M68SavesScene* s = static_cast<M68SavesScene*>(context);
  if (s == nullptr) return 0;
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  // Zero is a valid item, so "none" has to be set to -1 after the clearing.
  s->chosen = s->pressed = -1;
  s->source = source;
  // A failed buffer does not fail init; m68_saves_start checks both and declines to show the
  // screen.
  s->file_buffer = static_cast<uint8_t*>(host_calloc(kM68SavesFileBytes));
  s->decode_buffer = static_cast<uint8_t*>(host_calloc(kM68SavesDecodeBytes));
  if (m68_canvas_create(e, &s->canvas, 320, 200) == 0) {
    m68_saves_release(s);
    return 0;
  }
  return 1;
}

void m68_saves_release(void* context) {
  M68SavesScene* s = static_cast<M68SavesScene*>(context);
  if (s == nullptr) return;
  m68_canvas_free(&s->canvas);
  host_free(s->file_buffer);
  host_free(s->decode_buffer);
  // Clears the source and buffer pointers too, so m68_saves_start refuses until init has run
  // again.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

void m68_saves_reset(void* context) {
  M68SavesScene* s = static_cast<M68SavesScene*>(context);
  if (s == nullptr) return;
  // Returns to the unarmed state but keeps the canvas, buffers and source, which belong to init
  // and release.
  s->chosen = s->pressed = -1;
  s->replay_mode = s->question = s->buttons = s->active = s->shown = s->mode = s->highlighted = 0;
  std::memset(s->keys_held, 0, sizeof s->keys_held);
  s->last_name[0] = 0;
}

void m68_saves_on_call(void* context, const CallEvent* event, M68Canvas*) {
  M68SavesScene* s = static_cast<M68SavesScene*>(context);
  if (s == nullptr || event == nullptr) return;
  const bool load = m68_call_is(event, kHookLoadGameFromFileDialog, kM68RetIntroMovieCallback0807) != 0;
  const bool save = m68_call_is(event, kHookShowSaveFileDialog, kRetSaveGameAsDialog017D) != 0;
  const bool replay = m68_call_is(event, kHookShowSaveFileDialog, kRetRunReplayMenu00AC) != 0;
  if (!load && !save && !replay) return;
  s->pressed = -1;
  s->buttons = s->active = s->shown = 0;
  // Phase 1 arms the screen; the other phase of the same call disarms it by clearing mode.
  if (event->phase != 1) {
    s->mode = 0;
    return;
  }
  // A replay also counts as mode 2; replay_mode is what separates it from saving a game.
  s->mode = load ? 1 : 2;
  s->replay_mode = replay ? 1 : 0;
  s->question = 0;
  if (replay) default_replay_name(s, m68_game_reads.call_arg32(*event, 4));
}

int32_t m68_saves_start(M68SavesScene* s) {
  // Returns 0 without showing anything unless a game call has set the mode and init obtained its
  // buffers.
  if (s == nullptr || s->mode == 0 || s->source == nullptr || s->file_buffer == nullptr || s->decode_buffer == nullptr)
    return 0;
  if (s->replay_mode != 0) {
    take_palette(s);
    s->save_layout = 1;
    s->highlighted = s->buttons = s->question = 0;
    s->pressed = -1;
    s->shown = s->active = 1;
    m68_saves_draw(s);
    return 1;
  }
  s->save_layout = s->mode == 2 ? 1 : 0;
  // A failed listing is treated as an empty one, and the count is then held to the array's size
  // before it is used as a length.
  int32_t listed = m68_saves_host.list_files("SAV", s->files, kM68SavesListed);
  if (listed < 0) listed = 0;
  if (listed > kM68SavesListed) listed = kM68SavesListed;
  if (dos_routines.save_free_name(s->files, listed, s->free_name) == 0) s->free_name[0] = 0;
  // Cleared first so that slots without a save have an empty name, which is how the list and
  // choose() recognise them.
  std::memset(s->entries, 0, sizeof s->entries);
  s->count = dos_routines.sort_saves(s->files, listed, s->entries);
  static Text text;  // 2 KB, built on the main thread once a screen
  text = Text{};
  // Failing here returns before active and shown are set, so a menu that could not be laid out
  // never takes input.
  if (!list_text(s, &text) || !lay_out(s, text)) return 0;
  take_palette(s);
  s->highlighted = 0;
  if (s->save_layout != 0 && s->last_name[0] != 0) {
    for (int32_t i = 0; i < kM68SavesEntries; ++i) {
      if (std::strcmp(s->entries[i].name, s->last_name) == 0) {
        s->highlighted = i;
        break;
      }
    }
  }
  s->buttons = 0;
  s->pressed = -1;
  s->active = s->shown = 1;
  m68_saves_draw(s);
  return 1;
}

void m68_saves_draw(M68SavesScene* s) {
  if (s == nullptr || s->canvas.pixels == nullptr) return;
  M68Canvas* c = &s->canvas;
  // Every draw starts from a blank canvas, so nothing of the earlier highlight or name has to be
  // erased.
  m68_canvas_fill(c, 0, 0, 320, 200, 15);
  const M68Picture* pieces = m68_source_picture(s->source, "sp299.pix");
  if (s->save_layout != 0 && pieces != nullptr) m68_briefing_border(c, pieces);
  if (s->replay_mode != 0) {
    const M68Font* f = font(s, 1);
    char text[160];
    if (s->question != 0) {
      // Replay mode lays its list out again on each draw, so pointer hits are tested against the
      // items now on screen. The length is limited because snprintf returns the full length even
      // when it cuts.
      const int32_t n = std::snprintf(text, sizeof text, "Replace %s?\n No\n Yes\n", s->replay_file);
      if (m68_title_init(edition_of(s), &s->list, f, text, n < 160 ? n : 159, 48, 64) == 0) return;
    } else {
      static constexpr char kPrompt[] = "Name your replay file:";
      m68_canvas_draw_text(c, f, 48, 38, kPrompt, sizeof kPrompt - 1, 0, 0, 0);
      m68_framed_box(c, 48, 58, 220, 16, 1);
      const int32_t n = std::snprintf(text, sizeof text, "%s.REP", s->replay_name);
      m68_canvas_draw_text(c, f, 54, 63, text, n, 0, 0, 0);
      // The cursor bar stands after the width of the characters before it, so it lands correctly
      // in a proportional font.
      const int32_t before = m68_text_width(edition_of(s), f, s->replay_name, s->cursor);
      m68_canvas_fill(c, static_cast<int16_t>(54 + before), 62, 1, 10, 0);
      static constexpr char kButtons[] = " Save\n Cancel\n";
      if (m68_title_init(edition_of(s), &s->list, f, kButtons, sizeof kButtons - 1, 48, 88) == 0) return;
      // Bit 0 disables item 0, Save, for as long as the name is empty.
      s->list.disabled_items = s->replay_name[0] == 0 ? 1u : 0u;
    }
  }
  m68_title_draw(c, &s->list, s->highlighted);
}

int32_t m68_saves_event(M68SavesScene* s, const InputEvent* event, char* name) {
  // An inactive screen answers -1, the same as leaving it, so a caller's loop ends either way.
  if (s == nullptr || event == nullptr || name == nullptr || s->active == 0) return -1;
  return s->replay_mode != 0 ? name_event(s, event, name) : list_event(s, event, name);
}

int32_t m68_saves_wants_key(M68SavesScene* s, const InputEvent* event) {
  if (s == nullptr || event == nullptr) return 0;
  if (event->kind != kInputKeyDown && event->kind != kInputKeyUp) return 0;
  // Does not look at active, so it still works once the screen has closed. If Enter chose a save,
  // its later release is claimed here and the mark cleared.
  uint8_t& held = s->keys_held[event->vk & 0xFF];
  if (held == 0) return 0;
  if (event->kind == kInputKeyUp) held = 0;
  return 1;
}

void m68_saves_finish(M68SavesScene* s) {
  if (s == nullptr) return;
  // Leaves shown and the held keys alone: the picture stays available and m68_saves_wants_key can
  // still claim the releases.
  s->pressed = -1;
  s->buttons = s->active = 0;
}

M68Canvas* m68_saves_canvas(void* context) {
  M68SavesScene* s = static_cast<M68SavesScene*>(context);
  // Depends on shown and not active, so the last picture remains after a choice until a new game
  // call or a reset clears it.
  return s != nullptr && s->shown != 0 ? &s->canvas : nullptr;
}

int32_t m68_saves_update(void* context, uint64_t) {
  const M68SavesScene* s = static_cast<const M68SavesScene*>(context);
  return s != nullptr ? s->active : 0;
}

// ---- the save and load menus' screen, scene 19, and the routine table's saved-game slots
namespace {
M68SavesScene* saves(M68Edition* e) {
  // The scene is stored as an untyped pointer in the core's state table, so the index and the cast
  // must agree with kM68SavesScreen's state_size.
  return e != nullptr ? static_cast<M68SavesScene*>(m68_core(e)->states[kM68SceneSaves]) : nullptr;
}
}  // namespace

// Brought up by the game's ShowSaveFileDialog, LoadGameFromFileDialog.
constexpr M68Screen kM68SavesScreen = {
    .name = "save and load menus",
    .state_size = sizeof(M68SavesScene),
    .init = m68_saves_init,
    .release = m68_saves_release,
    .reset = m68_saves_reset,
    .update = m68_saves_update,
    .canvas = m68_saves_canvas,
    .on_call = m68_saves_on_call,
};

int32_t m68_saves_state_of(int32_t edition) {
  const M68SavesScene* s = saves(m68_edition(edition));
  // 0 means no menu is armed or the edition has no scene, 1 is load, and 2 is save or replay.
  return s != nullptr ? s->mode : 0;
}
int32_t m68_saves_start_of(int32_t edition) { return m68_saves_start(saves(m68_edition(edition))); }
int32_t m68_saves_event_of(int32_t edition, const InputEvent* event, char* name) {
  return m68_saves_event(saves(m68_edition(edition)), event, name);
}
int32_t m68_saves_wants_key_of(int32_t edition, const InputEvent* event) {
  return m68_saves_wants_key(saves(m68_edition(edition)), event);
}
void m68_saves_finish_of(int32_t edition) { m68_saves_finish(saves(m68_edition(edition))); }
