// DOS boxes: DOS-style menu windows the menu-bar and box module shows in place of a core window or
// popup menu, eight records per instance, each laid out and drawn into its own surface and shown on
// layer 1 (over the DOS front screen at a DOS position) or layer 2 (over the host frame where its
// anchor places it).
#pragma once
#include <cstdint>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/menus/dos_menu_record.h"
#include "dos/menus/dos_menu_stats.h"

struct DosEngine;

inline constexpr int32_t kDosBoxRecords = 8;
inline constexpr int32_t kDosBoxHoles = 12;
inline constexpr uint16_t kDosBoxDropDownKey = 0xFF10;  // plus the menu level
inline constexpr uint16_t kDosBoxAdvisorKey = 0xFF50;

struct DosBoxAnchor {
  int32_t anchor_x;  // host position of the top-left corner (the bottom-left one with above)
  int32_t anchor_y;
  int32_t screen_w;  // the core screen, host pixels
  int32_t screen_h;
  int32_t holes;     // 0 to 12
  int32_t hole[kDosBoxHoles][4];  // left, top, right, bottom: where the box is not shown
  int32_t left, top, right, bottom;  // the core window's rectangle
  uint8_t centred;
  int32_t centre_x;
  int32_t centre_y;
  uint8_t above;
};

struct DosBoxRecord {
  uint8_t in_use;
  int32_t stamp;  // newest = largest
  DosMenuRecord content;
  DosMenu menu;
  DosSurface surface;
  int16_t x;  // layer 1: top-left corner on the DOS screen
  int16_t y;
  uint8_t see_through;  // layer 1: drawn without frame over the screen, redrawn when it changes
  int32_t front_generation;
  uint8_t layer;  // 1 or 2
  DosBoxAnchor anchor;
  int32_t host_x;  // layer 2: where it was placed
  int32_t host_y;
  uint8_t follows_replay_anchor;
  int16_t template_id;
  uint8_t anchor_mode;
  uint16_t given_x;
  int16_t given_y;
  uint8_t free_floating;
};

// The DOS position other screens set for the box of one of the game's windows.
inline constexpr int32_t kDosBoxPositions = 8;
inline constexpr int16_t kDosBoxPositionClear = -32768;
struct DosBoxPosition {
  uint16_t window;  // 0 a free slot
  int16_t x, y;
};

struct DosBoxState {
  DosBoxRecord records[kDosBoxRecords];
  DosBoxPosition positions[kDosBoxPositions];
  int32_t counter;
  uint32_t shown_mask;  // bit n: record n on layer 1 and see-through
  uint8_t client_anchor;  // the status anchor takes the status window's client rectangle
  int32_t status_rect[4];  // the status window's rectangle at the last status anchor
  // The replay anchor's arguments kept for the window of the game's running menu.
  uint16_t anchor_window;
  uint8_t anchor_mode;
  int16_t anchor_x, anchor_y;
  DosPreskinStats stats;
};

struct DosBoxHit {
  uint16_t key;
  int16_t row;  // -1 none
  int16_t disabled;
  int16_t value;
  int16_t index;
  int16_t rect[4];
};

