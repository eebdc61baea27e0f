// Code segment 10C8: error-diffusion dithering to the 16 colours of a 16-colour display.
#include "game/gr/gr_dither.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/game_globals.h"
#include "game/gr/gr_artwork.h"
#include "game/gr/gr_colour_match.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

constexpr uint16_t kGmemFixedZeroed = 0x0040;
constexpr uint16_t kWeights = 65;
constexpr uint16_t kKernelsPerSet = 7;
constexpr uint32_t kTapBytes = 6;
constexpr uint16_t kErrorRows = 5;
constexpr uint32_t kErrorEntryBytes = 8;
constexpr uint32_t kRowLead = 40;  // five entries before a row pointer, for taps reaching left
constexpr uint16_t kWidestDiffused = 1501;
constexpr uint16_t kRowPointerBytes = kErrorRows * 4;  // the frame's array of row pointers
constexpr uint16_t kNoKey = 0xFF;
constexpr uint8_t kFirstIndex = 10;
constexpr uint8_t kKeyOutput = 16, kLegendColour12 = 17, kLegendColour13 = 18;
constexpr uint16_t kPicture200 = 200;

struct Tap {
  int16_t weight, dx, dy;
};
Tap tap(uint32_t set, uint16_t kernel, uint32_t t) {
  const FarPtr at = gg_addr(gg::g_ditherKernels, set * kKernelsPerSet + kernel) + t * kTapBytes;
  return {static_cast<int16_t>(vm_read16(at)), static_cast<int16_t>(vm_read16(at + 2)),
          static_cast<int16_t>(vm_read16(at + 4))};
}

bool in(int32_t v, int32_t low, int32_t high) { return low <= v && v <= high; }

// The pictures whose error is dropped inside a fixed area.
bool error_dropped(uint16_t picture, int32_t x, int32_t y) {
  if (in(picture, 400, 406)) return in(x, 53, 458) && in(y, 221, 313);
  if (picture == 5591) return in(x, 26, 485) && in(y, 239, 293);
  return false;
}

// The runtime's memcpy of count - 1 pointers one place down, then the former first at the end.
void rotate_rows(uint32_t from, FarPtr rows, uint16_t count) {
  const uint32_t first = vm_read32(rows);
  rt_call_caller_pops(rt16::memcpy, from, rows, rows + 4, static_cast<uint16_t>((count - 1) * 4));
  vm_write32(rows + 4u * (count - 1), first);
}

int16_t palette_colour(uint8_t entry, uint32_t component) {
  return static_cast<int16_t>(vm_read16(gg_addr(gg::g_picPaletteColors, entry) + 2 * component));
}

// What the diffusion reads for every pixel and only the game's own code between rows can change:
// the picture's colours, the 16 colours, both sets' taps with their weight tables, the switch and
// the row pointers. Loaded at the start and again after a pump that ran messages; a kernel the
// cache cannot hold exactly (more taps than a kernel has, a weight without a table slot) is read
// from the game's memory at every use, as the game does.
struct DitherCache {
  int16_t picture[256][3];
  uint8_t vga[16][3];
  Tap taps[2][12];
  FarPtr tables[2][12];
  int16_t tap_count;
  bool taps_cached;
  uint16_t diffusion_enabled;
  FarPtr rows[kErrorRows];
  // Host bytes of the weight tables and of each error row from its lead on, where the game's memory
  // holds them whole; null where an access must go through the checked reads.
  const uint8_t* table_bytes[2][12];
  uint8_t* row_bytes[kErrorRows];
  // Each set's shares of an error for four taps at a time, [tap / 4][error + 256][tap % 4], so that
  // one load gives an error's shares for four taps, with the tables' bytes they were made from:
  // made again only when those bytes change, as a pump between rows loads the cache again.
  bool shares_made = false;
  std::vector<int16_t> shares[2];
  std::vector<uint8_t> shares_from[2];
  uint32_t shares_makings[2] = {0, 0};
  // Whether every tap's share of an error of 0 is 0, by set: a pixel matched exactly then spreads
  // what leaves every entry as it was, so that the row need not tell it apart.
  bool zero_shares[2] = {false, false};
  // The next pixel's tap's share of the error c - vga[n][k], as [k][c][n + 1] for each of the 16
  // colours n and every clamped component c (one entry before the first unused), by set: one load
  // once the match is known, where the error's subtraction and the share's load stood after it; the
  // colour the last index, n + 1 as the cubes give it, so that the match adds to an address the
  // component gave before the match was known. With what it was made from.
  std::vector<int16_t> next_by_colour[2];
  // The same in bytes where every share fits one: half the cache lines, which the pixels' colours
  // spread over the whole table. Empty where a share does not fit.
  std::vector<int8_t> next_by_colour_bytes[2];
  int32_t next_by_colour_tap[2] = {-1, -1};
  uint32_t next_by_colour_makings[2] = {0, 0};
  uint8_t next_by_colour_vga[2][16][3] = {};
  // A row of four taps, the next pixel's and three side by side on one later row, takes its shares
  // from a copy ordered by where the taps land (behind, under, ahead, the next pixel), by set.
  std::vector<int16_t> window_shares[2];
  uint32_t window_order[2] = {0, 0};
  uint32_t window_makings[2] = {0, 0};
};

constexpr uint32_t kTableBytes = 1024;
constexpr uint32_t kErrorRowBytes = 12088;

void dither_cache_rows(DitherCache* c, FarPtr rows) {
  for (uint32_t i = 0; i < kErrorRows; ++i) {
    c->rows[i] = vm_read32(rows + 4 * i);
    c->row_bytes[i] = vm_off(c->rows[i]) >= kRowLead ? vm_try_host(c->rows[i] - kRowLead, kErrorRowBytes) : nullptr;
  }
}

