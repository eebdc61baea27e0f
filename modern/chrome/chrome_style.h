// The Modern style's material for the chrome: the startup section's pictures by role, the two
// style fonts (px 90 for capitals of the menu bar and captions, px 92 for the other texts),
// whether the overlays can run at all, and the asset lookups of the painters. Everything belongs
// to one loaded pack and is dropped when another (or none) is found. Main thread.
#pragma once
#include <cstdint>

#include "modern/chrome/mtext.h"
#include "modern/pack/pack_routines.h"

inline constexpr int32_t kChromeUnitTypes = 28;
inline constexpr int32_t kChromeAssetClasses = 6;

struct ChromeStyle {
  uint32_t pack;      // the load serial it belongs to, 0 none
  int32_t loaded;
  int32_t available;
  int32_t menubar, sidebar, water, hourglass, coins, laurel, corner, minimap_corner;
  int32_t menu_icon[8];
  int32_t portrait[kChromeUnitTypes];
  int32_t unit_sheet[kChromeUnitTypes];  // -2 until asked
  int32_t citizen;                       // -2 until asked
  TextAtlas caps;  // px 90
  TextAtlas body;  // px 92
};
extern ChromeStyle chrome_style;

int32_t chrome_style_load();
int32_t chrome_asset_classes_build(const PackState* pack);
const PackAsset* chrome_asset_at_tag(uint32_t tag, int32_t asset_class);
int32_t chrome_asset_class_image(uint32_t tag, int32_t asset_class);
void chrome_asset_classes_free();
int32_t chrome_image_by_name(const char* text);
int32_t chrome_asset_image_by_key(int32_t palette_index);
int32_t chrome_atlas_load_px(int32_t px, TextAtlas* out);
int32_t chrome_atlas_cap_height(const TextAtlas* atlas);
// The lazy lookups: unit type 0..27's unit sheet picture and the citizen icon; -1 none.
int32_t chrome_unit_sheet_image(int32_t unit_type);
int32_t chrome_citizen_image();
