// The leader screen on the double-size PC-98 screen: the court of the leader's own series (not the
// game's court style) from a 640 x 400 background and three sprite sheets, the still scene on
// page 1 copied to page 0, and the animation's frames drawn onto page 0.
#include <algorithm>
#include <cstdio>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "dos/leader/dos_leader_module.h"

namespace {

// Composing picks a leader slot from the court, the slot picks the series, and the two name the
// files to load. The scene is built whole on page 1 and then copied, so page 0 never holds a
// half-drawn court. The slot, the series and the three sheets stay in e->leader for the frames,
// which draw only while pc98_loaded is set and the court still gives the same slot.
constexpr int32_t kLpSlotX = 84;
// Indexed by slot. The series halved is the digit in the file names and its low bit picks the
// letter.
constexpr int8_t kLpSeries[15] = {3, 2, 0, 0, 5, 0, 6, 2, 6, 0, 4, 3, 3, 4, 7};
constexpr int16_t kLpFace[15][2] = {{266, 72}, {278, 62}, {266, 70}, {0, 0},    {256, 60},
                                    {260, 104}, {254, 72}, {254, 78}, {260, 56}, {248, 74},
                                    {260, 48}, {248, 100}, {256, 48}, {262, 56}, {288, 112}};
// Indexed by series, then by attendant variant: the x and y of the animated part from the
// attendant's own corner.
constexpr int8_t kLpOffsets[8][4][2] = {
    {{65, 28}, {27, 19}, {24, 30}, {51, 9}},  {{65, 28}, {27, 19}, {24, 30}, {51, 9}},
    {{53, 11}, {43, 18}, {50, 9}, {50, 17}},  {{44, 10}, {63, 6}, {45, 26}, {45, 18}},
    {{46, 30}, {50, 7}, {39, 7}, {48, 12}},   {{52, 12}, {38, 10}, {66, 12}, {44, 12}},
    {{52, 10}, {47, 10}, {50, 13}, {50, 28}}, {{61, 28}, {41, 19}, {44, 18}, {40, 17}}};

int32_t lp_slot_x(const DosEngine* e, int32_t i) {
  // The table word is signed and counts in the smaller screen's pixels: 40 becomes 80 here.
  return 2 * static_cast<int16_t>(e->leader.readers.table_word(kLpSlotX, static_cast<uint32_t>(i)));
}

int32_t lp_sheet(const char* name, DosSpriteSheet* sheet) {
  *sheet = DosSpriteSheet{};
  uint32_t size = 0;
  const uint8_t* data = dos_pc98_file(name, &size);
  // The parser answers 0 for success, which is turned into 1 here; a file that is not found leaves
  // the sheet empty.
  return data != nullptr && dos_pc98_sheet_parse(data, size, sheet) == 0 ? 1 : 0;
}

}  // namespace

int32_t dos_leader_pc98_slot(const DosLeaderCourt* court) {
  const int32_t slot = court->tribe == 10 ? 14 : court->picture;
  return slot >= 0 && slot <= 14 ? slot : -1;
}

int32_t dos_leader_pc98_series(int32_t slot) { return slot >= 0 && slot <= 14 ? kLpSeries[slot] : -1; }

