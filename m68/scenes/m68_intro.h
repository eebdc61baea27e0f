// The intro and title scene (scenes 1 and 2): two wide pictures scroll past a band of credit lines,
// the title band is revealed and the screen dissolves to it on black; the title picture then stays
// under the core's title list. One module over one 320 x 200 canvas, driven by the core each frame.
#pragma once
#include <cstdint>

#include "formats/amiga_rsc.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_edition.h"
#include "m68/core/m68_transitions.h"

struct EditionSource;

inline constexpr int32_t kM68IntroLastPosition = 639;
inline constexpr uint64_t kM68IntroDissolveTick = 4043;

struct M68IntroScene {
  const EditionSource* source;
  M68Canvas screen;  // 320 x 200
  M68Canvas strip;   // 320 x 24, the credit band, copied into the screen at y 76
  M68Canvas target;  // 320 x 200, what the final dissolve leads to
  M68Dissolve dissolve;
  const M68Picture* pictures[2];  // birth0.pix, birth1.pix
  const M68Picture* logo;         // its band holds the title picture; its palette is the scene's
  const M68Font* font;            // font 5
  const char* line;               // the credit line shown (not NUL-ended), or null
  uint32_t line_length;
  int32_t line_index;             // credit positions passed so far
  uint32_t read_position;         // Atari ST: the next line's byte in the credits text
  int32_t last_position;          // scroll position last drawn, -1 after init and reset
  int32_t band_columns;           // 4-pixel columns of the title band revealed, 0-80
  int32_t finished;
  int32_t dissolve_started;
  M68Edition* edition;  // the one init was given
};

// The screen's entries (m68/core/m68_core.h), an M68IntroScene their context.
// 1, or 0 with the scene zeroed (a missing or wrong-sized picture, no font 5, no canvas).
int32_t m68_intro_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_intro_reset(void* context);
void m68_intro_release(void* context);
// Advances to ticks 50 Hz ticks after the game's intro started; 1 while the scene has its pictures.
int32_t m68_intro_update(void* context, uint64_t ticks);
void m68_intro_draw_title(void* context);
M68Canvas* m68_intro_canvas(void* context);  // null without the pictures
int32_t m68_intro_finished(const void* context);
void m68_intro_credits_at(M68Edition* edition, M68IntroScene* scene, int32_t position);
void m68_intro_draw_at(M68Edition* edition, M68IntroScene* scene, int32_t position);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68IntroScreen;
