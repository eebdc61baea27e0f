/*
 * Reads the tag that tells where each screen pixel came from and finds from it the things the
 * chrome draws on: units and their overlays, panels, outlined buttons, the picture frame and
 * captions. chrome_dialog_scan leads the dialog part: it looks for units first, and for panels and
 * buttons only when a city icon turned up, leaving the lists in chrome_scene. Its answer is kept
 * by window scan and by a hash of the client area. The frame search writes to the caller's struct
 * instead, and the caption test keeps one answer per layer until the next scan.
 */
#include "modern/chrome/chrome_scene.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "host/host_api.h"
#include "modern/chrome/chrome_hash.h"
#include "modern/chrome/chrome_style.h"
#include "modern/pack/pack_prov.h"
#include "modern/pack/pack_reader.h"

ChromeSceneState chrome_scene;
ChromeSceneScratch chrome_scene_scratch;

namespace {

constexpr int32_t kChromeSceneClassUnit = 0;
constexpr int32_t kChromeSceneClassCityIcon = 3;
constexpr int32_t kChromeSceneClassWalls = 4;
constexpr int32_t kChromeSceneClassFrame = 5;

uint32_t chrome_scene_kind(uint32_t tag) { return tag >> 29; }
// The whole word must match, kind in the top three bits and index below, so a tag with further
// bits set is not this material.
bool chrome_scene_material(uint32_t tag, uint32_t index) { return tag == (kProvKindMaterial << 29 | index); }
uint32_t chrome_scene_tag(int32_t x, int32_t y) { return chrome_tag_source(x, y); }
uint8_t chrome_scene_game_pixel(void*, int32_t x, int32_t y) { return chrome_game_pixel(x, y); }

// Where an asset lies on the screen, from one of its pixels at (x, y) and that pixel's tag; inside
// the city screen's unit square the game draws at three quarters of the size.
Rect chrome_scene_place(const PackAsset* a, uint32_t tag, int32_t x, int32_t y, bool three_quarters) {
  const int32_t dx = static_cast<int32_t>(prov_pic_x(tag)) - a->x, dy = static_cast<int32_t>(prov_pic_y(tag)) - a->y;
  if (!three_quarters) return Rect{x - dx, y - dy, x - dx + a->w, y - dy + a->h};
  // With dx 20 at x 100 the left edge is 100 - 15 = 85. The size is rounded up, so a width of 65
  // gives 198 / 4 = 49. Because the offset is cut to whole pixels, two pixels of one picture can
  // place it a pixel apart.
  const int32_t x0 = x - dx * 3 / 4, y0 = y - dy * 3 / 4;
  return Rect{x0, y0, x0 + (a->w * 3 + 3) / 4, y0 + (a->h * 3 + 3) / 4};
}

// The square is 120 by 120 pixels, measured from the client's top left corner.
bool chrome_scene_in_unit_square(const Rect& client, int32_t x, int32_t y) {
  return x >= client.x0 + 214 && x < client.x0 + 334 && y >= client.y0 + 44 && y < client.y0 + 164;
}

bool chrome_scene_overlap(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Whether each unit box was found inside the unit square, beside the list.
bool chrome_scene_unit_small[kChromeMaxUnitBoxes];

// Searches the box and a margin of 14 pixels to the left, right and below, but none above, all cut
// to the client. One visible pixel is enough to place a whole overlay picture.
void chrome_scene_overlays_round(const Rect& client, const UnitBox& box) {
  ChromeSceneState& s = chrome_scene;
  const int32_t y0 = std::max(box.y0, client.y0), y1 = std::min(box.y1 + 14, client.y1);
  const int32_t x0 = std::max(box.x0 - 14, client.x0), x1 = std::min(box.x1 + 14, client.x1);
  const Rect unit{box.x0, box.y0, box.x1, box.y1};
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t tag = chrome_scene_tag(x, y);
      if (chrome_scene_kind(tag) != kProvKindPicture) continue;
      const PackAsset* a = chrome_asset_at_tag(tag, kChromeSceneClassCityIcon);
      if (a == nullptr || a->image < 0) continue;
      const Rect r = chrome_scene_place(a, tag, x, y, false);
      // A picture that only reaches into the margin without touching the unit's box is not one of
      // its overlays.
      if (!chrome_scene_overlap(r, unit)) continue;
      bool listed = false;
      // Many pixels, and neighbouring units too, lead to the same picture. Exact comparison is
      // enough here because full-size placement does no rounding.
      for (int32_t i = 0; i < s.overlay_count && !listed; ++i)
        listed = s.overlays[i].x0 == r.x0 && s.overlays[i].y0 == r.y0 && s.overlays[i].image == a->image;
      if (listed || s.overlay_count >= kChromeMaxOverlays) continue;
      s.overlays[s.overlay_count++] = OverlayPicture{r.x0, r.y0, r.x1, r.y1, a->image};
    }
}

int32_t chrome_scene_badge(const UnitBox& box, bool small) {
  // The three-quarter size was rounded up, so the last column and row of a small box may already
  // lie outside the picture.
  const Rect r{box.x0, box.y0, box.x1 - (small ? 1 : 0), box.y1 - (small ? 1 : 0)};
  ChromeTagScan seen{};
  chrome_scan_tags(chrome_tag_callback, chrome_scene_game_pixel, chrome_unit_tag_class, nullptr, r, &seen);
  // A letter already standing in the box rules out a badge; after that, walls come before the
  // two-step mark.
  if (seen.letter != 0) return 0;
  if (seen.walls != 0) return 70;
  return seen.two_step != 0 ? 83 : 0;
}

// Stores the low byte first whatever the machine's byte order, so the hash does not depend on it.
void chrome_scene_store_u64(uint8_t* out, uint64_t v) {
  for (int32_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Covers what the dialog's result depends on: the client's place, the pack and the tag of each
// pixel. An edit that makes the dialog search read something else has to add it here, or
// chrome_dialog_scan will keep an outdated result.
uint64_t chrome_scene_dialog_hash(const Rect& client) {
  uint64_t h = kChromeFnvBasis;
  h = chrome_fnv1a_i32(h, client.x0);
  h = chrome_fnv1a_i32(h, client.y0);
  h = chrome_fnv1a_i32(h, client.x1);
  h = chrome_fnv1a_i32(h, client.y1);
  uint8_t pack[8];
  chrome_scene_store_u64(pack, chrome_pack_identity());
  h = chrome_fnv1a(h, pack, sizeof pack);
  for (int32_t y = client.y0; y < client.y1; ++y)
    for (int32_t x = client.x0; x < client.x1; ++x) {
      const uint32_t tag = chrome_scene_tag(x, y);
      h = (h ^ tag) * kChromeFnvPrime;
      // For picture pixels chrome_scan_tags also resolves the game's own pixel value, which can
      // change while the tag stays the same.
      if (chrome_scene_kind(tag) == kProvKindPicture) h = (h ^ chrome_game_pixel(x, y)) * kChromeFnvPrime;
    }
  return h;
}

}  // namespace

// Bits 8 to 28 must be clear, so only a material index below 256 can match one of the listed ones.
int32_t chrome_edge_material(uint32_t tag) {
  if (chrome_scene_kind(tag) != kProvKindMaterial || (tag & 0x1FFFFF00u) != 0) return 0;
  const uint32_t i = tag & 0xFF;
  return i == 0 || i == 8 || i == 15 || i == 248 || i == 255 ? 1 : 0;
}

// 1 stands for material 31, which outlines letters, 2 for a glyph pixel and 0 for anything else.
int32_t chrome_ink_class(uint32_t tag) {
  if (chrome_scene_material(tag, 31)) return 1;
  return chrome_scene_kind(tag) == kProvKindGlyph ? 2 : 0;
}

// The 5 by 5 pixels around the point may hold only glyph, material 31 and material 0, with at
// least one of material 31. A nonzero strict accepts more, not less: the centre itself may then be
// material 31, so a search can go on across the outline between letters.
int32_t chrome_outlined_glyph(ChromeTagReader tags, void* context, int32_t x, int32_t y, int32_t strict) {
  const uint32_t centre = tags(context, x, y);
  if (chrome_scene_kind(centre) != kProvKindGlyph && !(strict != 0 && chrome_scene_material(centre, 31))) return 0;
  bool outline = false;
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx) {
      const uint32_t t = tags(context, x + dx, y + dy);
      if (chrome_scene_material(t, 31)) {
        outline = true;
      } else if (chrome_scene_kind(t) != kProvKindGlyph && !chrome_scene_material(t, 0)) {
        return 0;
      }
    }
  return outline ? 1 : 0;
}

// Goes through r row by row and notes three things: the first capital letter or question mark,
// whether walls appear, and whether a unit pixel resolves in the two-step way. An empty rectangle
// leaves them all 0.
void chrome_scan_tags(ChromeTagReader tags, uint8_t (*pixel)(void* context, int32_t x, int32_t y),
                      int32_t (*tag_class)(uint32_t tag), void* context, Rect r, ChromeTagScan* out) {
  *out = ChromeTagScan{};
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const uint32_t tag = tags(context, x, y);
      if (chrome_scene_kind(tag) == kProvKindGlyph) {
        const uint32_t ch = tag >> 11 & 0xFF;
        if (out->letter == 0 && ((ch >= 'A' && ch <= 'Z') || ch == '?')) out->letter = static_cast<int32_t>(ch);
        continue;
      }
      if (chrome_scene_kind(tag) != kProvKindPicture) continue;
      const int32_t k = tag_class(tag);
      if (k == 2) out->walls = 1;
      int32_t how = 0;
      // The order of the tests matters for cost: the pixel is read and resolved only for unit
      // pictures, and no more once one of them has answered 2.
      if (k == 1 && out->two_step == 0 && pack_prov_resolve(tag, pixel(context, x, y), &how) != 0 && how == 2)
        out->two_step = 1;
    }
}

