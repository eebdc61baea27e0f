// Host input as the Win16 layer takes it, and the host's layout size of the game screen. The
// host shell fills the routine table when its window and event ring exist; unset, there is no
// input and no layout.
#pragma once
#include <cstdint>

// One host input event, 16 bytes, fields in the order every reader takes them.
struct InputEvent {
  uint16_t kind;       // an InputEventKind
  uint16_t vk;         // host virtual key for key downs and ups, else 0
  uint16_t scan;       // bits 0-7 the scan code, bit 8 an extended key
  uint16_t character;  // key down: 0x8000 | the code page 1252 byte, 0 for none; character event: the byte
  int16_t x;           // game-screen position for the mouse kinds; the dialog for a direct character
  int16_t y;
  uint16_t buttons;    // mouse kinds: 1 left, 2 right, 4 Shift, 8 Ctrl; character: 1 = straight to the dialog in x
  uint8_t target;      // the receiver and coordinate space the event belongs to
  uint8_t reserved;
};
static_assert(sizeof(InputEvent) == 16);

enum InputEventKind : uint16_t {
  kInputKeyDown = 1,
  kInputKeyUp = 2,
  kInputChar = 3,
  kInputMouseMove = 4,
  kInputLeftDown = 5,
  kInputLeftUp = 6,
  kInputRightDown = 7,
  kInputRightUp = 8,
  kInputClose = 9,
};

inline int32_t host_input_unset_pop(InputEvent*) { return 0; }
inline int32_t host_input_unset_layout(int32_t*, int32_t*) { return 0; }

struct HostInputRoutines {
  // Pumps the host's messages, applies a pending window choice, then takes the oldest event of
  // the ring: 1 with it, 0 when the ring is empty.
  int32_t (*pop)(InputEvent* out) = host_input_unset_pop;
  // 1 with the current layout size of the game screen (within 2726 x 1600), 0 without one.
  int32_t (*layout_size)(int32_t* width, int32_t* height) = host_input_unset_layout;
  // 1 with the first layout size, which also says the game's main window exists; 0 without one.
  int32_t (*first_layout_size)(int32_t* width, int32_t* height) = host_input_unset_layout;
};
inline HostInputRoutines host_input_routines;  // the table in force

int32_t host_input_pop(InputEvent* out);
int32_t host_layout_size(int32_t* width, int32_t* height);
int32_t host_first_layout_size(int32_t* width, int32_t* height);
