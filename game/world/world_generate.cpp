// Code segment 1028: the world generator. It works on map colours in the 320 x 200 map buffer and
// reads their terrain types from g_terrainByMapColor as the machine holds it, so a colour past the
// table's 17 words reads whatever follows it. Every RandomBelow lies where the generator draws it:
// the game's random sequence goes on from here, so the order of the draws is behaviour.
#include "game/gr/gr_screen_text.h"
#include "game/world/world_generate.h"

#include <cstdlib>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/map/map_standins.h"
#include "game/scenes/scenes_newspaper.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_goto.h"
#include "game/units/units_standins.h"
#include "game/units/units_utilities.h"
#include "game/world/world_sound.h"
#include "host/host_api.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr int16_t kMapWidth = 80, kMapHeight = 50;
constexpr uint16_t kBufferWidth = 320;
// This is a terrain type, not a map colour: the sea's colour is kWater, 1, and the table turns it
// into a terrain. The colour kWet10 has the same number but is unrelated.
constexpr uint16_t kGenerateOcean = 10;
// A zone is 4 x 4 squares. 80 / 4 gives 20 columns, while 50 / 4 leaves a thirteenth row only two
// squares high.
constexpr uint16_t kZoneColumns = 20, kZoneRows = 13;
constexpr uint16_t kEarthPicture = 137;
constexpr uint32_t kBufferBytes = 64000;
constexpr uint16_t kLabelLimit = 63;  // a pass's labels are bytes 1 to 63 of a 64-word size table

// Map colours the generator writes.
enum : uint8_t {
  // Until colour_by_temperature has run, the same bytes hold heights: 0 is sea and 1 or more is
  // land, so a 1 means land then and water afterwards.
  kWater = 1,
  kDry2 = 2,
  kDry3 = 3,
  kTemperate = 6,
  kCool = 7,
  kRiverMark = 8,
  kGenerateRiver = 9,
  kWet10 = 10,
  kWet11 = 11,
  kHill = 12,
  kMountain = 13,
  kHot = 14,
  kCold = 15,
};

using game_words::s16;
using game_words::u16;

uint8_t pixel(uint32_t from, int32_t x, int32_t y) {
  return static_cast<uint8_t>(rt_call_caller_pops(GetScreenBufferPixel, from, u16(x), u16(y)));
}
void paint(uint32_t from, int32_t x, int32_t y, uint16_t value) {
  rt_call_caller_pops(SetScreenBufferPixel, from, u16(x), u16(y), value);
}
uint16_t terrain_of_colour(uint8_t colour) {
  return static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_terrainByMapColor), 2u * colour)));
}
uint16_t terrain(uint32_t from, int32_t x, int32_t y) { return terrain_of_colour(pixel(from, x, y)); }
int16_t dir_dx(uint32_t k) { return s16(gg_read16(gg::g_dirDX, k)); }
int16_t dir_dy(uint32_t k) { return s16(gg_read16(gg::g_dirDY, k)); }
void animate(uint32_t from) { rt_call_caller_pops(UpdateActiveAnimation, from); }
int16_t random_below(uint32_t from, int16_t n) { return s16(rt_call_caller_pops(RandomBelow, from, u16(n))); }
int16_t world_param(uint32_t i) { return s16(gg_read16(gg::g_worldParams, i)); }
bool on_map(int32_t x, int32_t y) { return x >= 0 && x < kMapWidth && y >= 0 && y < kMapHeight; }

void fill(uint32_t from, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value) {
  rt_call_caller_pops(FillScreenBufferRect, from, u16(x), u16(y), u16(width), u16(height), value);
}
void copy(uint32_t from, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy) {
  rt_call_caller_pops(CopyScreenBufferRect, from, u16(x), u16(y), u16(width), u16(height), u16(dx), u16(dy));
}

// The byte at a 16-bit offset of the map buffer, as the rectangle routines address it.
FarPtr buffer_at(uint16_t offset) { return vm_far_add(gg_read32(gg::g_lpScreenBuffer), offset); }

// A zone's representative square of the kind asked for: the first of its 2 x 2 test block inside
// the map whose terrain is (sea) or is not (land) ocean.
bool zone_square(uint32_t from, int32_t c, int32_t r, bool sea, int32_t& x, int32_t& y) {
  // The block is the middle of the zone. In the last row, r = 12, it covers y 49 and 50, so just
  // its upper half is tested. A zone outside the map finds no square, returns false and leaves x
  // and y alone.
  static constexpr int8_t kBlock[4][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  for (const auto& b : kBlock) {
    const int32_t bx = 4 * c + b[0], by = 4 * r + b[1];
    if (!on_map(bx, by)) continue;
    if ((terrain(from, bx, by) == kGenerateOcean) == sea) {
      x = bx;
      y = by;
      return true;
    }
  }
  return false;
}

// Body ids live in the layer 50 rows below the map. label_pass writes them, so it must run before
// anything that calls this.
uint8_t body_at(uint32_t from, int32_t x, int32_t y) { return pixel(from, x, y + kMapHeight); }

void link(const GameGlobal& table, int32_t c, int32_t r, uint32_t bit) {
  // Column first, with 13 rows to a column, also in the sea table, which fills just 12 of them:
  // zone (2, 5) is byte 31. The bit is added to those already there.
  const uint32_t i = static_cast<uint32_t>(c * kZoneRows + r);
  gg_write8(table, i, gg_read8(table, i) | (1u << bit));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The map buffer's rectangles.

uint32_t FillScreenBufferRect(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              uint16_t value) {
  return fr_framed(VM_FN(FillScreenBufferRect), ret, [&](uint16_t) {
    // A width that is a multiple of four goes as doublewords in the game; the bytes come out the same.
    uint16_t offset = u16(y * kBufferWidth + x);
    for (uint16_t row = 0; row < height; ++row) {
      for (uint16_t i = 0; i < width; ++i) vm_write8(buffer_at(offset++), value & 0xFFu);
      // The row has already moved the offset on by width, so the rest of the 320 is skipped.
      // Offsets are 16 bits wide, and the whole buffer, 64000 bytes, fits.
      offset = u16(offset + kBufferWidth - width);
    }
    return rt_set_ax(0);
  });
}

uint32_t DrawScreenBufferRectOutline(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                     uint16_t value) {
  return fr_framed(VM_FN(DrawScreenBufferRectOutline), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawScreenBufferRectOutline);
    // The far sides lie at x + width and y + height, one past a filled rectangle of that size.
    // With 0, 0, 79, 49 they are column 79 and row 49. The far corner itself, (79, 49), is not
    // painted.
    fill(from, x, y, width, 1, value);
    fill(from, x, y + height, width, 1, value);
    fill(from, x, y, 1, height, value);
    fill(from, x + width, y, 1, height, value);
  });
}