int32_t chrome_unit_tag_class(uint32_t tag) {
  if (chrome_scene_kind(tag) != kProvKindPicture) return 0;
  // Walls are asked for first, so a tag that fits both classes counts as walls.
  if (chrome_asset_at_tag(tag, kChromeSceneClassWalls) != nullptr) return 2;
  return chrome_asset_at_tag(tag, kChromeSceneClassUnit) != nullptr ? 1 : 0;
}

// Growing does not carry the old contents over, and pointers taken earlier are no longer valid. A
// call that needs no growth leaves the old values in place, so a caller that wants zeros has to
// clear them itself.
void chrome_grow_scratch(int32_t n) {
  ChromeSceneScratch& k = chrome_scene_scratch;
  if (n <= k.capacity) return;
  host_free(k.first);
  host_free(k.second);
  k.first = static_cast<int32_t*>(host_calloc(static_cast<uint64_t>(n) * 4));
  k.second = static_cast<int32_t*>(host_calloc(static_cast<uint64_t>(n) * 4));
  k.capacity = n;
}

// Inside area the answer comes from the mask, stored row by row at area's width; elsewhere in the
// client it comes from the live tag. Points outside the client give 0, so callers may probe past
// its edges.
int32_t chrome_mask_or_tag(const int32_t* mask, Rect area, Rect client, int32_t x, int32_t y) {
  if (x < client.x0 || x >= client.x1 || y < client.y0 || y >= client.y1) return 0;
  if (x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1)
    return mask[static_cast<int64_t>(y - area.y0) * (area.x1 - area.x0) + (x - area.x0)];
  return chrome_ink_class(chrome_scene_tag(x, y));
}

