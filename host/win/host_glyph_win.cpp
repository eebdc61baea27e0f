// The glyph rasteriser: fonts installed from memory as private fonts of the process (the cache in
// host_font.h), one character drawn by GDI into a 32-bit DIB and its red channel taken as the
// coverage of white text on black.
#include <windows.h>

#include "host/host_font.h"
#include "host/host_glyph.h"
#include "host/win/host_dib_win.h"

namespace {
void* install_font(const uint8_t* data, uint32_t size_bytes, uint32_t* fonts) {
  DWORD count = 0;
  HANDLE font = AddFontMemResourceEx(const_cast<uint8_t*>(data), size_bytes, nullptr, &count);
  *fonts = count;
  return font;
}
void remove_font(void* font) { RemoveFontMemResourceEx(static_cast<HANDLE>(font)); }
constexpr HostFontInstallOps kInstall{install_font, remove_font};

// The face to ask for: the caller's UTF-8 name when it converts, else the font's own family.
void face_name(const char* face, const HostFontEntry& entry, wchar_t* out) {
  if (face != nullptr && face[0] != 0) {
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, face, -1, out, kHostFontFamilyUnits);
    if (n > 0) return;
  }
  for (int32_t i = 0; i < kHostFontFamilyUnits; ++i) out[i] = static_cast<wchar_t>(entry.family[i]);
}
}  // namespace

int32_t host_render_glyph(void*, const uint8_t* font, uint64_t size_bytes, const char* face, int32_t weight,
                          uint8_t character, int32_t cell_width, int32_t cell_height, int32_t baseline_y,
                          uint8_t* out) {
  if (cell_width < 1 || cell_width > 4096 || cell_height < 1 || cell_height > 4096 || out == nullptr) return -1;
  const HostFontEntry* entry = host_font_cache_entry(font, size_bytes, kInstall);
  if (entry == nullptr) return -1;
  wchar_t face_w[kHostFontFamilyUnits];
  face_name(face, *entry, face_w);
  const char byte = static_cast<char>(character);
  wchar_t unit[2] = {};
  if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &byte, 1, unit, 2) != 1) return -1;

  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return -1;
  void* bits = nullptr;
  HBITMAP dib = host_top_down_dib(dc, cell_width, cell_height, &bits);
  HFONT hfont = dib != nullptr ? CreateFontW(cell_height, 0, 0, 0, weight < 1 ? FW_NORMAL : weight, 0, 0, 0,
                                             DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                                             ANTIALIASED_QUALITY, DEFAULT_PITCH, face_w)
                               : nullptr;
  if (dib == nullptr || bits == nullptr || hfont == nullptr) {
    if (hfont != nullptr) DeleteObject(hfont);
    if (dib != nullptr) DeleteObject(dib);
    DeleteDC(dc);
    return -1;
  }
  uint32_t* pixels = static_cast<uint32_t*>(bits);
  const size_t count = static_cast<size_t>(cell_width) * static_cast<size_t>(cell_height);
  for (size_t j = 0; j < count; ++j) pixels[j] = 0;
  HGDIOBJ old_bitmap = SelectObject(dc, dib);
  HGDIOBJ old_font = SelectObject(dc, hfont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SetTextAlign(dc, TA_BASELINE);
  INT advance = 0;
  if (!GetCharWidth32W(dc, unit[0], unit[0], &advance)) advance = 0;
  TextOutW(dc, (cell_width - advance) / 2, baseline_y, unit, 1);
  GdiFlush();
  for (size_t j = 0; j < count; ++j) out[j] = static_cast<uint8_t>(pixels[j] >> 16);
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(hfont);
  DeleteObject(dib);
  DeleteDC(dc);
  return 0;
}