uint32_t CopyScreenBufferRect(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t dx,
                              uint16_t dy) {
  return fr_framed(VM_FN(CopyScreenBufferRect), ret, [&](uint16_t) {
    // Whole doublewords only, forward, row by row: a width's last width mod 4 bytes are not copied.
    const uint16_t words = width / 4;
    uint16_t source = u16(y * kBufferWidth + x), target = u16(dy * kBufferWidth + dx);
    for (uint16_t row = 0; row < height; ++row) {
      // Each doubleword is read whole before it is written: an overlap nearer than four bytes shows it.
      for (uint16_t i = 0; i < words; ++i) {
        uint8_t dword[4];
        for (uint8_t& byte : dword) byte = static_cast<uint8_t>(vm_read8(buffer_at(source++)));
        for (const uint8_t byte : dword) vm_write8(buffer_at(target++), byte);
      }
      source = u16(source + kBufferWidth - 4 * words);
      target = u16(target + kBufferWidth - 4 * words);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Zone links.

uint32_t BuildLandZoneLinks(uint32_t ret, uint16_t animate_columns) {
  return fr_framed(VM_FN(BuildLandZoneLinks), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BuildLandZoneLinks);
    rt16::rt_call_memset(from, gg_addr(gg::g_landZoneLinks), 0, gg::g_landZoneLinks.count);
    for (int32_t c = 0; c < kZoneColumns; ++c) {
      for (int32_t r = 0; r < kZoneRows; ++r) {
        int32_t x1 = 0, y1 = 0;
        if (!zone_square(from, c, r, false, x1, y1)) continue;
        const uint8_t body = body_at(from, x1, y1);
        // Four directions are enough because each link is also entered at the neighbour; the other
        // four are filled in when those neighbours take their turn.
        for (uint32_t k = 1; k <= 4; ++k) {
          const int32_t nc = c + dir_dx(k), nr = r + dir_dy(k);
          if (nc < 0 || nc >= kZoneColumns || nr < 0 || nr >= kZoneRows) continue;
          int32_t x2 = 0, y2 = 0;
          // Zones whose test squares belong to different bodies cannot be joined by land, so the
          // path search is skipped for them.
          if (!zone_square(from, nc, nr, false, x2, y2) || body_at(from, x2, y2) != body) continue;
          const int16_t cost =
              s16(rt_call_caller_pops(ProbePathCost, from, u16(x1), u16(y1), u16(x2), u16(y2), 0, 20));
          // A result of -1 or a cost of 20 or more makes no link: the zones may touch and yet be
          // too far apart for a unit.
          if (cost == -1 || cost >= 20) continue;
          link(gg::g_landZoneLinks, c, r, k - 1);
          // The opposite of direction k is k + 4, stored in bit k + 3 modulo 8. For k = 3 that is
          // bit 2 here and bit 6 at the neighbour.
          link(gg::g_landZoneLinks, nc, nr, (k + 3) % 8);
        }
      }
      if ((animate_columns & 0xFFu) != 0) animate(from);
    }
  });
}

uint32_t BuildSeaZoneLinks(uint32_t ret, uint16_t animate_columns) {
  return fr_framed(VM_FN(BuildSeaZoneLinks), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BuildSeaZoneLinks);
    const GameGlobal& links = gg::g_seaZoneLinks;
    rt16::rt_call_memset(from, gg_addr(links), 0, links.count);
    // The low thirteenth row takes no part in sea links and stays zero.
    constexpr int32_t kSeaRows = kZoneRows - 1;
    for (int32_t c = 0; c < kZoneColumns; ++c) {
      for (int32_t r = 0; r < kSeaRows; ++r) {
        int32_t x1 = 0, y1 = 0;
        if (!zone_square(from, c, r, true, x1, y1)) continue;
        const uint8_t body = body_at(from, x1, y1);
        // All eight directions are tried from both ends, since the corridor test differs with the
        // starting zone. Success from one end is enough, because link sets the bit on both sides.
        for (uint32_t k = 1; k <= 8; ++k) {
          const int32_t dx = dir_dx(k), dy = dir_dy(k), nc = c + dx, nr = r + dy;
          int32_t x2 = 0, y2 = 0;
          if (!zone_square(from, nc, nr, true, x2, y2) || body_at(from, x2, y2) != body) continue;
          // The straight corridor: two sea squares of four at each of five steps.
          bool open = true;
          for (int32_t s = 1; s <= 5 && open; ++s) {
            // The corridor starts at the middle block of the zone and runs one square past the
            // neighbour's. For c = 2 and a step of one column, px goes from 10 to 14, and the
            // neighbour's own block starts at 13. Squares off the map count as not sea.
            const int32_t px = 4 * c + 1 + s * dx, py = 4 * r + 1 + s * dy;
            int32_t sea = 0;
            for (const auto& o : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
              const int32_t qx = px + o.first, qy = py + o.second;
              if (on_map(qx, qy) && terrain(from, qx, qy) == kGenerateOcean) ++sea;
            }
            open = sea >= 2;
          }
          // In the last sea row direction 3 needs no open corridor, though both zones must still
          // belong to the same body of water.
          if (!open && !(r == kSeaRows - 1 && k == 3)) continue;
          // Zone row 12 can still offer a sea square at y 49, so links leading into it are refused
          // here.
          if (r + dy >= kSeaRows) continue;
          link(links, c, r, k - 1);
          if (nc >= 0 && nc < kZoneColumns && nr >= 0 && nr < kZoneRows) link(links, nc, nr, (k + 3) % 8);
        }
      }
      if ((animate_columns & 0xFFu) != 0) animate(from);
    }
    // The east-west seam: the edge columns reach across it, whatever lies there.
    for (int32_t r = 0; r < kSeaRows; ++r) {
      // 0xE0 is bits 5 to 7, directions 6 to 8, on the west edge; 0x0E is bits 1 to 3, directions
      // 2 to 4, on the east edge. They are set without a look at terrain or body.
      gg_write8(links, static_cast<uint32_t>(r), gg_read8(links, r) | 0xE0u);
      const uint32_t east = (kZoneColumns - 1) * kZoneRows + r;
      gg_write8(links, east, gg_read8(links, east) | 0x0Eu);
    }
    const uint32_t last_row = kSeaRows - 1, east = (kZoneColumns - 1) * kZoneRows;
    // The corner zones lose the diagonal that would leave the map at the top or bottom: bit 7 and
    // bit 5 in the west, bit 1 and bit 3 in the east. This must follow the seam loop, which sets
    // them.
    gg_write8(links, 0, gg_read8(links, 0) & 0x7Fu);
    gg_write8(links, last_row, gg_read8(links, last_row) & 0xDFu);
    gg_write8(links, east, gg_read8(links, east) & 0xFDu);
    gg_write8(links, east + last_row, gg_read8(links, east + last_row) & 0xF7u);
  });
}

