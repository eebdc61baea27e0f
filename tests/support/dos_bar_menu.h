// The main window's menu bar the DOS menu bar's tests and benchmark stand over: titles leading to
// DOS menus 0 to 4, then the options' (menu 5), a popup of no DOS menu and a plain command, as
// MENU resource bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "support/ne_writer.h"
#include "w16/user/w16_menu.h"

inline std::vector<uint8_t> dos_bar_menu_bytes() {
  return ne_menu_resource({
      {kW16MfPopup, 0, "&Game", {{0, 101, "&Save"}}},
      {kW16MfPopup, 0, "&Orders", {{0, 301, "&Fortify"}}},
      {kW16MfPopup, 0, "&Advisors", {{0, 401, "&City"}}},
      {kW16MfPopup, 0, "&World", {{0, 501, "&Map"}}},
      {kW16MfPopup, 0, "&Lexicon", {{0, 601, "&Topics"}}},
      {kW16MfPopup, 0, "O&ptions", {{0, 105, "&Sound"}}},
      {kW16MfPopup, 0, "&Extra", {{0, 901, "&None"}}},
      {0, 120, "&Help"},
  });
}
