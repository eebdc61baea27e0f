// The pointer image of every instance: the choice of the picture, its cached conversion and the
// generation the host compares.
#include "dos/draw/dos_pointer.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_style_sheets.h"
#include "host/host_api.h"

namespace {

enum Choice { kNoPointer, kPicture, kNoImage };

Choice choose(const DosPointerState* s, int32_t* number) {
  if (s->hidden || s->cursor == 131 || s->cursor == 132) return kNoPointer;
  if (s->cursor >= 136 && s->cursor <= 143) return kNoImage;
  *number = s->cursor == 133 ? 2 : 7;
  return kPicture;
}

// A double-size piece becomes a pointer of all its bytes.
int32_t piece_span(const DosPiece* p, int32_t length) { return p->scale == 2 ? 2 * length : length; }

template <typename T>
void grow(T** buffer, uint32_t* capacity, uint32_t wanted) {
  if (*capacity >= wanted) return;
  host_free(*buffer);
  *buffer = static_cast<T*>(host_calloc(sizeof(T) * wanted));
  *capacity = wanted;
}

}  // namespace

uint32_t dos_pointer_pixel(const uint8_t rgb8[768], uint8_t colour) {
  if (colour == 0) return 0;
  const uint8_t* c = rgb8 + 3 * colour;
  return 0xFF000000u | static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
}

void dos_pointer_reset(DosEngine* e) {
  DosPointerState* s = &e->pointer;
  host_free(s->pixels);
  host_free(s->copy);
  std::memset(s, 0, sizeof *s);
}

void dos_set_pointer_shape(DosEngine* e, uint16_t cursor) {
  e->pointer.cursor = cursor;
}

void dos_set_pointer_hidden(DosEngine* e, int32_t flag) {
  e->pointer.hidden = flag ? 1 : 0;
}

const DosPointerImage* dos_pointer_image(DosEngine* e) { return e->pointer.valid ? &e->pointer.image : nullptr; }

void dos_pointer_update(DosEngine* e) {
  DosPointerState* s = &e->pointer;
  const int32_t mode = dos_present_mode(e);
  int32_t number = 0;
  const Choice choice = choose(s, &number);
  if (choice == kNoImage) {
    if (s->valid || mode != s->last_mode) {
      ++s->generation;
      s->valid = 0;
    }
    s->last_mode = mode;
    return;
  }
  const DosPiece* piece = choice == kPicture ? dos_style_picture(e, 10, number) : nullptr;
  if (piece && (!piece->pixels || piece->width == 0 || piece->height == 0)) piece = nullptr;
  const uint8_t none = piece ? 0 : 1;
  const uint16_t width = piece ? static_cast<uint16_t>(piece_span(piece, piece->width)) : 0;
  const uint16_t height = piece ? static_cast<uint16_t>(piece_span(piece, piece->height)) : 0;
  bool content_changed = false;
  if (piece) {
    const DosScreen* screen = mode == 2 ? dos_back_screen(e) : dos_front_screen(e);
    const uint32_t count = static_cast<uint32_t>(width) * height;
    const bool keys_match = screen == s->screen && screen->palette.changes == s->palette_changes &&
                            dos_palettes_generation(e) == s->palettes_generation &&
                            dos_style_sheets_generation(e) == s->sheets_generation;
    bool rebuild = !s->valid || !s->cache_valid || piece != s->piece || width != s->width || height != s->height ||
                   s->copy_capacity < count;
    if (!rebuild && (!keys_match || dos_host_flag())) {
      const bool differs = std::memcmp(screen->palette.rgb, s->palette, sizeof s->palette) != 0 ||
                           std::memcmp(piece->pixels, s->copy, count) != 0;
      if (keys_match) dos_note_frames(differs ? 1 : 0);
      rebuild = differs;
    }
    if (rebuild) {
      uint8_t rgb8[768];
      dos_palette_to_rgb8(&screen->palette, rgb8);
      grow(&s->pixels, &s->capacity, count);
      content_changed = !s->valid;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pixel = dos_pointer_pixel(rgb8, piece->pixels[i]);
        if (s->pixels[i] != pixel) content_changed = true;
        s->pixels[i] = pixel;
      }
      grow(&s->copy, &s->copy_capacity, count);
      std::memcpy(s->copy, piece->pixels, count);
      std::memcpy(s->palette, screen->palette.rgb, sizeof s->palette);
      s->piece = piece;
      s->width = width;
      s->height = height;
      s->cache_valid = 1;
    }
    if (!keys_match) {
      s->screen = screen;
      s->palette_changes = screen->palette.changes;
      s->palettes_generation = dos_palettes_generation(e);
      s->sheets_generation = dos_style_sheets_generation(e);
    }
  }
  if (none != s->last_none || mode != s->last_mode || width != s->last_width || height != s->last_height ||
      !s->valid || content_changed)
    ++s->generation;
  s->image = DosPointerImage{none, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0,
                             none ? nullptr : s->pixels, s->generation};
  s->last_none = none;
  s->last_mode = mode;
  s->last_width = width;
  s->last_height = height;
  s->valid = 1;
}
