// The Birth replica's item operations: the game's movie code step for step on the replica's
// private copies (movie palette block, logical palette, realised screen palette, two picture ports
// and the movie window's pixels). Sixteen-bit arithmetic is kept where the game's is.
#include <cstring>

#include "present/birth/bs_replica.h"

namespace {

constexpr int32_t kBsTallMovie = 320;

struct BsRect {
  int16_t left, top, right, bottom;
};

BsRect bs_item_rect(const BirthReplica* r, const BirthScriptItem& it) {
  BsRect x{it.left, it.top, it.right, it.bottom};
  if (it.right == 0 || it.bottom == 0) x = BsRect{r->movie_left, r->movie_top, r->movie_right, r->movie_bottom};
  if (r->movie_bottom - r->movie_top > kBsTallMovie && x.bottom - x.top >= kBsTallMovie) {
    x.top = 0;
    x.bottom = kBsTallMovie;
  }
  return x;
}

int32_t bs_load_clut(BirthReplica* r, const BirthScriptItem& it) {
  const int32_t t = it.param1 == 129 ? 0 : it.param1 == 130 ? 1 : it.param1 == 133 ? 2 : -1;
  if (t < 0) return bs_replica_fail(r, "LoadClut of an unknown table (findings 8.2 10B0:07F7)", it.param1, 0);
  for (int32_t i = 0; i < it.param3; ++i) {
    const auto e = static_cast<int16_t>(it.param2 + i);
    if (e < 0 || (e + 1) * 4 > r->movie_palette_size || (i + 1) * 4 > r->clut_bytes[t])
      return bs_replica_fail(r, "LoadClut outside its blocks", i, e);
    std::memcpy(r->movie_palette + 4 * e, r->cluts[t] + 4 * i, 4);
  }
  return 0;
}

int32_t bs_fade(BirthReplica* r, int32_t index, const BirthScriptItem& it, int32_t f) {
  BirthFadeSlot& s = r->fades[index];
  if (f == it.start_frame) {
    s.active = 1;
    std::memcpy(s.snapshot, r->movie_palette, static_cast<size_t>(r->movie_palette_size));
    s.start = f;
    s.steps = it.param1;
    s.level = 0;
    s.per_step = static_cast<int16_t>((it.end_frame - it.start_frame) / it.param1);
    s.first = it.param2;
    s.count = it.param3;
    if (s.per_step == 0) return bs_replica_fail(r, "a fade with 0 ticks per step", it.param1, 0);
    return 0;
  }
  if (!s.active) return 0;
  int32_t result = 0;
  if (f >= s.start + static_cast<int16_t>(s.per_step * s.level)) {
    s.level = static_cast<int16_t>((f - s.start) / s.per_step);
    if (s.level <= s.steps)
      result = bs_apply_fade_level(r, index, it.kind == kBsFadeIn ? s.level : s.steps - s.level);
  }
  if (f == it.end_frame) s.active = 0;
  return result;
}

int32_t bs_text(BirthReplica* r, const BirthScriptItem& it, int32_t f) {
  const uint16_t flags = static_cast<uint16_t>(it.param3);
  const BsRect rect = bs_item_rect(r, it);
  if (f == it.start_frame || (flags & 0x400) != 0) {
    if (f == it.start_frame && (flags & 0x100) != 0 &&
        bs_set_game_palette(r, r->movie_palette, r->movie_palette_size, it.param4 & 0xFF, 2, it.param4 & 0xFF) != 0)
      return -1;
    if ((flags & 0xA00) != 0 || it.param2 == 9191 || it.param1 != kBirthCaptionList)
      return bs_replica_fail(r, "a text item the replica does not hold", it.param1, it.param3);
    const uint8_t* caption = nullptr;
    int32_t length = 0;
    if (bs_assets_caption(it.param2, &caption, &length) != 0)
      return bs_replica_fail(r, "the captions are not loaded", it.param2, 0);
    uint8_t text[256];
    if (length > 0) std::memcpy(text, caption, static_cast<size_t>(length));
    const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
    if (zero != nullptr) length = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - text);
    r->shown_caption = it.param2;
    if (static_cast<uint16_t>(r->font_index) > 29)
      return bs_replica_fail(r, "the current font index", r->font_index, 0);
    const uint16_t font = r->fonts[r->font_index];
    int32_t w = 0, h = 0;
    if (r->drawing.measure(r->drawing.context, font, text, length, &w, &h) != 0)
      return bs_replica_fail(r, "the text cannot be measured", font, length);
    const auto tw = static_cast<int16_t>(w), th = static_cast<int16_t>(h);
    int16_t x = 0;
    switch (flags & 0x0F) {
      case 1: x = static_cast<int16_t>(rect.left + static_cast<int16_t>(rect.right - tw - rect.left) / 2); break;
      case 2: x = rect.left; break;
      case 3: x = static_cast<int16_t>(rect.right - tw); break;
      default: return 0;
    }
    const auto y = static_cast<int16_t>(rect.top + static_cast<int16_t>(rect.bottom - th - rect.top) / 2);
    if ((flags & 0x30) != 0) {
      const auto shadow = static_cast<uint8_t>((flags & 0x20) != 0 ? 0 : (it.param4 + 11) & 0xFF);
      if (r->text_size > 24) {
        if (bs_draw_text(r, font, x + 1, y + 2, text, length, shadow) != 0) return -1;
        if (bs_draw_text(r, font, x + 2, y + 2, text, length, shadow) != 0) return -1;
      }
      if (bs_draw_text(r, font, x + 1, y + 1, text, length, shadow) != 0) return -1;
    }
    return bs_draw_text(r, font, x, y, text, length, static_cast<uint8_t>((it.param4 + 10) & 0xFF));
  }
  if (f == it.end_frame) {
    if (r->shown_caption == it.param2) r->shown_caption = 0;
    return bs_blit(r, r->current_port, rect.left + r->source_x, rect.top + r->source_y, rect.left, rect.top,
                   rect.right, rect.bottom);
  }
  return 0;
}

