// Scene 16, the endings and the newspaper: six screens the game runs as modal loops of their own
// (the About screen, the newspaper, the spaceship arrival, the destruction of the player's nation,
// the replay of a finished game and the conquest ending) redrawn in the edition's look while the
// game's window for them is in front. The scene follows the game's calls step by step, keeps its
// own palace for the arrival's second picture and answers the game's waits with an Escape pair.
// One source for both editions; each edition's core keeps its M68EndingsModule in states[kM68SceneEndings].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "m68/core/m68_transitions.h"
#include "m68/scenes/m68_palace.h"
#include "machine/vm_memory.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68EndingsLines = 24, kM68EndingsLineBytes = 256, kM68EndingsText = 512,
                         kM68EndingsRecords = 14;

struct M68EndingsScene {
  M68MapArt art;
  M68Canvas work;    // being drawn
  M68Canvas back;    // the screen's base picture, or the About movie's next one
  M68Canvas shown;   // what the framework is handed
  M68Canvas second;  // a whole picture prepared ahead (arrival, conquest)
  M68PalaceScene palace;
};

struct M68ConquestRecord {
  int32_t leader, slot, stage;
  uint64_t stage_time;
  char text[2][kM68EndingsText];
};

struct M68EndingsState {
  int32_t mode;  // 0 none, 1 newspaper, 2 arrival, 3 destruction, 4 replay, 5 conquest, 6 About
  int32_t ok;
  // Zeroed from here on when a mode begins (key memory and held buttons kept).
  int32_t shown, await_window, wait_pending, escape_sent, wait_active;
  int32_t kind, arriving, human, phase, ship_x, line, line_count, leader, cabinet_slot, face_frame;
  int32_t slots[kM68EndingsRecords];
  int32_t column, fill_colour, random_count, fill_pending;
  int32_t text_loaded, second_ready, all_shown, arrival_escape, blink;
  int32_t destruction_loaded, all_lines_shown, game_left, hurry, destruction_escape;
  int32_t recorded, current_record, animated, sequence_step, final_requested, final_drawn, conquest_escape;
  M68ConquestRecord records[kM68EndingsRecords];
  char final_texts[2][kM68EndingsText];
  uint64_t step_start;
  M68Dissolve dissolve;
  uint64_t arrival_start, second_ready_time, destruction_start, next_line_tick;
  uint16_t window, previous_window, watched_dc;
  uint32_t wait_site;
  uint8_t key_memory[256];
  uint8_t random_bits[16];
  uint32_t held_buttons;
  char text[kM68EndingsText];
  char message[kM68EndingsText];
  char caption[2][kM68EndingsText];
  char lines[kM68EndingsLines][kM68EndingsLineBytes];
};

struct M68EndingsModule {
  M68EndingsScene scene;
  M68EndingsState state;
  const M68Edition* edition;
};

// The screen's entries (m68/core/m68_core.h), an M68EndingsModule their context.
// ---- the entry points (m68_endings.cpp)
int32_t m68_endings_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_endings_release(void* context);
void m68_endings_reset(void* context);
// 1 while the screen is to be shown (m68_endings_canvas the canvas), else 0.
int32_t m68_endings_update(void* context, uint64_t now);
M68Canvas* m68_endings_canvas(void* context);
int32_t m68_endings_card_shown(const void* context);
int32_t m68_endings_hides_pointer(const void* context);
void m68_endings_on_call(void* context, const CallEvent* event, M68Canvas* canvas);
void m68_endings_on_message(void* context, const WindowEvent* event);
int32_t m68_endings_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_endings_wants_input(const void* context, const InputEvent* event);
int32_t m68_endings_poll_input(void* context, InputEvent* out, int32_t capacity);

// ---- shared by the screens
void m68_endings_begin(M68EndingsModule* module, int32_t mode, M68Canvas* canvas);
void m68_endings_end(M68EndingsModule* module);
void m68_endings_publish(M68EndingsModule* module);

