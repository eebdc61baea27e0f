// The city view's window onto the game's data: the layout grid on ShowCityView's stack with the
// city's record and the globals the picture needs, the texts the game draws, the wonder
// rectangles of the DOS tables, the road mask of a grid cell, and the two small drawers of a
// whole background picture and of one 49 x 49 improvement piece.
#include <algorithm>
#include <cstring>

#include "dos/city/dos_cityview.h"
#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "present/pres_translit.h"

namespace {

constexpr int32_t kCvlWonderRects = 73;
constexpr int32_t kCvlCitypix2 = 37, kCvlCitypix3 = 38;
constexpr uint32_t kCvlCities = gg::g_cities.base();
constexpr uint32_t kCvlWonderCities = gg::g_wonderCities.base();
constexpr uint32_t kCvlAdvances = gg::g_qorKnownAdvances.base();
constexpr uint32_t kCvlHuman = gg::g_humanPlayer.base();
constexpr uint32_t kCvlHappy = gg::g_cityHappyCount.base();
constexpr uint32_t kCvlUnhappy = gg::g_cityUnhappyCount.base();
constexpr uint32_t kCvlSpecialists = gg::g_citySpecialistCount.base();

// Offsets stay within the address's segment.
uint32_t cvl_at(uint32_t base, uint32_t offset) { return (base & 0xFFFF0000u) | ((base + offset) & 0xFFFFu); }

// A reader that is not set or that delivers fewer bytes than asked counts as a failure, so no
// caller works on a partly filled buffer.
bool cvl_block(DosEngine* e, uint32_t address, void* buffer, uint32_t count) {
  const auto read = e->cityview.readers.read;
  return read != nullptr && read(address, buffer, count) == count;
}

}  // namespace

