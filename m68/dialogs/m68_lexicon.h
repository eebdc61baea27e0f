// Scene 11, the Qorlexicon: the game's alphabetical index of a section and its entry pages, redrawn
// in the edition's look. The index is laid out by the DOS Qorlexicon's shared routines over this
// edition's own tables and strings; keys and clicks on it drive the game's own list box to the
// chosen entry and press its button; a key or click on an entry page sends Return to the game's
// entry window, and closing fades the page out before the game is told. One source for both
// editions; each edition's core keeps its M68LexiconModule in states[kM68SceneLexicon].
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"
#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68LexiconBlurbBytes = 4096;
inline constexpr int32_t kM68LexiconPartRoom = 56;

struct M68LexiconState {
  M68Canvas shown;          // what the framework shows: entry pages are drawn here, the index copied
  M68Canvas index_canvas;   // the index page
  M68Canvas backdrop;       // the scene shown when a lone entry began, for its fade
  const EditionSource* source;
  M68MapArt art;
  DosLexoContext texts;     // the edition's tables and strings as the DOS routines read them
  uint8_t improvements[1350];  // the edition's records with their words made little-endian
  uint8_t units[952];
  uint8_t terrain_rules[144];
  DosLexoIndex index_page;  // the layout of the index page shown
};

// What the scene learns from the game; cleared by the reset (cursor and choice then -1).
struct M68LexiconTracker {
  int32_t index_mode, entry_dialog_mode, entry_mode;
  int32_t page_ready, page_shown, backdrop_given, modal_running;
  int32_t category, entry, from_production, texts_option, has_blurb, page;
  int32_t second_page_pending, close_pending;
  int32_t section, page_start, cursor, index_dirty, list_known;
  int32_t pending_choice, choice_step;
  int32_t buttons;  // bit 0 a left press the scene took is held, bit 1 a right one
  uint16_t index_dialog, entry_dialog, entry_window, list_box, active_at_entry;
  int32_t list_changes, list_changes_seen;
  uint8_t keys_down[256];
  uint64_t choice_deadline;
  int32_t backdrop_fade;  // 0 none, 1 running, 2 finished
  int32_t close_mode;     // 0 none, 1 the entry window, 2 the index dialog
  int32_t close_sent, close_done;
  uint16_t close_window;
  uint64_t backdrop_fade_start, close_start;
  uint8_t backdrop_palette[768], close_from[768], close_palette[768];
};

struct M68LexiconModule {
  M68LexiconState state;
  M68LexiconTracker track;
};

// The screen's entries (m68/core/m68_core.h), an M68LexiconModule their context.
// ---- the scene (m68_lexicon.cpp)
int32_t m68_lexicon_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_lexicon_release(void* context);
void m68_lexicon_reset(void* context);
void m68_lexicon_on_call(void* context, const CallEvent* event, M68Canvas* canvas);
void m68_lexicon_on_message(void* context, const WindowEvent* event);
int32_t m68_lexicon_update(void* context, uint64_t now);
M68Canvas* m68_lexicon_canvas(void* context);
// 1 while scene 11 is to be shown; also redraws the index and copies it onto shown.
int32_t m68_lexicon_active(void* context);
int32_t m68_lexicon_hides_pointer(const void* context);
int32_t m68_lexicon_wants_input(const void* context, const InputEvent* event);
int32_t m68_lexicon_input(void* context, const InputEvent* event, InputEvent* out, int32_t room);
int32_t m68_lexicon_poll_input(void* context, InputEvent* out, int32_t room);
// The index page of section, page_start laid out again (cursor -1, redraw due).
void m68_lexicon_layout_index(M68LexiconModule* module);
// Page 0 or 1 of the followed entry onto shown: 1, 0 when it cannot be drawn.
int32_t m68_lexicon_show_entry(M68LexiconModule* module, int32_t page);
// The position in the game's list box of index item n, or -1.
int32_t m68_lexicon_list_index(M68LexiconModule* module, int32_t n);

// ---- the pages (m68_lexicon_page.cpp)
// The map art, the tables and the 93 strings of the edition program: 1, or 0 when one is missing.
int32_t m68_lexicon_load_source(M68LexiconState* state, const EditionSource* source);
// The two bytes of every word from start to each record's end exchanged (an odd last byte stays).
void m68_lexicon_swap_words(uint8_t* table, int32_t records, int32_t record_size, int32_t start);
void m68_lexicon_draw_index(M68Canvas* canvas, const M68LexiconState* state, const DosLexoIndex* page,
                            int32_t cursor);
// A name shortened with "." to the maximum width (0: none), centred on x when asked.
void m68_lexicon_draw_name(M68Canvas* canvas, const M68Font* font, const char* text, int32_t x, int32_t y,
                           int32_t colour, int32_t centred, int32_t max_width);
int32_t m68_lexicon_draw_page(M68Canvas* canvas, M68LexiconState* state, int32_t category, int32_t entry,
                              int32_t from_production, int32_t texts_option, int32_t page, int32_t* text_found);
int32_t m68_lexicon_draw_picture(M68Canvas* canvas, const M68LexiconState* state, int32_t category, int32_t entry);
// The picture cell of a grid column at cell_x with its step, cut to the screen and to the width
// around the centre: the source x, width and height it comes to.
void m68_lexicon_fit_cell(int32_t cell_x, int32_t step, int32_t source_y, int32_t centre_x, int32_t* source_x,
                          int32_t* width, int32_t* height);
// 1 found, 0 not found, -1 the file is missing or short or its text too long.
int32_t m68_lexicon_find_blurb(const M68LexiconState* state, int32_t category, const char* key, char* out);
// The same over a whole file's bytes.
int32_t m68_lexicon_find_blurb_in(const uint8_t* file, uint32_t size, const char* key, char* out);
// The text wrapped to width x 8 pixels from (x, y) down to y 192: the y below it.
int32_t m68_lexicon_draw_wrapped(M68Canvas* canvas, const M68Font* font, const char* text, int32_t width, int32_t x,
                                 int32_t y, int32_t colour);
void m68_lexicon_draw_unit(M68Canvas* canvas, const M68LexiconState* state, int32_t nation, int32_t type, int32_t x,
                           int32_t y);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68LexiconScreen;
