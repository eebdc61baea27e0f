// The Modern startup's input: the host's keys and pointer act on the startup's own screens, while
// every real decision is taken by the game's own menus, text input and dialogs underneath. What
// belongs to the startup is swallowed, what the game's controls should see is passed, and the
// player's choices reach the game as synthesised key presses and clicks at the centre of its
// controls. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "host/host_rect.h"

struct CallEvent;
struct WindowEvent;
struct W16WindowInfo;
struct W16Region;

// The input's own part of the startup state (ModernStartupState::input); the rest of the pointer
// and the Customize World state lie beside it there.
struct ModernStartupInput {
  uint8_t swallowed[256];  // by virtual key: the key's next key up is swallowed
  uint8_t passed[256];     // by virtual key: the key's next key up reaches the game
  int32_t pressed;         // the left button went down while the startup was shown
  uint64_t last_click_ms;

  // The pending choice (its item is ModernStartupState::pending_menu_item).
  int32_t choice_kind;  // 1 title, 2 setup
  int32_t choice_page;
  int16_t choice_window;  // the game's menu window, 0 when not known
  uint64_t choice_deadline_ms;
  int32_t choice_send_ok;
  int32_t choice_click_sent;
  int32_t choice_polls;

  // The game's side dialogs.
  int32_t custom_call;
  int32_t fame_call;
  int32_t saves_mode;  // 0 none, 1 load, 2 save

  int32_t intro_escape_sent;
  int32_t birth_skip_pending;
  int32_t birth_escape_sent;
};

// What the input reads of the game's windows; the program uses the core readers, tests their own.
struct ModernInputServices {
  int32_t (*window_info)(uint16_t window, W16WindowInfo* out);  // 1 with the snapshot
  int32_t (*client_region)(uint16_t window, W16Region* out);    // 0 with the visible client part
  uint16_t (*first_child)(uint16_t window);
  uint16_t (*next_sibling)(uint16_t window);
};
ModernInputServices modern_input_default_services();
extern ModernInputServices modern_input_services;

inline constexpr uint64_t kStartupChoiceMs = 10000;
inline constexpr uint64_t kStartupDoubleClickMs = 500;

// The router's calls.
void modern_startup_intro_key(const InputEvent* event);
int32_t modern_startup_wants_input(const InputEvent* event);
int32_t modern_startup_holds_key(const InputEvent* event);
int32_t modern_startup_input(const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t modern_startup_synthesise(InputEvent* out, int32_t capacity);
// The slot the controller asks both in its router and in its saved-game loop.
int32_t modern_startup_routed_wants(const InputEvent* event);

// The actions behind the keys and clicks.
void modern_startup_activate();
void modern_startup_set_highlight(int32_t n);
int32_t modern_startup_go_back(InputEvent* out, int32_t capacity);
int32_t modern_startup_click_control(uint16_t window, InputEvent* out, int32_t capacity);
uint16_t modern_startup_find_control(uint16_t parent, uint16_t id);
int32_t modern_startup_custom_choose(int32_t row, int32_t choice, InputEvent* out, int32_t capacity);

// The parts of the call and window listeners that follow the game's side dialogs.
void modern_startup_input_on_call(const CallEvent& event);
void modern_startup_input_on_window(const WindowEvent& event);
