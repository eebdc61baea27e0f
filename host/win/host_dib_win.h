// The host's 32-bit pictures as the system holds them: a top-down DIB section whose rows are the
// pixels' own rows (0x00RRGGBB), for the back buffer, cursors and glyph cells.
#pragma once
#include <windows.h>

#include <cstdint>

// A width x height section on dc's device with its bits in *bits, or null (and *bits null) when the
// system refuses it.
inline HBITMAP host_top_down_dib(HDC dc, int32_t width, int32_t height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (bitmap != nullptr && *bits != nullptr) return bitmap;
  if (bitmap != nullptr) DeleteObject(bitmap);
  *bits = nullptr;
  return nullptr;
}
