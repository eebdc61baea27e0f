// Code segment 1128: goto path finding. A step comes from a cost search over a window round a near
// target, from a waypoint that the zone links give for a far one, and when both fail from a greedy
// choice among the eight neighbours.
#include "game/units/units_goto.h"

#include <algorithm>
#include <cstdlib>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_squares.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kNone = 0xFFFF;
constexpr uint8_t kNoGoto = 0xFF, kNoDir = 0xFF;
constexpr uint32_t kTypeDomain = 2, kTypeMoves = 4;
constexpr int16_t kDomainAir = 1, kDomainSea = 2;
constexpr uint16_t kCityBit = 0x01, kRoadBit = 0x08;
constexpr int16_t kSeam = 74, kNearSpan = 6;     // a column difference of 74 or more is near, across the seam
constexpr int16_t kWindowReach = 8;              // window squares lie less than this from the target
constexpr int16_t kWindowCells = 225;            // 15 x 15: the queue is never read past them
constexpr uint32_t kRing = 256;
constexpr int16_t kCellMax = 127;                // the window's costs are signed bytes
constexpr int16_t kNoStep = 99, kNoScore = 9999, kGotoLimit = 999;
constexpr int16_t kShiftNear = 72;               // a neighbour this far from the target lies across the seam
constexpr int16_t kSmallBody = 5;
constexpr uint16_t kScratchNation = 0, kScratchUnit = 127, kProbeSeaType = 16, kProbeLandType = 1;
constexpr int16_t kProbeReach = 7;
constexpr int16_t kZoneSquares = 4, kZoneColumns = 20, kZoneRows = 13, kZoneLimit = 18;
constexpr uint32_t kZones = 260;
constexpr uint8_t kFreeType = 0xFF;

int16_t sword(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
int16_t dir_dx(uint32_t d) { return sword(gg::g_dirDX, d); }
int16_t dir_dy(uint32_t d) { return sword(gg::g_dirDY, d); }
int16_t type_word(uint8_t type, uint32_t field) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}
int16_t terrain_cost(uint16_t terrain) {
  return static_cast<int8_t>(vm_read8(gg_byte_addr(gg::g_terrainTypes, terrain * gg::g_terrainTypes.element_bytes)));
}
void set_path_target(int16_t x, int16_t y) {
  gg_write16(gg::g_pathTargetX, 0, u16(x));
  gg_write16(gg::g_pathTargetY, 0, u16(y));
}
uint32_t cell_of(int16_t x, int16_t y, int16_t tx, int16_t ty) {
  return static_cast<uint32_t>((x - tx + kWindowReach) * 16 + (y - ty + kWindowReach));
}
int8_t cell(uint32_t c) { return static_cast<int8_t>(gg_read8(gg::g_pathCostGrid, c)); }
// A queued coordinate of the window, kept as a byte: every one lies within 7 of the target's, which
// recovers it whatever the target (even one off the map, where a plain signed byte would not).
int16_t queued(uint8_t b, int16_t target) {
  return s16(target + static_cast<int8_t>(static_cast<uint8_t>(b - static_cast<uint8_t>(target))));
}

// The square queries a goto search makes, from the function that makes them.
struct Squares {
  uint32_t from;
  uint16_t wrap(int16_t x) const { return u16(rt_call_caller_pops(WrapMapX, from, u16(x))); }
  uint16_t terrain(int16_t x, int16_t y) const { return u16(rt_call_caller_pops(GetTerrainType, from, u16(x), u16(y))); }
  uint16_t improvements(int16_t x, int16_t y) const {
    return u16(rt_call_caller_pops(GetTileImprovements, from, u16(x), u16(y)));
  }
  bool city(int16_t x, int16_t y) const { return (improvements(x, y) & kCityBit) != 0; }
  bool road(int16_t x, int16_t y) const { return rt_call_caller_pops(TileHasRoad, from, u16(x), u16(y)) != 0; }
  // Ocean for a sea unit, land for any other.
  bool fits(int16_t x, int16_t y, bool sea) const { return (terrain(x, y) == kGgTerrainOcean) == sea; }
};

// The squares of one search's window as the search asks for them, each asked of the game once: nothing
// the search does changes a square, so a later question of the same square has the same answer. A
// square is named by its place in the window (its column before the seam's wrap).
struct WindowSquare {
  uint8_t known = 0;
  bool on_map = false, enterable = false;
  int16_t wx = 0;
  uint16_t terrain = 0, improvements = 0;
};
// What a search made on the host asked of each square of its window: a square is taken from it the
// first time the window's caller asks for it after the search.
class WindowAnswers {
 public:
  virtual WindowSquare square(uint32_t c) const = 0;

 protected:
  ~WindowAnswers() = default;
};

