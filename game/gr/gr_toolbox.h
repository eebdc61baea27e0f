// Code segment 1100, the toolbox-style routines: counted and zero-terminated strings, text measured
// and drawn in the current port, pointers and handles on global memory, rectangles, dialog items,
// string lists from resources, the mouse button and a 60 Hz tick count. Game-function convention
// (see game/map/map_screen_buffer.h): word results in AX, 32-bit results in DX:AX.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr int16_t kHandToHandNoBlock = -109;  // the handle's block has size 0
inline constexpr int16_t kHandToHandNoMemory = -108;

uint32_t CtoPstr(uint32_t ret, FarPtr text);
uint32_t PtoCstr(uint32_t ret, FarPtr text);
// The length byte is taken as a signed count.
uint32_t StringWidth(uint32_t ret, FarPtr counted);
uint32_t GetCStringWidth(uint32_t ret, FarPtr text);
// Leaves its argument a zero-terminated string.
uint32_t DrawString(uint32_t ret, FarPtr counted);
uint32_t GetHandleSize(uint32_t ret, uint16_t handle);
uint32_t BlockMove(uint32_t ret, FarPtr source, FarPtr destination, uint32_t count);
// w16's milliseconds in sixtieths of a second; wraps only when the milliseconds do.
uint32_t TickCount(uint32_t ret);
// 0, kHandToHandNoBlock or kHandToHandNoMemory; on failure the variable keeps its handle.
uint32_t HandToHand(uint32_t ret, FarPtr handle_variable);
uint32_t Random(uint32_t ret);
uint32_t GetDItem(uint32_t ret, FarPtr dialog_port, uint16_t item_id, FarPtr item_type, FarPtr item_handle, FarPtr box,
                  uint16_t move);
uint32_t SizeWindow(uint32_t ret, FarPtr window_port, uint16_t width, uint16_t height, uint16_t repaint);
uint32_t SwapBytes16(uint32_t ret, uint16_t word);
uint32_t NewPtr(uint32_t ret, uint32_t size);
uint32_t DisposPtr(uint32_t ret, FarPtr pointer);
uint32_t SectRect(uint32_t ret, FarPtr a, FarPtr b, FarPtr result);
// String index (from 1) of a string list into a 256-byte buffer; empty where there is none.
uint32_t GetIndString(uint32_t ret, FarPtr buffer, uint16_t resource_id, uint16_t index);
// The rectangle itself, passed by value: left, top, right, bottom.
uint32_t EraseRect(uint32_t ret, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
uint32_t SelIText(uint32_t ret, FarPtr dialog_port, uint16_t item_id, uint16_t first, uint16_t last);
uint32_t SetIText(uint32_t ret, uint16_t item, FarPtr counted);
uint32_t GetIText(uint32_t ret, uint16_t item, FarPtr buffer);
uint32_t SelectWindow(uint32_t ret, FarPtr window_port);
uint32_t SetPort(uint32_t ret, FarPtr port);
uint32_t GetPort(uint32_t ret, FarPtr port_variable);
uint32_t ValidRect(uint32_t ret, FarPtr rect);
uint32_t ClipRect(uint32_t ret, FarPtr rect);
uint32_t TextFont(uint32_t ret, uint16_t font);
uint32_t TextSize(uint32_t ret, uint16_t size);
// 1 when a left-button press was among the mouse messages it took out of the queue.
uint32_t Button(uint32_t ret);
uint32_t SetItem(uint32_t ret, uint32_t unused1, uint32_t unused2);
uint32_t QdFrameRect(uint32_t ret, FarPtr rect);
uint32_t UppercaseStringInPlace(uint32_t ret, FarPtr text);
uint32_t ResetMouseButtonState(uint32_t ret);