void dither_cache_load(DitherCache* c, uint16_t kernel, FarPtr vga, FarPtr rows) {
  for (uint32_t e = 0; e < 256; ++e)
    for (uint32_t k = 0; k < 3; ++k) c->picture[e][k] = palette_colour(static_cast<uint8_t>(e), k);
  for (uint32_t n = 0; n < 16; ++n)
    for (uint32_t k = 0; k < 3; ++k) c->vga[n][k] = static_cast<uint8_t>(vm_read8(vga + 4u * n + k));
  c->tap_count = static_cast<int16_t>(gg_read16(gg::g_ditherKernelTapCounts, kernel));
  c->taps_cached = kernel < kKernelsPerSet && c->tap_count <= 12;
  for (uint32_t set = 0; set < 2 && c->taps_cached; ++set)
    for (int16_t t = 0; t < c->tap_count && c->taps_cached; ++t) {
      c->taps[set][t] = tap(set, kernel, static_cast<uint32_t>(t));
      const int16_t weight = c->taps[set][t].weight;
      c->taps_cached = weight >= 0 && weight < static_cast<int16_t>(kWeights);
      if (c->taps_cached) {
        c->tables[set][t] = gg_read32(gg::g_ditherWeightTables, static_cast<uint32_t>(weight));
        c->table_bytes[set][t] = vm_try_host(c->tables[set][t], kTableBytes);
      }
    }
  c->diffusion_enabled = gg_word(gg::g_ditherErrorDiffusionEnabled);
  dither_cache_rows(c, rows);
  c->shares_made = c->taps_cached && c->tap_count > 0;
  for (uint32_t set = 0; set < 2 && c->shares_made; ++set)
    for (int16_t t = 0; t < c->tap_count && c->shares_made; ++t) c->shares_made = c->table_bytes[set][t] != nullptr;
  if (!c->shares_made) return;
  const auto taps = static_cast<uint32_t>(c->tap_count);
  for (uint32_t set = 0; set < 2; ++set) {
    std::vector<uint8_t>& from = c->shares_from[set];
    bool same = from.size() == taps * kTableBytes;
    for (uint32_t t = 0; t < taps && same; ++t)
      same = std::memcmp(from.data() + t * kTableBytes, c->table_bytes[set][t], kTableBytes) == 0;
    if (same) continue;
    ++c->shares_makings[set];
    from.resize(taps * kTableBytes);
    c->shares[set].assign((taps + 3) / 4 * 512 * 4, 0);
    for (uint32_t t = 0; t < taps; ++t) {
      std::memcpy(from.data() + t * kTableBytes, c->table_bytes[set][t], kTableBytes);
      for (uint32_t e = 0; e < 512; ++e)
        std::memcpy(&c->shares[set][((t / 4) * 512 + e) * 4 + t % 4], c->table_bytes[set][t] + 2 * e, 2);
    }
  }
  for (uint32_t set = 0; set < 2; ++set) {
    c->zero_shares[set] = true;
    for (uint32_t t = 0; t < taps; ++t)
      c->zero_shares[set] = c->zero_shares[set] && c->shares[set][((t / 4) * 512 + 256) * 4 + t % 4] == 0;
  }
}

// The cache and the matcher of a picture, kept for the next one: their tables are made again from
// what they read (the cache's where the bytes they came from changed, the matcher's at every load),
// and their blocks, taken anew each picture, cost the heap's growth and first touches again. A
// dithering begun while another is under way (a message the pump runs) takes blocks of its own.
struct DitherWork {
  DitherCache cache;
  GrColourMatcher matcher;
};
struct DitherWorkspace {
  static std::unique_ptr<DitherWork>& spare() {
    static std::unique_ptr<DitherWork> kept;
    return kept;
  }
  std::unique_ptr<DitherWork> held = spare() != nullptr ? std::move(spare()) : std::make_unique<DitherWork>();
  DitherWorkspace() = default;
  DitherWorkspace(const DitherWorkspace&) = delete;
  DitherWorkspace& operator=(const DitherWorkspace&) = delete;
  ~DitherWorkspace() { spare() = std::move(held); }
};

// The set's next_by_colour for its tap t, made again where its shares or the 16 colours changed.
const int16_t* dither_next_by_colour(DitherCache* c, uint32_t set, int32_t t) {
  std::vector<int16_t>& table = c->next_by_colour[set];
  if (table.empty() || c->next_by_colour_tap[set] != t || c->next_by_colour_makings[set] != c->shares_makings[set] ||
      std::memcmp(c->next_by_colour_vga[set], c->vga, sizeof c->vga) != 0) {
    table.assign(3 * 256 * 16 + 1, 0);
    const int16_t* share = c->shares[set].data() + (t / 4) * 512 * 4 + 256 * 4 + t % 4;
    for (int32_t v = 0; v < 256; ++v)
      for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t n = 0; n < 16; ++n)
          table[(k * 256 + static_cast<uint32_t>(v)) * 16 + n + 1] = share[4 * (v - c->vga[n][k])];
    std::vector<int8_t>& bytes = c->next_by_colour_bytes[set];
    bytes.clear();
    if (std::all_of(table.begin(), table.end(), [](int16_t v) { return v >= INT8_MIN && v <= INT8_MAX; }))
      bytes.assign(table.begin(), table.end());
    c->next_by_colour_tap[set] = t;
    c->next_by_colour_makings[set] = c->shares_makings[set];
    std::memcpy(c->next_by_colour_vga[set], c->vga, sizeof c->vga);
  }
  return table.data();
}

// The set's window_shares for its taps in order (two bits a tap), made again where its shares changed.
const int16_t* dither_window_shares(DitherCache* c, uint32_t set, uint32_t order) {
  std::vector<int16_t>& table = c->window_shares[set];
  if (table.empty() || c->window_order[set] != order || c->window_makings[set] != c->shares_makings[set]) {
    table.resize(512 * 4);
    for (uint32_t e = 0; e < 512; ++e)
      for (uint32_t i = 0; i < 4; ++i) table[e * 4 + i] = c->shares[set][e * 4 + (order >> (2 * i) & 3)];
    c->window_order[set] = order;
    c->window_makings[set] = c->shares_makings[set];
  }
  return table.data() + 256 * 4;
}

