// The game's Birth movie as the Birth replica reads it out of the machine: a script of the rule
// set's entries in a global block, the sequence player and its port record, the movie palette block,
// the logical and the realised god palette (236 reserved entries), the three colour tables, the font
// table and the display globals. For a machine whose w16 graphics are started (the drawing tests'
// fixture); segments 12B0 and 12D8 are defined when missing. Header only.
#pragma once
#include <cstdint>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "support/game_rules.h"
#include "w16/gdi/w16_region.h"
#include "w16/w16_adapters.h"

struct BirthMachine {
  FarPtr player = 0, port = 0, items = 0;
  uint16_t movie_palette = 0, log_palette = 0, god_palette = 0;
};

inline constexpr uint16_t kBirthMachineTextSize = 18;
inline constexpr uint32_t kBirthMachineMovieBytes = 1024;

// The god palette's colour of game entry i (screen index 10 + i).
inline void birth_machine_colour(uint32_t i, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>(i);
  rgb[1] = static_cast<uint8_t>(255 - i);
  rgb[2] = static_cast<uint8_t>(64 + i / 2);
}

inline FarPtr birth_machine_block(uint32_t bytes, uint16_t* handle = nullptr) {
  const uint16_t h = GlobalAlloc(0x42, bytes);
  if (handle) *handle = h;
  return GlobalLock(h);
}

// The entries (and the closing entry of kind 0 after them), the movie rectangle in the window, the
// window's handle and the font handle put at font number 17.
inline BirthMachine birth_machine_build(const std::vector<GameRules::MovieEntry>& script, uint16_t window,
                                        W16Rect movie, uint16_t font) {
  for (uint16_t selector : {uint16_t{0x12B0}, uint16_t{0x12D8}})
    if (vm_descriptor(selector) == nullptr || vm_descriptor(selector)->base == nullptr)
      vm_define_selector(selector, kDescData, nullptr, 0, 0x10000);
  BirthMachine m;
  m.items = birth_machine_block(30 * static_cast<uint32_t>(script.size() + 1));
  for (uint32_t i = 0; i < script.size(); ++i) {
    const GameRules::MovieEntry& e = script[i];
    const FarPtr at = vm_far_add(m.items, 30 * i);
    vm_write16(at, static_cast<uint16_t>(e.kind));
    for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(at, 2 + 2 * c), static_cast<uint16_t>(e.rect[c]));
    vm_write32(vm_far_add(at, 10), static_cast<uint32_t>(e.start));
    vm_write32(vm_far_add(at, 14), static_cast<uint32_t>(e.end));
    for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(at, 18 + 2 * c), static_cast<uint16_t>(e.param[c]));
  }
  m.port = birth_machine_block(64);
  vm_write16(m.port, window);
  vm_write16(vm_far_add(m.port, 18), kBirthMachineTextSize);
  birth_machine_block(kBirthMachineMovieBytes, &m.movie_palette);

  const FarPtr log = birth_machine_block(4 + 4 * 236, &m.log_palette);
  const FarPtr pal = birth_machine_block(4 + 4 * 236);
  vm_write16(pal, 0x300);
  vm_write16(vm_far_add(pal, 2), 236);
  for (uint32_t i = 0; i < 236; ++i) {
    uint8_t rgb[3];
    birth_machine_colour(i, rgb);
    for (uint32_t c = 0; c < 3; ++c) {
      vm_write8(vm_far_add(log, 4 + 4 * i + c), rgb[c]);
      vm_write8(vm_far_add(pal, 4 + 4 * i + c), rgb[c]);
    }
    vm_write8(vm_far_add(log, 4 + 4 * i + 3), 1);
    vm_write8(vm_far_add(pal, 4 + 4 * i + 3), 1);  // reserved: the entries the game animates
  }
  m.god_palette = CreatePalette(pal);
  const uint16_t dc = GetDC(0);
  SelectPalette(dc, m.god_palette, 0);
  RealizePalette(dc);
  ReleaseDC(0, dc);

  m.player = birth_machine_block(166);
  vm_write32(m.player, m.port);
  const int16_t rect[] = {movie.left, movie.top, movie.right, movie.bottom};
  for (uint32_t c = 0; c < 4; ++c) vm_write16(vm_far_add(m.player, 4 + 2 * c), static_cast<uint16_t>(rect[c]));
  vm_write32(vm_far_add(m.player, 16), m.items);
  vm_write16(vm_far_add(m.player, 20), static_cast<uint16_t>(script.size()));
  vm_write16(vm_far_add(m.player, 34), m.movie_palette);

  for (const GameGlobal* g : {&gg::g_noPaletteDevice, &gg::g_is16ColorDisplay, &gg::g_monochromeMode})
    gg_write16(*g, 0, 0);
  gg_write16(gg::g_hGodLogPalette, 0, m.log_palette);
  gg_write16(gg::g_hGodPalette, 0, m.god_palette);
  for (uint32_t i = 0; i < 5; ++i) {
    gg_write32(gg::g_clut129Colors, i, GameRules::kClut129Colors[i]);
    gg_write32(gg::g_clut130Colors, i, GameRules::kClut130Colors[i]);
    gg_write32(gg::g_clut133Colors, i, GameRules::kClut133Colors[i]);
  }
  for (uint32_t i = 0; i < 30; ++i) gg_write16(gg::g_qorFonts, i, i == 17 ? font : 0);
  gg_write16(gg::g_currentFontIndex, 0, 0);
  return m;
}
