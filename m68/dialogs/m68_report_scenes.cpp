// The report scenes' shared canvases, key and button memory, string reader, window test and fade.
#include "m68/dialogs/m68_report_scenes.h"

#include <cstring>

#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_transitions.h"
#include "present/pres_translit.h"

// Supplies the two report scenes with what they have in common and keeps no state itself:
// canvases, key memory, buttons and saved palette belong to the caller. Canvases come in pairs,
// one page and one shown canvas per report level; making them stops at the first failure and
// leaves the earlier ones for the caller to free. Input runs through the same keys_down and
// buttons throughout: a press marks them, m68_report_wants claims the matching release, and the
// release clears the mark.
int32_t m68_report_canvases_make(M68MapArt* art, M68Canvas* page, M68Canvas* shown, const EditionSource* source) {
  if (m68_map_art_load(art, source) == 0) return 0;
  for (int32_t i = 0; i < 2; ++i)
    if (m68_canvas_create(art->edition, &page[i], kM68ScreenWidth, kM68ScreenHeight) == 0 ||
        m68_canvas_create(art->edition, &shown[i], kM68ScreenWidth, kM68ScreenHeight) == 0)
      return 0;
  return 1;
}

void m68_report_canvases_free(M68Canvas* page, M68Canvas* shown) {
  for (int32_t i = 0; i < 2; ++i) {
    m68_canvas_free(&page[i]);
    m68_canvas_free(&shown[i]);
  }
}

void m68_report_restore(M68Canvas* dst, M68Canvas* src) {
  m68_canvas_set_palette(dst, src->palette);
  m68_canvas_copy(dst, src, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
}

int32_t m68_report_release(uint8_t* keys_down, int32_t* buttons, const InputEvent* event) {
  switch (event->kind) {
    case kInputKeyUp:
      keys_down[event->vk & 0xFF] = 0;
      return 1;
    case kInputLeftUp:
      *buttons &= ~1;
      return 1;
    case kInputRightUp:
      *buttons &= ~2;
      return 1;
    default:
      return 0;
  }
}

int32_t m68_report_press(uint8_t* keys_down, int32_t* buttons, const InputEvent* event) {
  if (event->kind == kInputLeftDown || event->kind == kInputRightDown) {
    *buttons |= event->kind == kInputLeftDown ? 1 : 2;
    return 1;
  }
  if (event->kind != kInputKeyDown) return 0;
  // The key is marked before modifiers are sorted out, so a modifier's release is claimed too
  // although its press is not answered. A key still marked is an automatic repeat.
  uint8_t& held = keys_down[event->vk & 0xFF];
  if (held != 0) return 0;
  held = 1;
  const uint16_t vk = event->vk;
  return vk == 16 || vk == 17 || vk == 18 || vk == 20 || vk == 144 ? 0 : 1;
}

int32_t m68_report_wants(const uint8_t* keys_down, int32_t buttons, const InputEvent* event) {
  if (event->kind == kInputKeyDown || event->kind == kInputKeyUp) return keys_down[event->vk & 0xFF] != 0 ? 1 : 0;
  if (event->kind == kInputMouseMove || event->kind == kInputLeftUp || event->kind == kInputRightUp)
    return buttons != 0 ? 1 : 0;
  return 0;
}

int32_t m68_report_shorten(const M68Edition* edition, const M68Font* font, char* text, int32_t limit) {
  int32_t length = static_cast<int32_t>(std::strlen(text));
  int32_t width = m68_text_width(edition, font, text, length);
  while (limit >= 1 && width > limit && length > 0) {
    text[--length] = 0;
    // Cuts in place: "ABCDE" becomes "ABC.", then "AB.", "A." and finally "A", since a single
    // character gets no dot.
    if (length >= 2 && text[length - 2] != ' ') text[length - 1] = '.';
    width = m68_text_width(edition, font, text, length);
  }
  return width;
}

uint8_t m68_report_colour(const M68MapArt* art, int32_t colour) {
  // Colour 18 gives primary[2]; outside 16 to 23 only the low five bits count.
  if (colour >= 16 && colour <= 23) return art->primary[colour - 16];
  return static_cast<uint8_t>(colour & 31);
}

int32_t m68_report_fade(const M68Edition* edition, M68Canvas* shown, const uint8_t* saved, uint64_t start,
                        uint64_t now) {
  uint8_t faded[768];
  const uint32_t ticks = static_cast<uint32_t>(m68_ticks_since(edition, now, start));
  // Each step is worked out from the saved palette, not from the one shown, so repeated calls do
  // not darken it twice.
  const int32_t done = m68_fade_out(edition, saved, ticks, 2, faded);
  m68_canvas_set_palette(shown, faded);
  return done;
}