// Looks at every second pixel in both directions, since one hit is enough to place a whole unit.
// The lists are filled for any dialog; the return value only says whether a city icon was seen.
int32_t chrome_dialog_units(const ChromeLayer* layer) {
  ChromeSceneState& s = chrome_scene;
  s.unit_count = s.overlay_count = s.city_icon = 0;
  const Rect c = layer->client;
  for (int32_t y = c.y0; y < c.y1; y += 2)
    for (int32_t x = c.x0; x < c.x1; x += 2) {
      const uint32_t tag = chrome_scene_tag(x, y);
      if (chrome_scene_kind(tag) != kProvKindPicture) continue;
      if (chrome_asset_at_tag(tag, kChromeSceneClassCityIcon) != nullptr) {
        s.city_icon = 1;
        continue;
      }
      const PackAsset* a = chrome_asset_at_tag(tag, kChromeSceneClassUnit);
      if (a == nullptr) continue;
      const bool small = chrome_scene_in_unit_square(c, x, y);
      const Rect r = chrome_scene_place(a, tag, x, y, small);
      bool listed = false;
      // The corners may differ by one pixel because three-quarter placement rounds; an exact
      // comparison would list the same unit twice.
      for (int32_t i = 0; i < s.unit_count && !listed; ++i)
        listed = std::abs(s.units[i].x0 - r.x0) <= 1 && std::abs(s.units[i].y0 - r.y0) <= 1;
      if (listed || s.unit_count >= kChromeMaxUnitBoxes) continue;
      chrome_scene_unit_small[s.unit_count] = small;
      s.units[s.unit_count++] = UnitBox{r.x0, r.y0, r.x1, r.y1, 0};
    }
  // The game's shadow copies lie 1 to 3 pixels down and right of the unit itself.
  bool shadow[kChromeMaxUnitBoxes] = {};
  // Units at (50, 60) and (52, 62) differ by 2 and 2, so the second is a shadow. All marks are set
  // before any entry is removed, so a copy is still recognised when its only near neighbour is
  // itself a shadow.
  for (int32_t i = 0; i < s.unit_count; ++i)
    for (int32_t k = 0; k < s.unit_count && !shadow[i]; ++k) {
      const int32_t dx = s.units[i].x0 - s.units[k].x0, dy = s.units[i].y0 - s.units[k].y0;
      shadow[i] = k != i && dx >= 1 && dx <= 3 && dy >= 1 && dy <= 3;
    }
  int32_t kept = 0;
  for (int32_t i = 0; i < s.unit_count; ++i) {
    if (shadow[i]) continue;
    // The size flags lie beside the list and have to move together with it, or the badge and
    // overlay steps below would treat a unit at the wrong scale.
    chrome_scene_unit_small[kept] = chrome_scene_unit_small[i];
    s.units[kept++] = s.units[i];
  }
  s.unit_count = kept;
  // Overlays are looked for only round full-size units, and only after the shadows are gone.
  for (int32_t i = 0; i < s.unit_count; ++i)
    if (!chrome_scene_unit_small[i]) chrome_scene_overlays_round(c, s.units[i]);
  for (int32_t i = 0; i < s.unit_count; ++i) s.units[i].badge = chrome_scene_badge(s.units[i], chrome_scene_unit_small[i]);
  return s.city_icon;
}

