// BitBlt. The direct path copies row spans between two different stores; everything else
// (conversions, AND and XOR, copies within one store) is staged: the source of what will be
// drawn is read into a buffer first, so a scroll reads the picture as it was. The buffer covers
// only the part of the destination that the clip region lets through, never the rectangle as
// asked, so its size is bounded by the destination store whatever the call's coordinates.
#include "w16/gdi/w16_blt.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_box.h"
#include "w16/gdi/w16_bytes.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_tags.h"

namespace {

// The armed half of a masked pair: the SRCAND's destination DC and its five arguments.
struct MaskedPair {
  int32_t armed;
  uint16_t dc;
  int16_t x, y, width, height;
};
MaskedPair g_pair{};

enum class Convert { kNone, kMonoToIndex, kIndexToMono };

uint8_t convert(Convert c, const W16BltColours* colours, uint8_t s) {
  switch (c) {
    case Convert::kMonoToIndex: return s != 0 ? colours->mono_one : colours->mono_zero;
    case Convert::kIndexToMono: return s == colours->source_bk ? 1 : 0;
    default: return s;
  }
}

// A store's tag at (x, y) of one plane; 0 where there is no record, plane or entry.
uint32_t tag_of(const W16DrawTarget* t, const uint32_t* plane, int32_t x, int32_t y) {
  if (plane == nullptr) return 0;
  const uint64_t i = static_cast<uint64_t>(y) * static_cast<uint64_t>(t->tag_pitch) + static_cast<uint64_t>(x);
  return i < t->tags->entries ? plane[i] : 0;
}

// Whether a plane of the source holds a nonzero tag anywhere in the box (store coordinates).
bool source_plane_tagged(const W16DrawTarget* s, int32_t plane, const W16Box& box) {
  if (s->tags == nullptr) return false;
  const uint32_t* p = plane == 0 ? s->tags->plane0 : s->tags->plane1;
  if (p == nullptr) return false;
  const W16Box b = box.cut(w16_store_box(s));
  for (int32_t y = b.top; y < b.bottom; ++y) {
    for (int32_t x = b.left; x < b.right; ++x) {
      if (tag_of(s, p, x, y) != 0) return true;
    }
  }
  return false;
}

// The destination's tag entry of (x, y), or null outside its planes.
uint32_t* tag_slot(const W16DrawTarget* d, uint32_t* plane, int32_t x, int32_t y) {
  if (plane == nullptr) return nullptr;
  const uint64_t i = static_cast<uint64_t>(y) * static_cast<uint64_t>(d->tag_pitch) + static_cast<uint64_t>(x);
  return i < d->tags->entries ? plane + i : nullptr;
}

// n tags of one row from the source plane (zeros without one) into the destination plane.
void copy_tag_row(const W16DrawTarget* d, uint32_t* dplane, int32_t x, int32_t y, const W16DrawTarget* s,
                  const uint32_t* splane, int32_t sx, int32_t sy, int32_t n) {
  if (dplane == nullptr) return;
  const uint64_t di = static_cast<uint64_t>(y) * static_cast<uint64_t>(d->tag_pitch) + static_cast<uint64_t>(x);
  const uint64_t si = static_cast<uint64_t>(sy) * static_cast<uint64_t>(s->tag_pitch) + static_cast<uint64_t>(sx);
  const bool dest_fits = di + static_cast<uint64_t>(n) <= d->tags->entries;
  if (dest_fits && splane == nullptr) {
    std::memset(dplane + di, 0, static_cast<size_t>(n) * sizeof(uint32_t));
  } else if (dest_fits && si + static_cast<uint64_t>(n) <= s->tags->entries) {
    std::memcpy(dplane + di, splane + si, static_cast<size_t>(n) * sizeof(uint32_t));
  } else {
    for (int32_t i = 0; i < n; ++i) {
      if (uint32_t* t = tag_slot(d, dplane, x + i, y)) *t = tag_of(s, splane, sx + i, sy);
    }
  }
}

}  // namespace

void w16_blt_reset() { g_pair = MaskedPair{}; }
int32_t w16_masked_pair_armed() { return g_pair.armed; }

