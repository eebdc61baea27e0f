// How the game's windows are presented: in the host window or windowless, in which window look,
// with or without the native game menu. The record lives here because the host keeps the one
// choice of the process; start-up builds the first one from the settings and changes it.
#pragma once
#include <cstdint>

struct Choice {
  int32_t play_style;           // 0 windowed, 1 windowless
  int32_t window_presentation;  // 0 "win31", 1 "system75", 2 "native"
  int32_t native_menu;          // 0 or 1
};

// Availability bits of a WindowChoice.
inline constexpr uint32_t kChoiceWindowless = 1u << 0;
inline constexpr uint32_t kChoiceSystem75 = 1u << 1;
inline constexpr uint32_t kChoiceNative = 1u << 2;
inline constexpr uint32_t kChoiceNativeMenu = 1u << 3;

struct WindowChoice {
  Choice requested;         // the last choice asked for (restored when a change is vetoed)
  Choice applied;           // the choice in force
  Choice deferred;          // a change waiting for the end of a modal state
  Choice previous_request;  // the request to restore if the deferred change is vetoed
  uint32_t pending;         // 1 while deferred holds a waiting change
  uint32_t available;       // the availability bits
};
static_assert(sizeof(WindowChoice) == 56);

// The caller's routines for one change; every routine and the record itself may be null.
struct WindowChoiceOps {
  int32_t (*veto)(void* context, const Choice* old_choice, Choice* new_choice);  // non-zero refuses
  void (*apply)(void* context, const Choice* old_choice, Choice* new_choice);
  void (*notify)(void* context, const Choice* old_choice, const Choice* new_choice);
  void* context;
};

// The start-up window choice and the bits of the settings keys it could not use; the host adds
// its availability bits and installs the w16 native-window hooks.
void host_set_window_choice(Choice choice, uint32_t invalid_key_bits);
