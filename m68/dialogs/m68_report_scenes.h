// What the two report scenes (the advisors' reports and the World reports) share: their page and
// shown canvases, their memory of the keys and buttons they took and the fade of a shown page. The
// game's strings and the active-window test are every dialog scene's (m68_scene_helpers.h).
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "machine/vm_memory.h"

struct EditionSource;

// The map art and two levels of 320 x 200 page and shown canvases: 1, or 0 (the caller releases).
int32_t m68_report_canvases_make(M68MapArt* art, M68Canvas* page, M68Canvas* shown, const EditionSource* source);
void m68_report_canvases_free(M68Canvas* page, M68Canvas* shown);
// dst takes src's palette and whole 320 x 200 picture.
void m68_report_restore(M68Canvas* dst, M68Canvas* src);

// The two-level report stack of a follow record (active, depth, overflow, levels[2] with a hook).
// A report call's entry: 1 with the level to begin at follow.levels[follow.depth], 0 when the call
// is only counted beyond the second level.
template <class Follow>
int32_t m68_report_push(Follow& f) {
  if (f.active == 0) {
    f.active = 1;
  } else if (f.depth == 0) {
    f.depth = 1;
  } else {
    ++f.overflow;
    return 0;
  }
  return 1;
}
// A report call's exit: 1 when it ends the current level, which the caller then clears with
// m68_report_end; 0 for a counted call (forgotten now) or another hook.
template <class Follow>
int32_t m68_report_pop(Follow& f, uint16_t hook) {
  if (f.overflow > 0) {
    --f.overflow;
    return 0;
  }
  return f.active != 0 && hook == static_cast<uint16_t>(f.levels[f.depth].hook) ? 1 : 0;
}
template <class Follow>
void m68_report_end(Follow& f) {
  if (f.depth == 0) {
    f.active = 0;
  } else {
    --f.depth;
  }
}

// A release of a key or button the scene took: forgotten, 1 (the release writes nothing).
int32_t m68_report_release(uint8_t* keys_down, int32_t* buttons, const InputEvent* event);
// A key or button press the scene takes, remembered: 1 when it is to be answered; 0 for a repeat, a
// modifier key (Shift, Ctrl, Alt, Caps Lock, Num Lock) and every other kind.
int32_t m68_report_press(uint8_t* keys_down, int32_t* buttons, const InputEvent* event);
// 1 for a key press or release of a remembered key, and a move or release while a button is held.
int32_t m68_report_wants(const uint8_t* keys_down, int32_t buttons, const InputEvent* event);

// A colour the report code passes (0-31) as the page draws it: 16 to 23 are the nations' colours.
uint8_t m68_report_colour(const M68MapArt* art, int32_t colour);

// A text cut to a width limit of 1 or more, one character at a time, each new last character
// becoming "." unless a blank stands before it; its width in the font.
int32_t m68_report_shorten(const M68Edition* edition, const M68Font* font, char* text, int32_t limit);

// The shown canvas's palette at the fade from saved after the ticks since start, two a level: 1
// once the fade is complete.
int32_t m68_report_fade(const M68Edition* edition, M68Canvas* shown, const uint8_t* saved, uint64_t start,
                        uint64_t now);
