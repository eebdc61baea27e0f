// GDI objects: pens, brushes, fonts, bitmaps and palettes in a pool of 8192 reached through
// handles 0x4000 + 2n, plus the 17 stock objects 0x0E00 + 2n that live for the whole run. The
// Win16 functions that create, select and delete them are declared in w16_adapters.h.
#pragma once
#include <cstdint>

#include "w16/kernel/w16_handles.h"
#include "w16/gdi/w16_tags.h"

inline constexpr uint8_t kW16ObjPen = 1;
inline constexpr uint8_t kW16ObjBrush = 2;
inline constexpr uint8_t kW16ObjFont = 3;
inline constexpr uint8_t kW16ObjBitmap = 4;
inline constexpr uint8_t kW16ObjPalette = 5;

inline constexpr uint16_t kW16StockBase = 0x0E00;
inline constexpr int32_t kW16StockCount = 17;
// Stock object numbers (GetStockObject's argument).
inline constexpr int32_t kW16WhiteBrush = 0;
inline constexpr int32_t kW16LtGrayBrush = 1;
inline constexpr int32_t kW16GrayBrush = 2;
inline constexpr int32_t kW16DkGrayBrush = 3;
inline constexpr int32_t kW16BlackBrush = 4;
inline constexpr int32_t kW16NullBrush = 5;
inline constexpr int32_t kW16WhitePen = 6;
inline constexpr int32_t kW16BlackPen = 7;
inline constexpr int32_t kW16NullPen = 8;
inline constexpr int32_t kW16OemFixedFont = 10;
inline constexpr int32_t kW16AnsiFixedFont = 11;
inline constexpr int32_t kW16AnsiVarFont = 12;
inline constexpr int32_t kW16SystemFont = 13;
inline constexpr int32_t kW16DeviceDefaultFont = 14;
inline constexpr int32_t kW16DefaultPalette = 15;
inline constexpr int32_t kW16SystemFixedFont = 16;

inline constexpr int16_t kW16PenNull = 5;      // PS_NULL
inline constexpr int16_t kW16BrushSolid = 0;
inline constexpr int16_t kW16BrushHollow = 1;
inline constexpr int16_t kW16BrushPattern = 3;
inline constexpr uint32_t kW16LogFontBytes = 50;

inline constexpr const char* kW16GdiExhaustedText = "w16: GDI object pool exhausted";
inline constexpr const char* kW16DeleteSelectedText = "w16: DeleteObject of an object selected into a DC refused";

struct W16Pen {
  int16_t style;   // as given to CreatePen
  int16_t width;
  uint32_t colour;
};

struct W16Brush {
  int16_t style;          // kW16BrushSolid, kW16BrushHollow or kW16BrushPattern
  uint32_t colour;        // solid brushes
  uint32_t mono_pattern;  // the pattern came from a depth-1 bitmap
  uint8_t pattern[64];    // 8 rows of 8 pixels
};

struct W16FontObject {
  uint8_t logfont[kW16LogFontBytes];  // as the game gave it, Win16 layout
  int32_t font_index;                 // the matched font, -1 for none
};

struct W16Bitmap {
  int16_t width;
  int16_t height;
  uint8_t planes;          // always 1
  uint8_t depth;           // 1 or 8
  uint8_t* pixels;         // one byte per pixel, pitch = width; depth 1 holds 0 or 1
  uint16_t selected_into;  // the memory DC holding it, or 0
  int16_t dimension_x;     // kept for SetBitmapDimension
  int16_t dimension_y;
  W16TagBlock tags;        // entries width x height for depth 8, 0 for depth 1
};

struct W16Palette {
  int16_t count;     // 1 to 256
  uint8_t* entries;  // count x (red, green, blue, flags)
  uint8_t mapped;    // the entries have screen indices
  uint8_t* map;      // per entry: its index in the screen palette
};

struct W16GdiObject {
  uint8_t type;   // kW16Obj*; 0 marks the empty stock slot
  uint8_t stock;  // 1 for stock objects
  union {
    W16Pen pen;
    W16Brush brush;
    W16FontObject font;
    W16Bitmap bitmap;
    W16Palette palette;
  };
};

// What GDI objects need of the fonts, which fill the table when they start; until then there is
// no system font and CreateFontIndirect matches no font (-1).
inline int32_t w16_unset_system_font() { return -1; }
inline void w16_unset_fill_logfont(int32_t, uint8_t*) {}
inline int32_t w16_unset_match_font(const uint8_t*) { return -1; }

struct W16FontRoutines {
  int32_t (*system_font)() = w16_unset_system_font;                          // the system font, -1 for none
  void (*fill_logfont)(int32_t font, uint8_t* out) = w16_unset_fill_logfont;  // 50 bytes, Win16 layout
  int32_t (*match_font)(const uint8_t* logfont) = w16_unset_match_font;      // the font for a LOGFONT
};
inline W16FontRoutines w16_font_routines;  // the table in force

// Frees every pool object and the data of every stock object, then builds the stock objects.
void w16_gdi_start();
// The object of a handle: stock handles 0x0E00..0x0E20 (null for the empty slot 9), else the
// pool; null when not live.
W16GdiObject* w16_gdi_object(uint16_t handle);
W16GdiObject* w16_gdi_object_of_type(uint16_t handle, uint8_t type);
uint16_t w16_stock_handle(int32_t n);
// A handle and a zeroed record of the type, or 0 after logging kW16GdiExhaustedText.
uint16_t w16_gdi_alloc(uint8_t type, W16GdiObject** out);
// Releases a pool object and what it owns.
void w16_gdi_free(uint16_t handle);
// A bitmap's zeroed pixel store of the bytes given, which w16_gdi_free_data releases.
uint8_t* w16_gdi_pixels_alloc(uint32_t bytes);
void w16_gdi_free_data(W16GdiObject* object);
// Fill stock slot n (its handle is w16_stock_handle(n)): a pen of width 1, a brush, or a font
// that describes the system font (index -1 and a zero LOGFONT without one).
void w16_stock_pen(int32_t n, int16_t style, uint32_t colour);
void w16_stock_brush(int32_t n, int16_t style, uint32_t colour);
void w16_stock_font(int32_t n);
// The object in a pool slot (handle 0x4000 + 2 x slot), null when the slot is not live; for
// scans over every object.
W16GdiObject* w16_gdi_slot_object(uint32_t slot);
// Live pool objects.
uint32_t w16_gdi_live_count();
