// The reuse planes, the ticks and the frame-begin step. The tick shares the reuse word with the
// class and dependency bits, so it has 19 bits and restarts (with a whole compose) before it
// overflows them; a whole compose makes every older record stale by moving compose_full_tick.
#include "modern/compose/compose_reuse.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_track.h"
#include "modern/layers/layers.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_cpu.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "zoom/zoom_routines.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_REUSE_X86 1
#include <immintrin.h>
#endif

namespace {

uint64_t frame_pixels() { return static_cast<uint64_t>(compose_self().frame_width) * compose_self().frame_height; }

void free_planes() {
  ComposeRecord& rec = compose_self();
  host_free(rec.reuse_word);
  host_free(rec.reuse_colour);
  host_free(rec.reuse_groups);
  host_free(rec.reuse_reach);
  host_free(rec.reuse_text_run);
  rec.reuse_word = nullptr;
  rec.reuse_colour = nullptr;
  rec.reuse_groups = nullptr;
  rec.reuse_reach = nullptr;
  rec.reuse_text_run = nullptr;
}

void make_planes(int32_t w, int32_t h) {
  ComposeRecord& rec = compose_self();
  free_planes();
  rec.frame_width = w;
  rec.frame_height = h;
  const uint64_t n = frame_pixels();
  rec.reuse_word = static_cast<uint32_t*>(host_calloc(n * 4));
  rec.reuse_colour = static_cast<int32_t*>(host_calloc(n * 4));
  rec.reuse_groups = static_cast<uint32_t*>(host_calloc(n * 4));
  rec.reuse_reach = static_cast<uint8_t*>(host_calloc(n));
  rec.reuse_text_run = static_cast<uint8_t*>(host_calloc(n));
  // Until a pixel is recorded, assume it looked as far as it can and was drawn by a text run.
  std::memset(rec.reuse_reach, 255, n);
  std::memset(rec.reuse_text_run, 1, n);
}

// A pixel's reach as its plane keeps it: 0 where nothing reached, else clamped to 1..255.
uint8_t reuse_reach_byte(const ComposeThreadState& st) {
  if (st.pixel_reach_on == 0) return 0;
  return static_cast<uint8_t>(st.pixel_reach < 1 ? 1 : st.pixel_reach > 255 ? 255 : st.pixel_reach);
}

// The grid bits a recorded pixel leaves in its cell: into the band's slice of grid rows when the
// cell lies in it, else into the grid itself.
void reuse_mark_cell_at(int64_t cell, const ComposeBand* band, uint8_t bits) {
  ComposeRecord& rec = compose_self();
  if (bits == 0 || rec.grid == nullptr || cell < 0) return;
  if (band != nullptr && band->grid_slice != nullptr && rec.grid_width > 0) {
    const int64_t at = cell - int64_t{band->grid_slice_row} * rec.grid_width;
    if (at >= 0 && at < band->grid_slice_used) {
      band->grid_slice[at] |= bits;
      return;
    }
  }
  if (cell < int64_t{rec.grid_width} * rec.grid_height) rec.grid[cell] |= bits;
}

void mark_cell(const ComposeThreadState& st, uint8_t bits) { reuse_mark_cell_at(st.pixel_grid_cell, st.pixel_band, bits); }

// What a span's records read of the pixel state, and the palette entries their last kept pixel
// leaves noted.
struct ReuseSpanState {
  bool steady;  // neither animated nor varying with the clock
  uint8_t reach;
  bool reach_on, text_run, has_draw_item, anim_cached;
  int32_t dep, entry;
  uint32_t groups;
  int64_t cell;
  const ComposeBand* band;
};

ReuseSpanState reuse_span_state(const ComposeThreadState& st) {
  return ReuseSpanState{st.pixel_animated == 0 && st.pixel_time_varying == 0,
                        reuse_reach_byte(st),
                        st.pixel_reach_on != 0,
                        st.pixel_text_run != 0,
                        st.pixel_has_draw_item != 0,
                        st.pixel_anim_cached != 0,
                        st.pixel_palette_dep,
                        st.pixel_palette_entry,
                        st.pixel_palette_groups,
                        st.pixel_grid_cell,
                        st.pixel_band};
}

// The records of compose_reuse_record_span from state s, in the cells given (null: s's cell); s
// then holds the palette entries noted as the thread's state would after the last pixel.
void reuse_record_span_from(ReuseSpanState& s, int64_t pixel, int32_t count, const uint32_t* colours, int32_t base_dependent,
                      const uint32_t* scaled_base, const uint8_t* palette_index, const uint32_t* game_colour,
                      const ComposeSpanCells* cells);

// The words and colours of count base-dependent pixels recorded from a steady state with no palette
// entry noted: a pixel whose scaled base is its game colour is kept with kept_word naming its own
// entry, the others get lost. Bit 0 of the answer: some pixel was kept; bit 1: some was not.
uint32_t reuse_base_words_plain(uint32_t* words, int32_t* stored, const uint32_t* colours, const uint32_t* scaled_base,
                                const uint8_t* palette_index, const uint32_t* game_colour, int32_t count,
                                uint32_t kept_word, uint32_t lost) {
  uint32_t kept_mask = 0;
  for (int32_t i = 0; i < count; ++i) {
    const bool k = ((scaled_base[i] ^ game_colour[i]) & 0xFFFFFF) == 0;
    kept_mask |= k ? 1u : 2u;
    words[i] = k ? kept_word | static_cast<uint32_t>(palette_index[i]) << 5 : lost;
    stored[i] = k ? static_cast<int32_t>(colours[i]) : stored[i];
  }
  return kept_mask;
}

#ifdef QOR_REUSE_X86
__attribute__((target("avx2"))) uint32_t reuse_base_words_avx2(uint32_t* words, int32_t* stored,
                                                               const uint32_t* colours, const uint32_t* scaled_base,
                                                               const uint8_t* palette_index,
                                                               const uint32_t* game_colour, int32_t count,
                                                               uint32_t kept_word, uint32_t lost) {
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
  const __m256i kept = _mm256_set1_epi32(static_cast<int32_t>(kept_word));
  const __m256i lost_word = _mm256_set1_epi32(static_cast<int32_t>(lost));
  uint32_t kept_mask = 0;
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i base = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scaled_base + i));
    const __m256i game = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(game_colour + i));
    const __m256i k = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_xor_si256(base, game), rgb), zero);
    const __m256i entry =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(palette_index + i)));
    const __m256i word = _mm256_or_si256(kept, _mm256_slli_epi32(entry, 5));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + i), _mm256_blendv_epi8(lost_word, word, k));
    // The colours of pixels not kept stay as they were: the whole row of eight is written back.
    const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stored + i));
    const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stored + i), _mm256_blendv_epi8(was, now, k));
    const int32_t m = _mm256_movemask_ps(_mm256_castsi256_ps(k));
    kept_mask |= (m != 0 ? 1u : 0u) | (m != 0xFF ? 2u : 0u);
  }
  return kept_mask | reuse_base_words_plain(words + i, stored + i, colours + i, scaled_base + i, palette_index + i,
                                            game_colour + i, count - i, kept_word, lost);
}
#endif

