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

// What one host message turned into: the events in order, then a host action the delivery
// carries out after them, and a mouse-capture request.
inline constexpr int32_t kInputBatchCapacity = 264;

enum HostAction : int32_t {
  kHostActionNone = 0,
  kHostActionFullScreen = 1,  // toggle
  kHostActionNextStyle = 2,
  kHostActionZoomIn = 3,
  kHostActionZoomOut = 4,
  kHostActionZoomNormal = 5,
  kHostActionExit = 6,
};

struct InputBatch {
  InputEvent events[kInputBatchCapacity];
  int32_t count;       // events used; appending to a full batch drops the event
  int32_t action;      // a HostAction
  int32_t steps;       // zoom steps for zoom in and out, at least 1
  uint8_t anchored;    // 1 when anchor_x, anchor_y hold the zoom anchor
  int32_t anchor_x;    // client point mapped through the popup areas
  int32_t anchor_y;
  uint8_t capture;     // 0 nothing, 1 take the mouse capture, 2 release it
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