class WindowSquares {
 public:
  using Square = WindowSquare;
  WindowSquares(UnitsSquareCalls& q, int16_t tx, int16_t ty) : q_(q), tx_(tx), ty_(ty) {}
  Square& at(int16_t x, int16_t y) {
    const uint32_t c = cell_of(x, y, tx_, ty_) & 0xFFu;
    if (answers_ != nullptr && !(squares_[c].known & kKnownTaken)) squares_[c] = answers_->square(c);
    return squares_[c];
  }
  int16_t wrap(int16_t x, int16_t y) { return wrap(at(x, y), x); }
  int16_t wrap(Square& s, int16_t x) {
    return once(s, kKnownWrap, &Square::wx, [&] { return s16(q_.wrap(u16(x))); });
  }
  bool on_map(Square& s, int16_t x, int16_t y) {
    return once(s, kKnownOnMap, &Square::on_map, [&] { return q_.on_map(u16(wrap(s, x)), u16(y)); });
  }
  uint16_t terrain(Square& s, int16_t x, int16_t y) {
    return once(s, kKnownTerrain, &Square::terrain, [&] { return q_.terrain(u16(wrap(s, x)), u16(y)); });
  }
  // TileHasRoad and the city bit both read the square's improvements.
  uint16_t improvements(Square& s, int16_t x, int16_t y) {
    return once(s, kKnownImprovements, &Square::improvements, [&] { return q_.improvements(u16(wrap(s, x)), u16(y)); });
  }
  bool road(int16_t x, int16_t y) { return road(at(x, y), x, y); }
  bool road(Square& s, int16_t x, int16_t y) { return (improvements(s, x, y) & kRoadBit) != 0; }
  bool fits_or_city(int16_t x, int16_t y, bool sea) { return fits_or_city(at(x, y), x, y, sea); }
  bool fits_or_city(Square& s, int16_t x, int16_t y, bool sea) {
    return (terrain(s, x, y) == kGgTerrainOcean) == sea || (improvements(s, x, y) & kCityBit) != 0;
  }
  // Whether the search may enter the square, kept after the first time: that time asks all the
  // queries the answer needs, so asking again would ask nothing. The first time is out of line, so
  // that the search's loop keeps its values in registers.
  bool enterable(Square& s, int16_t x, int16_t y, bool sea) {
    if (!(s.known & kKnownEnterable)) learn_enterable(s, x, y, sea);
    return s.enterable;
  }
  bool road_of(Square& s, int16_t x, int16_t y) {
    if (!(s.known & kKnownImprovements)) learn_improvements(s, x, y);
    return (s.improvements & kRoadBit) != 0;
  }

  static constexpr uint8_t kKnownWrap = 1, kKnownOnMap = 2, kKnownTerrain = 4, kKnownImprovements = 8,
                           kKnownEnterable = 16, kKnownTaken = 32;
  // The squares are taken from `answers` from now on (which outlives the window's use).
  void take(const WindowAnswers& answers) { answers_ = &answers; }

 private:
  [[gnu::noinline]] void learn_enterable(Square& s, int16_t x, int16_t y, bool sea) {
    s.enterable = on_map(s, x, y) && fits_or_city(s, x, y, sea);
    s.known |= kKnownEnterable;
  }
  [[gnu::noinline]] void learn_improvements(Square& s, int16_t x, int16_t y) { improvements(s, x, y); }
  // The square's field, asked of the game the first time only.
  template <class T, class Ask>
  static T once(Square& s, uint8_t flag, T Square::*field, Ask ask) {
    if (!(s.known & flag)) {
      s.*field = ask();
      s.known |= flag;
    }
    return s.*field;
  }
  UnitsSquareCalls& q_;
  int16_t tx_, ty_;
  const WindowAnswers* answers_ = nullptr;
  Square squares_[256];
};

// The window's cost grid and ring queue, on the host while the search's squares are answered there
// (a stop address, or a probe on a square query, keeps them on the accessors with every other read).
// A search runs on one view or the other, so that the host's has no test of which it is per byte.
constexpr uint32_t kWindowGridBytes = 256;
struct HostWindowBytes {
  uint8_t* grid = nullptr;
  uint8_t* qx = nullptr;
  uint8_t* qy = nullptr;
  // The three tables whole on the host, or all null.
  static HostWindowBytes find() {
    HostWindowBytes b{vm_try_host(gg_addr(gg::g_pathCostGrid), kWindowGridBytes), vm_try_host(gg_addr(gg::g_pathQueueX), kRing),
                      vm_try_host(gg_addr(gg::g_pathQueueY), kRing)};
    if (b.grid == nullptr || b.qx == nullptr || b.qy == nullptr) return {};
    return b;
  }
  int8_t cost(uint32_t c) const { return c < kWindowGridBytes ? static_cast<int8_t>(grid[c]) : cell(c); }
  void set_cost(uint32_t c, uint8_t k) const {
    if (c < kWindowGridBytes) grid[c] = k;
    else gg_write8(gg::g_pathCostGrid, c, k);
  }
  uint8_t x(uint32_t i) const { return qx[i % kRing]; }
  uint8_t y(uint32_t i) const { return qy[i % kRing]; }
  void put(uint32_t i, uint8_t x, uint8_t y) const {
    qx[i % kRing] = x;
    qy[i % kRing] = y;
  }
};
struct GameWindowBytes {
  int8_t cost(uint32_t c) const { return cell(c); }
  void set_cost(uint32_t c, uint8_t k) const { gg_write8(gg::g_pathCostGrid, c, k); }
  uint8_t x(uint32_t i) const { return static_cast<uint8_t>(gg_read8(gg::g_pathQueueX, i)); }
  uint8_t y(uint32_t i) const { return static_cast<uint8_t>(gg_read8(gg::g_pathQueueY, i)); }
  void put(uint32_t i, uint8_t x, uint8_t y) const {
    gg_write8(gg::g_pathQueueX, i, x);
    gg_write8(gg::g_pathQueueY, i, y);
  }
};

