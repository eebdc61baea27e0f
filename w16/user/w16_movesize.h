// Moving and sizing a top-level window with a dotted outline (by mouse or keyboard) or through
// the host while the host draws its frame, pressing a caption box, and the window commands of
// WM_SYSCOMMAND that the menus hand on. Also the message reading every w16 tracking loop shares.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/gdi/w16_region.h"

#include "w16/user/w16_user_defs.h"

inline constexpr uint16_t kScMinimize = 0xF020;  // the other system commands are in w16_user_defs.h

// One message of a tracking loop as it reads it from its MSG: non-client mouse messages taken as
// the client ones, with the message's screen point.
struct W16LoopMessage {
  uint16_t message;
  uint16_t wparam;
  uint32_t lparam;
  int16_t x;
  int16_t y;
  uint8_t mouse;  // 0x0200-0x0209 after the mapping
};
// PeekMessage with PM_REMOVE into the 18-byte MSG at msg: 1 with the message, 0 for an empty queue.
int32_t w16_loop_peek(FarPtr msg, W16LoopMessage* out);

// WM_SYSCOMMAND's size, move, minimise, maximise, close and restore; anything else does nothing.
void w16_window_command(uint16_t window, uint16_t wparam, uint32_t lparam);
// command kScSize or kScMove; code: the size edge code (0 keyboard); point: screen x low, y high.
void w16_track_move_size(uint16_t window, uint16_t command, int32_t code, uint32_t point);
// box 1 the minimise box, 2 the maximise box; point as above.
void w16_track_caption_box(uint16_t window, int32_t box, uint32_t point);

// Edge bits of a size tracking; 15 moves.
inline constexpr int32_t kW16EdgeLeft = 1;
inline constexpr int32_t kW16EdgeRight = 2;
inline constexpr int32_t kW16EdgeTop = 4;
inline constexpr int32_t kW16EdgeBottom = 8;
inline constexpr int32_t kW16EdgesMove = 15;
// The rectangle tracked so far: moved by (dx, dy), or the given edges moved within the limits.
W16Rect w16_tracking_new_rect(const W16Rect& start, int32_t edges, int32_t dx, int32_t dy, int32_t min_width,
                              int32_t min_height, int32_t max_width, int32_t max_height);
// Inverts every pixel with x + y even in the 3-pixel band inside the rectangle's edges; the same
// call draws and erases.
void w16_xor_outline(const W16Rect& rect);
// The outline forgotten, at start-up.
void w16_tracking_reset();
// w16_tracking_rect (the observers' question) is declared in w16_observer_queries.h.