using ReuseBaseWordsRoutine = uint32_t (*)(uint32_t*, int32_t*, const uint32_t*, const uint32_t*, const uint8_t*,
                                           const uint32_t*, int32_t, uint32_t, uint32_t);

// The loop above as this processor runs it best, chosen once (as the span blend chooses its own).
ReuseBaseWordsRoutine reuse_base_words() {
  static const ReuseBaseWordsRoutine routine = [] {
#ifdef QOR_REUSE_X86
    if (pres_cpu_has_avx2()) return reuse_base_words_avx2;
#endif
    return reuse_base_words_plain;
  }();
  return routine;
}

void forget_regions(const Surface* source, int32_t out_w, int32_t out_h, const ViewMapping* view) {
  ComposeRecord& rec = compose_self();
  if (compose_layers_on() != 0) {
    if (compose_region_forget_layers(out_w, out_h, view, source) == 0) compose_request_full("windowless");
    return;
  }
  for (int32_t i = 0; i < rec.regions.count; ++i) {
    const ForgetRegion& e = rec.regions.regions[i];
    compose_region_forget(out_w, out_h, view, &e);
    if (rec.trace_on != 0) {
      const char* name = e.margin == kForgetNear ? "lfgN" : e.margin == kForgetPlacementMargin ? "lfgL" : "lfg";
      present_trace_event(name, e.x0, e.y0, e.x1, e.y1);
    }
  }
}

}  // namespace

