// Scene 14, the palace: the player's palace drawn from the edition's castle pictures while the game
// runs its palace reward or shows the palace from the status window, with the reward's announcement
// from king.txt, the section and style choice screens, the dissolve from the old palace to the
// improved one and the closing fade. The scene answers the game's waits with the keys they expect.
// One source for both editions; each edition's core keeps its M68PalaceModule in states[kM68ScenePalace].
//
// The picture half (m68_palace_init, _release, _check_layout, _build and the choice screens) works
// on an M68PalaceScene alone, so that another scene (the endings) can keep a palace of its own.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"
#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_transitions.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

// The game's palace, word for word: level[12] (-1 not built) then variant[12] (the style), by
// section number; the DOS palace's rules take it as it is.
using M68PalaceLayout = DosPalaceSections;

struct M68PalaceScene {
  M68Canvas screen;    // what scene 14 shows
  M68Canvas picture;   // the palace of the last layout built
  M68Canvas previous;  // the palace before an improvement, the dissolve's first picture
  M68MenuList text_list;
  M68MenuList prompt_list;
  const EditionSource* source;  // not owned
};

struct M68PalaceState {
  int32_t shown, improving, improvement_depth, ready, stage, wait_flushed, input_sent, opening_view;
  int32_t chosen_section, waiting, announcement, announcement_drawn, text_dialog_depth, announcement_depth,
      menu_depth, announcement_menu_depth;
  uint16_t palace_window, announcement_window, start_window;
  uint8_t held_keys[256];
  uint32_t held_buttons;
  M68PalaceLayout layout;
  int32_t dissolve_pending, dissolve_running, fade_running, escape_pending;
  uint16_t fade_window;
  uint64_t fade_start;
  uint8_t fade_palette[768];
  M68Dissolve dissolve;
};

struct M68PalaceModule {
  M68PalaceScene scene;
  M68PalaceState state;
  const M68Edition* edition;
};

// ---- the picture and the choice screens (m68_palace_draw.cpp)
// 1 with the three canvases made (the record zeroed first); 0 otherwise, nothing kept.
int32_t m68_palace_init(M68PalaceScene* scene, const EditionSource* source);
// Frees the canvases and zeroes the record; safe on a half-made one.
void m68_palace_release(M68PalaceScene* scene);
// The 24 words from the game into out (kept even when a read fails): 1 when all were read and the
// layout is valid.
int32_t m68_palace_read_layout(M68PalaceLayout* out);
int32_t m68_palace_layout_valid(const M68PalaceLayout* layout);
// 0 for a missing scene or layout or an invalid layout, else m68_palace_build's answer.
int32_t m68_palace_check_layout(M68PalaceScene* scene, const M68PalaceLayout* layout, int32_t unhappy);
// The picture canvas built from the layout and copied with its palette onto the screen canvas; 0
// when a picture, the placement table or a piece is missing or wrong (a partial picture may stay).
int32_t m68_palace_build(M68PalaceScene* scene, const M68PalaceLayout* layout, int32_t unhappy);
// The section choice screen on the screen canvas; 1 or 0.
int32_t m68_palace_draw_sections(M68PalaceScene* scene, const M68PalaceLayout* layout);
// The style choice screen for section 1-7; 1 or 0.
int32_t m68_palace_draw_styles(M68PalaceScene* scene, const M68PalaceLayout* layout, int32_t section);
// A whole picture, or a rectangle of one lying inside it, blitted (flags as m68_canvas_blit_picture's):
// 0 when missing, empty or outside.
int32_t m68_palace_blit_whole(M68PalaceScene* scene, M68Canvas* canvas, const char* name, int32_t x, int32_t y,
                              uint32_t flags);
int32_t m68_palace_blit_part(M68PalaceScene* scene, M68Canvas* canvas, const char* name, int32_t sx, int32_t sy,
                             int32_t w, int32_t h, int32_t x, int32_t y, uint32_t flags);
// The announcement of king.txt's "*PALACE" section laid out as the text list; 1 or 0.
int32_t m68_palace_load_text(M68PalaceScene* scene);
// The joined section's text reformatted in place: "^" breaks, lines past 80 characters broken at a
// space, a final break; its new length, or -1 when it cannot be (capacity counts the bytes).
int32_t m68_palace_wrap_text(char* text, int32_t length, int32_t capacity);

// The screen's entries (m68/core/m68_core.h), an M68PalaceModule their context.
// ---- following the game (m68_palace.cpp)
int32_t m68_palace_module_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_palace_module_release(void* context);
void m68_palace_reset(void* context);
void m68_palace_on_message(void* context, const WindowEvent* event);
void m68_palace_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_palace_update(void* context, uint64_t now);
M68Canvas* m68_palace_canvas(void* context);
int32_t m68_palace_active(const void* context);
int32_t m68_palace_hides_pointer(const void* context);
int32_t m68_palace_wants_input(const void* context, const InputEvent* event);
int32_t m68_palace_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_palace_poll_input(void* context, InputEvent* out, int32_t capacity);
// One key press for the game (down, then up): 2, or 0 below a capacity of 2.
int32_t m68_palace_key_events(int32_t character, InputEvent* out, int32_t capacity);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68PalaceScreen;