// The window's search on the host: each square's answers are looked up once at the start into
// tables by cell, and the relaxation reads them without a branch on a square's answers. A query the
// search asks is the first time it needs that answer of a square; the last of each callee is kept as
// it goes (its event's time and its cell) and noted at the end, in their order, and a square's
// answers and what the search asked of it are taken by the window when its caller asks for it.
// A cell's neighbours are at fixed offsets, so the tables carry a border of cells outside the
// window. False, with nothing written or noted, where it cannot stand for the search: a direction
// step longer than one, a window whose columns or rows pass the word's end, a terrain past the
// sixteen whose costs it keeps.
constexpr uint32_t kHostCells = 18 * 16;  // the window's cells with a column of border either side
constexpr uint32_t kTargetCell = 8 * 16 + 8;
constexpr uint8_t kCellEnterable = 1, kCellRoad = 2, kCellUnfit = 4, kCellOnMap = 8, kCellUnit = 16;

class HostWindowSearch final : public WindowAnswers {
 public:
  HostWindowSearch(UnitsSquareCalls& q, int16_t tx, int16_t ty, bool sea) : q_(q), tx_(tx), ty_(ty), sea_(sea) {}

  bool run(WindowSquares& window, const HostWindowBytes& host, int16_t ux, int16_t uy, bool single_move,
           const int16_t* ddx, const int16_t* ddy, int16_t limit) {
    constexpr int16_t kFar = 0x7FFF - kWindowReach;
    if (tx_ > kFar || tx_ < -kFar || ty_ > kFar || ty_ < -kFar) return false;
    int32_t offset[9] = {};
    for (uint32_t d = 1; d <= 8; ++d) {
      if (std::abs(ddx[d]) > 1 || std::abs(ddy[d]) > 1) return false;
      offset[d] = ddx[d] * 16 + ddy[d];
    }
    uint8_t flags[kHostCells] = {};
    int16_t step[kHostCells];
    int16_t costs[16];
    uint16_t costs_known = 0;
    std::fill(step, step + kHostCells, int16_t{3});
    if (!answer(kTargetCell).on_map && (q_.improvements_on_host(u16(wrap_of(8)), u16(ty_)) & kRoadBit) != 0)
      flags[kTargetCell] = kCellRoad;
    // The window's rows on the map: those of its cells off it stay unenterable.
    uint32_t first_row = 16, end_row = 1;
    for (uint32_t row = 1; row < 16; ++row)
      if (u16(y_of(row)) < kGgMapHeight) {
        first_row = std::min(first_row, row);
        end_row = row + 1;
      }
    for (uint32_t col = 1; col < 16; ++col) {
      const int16_t wx = wrap_of(col);
      if (u16(wx) >= kGgMapWidth) continue;
      for (uint32_t row = first_row; row < end_row; ++row) {
        const uint32_t c = col * 16 + row;
        const int16_t y = y_of(c);
        uint16_t terrain, improvements;
        q_.map_square_on_host(u16(wx), u16(y), terrain, improvements);
        const bool fits = (terrain == kGgTerrainOcean) == sea_;
        const bool enterable = fits || (improvements & kCityBit) != 0;
        flags[c] = static_cast<uint8_t>(kCellOnMap | (enterable ? kCellEnterable : 0) | (fits ? 0 : kCellUnfit) |
                                        ((improvements & kRoadBit) != 0 ? kCellRoad : 0) |
                                        (wx == ux && y == uy ? kCellUnit : 0));
        if (enterable && !single_move) {
          if (terrain >= 16) return false;
          if (!(costs_known & (1u << terrain))) {
            costs[terrain] = terrain_cost(terrain);
            costs_known = static_cast<uint16_t>(costs_known | 1u << terrain);
          }
          step[c] = s16(3 * costs[terrain]);
        }
      }
    }
    // The border's cells count as checked already: a check of one asks nothing.
    std::fill(checked_, checked_ + kHostCells, uint8_t{1});
    for (uint32_t col = 1; col < 16; ++col) std::fill(checked_ + col * 16 + 1, checked_ + col * 16 + 16, uint8_t{0});
    // Each callee's last question as (time << 2 | callee) << 9 | cell, a time an event's number
    // times four: a check asks wrap, on-map, terrain and improvements in that order, a queued square
    // its wrap then its improvements.
    uint32_t last_wrap = 0, last_on_map = 0, last_terrain = 0, last_improvements = 0;
    uint8_t grid[kHostCells] = {};
    uint8_t ring[kRing];
    grid[kTargetCell] = 1;
    ring[0] = kTargetCell;
    host.put(0, static_cast<uint8_t>(tx_), static_cast<uint8_t>(ty_));
    int16_t path_cost = limit;
    uint32_t tail = 1;
    for (uint32_t head = 0; head != tail && head < kWindowCells; ++head) {
      const uint32_t c = ring[head];
      const int16_t h = static_cast<int8_t>(grid[c]);
      if (h > path_cost) continue;
      const uint32_t event = head * 9 + 1;
      // Only the target is queued before a check has asked its wrap.
      if (head == 0) {
        target_asked_ = true;
        last_wrap = event * 4 << 11 | c;
      }
      if (flags[c] & kCellUnit) {
        path_cost = h;
        continue;
      }
      if (!improvements_known_[c]) {
        improvements_known_[c] = 1;
        last_improvements = ((event * 4 + 1) << 2 | 3) << 9 | c;
      }
      const bool from_road = (flags[c] & kCellRoad) != 0;
      for (uint32_t d = 1; d <= 8; ++d) {
        const auto n = static_cast<uint32_t>(static_cast<int32_t>(c) + offset[d]);
        const uint32_t at = (event + d) * 4 << 11 | n;
        const uint8_t f = flags[n];
        const bool first = checked_[n] == 0;
        checked_[n] = 1;
        const bool ok = (f & kCellEnterable) != 0;
        const bool asks_improvements =
            !improvements_known_[n] && ((first && (f & kCellUnfit) != 0) || (from_road && ok));
        improvements_known_[n] = static_cast<uint8_t>(improvements_known_[n] | asks_improvements);
        last_wrap = first && n != kTargetCell ? at : last_wrap;
        last_on_map = first ? at + (5 << 9) : last_on_map;
        last_terrain = first && (f & kCellOnMap) != 0 ? at + (10 << 9) : last_terrain;
        last_improvements = asks_improvements ? at + (15 << 9) : last_improvements;
        const int16_t k = s16(h + (from_road && (f & kCellRoad) != 0 ? int16_t{1} : step[n]));
        const int16_t was = static_cast<int8_t>(grid[n]);
        const bool better = ok & (k <= kCellMax) & ((was == 0) | (was > k));
        grid[n] = better ? static_cast<uint8_t>(k) : grid[n];
        ring[tail] = better ? static_cast<uint8_t>(n) : ring[tail];
        host.qx[tail] = better ? static_cast<uint8_t>(tx_ + static_cast<int32_t>(n >> 4) - kWindowReach) : host.qx[tail];
        host.qy[tail] = better ? static_cast<uint8_t>(y_of(n)) : host.qy[tail];
        tail = (tail + better) % kRing;
      }
    }
    std::copy(grid, grid + kWindowGridBytes, host.grid);
    gg_write16(gg::g_pathCost, 0, u16(path_cost));
    uint32_t last[4] = {last_wrap, last_on_map, last_terrain, last_improvements};
    std::sort(last, last + 4);
    for (const uint32_t l : last) {
      if (l == 0) continue;
      const uint32_t c = l & 0x1FFu;
      const WindowSquare a = answer(c);
      switch (l >> 9 & 3) {
        case 0: q_.noted(UnitsSquareCalls::kWrap, u16(x_of(c)), 0, u16(a.wx)); break;
        case 1: q_.noted(UnitsSquareCalls::kOnMap, u16(a.wx), u16(y_of(c)), a.on_map ? 1 : 0); break;
        case 2: q_.noted(UnitsSquareCalls::kTerrain, u16(a.wx), u16(y_of(c)), a.terrain); break;
        default: q_.noted(UnitsSquareCalls::kImprovements, u16(a.wx), u16(y_of(c)), a.improvements); break;
      }
    }
    window.take(*this);
    return true;
  }

