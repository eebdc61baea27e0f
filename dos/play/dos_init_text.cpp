// The new-game text box: the DOS program's opening page in place of the game's template-151
// dialog, with the player's names put into the opening text and the advances the nation knows.
// Also the leader screen's two default sources.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_default_sources.h"
#include "dos/play/dos_setup.h"
#include "dos/play/dos_title.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_read.h"
#include "present/pres_translit.h"

namespace {

// Puts up the opening page of a new game and takes it down again. dos_init_text_update watches the
// title state: when a second setup dialog appears in state 8 it reads a player record from game
// memory, composes the text in e->setup.init.text, draws the page and marks the replica screen
// active. The window shown is remembered in the same state, so later calls do nothing until the
// window or the state changes. The functions at the end are stateless data sources that answer
// with nothing while the data status is not 0.
constexpr int32_t kInitScreen = 27;
constexpr int32_t kInitKingFile = 155;
constexpr int32_t kInitFileEvent = 2;
constexpr int32_t kInitSeqEvent = 22;
constexpr int32_t kInitListedAdvances = 71;
constexpr int32_t kInitAdvanceBytes = 22;

// Adds within the low 16 bits only, so the offset wraps inside its segment: 0x1234FFF0 plus 0x20
// gives 0x12340010, not 0x12350010.
FarPtr init_at(FarPtr base, uint32_t add) {
  return (base & 0xFFFF0000u) | ((base + add) & 0xFFFFu);
}

// Appends at most n bytes (to a zero byte) of the piece, cut to what fits in 2047 characters.
void init_append(char* text, const char* piece, uint32_t n) {
  const size_t have = std::strlen(text);
  // The limit counts the text already there: with 2040 characters in place at most 7 more are
  // taken, which leaves the last byte for the zero.
  size_t k = 0;
  while (k < n && piece[k] != 0 && have + k < kDosInitText - 1) ++k;
  std::memcpy(text + have, piece, k);
  text[have + k] = 0;
}

void init_append_table(char* text, int32_t n) {
  uint32_t size = 0;
  const uint8_t* piece = dos_data_table_copy(n, 0, &size);
  if (piece != nullptr) init_append(text, reinterpret_cast<const char*>(piece), size);
}

// Looks at no more than 31 bytes of the name, so a name without a zero byte is not read past its
// field.
void init_to_ascii(const char* name, char* out, int32_t size) {
  std::memset(out, 0, static_cast<size_t>(size));
  pres_text_to_ascii(name, static_cast<int32_t>(strnlen(name, 31)), out, size);
}

}  // namespace

// Returns 0 when either word can't be read or the player is not 0 to 7; out may then be partly
// filled. The unsigned compare also turns away negative players, as -1 becomes 65535.
int32_t dos_init_text_read(DosEngine* e, DosInitRecord* out) {
  const auto read = dos_setup_readers(e)->read_block;
  *out = DosInitRecord{};
  const bool words = read(gg::g_humanPlayer.base(), &out->player, 2) == 2 &&
                     read(gg::g_difficultyLevel.base(), &out->difficulty, 2) == 2;
  if (!words || static_cast<uint16_t>(out->player) > 7) return 0;
  const uint32_t p = static_cast<uint16_t>(out->player);
  struct {
    FarPtr base;
    char* name;
  } names[2] = {{gg::g_leaderNames.base(), out->leader_name}, {gg::g_qorPluralNames.base(), out->tribe_plural}};
  for (const auto& n : names) {
    // Each player has 32 bytes, so player 3 starts at offset 96. A short read is ended where the
    // bytes stop, and byte 31 is cleared in any case.
    const uint32_t got = read(init_at(n.base, 32 * p), n.name, 32);
    if (got < 32) n.name[got] = 0;
    n.name[31] = 0;
  }
  // A short read does not fail: the bytes that did not arrive are cleared, so those advances count
  // as not known.
  const uint32_t got = read(init_at(gg::g_qorKnownAdvances.base(), 10 * p), out->advances, 10);
  if (got < 10) std::memset(reinterpret_cast<uint8_t*>(out->advances) + got, 0, 10 - got);
  return 1;
}

// Returns 0 with an empty text when the topic's key is missing or too long. When only the topic is
// not found, the advances and the closing text are still added before it returns 0.
int32_t dos_init_text_build(DosEngine* e, const DosInitRecord* r) {
  char* text = e->setup.init.text;
  text[0] = 0;
  uint32_t size = 0;
  const uint8_t* key_bytes = dos_data_table_copy(21, 0, &size);
  char key[16];
  const uint32_t key_length = key_bytes != nullptr ? static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(key_bytes), size)) : 0;
  // A key may have at most 15 characters, to leave room for its zero byte.
  if (key_bytes == nullptr || key_length >= sizeof key) return 0;
  std::memcpy(key, key_bytes, key_length);
  key[key_length] = 0;
  const uint8_t* topic = nullptr;
  uint32_t topic_size = 0;
  const bool found = dos_data_text_topic(kInitKingFile, key, &topic, &topic_size) >= 0 && topic != nullptr;
  if (found) {
    const uint32_t n = std::min<uint32_t>(topic_size, kDosInitText - 1);
    std::memcpy(text, topic, n);
    text[n] = 0;
  }
  char plural[97];
  char leader[97];
  init_to_ascii(r->tribe_plural, plural, sizeof plural);
  init_to_ascii(r->leader_name, leader, sizeof leader);
  const DosMessageTexts texts{plural, "", "", leader, ""};
  // The names go in before the wrapping because they change the line lengths. What is appended
  // further down is not wrapped here.
  dos_expand_message(text, kDosInitText, &texts);
  dos_wrap_text_columns(text, kDosInitText, 80);
  if (r->player != 0) {
    uint32_t names_size = 0;
    const uint8_t* names = dos_data_table(25, &names_size);
    int32_t listed = 0;
    for (int32_t i = 0; i < kInitListedAdvances; ++i) {
      // One bit for each advance, lowest bit first: advance 37 is bit 5 of word 2.
      if ((r->advances[i / 16] >> (i % 16) & 1) == 0) continue;
      // A row is used only if it ends inside the table: advance 3 needs 88 bytes. Without its row
      // the name is left out, but the text of table 22 still follows and the advance still counts
      // as listed.
      if (names != nullptr && static_cast<uint32_t>((i + 1) * kInitAdvanceBytes) <= names_size)
        init_append(text, reinterpret_cast<const char*>(names + i * kInitAdvanceBytes), kInitAdvanceBytes);
      init_append_table(text, 22);
      if (++listed == 2) init_append_table(text, 23);
    }
  }
  init_append_table(text, 24);
  return found ? 1 : 0;
}

