// The title menu over the prepared title backdrop, and Customize World over the menu background with
// its framed picture and panel.
#include "modern/screens/modern_startup_menu.h"

#include <algorithm>
#include <cstring>

#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"

namespace {

// The position is the item number that mstart_menu_hit returns and that highlighted and hover_item
// are compared with.
constexpr const char* kMenuItems[kMenuItemCount] = {"Start a New Game", "Load a Saved Game", "Play on EARTH",
                                                   "Customize World", "View Hall of Fame", "Quit"};
constexpr const char* kCustomLabels[kCustomRows] = {"Land Mass", "Temperature", "Climate", "Age (years)"};
// Rows follow kCustomLabels, and the column is the value held in choices for that row.
constexpr const char* kCustomChoiceTexts[kCustomRows][kCustomChoices] = {
    {"Small", "Normal", "Large"},
    {"Cool", "Temperate", "Warm"},
    {"Arid", "Normal", "Wet"},
    {"3 billion", "4 billion", "5 billion"}};

// Borrows the pixels, which must cover the whole canvas; a null pointer gives an empty picture.
StartupPicture menu_whole(uint32_t* pixels) { return StartupPicture{kMstartWidth, kMstartHeight, pixels}; }

}  // namespace

// With the far edges excluded, rectangles that touch never both claim a point.
bool mstart_point_in(Rect r, int32_t x, int32_t y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

// Items touch without a gap: item 0 covers rows 501..534, and y = 535 is already item 1.
Rect mstart_menu_item_rect(int32_t i) { return Rect{468, 501 + 34 * i, 812, 535 + 34 * i}; }

int32_t mstart_menu_hit(int32_t x, int32_t y) {
  for (int32_t i = 0; i < kMenuItemCount; ++i)
    if (mstart_point_in(mstart_menu_item_rect(i), x, y)) return i;
  return -1;
}

const char* mstart_menu_item_text(int32_t i) { return i >= 0 && i < kMenuItemCount ? kMenuItems[i] : ""; }

void mstart_title_menu(uint32_t* canvas, int32_t highlighted, const StartupPointer* pointer) {
  const StartupArt& art = startup_art;
  // The backdrop is copied whole at each call, so nothing of an earlier highlight remains. Without
  // one the menu still works, over black.
  if (art.backdrop != nullptr)
    std::memcpy(canvas, art.backdrop, sizeof(uint32_t) * kMstartWidth * kMstartHeight);
  else
    std::fill_n(canvas, kMstartWidth * kMstartHeight, 0u);
  for (int32_t i = 0; i < kMenuItemCount; ++i) {
    const Rect r = mstart_menu_item_rect(i);
    const int32_t lit = i == highlighted ? 1 : 0;
    const int32_t over = pointer != nullptr && mstart_point_in(r, pointer->x, pointer->y) ? 1 : 0;
    const int32_t pressed = pointer != nullptr && pointer->hover_item == i ? 1 : 0;
    // Focus shows on the highlighted item alone, and just while the pointer record reports focus.
    const int32_t focused = pointer != nullptr && pointer->focus != 0 && lit ? 1 : 0;
    mstart_item(canvas, r, kMenuItems[i], lit, over, pressed, focused, 0);
  }
  mstart_button(canvas, 1, "OK", 1, pointer);
}

Rect mstart_custom_label_rect(int32_t r) { return Rect{714, 180 + 104 * r, 1094, 210 + 104 * r}; }

// Columns cover x 714..839, 841..967 less its last pixel, and 968..1093, so one pixel between
// neighbours belongs to no cell. Rows repeat every 104 pixels, in step with the labels.
Rect mstart_custom_cell_rect(int32_t r, int32_t c) {
  return Rect{714 + 127 * c, 212 + 104 * r, c == 2 ? 1094 : 840 + 127 * c, 248 + 104 * r};
}

int32_t mstart_custom_hit(int32_t x, int32_t y) {
  // Row 2, column 1 gives 7. mstart_custom_screen compares hover_item with the same 3 r + c, so
  // both formulas must change together.
  for (int32_t r = 0; r < kCustomRows; ++r)
    for (int32_t c = 0; c < kCustomChoices; ++c)
      if (mstart_point_in(mstart_custom_cell_rect(r, c), x, y)) return 3 * r + c;
  return -1;
}

const char* mstart_custom_label(int32_t r) { return r >= 0 && r < kCustomRows ? kCustomLabels[r] : ""; }

const char* mstart_custom_choice(int32_t r, int32_t c) {
  return r >= 0 && r < kCustomRows && c >= 0 && c < kCustomChoices ? kCustomChoiceTexts[r][c] : "";
}

void mstart_custom_screen(uint32_t* canvas, const int32_t choices[kCustomRows], int32_t focused_row,
                          const StartupPointer& pointer) {
  const StartupArt& art = startup_art;
  // Black goes down first so that no earlier frame shows through where the background supplies no
  // pixels.
  std::fill_n(canvas, kMstartWidth * kMstartHeight, 0u);
  mstart_brightness(canvas, art.pictures[kArtMenuBackground], 40);
  const StartupPicture tint{art.tint_width, art.tint_height, art.tint};
  mstart_framed_picture(canvas, tint, art.pictures[kArtCustomArt]);
  mstart_panel(canvas, menu_whole(art.dimmed), Rect{694, 102, 1114, 715});
  mstart_page_title(canvas, "Customize World...", art.prompt_state);
  for (int32_t r = 0; r < kCustomRows; ++r) {
    mtext_draw_utf8(canvas, 3, mstart_custom_label_rect(r), kCustomLabels[r], kMstartGold,
                    kMtextOneLine | kMtextMiddle);
    // One row at most carries the focus, and none while the pointer record reports no focus.
    const bool focused = pointer.focus != 0 && r == focused_row;
    for (int32_t c = 0; c < kCustomChoices; ++c) {
      const Rect cell = mstart_custom_cell_rect(r, c);
      const bool selected = choices[r] == c;
      const bool pressed = pointer.hover_item == 3 * r + c;
      const bool over = mstart_point_in(cell, pointer.x, pointer.y);
      // Gold marks the selected cell of the focused row. In other rows a selected cell's border
      // has the colour of its usual fill.
      const uint32_t border = focused ? (selected ? kMstartGold : kMstartOver) : (selected ? kMstartSelected : kMstartOver);
      // The order decides: pressed beats selected, and selected beats pointer-over, so a selected
      // cell loses its colour while it is pressed.
      const uint32_t fill = pressed ? kMstartFill : selected ? kMstartSelected : over ? kMstartOver : kMstartFill;
      mstart_box(canvas, cell, fill, border);
      // A pressed cell's text moves one pixel right and down while its box stays.
      const int32_t nudge = pressed ? 1 : 0;
      mtext_draw_utf8(canvas, 3, Rect{cell.x0 + nudge, cell.y0 + nudge, cell.x1 + nudge, cell.y1 + nudge},
                      kCustomChoiceTexts[r][c], kMstartText, kMtextOneLine | kMtextMiddle | kMtextCentre);
    }
  }
  mstart_button(canvas, 2, "Go Back", 1, &pointer);
  mstart_button(canvas, 3, "OK", 1, &pointer);
}

// Returns 0 with the canvas untouched for other views, so the caller can go on to another drawer.
int32_t modern_startup_draw_menu_view(int32_t view, uint32_t* canvas, const StartupPointer& pointer) {
  const ModernStartupState& s = modern_startup_state();
  if (view == kStartupViewMenu) {
    mstart_title_menu(canvas, s.menu_highlight, &pointer);
    return 1;
  }
  if (view == kStartupViewCustom) {
    mstart_custom_screen(canvas, s.custom_choice, s.custom_row, pointer);
    return 1;
  }
  return 0;
}