int32_t w16_blt_targets(const W16DrawTarget* dest, const W16DrawTarget* source, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t source_x, int32_t source_y, uint32_t rop,
                        const W16BltColours* colours, int32_t masked_pair, W16Rect* drawn, int32_t* drawn_flag) {
  const W16Box rect = w16_store_box(dest, x, y, int64_t{x} + width, int64_t{y} + height);
  if (rect.empty()) return 0;
  // Destination (X, Y) reads source (X + dx, Y + dy).
  const int32_t dx = source_x + source->origin_x - rect.left;
  const int32_t dy = source_y + source->origin_y - rect.top;
  const Convert conversion = source->monochrome == dest->monochrome ? Convert::kNone
                             : source->monochrome                   ? Convert::kMonoToIndex
                                                                    : Convert::kIndexToMono;
  const W16Box source_store = w16_store_box(source);

  // The parts drawn, in clip order, and their bounding box.
  W16Box parts[kW16RegionCapacity];
  int32_t part_count = 0;
  W16Box bounds{0, 0, 0, 0};
  w16_for_each_clipped(dest, rect, [&](const W16Box& b) {
    parts[part_count++] = b;
    w16_rect_accumulate(drawn, drawn_flag, b.left, b.top, b.right - b.left, b.bottom - b.top);
    bounds = part_count == 1 ? b
                             : W16Box{std::min(bounds.left, b.left), std::min(bounds.top, b.top),
                                      std::max(bounds.right, b.right), std::max(bounds.bottom, b.bottom)};
  });
  if (part_count == 0) return 0;

  // Tags: a copy brings the source's two planes (making the destination's planes the source has
  // tags in); the second half of a masked pair records what lay beneath the sprite.
  W16TagBlock* dtags = dest->tags;
  const bool copy_tags = dtags != nullptr && rop == kW16SrcCopy;
  const bool pair_tags = dtags != nullptr && rop == kW16SrcInvert && masked_pair;
  const W16Box source_rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  uint32_t* dplane0 = dtags != nullptr ? dtags->plane0 : nullptr;
  uint32_t* dplane1 = dtags != nullptr ? dtags->plane1 : nullptr;
  if (copy_tags) {
    if (dplane0 == nullptr && source_plane_tagged(source, 0, source_rect)) dplane0 = w16_tag_plane0(dtags);
    if (dplane1 == nullptr && source_plane_tagged(source, 1, source_rect)) dplane1 = w16_tag_plane1(dtags);
  } else if (pair_tags) {
    if (dplane0 == nullptr && source_plane_tagged(source, 0, source_rect)) dplane0 = w16_tag_plane0(dtags);
    if (dplane0 != nullptr) dplane1 = w16_tag_plane1(dtags);
  }
  const uint32_t* splane0 = source->tags != nullptr ? source->tags->plane0 : nullptr;
  const uint32_t* splane1 = source->tags != nullptr ? source->tags->plane1 : nullptr;

  const bool direct = rop == kW16SrcCopy && conversion == Convert::kNone && source->pixels != dest->pixels &&
                      (dtags == nullptr || dtags != source->tags);
  if (direct) {
    for (int32_t p = 0; p < part_count; ++p) {
      // Source pixels outside the source store are missing: their destination stays.
      const W16Box b = parts[p].cut(W16Box{source_store.left - dx, source_store.top - dy, source_store.right - dx,
                                           source_store.bottom - dy});
      if (b.empty()) continue;
      const size_t n = static_cast<size_t>(b.right - b.left);
      for (int32_t row = b.top; row < b.bottom; ++row) {
        w16_copy_short(dest->pixels + static_cast<int64_t>(row) * dest->pitch + b.left,
                       source->pixels + static_cast<int64_t>(row + dy) * source->pitch + (b.left + dx), n);
        if (!copy_tags) continue;
        copy_tag_row(dest, dplane0, b.left, row, source, splane0, b.left + dx, row + dy, b.right - b.left);
        copy_tag_row(dest, dplane1, b.left, row, source, splane1, b.left + dx, row + dy, b.right - b.left);
      }
    }
    return 1;
  }

  // Staged: read everything that will be drawn, then combine.
  const int32_t bw = bounds.right - bounds.left;
  const size_t area = static_cast<size_t>(bounds.area());
  const bool stage_tags = copy_tags || pair_tags;
  uint8_t* values = static_cast<uint8_t*>(host_calloc(uint64_t{area} * 2));
  uint8_t* present = values + area;
  uint32_t* staged_tags =
      stage_tags ? static_cast<uint32_t*>(host_calloc(uint64_t{area} * 2 * sizeof(uint32_t))) : nullptr;
  for (int32_t row = bounds.top; row < bounds.bottom; ++row) {
    const int32_t sy = row + dy;
    if (sy < 0 || sy >= source->height) continue;
    const uint8_t* src_row = source->pixels + static_cast<int64_t>(sy) * source->pitch;
    for (int32_t col = bounds.left; col < bounds.right; ++col) {
      const int32_t sx = col + dx;
      if (sx < 0 || sx >= source->width) continue;
      const size_t i = static_cast<size_t>(row - bounds.top) * static_cast<size_t>(bw) + (col - bounds.left);
      values[i] = convert(conversion, colours, src_row[sx]);
      present[i] = 1;
      if (staged_tags != nullptr) {
        staged_tags[2 * i] = tag_of(source, splane0, sx, sy);
        staged_tags[2 * i + 1] = tag_of(source, splane1, sx, sy);
      }
    }
  }
  for (int32_t p = 0; p < part_count; ++p) {
    const W16Box& b = parts[p];
    for (int32_t row = b.top; row < b.bottom; ++row) {
      uint8_t* dst_row = dest->pixels + static_cast<int64_t>(row) * dest->pitch;
      for (int32_t col = b.left; col < b.right; ++col) {
        const size_t i = static_cast<size_t>(row - bounds.top) * static_cast<size_t>(bw) + (col - bounds.left);
        if (!present[i]) continue;
        uint8_t& d = dst_row[col];
        if (rop == kW16SrcCopy) {
          d = values[i];
          if (copy_tags) {
            if (uint32_t* t0 = tag_slot(dest, dplane0, col, row)) *t0 = staged_tags[2 * i];
            if (uint32_t* t1 = tag_slot(dest, dplane1, col, row)) *t1 = staged_tags[2 * i + 1];
          }
        } else if (rop == kW16SrcAnd) {
          d = static_cast<uint8_t>(d & values[i]);
        } else {
          if (pair_tags && d == 0) {
            uint32_t* t0 = tag_slot(dest, dplane0, col, row);
            uint32_t* t1 = tag_slot(dest, dplane1, col, row);
            const uint32_t beneath = t0 != nullptr ? *t0 : 0;
            if (t0 != nullptr) *t0 = staged_tags[2 * i];
            if (t1 != nullptr) *t1 = beneath;
          }
          d = static_cast<uint8_t>(d ^ values[i]);
        }
      }
    }
  }
  host_free(staged_tags);
  host_free(values);
  return 1;
}