// Adds the shares of the error e to the kernel's taps around column x (the row's set of taps). A
// share is read from its table's host bytes when they hold it, else through the checked reads at the
// address the game's arithmetic gives.
void spread_error(const DitherCache& cache, uint32_t set, uint16_t kernel, FarPtr rows, int32_t x, const int16_t e[3]) {
  for (int16_t t = 0; t < cache.tap_count; ++t) {
    if (cache.taps_cached) {
      // The share of each component from its weight's table, added to the entry, in host bytes
      // where both lie whole in the game's memory.
      const Tap& tp = cache.taps[set][t];
      const int32_t at = (x + tp.dx) * static_cast<int32_t>(kErrorEntryBytes) + static_cast<int32_t>(kRowLead);
      const uint8_t* table = cache.table_bytes[set][t];
      uint8_t* row_bytes = tp.dy >= 0 && tp.dy < static_cast<int16_t>(kErrorRows) ? cache.row_bytes[tp.dy] : nullptr;
      const bool shares_inside = in(e[0], -256, 255) && in(e[1], -256, 255) && in(e[2], -256, 255);
      if (table != nullptr && row_bytes != nullptr && at >= 0 && at + 6 <= static_cast<int32_t>(kErrorRowBytes) &&
          shares_inside) {
        for (uint32_t k = 0; k < 3; ++k) {
          int16_t share, value;
          std::memcpy(&share, table + 2 * (e[k] + 256), 2);
          std::memcpy(&value, row_bytes + at + 2 * k, 2);
          value = static_cast<int16_t>(value + share);
          std::memcpy(row_bytes + at + 2 * k, &value, 2);
        }
        continue;
      }
    }
    const Tap tp = cache.taps_cached ? cache.taps[set][t] : tap(set, kernel, static_cast<uint32_t>(t));
    const FarPtr table = cache.taps_cached ? cache.tables[set][t]
                                           : gg_read32(gg::g_ditherWeightTables, static_cast<uint32_t>(tp.weight));
    const FarPtr base = tp.dy >= 0 && tp.dy < static_cast<int16_t>(kErrorRows)
                            ? cache.rows[tp.dy]
                            : vm_read32(rows + 4 * static_cast<uint32_t>(tp.dy));
    const FarPtr entry = base + (x + tp.dx) * kErrorEntryBytes;
    for (uint32_t k = 0; k < 3; ++k) {
      // An error past the table's 512 entries reads where the 16-bit offset arithmetic puts it.
      const auto share = static_cast<int16_t>(vm_read16(vm_far_add(table, static_cast<uint32_t>(2 * (e[k] + 256)))));
      vm_write16(entry + 2 * k, static_cast<uint16_t>(vm_read16(entry + 2 * k) + share));
    }
  }
}

// What a row's pixels all share: its number, direction and tap set, and the rules of its picture.
struct DitherRow {
  uint16_t kernel;
  FarPtr rows;
  int16_t y, w;
  bool left_to_right;
  uint32_t set;
  uint8_t key;
  uint16_t picture;
  bool diffused;
};

const FunctionRecord* const kDitherMatch[] = {VM_FN(FindNearestPaletteColor)};
constexpr uint32_t kDitherMatchStack = 64;  // the arguments and the frame, with room to spare

// A host row's matches: the colours the cells answer, and FindNearestPaletteColor's call for the
// others, with the last answered colour whose call the row still owes.
struct DitherRowMatch {
  uint32_t from;
  FarPtr vga;
  GrColourMatcher& matcher;
  bool& matcher_loaded;
  bool calls_seen;  // a probe watches a function a call enters
  bool watched = false, pending = false;
  uint16_t last[3] = {0, 0, 0};

  VM_INLINE uint16_t operator()(uint16_t q0, uint16_t q1, uint16_t q2) {
    const int32_t n = watched ? -1 : matcher.find(q0, q1, q2);
    if (n < 0) return call(q0, q1, q2);
    pending = true;
    last[0] = q0, last[1] = q1, last[2] = q2;
    return static_cast<uint16_t>(n);
  }
  [[gnu::noinline]] uint16_t call(uint16_t q0, uint16_t q1, uint16_t q2) {
    const auto n = static_cast<uint16_t>(rt_call_caller_pops(FindNearestPaletteColor, from, q0, q1, q2, uint16_t{0}, vga));
    pending = false;
    // A probe's callback may have run: what it changed is seen from here on.
    if (calls_seen) {
      matcher_loaded = matcher.load(vga);
      watched = !fr_leaves_unwatched(kDitherMatch, 1, 1, kDitherMatchStack) || !matcher_loaded;
    }
    return n;
  }
};

// The error rows' taps of a host row: each tap's entry of column 0, and the one tap that lands on
// the row's next pixel.
struct DitherRowTaps {
  uint8_t* entry[12];
  int32_t count;
  int32_t next;
  // For a window row: the shares in its order and the entry of column 0 of the tap under the pixel.
  const int16_t* window;
  uint8_t* under;
};

// Adds an error's shares to the kTaps taps' entries at offset at, four taps' shares of a component
// from one entry of the shares (those of an error of 0 given). With SSE2 an entry's three words take
// their shares in one add, its spare word a share of 0.
template <int32_t kTaps>
VM_INLINE void dither_add_shares(const int16_t* shares, uint8_t* const* entry, ptrdiff_t at, ptrdiff_t e0,
                                 ptrdiff_t e1, ptrdiff_t e2) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int32_t group = 0; 4 * group < kTaps; ++group, shares += 512 * 4) {
    const __m128i of0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shares + 4 * e0));
    const __m128i of1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shares + 4 * e1));
    const __m128i of2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(shares + 4 * e2));
    const __m128i of01 = _mm_unpacklo_epi16(of0, of1), of2_ = _mm_unpacklo_epi16(of2, zero);
    // Taps 0 and 1 of the group, then 2 and 3: each tap's three shares and a 0. Two taps' entries
    // are taken in one register (the caller's taps land on entries apart).
    const __m128i pairs[2] = {_mm_unpacklo_epi32(of01, of2_), _mm_unpackhi_epi32(of01, of2_)};
    for (int32_t j = 0; j < 4 && 4 * group + j < kTaps; j += 2) {
      auto* to = reinterpret_cast<__m128i*>(entry[4 * group + j] + at);
      if (4 * group + j + 1 == kTaps) {
        _mm_storel_epi64(to, _mm_add_epi16(_mm_loadl_epi64(to), pairs[j / 2]));
        break;
      }
      auto* to_next = reinterpret_cast<__m64*>(entry[4 * group + j + 1] + at);
      __m128i both = _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(to)), to_next));
      both = _mm_add_epi16(both, pairs[j / 2]);
      _mm_storel_epi64(to, both);
      _mm_storeh_pi(to_next, _mm_castsi128_ps(both));
    }
  }
#else
  for (int32_t group = 0; 4 * group < kTaps; ++group, shares += 512 * 4) {
    const int16_t* of[3] = {shares + 4 * e0, shares + 4 * e1, shares + 4 * e2};
    for (int32_t j = 0; j < 4 && 4 * group + j < kTaps; ++j) {
      uint8_t* to = entry[4 * group + j] + at;
      for (uint32_t k = 0; k < 3; ++k) {
        int16_t value;
        std::memcpy(&value, to + 2 * k, 2);
        value = static_cast<int16_t>(value + of[k][j]);
        std::memcpy(to + 2 * k, &value, 2);
      }
    }
  }
#endif
}