// A panel starts at a material 7 pixel with an edge material both to its left and above it. The
// search begins one pixel inside the client so that these two neighbours still lie within it.
int32_t chrome_find_panels(const ChromeLayer* layer) {
  ChromeSceneState& s = chrome_scene;
  s.panel_count = 0;
  const Rect c = layer->client;
  const auto mat7 = [](int32_t x, int32_t y) { return chrome_scene_material(chrome_scene_tag(x, y), 7); };
  const auto edge = [](int32_t x, int32_t y) { return chrome_edge_material(chrome_scene_tag(x, y)) != 0; };
  for (int32_t y = c.y0 + 1; y < c.y1 && s.panel_count < kChromeMaxPanels; ++y)
    for (int32_t x = c.x0 + 1; x < c.x1 && s.panel_count < kChromeMaxPanels; ++x) {
      if (!mat7(x, y) || !edge(x - 1, y) || !edge(x, y - 1)) continue;
      bool inside = false;
      // The stored rectangle includes the border, so this skips the rest of a face already found.
      for (int32_t i = 0; i < s.panel_count && !inside; ++i)
        inside = x >= s.panels[i].x0 && x < s.panels[i].x1 && y >= s.panels[i].y0 && y < s.panels[i].y1;
      if (inside) continue;
      // Width and height are measured along the first row and first column only; faces under 10
      // pixels wide or 6 high are passed over.
      int32_t x1 = x, y1 = y;
      while (x1 < c.x1 && mat7(x1, y)) ++x1;
      while (y1 < c.y1 && mat7(x, y1)) ++y1;
      if (x1 - x <= 9 || y1 - y <= 5) continue;
      PanelFace f{};
      f.x0 = x;
      f.y0 = y;
      f.x1 = x1;
      f.y1 = y1;
      // The border is measured outward from the middle of each side, at most 3 pixels, so the
      // corners have no say in it.
      const int32_t mx = (x + x1) / 2, my = (y + y1) / 2;
      for (int32_t k = 0; k < 3 && edge(f.x0 - 1, my); ++k) --f.x0;
      for (int32_t k = 0; k < 3 && edge(f.x1, my); ++k) ++f.x1;
      for (int32_t k = 0; k < 3 && edge(mx, f.y0 - 1); ++k) --f.y0;
      for (int32_t k = 0; k < 3 && edge(mx, f.y1); ++k) ++f.y1;
      // The arrow: material 248 or 0 inside the unexpanded face, pointing away from its widest side.
      int32_t sx0 = x1, sy0 = y1, sx1 = -1, sy1 = -1;
      const auto shape = [](int32_t px, int32_t py) {
        const uint32_t t = chrome_scene_tag(px, py);
        return chrome_scene_material(t, 248) || chrome_scene_material(t, 0);
      };
      // The outermost row and column of the face are left out. sx1 stays at -1 when no arrow pixel
      // is found, and the panel is then read for text instead.
      for (int32_t py = y + 1; py <= y1 - 2; ++py)
        for (int32_t px = x + 1; px <= x1 - 2; ++px)
          if (shape(px, py)) {
            sx0 = std::min(sx0, px);
            sy0 = std::min(sy0, py);
            sx1 = std::max(sx1, px);
            sy1 = std::max(sy1, py);
          }
      if (sx1 >= 0) {
        int32_t top = 0, bottom = 0, left = 0, right = 0;
        for (int32_t px = sx0; px <= sx1; ++px) {
          top += shape(px, sy0) ? 1 : 0;
          bottom += shape(px, sy1) ? 1 : 0;
        }
        for (int32_t py = sy0; py <= sy1; ++py) {
          left += shape(sx0, py) ? 1 : 0;
          right += shape(sx1, py) ? 1 : 0;
        }
        // The longer extent gives the axis. A shape 9 wide and 5 high with 9 pixels in its top row
        // and 1 in its bottom row points down and gets 1; 2 is up, 3 left and 4 right. Equal sides
        // end in 2 or 3.
        if (sx1 - sx0 >= sy1 - sy0) {
          f.arrow = bottom < top ? 1 : 2;
        } else {
          f.arrow = right < left ? 4 : 3;
        }
      } else {
        f.run_count = chrome_read_text_runs(chrome_tag_callback, nullptr, f.x0, f.y0 - 4, f.x1, f.y1, 12, &f.run, 1);
      }
      s.panels[s.panel_count++] = f;
    }
  return s.panel_count;
}