int16_t BitBlt(uint16_t dest_dc, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t source_dc,
               int16_t source_x, int16_t source_y, uint32_t rop) {
  if (rop != kW16SrcCopy && rop != kW16SrcAnd && rop != kW16SrcInvert) {
    host_log(kW16BltUnsupportedText);
    return 0;
  }
  W16DrawTarget dest, source;
  if (w16_dc_target(dest_dc, &dest) != 0 || w16_dc_target(source_dc, &source) != 0) return 0;

  DrawRecord r;
  auto send = [&](const W16Rect* drawn) {
    w16_note_and_describe(&r, kDrawBitBlt, dest_dc, &dest, drawn);
    r.args[0] = x;
    r.args[1] = y;
    r.args[2] = static_cast<int16_t>(std::min<int32_t>(int32_t{x} + width, 32767));
    r.args[3] = static_cast<int16_t>(std::min<int32_t>(int32_t{y} + height, 32767));
    r.args[4] = static_cast<int16_t>(source_dc);
    r.args[5] = source.dc != nullptr && source.dc->kind == kW16DcMemory ? static_cast<int16_t>(source.dc->bitmap) : 0;
    r.source_on_screen = static_cast<uint8_t>(source.on_screen != 0);
    r.source_x = source_x;
    r.source_y = source_y;
    r.rop_or_colour = rop;
    present_routines.emit_draw(&r);
  };
  if (width < 1 || height < 1) {
    send(nullptr);
    return 1;
  }

  const bool second_half = g_pair.armed && rop == kW16SrcInvert && g_pair.dc == dest_dc && g_pair.x == x &&
                           g_pair.y == y && g_pair.width == width && g_pair.height == height && !source.monochrome;
  g_pair = MaskedPair{};
  if (rop == kW16SrcAnd && source.monochrome && !dest.monochrome && dest.tags != nullptr) {
    g_pair = MaskedPair{1, dest_dc, x, y, width, height};
  }

  W16BltColours colours{};
  if (source.monochrome && !dest.monochrome) {
    colours.mono_zero = w16_color_to_index(dest_dc, dest.dc->text_colour);
    colours.mono_one = w16_color_to_index(dest_dc, dest.dc->bk_colour);
  } else if (!source.monochrome && dest.monochrome) {
    colours.source_bk = w16_color_to_index(source_dc, source.dc->bk_colour);
  }
  W16Rect drawn{};
  int32_t flag = 0;
  w16_blt_targets(&dest, &source, x, y, width, height, source_x, source_y, rop, &colours, second_half ? 1 : 0, &drawn,
                  &flag);
  send(flag ? &drawn : nullptr);
  return 1;
}
