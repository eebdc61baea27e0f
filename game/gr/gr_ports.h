// Code segment 10D0, the GR ports: off-screen drawing ports of a memory DC with its bitmap, an
// optional raw pixel block (one byte per pixel, rows top to bottom) and a palette block, and the
// copies between ports and to windows. Game-function convention (see
// game/map/map_screen_buffer.h). Ports, rectangles and points are far pointers.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The GrPort record (62 bytes), word offsets as presentations read them.
namespace gr_port {
inline constexpr uint32_t kBounds = 4, kWidth = 12, kHeight = 14, kRowWidth = 16, kPixels = 18, kPalette = 20;
inline constexpr uint32_t kRecord = 22, kDc = 24, kBitmap = 26, kCallerPalette = 28, kColorTable = 30;
inline constexpr uint32_t kPreviousBitmap = 46, kBytes = 62;
}  // namespace gr_port

uint32_t GR_PortOpen(uint32_t ret, FarPtr port, FarPtr rect, uint16_t palette, uint32_t unused);
uint32_t GR_PortClose(uint32_t ret, FarPtr port);
uint32_t ForgetGrPort(uint32_t ret, FarPtr port);
uint32_t GetPortColorTable(uint32_t ret, FarPtr port);
// Clips the rectangle's right and bottom to the port in place.
uint32_t RawPortFillColor(uint32_t ret, FarPtr port, FarPtr rect, uint16_t colour);
// The destination rectangle limits the extent; the source gives only its corner.
uint32_t CopyPortBits(uint32_t ret, FarPtr source, FarPtr destination, FarPtr source_rect, FarPtr destination_rect,
                      uint32_t unused);
uint32_t RawPortToPort(uint32_t ret, FarPtr source, FarPtr destination, FarPtr source_rect, FarPtr destination_point,
                       uint32_t unused);
uint32_t CopyPortToWindow(uint32_t ret, FarPtr port, FarPtr window_port, FarPtr source_point, FarPtr destination_rect);
uint32_t BlitDCRect(uint32_t ret, uint16_t source_dc, uint16_t destination_dc, FarPtr source_point,
                    FarPtr destination_rect);
uint32_t SetGrPort(uint32_t ret, FarPtr port);
uint32_t TileShapeInPort(uint32_t ret, FarPtr port, FarPtr rect, uint16_t shape);
uint32_t CreatePortBitmap(uint32_t ret, uint16_t palette_block, uint16_t dib_flag, uint16_t width, uint16_t height,
                          uint16_t planes, uint16_t bits_per_pixel, FarPtr bits);