  WindowSquare square(uint32_t c) const override {
    WindowSquare a = answer(c);
    a.known = WindowSquares::kKnownTaken;
    if (!checked_[c]) {
      a.known |= c == kTargetCell && target_asked_ ? WindowSquares::kKnownWrap : 0;
    } else {
      a.known |= WindowSquares::kKnownWrap | WindowSquares::kKnownOnMap | WindowSquares::kKnownEnterable;
      if (a.on_map) a.known |= WindowSquares::kKnownTerrain;
    }
    if (improvements_known_[c]) a.known |= WindowSquares::kKnownImprovements;
    return a;
  }

 private:
  int16_t x_of(uint32_t c) const { return s16(tx_ + static_cast<int32_t>(c >> 4) - kWindowReach); }
  int16_t y_of(uint32_t c) const { return s16(ty_ + static_cast<int32_t>(c & 15u) - kWindowReach); }
  int16_t wrap_of(uint32_t col) const {
    const int16_t x = x_of(col * 16);
    constexpr auto kWidth = static_cast<int16_t>(kGgMapWidth);
    return x < 0 ? s16(x + kWidth) : x >= kWidth ? s16(x - kWidth) : x;
  }
  // The square's answers as the host gives them.
  WindowSquare answer(uint32_t c) const {
    WindowSquare a;
    a.wx = wrap_of(c >> 4);
    const int16_t y = y_of(c);
    a.on_map = u16(a.wx) < kGgMapWidth && u16(y) < kGgMapHeight;
    a.improvements = q_.improvements_on_host(u16(a.wx), u16(y));
    if (a.on_map) {
      a.terrain = q_.terrain_on_host(u16(a.wx), u16(y));
      a.enterable = (a.terrain == kGgTerrainOcean) == sea_ || (a.improvements & kCityBit) != 0;
    }
    return a;
  }