// ---------------------------------------------------------------------------------------------
// City site values.

uint32_t ComputeCitySiteValues(uint32_t ret) {
  return fr_framed(VM_FN(ComputeCitySiteValues), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ComputeCitySiteValues);
    for (uint32_t i = 0; i < gg::g_bodyCitySiteCounts.count; ++i) gg_write16(gg::g_bodyCitySiteCounts, i, 0);
    // The worth of a square of each terrain, plain and with its special resource.
    int16_t worth[24] = {};
    // Entries 0 to 11 are the plain terrains and 12 to 23 the same terrains with their special
    // resource. Both halves share one improvement rule, hence t % 12.
    for (uint32_t t = 0; t < 24; ++t) {
      const FarPtr rules = vm_far_add(gg_addr(gg::g_terrainTypes), 8u * t);
      const auto field = [&](uint32_t f) { return static_cast<int16_t>(static_cast<int8_t>(vm_read8(vm_far_add(rules, f)))); };
      const uint32_t u = t % 12;
      int16_t v = u16(3 * field(2) + field(4));
      // Types 2 and 11 leave field 3 out, because for them an extra 2 is decided square by square
      // in the radius loop.
      if (u != 2 && u != 11) v = u16(v + 2 * field(3));
      const FarPtr improvement = vm_far_add(gg_addr(gg::g_terrainImprovementRules), 12u * u);
      const int16_t irrigate = s16(vm_read16(improvement)), mine = s16(vm_read16(vm_far_add(improvement, 4)));
      // A negative rule holds a yield as its complement: -4 stands for 3, and -1 for 0. A mining
      // yield takes precedence; irrigation is looked at when mining has none, and its yield counts
      // double.
      if (mine < 0)
        v = u16(v + static_cast<int16_t>(~mine));
      else if (irrigate < 0)
        v = u16(v + 2 * static_cast<int16_t>(~irrigate));
      worth[t] = v;
    }
    const auto is_site = [](uint16_t t) { return t == 1 || t == 2 || t == 11; };
    // Bit 1 of 7a + 11b: the grassland shield pattern.
    const auto patterned = [](int32_t a, int32_t b) { return (u16(7 * a + 11 * b) & 2u) != 0; };
    // Squares within two of the map's edge are neither valued nor counted.
    for (int32_t x = 2; x <= kMapWidth - 3; ++x) {
      animate(from);
      for (int32_t y = 2; y <= kMapHeight - 3; ++y) {
        const uint16_t own = terrain(from, x, y);
        uint16_t value = 0;
        if (is_site(own)) {
          int16_t sum = 0;
          for (uint32_t k = 0; k < 21; ++k) {
            const int32_t a = x + s16(gg_read16(gg::g_cityRadiusDX, k)), b = y + s16(gg_read16(gg::g_cityRadiusDY, k));
            uint16_t i = terrain(from, a, b);
            // The extra 2 goes to squares whose pattern bit is clear: (4, 0) gives 28 and gets it,
            // (1, 0) gives 7 and does not. This must be worked out before 12 is added to i, which
            // would hide types 2 and 11.
            int16_t j = ((i == 2 || i == 11) && !patterned(a, b)) ? 2 : 0;
            if (rt_call_caller_pops(HasSpecialResource, from, i, u16(a), u16(b)) != 0) i = u16(i + 12);
            // The bound matters because a colour past the terrain table can yield any word; such a
            // square adds no worth.
            j = u16(j + (i < 24 ? worth[i] : 0));
            // The first nine offsets count double, and offset 0 is doubled again, so it weighs
            // four times an outer one.
            if (k < 9) j = u16(2 * j);
            if (k == 0) j = u16(2 * j);
            sum = u16(sum + j);
          }
          if (own != 1 && patterned(x, y)) sum = u16(sum - 16);
          // The clamp to 1 to 15 keeps every site between 8 and 15, which leaves 0 to mean no
          // site. A sum of 200 gives 80 / 8 = 10, then 5 + 8 = 13.
          const int16_t scaled = s16(rt_call_caller_pops(ClampInt, from, u16(s16(sum - 120) / 8), 1, 15));
          value = u16(scaled / 2 + 8);
        }
        // The value goes into two layers, right of the map and right of the body ids. Both are
        // written for squares that are no site too, so old values there are cleared.
        paint(from, x + kMapWidth, y, value);
        paint(from, x + kMapWidth, y + kMapHeight, value);
        if (value == 0) continue;
        const uint8_t body = body_at(from, x, y);
        gg_write16(gg::g_bodyCitySiteCounts, body, u16(s16(gg_read16(gg::g_bodyCitySiteCounts, body)) + 1));
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Land masses, climate and erosion.

uint32_t DrawLandmassRandomWalk(uint32_t ret, uint16_t x0, uint16_t y0) {
  return fr_framed(VM_FN(DrawLandmassRandomWalk), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawLandmassRandomWalk);
    constexpr int32_t kScratch = 160;
    int32_t x = s16(x0), y = s16(y0);
    // The walk takes 1 to 64 steps and ends sooner when it leaves x 3 to 76 or y 3 to 45. The test
    // comes after the move, so even the shortest walk stamps one three-square corner. The odd
    // direction numbers keep each move straight, never diagonal.
    int16_t n = u16(random_below(from, 64) + 1);
    do {
      paint(from, x + kScratch, y, kCold);
      paint(from, x + kScratch + 1, y, kCold);
      paint(from, x + kScratch, y + 1, kCold);
      const int16_t d = random_below(from, 4);
      x += dir_dx(2 * d + 1);
      y += dir_dy(2 * d + 1);
      --n;
    } while (!(n == 0 || x < 3 || x > 76 || y <= 2 || y >= 46));
  });
}

uint32_t RaiseRandomLandmass(uint32_t ret) {
  return fr_framed(VM_FN(RaiseRandomLandmass), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RaiseRandomLandmass);
    constexpr int32_t kScratch = 160;
    // The walk is drawn on a cleared scratch layer so that a square it crosses several times is
    // raised just once per walk.
    fill(from, kScratch, 0, kMapWidth, kMapHeight, 0);
    // The start lies at x 4 to 75 and y 8 to 41, inside the limits the walk tests.
    const int16_t x = u16(random_below(from, 72) + 4);
    const int16_t y = u16(random_below(from, 34) + 8);
    rt_call_caller_pops(DrawLandmassRandomWalk, from, u16(x), u16(y));
    for (int32_t sx = 0; sx < kMapWidth; ++sx) {
      animate(from);
      for (int32_t sy = 0; sy < kMapHeight; ++sy) {
        if (pixel(from, sx + kScratch, sy) == 0) continue;
        paint(from, sx, sy, static_cast<uint8_t>(pixel(from, sx, sy) + 1));
        // Counts raises, not squares: land lifted to height 3 adds 3. GenerateWorldMap goes on
        // until this total reaches its target, so overlapping walks give higher rather than wider
        // land.
        gg_write16(gg::g_landElevationCount, 0, u16(s16(gg_read16(gg::g_landElevationCount)) + 1));
      }
    }
  });
}