int32_t dos_leader_pc98_compose(DosEngine* e, DosScreen* screen, const DosLeaderCourt* court) {
  DosLeaderState& s = e->leader;
  // Cleared first, so that a failure further down keeps the frames from drawing with sheets of
  // another court.
  s.pc98_loaded = 0;
  const int32_t slot = dos_leader_pc98_slot(court);
  if (slot < 0) return 0;
  const int32_t series = kLpSeries[slot];
  // Slot 3 shares the sheets of slot 0.
  const int32_t sheets = slot == 3 ? 0 : slot;
  const char letter = (series & 1) != 0 ? 'M' : 'A';
  char govt[16], back[16], king[16], face[16];
  // Slot 0 has series 3, so it loads GOVT1M.SPC, BACK1M.PIC, KING00.SPC and KING00A.SPC.
  std::snprintf(govt, sizeof govt, "GOVT%d%c.SPC", series / 2, letter);
  std::snprintf(back, sizeof back, "BACK%d%c.PIC", series / 2, letter);
  std::snprintf(king, sizeof king, "KING%02d.SPC", sheets);
  std::snprintf(face, sizeof face, "KING%02dA.SPC", sheets);
  const Pc98Picture* picture = dos_pc98_picture(back);
  if (picture == nullptr || !lp_sheet(govt, &s.court_sheet) || !lp_sheet(king, &s.leader_sheet) ||
      !lp_sheet(face, &s.face_sheet))
    return 0;
  if (!dos_page_show_picture_raw(e, screen, 1, picture, 1, 0)) return 0;
  DosSurface* still = &screen->pages[1];
  const int32_t count = dos_leader_attendants(court->rank);
  // The standing attendants are sprites 12 to 15, one per variant, after the twelve animation
  // sprites 0 to 11.
  for (int32_t i = 0; i < count; ++i)
    dos_surface_draw_sprite(still, &s.court_sheet, 12 + dos_leader_variant(court->nation, i), lp_slot_x(e, i), 69);
  dos_surface_draw_sprite(still, &s.leader_sheet, 0, 180, 12);
  DosSurface* shown = &screen->pages[0];
  // The smaller size of the two pages bounds the copy, and each page steps by its own pitch.
  const int32_t rows = std::min(still->height, shown->height), width = std::min(still->width, shown->width);
  for (int32_t y = 0; y < rows; ++y)
    std::copy_n(still->pixels + y * still->pitch, width, shown->pixels + y * shown->pitch);
  dos_surface_dirty(shown, 0, 0, shown->width, shown->height);
  dos_pc98_palette_from16(e, &screen->palette, picture);
  // Colours 0 to 15 are repeated at 16 to 31, so entry 19 equals entry 3. This has to follow the
  // palette load, as it reads the new colours back.
  for (int32_t c = 0; c < 16; ++c) {
    const uint8_t* rgb = screen->palette.rgb + 3 * c;
    dos_palette_set_entry(e, &screen->palette, 16 + c, rgb[0], rgb[1], rgb[2]);
  }
  s.pc98_loaded = 1;
  s.pc98_slot = static_cast<uint8_t>(slot);
  s.pc98_series = static_cast<uint8_t>(series);
  return 1;
}

void dos_leader_pc98_frames(DosEngine* e, DosScreen* screen, const DosLeaderCourt* court, int32_t upper,
                            int32_t lower, int32_t attendant, int8_t* last) {
  DosLeaderState& s = e->leader;
  const int32_t slot = dos_leader_pc98_slot(court);
  if (!s.pc98_loaded || slot != s.pc98_slot) return;
  DosSurface* shown = &screen->pages[0];
  // -1 asks for no change, a frame equal to the last one is not drawn again, and the unsigned test
  // also drops other negative values.
  if (attendant != -1 && attendant != *last && static_cast<uint32_t>(attendant) <= 2) {
    const int32_t count = dos_leader_attendants(court->rank);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t m = dos_leader_variant(court->nation, i);
      const int8_t* d = kLpOffsets[s.pc98_series & 7][m];
      // Three sprites per variant: frame 2 of variant 3 is sprite 11.
      dos_surface_draw_sprite(shown, &s.court_sheet, attendant + 3 * m, static_cast<int16_t>(lp_slot_x(e, i) + d[0]),
                              static_cast<int16_t>(d[1] + 69));
    }
    // Recorded only when something was drawn.
    if (count > 0) *last = static_cast<int8_t>(attendant);
  }
  const int16_t fx = kLpFace[slot][0], fy = kLpFace[slot][1];
  // Upper halves are the even sprites and lower halves the odd ones: 5 gives sprites 10 and 11.
  if (upper != -1 && static_cast<uint32_t>(upper) <= 13) dos_surface_draw_sprite(shown, &s.face_sheet, 2 * upper, fx, fy - 4);
  if (lower != -1 && static_cast<uint32_t>(lower) <= 13)
    dos_surface_draw_sprite(shown, &s.face_sheet, 2 * lower + 1, fx, fy + (slot == 14 ? 22 : 36));
}
