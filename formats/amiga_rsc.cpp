// What the Amiga readers share: the result texts, the picture allocation and the routines that
// free and zero each output record.
#include <cstring>

#include "formats/amiga_rsc.h"
#include "host/host_api.h"

// Maps result codes to fixed texts and manages the memory behind the output records.
// amiga_rsc_picture_alloc gives a picture its two buffers, and the free routines release what a
// record owns and then clear it, so no stale pointer remains in it.
const char* amiga_rsc_error_text(int32_t code) {
  switch (code) {
    case kAmigaOk: return "Decoded";
    case kAmigaTruncated: return "Truncated Amiga resource";
    case kAmigaMalformed: return "Malformed Amiga resource";
    case kAmigaRange: return "Amiga resource size or index out of range";
    case kAmigaCrc: return "Amiga resource CRC mismatch";
    case kAmigaUnsupported: return "Unsupported Amiga resource format";
    default: return "Unknown Amiga resource error";
  }
}

void amiga_rsc_free_buffer(AmigaBuffer* buffer) {
  if (buffer == nullptr) return;
  host_free(buffer->data);
  *buffer = AmigaBuffer{};
}

int32_t amiga_rsc_picture_alloc(M68Picture* picture, uint32_t width, uint32_t height) {
  // On a refused size nothing is allocated or changed, so the caller has nothing to undo.
  if (width < 1 || width > 640 || height < 1 || height > 400) return 0;
  picture->width = static_cast<uint16_t>(width);
  picture->height = static_cast<uint16_t>(height);
  picture->pixels = static_cast<uint8_t*>(host_calloc(uint64_t{width} * height));
  picture->mask = static_cast<uint8_t*>(host_calloc(uint64_t{width} * height));
  // FFh marks a pixel as opaque; decoders clear the transparent ones to 0.
  std::memset(picture->mask, 0xFF, uint64_t{width} * height);
  return 1;
}

void amiga_rsc_free_picture(M68Picture* picture) {
  if (picture == nullptr) return;
  host_free(picture->pixels);
  host_free(picture->mask);
  // Also wipes size, palette and mode.
  std::memset(picture, 0, sizeof *picture);
}

void amiga_rsc_free_font(M68Font* font) {
  if (font == nullptr) return;
  host_free(font->file);
  *font = M68Font{};
}
