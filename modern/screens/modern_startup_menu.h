// The Modern pictures of the title menu (RunIntroAndTitleMenu) and of the Customize World dialog
// (CustomizeWorldDialog), drawn whole from the state the orchestration keeps in step with the game,
// and their hit tests for the pointer handling. They never talk to the game themselves.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/screens/modern_startup_kit.h"

inline constexpr int32_t kMenuItemCount = 6;
inline constexpr int32_t kCustomRows = 4;
inline constexpr int32_t kCustomChoices = 3;

// The title menu with item highlighted (0..5, another value none); with no pointer record no item
// shows pointer, pressed or focus states.
void mstart_title_menu(uint32_t* canvas, int32_t highlighted, const StartupPointer* pointer);
Rect mstart_menu_item_rect(int32_t i);
int32_t mstart_menu_hit(int32_t x, int32_t y);  // the item 0..5 under the point, else -1
const char* mstart_menu_item_text(int32_t i);   // "" beyond the six

// Customize World: the displayed choice of each row (0..2) and the focused row.
void mstart_custom_screen(uint32_t* canvas, const int32_t choices[kCustomRows], int32_t focused_row,
                          const StartupPointer& pointer);
Rect mstart_custom_label_rect(int32_t r);
Rect mstart_custom_cell_rect(int32_t r, int32_t c);
int32_t mstart_custom_hit(int32_t x, int32_t y);  // the cell 3 r + c under the point, else -1
const char* mstart_custom_label(int32_t r);
const char* mstart_custom_choice(int32_t r, int32_t c);

// Left and top inclusive, right and bottom exclusive.
bool mstart_point_in(Rect r, int32_t x, int32_t y);

// The dispatch's part for the title menu and Customize World views: 1 when view is one of them and
// was drawn.
int32_t modern_startup_draw_menu_view(int32_t view, uint32_t* canvas, const StartupPointer& pointer);
