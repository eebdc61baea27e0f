// The setup scene (scene 4): the new-game setup as the editions drew it, from the phase tracker's
// setup fields: the difficulty portraits, the menus of difficulty, nations and nation, the caption
// and the name field. It only draws; the input translation hit-tests its menu list.
#pragma once
#include <cstdint>

#include "formats/amiga_rsc.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "m68/m68_routines.h"

struct EditionSource;

struct M68SetupScene {
  const EditionSource* source;
  const M68Picture* portraits;        // diffs.pix, 320 x 200: the background and the five portraits
  const M68Picture* palette_picture;  // sp257.pix: its palette only
  M68Canvas canvas;
  M68MenuList menu_list;
  int32_t list_active;  // after a draw of steps 0 to 2: the pointer is hit-tested against the list
};

// The screen's entries (m68/core/m68_core.h), an M68SetupScene their context.
// 1, or 0 with the scene zeroed (no source, a missing picture, diffs.pix not 320 x 200, no canvas).
int32_t m68_setup_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_setup_release(void* context);
// Draws the whole scene for one copy of the setup fields (edit_focused: the caret is shown); 1, or 0
// for values out of range, a missing font or string, or a text too long.
int32_t m68_setup_draw(M68Edition* edition, void* context, const M68SetupBlock* view);
M68Canvas* m68_setup_canvas(void* context);
M68MenuList* m68_setup_menu_list(void* context);  // null while the list is not active

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68SetupScreen;