void dos_init_text_draw(DosEngine* e, const DosInitRecord* r) {
  DosScreen* screen = dos_front_screen(e);
  DosPort* port = screen->port;
  const bool twice = dos_double_front(e) != 0;
  dos_setup_load_diffs(e, screen);
  port->font = 1;
  // A failed build is only counted; the page is drawn with whatever text there is.
  if (!dos_init_text_build(e, r)) dos_data_count(kInitFileEvent);
  dos_fill_rect(e, port, 0, 0, 320, 200, twice ? 14 : 15);
  if (twice) {
    dos_frame_rect(e, port, 6, 6, 628, 388, 15);
    dos_frame_rect(e, port, 4, 4, 632, 392, 15);
    dos_frame_rect(e, port, 3, 3, 634, 394, 15);
  } else {
    // Each showing has its own border: the tile set comes from the counter's value.
    uint32_t state = 0;
    dos_seed_random(e, &state, "border", e->setup.init.border_value);
    dos_draw_tiled_border(e, screen, port, &state);
  }
  // A difficulty outside 0 to 4, such as the -1 set after a failed read, gets no picture.
  // Difficulty 3 takes the 53 by 47 piece at 80, 111 of page 1.
  if (r->difficulty >= 0 && r->difficulty <= 4) {
    DosPort* page1 = dos_screen_port(screen, 1);
    dos_blit(e, page1, r->difficulty % 2 == 0 ? 21 : 80, 6 + 35 * r->difficulty, 53, 47, port, 134, 20);
  }
  dos_draw_wrapped_text(e, port, e->setup.init.text, 99, 88, 81, twice ? 15 : 0);
  dos_mark_screen_dirty(e);
}

int32_t dos_init_text_update(DosEngine* e, const DosTitleState* t, uint64_t time, int32_t phase) {
  DosInitTextState& s = e->setup.init;
  if (s.showing) {
    // After hiding, control goes on below, so another window can get its page in the same call.
    // Hiding does not depend on the phase; opening needs phase 1.
    if (t->setup_dialog_2 != s.shown_window || t->state != 8) {
      dos_init_text_hide(e);
    } else {
      return 1;
    }
  }
  if (phase != 1 || t->setup_dialog_2 == 0 || t->state != 8) return s.showing;
  // Taken once for each opening, before the read, so a failed read uses up a value too.
  s.border_value = static_cast<int32_t>(dos_named_counter_next(e, "border"));
  DosInitRecord record;
  if (!dos_init_text_read(e, &record)) {
    // Drops the fields that a failed read may have filled.
    record = DosInitRecord{};
    record.difficulty = -1;
    dos_data_count(kInitSeqEvent);
  }
  dos_init_text_draw(e, &record);
  s.shown_window = t->setup_dialog_2;
  if (!s.showing) {
    s.showing = 1;
    dos_set_replica_active(e, kInitScreen, 1);
  }
  dos_setup_note(e, "init_text", "O5:0657", s.border_value, time);
  return 1;
}

// The replica is switched off only if the page was showing, but the remembered window is cleared
// either way.
void dos_init_text_hide(DosEngine* e) {
  DosInitTextState& s = e->setup.init;
  if (s.showing) {
    s.showing = 0;
    dos_set_replica_active(e, kInitScreen, 0);
  }
  s.shown_window = 0;
}

// Unlike hiding, this switches the replica off whatever the state was.
void dos_init_text_reset(DosEngine* e) {
  e->setup.init = DosInitTextState{};
  dos_set_replica_active(e, kInitScreen, 0);
}

int32_t dos_init_text_showing(const DosEngine* e) { return e->setup.init.showing; }
int32_t dos_init_text_window(const DosEngine* e) { return e->setup.init.showing ? e->setup.init.shown_window : 0; }

// The sign is tested before the cast, since a negative count would become a huge unsigned one.
uint32_t dos_leader_default_read(uint32_t address, void* buffer, int32_t n) {
  return n > 0 ? core_read_block(address, buffer, static_cast<uint32_t>(n)) : 0;
}

const DosPicture* dos_leader_default_picture(int32_t n) {
  return dos_data_status() != 0 ? nullptr : dos_data_picture(n);
}

const uint8_t* dos_default_table(int32_t n, uint32_t* size) {
  *size = 0;
  return dos_data_status() != 0 ? nullptr : dos_data_table(n, size);
}

const uint8_t* dos_default_table_row(int32_t table, uint32_t row, uint32_t* length) {
  *length = 0;
  return dos_data_status() != 0 ? nullptr : dos_data_table_copy(table, row, length);
}
