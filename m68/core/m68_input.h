// The input translation of the 68000-edition presentations: host events on a scene's picture become
// clicks and keys on the game's own windows, controls and menus; key memories send a key's repeats
// and release where its press went; a choice of the game's menu dialog is carried out while it idles.
#pragma once
#include <cstdint>

#include "m68/core/m68_edition.h"

struct InputEvent;

inline constexpr uint64_t kM68ChoiceTimeoutUs = 5000000;

struct M68InputState {
  uint8_t key_eaten[256];    // the press was eaten: so are its repeats and its release
  uint8_t key_route[256];    // 0 nowhere special, 1 the map scene, 2 the setup's name control
  uint16_t key_window[256];  // the game window of a routed press
  int32_t press_pending;
  int32_t press_item;        // list item under the press, -1 none
  int32_t press_scene;
  uint16_t press_window;     // the tracker's menu window at the press
  int32_t intro_skip_sent, birth_skip_sent, briefing_close_sent;
  int32_t choice;            // item, -1 none
  int32_t trigger;           // after the item, press the dialog's OK
  int32_t step;              // 0 item not clicked, 1 clicked, -1 an Escape pair sent instead
  int32_t menu_kind;         // 1 title menu, 2 setup menu
  uint16_t window;           // the menu window at the click, 0 none
  int32_t poll_counter;      // the tracker's at the click
  uint64_t deadline_us;      // of m68_clock_now
  int32_t setup_step;        // the tracker's at scheduling
};

void m68_input_reset(M68Edition* edition);
// The events written to out for one host event (0: eaten).
int32_t m68_translate_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
// 1 when the presentation must see the event before anyone else.
int32_t m68_wants_input(M68Edition* edition, const InputEvent* event);
// The events written while the game idles.
int32_t m68_poll_input(M68Edition* edition, InputEvent* out, int32_t capacity);
int32_t m68_input_blocked(M68Edition* edition, const InputEvent* event, int32_t scene);
void m68_schedule_choice(M68Edition* edition, int32_t item, int32_t trigger);
int32_t m68_menu_choice_index(M68Edition* edition, int32_t item);
// The first of at most 128 children of window with the control id, 0 if none.
uint16_t m68_find_child(uint16_t window, uint16_t id);
// A click triple at the centre of a shown, enabled control's visible client region: 3, or 0.
int32_t m68_click_control(uint16_t control, InputEvent* out, int32_t capacity);
int32_t m68_make_click(int16_t x, int16_t y, InputEvent* out);
// A click at the window's client corner + (32, 32) when its visible region holds it: 3, or 0 (the
// leaving click of the advisors' intelligence list and of the aerial view's held answers).
int32_t m68_click_window_inset(uint16_t window, InputEvent* out, int32_t capacity);
// Whether the event belongs to a scene that took its key (key_held by virtual key, 256 entries) or
// holds a button (buttons_held): the key's repeats and release, the pointer's moves and releases.
int32_t m68_held_input(const uint8_t* key_held, uint32_t buttons_held, const InputEvent* event);
int32_t m68_make_key(InputEvent* out, int32_t capacity, uint16_t vk, uint16_t scan, uint16_t character);