void compose_note_palette_use(int32_t index) {
  ComposeThreadState& st = compose_thread();
  if (index >= 256 || index < 0) {
    st.pixel_palette_groups = 0xFFFFFFFFu;
    st.pixel_palette_dep = 2;
    return;
  }
  st.pixel_palette_groups |= 1u << (index / 8);
  if (st.pixel_palette_dep == 0) {
    st.pixel_palette_dep = 1;
    st.pixel_palette_entry = index;
  } else if (st.pixel_palette_dep == 1 && st.pixel_palette_entry != index) {
    st.pixel_palette_dep = 2;
  }
}

int32_t compose_frame_begin(const Surface* source, int32_t out_w, int32_t out_h, const ViewMapping* view) {
  ComposeRecord& rec = compose_self();
  // 1. Layout.
  const int32_t key[8] = {view->out_x, view->out_y, view->out_w, view->out_h,
                          view->src_w, view->src_h, source->width, source->height};
  const bool sized = rec.reuse_word != nullptr && rec.frame_width == out_w && rec.frame_height == out_h;
  if (!sized || std::memcmp(key, rec.view_record, sizeof key) != 0) {
    if (!sized) make_planes(out_w, out_h);
    std::memcpy(rec.view_record, key, sizeof key);
    compose_request_full("layout");
    compose_grid_reset(source->width, source->height);
  }
  // 2. The tick restarts before it outgrows its bits; nothing recorded before stays valid.
  if (rec.tick + 1 >= kReuseTickLimit) {
    compose_request_full("tick wrap");
    std::memset(rec.reuse_word, 0, frame_pixels() * 4);
    std::memset(rec.entry_ticks, 0, sizeof rec.entry_ticks);
    std::memset(rec.group_ticks, 0, sizeof rec.group_ticks);
    compose_grid_mark_all(kGridStale);
    rec.ahead_tick = 0;
    rec.tick = 0;
  }
  // 3.
  rec.tick += 1;
  // 4. A zoom view moved since the last world sync: what is recorded from now on is scrolled away.
  if (rec.ahead_tick == 0 && rec.synced_view != 0) {
    const ZoomView* z = zoom_routines.zoom_view();
    if (z != nullptr && (z->origin_x != rec.synced_origin[0] || z->origin_y != rec.synced_origin[1])) {
      rec.ahead_tick = rec.tick;
      if (rec.trace_on != 0) {
        present_trace_event("vahead", rec.tick, z->origin_x - rec.synced_origin[0], z->origin_y - rec.synced_origin[1],
                            0);
      }
    }
  }
  // 5. Popups that moved.
  if (rec.full_pending == 0 && rec.frames_pending != 0 && compose_layers_on() != 0) {
    compose_layer_frames_forget(out_w, out_h, view, source, &rec.layers_seen_prev);
    compose_layer_frames_forget(out_w, out_h, view, source, &rec.layers_seen);
  }
  rec.frames_pending = 0;
  // 6. Forget regions; a whole compose needs none of them.
  if (rec.full_pending == 0 && rec.regions_pending != 0) forget_regions(source, out_w, out_h, view);
  // 7. The whole compose.
  if (rec.full_pending != 0) {
    if (rec.full_reason != nullptr) speed_log_event(rec.full_reason);
    rec.full_reason = nullptr;
    rec.full_tick = rec.palette_tick = rec.tick;
    rec.full_pending = 0;
    rec.text_mask_stale = 1;
    compose_grid_mark_all(kGridFull);
  }
  // 8.
  rec.regions_pending = 0;
  rec.regions.count = 0;
  // 9. Palette changes become ticks of their entries and groups.
  if (rec.palette_dirty != 0) {
    for (int32_t i = 0; i < 256; ++i) {
      if (rec.palette_changed[i] == 0) continue;
      rec.palette_changed[i] = 0;
      rec.entry_ticks[i] = rec.tick;
      rec.group_ticks[i / 8] = rec.tick;
    }
    rec.palette_tick = rec.tick;
    rec.palette_dirty = 0;
  }
  return 1;
}

