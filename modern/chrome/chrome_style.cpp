/*
 * Finds the pictures and font atlases the chrome takes from the current pack, and tells which pack
 * asset lies under a provenance tag. chrome_style_load compares the pack's load serial with the
 * stored one, drops everything on a change and then resolves the roles once. Unit sheets and the
 * citizen picture are looked up by name on first use and remembered. The asset classes form a
 * separate index, built on demand and sorted for a binary search by picture id.
 */
#include "modern/chrome/chrome_style.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host_api.h"
#include "modern/chrome/chrome_pass.h"
#include "modern/chrome/chrome_scan.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_reader.h"

ChromeStyle chrome_style;

namespace {

// The position is the asset class that callers pass, so the order matters. Each text is matched
// anywhere in an image name, and one asset can fall into several classes.
constexpr const char* kChromeClassNames[kChromeAssetClasses] = {
    "__unit__", "__status__research_", "__status__warming_", "__icon__city7__", "__city__city_walls",
    "pic200__frame__"};

// Each list holds indexes into the pack's assets, sorted by pic and then by index, with counts
// giving the used length. The other fields tell whether the lists still fit the pack.
struct ChromeAssetClasses {
  uint32_t pack;  // load serial, 0 none
  int32_t built;
  int32_t asset_count;
  int32_t unnamed;      // assets without an image name at the build
  uint32_t scan_generation;
  int32_t* lists[kChromeAssetClasses];
  int32_t counts[kChromeAssetClasses];
};
ChromeAssetClasses chrome_classes;

int32_t chrome_style_font(int32_t px, TextAtlas* out) { return chrome_atlas_load_px(px, out) == 0 ? 1 : 0; }

// The first asset whose image name holds the text, -1 none.
int32_t chrome_style_find(const char* text) { return chrome_image_by_name(text); }

}  // namespace

// Returns 0 on success. Any failure leaves a nonzero result, and an atlas the loader refused is
// freed here, so the caller has nothing to release.
int32_t chrome_atlas_load_px(int32_t px, TextAtlas* out) {
  *out = TextAtlas{};
  int32_t cells = -1;
  const int32_t picture = pack_startup_font(px, &cells);
  if (picture < 0 || cells < 0) return -1;
  PackImage image{};
  if (pack_image(picture, &image) != 0 || image.pixels == nullptr) return -1;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (pack_file_read(cells, &bytes, &length) != 0) return -1;
  const int32_t r = mtext_atlas_load(out, image.pixels, image.width, image.height, reinterpret_cast<char*>(bytes),
                                     length);
  host_free(bytes);
  if (r != 0) mtext_atlas_free(out);
  return r;
}

// Measures the letter H; without a usable one it takes seven tenths of the ascent, rounded down,
// so 24 gives 16.
int32_t chrome_atlas_cap_height(const TextAtlas* atlas) {
  const TextAtlasGlyph* h = mtext_glyph_find(atlas, 'H');
  if (h != nullptr && h->h > 0) return h->h;
  if (atlas->ascent <= 0) return 1;
  return atlas->ascent * 7 / 10;
}

int32_t chrome_style_load() {
  ChromeStyle& s = chrome_style;
  const PackState* pack = pack_get();
  const uint32_t serial = pack != nullptr ? pack_load_serial() : 0;
  // The serial is 0 without a pack, so unloading counts as a change too. The atlases and lists are
  // freed before the reset overwrites their pointers.
  if (serial != s.pack) {
    mtext_atlas_free(&s.caps);
    mtext_atlas_free(&s.body);
    chrome_asset_classes_free();
    s = ChromeStyle{};
    s.pack = serial;
    chrome_pass_forget();
  }
  if (pack == nullptr) return 0;
  // One attempt per load serial: a failed load also answers 0 from here on without trying again.
  if (s.loaded != 0) return s.available;
  s.loaded = 1;
  s.menubar = pack_startup_image("style/menubar");
  s.sidebar = pack_startup_image("style/sidebar");
  s.water = pack_startup_image("style/water");
  s.hourglass = pack_startup_image("style/hourglass");
  s.coins = pack_startup_image("style/coins");
  s.laurel = pack_startup_image("style/laurel");
  s.corner = pack_startup_image("style/corner");
  s.minimap_corner = pack_startup_image("style/minimap-corner");
  char role[32];
  for (int32_t i = 0; i < 8; ++i) {
    std::snprintf(role, sizeof role, "style/menu-icon/%d", i);
    s.menu_icon[i] = pack_startup_image(role);
  }
  for (int32_t i = 0; i < kChromeUnitTypes; ++i) {
    std::snprintf(role, sizeof role, "style/portrait/%02d", i);
    s.portrait[i] = pack_startup_image(role);
    // -2 means not looked up yet, while -1 means looked up and not found, so a missing sheet is
    // searched for only once.
    s.unit_sheet[i] = -2;
  }
  s.citizen = -2;
  // Only these two pictures and both atlases decide; the other roles may be -1. The second atlas
  // is not loaded when an earlier condition fails.
  s.available = s.menubar >= 0 && s.sidebar >= 0 && chrome_style_font(90, &s.caps) != 0 &&
                        chrome_style_font(92, &s.body) != 0
                    ? 1
                    : 0;
  // A pack without the menubar role is passed over silently; the warning is for one that has it
  // but lacks another required piece.
  if (s.available == 0 && s.menubar >= 0)
    pack_warn("MODERN-19 style: the roles or the atlases are incomplete; the overlays are off");
  return s.available;
}

