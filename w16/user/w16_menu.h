// The game's menus: a fixed table of menu records filled from the MENU resources of the program,
// the one shared system menu, the Win16 menu functions and the queries that the menu loop, the
// menu-bar painter, accelerators, the host's native bar and the presentations ask. The lookups by
// position or command are declared with the presentations' questions (w16_observer_queries.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_user_defs.h"

inline constexpr int32_t kW16MenuMax = 64;
inline constexpr int32_t kW16MenuItemMax = 48;
inline constexpr int32_t kW16MenuItemTextSize = 64;  // 63 characters and the NUL
inline constexpr int32_t kW16MenuDepthMax = 8;

// The MF_ bits w16 looks at (MF_GRAYED and MF_BYPOSITION come with the frame painter).
inline constexpr uint16_t kW16MfDisabled = 0x0002;
inline constexpr uint16_t kW16MfBitmap = 0x0004;
inline constexpr uint16_t kW16MfChecked = 0x0008;
inline constexpr uint16_t kW16MfPopup = 0x0010;
inline constexpr uint16_t kW16MfHilite = 0x0080;
inline constexpr uint16_t kW16MfEnd = 0x0080;
inline constexpr uint16_t kW16MfOwnerDraw = 0x0100;
inline constexpr uint16_t kW16MfSeparator = 0x0800;
inline constexpr uint16_t kW16MfSysMenu = 0x2000;
inline constexpr uint16_t kW16MfMouseSelect = 0x8000;

inline constexpr uint16_t kW16RtMenu = 4;

// The system commands of the system menu.
inline constexpr uint16_t kW16ScMinimize = 0xF020;
inline constexpr uint16_t kW16ScKeyMenu = 0xF100;
inline constexpr uint16_t kW16ScTaskList = 0xF130;

inline constexpr const char* kW16MenuTooManyText = "menus: more than 64 menus";
inline constexpr const char* kW16MenuByStringText = "menus: a menu named by a string";
inline constexpr const char* kW16MenuNoResourceText = "menus: no MENU resource of that id";
inline constexpr const char* kW16MenuUnreadableText = "menus: the MENU resource cannot be read";
inline constexpr const char* kW16MenuBitmapText = "ModifyMenu: bitmap and owner-drawn items are not supported";

struct W16MenuItem {
  uint16_t flags;  // MF_END and MF_BYPOSITION always clear
  uint16_t id;     // the command, or for MF_POPUP the popup's own menu
  char text[kW16MenuItemTextSize];
};

struct W16Menu {
  uint16_t handle;  // 0: a free record
  int32_t count;
  W16MenuItem items[kW16MenuItemMax];
};

// Empties the table, bumps the serial and forgets the system menu (the window manager's reset).
void w16_menu_reset();
// The record of a live menu handle, else null.
W16Menu* w16_menu_record(uint16_t menu);
// A fresh zeroed record with a window-table handle; null when no handle is left. Stops the
// program when all 64 records are taken.
W16Menu* w16_menu_alloc();
// Frees the menu and, depth first, every popup its items name; unknown handles are ignored.
void w16_menu_destroy(uint16_t menu);
// Reads an item list starting at pos (just after the 4-byte header); the new menu's handle, or
// 0 when the bytes do not make a menu (records taken on the way stay taken, as they did).
uint16_t w16_menu_parse(const uint8_t* bytes, uint32_t length, uint32_t pos);
// The class menu of a window created without one: the MENU resource of that numeric id.
uint16_t w16_load_menu(uint16_t instance, uint32_t menu_name, uint16_t* out);
uint16_t w16_menu_load_class_menu(uint16_t instance, uint32_t menu_name);
// An item by position (MF_BYPOSITION in flags) or by command, searching popups below; a search
// deeper than depth 8 finds nothing.
W16MenuItem* w16_menu_item_find(uint16_t menu, int32_t item, uint32_t flags, int32_t depth);
// 1 with the flags, id and at most size - 1 characters of the text; 0 for a bad menu or position.
int32_t w16_menu_item_info(uint16_t menu, int32_t position, uint16_t* flags, uint16_t* id, char* text,
                           int32_t size);
// The bar item that leads to a command: its popup (0 for a plain bar item) and position; 1 or 0.
int32_t w16_menu_command_popup(uint16_t bar, uint16_t command, uint16_t* popup, int32_t* position);
// The command's MF_GRAYED | MF_DISABLED bits, or -1 when no item of the tree has it.
int32_t w16_menu_command_state(uint16_t menu, uint16_t command);
uint32_t w16_menu_serial();
// The system menu rewritten for a window of this style; 0 when no record can be taken.
uint16_t w16_system_menu(uint32_t style, int32_t dialog_frame);