// A host row of kTaps taps, visited left to right or not, whose every pixel takes its error from the
// first error row and hands it on through taps of which exactly one lands on the next pixel, in a row
// of no exceptions but the key colour, with every share of an error of 0 being 0. The next pixel's
// error is the sum its entry holds before this pixel's shares and that tap's share, kept in locals,
// so that its read does not wait for the stores: exact where no other store of the pixel reaches the
// entry (the caller's condition). From one pixel to the next the work waits only on the clamp, the
// cube's entry and the share by colour; the other taps' shares are off that path. A pixel matched
// exactly spreads shares of 0, which leave the entries as they were.
//
// A window row (kWindow) holds the shares owed to the later row's entry under the pixel and to the
// one behind it in registers and adds them once, when the entry has had all three: the entries end
// as the three additions leave them, and nothing reads them until the row is done (no probe runs).
template <int32_t kTaps, bool kLeftToRight, bool kWindow = false, class Share = int16_t>
[[gnu::noinline]] void dither_carried_row(const DitherCache& cache, const DitherRow& r, const uint8_t* src_bytes,
                                          uint8_t* out_bytes, const uint8_t* error_row, const DitherRowTaps& taps,
                                          const Share* by_colour, DitherRowMatch& match) {
  constexpr ptrdiff_t kStep = kLeftToRight ? 1 : -1;
  const auto word = [](const uint8_t* entry, uint32_t k) -> ptrdiff_t {
    int16_t v;
    std::memcpy(&v, entry + 2 * k, 2);
    return v;
  };
  // A component of a sum of 16-bit words, as the words' 16-bit sums leave it, clamped without a
  // branch: both bounds taken from the sum itself so that neither waits on the other, a negative
  // sum's sign bits clearing what the upper bound leaves.
  const auto clamped = [](ptrdiff_t sum_words) -> uint32_t {
    const int32_t sum = static_cast<int16_t>(sum_words);
    const int32_t high = sum > 255 ? 255 : sum;
    return static_cast<uint32_t>(high & ~(sum >> 31));
  };
  const int32_t key = r.key != kNoKey ? r.key : -1;
  const ptrdiff_t w = r.w;
  // The shares of an error of 0, so that an error indexes them as it is.
  const int16_t* const shares = cache.shares[r.set].data() + 256 * 4;
  const int16_t* const next_shares = shares + (taps.next / 4) * 512 * 4 + taps.next % 4;
  const uint8_t* const cubes = match.matcher.cubes();
  // Read from the taps at every pixel: a register each would crowd out the chain's.
  uint8_t* const* const entry = taps.entry;
  const ptrdiff_t first = kLeftToRight ? 0 : w - 1;
  const ptrdiff_t end = first + kStep * w;
  // The pixel's entry and, in ahead, its colour plus its error entry before the last pixel's share:
  // the 16-bit sums of colour, entry and share are those of colour and error, so that the share is
  // the one addition left between a match and the next pixel's clamp.
  uint8_t src = src_bytes[first];
  const uint8_t* const first_entry = error_row + first * static_cast<ptrdiff_t>(kErrorEntryBytes);
  ptrdiff_t ahead0 = cache.picture[src][0] + word(first_entry, 0);
  ptrdiff_t ahead1 = cache.picture[src][1] + word(first_entry, 1);
  ptrdiff_t ahead2 = cache.picture[src][2] + word(first_entry, 2);
  // The pixel at x, its colour's components left in c when it is matched; whether the cells
  // answered its match.
  uint32_t c0 = 0, c1 = 0, c2 = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // What the entries behind and under the pixel are still owed.
  __m128i owed_behind = zero, owed_under = zero;
  uint8_t* const under = taps.under;
  uint8_t* const next_entry = entry[taps.next];
  const int16_t* const window = taps.window;
  const auto slide = [&](ptrdiff_t at, __m128i behind_under, __m128i ahead) __attribute__((always_inline)) {
    auto* const behind = reinterpret_cast<__m128i*>(under + at - kStep * static_cast<ptrdiff_t>(kErrorEntryBytes));
    _mm_storel_epi64(behind, _mm_add_epi16(_mm_loadl_epi64(behind), _mm_add_epi16(owed_behind, behind_under)));
    owed_behind = _mm_add_epi16(owed_under, _mm_srli_si128(behind_under, 8));
    owed_under = ahead;
  };
#endif
  const auto spread = [&](ptrdiff_t at, ptrdiff_t e0, ptrdiff_t e1, ptrdiff_t e2) __attribute__((always_inline)) {
#if defined(__SSE2__)
    if constexpr (kWindow) {
      const __m128i of0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(window + 4 * e0));
      const __m128i of1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(window + 4 * e1));
      const __m128i of2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(window + 4 * e2));
      const __m128i of01 = _mm_unpacklo_epi16(of0, of1), of2_ = _mm_unpacklo_epi16(of2, zero);
      // Behind and under, then ahead and the next pixel: each tap's three shares and a 0.
      const __m128i behind_under = _mm_unpacklo_epi32(of01, of2_), ahead_next = _mm_unpackhi_epi32(of01, of2_);
      auto* const to = reinterpret_cast<__m128i*>(next_entry + at);
      _mm_storel_epi64(to, _mm_add_epi16(_mm_loadl_epi64(to), _mm_srli_si128(ahead_next, 8)));
      slide(at, behind_under, ahead_next);
      return;
    }