uint32_t TryErodeMountainToLake(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(TryErodeMountainToLake), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(TryErodeMountainToLake);
    const int32_t sx = s16(x), sy = s16(y);
    // Just the four diagonal neighbours are examined; water there refuses the lake, water straight
    // beside the square does not. The routine does not check that the square is a mountain, which
    // erode has done.
    static constexpr int8_t kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& c : kCorners)
      if (pixel(from, sx + c[0], sy + c[1]) == kWater) return rt_set_ax(0);
    paint(from, sx, sy, kWater);
    return rt_set_ax(1);
  });
}

namespace world_generate_steps {

// Two squares that touch only at a corner are joined through the other two of their 2 x 2 block;
// the scan steps back a column after each fill so that a contact the fill made to the west is seen.
void join_diagonal_contacts(uint32_t from) {
  int32_t x = 1;
  while (x < kMapWidth - 1) {
    animate(from);
    int32_t y = 1;
    while (y < kMapHeight - 1) {
      // One bit for each square of the block: 1 and 2 for the upper pair, 4 and 8 for the lower. 9
      // (1 + 8) and 6 (2 + 4) are the two cases of land touching just at a corner.
      const uint32_t a = (pixel(from, x, y) != 0 ? 1u : 0u) | (pixel(from, x + 1, y) != 0 ? 2u : 0u) |
                         (pixel(from, x, y + 1) != 0 ? 4u : 0u) | (pixel(from, x + 1, y + 1) != 0 ? 8u : 0u);
      if (a == 6 || a == 9) {
        // The map still holds heights here, so kWater, 1, makes land of height 1. Higher ground
        // among the three squares is lowered to 1 as well.
        paint(from, x + 1, y, kWater);
        paint(from, x, y + 1, kWater);
        paint(from, x + 1, y + 1, kWater);
        if (x > 0) --x;
        continue;
      }
      ++y;
    }
    ++x;
  }
}

// Heights become colours; height-1 land takes its latitude band from a ragged edge (one draw each).
void colour_by_temperature(uint32_t from) {
  const int16_t temperature = world_param(1);
  for (int32_t x = 0; x < kMapWidth; ++x) {
    animate(from);
    for (int32_t y = 0; y < kMapHeight; ++y) {
      const uint8_t h = pixel(from, x, y);
      if (h == 0) {
        paint(from, x, y, kWater);
      } else if (h == 1) {
        // Just land of height 1 draws a random number, so the number of draws depends on the shape
        // of the land.
        const int16_t r = random_below(from, 8);
        const int16_t d = u16(std::abs(29 - (y + r)));
        // Bands are six rows deep, counted from row 29 less the ragged 0 to 7. With temperature 1,
        // y 25 and r 4 give d = 0, q = 0 and kHot; y 5 and r 0 give d = 24, q = 4 and kCool. A
        // higher temperature moves the cold bands outward.
        const int16_t q = u16(s16(d - temperature + 1) / 6);
        if (q == 0 || q == -1) paint(from, x, y, kHot);
        else if (q == 1 || q == 2) paint(from, x, y, kTemperate);
        else if (q == 3 || q == 4) paint(from, x, y, kCool);
        else if (q == 5 || q == 6) paint(from, x, y, kCold);
      } else {
        paint(from, x, y, h == 2 ? kHill : kMountain);
      }
    }
  }
}

// Two sweeps per row: the air takes up water over the sea and loses it over land, changing what it
// rains on.
void sweep_humidity(uint32_t from) {
  const int16_t climate = world_param(2);
  // The draw below takes 0 to loss - 1, so a wetter climate dries the air more slowly: climate 0
  // gives 7, 1 gives 5 and 2 gives 3.
  const int16_t loss = u16(7 - 2 * climate);
  for (int32_t l = 0; l < kMapHeight; ++l) {
    const int16_t v = u16(std::abs(25 - l));
    int16_t s = 0;
    for (int32_t x = 0; x < kMapWidth; ++x) {
      animate(from);
      const uint8_t c = pixel(from, x, l);
      if (c == kWater) {
        // Water adds one unit a square up to a limit set by latitude. With climate 1, row 5 has v
        // = 20 and a limit of 4 + 8 = 12, while row 13 has v = 12 and a limit of 4.
        if (s16(4 * climate + std::abs(12 - v)) > s) ++s;
        continue;
      }
      // Dry air passes over without changing the land and without a draw. The check precedes the
      // loss, so a square is still changed when its own draw uses up the last of the moisture.
      if (s <= 0) continue;
      s = u16(s - random_below(from, loss));
      switch (c) {
        case kTemperate: paint(from, x, l, kWet10); break;
        case kCool: paint(from, x, l, kCold); break;
        case kHill: paint(from, x, l, kDry2); break;
        // A mountain takes three units more, which leaves less for the land behind it.
        case kMountain: s = u16(s - 3); break;
        case kHot: paint(from, x, l, kTemperate); break;
        default: break;
      }
    }
    int16_t n = 0;
    // The second sweep runs the other way over colours the first has already changed, so
    // kTemperate can become kWet10 in the first and kWet11 or kDry3 in the second. Exchanging the
    // sweeps would give another map.
    for (int32_t x = kMapWidth - 1; x >= 0; --x) {
      animate(from);
      const uint8_t c = pixel(from, x, l);
      if (c == kWater) {
        if (s16(climate + v / 2) > n) ++n;
        continue;
      }
      if (n <= 0) continue;
      n = u16(n - random_below(from, loss));
      switch (c) {
        case kDry3: paint(from, x, l, kDry2); break;
        case kTemperate: paint(from, x, l, kWet10); break;
        case kWet10:
          paint(from, x, l, v < 10 ? kWet11 : kDry3);
          // The air is left below zero, so it must cross three squares of water before it can
          // change land again.
          n = -2;
          break;
        case kHill: paint(from, x, l, kDry2); break;
        case kMountain:
          n = u16(n - 3);
          paint(from, x, l, kDry2);
          break;
        case kHot: paint(from, x, l, kTemperate); break;
        default: break;
      }
    }
  }
}

// Erosion alternates a random square with one random neighbour of it.
void erode(uint32_t from) {
  // Ages 0, 1 and 2 give 800, 1600 and 2400 steps.
  const int16_t steps = u16(800 * world_param(3) + 800);
  int32_t x = 0, y = 0;
  for (int16_t i = 0; i < steps;) {
    animate(from);
    // Even steps pick a fresh square and odd ones move to a neighbour of it. x and y must
    // therefore keep their values between rounds.
    if ((i & 1) != 0) {
      const int16_t r = random_below(from, 8);
      x += dir_dx(r + 1);
      y += dir_dy(r + 1);
    } else {
      x = random_below(from, kMapWidth);
      y = random_below(from, kMapHeight);
    }
    ++i;
    // The table is indexed by the present colour, and 0 leaves the square as it is. Repeated
    // visits can take a square from kHot through kTemperate and kHill to kMountain, which
    // TryErodeMountainToLake may then turn to water.
    static constexpr uint8_t kNext[16] = {0, 0, kWet11, kWet10, 0, 0, kHill, kHill, 0, 0, kDry2, kDry3, kMountain, 0, kTemperate, kMountain};
    const uint8_t c = pixel(from, x, y);
    if (c == kMountain)
      rt_call_caller_pops(TryErodeMountainToLake, from, u16(x), u16(y));
    else if (c < 16 && kNext[c] != 0)
      paint(from, x, y, kNext[c]);
  }
}

}  // namespace world_generate_steps

