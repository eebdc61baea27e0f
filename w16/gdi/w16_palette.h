// Colour matching and logical palettes on the 8-bit screen. Plain RGB colours reach only the 20
// static colours (entries 0-9 and 246-255); PALETTEINDEX and PALETTERGB colours go through the
// DC's palette, and a realized palette owns entries 10-245 of the screen palette until another
// is realized. AnimatePalette and RealizePalette are in the Win16 list (w16_adapters.h).
#pragma once
#include <cstdint>

struct W16GdiObject;

// Palette entry flags.
inline constexpr uint8_t kW16PcReserved = 1;
inline constexpr uint8_t kW16PcExplicit = 2;
inline constexpr uint8_t kW16PcNoCollapse = 4;

inline constexpr int32_t kW16FirstFreeEntry = 10;
inline constexpr int32_t kW16LastFreeEntry = 245;

// red | green << 8 | blue << 16.
constexpr uint32_t w16_rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}
constexpr uint32_t w16_palette_index_colour(uint32_t entry) { return 0x01000000u | (entry & 0xFFFFu); }
constexpr uint32_t w16_palette_rgb_colour(uint32_t rgb) { return 0x02000000u | (rgb & 0xFFFFFFu); }

// The screen index for drawing with a COLORREF on a DC (0 for none).
uint8_t w16_color_to_index(uint16_t dc, uint32_t colour);
// The same for a DC whose palette is this object (null: PALETTEINDEX and PALETTERGB give 0).
uint8_t w16_color_to_index_in(const W16GdiObject* palette, uint32_t colour);
// The nearest of the 20 static colours by squared distance; earlier candidates win ties.
uint8_t w16_nearest_static_color(uint32_t rgb);
// 0/1 on a monochrome target: 1 when 30 red + 59 green + 11 blue > 12799.
uint8_t w16_mono_of_index(uint8_t index);
uint8_t w16_mono_of_color(uint16_t dc, uint32_t colour);
// red | green << 8 | blue << 16 of a screen palette entry.
uint32_t w16_index_rgb(uint8_t index);
// The DC's palette object, or DEFAULT_PALETTE without a DC or a palette.
W16GdiObject* w16_dc_palette(uint16_t dc);
// The screen index of an entry (entries beyond the count read entry 0); an unmapped palette
// gives the nearest static colour of the entry's RGB.
uint8_t w16_palette_entry_index(const W16GdiObject* palette, uint32_t entry);

// The palette last realized, 0 for none.
uint16_t w16_realized_palette();
// Forgets the palette as the realized one (DeleteObject); other handles change nothing.
void w16_forget_realized_palette(uint16_t palette);
// No palette realized (screen start-up).
void w16_reset_realized_palette();