// Starts from the text runs of the client. In each it looks for one glyph pixel with a full
// outline round it and grows the button from there, so a run without such a pixel gives no button.
int32_t chrome_find_buttons(const ChromeLayer* layer) {
  ChromeSceneState& s = chrome_scene;
  s.button_count = 0;
  const Rect c = layer->client;
  TextRun runs[48];
  const int32_t n = chrome_read_text_runs(chrome_tag_callback, nullptr, c.x0, c.y0, c.x1, c.y1, 12, runs, 48);
  const auto strict = [](int32_t x, int32_t y) { return chrome_outlined_glyph(chrome_tag_callback, nullptr, x, y, 1); };
  for (int32_t i = 0; i < n && s.button_count < kChromeMaxButtons; ++i) {
    const TextRun& run = runs[i];
    int32_t fx = 0, fy = 0;
    bool found = false;
    for (int32_t y = run.y; y <= run.y + 23 && !found; ++y)
      for (int32_t x = run.x; x < run.right && !found; ++x) {
        const uint32_t tag = chrome_scene_tag(x, y);
        // The low six bits of a glyph tag are the row within the glyph, so a pixel at y 207 with
        // row 7 belongs to the run at 200. This keeps out letters of a neighbouring line within
        // the 24 rows searched.
        if (chrome_scene_kind(tag) != kProvKindGlyph || y - static_cast<int32_t>(tag & 0x3F) != run.y) continue;
        if (chrome_outlined_glyph(chrome_tag_callback, nullptr, x, y, 0) == 0) continue;
        fx = x;
        fy = y;
        found = true;
      }
    if (!found) continue;
    // Growth follows only the column and the row of the pixel found, stopping at the client's edge
    // or at the first pixel whose surroundings no longer fit.
    int32_t top = fy, bottom = fy, left = fx, right = fx;
    while (top - 1 >= c.y0 && strict(fx, top - 1) != 0) --top;
    while (bottom + 1 < c.y1 && strict(fx, bottom + 1) != 0) ++bottom;
    while (left - 1 >= c.x0 && strict(left - 1, fy) != 0) --left;
    while (right + 1 < c.x1 && strict(right + 1, fy) != 0) ++right;
    const int32_t h = bottom - top + 1, w = right - left + 1;
    if (h < 7 || h > 24 || w < 16) continue;
    // right and bottom are the last pixels that fitted, while the stored edges are exclusive,
    // hence the + 1.
    s.buttons[s.button_count++] = OutlinedButton{left, top, right + 1, bottom + 1, run};
  }
  return s.button_count;
}

