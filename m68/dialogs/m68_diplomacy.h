// Scene 15, the diplomatic audiences: the foreign emissary's request over the map, then the
// leader's court (its look by government, rank and identity) with the leader's face animated as the
// game asks, the leader's messages in the edition's words where it has them, the player's answers
// clicked into the game's own dialog, and the fades at an audience's end. One source for both
// editions; each edition's core keeps its M68DiplomacyModule in states[kM68SceneDiplomacy].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "m68/dialogs/m68_common.h"
#include "machine/vm_memory.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68DiplomacyLineItems = 21;
inline constexpr int32_t kM68DiplomacyFadeNone = 0, kM68DiplomacyFadeAnswer = 1, kM68DiplomacyFadeClosing = 2,
                         kM68DiplomacyFadedOut = 3;

struct M68DiplomacyScene {
  M68Canvas output;     // what the core shows
  M68Canvas audience;   // court, attendants and portrait, the face drawn into it
  M68Canvas backdrop;   // the picture on screen when the request began
  M68Canvas fade_copy;  // the last audience frame shown; a fade changes only its palette
  M68MenuList menu;     // the current message
  const EditionSource* source;
  const M68Edition* edition;
  int32_t drawn_generation;
};

// What the scene learns from the game; m68_diplomacy_reset clears it.
struct M68DiplomacyState {
  int32_t request_depth, request_nation;
  int32_t loading, screen_open, pictures_ready, has_backdrop;
  int32_t nation, portrait, font;
  int32_t shown_upper, shown_lower;
  int32_t greeting;
  int32_t dialog_depth, message_depth, menu_depth;
  int32_t mode, mode_depth;
  int32_t menu_open_depth, menu_ready, keys_ready;
  int32_t highlighted, menu_selection, choice_count, escape_item;
  int32_t buttons, pressed_item, pending_click, click_started, click_done;
  uint8_t keys_down[256];
  uint8_t threat_flags;
  uint16_t leader_window, menu_window, request_window;
  uint16_t item_controls[22];
  int32_t line_items[kM68DiplomacyLineItems];
  int32_t generation;
  int32_t key_polls, click_poll;
  uint32_t message_site;
  uint64_t not_before, deadline;
  uint64_t anim_start, anim_pending_time;
  int32_t anim_pending, anim_phase, pending_upper, pending_lower, current_upper, current_lower;
  int32_t fade, answered_faded, audience_shown;
  uint16_t fade_window, fade_window2;
  uint64_t fade_start;
  uint8_t fade_palette[768];
  char king_key[24];
  char message_text[2048];
  char subst[5][128];
  int32_t subst_ready;
};

struct M68DiplomacyModule {
  M68DiplomacyScene scene;
  M68DiplomacyState state;
  M68Canvas* shown;  // what the frame's update chose, until the next
};

// The screen's entries (m68/core/m68_core.h), an M68DiplomacyModule their context. Init resets
// the tracking too.
int32_t m68_diplomacy_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_diplomacy_release(void* context);
void m68_diplomacy_reset(void* context);
void m68_diplomacy_on_message(void* context, const WindowEvent* event);
void m68_diplomacy_on_call(void* context, const CallEvent* event, M68Canvas* capture);
// Asks m68_diplomacy_canvas once for the frame; 1 when it gave one, which m68_diplomacy_shown
// then hands on.
int32_t m68_diplomacy_update(void* context, uint64_t now);
M68Canvas* m68_diplomacy_shown(void* context);
// The canvas to show this frame (output, fade_copy or backdrop), null while the scene is off.
M68Canvas* m68_diplomacy_canvas(M68DiplomacyModule* module);
int32_t m68_diplomacy_wants_input(const void* context, const InputEvent* event);
int32_t m68_diplomacy_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_diplomacy_poll_input(void* context, InputEvent* out, int32_t capacity);

// The tracking's steps.
void m68_diplomacy_end_step(M68DiplomacyModule* module);
void m68_diplomacy_cancel_click(M68DiplomacyModule* module);
int32_t m68_diplomacy_menu_live(const M68DiplomacyModule* module);
void m68_diplomacy_start_fade(M68DiplomacyModule* module, int32_t kind, uint64_t start, uint16_t window);
// 1 for a message whose answer ends the audience (the answer fades first).
int32_t m68_diplomacy_answer_fades(const M68DiplomacyModule* module);
// fade_copy takes the fade's palette at now; 1 once the fade is finished.
int32_t m68_diplomacy_fade_step(M68DiplomacyModule* module, uint64_t now);
void m68_diplomacy_schedule_click(M68DiplomacyModule* module, int32_t item, int32_t delayed);

// Pictures and texts (m68_diplomacy_texts.cpp).
int32_t m68_diplomacy_compose_picture(M68DiplomacyModule* module, int32_t nation);
void m68_diplomacy_draw_frame_part(M68DiplomacyModule* module, int32_t upper, int32_t lower);
void m68_diplomacy_animate(M68DiplomacyModule* module, uint64_t now);
int32_t m68_diplomacy_draw(M68DiplomacyModule* module);
int32_t m68_diplomacy_menu_text(M68DiplomacyModule* module, FarPtr text_address);
int32_t m68_diplomacy_request_text(M68DiplomacyModule* module, int32_t choices, char* text, int32_t* length);
int32_t m68_diplomacy_greeting_text(M68DiplomacyModule* module, char* text, int32_t* length);
int32_t m68_diplomacy_king_section(M68DiplomacyModule* module, const char* key, char* text, int32_t* length);
// The section over king.txt's bytes: key, or with threat the first seven-character header "*THREAT".
int32_t m68_diplomacy_king_section_of(const uint8_t* bytes, uint32_t size, const char* key, int32_t threat,
                                      const char (*subst)[128], char* text, int32_t* length);
int32_t m68_diplomacy_game_text(const M68Edition* edition, const char* game_text, const M68Font* font, char* text,
                                int32_t* length);
int32_t m68_diplomacy_append_program_string(const M68DiplomacyModule* module, char* text, int32_t* length,
                                            int32_t offset);
int32_t m68_diplomacy_read_game_name(FarPtr address, char* out);
int32_t m68_diplomacy_read_game_string(FarPtr address, char* out, int32_t size);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68DiplomacyScreen;
