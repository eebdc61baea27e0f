// SPC sheets: a table of frame offsets in 16-byte units, then per frame its width, height and one
// record a row (group count, start group, then 4 plane bytes a group of 8 pixels, top bit first).
#include "dos/draw/dos_sheet.h"

#include <algorithm>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pc98_set.h"
#include "formats/dos/dosfmt_data.h"

namespace {

uint32_t word_at(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

const uint8_t* frame_at(const DosSpriteSheet* sheet, int32_t n) {
  if (!sheet || !sheet->parsed || !sheet->data || n < 0 || n >= sheet->count) return nullptr;
  return sheet->data + 16u * word_at(sheet->data + 2 + 2 * n);
}

}  // namespace

int32_t dos_pc98_sheet_parse(const uint8_t* data, uint32_t length, DosSpriteSheet* sheet) {
  *sheet = DosSpriteSheet{};
  if (!data || length < 2) return kDosSheetShort;
  const uint32_t count = word_at(data);
  sheet->count = static_cast<uint16_t>(count);
  if (count == 0) return kDosSheetEmpty;
  if ((length - 2) / 2 < count) return kDosSheetShort;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t offset = 16u * word_at(data + 2 + 2 * i);
    if (offset > length || length - offset < 4) return kDosSheetShort;
    const uint32_t width = word_at(data + offset), height = word_at(data + offset + 2);
    if (width == 0 || height == 0) return kDosSheetEmpty;
    uint64_t at = offset + 4;
    for (uint32_t row = 0; row < height; ++row) {
      const uint64_t left = length - at;
      if (left < 4) return kDosSheetShort;
      const uint32_t groups = word_at(data + at);
      if ((left - 4) / 4 < groups) return kDosSheetShort;
      at += 4 + 4 * static_cast<uint64_t>(groups);
    }
  }
  sheet->data = data;
  sheet->length = length;
  sheet->parsed = 1;
  return kDosSheetSound;
}

void dos_pc98_frame_size(const DosSpriteSheet* sheet, int32_t n, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  const uint8_t* frame = frame_at(sheet, n);
  if (!frame) return;
  *width = static_cast<int32_t>(word_at(frame));
  *height = static_cast<int32_t>(word_at(frame + 2));
}

void dos_pc98_draw_frame(const DosSpriteSheet* sheet, int32_t n, uint8_t* buffer, int32_t pitch, int32_t clip_w,
                         int32_t clip_h, int32_t x, int32_t y) {
  const uint8_t* frame = frame_at(sheet, n);
  if (!frame || !buffer) return;
  const int64_t width = word_at(frame), height = word_at(frame + 2);
  const uint8_t* row = frame + 4;
  for (int64_t j = 0; j < height; ++j) {
    const uint32_t groups = word_at(row), start = word_at(row + 2);
    const uint8_t* group = row + 4;
    const int64_t ty = static_cast<int64_t>(y) + j;
    for (uint32_t k = 0; k < groups; ++k, group += 4) {
      if (ty < 0 || ty >= clip_h) continue;
      for (int32_t p = 0; p < 8; ++p) {
        const int64_t c = 8 * (static_cast<int64_t>(start) + k) + p;
        const int64_t tx = static_cast<int64_t>(x) + c;
        if (c >= width || tx < 0 || tx >= clip_w) continue;
        const int32_t bit = 7 - p;
        const uint8_t colour = static_cast<uint8_t>((group[1] >> bit & 1) | (group[0] >> bit & 1) << 1 |
                                                    (group[3] >> bit & 1) << 2 | (group[2] >> bit & 1) << 3);
        if (colour != 0) buffer[ty * pitch + tx] = colour;
      }
    }
    row = group;
  }
}

int32_t dos_surface_draw_sprite(DosSurface* surface, const DosSpriteSheet* sheet, int32_t n, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  dos_pc98_frame_size(sheet, n, &w, &h);
  if (w == 0 || h == 0 || !surface || !surface->pixels) {
    dos_data_count(kDosNoteFile);
    return 0;
  }
  dos_pc98_draw_frame(sheet, n, surface->pixels, surface->pitch, surface->width, surface->height, x, y);
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(surface->width, static_cast<int64_t>(x) + w);
  const int64_t y1 = std::min<int64_t>(surface->height, static_cast<int64_t>(y) + h);
  if (x0 < x1 && y0 < y1)
    dos_surface_dirty(surface, static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                      static_cast<int32_t>(y1));
  return 0;
}