// Has two levels of memory. Within one window scan the same layer gets its answer without reading
// a pixel; after a new scan the client is hashed, and an equal hash keeps both the answer and the
// lists in chrome_scene. Those lists belong to the layer scanned last.
int32_t chrome_dialog_scan(const ChromeLayer* layer, int32_t index) {
  ChromeSceneState& s = chrome_scene;
  const uint32_t generation = chrome_scan_state.generation;
  if (s.dialog_memo_set != 0 && s.dialog_generation == generation) {
    if (index == s.dialog_layer) return s.dialog_result;
    // Only one dialog at a time is the city screen.
    if (s.dialog_result == 1) return 0;
  }
  // Set before the hash is compared, so that when the old result still holds, later calls in this
  // scan take the short way above.
  s.dialog_generation = generation;
  const uint64_t hash = chrome_scene_dialog_hash(layer->client);
  const uint64_t pack = chrome_pack_identity();
  if (s.dialog_memo_set != 0 && index == s.dialog_layer && hash == s.dialog_hash && pack == s.dialog_pack)
    return s.dialog_result;
  s.dialog_memo_set = 1;
  s.dialog_layer = index;
  s.dialog_hash = hash;
  s.dialog_pack = pack;
  s.dialog_result = chrome_dialog_units(layer) != 0 ? 1 : 0;
  if (s.dialog_result != 0) {
    chrome_find_panels(layer);
    chrome_find_buttons(layer);
  } else {
    // Clears what an earlier city screen left. The units and overlays just found stay listed even
    // though the answer is 0.
    s.panel_count = s.button_count = 0;
  }
  return s.dialog_result;
}