int32_t chrome_unit_sheet_image(int32_t unit_type) {
  if (unit_type < 0 || unit_type >= kChromeUnitTypes || pack_get() == nullptr) return -1;
  int32_t& memo = chrome_style.unit_sheet[unit_type];
  if (memo == -2) {
    char text[32];
    // Type 7 looks for "pic200__unit__07."; the closing dot keeps the number from matching the
    // start of a longer one.
    std::snprintf(text, sizeof text, "pic200__unit__%02d.", unit_type);
    memo = chrome_style_find(text);
  }
  return memo;
}

int32_t chrome_citizen_image() {
  if (pack_get() == nullptr) return -1;
  if (chrome_style.citizen == -2) chrome_style.citizen = chrome_style_find("__icon__citizen__2");
  return chrome_style.citizen;
}

// Walks the assets in pack order and returns the image index of the first match, not the asset
// index. Assets whose image has no name are passed over.
int32_t chrome_image_by_name(const char* text) {
  const PackState* pack = pack_get();
  if (pack == nullptr || text == nullptr) return -1;
  for (int32_t i = 0; i < pack->asset_count; ++i) {
    const char* name = pack_image_name(pack->assets[i].image);
    if (name != nullptr && std::strstr(name, text) != nullptr) return pack->assets[i].image;
  }
  return -1;
}

int32_t chrome_asset_image_by_key(int32_t palette_index) {
  const PackState* pack = pack_get();
  if (pack == nullptr) return -1;
  for (int32_t i = 0; i < pack->material_count; ++i)
    if (pack->material_entries[i].index == palette_index) return pack->material_entries[i].look.file;
  return -1;
}

void chrome_asset_classes_free() {
  for (int32_t c = 0; c < kChromeAssetClasses; ++c) host_free(chrome_classes.lists[c]);
  chrome_classes = ChromeAssetClasses{};
}

int32_t chrome_asset_classes_build(const PackState* pack) {
  if (pack == nullptr) return 0;
  ChromeAssetClasses& k = chrome_classes;
  const uint32_t serial = pack_load_serial();
  // Unnamed assets make the lists provisional. Built in generation 5 with three unnamed, they
  // serve that generation and are rebuilt in 6; with none unnamed, the generation does not matter.
  const bool current = k.built != 0 && k.pack == serial && k.asset_count == pack->asset_count &&
                       !(k.unnamed > 0 && k.scan_generation != chrome_scan_state.generation);
  if (current) return 1;
  chrome_asset_classes_free();
  k.pack = serial;
  k.asset_count = pack->asset_count;
  k.scan_generation = chrome_scan_state.generation;
  // Each list has room for every asset, so the filling loop needs no bounds check.
  for (int32_t c = 0; c < kChromeAssetClasses; ++c)
    k.lists[c] = static_cast<int32_t*>(host_calloc(static_cast<uint64_t>(std::max(pack->asset_count, 1)) * 4));
  for (int32_t i = 0; i < pack->asset_count; ++i) {
    const PackAsset& a = pack->assets[i];
    // An asset without width can contain no point, so it could never be found by tag.
    if (a.w <= 0) continue;
    const char* name = pack_image_name(a.image);
    if (name == nullptr) {
      ++k.unnamed;
      continue;
    }
    for (int32_t c = 0; c < kChromeAssetClasses; ++c)
      if (std::strstr(name, kChromeClassNames[c]) != nullptr) k.lists[c][k.counts[c]++] = i;
  }
  for (int32_t c = 0; c < kChromeAssetClasses; ++c)
    std::sort(k.lists[c], k.lists[c] + k.counts[c], [pack](int32_t a, int32_t b) {
      // The search by tag needs the order by pic. The index breaks ties, so among overlapping
      // assets of one picture the earliest in the pack wins.
      return pack->assets[a].pic != pack->assets[b].pic ? pack->assets[a].pic < pack->assets[b].pic : a < b;
    });
  k.built = 1;
  return 1;
}

// The result points into the pack's own asset array and is not the caller's to free. The class
// lists are refreshed first if they are out of date.
const PackAsset* chrome_asset_at_tag(uint32_t tag, int32_t asset_class) {
  if (asset_class < 0 || asset_class >= kChromeAssetClasses) return nullptr;
  const PackProvPicture* picture = pack_prov_picture(static_cast<int32_t>(prov_pic_slot(tag)));
  const PackState* pack = pack_get();
  if (picture == nullptr || pack == nullptr || chrome_asset_classes_build(pack) == 0) return nullptr;
  const int32_t* list = chrome_classes.lists[asset_class];
  const int32_t count = chrome_classes.counts[asset_class];
  const int32_t id = picture->id;
  // The point within the picture is packed in the low 21 bits: 0x1407 there gives x 5 and y 7.
  const int32_t x = static_cast<int32_t>(tag >> 10 & 0x7FF), y = static_cast<int32_t>(tag & 0x3FF);
  const int32_t* at =
      std::lower_bound(list, list + count, id, [pack](int32_t a, int32_t v) { return pack->assets[a].pic < v; });
  // Several assets can share one picture, so the whole run with this id is tried. Right and bottom
  // edges are exclusive.
  for (; at < list + count && pack->assets[*at].pic == id; ++at) {
    const PackAsset& a = pack->assets[*at];
    if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) return &a;
  }
  return nullptr;
}

int32_t chrome_asset_class_image(uint32_t tag, int32_t asset_class) {
  const PackAsset* a = chrome_asset_at_tag(tag, asset_class);
  return a != nullptr ? a->image : -1;
}
