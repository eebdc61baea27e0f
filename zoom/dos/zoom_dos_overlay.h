// The zoom layer's DOS overlay on the engine's screen, its live view refresh and the engine's
// palette as the layer's colours. Main thread only.
#pragma once
#include <cstdint>

struct DosSurface;

// Each core frame: the map window's DOS-art surface over its visible rectangles, replaced only
// when the item changed ("dos_elem_sets"), taken off when the window is gone or has more than 32.
void zoom_dos_overlay_sync();
// The overlay taken off ("dos_elem_removes"); the _for form only when it shows that surface.
void zoom_dos_overlay_drop();
void zoom_dos_overlay_drop_for(const DosSurface* surface);
// The live view filled again when the window, its rectangles, the DOS boxes or the surfaces
// changed; freed at level 0 or without usable DOS data.
void zoom_dos_refresh();
// The back screen's palette as 256 colours 0x00RRGGBB, converted again only when its change
// counter moved; the counter written to generation.
const uint32_t* zoom_dos_palette(uint32_t* generation);
uint32_t zoom_dos_palette_conversions();
void zoom_dos_palette_clear();
// For the composition: 1 when the live view is valid and of the zoom view's size; its byte at a
// world point (the caller keeps the point inside the view).
int32_t zoom_dos_grid_ready();
uint8_t zoom_grid_at(int32_t x, int32_t y);