// Joins the rectangles of the frame pieces met on an 8 pixel grid into one outer rectangle. The
// first piece found also gives the piece size and the colour.
int32_t chrome_picture_frame_find(const ChromeLayer* layer, PictureFrame* out) {
  *out = PictureFrame{};
  const Rect c = layer->client;
  Rect distinct[8];
  int32_t pieces = 0;
  bool first = true;
  for (int32_t y = c.y0; y < c.y1; y += 8)
    for (int32_t x = c.x0; x < c.x1; x += 8) {
      const uint32_t tag = chrome_scene_tag(x, y);
      if (chrome_scene_kind(tag) != kProvKindPicture) continue;
      const PackAsset* a = chrome_asset_at_tag(tag, kChromeSceneClassFrame);
      if (a == nullptr) continue;
      const Rect r = chrome_scene_place(a, tag, x, y, false);
      if (first) {
        first = false;
        out->x0 = r.x0;
        out->y0 = r.y0;
        out->x1 = r.x1;
        out->y1 = r.y1;
        out->piece = a->h;
        out->colour = 0x1C1E21;
        PackImage im{};
        // The colour is taken one thirty-second in from the image's top left: column 8, row 2 of a
        // 256 by 64 image. If the image can't be read or is too small, the fixed colour stays.
        if (pack_image(a->image, &im) == 0 && im.pixels != nullptr && im.width > 8 && im.height > 8)
          out->colour = im.pixels[static_cast<int64_t>(im.height / 32) * im.width + im.width / 32] & 0xFFFFFF;
      } else {
        out->x0 = std::min(out->x0, r.x0);
        out->y0 = std::min(out->y0, r.y0);
        out->x1 = std::max(out->x1, r.x1);
        out->y1 = std::max(out->y1, r.y1);
      }
      bool listed = false;
      for (int32_t i = 0; i < pieces && !listed; ++i)
        listed = distinct[i].x0 == r.x0 && distinct[i].y0 == r.y0 && distinct[i].x1 == r.x1 && distinct[i].y1 == r.y1;
      // The list stops at eight because the test below only asks whether there are that many
      // different pieces.
      if (!listed && pieces < 8) distinct[pieces++] = r;
    }
  const int32_t p = out->piece;
  // With pieces 24 high the frame must measure at least 72 both ways; anything less is reported as
  // no frame, with out cleared.
  if (pieces < 8 || p <= 3 || out->x1 - out->x0 < 3 * p || out->y1 - out->y0 < 3 * p) {
    *out = PictureFrame{};
    return 0;
  }
  const int32_t h = p / 2;
  // Each corner is probed half a piece inside the frame: from x0 100 and x1 300 with pieces of 24,
  // at x 112 and 287. Bits 0 to 3 stand for top left, top right, bottom left and bottom right, and
  // a corner covered by something else leaves its bit clear.
  const int32_t xs[4] = {out->x0 + h, out->x1 - 1 - h, out->x0 + h, out->x1 - 1 - h};
  const int32_t ys[4] = {out->y0 + h, out->y0 + h, out->y1 - 1 - h, out->y1 - 1 - h};
  for (int32_t k = 0; k < 4; ++k) {
    const uint32_t tag = chrome_scene_tag(xs[k], ys[k]);
    if (chrome_scene_kind(tag) == kProvKindPicture && chrome_asset_at_tag(tag, kChromeSceneClassFrame) != nullptr)
      out->corners |= 1u << k;
  }
  // With no corner showing the answer is 0, but out still holds the frame's rectangle.
  return out->corners != 0 ? 1 : 0;
}

int32_t chrome_layer_mostly_caption(int32_t index) {
  ChromeSceneState& s = chrome_scene;
  if (index < 0 || index >= kChromeMaxLayers || index >= chrome_scan_state.layer_count) return 0;
  // Before any window scan there is nothing to keep the answer for.
  const bool memo = chrome_scan_state.generation != 0;
  // The first question after a new scan sets all answers back to -1, since a layer number may now
  // mean another window.
  if (memo && s.caption_generation != chrome_scan_state.generation) {
    s.caption_generation = chrome_scan_state.generation;
    std::fill(std::begin(s.caption_memo), std::end(s.caption_memo), static_cast<int8_t>(-1));
  }
  if (memo && s.caption_memo[index] >= 0) return s.caption_memo[index];
  const Rect r = chrome_scan_state.layers[index].caption;
  int64_t area = 0, caption = 0;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const uint32_t tag = chrome_scene_tag(x, y);
      const uint32_t element = tag >> 23 & 0x3F;
      ++area;
      caption += chrome_scene_kind(tag) == kProvKindChrome && (element == 4 || element == 5) ? 1 : 0;
    }
  // A third of the caption is enough: of 200 by 18 = 3600 pixels, 1200 must carry chrome element 4
  // or 5. Without the area test an empty caption would pass, as 0 >= 0.
  const int8_t answer = area > 0 && caption * 3 >= area ? 1 : 0;
  if (memo) s.caption_memo[index] = answer;
  return answer;
}
