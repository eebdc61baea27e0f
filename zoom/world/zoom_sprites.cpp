// The sprite library: nine handle tables of the game, 638 sprites in index order in one buffer.
// The watched state is compared as one block, so an unchanged library costs its handle reads and
// a few dozen colour reads and no allocation.
#include "zoom/world/zoom_sprites.h"

#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_prov.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

ZoomSpriteLibrary& lib() { return zoom_state().sprites; }

}  // namespace

namespace {

struct SpriteGroup {
  const GameGlobal* table;
  int32_t first;
};
const SpriteGroup kSpriteGroups[] = {
    {&gg::g_mapSprites, 0},           {&gg::g_wholeTileShapes, 320},        {&gg::g_coastShapes, 331},
    {&gg::g_riverShapes, 367},        {&gg::g_terrainShapes, 399},          {&gg::g_grasslandShieldShape, 591},
    {&gg::g_roadRailShapes, 592},     {&gg::g_unexploredEdgeShapes, 625},   {&gg::g_citizenShapes, 629},
};
constexpr FarPtr kMapFontHandle = vm_far(0x1420, 0x54A6);  // inside g_qorFonts
constexpr FarPtr kMapPortDc = vm_far(0x12D8, 0x455A);      // inside g_mapOffscreenPort



bool sprite_header_fits(const uint8_t* block, uint32_t size) {
  if (size < 4) return false;
  const auto w = static_cast<int16_t>(block[0] | block[1] << 8);
  const auto h = static_cast<int16_t>(block[2] | block[3] << 8);
  return w >= 0 && h >= 0 && uint64_t(w) * uint64_t(h) + 4 <= size;
}

bool sprites_draw_map() { return compose_pack_draws_map() != 0; }

}  // namespace