namespace {

constexpr uint32_t kEarthPictureCallReturn = 0x1028009B;

// The Earth map: picture 137 less 10 in every byte of the buffer, all layers. The picture is part of
// the game's data: without it (or with fewer than the buffer's bytes) no world can be made, and a
// world of zeros would be a failure passed off as a map, so the game ends with the fatal box.
void read_earth_map(uint32_t from, uint16_t bp) {
  // The old buffer is given up and a new one stored in the global, so a buffer pointer read before
  // this call must not be used after it.
  rt_call_caller_pops(DisposPtr, from, gg_read32(gg::g_lpScreenBuffer));
  gg_write32(gg::g_lpScreenBuffer, 0, rt_call_caller_pops(NewPtr, from, kBufferBytes));
  const FarPtr port = vm_stack_ptr(static_cast<uint16_t>(bp - gr_port::kBytes));
  const uint32_t read = rt_call_caller_pops(GR_PicRead, kEarthPictureCallReturn, kEarthPicture, uint16_t{0}, port);
  const uint16_t pixels = static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kPixels)));
  // Three things must hold before the pixels are touched: the read succeeded, it left a handle,
  // and the block has at least 64000 bytes.
  if ((read & 0xFFFFu) != 0 || pixels == 0 || GlobalSize(pixels) < kBufferBytes)
    host_fatal("The Earth map, picture 137 of the game's resource files qordata0.rsc to qordata4.rsc, cannot be read.");
  const FarPtr bytes = GlobalLock(pixels);
  for (uint32_t i = 0; i < kBufferBytes; ++i) {
    const FarPtr at = vm_far_add(bytes, i);
    // The picture's own memory is shifted first and then copied whole: a byte of 11 becomes 1,
    // kWater. The port is closed after the copy, since its pixels are still needed for it.
    vm_write8(at, static_cast<uint8_t>(vm_read8(at) - 10));
  }
  hmemcpy(gg_read32(gg::g_lpScreenBuffer), bytes, static_cast<int32_t>(kBufferBytes));
  GlobalUnlock(pixels);
  rt_call_caller_pops(GR_PortClose, from, port);
}

}  // namespace

