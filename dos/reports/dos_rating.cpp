// The end-of-game rating page.
#include "dos/reports/dos_rating.h"

#include <cstring>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_primitives.h"
#include "game/game_globals.h"
#include "dos/reports/dos_report_text.h"

namespace {

// Byte by byte up to a zero or the limit; false when a byte could not be read (the text ends there).
bool rating_read_text(DosMemoryReader reader, uint32_t address, int32_t limit, char* slot, int32_t slot_size) {
  int32_t n = 0;
  bool ok = true;
  for (; n < limit; ++n) {
    uint8_t c = 0;
    // The offset wraps inside the 64K segment instead of carrying into the high word: with address
    // 0x1018FFFF, n = 1 reads 0x10180000.
    const uint32_t at = (address & 0xFFFF0000u) | ((address + static_cast<uint32_t>(n)) & 0xFFFFu);
    if (reader(at, &c, 1) != 1) {
      ok = false;
      break;
    }
    if (c == 0) break;
    if (n < slot_size - 1) slot[n] = static_cast<char>(c);
  }
  // The zero goes after the last stored byte, or into the slot's last byte when the text fills it.
  // A limit of 7 with a slot of 8 ends with n = 7 and the zero at index 7.
  slot[n < slot_size - 1 ? n : slot_size - 1] = 0;
  return ok;
}

// Converts into a local buffer first, then centres on x 160, the middle of the 320-wide page.
void rating_text(DosEngine* engine, DosPort* port, const char* text, int32_t y, uint16_t colour) {
  char shown[96];
  dos_report_ascii(text, shown, sizeof shown);
  dos_draw_text_centred(engine, port, shown, 160, y, colour);
}

// Appends within the 95 characters a line may hold.
void rating_append(char* line, const char* more) {
  const size_t used = std::strlen(line);
  // strncat adds its own zero after at most room characters, so 95 leaves space for it in a
  // 96-byte buffer. The line must already be terminated, hence the zeroed arrays in the callers.
  const size_t room = 95 - used;
  std::strncat(line, more, room);
}

}  // namespace

int32_t dos_rating_read_texts(DosRatingTexts* texts, DosMemoryReader reader) {
  *texts = DosRatingTexts{};
  if (reader == nullptr) return 0;
  bool ok = true;
  for (uint32_t k = 0; k < 4; ++k)
    ok &= rating_read_text(reader, gg_addr(gg::g_fameHeadingTexts, k), 25, texts->headings[k], 32);
  for (uint32_t d = 0; d < kDosRatingTitles; ++d)
    ok &= rating_read_text(reader, gg_addr(gg::g_fameRankNames, d), 25, texts->titles[d], 32);
  ok &= rating_read_text(reader, gg::g_strRatingHeadingEnd.base(), 31, texts->rating_suffix, 32);
  ok &= rating_read_text(reader, gg::g_strRatingRankEnd.base(), 7, texts->rank_suffix, 8);
  return ok ? 1 : 0;
}

void dos_rating_draw(DosEngine* engine, DosScreen* back, DosPort* given, uint32_t* random_state,
                     const DosRatingTexts* texts, int16_t rank, int16_t score, int16_t rating) {
  if (back == nullptr || given == nullptr || texts == nullptr || rank < 0) return;
  const int32_t n = rank > 19 ? 19 : rank;
  // The font is changed on this copy, so the caller's port keeps its own.
  DosPort port = *given;
  dos_fill_rect(engine, &port, 0, 0, 320, 200, 15);
  if (port.scale == 2) {
    dos_frame_rect(engine, &port, 6, 6, 628, 388, 15);
    dos_frame_rect(engine, &port, 4, 4, 632, 392, 15);
    dos_frame_rect(engine, &port, 3, 3, 634, 394, 15);
    port.font = 7;
    dos_fill_pixels(engine, &port, 160, 8, 320, 54, 2);
    dos_draw_bevel(engine, &port, 160, 8, 318, 52, 11, 8);
  } else {
    dos_draw_tiled_border(engine, back, &port, random_state);
    // Two of the advisors' portraits the engine keeps on page 2.
    if (back->pages[2].pixels != nullptr) {
      DosPort* portraits = dos_screen_port(back, 2);
      dos_blit(engine, portraits, 200, 140, 40, 60, &port, 10, 10);
      dos_blit(engine, portraits, 240, 140, 40, 60, &port, 270, 10);
    }
    port.font = 7;
    dos_fill_background(engine, back, &port, 80, 4, 160, 27);
    dos_frame_box_two_tone(engine, &port, 80, 4, 159, 26, 11, 8);
  }
  // A zero score shows two fixed headings and no rating number.
  if (score == 0) {
    rating_text(engine, &port, texts->headings[0], 6, 15);
    rating_text(engine, &port, texts->headings[1], 14, 15);
  } else {
    rating_text(engine, &port, texts->headings[2], 6, 15);
    char line[96] = {};
    rating_append(line, texts->headings[3]);
    char digits[12];
    const int32_t value = rating;
    // Digits come out lowest first and are then turned round: -45 gives "54" and then "-45". The
    // do loop makes 0 print as "0", and the 32-bit value lets -32768 be negated.
    int32_t v = value < 0 ? -value : value, d = 0;
    char reversed[12];
    do {
      reversed[d++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    int32_t k = 0;
    if (value < 0) digits[k++] = '-';
    while (d > 0) digits[k++] = reversed[--d];
    digits[k] = 0;
    rating_append(line, digits);
    rating_append(line, texts->rating_suffix);
    rating_text(engine, &port, line, 14, 15);
  }
  char title[96] = {};
  // Titles run from the highest down, so rank 19 takes title 0 and rank 0 takes title 19.
  rating_append(title, texts->titles[19 - n]);
  rating_append(title, texts->rank_suffix);
  rating_text(engine, &port, title, 22, 15);
  // The ladder climbs 8 lines per rank from y 184; rank 19 ends at y 32, below the heading's last
  // line at 22. Only the player's own title, the top one, gets colour 0.
  for (int32_t j = 0; j <= n; ++j) rating_text(engine, &port, texts->titles[19 - j], 184 - 8 * j, j == n ? 0 : 7);
  // The band begins one line above the player's title and is one step high: for rank 5 the title
  // is at 144 and the band covers 143 to 150.
  dos_port_recolour(engine, &port, 80, 183 - 8 * n, 160, 8, 15, 14);
}