DosBoxRecord* dos_preskin_box_of(DosEngine* engine, uint16_t key);
// Sets the DOS position other screens give the window's box, in its entry or the first free one;
// x -32768 clears it. The entry used, or -32768 when none was (window 0, all eight taken, or
// nothing to clear).
int32_t dos_preskin_remember_position(DosEngine* engine, uint16_t window, int16_t x, int16_t y);
// 1 with the window's remembered position.
int32_t dos_box_position_of(const DosEngine* engine, uint16_t window, int16_t* x, int16_t* y);
struct W16Rect;
// A core rectangle as dos_menu_add_item takes it: left, top, right, bottom in 16 bits each from the low end.
uint64_t dos_box_pack_rect(const W16Rect* rect);
// The DOS position of a message box's window rectangle: its corner in a 512 x 320 field centred on
// the desktop's client area, in DOS pixels, y made even for the box's frame.
void dos_msgbox_position(const W16Rect* window, const W16Rect* desktop_client, int16_t* x, int16_t* y);
// The box of a game's message box ("#MsgBox") shown: its text rows and buttons at its remembered
// position, else where its window lies.
void dos_preskin_msgbox_box(DosEngine* engine, uint16_t window);
// 0 when the box is shown or updated, -1 on failure; a null placement keeps a new box on layer 1
// and an old one where it is.
int32_t dos_preskin_show(DosEngine* engine, const DosMenuRecord* content, const DosBoxAnchor* placement);
int32_t dos_preskin_box_render(DosEngine* engine, DosBoxRecord* box, int32_t is_new);
void dos_preskin_box_free(DosEngine* engine, DosBoxRecord* box);
int32_t dos_preskin_box_place(DosEngine* engine, DosBoxRecord* box);
// Where a box of w x h host pixels goes by the anchor's rule.
void dos_box_place_rect(const DosBoxAnchor* anchor, int32_t w, int32_t h, int32_t* x, int32_t* y);
// The host position of DOS point (x, y) over a window whose corner is (left, top): DOS (80, 8)
// lands on the corner. Either out may be null.
void dos_box_host_pos(int32_t x, int32_t y, int32_t left, int32_t top, int32_t* hx, int32_t* hy);
// 0 when there is no box, else 1.
int32_t dos_preskin_select_row(DosEngine* engine, uint16_t key, int32_t row);
// 1 with the box item under a point of layer 1 (DOS pixels) or 2 (host pixels), 0 when no box is there.
int32_t dos_preskin_item_at(DosEngine* engine, int32_t layer, int32_t x, int32_t y, DosBoxHit* out);
DosMenu* dos_preskin_menu_of(DosEngine* engine, uint16_t key);
// The record index of the key's box, -1 when it has none.
int32_t dos_preskin_box_by_key(const DosEngine* engine, uint16_t key);
// The key of the newest box on layer 2, or on layer 1 for any other layer, with its content's kind;
// 0 and kind 0 when there is none.
uint16_t dos_preskin_window_at_layer(const DosEngine* engine, int32_t layer, int32_t* kind);
// The newest box not on layer 2: when it is a menu box (kind 1), its key and menu; else 0 and null.
DosMenu* dos_preskin_focus_box(DosEngine* engine, uint16_t* key);
// The row Escape chooses in the box of that record index: the answer row of its window's dialog.
int32_t dos_preskin_box_escape(const DosEngine* engine, int32_t box);
// 1 with the anchor over the game's status window (its bottom-left corner, above) and half its
// width; 0 when there is no such window.
int32_t dos_box_status_anchor(DosEngine* engine, DosBoxAnchor* out, int16_t* half_width);
// 2 or 1, 0 when the key has no box.
int32_t dos_preskin_box_layer(DosEngine* engine, uint16_t key);
void dos_preskin_box_close(DosEngine* engine, uint16_t key);
// Frees every box with its overlay and clears the records, the shown mask and the counter.
void dos_boxes_reset(DosEngine* engine);
// Moves a box onto the anchor (layer 2), or back to its content's DOS position without one (layer
// 1); 0 when nothing had to change, else the drawing's result.
int32_t dos_box_set_anchor(DosEngine* engine, DosBoxRecord* box, const DosBoxAnchor* anchor);
// Every frame: the held advisor box over the status window, and the boxes that follow their core
// window's replay anchor, placed again where those moved ("st_moves").
void dos_preskin_follow_anchors(DosEngine* engine);
// The replay anchor of a core window's box with the position of the game's running menu when that
// menu is the window's (kept for the window until another asks), else mode 0 at (0, 0); origin (may
// be null) gets the game map's client origin and whether it was found. 1 with an anchor, else 0.
int32_t dos_preskin_replay_anchor(DosEngine* engine, uint16_t window, DosBoxAnchor* out, int32_t origin[3]);
