// Cursors and icons from the program's resources or the stock sets: the tables of loaded ones,
// the current cursor with its reports, and the picture of a class icon for minimised windows.
// Handles are global blocks (moveable, zeroed): a resource's bytes, or a stock item's 2-byte id.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_imports.h"  // LoadCursor, SetCursor, LoadIcon

inline constexpr int32_t kW16CursorMax = 64;
inline constexpr int32_t kW16IconMax = 8;
inline constexpr uint16_t kW16StockCursorFirst = 0x7F00;  // IDC_ARROW
inline constexpr uint16_t kW16StockCursorLast = 0x7F8A;
inline constexpr uint16_t kW16StockIconFirst = 0x7F00;    // IDI_APPLICATION
inline constexpr uint16_t kW16StockIconLast = 0x7F04;     // IDI_ASTERISK
inline constexpr int32_t kW16IconPixels = 32;             // pictures are cut to 32 x 32
inline constexpr int32_t kW16StockIconSize = 2;

struct W16CursorEntry {
  uint16_t instance;
  uint16_t id;
  uint16_t handle;
  const uint8_t* bytes;  // the RT_CURSOR resource inside the loaded module; null for stock cursors
  int32_t length;
};

struct W16IconEntry {
  uint16_t instance;
  uint16_t id;
  uint16_t handle;
  int32_t size;  // bytes of the RT_ICON data, or 2 for a stock icon
};

// The bytes of the module's resource of that integer type and id and their length, or null when
// there is no module, no such resource or its span passes the file's end.
const uint8_t* w16_module_resource(uint16_t type, uint16_t id, uint32_t* length);
// A new moveable zeroed block (0x42) holding the bytes; its handle, or 0.
uint16_t w16_resource_block(const uint8_t* bytes, uint32_t length);
// Copies n bytes from the start of a live block into out, across its tiles; 0, or -1 when the
// block is gone or shorter.
int32_t w16_read_block(uint16_t handle, uint8_t* out, uint32_t n);

// A resource name: below 0x10000 the id itself; else a far string "#<digits>" (at most 7
// characters read; no digits is id 0). 0, or -1 for any other string.
int32_t w16_resource_id(FarPtr name, uint16_t* id);

// SetCursor as the window manager's WM_SETCURSOR uses it.
uint16_t w16_set_cursor(uint16_t cursor);
// 0 with the instance and id a loaded cursor came from (0 and the IDC_ id for stock ones), or
// -1 with both 0.
int32_t w16_cursor_resource(uint16_t cursor, uint16_t* instance, uint16_t* id);

// A class icon's picture, at most 32 x 32 from its top-left: colours as 0x00BBGGRR and mask bits
// (1 transparent), 32 entries per row. 1, or 0 for a stock icon, an unknown handle or a damaged
// picture.
int32_t w16_icon_image(uint16_t icon, uint32_t* colours, uint8_t* mask, int32_t* width, int32_t* height);

// The loaded tables for inspection: the entry count and the first entry.
const W16CursorEntry* w16_cursor_table(int32_t* count);
const W16IconEntry* w16_icon_table(int32_t* count);

// Empties the cursor and icon tables and forgets the current cursor.
void w16_cursor_reset();
// Start-up of the small USER services with the standard classes: cursors, icons, accelerators.
void w16_user_reset();