#endif
    dither_add_shares<kTaps>(shares, entry, at, e0, e1, e2);
  };
  const auto pixel = [&](ptrdiff_t x) __attribute__((always_inline)) -> bool {
    const uint8_t own = src;
    c0 = clamped(ahead0), c1 = clamped(ahead1), c2 = clamped(ahead2);
    // The next pixel's colour and entry, read while this pixel is matched (the row's end reads its
    // own colour again, unused).
    const ptrdiff_t x_next = x + kStep;
    src = src_bytes[x_next != end ? x_next : x];
    const int16_t* const colour = cache.picture[src];
    const uint8_t* const next = error_row + x_next * static_cast<ptrdiff_t>(kErrorEntryBytes);
    const ptrdiff_t base0 = colour[0] + word(next, 0), base1 = colour[1] + word(next, 1),
                    base2 = colour[2] + word(next, 2);
    if (own == key) {
      ahead0 = base0, ahead1 = base1, ahead2 = base2;
      out_bytes[x] = kKeyOutput;
#if defined(__SSE2__)
      if constexpr (kWindow) slide(x * static_cast<ptrdiff_t>(kErrorEntryBytes), zero, zero);
#endif
      return false;
    }
    // The cube's entry: the answer + 1 where one colour answers all over it.
    size_t fine = cubes[GrColourMatcher::cube_index(c0, c1, c2)];
    bool answered = true;
    if (fine - 1 >= 16) {
      const int32_t found = match.matcher.find_past_cube(static_cast<uint32_t>(fine), c0, c1, c2);
      answered = found >= 0;
      fine = 1u + (answered ? static_cast<uint32_t>(found)
                            : match.call(static_cast<uint16_t>(c0), static_cast<uint16_t>(c1),
                                         static_cast<uint16_t>(c2)));
    }
    const auto n = static_cast<uint32_t>(fine - 1);
    out_bytes[x] = static_cast<uint8_t>(n);
    const ptrdiff_t at = x * static_cast<ptrdiff_t>(kErrorEntryBytes);
    // The clamped colour less a colour's bytes: an error the tables hold.
    if (n < 16) {
      const ptrdiff_t e0 = static_cast<ptrdiff_t>(c0) - cache.vga[n][0];
      const ptrdiff_t e1 = static_cast<ptrdiff_t>(c1) - cache.vga[n][1];
      const ptrdiff_t e2 = static_cast<ptrdiff_t>(c2) - cache.vga[n][2];
      ahead0 = base0 + by_colour[c0 * 16 + fine], ahead1 = base1 + by_colour[(256 + c1) * 16 + fine],
      ahead2 = base2 + by_colour[(512 + c2) * 16 + fine];
      spread(at, e0, e1, e2);
      return answered;
    }
    const ptrdiff_t e0 = static_cast<ptrdiff_t>(c0) - vm_read8(match.vga + 4u * n),
                    e1 = static_cast<ptrdiff_t>(c1) - vm_read8(match.vga + 4u * n + 1),
                    e2 = static_cast<ptrdiff_t>(c2) - vm_read8(match.vga + 4u * n + 2);
    ahead0 = base0 + next_shares[4 * e0], ahead1 = base1 + next_shares[4 * e1], ahead2 = base2 + next_shares[4 * e2];
    spread(at, e0, e1, e2);
    return answered;
  };
  // The row's last match, whose colour the row's owed call takes, is done apart from the others.
  ptrdiff_t last = kLeftToRight ? w - 1 : 0;
  while (last != first - kStep && src_bytes[last] == key) last -= kStep;
  if (last == first - kStep) last = end;  // all of the key colour: no match owed
  ptrdiff_t x = first;
  for (; x != last; x += kStep) pixel(x);
  if (last != end) {
    match.pending = pixel(last);
    match.last[0] = static_cast<uint16_t>(c0), match.last[1] = static_cast<uint16_t>(c1);
    match.last[2] = static_cast<uint16_t>(c2);
    for (x = last + kStep; x != end; x += kStep) pixel(x);
  }
#if defined(__SSE2__)
  if constexpr (kWindow) {
    // The row's last entries under and ahead of its last pixel take what they are owed.
    slide(end * static_cast<ptrdiff_t>(kErrorEntryBytes), zero, zero);
    slide((end + kStep) * static_cast<ptrdiff_t>(kErrorEntryBytes), zero, zero);
  }
#endif
}

using DitherCarriedRow = void (*)(const DitherCache&, const DitherRow&, const uint8_t*, uint8_t*, const uint8_t*,
                                  const DitherRowTaps&, const int16_t*, DitherRowMatch&);
template <size_t... kLess>
constexpr std::array<DitherCarriedRow, 2 * sizeof...(kLess)> dither_carried_rows(std::index_sequence<kLess...>) {
  return {dither_carried_row<static_cast<int32_t>(kLess) + 1, true>...,
          dither_carried_row<static_cast<int32_t>(kLess) + 1, false>...};
}
// The row of each tap count, 1 to 12, left to right, then right to left.
constexpr std::array<DitherCarriedRow, 24> kDitherCarriedRows = dither_carried_rows(std::make_index_sequence<12>());

