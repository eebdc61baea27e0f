// Steady rows: found by the band composer after a row it did in full, taken in its place at the
// row's next compose while they stand.
#include "modern/compose/compose_steady.h"

#include <algorithm>
#include <cstring>

#include "host/host_rect.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "present/pres_surface.h"

namespace {

// The game colours of the columns one source row shows, made once per source row and compose on
// each thread; ok only when the game's surface shows every one of them (the band composer leaves a
// pixel the game drew over since the mirror took its copy as drawn, and such a row is not steady).
struct SteadyGameRow {
  uint64_t record = 0, compose = 0;
  int32_t sy = -1;
  bool ok = false;
  int32_t sx0 = 0;
  std::vector<uint32_t> colours;
  // The mirror's palette as colours, made once per compose on the thread: its rows all read it.
  uint64_t palette_record = 0, palette_compose = 0;
  uint32_t palette_rgb[256]{};
};

const SteadyGameRow* steady_game_row(const ComposeContext* c, int32_t sy) {
  thread_local SteadyGameRow g;
  ComposeRecord& rec = compose_self();
  if (g.record == rec.serial && g.compose == rec.steady_composes && g.sy == sy) return g.ok ? &g : nullptr;
  g.record = rec.serial;
  g.compose = rec.steady_composes;
  g.sy = sy;
  g.ok = false;
  const Surface* src = c->source;
  const int32_t sx0 = std::max(0, rec.col_source[c->left]);
  const int32_t sx1 = std::min(src->width, rec.col_source[c->right - 1] + 1);
  if (rec.mirror_pixels == nullptr || sy < 0 || sy >= rec.mirror_height || sy >= src->height ||
      sx1 > rec.mirror_width) {
    return nullptr;
  }
  g.sx0 = sx0;
  g.colours.resize(static_cast<size_t>(std::max(0, sx1 - sx0)));
  if (g.palette_record != rec.serial || g.palette_compose != rec.steady_composes) {
    g.palette_record = rec.serial;
    g.palette_compose = rec.steady_composes;
    for (int32_t i = 0; i < 256; ++i) {
      const uint8_t* p = &rec.mirror_palette[i * 3];
      g.palette_rgb[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
  }
  const uint8_t* indices = rec.mirror_pixels + int64_t{sy} * rec.mirror_width;
  const uint32_t* shown = src->pixels + int64_t{sy} * src->width;
  for (int32_t sx = sx0; sx < sx1; ++sx) {
    const uint32_t rgb = g.palette_rgb[indices[sx]];
    if ((shown[sx] & 0xFFFFFF) != rgb) return nullptr;
    g.colours[static_cast<size_t>(sx - sx0)] = rgb;
  }
  g.ok = true;
  return &g;
}

}  // namespace

void compose_steady_begin(const ComposeContext* c) {
  ComposeRecord& rec = compose_self();
  rec.steady_on = 0;
  // An isolated compose draws into another frame and neither reads nor writes the records.
  if (rec.isolated != 0) return;
  rec.steady_composes += 1;
  // The ticks every record is tested against move only in a frame begin that takes a full compose
  // or a palette change, and both set the palette tick to that compose's own (after a restart of the
  // tick the full compose's tick may be the one it replaced: the values are not compared).
  const bool same = rec.palette_tick != rec.tick && c->dest_w == rec.steady_dest_w && c->dest_h == rec.steady_dest_h &&
                    std::memcmp(&c->view, &rec.steady_view, sizeof c->view) == 0;
  if (!same) compose_steady_drop();
  rec.steady_dest_w = c->dest_w;
  rec.steady_dest_h = c->dest_h;
  rec.steady_view = c->view;
  // A compose that takes the sample cache's colours, works through the window layers or draws city
  // labels over its rows follows other inputs than the records; one that records nothing leaves no
  // record to take. None of them takes a row, and what they do to the rows they compose is not
  // followed: those rows are dropped (a compose writes records only inside its rectangle).
  const bool on = c->recording != 0 && rec.reuse_word != nullptr && rec.reuse_colour != nullptr &&
                  rec.frame_width == c->dest_w && rec.frame_height == c->dest_h && c->layers_on == 0 &&
                  rec.reuse_recorded == 0 && rec.labels_active == 0 && c->left < c->right;
  if (!on) {
    compose_steady_forget_rows(c->top, c->bottom);
    return;
  }
  if (rec.steady_rows.size() != static_cast<size_t>(c->dest_h)) {
    rec.steady_rows.assign(static_cast<size_t>(c->dest_h), ComposeSteadyRow{});
  }
  rec.steady_on = 1;
}

ComposeSteadyCounts compose_steady_counts(const ComposeBand* band) {
  return ComposeSteadyCounts{band->reused, band->composed, band->no_asset, band->nothing_drawn};
}

bool compose_steady_take(const ComposeContext* c, ComposeBand* band, int32_t y, int32_t sy, uint32_t* row) {
  ComposeRecord& rec = compose_self();
  const ComposeSteadyRow& m = rec.steady_rows[static_cast<size_t>(y)];
  if (m.serial != rec.steady_serial || m.left != c->left || m.right != c->right) return false;
  const SteadyGameRow* g = steady_game_row(c, sy);
  if (g == nullptr) return false;
  const int32_t* col = rec.col_source;
  // Every test before any copy: a pixel whose test fails is composed afresh, and the band composer
  // then does the whole row from the destination as it found it.
  for (int32_t k = 0; k < m.span_count; ++k) {
    const ComposeSteadySpan& s = m.spans[k];
    if ((s.kind & kSteadyTest) == 0) continue;
    // The span's differences gathered and tested once: a row that fails is rare.
    uint32_t differ = 0;
    for (int32_t x = s.x0; x < s.x1; ++x) differ |= row[x] ^ g->colours[static_cast<size_t>(col[x] - g->sx0)];
    if ((differ & 0xFFFFFF) != 0) return false;
  }
  const auto* stored = reinterpret_cast<const uint32_t*>(rec.reuse_colour) + int64_t{y} * c->dest_w;
  int32_t first = -1, last = -1;
  for (int32_t k = 0; k < m.span_count; ++k) {
    const ComposeSteadySpan& s = m.spans[k];
    if ((s.kind & kSteadyCopy) == 0) continue;
    // Most often the destination already holds the stored colours, or differs from them at once.
    if (std::memcmp(row + s.x0, stored + s.x0, static_cast<size_t>(s.x1 - s.x0) * 4) == 0) continue;
    int32_t a = s.x0;
    while (row[a] == stored[a]) ++a;
    int32_t b = s.x1 - 1;
    while (row[b] == stored[b]) --b;
    // Between the first and the last pixel that differ the copy rewrites equal ones with their own value.
    std::memcpy(row + a, stored + a, static_cast<size_t>(b - a + 1) * 4);
    if (first < 0) first = a;
    last = b;
  }
  band->reused += m.reused;
  band->composed += m.composed;
  band->no_asset += m.no_asset;
  band->nothing_drawn += m.nothing_drawn;
  if (first >= 0) host_rect_extend(&band->changed, first, y, last + 1, y + 1);
  return true;
}

void compose_steady_note(const ComposeContext* c, const ComposeBand* band, int32_t y, int32_t sy,
                         ComposeSteadyCounts before) {
  ComposeRecord& rec = compose_self();
  ComposeSteadyRow& m = rec.steady_rows[static_cast<size_t>(y)];
  m.serial = 0;
  const uint64_t reused = band->reused - before.reused, composed = band->composed - before.composed,
                 no_asset = band->no_asset - before.no_asset,
                 nothing_drawn = band->nothing_drawn - before.nothing_drawn;
  // Each pixel composed afresh counts once as composed, without an asset or with nothing drawn; a
  // reused one also counts as reused.
  if (composed + no_asset + nothing_drawn != reused) return;
  if (steady_game_row(c, sy) == nullptr) return;
  const int64_t at = int64_t{y} * c->dest_w;
  ComposeSteadySpan spans[kSteadySpans];
  int32_t n = 0;
  const uint32_t* words = rec.reuse_word + at;
  for (int32_t x = c->left; x < c->right; ++x) {
    const int32_t sx = rec.col_source[x];
    if (sx < 0 || sx >= c->source->width) continue;
    // A pixel taken through the sample cache's colour, which the replay changes, has no class; the
    // band composer cleared the sample records of every other pixel it took.
    const uint32_t w = words[x];
    if ((w & 3u) == 0) return;
    const uint8_t kind = static_cast<uint8_t>(((w & 3u) == 3 ? kSteadyCopy : 0) | ((w & kReuseBase) != 0 ? kSteadyTest : 0));
    if (kind == 0) continue;
    if (n > 0 && spans[n - 1].kind == kind && spans[n - 1].x1 == x) {
      spans[n - 1].x1 = x + 1;
      continue;
    }
    if (n == kSteadySpans) return;
    spans[n++] = ComposeSteadySpan{x, x + 1, kind};
  }
  m.left = c->left;
  m.right = c->right;
  m.reused = reused;
  m.composed = composed;
  m.no_asset = no_asset;
  m.nothing_drawn = nothing_drawn;
  m.span_count = n;
  std::copy(spans, spans + n, m.spans);
  m.serial = rec.steady_serial;
}

void compose_steady_forget_rows(int32_t y0, int32_t y1) {
  ComposeRecord& rec = compose_self();
  const int32_t end = std::min(y1, static_cast<int32_t>(rec.steady_rows.size()));
  for (int32_t y = std::max(0, y0); y < end; ++y) rec.steady_rows[static_cast<size_t>(y)].serial = 0;
}

void compose_steady_drop() { compose_self().steady_serial += 1; }

void compose_steady_free() {
  ComposeRecord& rec = compose_self();
  std::vector<ComposeSteadyRow>().swap(rec.steady_rows);
  compose_steady_drop();
  rec.steady_on = 0;
}