  UnitsSquareCalls& q_;
  int16_t tx_, ty_;
  bool sea_;
  bool target_asked_ = false;
  uint8_t checked_[kHostCells];
  uint8_t improvements_known_[kHostCells] = {};
};

// Set by FindAccessibleZone: its last call made a probe that failed, so the path target holds what
// that probe left there, not a zone.
bool zone_probe_failed = false;

}  // namespace


uint32_t WrapMapX(uint32_t ret, uint16_t x) {
  return fr_framed_leaf(VM_FN(WrapMapX), ret, [&](uint16_t) {
    constexpr int16_t kMapWidth = kGgMapWidth;
    const int16_t v = static_cast<int16_t>(x);
    return rt_set_ax(static_cast<uint16_t>(v < 0 ? v + kMapWidth : v >= kMapWidth ? v - kMapWidth : v));
  });
}

uint32_t FindPathDirection(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t limit) {
  return fr_framed(VM_FN(FindPathDirection), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FindPathDirection);
    UnitsSquareCalls q(from);
    const UnitRecord u = unit_record(nation, unit);
    const bool sea = type_word(u.type(), kTypeDomain) == kDomainSea;
    const bool single_move = type_word(u.type(), kTypeMoves) == 1;
    const int16_t ux = u.x(), uy = u.y();
    const int16_t tx = sword(gg::g_pathTargetX), ty = sword(gg::g_pathTargetY);
    // Nothing the search calls writes the directions or the search's cost, so each is read once.
    int16_t ddx[9], ddy[9];
    for (uint32_t d = 1; d <= 8; ++d) {
      ddx[d] = dir_dx(d);
      ddy[d] = dir_dy(d);
    }
    gg_write16(gg::g_pathSearchTargetX, 0, u16(tx));
    gg_write16(gg::g_pathSearchTargetY, 0, u16(ty));
    vm_fill_far(gg_addr(gg::g_pathCostGrid), 0, gg::g_pathCostGrid.bytes());
    const HostWindowBytes host = q.on_host() ? HostWindowBytes::find() : HostWindowBytes{};
    WindowSquares window(q, tx, ty);
    HostWindowSearch on_host(q, tx, ty, sea);
    // Each terrain's move cost read once, the first time the search needs it.
    int16_t costs[16];
    uint16_t costs_known = 0;
    const auto cost_of = [&](uint16_t terrain) {
      if (terrain >= 16) return terrain_cost(terrain);
      if (!(costs_known & (1u << terrain))) {
        costs[terrain] = terrain_cost(terrain);
        costs_known = static_cast<uint16_t>(costs_known | 1u << terrain);
      }
      return costs[terrain];
    };
    const auto search = [&](const auto& bytes) {
      bytes.put(0, static_cast<uint8_t>(tx), static_cast<uint8_t>(ty));
      bytes.set_cost(cell_of(tx, ty, tx, ty), 1);
      gg_write16(gg::g_pathCost, 0, limit);
      int16_t path_cost = s16(limit);
      uint32_t tail = 1;
      for (uint32_t head = 0; head != tail && head < kWindowCells; ++head) {
        const int16_t qx = queued(bytes.x(head), tx), qy = queued(bytes.y(head), ty);
        const int16_t h = bytes.cost(cell_of(qx, qy, tx, ty));
        if (h > path_cost) continue;
        const int16_t wx = window.wrap(qx, qy);
        if (wx == ux && qy == uy) {
          gg_write16(gg::g_pathCost, 0, u16(h));
          path_cost = h;
          continue;
        }
        const bool road = window.road(qx, qy);
        for (uint32_t d = 1; d <= 8; ++d) {
          const int16_t nx = s16(qx + ddx[d]), ny = s16(qy + ddy[d]);
          if (std::abs(nx - tx) >= kWindowReach || std::abs(ny - ty) >= kWindowReach) continue;
          WindowSquares::Square& n = window.at(nx, ny);
          if (!window.enterable(n, nx, ny, sea)) continue;
          int16_t k;
          if (road && window.road_of(n, nx, ny))
            k = s16(h + 1);
          else if (single_move)
            k = s16(h + 3);
          else
            k = s16(h + 3 * cost_of(window.terrain(n, nx, ny)));
          // A cost past the signed byte's range would wrap into a small one: such a square is left out.
          if (k > kCellMax) continue;
          const uint32_t c = cell_of(nx, ny, tx, ty);
          const int8_t was = bytes.cost(c);
          if (was != 0 && was <= k) continue;
          bytes.set_cost(c, static_cast<uint8_t>(k));
          bytes.put(tail, static_cast<uint8_t>(nx), static_cast<uint8_t>(ny));
          tail = (tail + 1) % kRing;
        }
      }
    };
    if (host.grid == nullptr) search(GameWindowBytes{});
    else if (!on_host.run(window, host, ux, uy, single_move, ddx, ddy, s16(limit))) search(host);
    int16_t best_dir = -1;
    if (sword(gg::g_pathCost) < s16(limit)) {
      int16_t best_cost = kNoStep, best_score = 0;
      for (uint32_t i = 1; i <= 8; ++i) {
        int16_t nx = s16(ux + dir_dx(i));
        const int16_t ny = s16(uy + dir_dy(i));
        if (nx - tx >= kShiftNear) nx = s16(nx - static_cast<int16_t>(kGgMapWidth));
        else if (tx - nx >= kShiftNear) nx = s16(nx + static_cast<int16_t>(kGgMapWidth));
        if (std::abs(nx - tx) >= kWindowReach || std::abs(ny - ty) >= kWindowReach) continue;
        const int16_t nwx = window.wrap(nx, ny);
        if (!window.fits_or_city(nx, ny, sea)) continue;
        const int16_t c = cell(cell_of(nx, ny, tx, ty));
        if (c == 0 || c >= kNoStep) continue;
        const uint16_t v = q.unit_at(u16(nwx), u16(ny));
        q.flush();
        const int16_t stack = v == kNone ? int16_t{0} : s16(rt_call_caller_pops(SumStackStat, from, nation, v, uint16_t{2}));
        const int16_t s = s16(4 * stack + s16(rt_call_caller_pops(MapDistance, from, u16(tx), u16(nwx), u16(ty), u16(ny))));
        if (c < best_cost || (c == best_cost && s < best_score)) {
          best_cost = c;
          best_score = s;
          best_dir = static_cast<int16_t>(i);
        }
      }
      if (best_dir != -1) return rt_set_ax(u16(best_dir));
    }
    set_path_target(u.goto_x(), u.goto_y());
    return rt_set_ax(kNone);
  });
}

uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit) {
  return fr_framed(VM_FN(ProbePathCost), ret, [&](uint16_t) {
    if (std::abs(s16(x1) - s16(x2)) > kProbeReach && std::abs(s16(y1) - s16(y2)) > kProbeReach)
      return rt_set_ax(kNone);
    const UnitRecord u = unit_record(kScratchNation, kScratchUnit);
    u.set_x(x1);
    u.set_y(y1);
    u.set_type(sea != 0 ? kProbeSeaType : kProbeLandType);
    set_path_target(s16(x2), s16(y2));
    const uint16_t d = u16(rt_call_caller_pops(FindPathDirection, VM_FROM(ProbePathCost), kScratchNation, kScratchUnit, limit));
    u.set_type(kFreeType);
    return rt_set_ax(d != kNone ? gg_read16(gg::g_pathCost, 0) : kNone);
  });
}

namespace {

const GameGlobal& zone_links(bool sea) { return sea ? gg::g_seaZoneLinks : gg::g_landZoneLinks; }
uint32_t zone_index(int16_t zx, int16_t zy) { return static_cast<uint32_t>(zx * kZoneRows + zy); }
int16_t wrap_zone_column(int16_t zx) { return zx < 0 ? s16(zx + kZoneColumns) : zx >= kZoneColumns ? s16(zx - kZoneColumns) : zx; }

}  // namespace