// A row on the host: the row buffers, the error rows and the weight tables in their host bytes, every
// tap inside the error rows, and the colours whose cells already hold their candidates matched from
// the cells' bytes. Each match a cell cannot answer yet is FindNearestPaletteColor's call, as the
// game makes it; no probe watches that function, so the calls the bytes answer are left out, but for
// the row's last, made for real once the row's pixels are done (nothing in between reads what it
// writes: the candidate count and the stack below the frame). False, with nothing done, where the
// row must take the general loop.
bool dither_host_row(uint32_t from, DitherCache& cache, const DitherRow& r, const uint8_t* src_bytes,
                     uint8_t* out_bytes, FarPtr vga, GrColourMatcher& matcher, bool& matcher_loaded) {
  if (src_bytes == nullptr || out_bytes == nullptr || !fr_leaves_unwatched(kDitherMatch, 1, 1, kDitherMatchStack))
    return false;
  if (!matcher_loaded) return false;
  const bool spread = cache.diffusion_enabled != 0 && r.diffused;
  if (r.diffused && cache.row_bytes[0] == nullptr) return false;
  // Each tap's entry of column 0 and its table, in locals the error's stores cannot reach.
  DitherRowTaps row_taps{};
  uint8_t** const tap_entry = row_taps.entry;
  const uint8_t* tap_table[12];
  int32_t taps = 0;
  if (spread) {
    if (!cache.taps_cached) return false;
    for (int16_t t = 0; t < cache.tap_count; ++t) {
      const Tap& tp = cache.taps[r.set][t];
      if (cache.table_bytes[r.set][t] == nullptr || tp.dy < 0 || tp.dy >= static_cast<int16_t>(kErrorRows) ||
          cache.row_bytes[tp.dy] == nullptr)
        return false;
      const int32_t low = tp.dx * static_cast<int32_t>(kErrorEntryBytes) + static_cast<int32_t>(kRowLead);
      const int32_t high = (r.w - 1 + tp.dx) * static_cast<int32_t>(kErrorEntryBytes) + static_cast<int32_t>(kRowLead);
      if (low < 0 || high + 6 > static_cast<int32_t>(kErrorRowBytes)) return false;
      tap_entry[t] = cache.row_bytes[tp.dy] + low;
      tap_table[t] = cache.table_bytes[r.set][t] + 2 * 256;
    }
    taps = cache.tap_count;
  }
  const uint8_t* const error_row = cache.row_bytes[0] != nullptr ? cache.row_bytes[0] + kRowLead : nullptr;
  // The row's exceptions, decided once.
  int32_t drop_low = 1, drop_high = 0;
  if (in(r.picture, 400, 406) && in(r.y, 221, 313)) drop_low = 53, drop_high = 458;
  if (r.picture == 5591 && in(r.y, 239, 293)) drop_low = 26, drop_high = 485;
  const bool all_key = r.picture == kPicture200 && r.y == 399;
  const bool legend = r.picture == kPicture200 && r.y >= 322;
  const bool keyed = r.key != kNoKey;
  // A probe runs during a match's call only where it watches a function the call enters; probes on
  // other functions leave what the row holds as it was.
  const FunctionRecord* const entered[] = {VM_FN(KdTreeRangeSearch), VM_FN(_fmemcpy)};
  bool calls_seen = false;
  for (const FunctionRecord* f : entered) calls_seen = calls_seen || vm_find_hook(f->address) != nullptr;
  DitherRowMatch match{from, vga, matcher, matcher_loaded, calls_seen};
  if (spread && r.w > 0 && drop_low > drop_high && !legend && !all_key) {
    const auto apart = [](const void* p, uint32_t p_bytes, const void* q, uint32_t q_bytes) {
      const auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(q);
      return a + p_bytes <= b || b + q_bytes <= a;
    };
    // The next pixel's entry lies apart from the other rows' taps and from the output row; the shares
    // were made from the tables' bytes, which no store of the row may reach.
    const auto w = static_cast<uint32_t>(r.w);
    bool carried = cache.shares_made && !calls_seen && apart(out_bytes, w, cache.row_bytes[0], kErrorRowBytes);
    int32_t landing = 0;
    for (int32_t t = 0; t < taps; ++t) {
      const Tap& tp = cache.taps[r.set][t];
      // Two taps' entries are added to in one register, which needs them apart.
      for (int32_t u = 0; u < t; ++u)
        carried = carried && (cache.taps[r.set][u].dx != tp.dx || cache.taps[r.set][u].dy != tp.dy);
      if (tp.dy == 0 && tp.dx == (r.left_to_right ? 1 : -1)) row_taps.next = t, ++landing;
      if (tp.dy != 0)
        carried = carried && apart(cache.row_bytes[tp.dy], kErrorRowBytes, cache.row_bytes[0], kErrorRowBytes);
      const uint8_t* table = cache.table_bytes[r.set][t];
      carried = carried && apart(table, kTableBytes, out_bytes, w);
      for (const uint8_t* row : cache.row_bytes)
        carried = carried && (row == nullptr || apart(table, kTableBytes, row, kErrorRowBytes));
    }
    if (carried && landing == 1 && cache.zero_shares[r.set]) {
      row_taps.count = taps;
      const int16_t* by_colour = dither_next_by_colour(&cache, r.set, row_taps.next);
      // A window row: besides the next pixel's, three taps on one later row, behind, under and ahead.
      uint32_t order = 0, placed = 0;
      int16_t window_dy = 0;
      for (int32_t t = 0; t < taps && taps == 4; ++t) {
        const Tap& tp = cache.taps[r.set][t];
        const int32_t ahead = r.left_to_right ? tp.dx : -tp.dx;
        if (t == row_taps.next) {
          order |= 3u << 6, placed |= 8;
          continue;
        }
        window_dy = window_dy == 0 ? tp.dy : window_dy;
        if (tp.dy == 0 || tp.dy != window_dy || ahead < -1 || ahead > 1) break;
        order |= static_cast<uint32_t>(t) << (2 * (ahead + 1)), placed |= 1u << (ahead + 1);
        if (ahead == 0) row_taps.under = tap_entry[t];
      }
#if defined(__SSE2__)
      if (placed == 15) {
        row_taps.window = dither_window_shares(&cache, r.set, order);
        if (const std::vector<int8_t>& bytes = cache.next_by_colour_bytes[r.set]; !bytes.empty())
          (r.left_to_right ? dither_carried_row<4, true, true, int8_t> : dither_carried_row<4, false, true, int8_t>)(
              cache, r, src_bytes, out_bytes, error_row, row_taps, bytes.data(), match);
        else
          (r.left_to_right ? dither_carried_row<4, true, true> : dither_carried_row<4, false, true>)(
              cache, r, src_bytes, out_bytes, error_row, row_taps, by_colour, match);
      } else
#endif
        kDitherCarriedRows[static_cast<size_t>(taps - 1 + (r.left_to_right ? 0 : 12))](
            cache, r, src_bytes, out_bytes, error_row, row_taps, by_colour, match);
      if (match.pending)
        rt_call_caller_pops(FindNearestPaletteColor, from, match.last[0], match.last[1], match.last[2], uint16_t{0}, vga);
      return true;
    }
  }
  for (int16_t i = 0; i < r.w; ++i) {
    const int16_t x = r.left_to_right ? i : static_cast<int16_t>(r.w - 1 - i);
    const uint8_t src = src_bytes[x];
    const int16_t* colour = cache.picture[src];
    int16_t c[3];
    for (uint32_t k = 0; k < 3; ++k) {
      c[k] = colour[k];
      // Word by word, as the taps wrote them: a wider read could not take its bytes from those stores.
      if (r.diffused) {
        int16_t error;
        std::memcpy(&error, error_row + x * kErrorEntryBytes + 2 * k, 2);
        c[k] = static_cast<int16_t>(c[k] + error);
      }
      if (c[k] < 0) c[k] = 0;
      if (c[k] > 255) c[k] = 255;
    }
    if (x >= drop_low && x <= drop_high)
      for (uint32_t k = 0; k < 3; ++k) c[k] = colour[k];
    if ((keyed && src == r.key) || all_key) {
      out_bytes[x] = kKeyOutput;
      continue;
    }
    if (legend && x <= 638 && (src == 12 || src == 13)) {
      out_bytes[x] = src == 12 ? kLegendColour12 : kLegendColour13;
      continue;
    }
    const uint16_t n = match(static_cast<uint16_t>(c[0]), static_cast<uint16_t>(c[1]), static_cast<uint16_t>(c[2]));
    out_bytes[x] = static_cast<uint8_t>(n);
    if (!spread) continue;
    int16_t e[3];
    for (uint32_t k = 0; k < 3; ++k)
      e[k] = static_cast<int16_t>(c[k] - (n < 16 ? cache.vga[n][k] : vm_read8(vga + 4u * static_cast<uint32_t>(n) + k)));
    if (e[0] == 0 && e[1] == 0 && e[2] == 0) continue;
    if (!in(e[0], -256, 255) || !in(e[1], -256, 255) || !in(e[2], -256, 255)) {
      spread_error(cache, r.set, r.kernel, r.rows, x, e);
      continue;
    }
    for (int32_t t = 0; t < taps; ++t) {
      const uint8_t* table = tap_table[t];
      uint8_t* entry = tap_entry[t] + x * kErrorEntryBytes;
      for (uint32_t k = 0; k < 3; ++k) {
        int16_t share, value;
        std::memcpy(&share, table + 2 * e[k], 2);
        std::memcpy(&value, entry + 2 * k, 2);
        value = static_cast<int16_t>(value + share);
        std::memcpy(entry + 2 * k, &value, 2);
      }
    }
  }
  if (match.pending)
    rt_call_caller_pops(FindNearestPaletteColor, from, match.last[0], match.last[1], match.last[2], uint16_t{0}, vga);
  return true;
}

