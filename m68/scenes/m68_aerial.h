// Scene 10, the aerial city view: the game's view of a city from above (ShowCityView) drawn again
// piece by piece from the edition's pictures as the game draws its own, the announced improvement
// or wonder dissolved in, the hill faded in after a founding, and the four animations that run
// over the view (founding, capture, disorder, celebration). When the game waits for a key or click
// the player's input is held until the picture reaches a fitting point and then answered with the
// Escape pair or a click on the game's window. One source for both editions; each edition's core
// keeps its M68AerialModule in states[kM68SceneAerial].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_transitions.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

struct M68AerialScene {
  M68Canvas shown, work, snapshot, before, fade;
  M68Dissolve dissolve;
  const EditionSource* source;
  M68MenuList caption_box;
};

struct M68AerialState {
  int32_t nesting, following, drawable, presented, game_waits, wait_seen, answered;
  uint32_t city, owner;
  int32_t owner_knows_58, owner_knows_37, human_knows_35;
  int16_t window;
  uint32_t improvements;
  uint8_t key_held[256];
  uint32_t buttons_held;
  int32_t captions, people_drawn, rows_drawn, count, event, frame, variant, draw_before, skip_before, announcing,
      dissolve_done, clock_running, finished, founding_answer, fading_in, fading_out, founding_open, pending,
      into_shown, early_key;
  int16_t pending_window, founding_window;
  uint64_t now, clock_start, fade_in_start, fade_out_start, fade_out_end, answer_due;
  uint8_t saved_palette[768], hill_palette[768];
};

struct M68AerialModule {
  M68AerialScene scene;
  M68AerialState state;
  const M68Edition* edition;
};

// The screen's entries (m68/core/m68_core.h), an M68AerialModule their context.
int32_t m68_aerial_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_aerial_release(void* context);
void m68_aerial_reset(void* context);
void m68_aerial_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
void m68_aerial_on_message(void* context, const WindowEvent* event);
int32_t m68_aerial_update(void* context, uint64_t now);
M68Canvas* m68_aerial_canvas(void* context);
int32_t m68_aerial_hides_pointer(const void* context);
int32_t m68_aerial_view_visible(const M68AerialModule* module);
// The rectangle of wonder w (1-21) in block 97: 1, or 0.
int32_t m68_aerial_wonder_rect(const M68AerialModule* module, int32_t wonder, int32_t* x, int32_t* y, int32_t* w,
                               int32_t* h);
// The animations: 1 when the call was one of their entries or exits.
int32_t m68_aerial_event_call(M68AerialModule* module, const CallEvent* event);
void m68_aerial_draw_frame(M68AerialModule* module);
void m68_aerial_finish_founding(M68AerialModule* module, uint64_t t, int32_t early);
int32_t m68_aerial_fade_visible(const M68AerialModule* module);
int32_t m68_aerial_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_aerial_poll_input(void* context, InputEvent* out, int32_t capacity);
int32_t m68_aerial_wants_input(const void* context, const InputEvent* event);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68AerialScreen;