// Low byte first. The flag is cleared on failure but not set on success, so a caller sets it to 1,
// chains several reads and tests it once; a failed word reads as 0.
uint16_t dos_cityview_word(DosEngine* e, uint32_t address, int32_t* ok) {
  uint8_t b[2]{};
  if (!cvl_block(e, address, b, 2)) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// Each nation's five words take 10 bytes, so word 2 of nation 3 lies at offset 34. A nation
// outside 1-7 is not an error: its words stay 0 and the result is still 1.
int32_t dos_cityview_read_advances(DosEngine* e, int32_t nation, uint16_t words[5]) {
  std::fill(words, words + 5, uint16_t{0});
  if (nation < 1 || nation > 7) return 1;
  int32_t ok = 1;
  for (uint32_t k = 0; k < 5; ++k)
    words[k] = dos_cityview_word(e, cvl_at(kCvlAdvances, 10u * static_cast<uint32_t>(nation) + 2u * k), &ok);
  return ok;
}

// Needs the frame that dos_cityview_start stored. The three early exits return before the record's
// fields are set, while a failure further down still fills the whole layout, with 0 for the unread
// words, and returns 0.
int32_t dos_cityview_read_layout(DosEngine* e, DosCityViewLayout* layout, int32_t city) {
  const uint32_t frame = e->cityview.state.view_frame;
  // The unsigned comparison also rejects a negative city, which becomes a huge number.
  if (static_cast<uint32_t>(city) >= 128u || frame == 0) return 0;
  // Adding 0x10000 - 272 steps back 272 bytes, because cvl_at keeps the low 16 bits: a frame at
  // offset 0x0200 gives a grid at 0x00F0.
  if (!cvl_block(e, cvl_at(frame, 0x10000u - 272u), layout->grid, kDosViewGrid)) return 0;
  uint8_t record[28]{};
  if (!cvl_block(e, cvl_at(kCvlCities, 28u * static_cast<uint32_t>(city)), record, sizeof record)) return 0;
  // The top byte is widened to unsigned before the shift, so that a set bit 7 does not go through
  // the sign bit of an int.
  layout->improvements = record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
  layout->owner = static_cast<int8_t>(record[11]);
  layout->size = static_cast<int8_t>(record[7]);
  layout->specialist_codes = static_cast<uint16_t>(record[20] | record[21] << 8);
  int32_t ok = 1;
  for (uint32_t w = 0; w < kDosViewWonders; ++w)
    layout->wonder_cities[w] = static_cast<int16_t>(dos_cityview_word(e, cvl_at(kCvlWonderCities, 2u * w), &ok));
  uint16_t words[5];
  if (!dos_cityview_read_advances(e, layout->owner, words)) ok = 0;
  // The five words act as one row of bits, 16 to a word: this is bit 37 (2 * 16 + 5), and the road
  // style below is bit 58.
  layout->building_style = words[2] >> 5 & 1;
  layout->road_style = words[3] >> 10 & 1;
  // The words buffer is reused for the human player from here on, so both of the owner's styles
  // must be taken before it.
  const int16_t human = static_cast<int16_t>(dos_cityview_word(e, kCvlHuman, &ok));
  if (!dos_cityview_read_advances(e, human, words)) ok = 0;
  layout->citizen_style = words[2] >> 3 & 1;
  layout->happy = static_cast<int16_t>(dos_cityview_word(e, kCvlHappy, &ok));
  layout->unhappy = static_cast<int16_t>(dos_cityview_word(e, kCvlUnhappy, &ok));
  layout->specialists = static_cast<int16_t>(dos_cityview_word(e, kCvlSpecialists, &ok));
  return ok;
}

// With a positive size the buffer always ends up terminated: it is empty for a null address, and a
// read that fails midway keeps the characters found so far.
void dos_cityview_read_text(DosEngine* e, uint32_t address, char* buffer, int32_t size) {
  if (size <= 0) return;
  buffer[0] = 0;
  if (address == 0) return;
  char raw[kDosViewText]{};
  int32_t n = 0;
  // One byte is fetched at a time, so nothing past the terminator is read. Stopping one short of
  // the array keeps the last zero of raw in place.
  while (n < kDosViewText - 1) {
    uint8_t c = 0;
    if (!cvl_block(e, cvl_at(address, static_cast<uint32_t>(n)), &c, 1) || c == 0) break;
    raw[n++] = static_cast<char>(c);
  }
  // The conversion would turn the message's line breaks into "?": the pieces between them are
  // converted and the breaks kept, so that the message box still finds its lines.
  int32_t written = 0;
  // For "AB\nCD" the first pass converts two characters and copies the break, and the second
  // starts at index 3 and converts the rest. Letting from equal n covers an empty text and one
  // that ends in a break.
  for (int32_t from = 0; from <= n && written < size - 1;) {
    int32_t to = from;
    while (to < n && raw[to] != '\r' && raw[to] != '\n') ++to;
    written += pres_text_to_ascii(raw + from, to - from, buffer + written, size - written);
    if (to >= n || written >= size - 1) break;
    buffer[written++] = raw[to];
    from = to + 1;
  }
  buffer[std::clamp(written, 0, size - 1)] = 0;
}

// Rectangle w comes from words 4w to 4w + 3. Entry 0 is left all zero, as the wonders are numbered
// from 1.
void dos_cityview_wonder_rects(DosEngine* e, DosCityViewRect rects[kDosViewWonders]) {
  int16_t words[88];
  for (uint32_t i = 0; i < 88; ++i)
    words[i] = static_cast<int16_t>(e->cityview.readers.table_word(kCvlWonderRects, i));
  std::memset(rects, 0, sizeof(DosCityViewRect) * kDosViewWonders);
  // The table may hold widths and heights or inclusive right and bottom edges. The third word of
  // wonder 1 decides for all of them: above 300 it is taken as an edge. As edges, 10, 20, 58, 68
  // become a rectangle 49 wide and 49 high.
  const bool sizes = words[6] <= 300;
  for (int32_t w = 1; w < kDosViewWonders; ++w) {
    const int16_t* r = words + 4 * w;
    rects[w] = sizes ? DosCityViewRect{r[0], r[1], r[2], r[3]}
                     : DosCityViewRect{r[0], r[1], static_cast<int16_t>(r[2] - r[0] + 1),
                                       static_cast<int16_t>(r[3] - r[1] + 1)};
  }
}

// Bit k stands for the odd direction entry 2k + 1 and is set when that neighbour holds -2. The
// grid is stored by column, 12 rows to each.
int32_t dos_cityview_road_mask(const int8_t* grid, int32_t column, int32_t row, const int16_t* dx, const int16_t* dy) {
  int32_t mask = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t dc = dx[2 * k + 1], dr = dy[2 * k + 1];
    // Odd and even rows are staggered, so a step between them may also change the column. With dx
    // 0, going down from row 4, column 3 lands in row 5, column 2, and going up from there shifts
    // one column right and leads back to the first cell.
    const int32_t shift = (row & 1) != 0 ? (dr < 0 ? 1 : 0) : (dr > 0 ? -1 : 0);
    const int32_t index = (row + dr) + 12 * (column + dc + shift);
    if (index >= 0 && index < kDosViewGrid && grid[index] == -2) mask |= 1 << k;
  }
  return mask;
}