uint32_t FindAccessibleZone(uint32_t ret, uint16_t x, uint16_t y, uint16_t sea) {
  return fr_framed(VM_FN(FindAccessibleZone), ret, [&](uint16_t) {
    const Squares q{VM_FROM(FindAccessibleZone)};
    const GameGlobal& links = zone_links(sea != 0);
    const int16_t sx = s16(x), sy = s16(y);
    const int16_t zx = s16(sx / kZoneSquares), zy = s16(sy / kZoneSquares);
    zone_probe_failed = false;
    int16_t rx = zx, ry = zy;
    // A square off the zone grid (a goto target off the map) has no zone of its own to read.
    const bool on_grid = zx >= 0 && zx < kZoneColumns && zy >= 0 && zy < kZoneRows;
    if (!on_grid || gg_read8(links, zone_index(zx, zy)) == 0) {
      int16_t best_distance = kNoStep, best = 0;
      for (uint32_t i = 1; i <= 8; ++i) {
        const int16_t g = s16(zx + dir_dx(i)), h = s16(zy + dir_dy(i));
        if (g < 0 || g >= kZoneColumns || h < 0 || h >= kZoneRows || gg_read8(links, zone_index(g, h)) == 0) continue;
        const int16_t w = s16(rt_call_caller_pops(ApproxDistance, q.from, u16(sx - (4 * g + 1)), u16(sy - (4 * h + 1))));
        if (w >= best_distance) continue;
        static constexpr int16_t kReps[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
        for (const auto& r : kReps) {
          const int16_t px = s16(4 * g + r[0]), py = s16(4 * h + r[1]);
          if (!q.fits(px, py, sea != 0)) continue;
          if (s16(rt_call_caller_pops(ProbePathCost, q.from, u16(px), u16(py), x, y, sea, u16(kZoneLimit))) != -1) {
            best = static_cast<int16_t>(i);
            best_distance = w;
          } else {
            zone_probe_failed = true;
          }
          break;
        }
      }
      if (best == 0) return rt_set_ax(0);
      zone_probe_failed = false;
      rx = s16(zx + dir_dx(u16(best)));
      ry = s16(zy + dir_dy(u16(best)));
    }
    set_path_target(rx, ry);
    return rt_set_ax(1);
  });
}

uint32_t PlanZoneWaypoint(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(PlanZoneWaypoint), ret, [&](uint16_t) {
    const Squares q{VM_FROM(PlanZoneWaypoint)};
    const UnitRecord u = unit_record(nation, unit);
    const bool sea = type_word(u.type(), kTypeDomain) == kDomainSea;
    const GameGlobal& links = zone_links(sea);
    const int16_t gx = u.goto_x(), gy = u.goto_y();
    set_path_target(gx, gy);
    if (rt_call_caller_pops(FindAccessibleZone, q.from, uint16_t{u.x()}, uint16_t{u.y()}, uint16_t{sea}) == 0) {
      set_path_target(gx, gy);
      return rt_set_ax(0);
    }
    const int16_t szx = sword(gg::g_pathTargetX), szy = sword(gg::g_pathTargetY);
    rt_call_caller_pops(FindAccessibleZone, q.from, u16(gx), u16(gy), uint16_t{sea});
    // After failed probes the path target holds the scratch unit's goto fields, no zone at all.
    if (zone_probe_failed) {
      set_path_target(gx, gy);
      return rt_set_ax(0);
    }
    const int16_t tzx = sword(gg::g_pathTargetX), tzy = sword(gg::g_pathTargetY);
    for (uint32_t z = 0; z < kZones; ++z) gg_write8(gg::g_zoneLevels, z, 0);
    gg_write8(gg::g_pathQueueX, 0, static_cast<uint8_t>(tzx));
    gg_write8(gg::g_pathQueueY, 0, static_cast<uint8_t>(tzy));
    gg_write8(gg::g_zoneLevels, zone_index(tzx, tzy), 1);
    bool reached = false;
    for (uint32_t head = 0, tail = 1; head != tail; head = (head + 1) % kRing) {
      const int16_t zx = static_cast<int8_t>(gg_read8(gg::g_pathQueueX, head));
      const int16_t zy = static_cast<int8_t>(gg_read8(gg::g_pathQueueY, head));
      if (zx == szx && zy == szy) {
        reached = true;
        break;
      }
      const uint8_t e = gg_read8(gg::g_zoneLevels, zone_index(zx, zy));
      const uint8_t m = gg_read8(links, zone_index(zx, zy));
      for (uint32_t d = 1; d <= 8; ++d) {
        if ((m >> (d - 1) & 1u) == 0) continue;
        const int16_t nzx = wrap_zone_column(s16(zx + dir_dx(d))), nzy = s16(zy + dir_dy(d));
        // A link byte that leads off the zone rows is not followed.
        if (nzy < 0 || nzy >= kZoneRows) continue;
        if (gg_read8(gg::g_zoneLevels, zone_index(nzx, nzy)) != 0) continue;
        gg_write8(gg::g_zoneLevels, zone_index(nzx, nzy), static_cast<uint8_t>(e + 1));
        gg_write8(gg::g_pathQueueX, tail, static_cast<uint8_t>(nzx));
        gg_write8(gg::g_pathQueueY, tail, static_cast<uint8_t>(nzy));
        tail = (tail + 1) % kRing;
      }
    }
    gg_write16(gg::g_pathTargetX, 0, kNone);
    if (reached) {
      const uint8_t m = gg_read8(links, zone_index(szx, szy));
      int16_t best_level = kNoStep, best_distance = 0, cx = 0, cy = 0;
      bool chosen = false;
      for (uint32_t d = 1; d <= 8; ++d) {
        if ((m >> (d - 1) & 1u) == 0) continue;
        const int16_t nzx = wrap_zone_column(s16(szx + dir_dx(d))), nzy = s16(szy + dir_dy(d));
        if (nzy < 0 || nzy >= kZoneRows) continue;
        const int16_t level = gg_read8(gg::g_zoneLevels, zone_index(nzx, nzy));
        if (level == 0 || level > best_level) continue;
        const int16_t dist = s16(rt_call_caller_pops(MapDistance, q.from, u16(gx), u16(4 * nzx + 1), u16(gy), u16(4 * nzy + 1)));
        if (level == best_level && dist >= best_distance) continue;
        best_level = level;
        best_distance = dist;
        cx = nzx;
        cy = nzy;
        chosen = true;
      }
      if (chosen) {
        int16_t px = s16(q.wrap(s16(4 * cx + 1)));
        int16_t py = s16(4 * cy + 1);
        // The nudges are not checked further: the window search copes with a square of the wrong kind.
        if (!q.fits(px, py, sea)) {
          ++px;
          if (!q.fits(px, py, sea)) ++py;
        }
        set_path_target(px, py);
      }
    }
    if (sword(gg::g_pathTargetX) == -1) set_path_target(gx, gy);
    return rt_set_ax(reached ? 1 : 0);
  });
}

