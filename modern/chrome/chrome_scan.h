// The chrome's picture of the game's window tree, taken once per composed frame: every shown
// window as a layer (children before their parents, so the first layer holding a point is the
// innermost window there), the game's radio buttons with their hover and focus, and the game
// window's menu bar. Main thread.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

inline constexpr int32_t kChromeMaxLayers = 64;
inline constexpr int32_t kChromeMaxRadios = 24;
inline constexpr int32_t kChromeMenuItems = 12;

struct ChromeLayer {
  Rect window, client, caption, system_box, minimize_box, maximize_box;
  char class_name[40];
  char text[64];  // mnemonic marks kept
  int32_t topmost;
  uint16_t top_level;
};

struct ChromeRadio {
  Rect window;
  Rect hit;  // the right edge widened to the column's
  int32_t own_layer, parent_layer;
  uint16_t handle, parent;
  int32_t enabled, checked, hover, focus;
  char label[64];
};

// Compared and hashed as one block: its fields only, never padding.
struct ChromeMenuBar {
  int32_t count;
  Rect bar;
  Rect items[kChromeMenuItems];
  char texts[kChromeMenuItems][32];
  int32_t grey[kChromeMenuItems];
  int32_t open_item;
};

struct ChromeScanState {
  ChromeLayer layers[kChromeMaxLayers];
  uint16_t handles[kChromeMaxLayers];
  int32_t layer_count;
  ChromeRadio radios[kChromeMaxRadios];
  int32_t radio_count;
  ChromeMenuBar menu_bar;
  int32_t force;      // the chrome pass's control words, outside the block
  int32_t pass_kind;
  uint32_t generation;  // raised by every scan
};
extern ChromeScanState chrome_scan_state;

void chrome_window_scan();
void chrome_collect_windows(uint16_t window, uint16_t first_top_level, int32_t depth, uint16_t top_level);
int32_t chrome_layer_at(int32_t x, int32_t y);
int32_t chrome_rect_inside_layer(Rect r, int32_t n);
int32_t chrome_update_hover();
int32_t chrome_any_radio_changed();
void chrome_menu_text_upper(const char* text, char* out, int32_t size);
void chrome_label_text(const char* text, char* out, int32_t size);
const char* chrome_menu_name(int32_t command_id);
// The right edge of each box's column: the largest right edge among the boxes of the same parent
// that start at the same x.
void chrome_group_extent(const ChromeRadio* radios, int32_t count, int32_t* out);