uint32_t zoom_system_rgb(int32_t c, uint32_t palette_block, int32_t* ok) {
  FarPtr at = 0;
  if (c < 10) at = gg::g_staticSystemColors.base() + 4u * static_cast<uint32_t>(c);
  else if (c > 245) at = gg::g_staticSystemColors.base() + 4u * static_cast<uint32_t>(c - 236);
  else if (c == 10 || palette_block == 0) return 0;
  else at = palette_block + 4u * static_cast<uint32_t>(c - 9);
  uint8_t rgb[3] = {};
  if (core_read_block(at, rgb, 3) != 3) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  return rgb[0] | rgb[1] << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

uint8_t zoom_match_colour(uint32_t rgb, uint16_t palette) {
  CoreGdiOp op{};
  op.op = kCoreGdiMatch;
  op.palette = palette;
  op.match_color = rgb;
  core_gdi_draw(nullptr, &op);
  return static_cast<uint8_t>(op.result);
}

int32_t zoom_sprites_refresh() {
  ZoomSpriteWatch w;
  std::memset(&w, 0, sizeof w);
  int32_t ok = 1;  // sticky: cleared by any failed read
  const auto r8 = [&ok](FarPtr a) {
    int32_t one = 1;
    const uint8_t v = core_read8(a, &one);
    ok &= one;
    return v;
  };
  const auto r16 = [&ok](FarPtr a) {
    int32_t one = 1;
    const uint16_t v = core_read16(a, &one);
    ok &= one;
    return v;
  };
  for (const SpriteGroup& g : kSpriteGroups)
    for (uint32_t i = 0; i < g.table->count; ++i) {
      const int32_t index = g.first + static_cast<int32_t>(i);
      w.handles[index] = r16(g.table->base() + 2 * i);
      if (w.handles[index] == 0) continue;
      uint32_t address = 0, size = 0;
      if (core_global_info(w.handles[index], &address, &size) == 0) {
        zoom_world_count_bad_read();
        size = 0;
      }
      w.sizes[index] = size;
      lib().addresses[index] = address;
    }
  w.transparent = r8(gg::g_shapeTransparentColor.base());
  w.sixteen_colours = r16(gg::g_is16ColorDisplay.base());
  w.monochrome = r16(gg::g_monochromeMode.base());
  for (uint32_t k = 0; k < 8; ++k) {
    w.light[k] = r8(gg::g_qorLightColor.base() + k);
    w.dark[k] = r8(gg::g_qorDarkColor.base() + k);
  }
  for (uint32_t j = 0; j < 16; ++j) {
    w.ega_to_system[j] = r8(gg::g_egaToSystemColor.base() + j);
    w.ega_nearest[j] = r8(gg::g_egaNearestColors.base() + j);
  }
  w.font = r16(kMapFontHandle);
  const uint16_t palette_handle = r16(gg::g_hGodLogPalette.base());
  uint32_t palette_block = 0, palette_size = 0;
  if (palette_handle != 0 && core_global_info(palette_handle, &palette_block, &palette_size) == 0) palette_block = 0;
  CoreDcInfo dc{};
  const uint16_t dc_handle = r16(kMapPortDc);
  if (dc_handle != 0 && core_dc_info(dc_handle, &dc) != 0) w.dc_palette = dc.palette;

  w.match0 = zoom_match_colour(zoom_system_rgb(0, palette_block, &ok), w.dc_palette);
  for (uint32_t j = 0; j < 16; ++j)
    w.match_ega[j] = zoom_match_colour(zoom_system_rgb(w.ega_to_system[j], palette_block, &ok), w.dc_palette);
  uint8_t dark_matches[8];
  for (uint32_t k = 0; k < 8; ++k)
    dark_matches[k] = zoom_match_colour(zoom_system_rgb(w.dark[k], palette_block, &ok), w.dc_palette);
  w.black = zoom_match_colour(0x000000, w.dc_palette);
  w.white = zoom_match_colour(0xFFFFFF, w.dc_palette);
  w.grey = zoom_match_colour(0x808080, w.dc_palette);
  CoreFontInfo font{};
  if (w.font != 0 && core_font_info(w.font, &font) != 0) {
    w.font_height = static_cast<int16_t>(font.height);
    w.font_ascent = static_cast<int16_t>(font.ascent);
  }
  if (ok == 0) zoom_world_count_bad_read();

  if (lib().built != 0 && std::memcmp(&w, &lib().watch, sizeof w) == 0) {
    for (uint32_t k = 0; k < 8; ++k) lib().colours.remap[lib().watch.dark[k]] = dark_matches[k];
    if (sprites_draw_map() && lib().tags == nullptr) return zoom_sprites_tag();
    return 0;
  }

  std::memcpy(&lib().watch, &w, sizeof w);
  host_free(lib().buffer);
  host_free(lib().tags);
  lib().tags = nullptr;
  std::memset(lib().offsets, 0, sizeof lib().offsets);
  std::memset(lib().block_sizes, 0, sizeof lib().block_sizes);
  std::memset(&lib().colours, 0, sizeof lib().colours);
  uint64_t total = 1;
  for (uint32_t size : w.sizes) total += size;
  lib().buffer = static_cast<uint8_t*>(host_calloc(total));
  lib().buffer_size = static_cast<uint32_t>(total);
  uint32_t at = 0;
  for (int32_t i = 0; i < kZoomSpriteCount; ++i) {
    if (w.handles[i] == 0) continue;
    uint32_t address = 0, size = 0;
    if (core_global_info(w.handles[i], &address, &size) == 0 || size != w.sizes[i] || size < 4) continue;
    if (core_read_block(address, lib().buffer + at, size) != size) continue;
    if (sprite_header_fits(lib().buffer + at, size)) {
      lib().offsets[i] = at + 1;
      lib().block_sizes[i] = size;
      lib().addresses[i] = address;
    } else {
      zoom_world_count_bad_read();  // its bytes stay in the buffer, the sprite stays empty
    }
    at += size;
  }
  if (sprites_draw_map()) zoom_sprites_tag();

  ZoomColourState& c = lib().colours;
  c.transparent = w.transparent;
  c.sixteen_colours = w.sixteen_colours == 1 ? 1 : 0;
  c.monochrome = w.monochrome != 0 ? 1 : 0;
  std::memcpy(c.light, w.light, 8);
  std::memcpy(c.dark, w.dark, 8);
  std::memcpy(c.ega_to_system, w.ega_to_system, 16);
  std::memcpy(c.ega_nearest, w.ega_nearest, 16);
  c.remap[0] = w.match0;
  for (uint32_t j = 0; j < 16; ++j) c.remap[w.ega_to_system[j]] = w.match_ega[j];
  for (uint32_t k = 0; k < 8; ++k) c.remap[w.dark[k]] = dark_matches[k];
  c.black = w.black;
  c.white = w.white;
  c.grey = w.grey;
  c.font = w.font;
  c.font_height = w.font_height;
  c.font_ascent = w.font_ascent;
  lib().built = 1;
  ++lib().rebuilds;
  return 1;
}

void zoom_sprites_free() {
  host_free(lib().buffer);
  host_free(lib().tags);
  const uint32_t rebuilds = lib().rebuilds;
  std::memset(&lib(), 0, sizeof lib());
  lib().rebuilds = rebuilds;
}

int32_t zoom_sprites_tag() {
  if (lib().buffer == nullptr || prov_tagging_on() == 0) return 0;
  host_free(lib().tags);
  lib().tags = static_cast<uint32_t*>(host_calloc(uint64_t{lib().buffer_size} * 4 + 4));
  for (int32_t i = 0; i < kZoomSpriteCount; ++i) {
    if (lib().offsets[i] == 0) continue;
    uint16_t selector = 0;
    uint32_t offset = 0, entries = 0;
    if (prov_block_offset(lib().addresses[i], &selector, &offset) != 0) continue;
    const uint32_t* plane = prov_tag_plane(selector, 0, 0, &entries);
    const uint32_t size = lib().block_sizes[i];
    if (plane == nullptr || uint64_t{offset} + size > entries) continue;
    std::memcpy(lib().tags + (lib().offsets[i] - 1), plane + offset, uint64_t{size} * 4);
  }
  return 1;
}

MapSprite zoom_sprite(int32_t index) {
  if (index < 0 || index >= kZoomSpriteCount || lib().offsets[index] == 0) return MapSprite{0, 0, nullptr};
  const uint8_t* block = lib().buffer + (lib().offsets[index] - 1);
  return MapSprite{static_cast<int16_t>(block[0] | block[1] << 8), static_cast<int16_t>(block[2] | block[3] << 8),
                   block + 4};
}

uint32_t zoom_sprite_tag(const MapSprite& sprite, int32_t pixel_index) {
  if (lib().tags == nullptr || sprite.pixels == nullptr || lib().buffer == nullptr) return 0;
  const int64_t at = sprite.pixels - lib().buffer + pixel_index;
  return at >= 0 && at < lib().buffer_size ? lib().tags[at] : 0;
}

const ZoomColourState& zoom_colours() { return lib().colours; }
int32_t zoom_colours_read() { return lib().built; }
uint8_t zoom_colour_remap_set(uint8_t index, uint8_t value) {
  const uint8_t was = lib().colours.remap[index];
  lib().colours.remap[index] = value;
  return was;
}
uint32_t zoom_sprites_rebuilds() { return lib().rebuilds; }
