// Code segment 1098, window frames and dialog items: the ornamental frame of 16 x 16 tiles along
// the edges of a window's client area, the text of a dialog item, and the save-file request.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The frame style is passed on and not read: callers draw a frame only when they have one.
uint32_t DrawWindowFrame(uint32_t ret, FarPtr window_port, uint16_t style);
// Draws the tiles into the GR port and copies only its 16-pixel border to the window.
uint32_t DrawWindowFrameTiles(uint32_t ret, FarPtr window_port, FarPtr port, uint16_t style);
uint32_t GetDialogItemText(uint32_t ret, FarPtr dialog_port, uint16_t item, FarPtr destination);
// String `index` of the string list when index is not 0, else the text, else nothing: the item's text.
uint32_t SetDialogItemText(uint32_t ret, FarPtr dialog_port, uint16_t item, uint16_t resource_id, uint16_t index,
                           FarPtr text);
// 0 when a file was chosen, 1 when not.
uint32_t ShowSaveFileDialog(uint32_t ret, FarPtr reply, FarPtr title, FarPtr default_name);