void compose_reuse_record(int64_t pixel, int32_t cls, uint32_t colour, int32_t storable, int32_t base_dependent,
                          uint32_t scaled_base, int32_t palette_index, uint32_t game_colour) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  const bool base = base_dependent != 0;
  const bool keep = storable != 0 && st.pixel_animated == 0 && st.pixel_time_varying == 0 &&
                    !(base && (scaled_base & 0xFFFFFF) != (game_colour & 0xFFFFFF));
  rec.reuse_reach[pixel] = reuse_reach_byte(st);
  rec.reuse_text_run[pixel] = st.pixel_text_run != 0 ? 1 : 0;
  const uint32_t tick = static_cast<uint32_t>(rec.tick) << kReuseTickShift;
  if (!(keep && cls == 3 && !base && st.pixel_palette_dep == 0 && st.pixel_reach_on == 0)) {
    uint8_t bits = 0;
    if (!keep || st.pixel_palette_dep != 0) {
      bits = kGridStale;
    } else if (cls != 3 || base) {
      bits = kGridBase;
    }
    if (st.pixel_reach_on != 0) bits |= kGridReach;
    mark_cell(st, bits);
  }
  if (!keep) {
    uint32_t w = tick;
    if (st.pixel_has_draw_item != 0 && !base) w |= kReuseAnimated;
    if (st.pixel_palette_dep != 0) {
      w |= kReuseGroupsNoted;
      rec.reuse_groups[pixel] = st.pixel_palette_groups;
    } else if (rec.reuse_recorded != 0 && st.pixel_anim_cached != 0 && !base && cls == 3) {
      w |= kReuseSampled;
    }
    rec.reuse_word[pixel] = w;
    return;
  }
  uint32_t bits = 0;
  if (base) {
    compose_note_palette_use(palette_index);
    bits |= kReuseBase;
  }
  if (st.pixel_palette_dep == 2) {
    bits |= kReusePalette | kReuseGroups;
    rec.reuse_groups[pixel] = st.pixel_palette_groups;
  } else if (st.pixel_palette_dep == 1) {
    bits |= kReusePalette | static_cast<uint32_t>(st.pixel_palette_entry & 0xFF) << 5;
  }
  rec.reuse_word[pixel] = static_cast<uint32_t>(cls & 3) | bits | tick;
  rec.reuse_colour[pixel] = static_cast<int32_t>(colour);
}

void compose_reuse_record_unkept_span(int64_t pixel, int32_t count) {
  if (count <= 0) return;
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  const uint8_t reach = reuse_reach_byte(st);
  std::memset(rec.reuse_reach + pixel, reach, static_cast<size_t>(count));
  std::memset(rec.reuse_text_run + pixel, st.pixel_text_run != 0 ? 1 : 0, static_cast<size_t>(count));
  mark_cell(st, static_cast<uint8_t>(kGridStale | (st.pixel_reach_on != 0 ? kGridReach : 0)));
  uint32_t w = static_cast<uint32_t>(rec.tick) << kReuseTickShift;
  if (st.pixel_has_draw_item != 0) w |= kReuseAnimated;
  if (st.pixel_palette_dep != 0) {
    w |= kReuseGroupsNoted;
    std::fill_n(rec.reuse_groups + pixel, count, st.pixel_palette_groups);
  } else if (rec.reuse_recorded != 0 && st.pixel_anim_cached != 0) {
    w |= kReuseSampled;
  }
  std::fill_n(rec.reuse_word + pixel, count, w);
}

void compose_reuse_record_span(int64_t pixel, int32_t count, const uint32_t* colours, int32_t base_dependent,
                               const uint32_t* scaled_base, const uint8_t* palette_index,
                               const uint32_t* game_colour, const ComposeSpanCells* cells) {
  if (count <= 0) return;
  ComposeThreadState& st = compose_thread();
  ReuseSpanState s = reuse_span_state(st);
  reuse_record_span_from(s, pixel, count, colours, base_dependent, scaled_base, palette_index, game_colour, cells);
  st.pixel_palette_dep = s.dep;
  st.pixel_palette_entry = s.entry;
  st.pixel_palette_groups = s.groups;
}

void compose_reuse_record_span_reset(int64_t pixel, int32_t count, const uint32_t* colours, int32_t base_dependent,
                                     const uint32_t* scaled_base, const uint8_t* palette_index,
                                     const uint32_t* game_colour, int32_t tint_index, const ComposeSpanCells& cells) {
  if (count <= 0) return;
  ReuseSpanState s{true, 0, false, false, false, false, 0, 0, 0, cells.cells[0], compose_thread().pixel_band};
  if (tint_index >= 0) {
    // compose_note_palette_use of the entry on the reset state.
    s.dep = 1;
    s.entry = tint_index;
    s.groups = 1u << (tint_index / 8);
  }
  reuse_record_span_from(s, pixel, count, colours, base_dependent, scaled_base, palette_index, game_colour, &cells);
}