uint32_t GenerateWorldMap(uint32_t ret, uint16_t earth) {
  return fr_framed(VM_FN(GenerateWorldMap), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(GenerateWorldMap);
    gg_write16(gg::g_playOnEarth, 0, earth);
    rt_call_caller_pops(SetGameCursor, from, 131);
    rt_call_caller_pops(PlaySoundEffect, from, 4, 0);
    // RaiseRandomLandmass only adds to this count, so it must start from zero. The completion flag
    // stays 0 until all the layers are built.
    gg_write16(gg::g_landElevationCount, 0, 0);
    gg_write16(gg::g_worldGenComplete, 0, 0);
    if (earth != 0) {
      read_earth_map(from, bp);
    } else {
      animate(from);
      fill(from, 0, 0, kBufferWidth, 200, 0);
      // Land mass 0, 1 and 2 ask for 640, 960 and 1280 raises.
      const int16_t target = u16(320 * world_param(0) + 640);
      do {
        rt_call_caller_pops(RaiseRandomLandmass, from);
        animate(from);
      } while (s16(gg_read16(gg::g_landElevationCount)) < target);
      rt_call_caller_pops(DrawScreenBufferRectOutline, from, 0, 0, 79, 49, 0);
      rt_call_caller_pops(DrawScreenBufferRectOutline, from, 1, 1, 77, 47, 0);
      // The order is fixed by what the bytes hold: joining works on heights, colouring turns them
      // into colours, humidity and erosion change colours, and rivers start from the hills that
      // remain.
      world_generate_steps::join_diagonal_contacts(from);
      world_generate_steps::colour_by_temperature(from);
      world_generate_steps::sweep_humidity(from);
      world_generate_steps::erode(from);
      rt_call_caller_pops(GenerateRivers, from);
    }
    // Clears the right half, which held the scratch land and the river backup. The river marks
    // saved at row 150 lie in the left half and survive.
    fill(from, 160, 0, 160, 200, 0);
    rt_call_caller_pops(LabelBodiesAndFinalizeMap, from);
    animate(from);
    gg_write16(gg::g_worldGenComplete, 0, 1);
    gr_set_screen_font(1);
  });
}

// ---------------------------------------------------------------------------------------------
// Rivers, bodies and the finished map.

