// The square picture: sprite indices are the library's (the game's nine handle tables in order),
// the overlay order is the game's. Tags go to the thread's compose state when it has an output, so
// the compositor's bands and the recorder share one painter.
#include "zoom/world/zoom_square.h"

#include <cstring>

#include "modern/compose/compose_thread.h"
#include "zoom/world/zoom_key.h"

namespace {

void square_put(uint8_t* out, uint32_t* tags, int32_t at, uint8_t colour, const MapSprite& sprite, int32_t source) {
  out[at] = colour;
  if (tags != nullptr) tags[at] = zoom_sprite_tag(sprite, source);
}

void square_blit(int32_t index, uint8_t* out, int32_t x = 0, int32_t y = 0) {
  zoom_sprite_blit32(zoom_sprite(index), out, x, y, zoom_colours().transparent);
}

// A snapshot that answers "not known" for every square of the visibility layer's known-square
// rows and reads the rest from its base: the square's picture as if no neighbour were known. Built
// on the caller's stack, so that the compositor's bands may each paint with one of their own.
struct SquareHidden {
  WorldSnapshot snapshot;  // first, so that the snapshot's address is the record's
  const WorldSnapshot* base;
};

}  // namespace

void zoom_sprite_copy32(const MapSprite& sprite, uint8_t* out) {
  if (sprite.pixels == nullptr) return;
  const int32_t rows = sprite.height < 32 ? sprite.height : 32;
  const int32_t columns = sprite.width < 32 ? sprite.width : 32;
  uint32_t* const tags = compose_thread().square_tags;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t source = r * sprite.width + c;
      square_put(out, tags, r * 32 + c, sprite.pixels[source], sprite, source);
    }
}

void zoom_sprite_blit32(const MapSprite& sprite, uint8_t* out, int32_t x, int32_t y, uint8_t transparent) {
  if (sprite.pixels == nullptr || sprite.width <= 0 || sprite.height <= 0) return;
  const uint8_t key = transparent == 0 ? sprite.pixels[0] : transparent;
  uint32_t* const tags = compose_thread().square_tags;
  // The clipped ranges first, so the inner loop is a compare and a store.
  const int32_t r0 = y < 0 ? -y : 0, r1 = 32 - y < sprite.height ? 32 - y : sprite.height;
  const int32_t c0 = x < 0 ? -x : 0, c1 = 32 - x < sprite.width ? 32 - x : sprite.width;
  for (int32_t r = r0; r < r1; ++r) {
    const uint8_t* row = sprite.pixels + r * sprite.width;
    uint8_t* dest = out + (y + r) * 32 + x;
    for (int32_t c = c0; c < c1; ++c) {
      if (row[c] == key) continue;
      if (tags == nullptr) dest[c] = row[c];
      else square_put(out, tags, (y + r) * 32 + x + c, row[c], sprite, r * sprite.width + c);
    }
  }
}

void zoom_square_picture(uint32_t key, int32_t t, uint8_t* out) {
  std::memset(out, 0, 1024);
  uint32_t coast = 0;
  const bool compact = zoom_key_is_compact(key);
  if (compact) {
    coast = zoom_key_coast_code(key & 0xFF);
    key = zoom_key_expand(key);
  }
  if ((key & 1u << 30) != 0) {
    const uint32_t shape = key >> 27 & 7;
    if (shape != 0) {
      zoom_sprite_copy32(zoom_sprite(320 + static_cast<int32_t>(shape)), out);
    } else {
      if (!compact) coast = key >> 4 & 0x1FF;
      square_blit(331 + 4 * static_cast<int32_t>(coast & 7), out, 0, 0);
      square_blit(332 + 4 * static_cast<int32_t>(coast >> 2 & 7), out, 16, 0);
      square_blit(333 + 4 * static_cast<int32_t>(coast >> 4 & 7), out, 16, 16);
      square_blit(334 + 4 * static_cast<int32_t>(coast >> 6 & 7), out, 0, 16);
    }
    for (int32_t j = 0; j < 4; ++j)
      if ((key & 1u << (26 - j)) != 0) square_blit(363 + j, out);
  } else if ((key & 1u << 28) != 0) {
    zoom_sprite_copy32(zoom_sprite(328), out);
    if ((key & 1u << 29) != 0) square_blit(4, out);
    square_blit(367 + static_cast<int32_t>(key >> 23 & 0x1F), out);
  } else {
    if (t >= 0 && t <= 11) zoom_sprite_copy32(zoom_sprite(399 + 16 * t + static_cast<int32_t>(key >> 24 & 15)), out);
    if ((key & 1u << 29) != 0) square_blit(4, out);
    if ((key & 1u << 23) != 0) zoom_sprite_blit32(zoom_sprite(591), out, 8, 8, 0);
  }
  if ((key & 1u << 22) != 0) square_blit(6, out);
  if ((key & 1u << 21) != 0) {
    bool drawn = false;
    for (int32_t n = 1; n <= 8; ++n) {
      const uint32_t pair = key >> (4 + 2 * (8 - n)) & 3;
      if ((pair & 2) == 0) continue;
      square_blit((pair & 1) != 0 ? 607 + n : 591 + n, out);
      drawn = true;
    }
    if (!drawn) {
      const uint8_t colour = (key & 1u << 20) != 0 ? 0 : 6;
      uint32_t* tags = compose_thread().square_tags;
      for (int32_t r = 14; r < 18; ++r)
        for (int32_t c = 14; c < 18; ++c) {
          out[r * 32 + c] = colour;
          if (tags != nullptr) tags[r * 32 + c] = 0;
        }
    }
  }
  if ((key & 8) != 0) square_blit(5, out);
  if ((key & 4) != 0 && t >= 0 && 16 + t < 320 && zoom_sprite(16 + t).pixels != nullptr) square_blit(16 + t, out);
  if ((key & 2) != 0) square_blit(31, out);
  if ((key & 1) != 0) square_blit(30, out);
}

void zoom_square_picture_tagged(uint32_t key, int32_t terrain, uint8_t* out, uint32_t* tags) {
  std::memset(tags, 0, 1024 * sizeof(uint32_t));
  ComposeThreadState& state = compose_thread();
  uint32_t* const previous = state.square_tags;
  state.square_tags = tags;
  zoom_square_picture(key, terrain, out);
  state.square_tags = previous;
}

namespace {

uint8_t square_hide_known(const WorldSnapshot* s, int32_t x, int32_t y) {
  if (x >= 80 && x <= 159 && y >= 100 && y <= 199) return 0;
  const WorldSnapshot* base = reinterpret_cast<const SquareHidden*>(s)->base;
  return base->map_byte(base, x, y);
}

}  // namespace

void zoom_square_picture_terrain_tags(const WorldSnapshot* s, int32_t x, int32_t y, uint32_t key, int32_t terrain,
                                      uint8_t* out, uint32_t* tags) {
  zoom_square_picture_tagged(key, terrain, out, tags);
  SquareHidden hidden{*s, s};
  hidden.snapshot.map_byte = square_hide_known;
  uint8_t bare[1024];
  uint32_t* const previous = compose_thread().square_tags;
  compose_thread().square_tags = nullptr;
  zoom_square_picture(zoom_world_terrain_key(&hidden.snapshot, x, y), terrain, bare);
  compose_thread().square_tags = previous;
  for (int32_t i = 0; i < 1024; ++i)
    if (bare[i] == out[i] || tags[i] >> 29 != 1) tags[i] = zoom_terrain_tag(i);
}