namespace {

void reuse_record_span_from(ReuseSpanState& s, int64_t pixel, int32_t count, const uint32_t* colours, int32_t base_dependent,
                      const uint32_t* scaled_base, const uint8_t* palette_index, const uint32_t* game_colour,
                      const ComposeSpanCells* cells) {
  ComposeRecord& rec = compose_self();
  const bool base = base_dependent != 0;
  const bool steady = s.steady;
  std::memset(rec.reuse_reach + pixel, s.reach, static_cast<size_t>(count));
  std::memset(rec.reuse_text_run + pixel, s.text_run ? 1 : 0, static_cast<size_t>(count));
  const uint32_t tick = static_cast<uint32_t>(rec.tick) << kReuseTickShift;
  // The word of a pixel that is not kept, and its grid bits.
  const int32_t dep = s.dep, entry = s.entry;
  const uint32_t groups = s.groups;
  uint32_t lost = tick;
  if (s.has_draw_item && !base) lost |= kReuseAnimated;
  if (dep != 0) {
    lost |= kReuseGroupsNoted;
  } else if (rec.reuse_recorded != 0 && s.anim_cached && !base) {
    lost |= kReuseSampled;
  }
  const uint8_t reach_bit = s.reach_on ? kGridReach : 0;
  const uint8_t lost_cell = static_cast<uint8_t>(kGridStale | reach_bit);
  // The grid takes a kept pixel's bits before its base is noted, from the state it started with.
  const bool kept_quiet = !base && dep == 0 && !s.reach_on;
  const uint8_t kept_cell =
      kept_quiet ? 0 : static_cast<uint8_t>((dep != 0 ? kGridStale : base ? kGridBase : 0) | reach_bit);
  uint32_t* const words = rec.reuse_word + pixel;
  int32_t* const stored = rec.reuse_colour + pixel;
  uint32_t* const group_plane = rec.reuse_groups + pixel;
  bool last_kept = false;
  int32_t kept_dep = dep, kept_entry = entry;
  uint32_t kept_groups = groups;
  // The records of pixels from to to: bit 0 of the answer, some pixel was kept; bit 1, some was not.
  auto record_part = [&](int32_t from, int32_t to) -> uint32_t {
    if (!base) {
      // Every pixel is kept or none is, each with the same word.
      last_kept = steady;
      uint32_t w = lost;
      if (steady) {
        w = 3u | tick;
        if (dep == 2) {
          w |= kReusePalette | kReuseGroups;
        } else if (dep == 1) {
          w |= kReusePalette | static_cast<uint32_t>(entry & 0xFF) << 5;
        }
        std::memcpy(stored + from, colours + from, static_cast<size_t>(to - from) * 4);
      }
      std::fill(words + from, words + to, w);
      if (steady ? dep == 2 : dep != 0) std::fill(group_plane + from, group_plane + to, groups);
      return steady ? 1u : 2u;
    }
    if (steady && dep == 0) {
      // From a state with no palette entry noted, each kept pixel notes its own entry alone: its
      // word names that entry, and no groups are written. Eight pixels at a time where the processor
      // has AVX2.
      const uint32_t kept_word = 3u | tick | kReuseBase | kReusePalette;
      const uint32_t kept_mask = reuse_base_words()(words + from, stored + from, colours + from, scaled_base + from,
                                                    palette_index + from, game_colour + from, to - from, kept_word,
                                                    lost);
      last_kept = ((scaled_base[to - 1] ^ game_colour[to - 1]) & 0xFFFFFF) == 0;
      if (last_kept) {
        const int32_t index = palette_index[to - 1];
        kept_groups = groups | 1u << (index / 8);
        kept_dep = 1;
        kept_entry = index;
      }
      return kept_mask;
    }
    uint32_t mask = 0;
    for (int32_t i = from; i < to; ++i) {
      last_kept = steady && (scaled_base[i] & 0xFFFFFF) == (game_colour[i] & 0xFFFFFF);
      if (!last_kept) {
        mask |= 2u;
        words[i] = lost;
        if (dep != 0) group_plane[i] = groups;
        continue;
      }
      mask |= 1u;
      // compose_note_palette_use of the pixel's entry, on the state every pixel starts from.
      const int32_t index = palette_index[i];
      kept_groups = groups | 1u << (index / 8);
      kept_entry = entry;
      kept_dep = dep;
      if (dep == 0) {
        kept_dep = 1;
        kept_entry = index;
      } else if (dep == 1 && entry != index) {
        kept_dep = 2;
      }
      uint32_t w = 3u | tick | kReuseBase;
      if (kept_dep == 2) {
        w |= kReusePalette | kReuseGroups;
        group_plane[i] = kept_groups;
      } else if (kept_dep == 1) {
        w |= kReusePalette | static_cast<uint32_t>(kept_entry & 0xFF) << 5;
      }
      words[i] = w;
      stored[i] = static_cast<int32_t>(colours[i]);
    }
    return mask;
  };
  auto mark = [&](int64_t cell, uint32_t mask) {
    reuse_mark_cell_at(cell, s.band,
                       static_cast<uint8_t>(((mask & 1u) != 0 ? kept_cell : 0) | ((mask & 2u) != 0 ? lost_cell : 0)));
  };
  if (cells == nullptr) {
    mark(s.cell, record_part(0, count));
  } else {
    // A cell the span entered before it stopped holds none of its pixels, and takes no bits.
    int32_t from = 0;
    for (int32_t k = 0; k < cells->count; ++k) {
      if (cells->ends[k] > from) mark(cells->cells[k], record_part(from, cells->ends[k]));
      from = cells->ends[k];
    }
  }
  if (last_kept && base) {
    s.dep = kept_dep;
    s.entry = kept_entry;
    s.groups = kept_groups;
  }
}

}  // namespace

