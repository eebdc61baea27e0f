// The EGA colour model: register values to 6-bit colours (colour 6 is brown, as the card's
// 200-line mode shows it), the extra colours of the PC-98 style, the dither map of E0 chunks and
// the start-up check of the DOS files the EGA instance draws from.
#include "dos/draw/dos_ega.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_descriptor.h"
#include "formats/dos/dosfmt_files.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

constexpr int32_t kDosNoteTable = 3;

// Appends text to the message, the whole kept within size - 1 characters and ended by a zero.
void put_text(char* message, uint32_t size, uint32_t* used, const char* text) {
  if (size == 0) return;
  for (; *text != 0 && *used + 1 < size; ++text) message[(*used)++] = *text;
  message[*used] = 0;
}

int32_t refuse(char* message, uint32_t size, const char* a, const char* b = "", const char* c = "") {
  uint32_t used = 0;
  put_text(message, size, &used, a);
  put_text(message, size, &used, b);
  put_text(message, size, &used, c);
  return -1;
}

const uint8_t* palette_map(uint32_t* size) {
  const DosProgramImage* image = dos_data_status() == kDosUsable ? dos_data_set() : nullptr;
  if (!image) return nullptr;
  const uint8_t* table = nullptr;
  const char* why = nullptr;
  if (!dos_descriptor_check(&kDosEgaPaletteMap, image, &table, size, &why)) return nullptr;
  return *size == kDosEgaAttributes ? table : nullptr;
}

}  // namespace

const DosTableDescriptor kDosEgaPaletteMap = {
    1, 0, 1, 0, 0x2B01, 0x19FE, kDosEgaAttributes, 1, 0, 0, 0, 0, "EGA_PALETTE_MAP", "O2:020E"};

uint8_t dos_ega_register(uint8_t colour_number) { return static_cast<uint8_t>(((colour_number & 15) + 8) & 0x17); }

void dos_clear_ega_map(uint8_t map[kDosEgaMapBytes]) { std::memset(map, 0, kDosEgaMapBytes); }

void dos_ega_default_attributes(uint8_t attributes[kDosEgaAttributes]) {
  for (int32_t i = 0; i < 16; ++i) attributes[i] = dos_ega_register(static_cast<uint8_t>(i));
  attributes[16] = dos_ega_register(0);
}

int32_t dos_read_ega_table(uint8_t attributes[kDosEgaAttributes]) {
  dos_ega_default_attributes(attributes);
  uint32_t size = 0;
  const uint8_t* table = palette_map(&size);
  if (!table) return -1;
  for (int32_t i = 0; i < kDosEgaAttributes; ++i) attributes[i] = dos_ega_register(table[i]);
  return 0;
}

void dos_ega_palette(DosEngine* engine, DosPalette* palette, const uint8_t registers[16]) {
  std::memset(palette->rgb, 0, sizeof palette->rgb);
  for (int32_t i = 0; i < 16; ++i) {
    const uint8_t a = registers[i];
    const uint8_t base = (a & 0x10) ? 21 : 0;
    uint8_t* rgb = palette->rgb + 3 * i;
    rgb[0] = static_cast<uint8_t>(base + ((a & 4) ? 42 : 0));
    rgb[1] = static_cast<uint8_t>(base + ((a & 2) ? 42 : 0));
    rgb[2] = static_cast<uint8_t>(base + ((a & 1) ? 42 : 0));
    if ((a & 0x17) == 6) rgb[1] = 21;
  }
  const DosDrawState& d = engine->draw;
  if (d.extra_set) {
    for (int32_t i = 0; i < 48; ++i)
      palette->rgb[48 + i] = static_cast<uint8_t>(((d.extra_colours[i] & 15) * 63 + 7) / 15);
  }
  ++palette->changes;
}

void dos_screen_set_sixteen(DosEngine* engine, DosScreen* screen, int32_t on) {
  screen->vga = on ? 0 : 1;
  if (dos_screen_ega(screen))
    dos_ega_palette(engine, &screen->palette, screen->ega_attributes);
  else
    screen->shown_page = 0;
}

void dos_set_sixteen_colours(DosEngine* engine, int32_t flag) {
  dos_screen_set_sixteen(engine, dos_front_screen(engine), flag);
  dos_screen_set_sixteen(engine, dos_back_screen(engine), flag);
}

void dos_screen_apply_ega_palette(DosEngine* engine, DosScreen* screen) {
  if (!dos_screen_ega(screen)) return;
  if (dos_read_ega_table(screen->ega_attributes) != 0) dos_data_count(kDosNoteTable);
  dos_ega_palette(engine, &screen->palette, screen->ega_attributes);
}

void dos_set_extra_colours(DosEngine* engine, const Pc98Picture* picture) {
  DosDrawState& d = engine->draw;
  if (picture) {
    std::memcpy(d.extra_colours, picture->palette, sizeof d.extra_colours);
    d.extra_set = 1;
  } else {
    d.extra_set = 0;
  }
  DosScreen* back = dos_back_screen(engine);
  if (dos_screen_ega(back)) dos_ega_palette(engine, &back->palette, back->ega_attributes);
}

int32_t dos_extra_colours_set(const DosEngine* engine) { return engine->draw.extra_set; }

void dos_screen_set_ega_map(DosScreen* screen, const DosPicture* picture) {
  if (screen->vga) return;
  screen->ega_map[0] = 0;
  if (!picture || !picture->ega_map_seen || picture->ega_map_bad) return;
  screen->ega_map[0] = 1;
  for (int32_t i = picture->ega_first; i <= picture->ega_last; ++i) {
    const uint8_t b = picture->ega_map[i - picture->ega_first];
    screen->ega_map[1 + 2 * i] = static_cast<uint8_t>(b >> 4);
    screen->ega_map[2 + 2 * i] = static_cast<uint8_t>(b & 15);
  }
}

int32_t dos_sixteen_colours(DosEngine* engine) { return dos_colour_form(engine)->sixteen; }

int32_t dos_ega_setup(char* message, uint32_t message_size) {
  if (message_size != 0) message[0] = 0;
  if (dos_data_status() != kDosUsable)
    return refuse(message, message_size, "DOS EGA needs the DOS game's files: ", dos_data_error_text());
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const DosFileEntry entry = dos_file_entry(n);
    if (entry.membership != kDosRequired || (entry.kind != kDosKindPicture && entry.kind != kDosKindPalette)) continue;
    const DosPicture* picture = dos_data_picture(n);
    if (!picture || picture->ega_map_bad)
      return refuse(message, message_size, "DOS EGA: ", entry.name, "'s EGA colour table (its E0 chunk) is malformed.");
  }
  uint32_t size = 0;
  if (palette_map(&size)) return 0;
  return refuse(message, message_size, "DOS EGA: the DOS program does not give its palette map (DGROUP:19FE).");
}