int32_t bs_swap_and_show(BirthReplica* r, const BirthScriptItem& it) {
  r->current_port = 1 - r->current_port;
  BirthPort& p = r->ports[r->current_port];
  if (p.picture == nullptr) return bs_replica_fail(r, "SwapAndShow of a port without a picture", it.param1, 0);
  r->shown_picture = p.picture->id;
  if (it.param2 != 0) {
    auto n = it.param2;
    if (it.param1 + n > kBsGamePaletteEntries) n = static_cast<int16_t>(kBsGamePaletteEntries - it.param1);
    if (n < 0 || it.param1 < 0 || (it.param1 + n) * 4 > 1024 || (it.param1 + n) * 4 > r->movie_palette_size)
      return bs_replica_fail(r, "CopyPaletteEntries outside its blocks", it.param1, it.param1);
    std::memcpy(r->movie_palette + 4 * it.param1, p.palette + 4 * it.param1, static_cast<size_t>(n) * 4);
  }
  if (it.param3 == 1 && bs_set_game_palette(r, p.palette, 1024, it.param1, it.param2, it.param1) != 0) return -1;
  r->source_x = it.param3;
  r->source_y = it.param4;
  const BsRect rect = bs_item_rect(r, it);
  return bs_blit(r, r->current_port, p.x + it.param3, p.y + it.param4, rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace

int32_t bs_set_game_palette(BirthReplica* r, const uint8_t* source, int32_t size, int32_t c, int32_t n, int32_t g) {
  if (static_cast<int16_t>(g + n) > kBsGamePaletteEntries) n = static_cast<int16_t>(kBsGamePaletteEntries - g);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t game = g + k, entry = c + k;
    if (game < 0 || game >= kBsGamePaletteEntries || entry < 0 || (entry + 1) * 4 > size)
      return bs_replica_fail(r, "SetGodPaletteEntries outside its blocks", game, entry);
    std::memcpy(r->game_palette + 4 * game, source + 4 * entry, 3);
    r->game_palette[4 * game + 3] = 1;
  }
  bool screen = false;
  for (int32_t i = 0; i < r->realised_count && i < kBsGamePaletteEntries; ++i) {
    if ((r->realised[4 * i + 3] & 1) == 0) continue;
    std::memcpy(r->realised + 4 * i, r->game_palette + 4 * i, 3);
    if (r->mapped) {
      std::memcpy(r->screen_palette + 3 * r->index_map[i], r->game_palette + 4 * i, 3);
      screen = true;
    }
  }
  ++r->palette_sets;
  if (screen) ++r->screen_palette_changes;
  return 0;
}

int32_t bs_apply_fade_level(BirthReplica* r, int32_t item, int32_t level) {
  const BirthFadeSlot& s = r->fades[item];
  std::memcpy(r->scratch, s.snapshot, static_cast<size_t>(r->movie_palette_size));
  const int32_t count = s.count < 0 ? 0 : s.count;
  if (s.first < 0 || (s.first + count) * 4 > r->movie_palette_size)
    return bs_replica_fail(r, "ApplyPaletteFadeLevel outside the palette", s.first, s.count);
  for (int32_t e = s.first; e < s.first + count; ++e)
    for (int32_t c = 0; c < 3; ++c)
      r->scratch[4 * e + c] = static_cast<uint8_t>(static_cast<int16_t>(level * s.snapshot[4 * e + c]) / s.steps);
  r->last_fade_item = item;
  r->last_fade_level = level;
  return bs_set_game_palette(r, r->scratch, r->movie_palette_size, s.first, s.count, s.first);
}

int32_t bs_blit(BirthReplica* r, int32_t port, int32_t sx, int32_t sy, int32_t left, int32_t top, int32_t right,
                int32_t bottom) {
  const auto w = static_cast<int16_t>(right - left), h = static_cast<int16_t>(bottom - top);
  if (w <= 0 || h <= 0) return 0;
  const BirthPicture* pic = r->ports[port].picture;
  if (pic == nullptr) return bs_replica_fail(r, "a blit from a port without a picture", sx, sy);
  for (int32_t i = 0; i < h; ++i) {
    const int32_t y = sy + i, dy = top + i;
    if (y < 0 || y >= pic->height || dy < 0 || dy >= r->height) continue;
    for (int32_t k = 0; k < w; ++k) {
      const int32_t x = sx + k, dx = left + k;
      if (x < 0 || x >= pic->width || dx < 0 || dx >= r->width) continue;
      r->pixels[dy * r->width + dx] = pic->pixels[y * pic->width + x];
    }
  }
  ++r->draws;
  return 0;
}

int32_t bs_draw_text(BirthReplica* r, uint16_t font, int32_t x, int32_t y, const uint8_t* text, int32_t length,
                     uint8_t c) {
  const uint8_t* rgb = nullptr;
  if (c < 10) rgb = r->system_colours + 4 * c;
  else if (c == 10) return bs_replica_fail(r, "GetColorIndexRGB of colour 10 (uninitialised, findings V1)", 10, 0);
  else if (c < 246) rgb = r->game_palette + 4 * (c - 10);
  else rgb = r->system_colours + 4 * (c - 236);
  const uint32_t colour = uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
  int32_t index = -1;
  if (r->drawing.match(r->drawing.context, colour, &index) != 0 || index < 0 || index > 255)
    return bs_replica_fail(r, "the text colour cannot be mapped", c, index);
  if (r->drawing.draw(r->drawing.context, r->pixels, r->width, r->height, x, y, font, text, length,
                      static_cast<uint8_t>(index)) != 0)
    return bs_replica_fail(r, "the text cannot be drawn", x, y);
  ++r->draws;
  return 0;
}

int32_t bs_replica_item(BirthReplica* r, int32_t index, int32_t f) {
  const BirthScriptItem& it = r->items[index];
  switch (it.kind) {
    case kBsLoadClut: return bs_load_clut(r, it);
    case kBsFadeIn:
    case kBsFadeOut: return bs_fade(r, index, it, f);
    case kBsSetFont:
      if (it.param1 != 3 && it.param1 != 8)
        return bs_replica_fail(r, "SetFont of a font id other than 3 or 8", it.param1, 0);
      r->font_index = 17;
      r->text_size = 18;
      return 0;
    case kBsLoadPicture: {
      const BirthPicture* pic = bs_assets_picture(it.param1);
      if (pic == nullptr || pic->base != (it.param3 & 0xFF))
        return bs_replica_fail(r, "LoadPicture of a picture the store does not hold", it.param1, it.param3 & 0xFF);
      BirthPort& p = r->ports[1 - r->current_port];
      p.picture = pic;
      p.x = p.y = 0;
      p.width = static_cast<int16_t>(pic->width);
      p.height = static_cast<int16_t>(pic->height);
      bs_picture_palette(pic, 1, p.palette);
      return 0;
    }
    case kBsText: return bs_text(r, it, f);
    case kBsSwapAndShow: return bs_swap_and_show(r, it);
    default: return bs_replica_fail(r, "an item type the replica does not hold", it.kind, 0);
  }
}