void compose_reuse_record_empty_span(int64_t pixel, int32_t count, int32_t cls, const uint32_t* scaled_base,
                                     const uint8_t* palette_index, const uint32_t* game_colour) {
  if (count <= 0) return;
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  std::memset(rec.reuse_reach + pixel, 0, static_cast<size_t>(count));
  std::memset(rec.reuse_text_run + pixel, 0, static_cast<size_t>(count));
  const uint32_t tick = static_cast<uint32_t>(rec.tick) << kReuseTickShift;
  const uint32_t kept_word = static_cast<uint32_t>(cls & 3) | kReuseBase | kReusePalette | tick;
  uint32_t* const words = rec.reuse_word + pixel;
  int32_t* const stored = rec.reuse_colour + pixel;
  bool any_kept = false, any_lost = false, last_kept = false;
  for (int32_t i = 0; i < count; ++i) {
    last_kept = (scaled_base[i] & 0xFFFFFF) == (game_colour[i] & 0xFFFFFF);
    if (!last_kept) {
      any_lost = true;
      words[i] = tick;
      continue;
    }
    any_kept = true;
    words[i] = kept_word | static_cast<uint32_t>(palette_index[i]) << 5;
    stored[i] = 0;
  }
  mark_cell(st, static_cast<uint8_t>((any_kept ? kGridBase : 0) | (any_lost ? kGridStale : 0)));
  if (last_kept) compose_note_palette_use(palette_index[count - 1]);
}

int32_t compose_reuse_take(int64_t pixel, uint32_t* out, uint32_t game_colour) {
  ComposeRecord& rec = compose_self();
  const uint32_t w = rec.reuse_word[pixel];
  const int32_t cls = static_cast<int32_t>(w & 3);
  const int32_t t = static_cast<int32_t>(w >> kReuseTickShift);
  if (cls == 0 || t < rec.full_tick) return 0;
  if ((w & kReusePalette) != 0) {
    if ((w & kReuseGroups) != 0) {
      const uint32_t n = rec.reuse_groups[pixel];
      if (n == 0xFFFFFFFFu) {
        if (t < rec.palette_tick) return 0;
      } else {
        for (int32_t g = 0; g < 32; ++g) {
          if ((n >> g & 1) != 0 && t < rec.group_ticks[g]) return 0;
        }
      }
    } else if (t < rec.entry_ticks[(w >> 5) & 0xFF]) {
      return 0;
    }
  }
  if ((w & kReuseBase) != 0 && (*out & 0xFFFFFF) != (game_colour & 0xFFFFFF)) return 0;
  if (cls == 3) *out = static_cast<uint32_t>(rec.reuse_colour[pixel]);
  return cls;
}

void compose_reuse_release() {
  ComposeRecord& rec = compose_self();
  free_planes();
  compose_grid_free();
  compose_place_snapshot_free();
  rec.frame_width = rec.frame_height = 0;
  std::memset(rec.view_record, 0, sizeof rec.view_record);
  rec.regions.count = 0;
  rec.regions_pending = 0;
  compose_request_full("memo freed");
}