// A row's pixels as palette entries into the source row, and the output indices back, in host bytes
// where the row lies whole in one segment.
void dither_row_in(FarPtr row, int16_t w, uint8_t* src_bytes) {
  if (const uint8_t* p = w > 0 ? vm_try_host(row, static_cast<uint32_t>(w)) : nullptr; p != nullptr && src_bytes != nullptr) {
    for (int16_t x = 0; x < w; ++x) src_bytes[x] = static_cast<uint8_t>(p[x] - kFirstIndex);
    return;
  }
  for (int16_t x = 0; x < w; ++x)
    gg_write8(gg::g_ditherSrcRow, static_cast<uint32_t>(x), static_cast<uint8_t>(vm_read8(vm_huge_add(row, x)) - kFirstIndex));
}
void dither_row_out(FarPtr row, int16_t w, const uint8_t* out_bytes) {
  if (uint8_t* p = w > 0 ? vm_try_host(row, static_cast<uint32_t>(w)) : nullptr; p != nullptr && out_bytes != nullptr) {
    for (int16_t x = 0; x < w; ++x) p[x] = static_cast<uint8_t>(out_bytes[x] + kFirstIndex);
    return;
  }
  for (int16_t x = 0; x < w; ++x)
    vm_write8(vm_huge_add(row, x), gg_read8(gg::g_ditherOutRow, static_cast<uint32_t>(x)) + kFirstIndex);
}

}  // namespace

uint32_t DitherPictureTo16Colors(uint32_t ret, FarPtr pixels, FarPtr palette, uint16_t width, uint16_t height,
                                 uint16_t picture) {
  return fr_framed(VM_FN(DitherPictureTo16Colors), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DitherPictureTo16Colors);
    if (rt_call_caller_pops(InitColorMatchBuffers, from) == 0) return;
    const uint16_t kernel = gg_word(gg::g_ditherKernelIndex);
    rt_call_caller_pops(AllocDitherWeightTables, from, kernel);
    rt_call_caller_pops(BuildPaletteKdTree, from, gg_addr(gg::g_vga16Palette), uint16_t{16});
    rt_call_caller_pops(rt16::memcpy, from, gg_addr(gg::g_picPaletteCopy), palette, uint16_t{1024});
    rt_call_caller_pops(ExpandPaletteToColorTriples, from, gg_addr(gg::g_picPaletteColors),
                        gg_addr(gg::g_picPaletteCopy), uint16_t{256});
    uint16_t key = 0;
    if (in(picture, 128, 143) || picture == 202 || picture == 3333 || in(picture, 4444, 4450) ||
        in(picture, 5000, 5006)) {
      key = kNoKey;
    } else if (in(picture, 400, 406) || in(picture, 500, 513) || picture == 4452 || picture == 5581) {
      key = static_cast<uint8_t>(vm_read8(vm_huge_add(pixels, width - 1u)) - kFirstIndex);
    } else {
      key = static_cast<uint8_t>(vm_read8(pixels) - kFirstIndex);
    }
    const uint32_t done = rt_call_caller_pops(ErrorDiffuseDitherImage, from, kernel, gg_word(gg::g_ditherSerpentine),
                                              pixels, width, height, key, uint16_t{0}, picture);
    if (static_cast<uint16_t>(done) == 0) gg_set_word(gg::g_artConversionCancelled, 1);
    if (picture == kPicture200) {
      const FarPtr legend = vm_huge_add(pixels, static_cast<int32_t>(width) * 399);
      for (uint32_t i = 0; i < gg::g_pic200LegendRow.count; ++i)
        vm_write8(vm_huge_add(legend, static_cast<int32_t>(i)), gg_read8(gg::g_pic200LegendRow, i) + kFirstIndex);
    }
    rt_call_caller_pops(FreeColorMatchBuffers, from);
    rt_call_caller_pops(FreeDitherWeightTables, from);
  });
}