uint32_t GenerateRivers(uint32_t ret) {
  return fr_framed(VM_FN(GenerateRivers), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GenerateRivers);
    // 8000 bytes are 4000 words, one for each of the 80 x 50 squares, so the lists have room even
    // if every square were a hill.
    constexpr uint32_t kListBytes = 8000;
    const FarPtr xs = rt_call_caller_pops(NewPtr, from, kListBytes);
    const FarPtr ys = rt_call_caller_pops(NewPtr, from, kListBytes);
    // Land mass 1 and climate 1 ask for 2 + 2 + 6 = 10 rivers.
    const int16_t target = u16(2 * world_param(0) + 2 * world_param(2) + 6);
    int16_t failures = 0, rivers = 0, attempts = 0;
    do {
      animate(from);
      // Saves the map with the mark layer below it, hence 100 rows: a rejected river must lose
      // both its squares and its marks. The hill list is also rebuilt on each attempt, because
      // rivers paint over hills.
      copy(from, 0, 0, 160, 100, 160, 0);
      uint16_t count = 0;
      for (int32_t x = 0; x < kMapWidth; ++x)
        for (int32_t y = 0; y < kMapHeight; ++y) {
          if (pixel(from, x, y) != kHill) continue;
          vm_write_word_at(xs, count, u16(x));
          vm_write_word_at(ys, count, u16(y));
          ++count;
        }
      // Stops when no hill is left or after more than 50 failures in a row; an accepted river
      // resets that count. The cleanup below still runs.
      if (count == 0 || failures > 50) break;
      const int16_t k = random_below(from, s16(count));
      const int32_t sx = s16(vm_read_word_at(xs, u16(k))), sy = s16(vm_read_word_at(ys, u16(k)));
      int32_t heading = 2 * random_below(from, 4), length = 0, x = sx, y = sy;
      bool beside_water = false;
      uint8_t entered = 0;
      for (;;) {
        animate(from);
        paint(from, x, y, kGenerateRiver);
        beside_water = false;
        for (uint32_t j = 1; j <= 7; j += 2)
          if (pixel(from, x + dir_dx(j), y + dir_dy(j)) == kWater) beside_water = true;
        const int32_t t = random_below(from, 2);
        // On even lengths the river goes straight on or turns by +2, on odd ones by -2 or not at
        // all, so it winds without curling the same way twice running. Heading 0 at length 1 with
        // t = 0 gives -2, wrapped to 6.
        const int32_t turn = ((heading + 2 * t - 2 * (length % 2)) % 8 + 8) % 8;
        if ((heading ^ 4) > turn) paint(from, x, y + kMapHeight, kRiverMark);
        x += dir_dx(turn + 1);
        y += dir_dy(turn + 1);
        // The next square is read before it would be painted, so the water, river or mountain that
        // stops the course keeps its colour.
        entered = pixel(from, x, y);
        ++length;
        if (beside_water || entered == kWater || entered == kGenerateRiver || entered == kMountain) break;
        heading = turn;
      }
      // A river is kept when it has at least five squares and ends beside water or in another
      // river. One that runs into a mountain away from water is undone.
      if (length < 5 || (!beside_water && entered != kGenerateRiver)) {
        copy(from, 160, 0, 160, 100, 0, 0);
        ++failures;
      } else {
        // Dry land around the source turns to kWet11. This reads the direction tables up to entry
        // 21, well past the eight neighbours.
        for (uint32_t j = 1; j <= 21; ++j) {
          const int32_t nx = sx + dir_dx(j), ny = sy + dir_dy(j);
          if (pixel(from, nx, ny) == kDry2) paint(from, nx, ny, kWet11);
        }
        ++rivers;
        failures = 0;
      }
      if (++attempts == 256) break;
    } while (rivers < target);
    // The marks move to row 150 to free the layer below the map, where label_pass writes its body
    // ids.
    copy(from, 0, kMapHeight, kMapWidth, kMapHeight, 0, 150);
    fill(from, 0, kMapHeight, kMapWidth, kMapHeight, 0);
    rt_call_caller_pops(DisposPtr, from, xs);
    rt_call_caller_pops(DisposPtr, from, ys);
  });
}

namespace {

// The labels of one pass live in g_tileVisibility at x * 50 + y.
uint8_t label_at(int32_t x, int32_t y) { return gg_read8(gg::g_tileVisibility, static_cast<uint32_t>(x * kMapHeight + y)); }
void set_label(int32_t x, int32_t y, uint8_t label) {
  gg_write8(gg::g_tileVisibility, static_cast<uint32_t>(x * kMapHeight + y), label);
}
int16_t body_size(uint32_t pass, uint32_t label) { return s16(gg_read16(gg::g_bodySizes, 64 * pass + label)); }
void set_body_size(uint32_t pass, uint32_t label, int16_t size) { gg_write16(gg::g_bodySizes, 64 * pass + label, u16(size)); }

// Pass 0 numbers the land, pass 1 the water: 8-connected bodies, ids 1-14 by size, 15 for the rest.
void label_pass(uint32_t from, uint32_t pass) {
  // 0 means not labelled. The table is shared with the tile visibility, whose former contents are
  // lost here.
  for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0);
  for (int32_t y = 0; y < kMapHeight; ++y) {
    int32_t cur = -1;
    for (int32_t x = 0; x < kMapWidth; ++x) {
      animate(from);
      const bool water = terrain(from, x, y) == kGenerateOcean;
      // A square of the other kind breaks the run, so the next square of this kind must find its
      // label from the row above or take a new one.
      if (water != (pass == 1)) {
        cur = -1;
        continue;
      }
      if (y > 0) {
        // Looks at the three neighbours above, or two at the map's sides; bodies do not join
        // across the east-west edge.
        for (int32_t d = x == 0 ? 0 : -1; d <= (x == kMapWidth - 1 ? 0 : 1); ++d) {
          const uint8_t nl = label_at(x + d, y - 1);
          if (nl == 0) continue;
          // Two labels have met, as at the foot of a U. Everything scanned so far under cur is
          // renamed, its size moves to nl, and cur drops to size 0, which makes that label free
          // for a new body.
          if (cur != -1 && cur != nl) {
            for (int32_t my = 0; my <= y; ++my)
              for (int32_t mx = 0; mx < kMapWidth; ++mx)
                if (label_at(mx, my) == cur) set_label(mx, my, nl);
            set_body_size(pass, nl, u16(body_size(pass, nl) + body_size(pass, cur)));
            set_body_size(pass, cur, 0);
          }
          cur = nl;
        }
      }
      if (cur == -1) {
        // The size table has room for labels 1 to 63 only: with all of them in use the square
        // joins the last one, where it is counted.
        cur = 1;
        while (cur < kLabelLimit && body_size(pass, cur) != 0) ++cur;
      }
      set_label(x, y, static_cast<uint8_t>(cur));
      set_body_size(pass, cur, u16(body_size(pass, cur) + 1));
    }
  }
  // Rank by size, larger first, equal sizes in label order: rank[r] is the label at rank r, id[k]
  // the id of label k.
  animate(from);
  // An empty rank holds label 0, whose size must be 0 for a real body to beat it. Labels of size 0
  // never win a rank and keep id 15.
  uint16_t rank[16] = {};
  uint16_t id[64] = {};
  for (uint32_t k = 1; k <= kLabelLimit; ++k) {
    animate(from);
    id[k] = 15;
    for (uint32_t r = 1; r <= 14; ++r) {
      if (body_size(pass, k) <= body_size(pass, rank[r])) continue;
      // Moves smaller bodies down one rank and corrects their ids; one pushed past rank 14 gets
      // 15. Sizes 5, 9 and 9 for labels 1 to 3 end as ids 3, 1 and 2.
      for (uint32_t q = 15; q > r; --q) {
        id[rank[q - 1]] = u16(q);
        rank[q] = rank[q - 1];
      }
      id[k] = u16(r);
      rank[r] = u16(k);
      break;
    }
  }
  // Label 0 is the other pass's kind: its squares keep what that pass wrote.
  id[0] = 0;
  for (int32_t x = 0; x < kMapWidth; ++x) {
    animate(from);
    for (int32_t y = 0; y < kMapHeight; ++y) {
      const uint16_t body = id[label_at(x, y)];
      if (body != 0) paint(from, x, y + kMapHeight, body);
    }
  }
  // The sizes are gathered first because ids and labels use the same slots: writing them directly
  // would overwrite a label's size before it is read.
  int16_t sizes[15] = {};
  for (uint32_t r = 1; r <= 14; ++r) sizes[r] = body_size(pass, rank[r]);
  for (uint32_t r = 1; r <= 14; ++r) set_body_size(pass, r, sizes[r]);
  set_body_size(pass, 0, 0);
  // Id 15 stands for all the small bodies together, so its size is a fixed 1 and not their sum.
  set_body_size(pass, 15, 1);
}

}  // namespace

