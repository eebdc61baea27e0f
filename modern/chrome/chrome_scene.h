// What the chrome recognises in a window from the provenance tags alone, since it cannot ask the
// game: unit pictures with their badges and the small pictures beside them, raised panel faces
// with arrows or labels, outlined button texts, the frame the game draws round its pictures and
// whether a caption strip is mostly the system's own. Game pixels throughout. Main thread.
#pragma once
#include <cstdint>

#include "modern/chrome/chrome_canvas.h"
#include "modern/chrome/chrome_scan.h"

inline constexpr int32_t kChromeMaxUnitBoxes = 48;
inline constexpr int32_t kChromeMaxOverlays = 64;
inline constexpr int32_t kChromeMaxPanels = 12;
inline constexpr int32_t kChromeMaxButtons = 4;

struct UnitBox {
  int32_t x0, y0, x1, y1;
  int32_t badge;  // 0 none, 70 "F", 83 "S"
};

struct OverlayPicture {
  int32_t x0, y0, x1, y1;
  int32_t image;  // pack image index
};

struct PanelFace {
  int32_t x0, y0, x1, y1;
  int32_t arrow;  // 0 none, 1 down, 2 up, 3 left, 4 right
  int32_t run_count;
  TextRun run;  // read from the face when it has no arrow
};

struct OutlinedButton {
  int32_t x0, y0, x1, y1;
  TextRun label;
};

struct PictureFrame {
  int32_t x0, y0, x1, y1;  // the union of the frame's pieces
  int32_t piece;           // the first piece's height
  uint32_t corners;        // 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right
  uint32_t colour;         // 0xRRGGBB
};

// The found lists of the latest analysis and the analyses' memos.
struct ChromeSceneState {
  UnitBox units[kChromeMaxUnitBoxes];
  int32_t unit_count;
  OverlayPicture overlays[kChromeMaxOverlays];
  int32_t overlay_count;
  PanelFace panels[kChromeMaxPanels];
  int32_t panel_count;
  OutlinedButton buttons[kChromeMaxButtons];
  int32_t button_count;
  int32_t city_icon;  // the last unit scan saw one
  // the dialog scan's memo
  int32_t dialog_memo_set;
  uint32_t dialog_generation;
  int32_t dialog_layer;
  uint64_t dialog_hash;
  uint64_t dialog_pack;
  int32_t dialog_result;
  // one byte per layer: -1 unknown, 0, 1; reset when the scan generation moves
  uint32_t caption_generation;
  int8_t caption_memo[kChromeMaxLayers];
};
extern ChromeSceneState chrome_scene;

// 1 when the dialog is the city screen: its unit boxes, overlays, panels and buttons are then valid.
int32_t chrome_dialog_scan(const ChromeLayer* layer, int32_t index);
int32_t chrome_dialog_units(const ChromeLayer* layer);
int32_t chrome_find_panels(const ChromeLayer* layer);
int32_t chrome_find_buttons(const ChromeLayer* layer);
// 1 when a frame of at least eight pieces with at least one corner was found.
int32_t chrome_picture_frame_find(const ChromeLayer* layer, PictureFrame* out);
// 1 when a third or more of the caption rectangle carries the system's caption tags.
int32_t chrome_layer_mostly_caption(int32_t index);
// 2 over a city-walls picture, 1 over a unit, else 0.
int32_t chrome_unit_tag_class(uint32_t tag);

// The tags' readings the analysis and the heading texture share.
int32_t chrome_edge_material(uint32_t tag);  // material 0, 8, 15, 248 or 255
int32_t chrome_ink_class(uint32_t tag);      // 1 material 31, 2 a glyph, else 0
// A glyph pixel (or, strict, also a material-31 one) whose 5 x 5 neighbourhood holds only glyph,
// material-0 and material-31 pixels, at least one material 31.
int32_t chrome_outlined_glyph(ChromeTagReader tags, void* context, int32_t x, int32_t y, int32_t strict);

// Over r: whether a unit pixel (class 1) agrees with its picture only through two colour
// replacements, whether a city-walls picture (class 2) occurs, and the first glyph of a capital
// letter or "?" (0 none).
struct ChromeTagScan {
  int32_t two_step, walls, letter;
};
void chrome_scan_tags(ChromeTagReader tags, uint8_t (*pixel)(void* context, int32_t x, int32_t y),
                      int32_t (*tag_class)(uint32_t tag), void* context, Rect r, ChromeTagScan* out);

// Two scratch integer buffers of at least n entries each (kept, grown on demand).
struct ChromeSceneScratch {
  int32_t* first;
  int32_t* second;
  int32_t capacity;
};
extern ChromeSceneScratch chrome_scene_scratch;
void chrome_grow_scratch(int32_t n);
// A mask over area inside it, the ink class of the tag outside it, 0 outside the client rectangle.
int32_t chrome_mask_or_tag(const int32_t* mask, Rect area, Rect client, int32_t x, int32_t y);