// ---- the texts (m68_endings_text.cpp)
// The NUL-ended game string at address converted into dest (size bytes): 1, or 0 for a size of 0, a
// failed read or no NUL within limit bytes (512 for a game text).
int32_t m68_endings_read_string(FarPtr address, char* dest, int32_t size, int32_t limit = kM68EndingsText);
// One line of a text file (from 0) without its line end: 1, or 0 past the end.
using M68EndingsLineReader = int32_t (*)(const void* user, int32_t line, const uint8_t** start, uint32_t* length);
// The section "*name" broken at its "^"s into lines (at most 24 of at most 255 characters) with the
// five substitution texts put for their keys: the line count, or 0 when the section is missing,
// empty or too long.
int32_t m68_endings_section_of(M68EndingsLineReader reader, const void* user, const char* name,
                               const char (*subst)[128], char (*lines)[kM68EndingsLineBytes]);
// king.txt's section into the state's lines with the game's substitution texts: 1 or 0 (ok cleared).
int32_t m68_endings_load_section(M68EndingsModule* module, const char* name);

// ---- the About screen, the newspaper and the replay (m68_endings_draw.cpp)
void m68_endings_about_card(M68EndingsModule* module, M68Canvas* target);
void m68_endings_movie_text(M68EndingsModule* module, const CallEvent* event);
void m68_endings_wrap_text(M68EndingsModule* module, M68Canvas* canvas, const char* text, int32_t font, int32_t x,
                           int32_t y, int32_t width, int32_t colour, int32_t limit);
void m68_endings_newspaper_page(M68EndingsModule* module);
void m68_endings_newspaper_text(M68EndingsModule* module, const CallEvent* event);
void m68_endings_government_picture(M68EndingsModule* module, int32_t column);
void m68_endings_newspaper_menu(M68EndingsModule* module);
void m68_endings_replay_colour(M68EndingsModule* module, const CallEvent* event);
void m68_endings_replay_square(M68EndingsModule* module, const WindowEvent* event);
void m68_endings_replay_line(M68EndingsModule* module, const CallEvent* event);
// The replay's square rule alone: 1 with the 4 x 4 square's place for a game rectangle on its grid.
int32_t m68_endings_square_place(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* x, int32_t* y);
// The replay's top line cut with "." until it is at most 312 pixels wide in font; its new length.
int32_t m68_endings_fit_line(const M68Edition* edition, const M68Font* font, char* text);
// A fitted blit: drawn only when the picture exists and covers the rectangle, else ok cleared.
void m68_endings_blit(M68EndingsModule* module, M68Canvas* canvas, const char* name, int32_t sx, int32_t sy,
                      int32_t w, int32_t h, int32_t x, int32_t y, uint32_t flags);
void m68_endings_centred(M68EndingsModule* module, M68Canvas* canvas, int32_t font, const char* text, int32_t y,
                         int32_t colour);

// ---- the arrival, the destruction and the conquest (m68_endings_sequences.cpp)
// The arrival's base picture: "planet1.pix" moved up into the back canvas.
void m68_endings_arrival_begin(M68EndingsModule* module);
// "spacest.pix" as the second picture.
void m68_endings_arrival_spacest(M68EndingsModule* module);
void m68_endings_palace_picture(M68EndingsModule* module);
void m68_endings_arrival_step(M68EndingsModule* module, uint64_t now);
void m68_endings_arrival_draw(M68EndingsModule* module);
void m68_endings_destroyed_step(M68EndingsModule* module, uint64_t now);
void m68_endings_destroyed_draw(M68EndingsModule* module);
void m68_endings_conquest_step(M68EndingsModule* module, uint64_t now);
void m68_endings_cabinet_set(M68EndingsModule* module, int32_t face_frame, int32_t joined);
void m68_endings_cabinet_draw(M68EndingsModule* module);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68EndingsScreen;
