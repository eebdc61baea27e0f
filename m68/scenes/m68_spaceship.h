// Scene 13, the spaceship screen: the game's drawing of a nation's ship followed call by call onto
// the edition's docker picture on a 16-pixel grid, with the panel's texts and the nation's bands;
// once the game copies its picture the scene shows it with twenty moving stars, turns a key or
// click into a click on the game's window (or on its launch button for "l" and the launch box), and
// fades to black when the screen closes. One source for both editions; each edition's core keeps
// its M68SpaceshipModule in states[kM68SceneSpaceship].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68SpaceshipParts = 10, kM68SpaceshipStars = 20;
inline constexpr uint32_t kM68SpaceshipSeed = 0x414D4947;

struct M68SpaceshipState {
  M68Canvas drawing;  // the replica of the game's picture
  M68Canvas shown;    // what the framework shows: drawing with the stars, or the closing screen
  M68MapArt art;
  const M68Picture* docker;
  int16_t parts[kM68SpaceshipParts][4];  // x, y, w, h of each part in docker.pic
};

// What the scene learns from the game; cleared by its reset.
struct M68SpaceshipTracker {
  int32_t screen_open, evaluating, drawing_ok, picture_ready;
  int32_t nation, display, waiting, click_sent, stars_valid, redraw;
  int32_t buttons;  // bit 0 a left press the scene took is held, bit 1 a right one
  int32_t closing;
  uint16_t window, button, open_active, close_window;
  uint8_t keys_down[256];
  uint8_t star_x[kM68SpaceshipStars], star_y[kM68SpaceshipStars];
  uint32_t seed, steps;
  uint64_t next_step, close_start;
};

struct M68SpaceshipModule {
  M68SpaceshipState state;
  M68SpaceshipTracker track;
};

// The screen's entries (m68/core/m68_core.h), an M68SpaceshipModule their context.
int32_t m68_spaceship_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_spaceship_release(void* context);
void m68_spaceship_reset(void* context);
void m68_spaceship_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
void m68_spaceship_on_message(void* context, const WindowEvent* event);
// 1 while scene 13 is to be shown: moves the stars and rebuilds shown, or runs the closing fade.
int32_t m68_spaceship_update(void* context, uint64_t now);
M68Canvas* m68_spaceship_canvas(void* context);
int32_t m68_spaceship_wants_input(const void* context, const InputEvent* event);
int32_t m68_spaceship_input(void* context, const InputEvent* event, InputEvent* out, int32_t room);
// The picture is complete and its window the game's active one.
int32_t m68_spaceship_shown(const M68SpaceshipModule* module);
int32_t m68_spaceship_closing(const M68SpaceshipModule* module);
// The outline from (x, y) to (x + w, y + h), both corners included.
void m68_spaceship_frame_rect(M68Canvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68SpaceshipScreen;
