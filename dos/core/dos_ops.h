// DosEngineOps: one instance's table of 71 entries, through which the controller, the start-up's
// dispatcher, the window layers and the zoom layer reach its operations. Entry 0 is the instance's
// record (whose `presentation` is its own "dos" record); entries 1 to 70 take that record first.
#pragma once
#include <cstdint>

#include "dos/dos_map_source.h"  // DosMapSource, DosMapDrawHook
#include "host/host_input.h"
#include "host/host_rect.h"

// The slots' types are only named here: a caller that reads one by field includes its header.
struct DosEngine;
struct DosCovered;
struct DosPiece;
struct DosOverlayCall;
struct DosBitmapEntry;
struct DosBitmapProviderDesc;
struct DosProbeRule;
struct DosStyleSheetSet;
struct DosPort;
struct DosSurface;
struct DosScreen;
struct DosPaletteCycles;
struct DosPalette;
struct DosPicture;
struct DosOverlayItem;
struct DosUnitBlink;
struct DosPickerCommand;
struct W16Rect;

struct DosEngineOps {
  DosEngine* engine;  // 0
  int32_t (*input_translate)(DosEngine*, const InputEvent* event, InputEvent* out, int32_t room);  // 1
  int32_t (*input_wanted)(DosEngine*, const InputEvent* event);
  int32_t (*input_pending)(DosEngine*, InputEvent* out, int32_t room, uint64_t virtual_us);
  void (*title_count_press)(DosEngine*);  // 4
  int32_t (*title_input)(DosEngine*, InputEvent* out, int32_t room, uint64_t virtual_us);
  void (*title_set_enabled)(DosEngine*, int32_t flag);
  int32_t (*birth_state)(DosEngine*, uint8_t* out32);
  const char* (*birth_step_name)(DosEngine*, int32_t kind);
  int32_t (*frame_held)(DosEngine*);  // 9
  int32_t (*preskin_stats)(DosEngine*, char* out, int32_t capacity);
  int32_t (*preskin_stats2)(DosEngine*, char* out, int32_t capacity);
  int32_t (*preskin_boxes)(DosEngine*, Rect* out, int32_t capacity);
  int32_t (*preskin_boxes_flags)(DosEngine*, Rect* out, uint8_t* flags, int32_t capacity);  // 13
  const W16Rect* (*preskin_bar)(DosEngine*);
  int32_t (*preskin_bar_pixel)(DosEngine*, int32_t x, int32_t y, uint32_t* colour);
  int32_t (*preskin_held_windows)(DosEngine*, uint16_t* out, int32_t capacity);
  int32_t (*preskin_box_for)(DosEngine*, int32_t level);  // 17
  int32_t (*preskin_dropdowns)(DosEngine*, Rect* out, int32_t capacity);
  int32_t (*preskin_box_count)(DosEngine*);
  int32_t (*preskin_box_rects)(DosEngine*, int32_t layer, Rect* out, int32_t capacity);
  int32_t (*screen_scale)(DosEngine*);  // 21
  void (*saves_close)(DosEngine*);
  int32_t (*saves_input)(DosEngine*, const DosPickerCommand* command, char* result13);
  int32_t (*saves_showing)(DosEngine*);
  int32_t (*saves_open)(DosEngine*);
  int32_t (*saves_mode)(DosEngine*);
  void (*aplay_set_zoom)(DosEngine*, int32_t on, int32_t left, int32_t top, int32_t right, int32_t bottom);  // 27
  void (*invalidate_rect)(DosEngine*, const Rect* rect);
  void (*overlay_remove)(DosEngine*, uint16_t key, uint8_t layer);
  int32_t (*overlay_add)(DosEngine*, const DosOverlayItem* item);
  int32_t (*present_mode)(DosEngine*);  // 31
  void (*surface_reset)(DosEngine*);
  DosScreen* (*back_screen)(DosEngine*);
  DosPaletteCycles* (*colour_cycles)(DosEngine*);
  void (*fill_pixels)(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);  // 35
  void (*port_plot)(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t colour, int32_t op, Rect* acc);
  void (*put_span)(DosEngine*, DosPort* port, int32_t x, int32_t y, const uint8_t* pixels, int32_t count);
  void (*port_recolour)(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t from,
                        int32_t to);
  DosCovered (*draw_picture_clipped)(DosEngine*, DosPort* port, int32_t x, int32_t y, const DosPiece* piece);
  int32_t (*sixteen_colours)(DosEngine*);  // 40
  int32_t (*font_height)(DosEngine*, int32_t font);
  int32_t (*draw_text_shadow)(DosEngine*, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour);
  int32_t (*draw_text_plain)(DosEngine*, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour);
  int32_t (*text_width)(DosEngine*, const DosPort* port, const char* text);
  void (*fit_text)(DosEngine*, const DosPort* port, char* buffer, int32_t width);  // 45
  void (*port_init)(DosEngine*, DosPort* port, DosSurface* surface, int32_t scale);
  void (*surface_dirty)(DosEngine*, DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void (*surface_free)(DosEngine*, DosSurface* s);
  void (*surface_alloc)(DosEngine*, DosSurface* s, int32_t width, int32_t height, int32_t screen_page);
  Rect (*surface_take_dirty)(DosEngine*, DosSurface* s);  // 50
  const uint8_t* (*palette_rgb8_cached)(DosEngine*, DosPaletteCycles* cycles, const DosPalette* palette,
                                        uint32_t* generation);
  void (*rdlg_set_draw_hook)(DosEngine*, DosMapDrawHook hook);
  void (*city_set_map_source)(DosEngine*, const DosMapSource* source);
  // 54 to 65: the bitmap cache (dos/draw/dos_bitmaps.h); slot 65 ignores the controller's index.
  const DosOverlayCall* (*bitmaps_overlay_data)(DosEngine*, uint16_t code);  // 54
  void* (*bitmap_data)(DosEngine*, const DosBitmapEntry* entry);
  uint32_t (*bitmaps_overlay_bits)(DosEngine*, uint8_t kind, uint16_t handle);
  DosBitmapEntry* (*bitmap_find)(DosEngine*, uint8_t kind, uint16_t handle, uint32_t variant);
  DosBitmapEntry* (*bitmap_get)(DosEngine*, uint8_t kind, uint16_t handle, uint32_t variant, int32_t create);
  int32_t (*bitmaps_add_provider)(DosEngine*, const char* name, const DosBitmapProviderDesc* desc, void* data);
  int32_t (*bitmaps_set_rules)(DosEngine*, const char* name, const DosProbeRule* rules, int32_t count);  // 60
  uint32_t (*bitmap_variant)(DosEngine*, const DosBitmapEntry* entry);
  DosSurface* (*bitmap_surface)(DosEngine*, const DosBitmapEntry* entry);
  int32_t (*bitmaps_stat)(DosEngine*, int32_t which);
  int32_t (*bitmaps_remove_provider)(DosEngine*, const char* name);
  int32_t (*bitmaps_overlay_count)(DosEngine*, int32_t index);  // 65
  const DosPiece* (*style_picture)(DosEngine*, int32_t sheet, int32_t n);
  int32_t (*nation_colour)(DosEngine*, int32_t nation);
  const DosStyleSheetSet* (*base_picture_set)(DosEngine*);
  const DosUnitBlink* (*unit_blink)(DosEngine*);
  void (*frame_box)(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);  // 70
};

inline constexpr int32_t kDosEngineOpsEntries = 71;
static_assert(sizeof(DosEngineOps) == kDosEngineOpsEntries * sizeof(void*), "one pointer an entry");

// The three instances' tables in index order, and their records.
const DosEngineOps* dos_engine_ops(int32_t index);
DosEngine* dos_instance(int32_t index);