uint32_t LabelBodiesAndFinalizeMap(uint32_t ret) {
  return fr_framed(VM_FN(LabelBodiesAndFinalizeMap), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(LabelBodiesAndFinalizeMap);
    // Both passes must come first, since the zone links and the site values read the body ids they
    // write.
    label_pass(from, 0);
    label_pass(from, 1);
    animate(from);
    rt_call_caller_pops(BuildLandZoneLinks, from, 1);
    rt_call_caller_pops(BuildSeaZoneLinks, from, 1);
    animate(from);
    rt_call_caller_pops(ComputeCitySiteValues, from);
    animate(from);
    // The polar rows are painted last, so body ids, zone links and site values reflect the map
    // before them. The specks take 80 draws, one for each of four rows in 20 rounds, and may fall
    // on the same square.
    fill(from, 0, 0, kMapWidth, 1, kCold);
    fill(from, 0, kMapHeight - 1, kMapWidth, 1, kCold);
    for (int32_t i = 0; i < 20; ++i)
      for (const int32_t row : {0, 1, kMapHeight - 2, kMapHeight - 1}) fill(from, random_below(from, kMapWidth), row, 1, 1, kCool);
    animate(from);
  });
}

// ---------------------------------------------------------------------------------------------
// Global warming.

uint32_t ApplyGlobalWarming(uint32_t ret, uint16_t events) {
  return fr_framed(VM_FN(ApplyGlobalWarming), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ApplyGlobalWarming);
    rt16::rt_call_strcpy(from, gg_addr(gg::g_messageText), gg_addr(gg::g_strGlobalWarmingNews));
    rt_call_caller_pops(ShowNewspaper, from, 0xFFFF);
    const int16_t n = s16(events);
    const uint16_t human = gg_read16(gg::g_humanPlayer);
    for (int32_t x = 0; x < kMapWidth; ++x) {
      for (int32_t y = 0; y < kMapHeight; ++y) {
        const uint16_t t = terrain(from, x, y);
        if (t > 3) continue;
        int16_t sea = 0;
        for (uint32_t i = 1; i <= 8; ++i)
          if (terrain(from, x + dir_dx(i), y + dir_dy(i)) == kGenerateOcean) ++sea;
        const uint32_t seen = static_cast<uint32_t>(x * kMapHeight + y);
        // Each event lowers the bar: with n = 1 a square needs six sea neighbours, with n = 3
        // four. This test comes first, so a coastal square that passes it never reaches the
        // pattern test.
        if (sea >= 7 - n) {
          gg_write8(gg::g_tileVisibility, seen, gg_read8(gg::g_tileVisibility, seen) | 1u);
          paint(from, x, y, t == 3 ? kWet11 : kDry3);
          rt_call_caller_pops(ClearTileImprovementBits, from, 6, u16(x), u16(y));  // the landed routine takes the bits first
        } else if ((11 * x + 13 * y) % 8 == n) {
          // A fixed pattern picks about one remaining square in eight, with no random draw: (1, 0)
          // gives 11 % 8 = 3 and changes at the third event. Values of n above 7 match nothing.
          gg_write8(gg::g_tileVisibility, seen, gg_read8(gg::g_tileVisibility, seen) | 1u);
          paint(from, x, y, t < 2 ? kHot : kTemperate);
        } else {
          continue;
        }
        // The square is redrawn just when the human player's bit is set. Bit 0 was set a moment
        // ago, so player 0 sees every change.
        if (((gg_read8(gg::g_tileVisibility, seen) >> (human & 15)) & 1u) != 0)
          rt_call_caller_pops(RedrawMapSquare, from, u16(x), u16(y));
      }
    }
  });
}