uint32_t ErrorDiffuseDitherImage(uint32_t ret, uint16_t kernel, uint16_t serpentine, FarPtr pixels, uint16_t width,
                                 uint16_t height, uint16_t key, uint16_t no_diffusion, uint16_t picture) {
  return fr_framed(VM_FN(ErrorDiffuseDitherImage), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ErrorDiffuseDitherImage);
    gg_set_word(gg::g_ditherWidth, width);
    gg_set_word(gg::g_ditherHeight, height);
    const FarPtr rows = vm_stack_ptr(static_cast<uint16_t>(bp - kRowPointerBytes));
    for (uint32_t i = 0; i < kErrorRows; ++i) {
      rt_call_caller_pops(rt16::memset, from, gg_addr(gg::g_ditherErrorRows, i), uint16_t{0},
                          static_cast<uint16_t>(gg::g_ditherErrorRows.element_bytes));
      vm_write32(rows + 4 * i, gg_addr(gg::g_ditherErrorRows, i) + kRowLead);
    }
    const auto w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    // The error rows hold 1,501 pixels: a wider picture is matched colour by colour, spreading
    // nothing, where the game's loop would write its error past the rows.
    const bool spread_allowed = w <= static_cast<int16_t>(kWidestDiffused);
    const FarPtr vga = gg_addr(gg::g_vga16Palette);
    uint32_t set = 0;
    bool left_to_right = true;
    FarPtr row = pixels;
    DitherWorkspace workspace;
    DitherCache& cache = workspace.held->cache;
    dither_cache_load(&cache, kernel, vga, rows);
    GrColourMatcher& matcher = workspace.held->matcher;
    bool matcher_loaded = matcher.load(vga);
    for (int16_t y = 0; y < h; ++y) {
      // The source entries of the row: in its buffer when it fits, else read as the row is visited.
      const bool buffered = w <= static_cast<int16_t>(gg::g_ditherSrcRow.count);
      // The two row buffers in their host bytes where the game's memory holds them whole.
      uint8_t* src_bytes = buffered ? vm_try_host(gg_addr(gg::g_ditherSrcRow), gg::g_ditherSrcRow.bytes()) : nullptr;
      uint8_t* out_bytes = buffered ? vm_try_host(gg_addr(gg::g_ditherOutRow), gg::g_ditherOutRow.bytes()) : nullptr;
      const auto source = [&](int16_t x) {
        if (src_bytes != nullptr) return src_bytes[x];
        return buffered ? gg_read8(gg::g_ditherSrcRow, static_cast<uint32_t>(x))
                        : static_cast<uint8_t>(vm_read8(vm_huge_add(row, x)) - kFirstIndex);
      };
      const auto put_out = [&](int16_t x, uint8_t out) {
        if (out_bytes != nullptr) out_bytes[x] = out;
        else if (buffered) gg_write8(gg::g_ditherOutRow, static_cast<uint32_t>(x), out);
        else vm_write8(vm_huge_add(row, x), out + kFirstIndex);
      };
      if (buffered) dither_row_in(row, w, src_bytes);
      const FarPtr error0 = cache.rows[0];
      const bool diffused = no_diffusion == 0 && spread_allowed;
      const DitherRow shape{kernel, rows, y, w, left_to_right, set, static_cast<uint8_t>(key), picture, diffused};
      const bool on_host = dither_host_row(from, cache, shape, src_bytes, out_bytes, vga, matcher, matcher_loaded);
      for (int16_t i = 0; !on_host && i < w; ++i) {
        const int16_t x = left_to_right ? i : static_cast<int16_t>(w - 1 - i);
        const uint8_t src = source(x);
        const int16_t* colour = cache.picture[src];
        int16_t c[3];
        // The pixel's error entry in its row's host bytes when they hold it, else through the checked reads.
        const int32_t error_at = x * static_cast<int32_t>(kErrorEntryBytes) + static_cast<int32_t>(kRowLead);
        const uint8_t* error_bytes =
            cache.row_bytes[0] != nullptr && error_at >= 0 && error_at + 6 <= static_cast<int32_t>(kErrorRowBytes)
                ? cache.row_bytes[0] + error_at
                : nullptr;
        for (uint32_t k = 0; k < 3; ++k) {
          c[k] = colour[k];
          if (diffused) {
            int16_t error = 0;
            if (error_bytes != nullptr) std::memcpy(&error, error_bytes + 2 * k, 2);
            else error = static_cast<int16_t>(vm_read16(error0 + x * kErrorEntryBytes + 2 * k));
            c[k] = static_cast<int16_t>(c[k] + error);
          }
          if (c[k] < 0) c[k] = 0;
          if (c[k] > 255) c[k] = 255;
        }
        if (error_dropped(picture, x, y))
          for (uint32_t k = 0; k < 3; ++k) c[k] = colour[k];
        if ((static_cast<uint8_t>(key) != kNoKey && src == static_cast<uint8_t>(key)) ||
            (picture == kPicture200 && y == 399)) {
          put_out(x, kKeyOutput);
          continue;
        }
        if (picture == kPicture200 && y >= 322 && x <= 638 && (src == 12 || src == 13)) {
          put_out(x, src == 12 ? kLegendColour12 : kLegendColour13);
          continue;
        }
        const auto n = static_cast<uint16_t>(rt_call_caller_pops(
            FindNearestPaletteColor, from, static_cast<uint16_t>(c[0]), static_cast<uint16_t>(c[1]),
            static_cast<uint16_t>(c[2]), uint16_t{0}, vga));
        put_out(x, static_cast<uint8_t>(n));
        if (cache.diffusion_enabled == 0 || !diffused) continue;
        int16_t e[3];
        for (uint32_t k = 0; k < 3; ++k)
          e[k] = static_cast<int16_t>(c[k] - (n < 16 ? cache.vga[n][k] : vm_read8(vga + 4u * n + k)));
        if (e[0] == 0 && e[1] == 0 && e[2] == 0) continue;
        spread_error(cache, set, kernel, rows, x, e);
      }
      if (buffered) dither_row_out(row, w, out_bytes);
      if (gg_word(gg::g_artConversionDialogActive) == 1) {
        if (static_cast<uint16_t>(rt_call_caller_pops(PumpArtworkConversionMessages, from,
                                                      gg_read32(gg::g_artConversionDialog, 0))) == 1)
          return rt_set_ax(0);
        dither_cache_load(&cache, kernel, vga, rows);
        matcher_loaded = matcher.load(vga);
      }
      row = vm_huge_add(row, w);
      const auto reach = static_cast<uint16_t>(gg_read16(gg::g_ditherKernelRowCounts, kernel));
      rotate_rows(from, rows, reach);
      dither_cache_rows(&cache, rows);
      if (spread_allowed)
        rt_call_caller_pops(rt16::memset, from, vm_read32(rows + 4u * (reach - 1)) - kRowLead, uint16_t{0},
                            static_cast<uint16_t>(width * kErrorEntryBytes + 2 * kRowLead));
      if (serpentine != 0) {
        set = left_to_right ? 1 : 0;
        left_to_right = !left_to_right;
      }
    }
    return rt_set_ax(1);
  });
}

uint32_t AllocDitherWeightTables(uint32_t ret, uint16_t kernel) {
  return fr_framed(VM_FN(AllocDitherWeightTables), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AllocDitherWeightTables);
    const auto divisor = static_cast<int16_t>(gg_read16(gg::g_ditherKernelDivisors, kernel));
    for (uint32_t w = 0; w < kWeights; ++w) gg_write16(gg::g_hDitherWeightTables, w, 0);
    const auto taps = static_cast<int16_t>(gg_read16(gg::g_ditherKernelTapCounts, kernel));
    for (int16_t t = 0; t < taps; ++t) {
      const int16_t weight = tap(0, kernel, static_cast<uint32_t>(t)).weight;
      if (gg_read16(gg::g_hDitherWeightTables, static_cast<uint32_t>(weight)) != 0) continue;
      const uint16_t h = rt_call_pascal(GlobalAlloc_adapter, from, kGmemFixedZeroed, uint32_t{1024});
      const FarPtr table = rt_call_pascal(GlobalLock_adapter, from, h);
      gg_write16(gg::g_hDitherWeightTables, static_cast<uint32_t>(weight), h);
      gg_write32(gg::g_ditherWeightTables, static_cast<uint32_t>(weight), table);
      for (int16_t e = -256; e < 256; ++e) {
        const auto dividend = static_cast<int16_t>((divisor >> 1) + e * weight);
        vm_write16(table + 2 * static_cast<uint32_t>(e + 256), static_cast<uint16_t>(vm_idiv16(dividend, divisor)));
      }
    }
    return rt_set_ax(0);
  });
}

uint32_t FreeDitherWeightTables(uint32_t ret) {
  return fr_framed(VM_FN(FreeDitherWeightTables), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(FreeDitherWeightTables);
    for (uint32_t w = 0; w < kWeights; ++w) {
      const uint16_t h = gg_read16(gg::g_hDitherWeightTables, w);
      if (h == 0) continue;
      rt_call_pascal(GlobalUnlock_adapter, from, h);
      rt_call_pascal(GlobalFree_adapter, from, h);
    }
  });
}

uint32_t RotateErrorRows(uint32_t ret, FarPtr rows, uint16_t count) {
  return fr_framed(VM_FN(RotateErrorRows), ret, [&](uint16_t) { rotate_rows(VM_FROM(RotateErrorRows), rows, count); });
}

void gr_dither_forget_kept_work() { DitherWorkspace::spare().reset(); }
