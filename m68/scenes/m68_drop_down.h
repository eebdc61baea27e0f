// The menu bar's five titles and the drop-down that mirrors the game's one open popup: rebuilt from
// the game's menu tracking whenever asked, drawn in the edition's look, and turning a canvas point
// into the game-screen point of the game's own item, at which the caller clicks.
#pragma once
#include <cstdint>

#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "w16/user/w16_observer_queries.h"

struct EditionSource;
struct CoreMenuItem;

struct M68DropDown {
  M68MenuList list;
  const EditionSource* source;
  int32_t shown;
  int32_t highlighted;  // entry, -1 none
  int32_t entry_item[32];
  uint16_t popup;
  uint16_t window;
  int32_t generation;
};

const char* m68_menu_name(int32_t index);  // "" outside 0-4
int32_t m68_menu_x(int32_t index);         // -1 outside 0-4
int32_t m68_menu_title_width(const EditionSource* source, int32_t index);
int32_t m68_menu_title_at(const EditionSource* source, int32_t x);
int32_t m68_menu_find_item(const W16MenuState* snapshot, CoreMenuItem* item);
int32_t m68_drop_down_build(M68DropDown* record, const EditionSource* source, const W16MenuState* snapshot);
int32_t m68_drop_down_refresh(M68DropDown* record, const EditionSource* source, uint16_t window);
void m68_drop_down_draw(const M68DropDown* record, M68Canvas* canvas, const M68Picture* picture);
int32_t m68_drop_down_target(const M68DropDown* record, int32_t x, int32_t y, int32_t* game_x, int32_t* game_y);
int32_t m68_free_border_point(const W16MenuState* snapshot, int32_t level, int32_t* x, int32_t* y);
