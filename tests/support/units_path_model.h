// A host model of the goto window search: the same relaxation over a host copy of the squares'
// terrain costs, roads and cities, for the tests and the benchmark to hold the game's search against.
#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>

struct PathModelMap {
  // [x][y] on the 80 x 50 map.
  std::array<std::array<int8_t, 50>, 80> move_cost{};
  std::array<std::array<bool, 50>, 80> ocean{}, road{}, city{};
};

struct PathModelResult {
  int cost = -1;       // the cost at the unit's square when below the limit, else -1
  int direction = -1;  // the first step 1-8, or -1
  std::array<int8_t, 256> grid{};  // the window's costs as the search left them
};

// ddx, ddy: the neighbour offsets, index 1-8 as the game's tables hold them.
template <typename Dirs>
PathModelResult path_model_search(const PathModelMap& m, const Dirs& ddx, const Dirs& ddy, int ux,
                                         int uy, int tx, int ty, bool sea, bool single_move, int limit) {
  const auto wrap = [](int x) { return x < 0 ? x + 80 : x >= 80 ? x - 80 : x; };
  const auto fits = [&](int x, int y) { return m.ocean[x][y] == sea || m.city[x][y]; };
  std::array<int8_t, 256> grid{};
  const auto at = [&](int x, int y) -> int8_t& { return grid[static_cast<size_t>((x - tx + 8) * 16 + (y - ty + 8))]; };
  std::array<int, 256> qx{}, qy{};
  qx[0] = tx;
  qy[0] = ty;
  at(tx, ty) = 1;
  int best = limit;
  for (int head = 0, tail = 1; head != tail && head < 225; ++head) {
    const int x = qx[static_cast<size_t>(head)], y = qy[static_cast<size_t>(head)], h = at(x, y);
    if (h > best) continue;
    if (wrap(x) == ux && y == uy) {
      best = h;
      continue;
    }
    const bool r = m.road[wrap(x)][y];
    for (int d = 1; d <= 8; ++d) {
      const int nx = x + ddx[d], ny = y + ddy[d];
      if (std::abs(nx - tx) >= 8 || std::abs(ny - ty) >= 8 || ny < 0 || ny >= 50) continue;
      const int wx = wrap(nx);
      if (!fits(wx, ny)) continue;
      const int k = r && m.road[wx][ny] ? h + 1 : single_move ? h + 3 : h + 3 * m.move_cost[wx][ny];
      if (k > 127 || (at(nx, ny) != 0 && at(nx, ny) <= k)) continue;
      at(nx, ny) = static_cast<int8_t>(k);
      qx[static_cast<size_t>(tail)] = nx;
      qy[static_cast<size_t>(tail)] = ny;
      tail = (tail + 1) % 256;
    }
  }
  PathModelResult out;
  out.grid = grid;
  if (best >= limit) return out;
  out.cost = best;
  int best_cost = 99, best_score = 0;
  for (int i = 1; i <= 8; ++i) {
    int nx = ux + ddx[i];
    const int ny = uy + ddy[i];
    if (nx - tx >= 72) nx -= 80;
    else if (tx - nx >= 72) nx += 80;
    if (std::abs(nx - tx) >= 8 || std::abs(ny - ty) >= 8 || ny < 0 || ny >= 50 || !fits(wrap(nx), ny)) continue;
    const int c = at(nx, ny);
    if (c == 0 || c >= 99) continue;
    int dx = std::abs(tx - wrap(nx));
    if (dx > 40) dx = 80 - dx;
    const int dy = std::abs(ty - ny);
    const int s = dx > dy ? dx + dy / 2 : dy + dx / 2;  // no units stand in the model's squares
    if (c < best_cost || (c == best_cost && s < best_score)) {
      best_cost = c;
      best_score = s;
      out.direction = i;
    }
  }
  if (out.direction == -1) out.cost = -1;
  return out;
}
