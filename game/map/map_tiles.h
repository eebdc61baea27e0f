// Code segment 11A8, the tile sprites: a tile is a moveable global block of a width word, a height
// word and width x height 8-bit pixels (two spare bytes after them), known by its handle; 0 is no
// tile and every routine here does nothing with it. Tiles are drawn with a key colour (0: the
// tile's first pixel; 255: none, in the drawing routines) at the global tile scale.
// Game-function convention (see game/map/map_screen_buffer.h). Ports and rectangles are far
// pointers; a key colour is the low byte of its word.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The tile record's words and pixels.
namespace tile_record {
inline constexpr uint32_t kWidth = 0, kHeight = 2, kPixels = 4, kSpare = 2;
}  // namespace tile_record

uint32_t GetTileScale(uint32_t ret, FarPtr num, FarPtr den);
uint32_t SetTileScale(uint32_t ret, uint16_t num, uint16_t den);
// A zero-filled tile; 0 when the block cannot be had. The third word is not read.
uint32_t TileNew(uint32_t ret, uint16_t width, uint16_t height, uint16_t reserved);
uint32_t TileDispose(uint32_t ret, uint16_t tile);
// The bounds of the pixels other than the key, (0, 0, 0, 0) when there are none.
uint32_t GetTileOpaqueBounds(uint32_t ret, uint16_t tile, FarPtr bounds, uint16_t key);
uint32_t ReplaceTileColor(uint32_t ret, uint16_t tile, uint16_t from, uint16_t to);
// Unclipped: the rectangle must lie in the tile.
uint32_t FillTileRect(uint32_t ret, uint16_t tile, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                      uint16_t colour);
// The top-left overlap of two tiles; neither changes size.
uint32_t CopyTile(uint32_t ret, uint16_t source, uint16_t destination);
// A device bitmap (its size from its dimension) onto the port, through a tile when scaled.
uint32_t PortTileBlt(uint32_t ret, uint16_t bitmap, FarPtr port, uint16_t x, uint16_t y);
// A new tile of the rectangle of the port's pixel block, clipped at the right and bottom only.
uint32_t TileExtract(uint32_t ret, FarPtr port, FarPtr rect);
// One tile onto another, never scaled; 255 is an ordinary key here.
uint32_t OverlayTile(uint32_t ret, uint16_t source, uint16_t destination, uint16_t x, uint16_t y, uint16_t key);

// Code segment 11A8, drawing through the port's device context: composited in memory over the
// port's pixels on a palette display, with a monochrome mask and three raster operations without.
uint32_t DrawTileOpaque(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y);
uint32_t DrawTile(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y, uint16_t key);
uint32_t CreateTileMaskBitmap(uint32_t ret, uint16_t tile, uint16_t key);
// A monochrome bitmap, 1 where a pixel is the key and after each row's last pixel; words high byte
// first. 0 when its buffer cannot be had.
uint32_t CreateMaskBitmapFromPixels(uint32_t ret, uint16_t width, uint16_t height, FarPtr pixels, uint16_t key);
uint32_t DrawTileImpl(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y, uint16_t key);
// A locked tile into a buffer of rows of the (scaled) width, each followed by a spare byte when
// even_rows is 1 and that width is odd.
uint32_t CompositeTileToBuffer(uint32_t ret, FarPtr tile, FarPtr destination, uint16_t key, uint16_t scale,
                               uint16_t even_rows);
// Straight into the port's pixel block, clipped (the right and bottom unless g_tileDrawNoClip).
uint32_t DrawTileToPortPixels(uint32_t ret, uint16_t tile, FarPtr port, uint16_t x, uint16_t y, uint16_t key);