// On an EGA screen a mapped colour becomes a checkerboard of two: a pair 0x3A gives 3 where the
// parity is even and 10 where it is odd. Colours outside the map keep their low four bits.
uint8_t dos_cityview_map_pixel(const DosPicture* picture, uint8_t value, int32_t parity, int32_t ega) {
  if (!ega) return value;
  if (picture->ega_map_seen && value >= picture->ega_first && value <= picture->ega_last) {
    // The map holds its pairs from the first colour it covers on.
    const uint8_t pair = picture->ega_map[value - picture->ega_first];
    return static_cast<uint8_t>((parity & 1) == 0 ? pair >> 4 : pair & 15);
  }
  return static_cast<uint8_t>(value & 15);
}

// Only pictures exactly 320 wide are accepted, since the pixel index below assumes that row
// length. Pixels are set in unscaled coordinates, while the dirty rectangle is given in scaled
// ones.
int32_t dos_cityview_draw_picture(DosEngine* e, DosSurface* surface, int32_t index) {
  const DosPicture* picture = e->cityview.readers.picture(index);
  if (picture == nullptr || picture->pixels == nullptr || picture->width != 320) return 0;
  const int32_t ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t scale = dos_surface_scale(surface);
  const int32_t rows = std::min<int32_t>(picture->height, surface->height / scale);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < 320 && x < surface->width / scale; ++x)
      dos_surface_set_pixel(surface, x, y, dos_cityview_map_pixel(picture, picture->pixels[y * 320 + x], x + y, ega));
  dos_surface_dirty(surface, 0, 0, 320 * scale, picture->height * scale);
  return 1;
}

void dos_cityview_draw_improvement(DosEngine* e, DosSurface* surface, int32_t piece, int32_t x, int32_t y,
                                   const DosCityViewLayout* layout) {
  if (piece < 0 || piece > 22) return;
  const DosPicture* picture = e->cityview.readers.picture(layout->building_style ? kCvlCitypix3 : kCvlCitypix2);
  if (picture == nullptr || picture->pixels == nullptr) return;
  const int32_t ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t scale = dos_surface_scale(surface);
  // Pieces lie in 50-pixel cells with a one-pixel margin, four to a column: piece 6 is in column
  // 1, row 2, and starts at 51, 101.
  const int32_t sx0 = (piece / 4) * 50 + 1, sy0 = (piece % 4) * 50 + 1;
  for (int32_t r = 0; r < 49; ++r)
    for (int32_t c = 0; c < 49; ++c) {
      const int32_t tx = x + c, ty = y + r, sx = sx0 + c, sy = sy0 + r;
      if (tx < 0 || ty < 0 || tx >= surface->width / scale || ty >= surface->height / scale) continue;
      if (sx >= picture->width || sy >= picture->height) continue;
      const uint8_t v = dos_cityview_map_pixel(picture, picture->pixels[sy * picture->width + sx], sx + sy, ega);
      // Transparency is tested after the mapping, so a colour whose EGA value comes out as 0 also
      // lets the background through.
      if (v != 0) dos_surface_set_pixel(surface, tx, ty, v);
    }
  dos_surface_dirty(surface, std::max(x, 0) * scale, std::max(y, 0) * scale, (x + 49) * scale, (y + 49) * scale);
}
