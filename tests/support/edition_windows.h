// What the synthetic Windows edition brings for the game's shell beside the rule set's data: the
// game menu, its accelerators, the program's icon and the twenty game cursors as resources of
// qor.exe, and qorfonts.fon with the game's faces. The texts and pictures are our own.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ne_user_resources.h"
#include "support/ne_writer.h"

inline constexpr uint16_t kEditionMenuId = 128;
inline constexpr uint16_t kEditionAcceleratorsId = 128;
inline constexpr uint16_t kEditionIconId = 128;
inline constexpr uint16_t kEditionFirstCursorId = 128;
inline constexpr uint16_t kEditionLastCursorId = 147;

// One popup of the menu bar: its title and its commands first..last, in order.
struct EditionMenuGroup {
  const char* title;
  uint16_t first;
  uint16_t last;
};
// The eight popups, left to right; group k's commands are 100 k + 1 and up.
extern const std::array<EditionMenuGroup, 8> kEditionMenuGroups;
// The text of a command's item ("&" before the mnemonic, the accelerator's name after a tab).
std::string edition_menu_item_text(uint16_t command);
std::vector<NeMenuItem> edition_menu();
std::vector<NeAccel> edition_accelerators();

// Adds menu 128 (when with_menu), accelerators 128, icon 128 and cursors 128 to 147 (cursor
// pictures 1 to 20, the icon's picture 21) to the program's resources.
void edition_add_shell_resources(NeWriter& writer, bool with_menu = true);

// The font file's faces in file order: fourteen display faces, then seven body-text faces of
// increasing height, every name starting with the rule set's font prefix.
struct EditionFontFace {
  std::string face;
  int16_t pixel_height;
};
std::vector<EditionFontFace> edition_font_faces();
// qorfonts.fon: one raster font per face, resources 1 to 21 in that order, every printable
// character drawn in the edition's own letters (support/edition_glyphs.h).
std::vector<uint8_t> edition_fonts_fon();