uint32_t GetGotoStepDirection(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(GetGotoStepDirection), ret, [&](uint16_t) {
    const Squares q{VM_FROM(GetGotoStepDirection)};
    const UnitRecord u = unit_record(nation, unit);
    const int16_t n = s16(nation);
    const int16_t x = u.x(), y = u.y(), gx = u.goto_x(), gy = u.goto_y();
    const bool human = n == sword(gg::g_humanPlayer);
    if (human && std::abs(gx - x) <= 1 && std::abs(gy - y) <= 1) {
      u.set_goto_x(kNoGoto);
      const int16_t sx = s16(rt_call_caller_pops(Sign, q.from, u16(gx - x)));
      const int16_t sy = s16(rt_call_caller_pops(Sign, q.from, u16(gy - y)));
      for (uint32_t d = 1; d <= 8; ++d)
        if (dir_dx(d) == sx && dir_dy(d) == sy) return rt_set_ax(u16(d));
      return rt_set_ax(0);
    }
    const int16_t domain = type_word(u.type(), kTypeDomain);
    if (domain == kDomainAir) {
      set_path_target(gx, gy);
    } else {
      const int16_t span = s16(std::abs(gx - x));
      const bool far = (span > kNearSpan && span < kSeam) || std::abs(gy - y) > kNearSpan;
      bool near_failed = false;
      if (!far) {
        set_path_target(gx, gy);
        const uint16_t d = u16(rt_call_caller_pops(FindPathDirection, q.from, nation, unit, u16(kGotoLimit)));
        if (d != kNone) return rt_set_ax(d);
        near_failed = true;
      }
      const uint16_t w = u16(rt_call_caller_pops(PlanZoneWaypoint, q.from, nation, unit));
      if (w != 0 || !near_failed) {
        const uint16_t d = u16(rt_call_caller_pops(FindPathDirection, q.from, nation, unit, u16(kGotoLimit)));
        if (d != kNone) return rt_set_ax(d);
      }
    }
    // The greedy step towards the path target, x not wrapped.
    const int16_t dx = s16(sword(gg::g_pathTargetX) - x), dy = s16(sword(gg::g_pathTargetY) - y);
    if (dx == 0 && dy == 0) {
      u.set_last_dir(kNoDir);
      u.set_goto_x(kNoGoto);
      u.set_moves_left(0);
      return rt_set_ax(kNone);
    }
    const auto measure = [](int16_t a, int16_t b) {
      return s16(std::abs(a) + std::abs(b) + std::max(std::abs(a), std::abs(b)));
    };
    const bool r0 = (q.improvements(x, y) & kRoadBit) != 0;
    const bool z0 = rt_call_caller_pops(IsSquareInForeignZOC, q.from, nation, u16(x), u16(y)) != 0;
    const int16_t d0 = measure(dx, dy);
    const bool sea = domain == kDomainSea, air = domain == kDomainAir;
    const uint8_t last = u.last_dir();
    int16_t best_score = kNoScore;
    uint16_t best = 0;
    for (uint32_t i = 1; i <= 8; ++i) {
      const int16_t cx = s16(x + dir_dx(i)), cy = s16(y + dir_dy(i));
      const int16_t ddx = s16(dx - dir_dx(i)), ddy = s16(dy - dir_dy(i));
      const int16_t d1 = measure(ddx, ddy);
      if (human && d0 < d1) continue;
      const uint16_t t = q.terrain(cx, cy);
      const int16_t o = s16(rt_call_caller_pops(GetTileUnitQor, q.from, u16(cx), u16(cy)));
      const auto own_city = [&] {
        return q.city(cx, cy) && s16(rt_call_caller_pops(GetTileOwner, q.from, u16(cx), u16(cy))) == n;
      };
      bool allowed;
      if (o != -1 && o != n) {
        allowed = own_city();
      } else {
        allowed = (t == kGgTerrainOcean) == sea &&
                  !(z0 && rt_call_caller_pops(IsSquareInForeignZOC, q.from, nation, u16(cx), u16(cy)) != 0);
        if (!allowed) allowed = air || own_city();
      }
      if (!allowed) continue;
      if (t == kGgTerrainOcean && s16(rt_call_caller_pops(GetBodySize, q.from, u16(cx), u16(cy))) < kSmallBody) continue;
      int16_t c;
      if (r0 && (q.improvements(cx, cy) & kRoadBit) != 0)
        c = 1;
      else if (type_word(u.type(), kTypeMoves) < 2)
        c = 3;
      else
        c = s16(3 * terrain_cost(t));
      int16_t score = s16(4 * d1 + std::abs(ddx) + std::abs(ddy) + c);
      if (last != kNoDir) {
        const int16_t k = s16(std::abs(last - static_cast<int16_t>(i)));
        score = s16(score + (k <= 4 ? k * k : (8 - k) * (8 - k)));
      }
      if (score < best_score) {
        best_score = score;
        best = u16(i);
      }
    }
    if (last != kNoDir && best == u16(((last - 1) ^ 4) + 1)) {
      u.set_moves_left(0);
      best = 0;
    }
    if (best != 0) {
      u.set_last_dir(best);
      return rt_set_ax(best);
    }
    u.set_last_dir(kNoDir);
    u.set_goto_x(kNoGoto);
    return rt_set_ax(kNone);
  });
}
