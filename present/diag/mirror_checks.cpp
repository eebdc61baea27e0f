#include "present/diag/mirror_checks.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "present/diag/mirror_state.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

MirrorState g_mirror{};

namespace {

// The tile-cache calls DrawMapTile makes itself.
constexpr uint32_t kLookupFromDrawMapTile = 0x11100579, kInsertFromDrawMapTile = 0x111005B8;

constexpr int32_t kSquare = 32, kColumns = 80;
constexpr uint32_t kTileBytes = 4 + kSquare * kSquare;  // the words 32 and 32, then the pixels
constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;
constexpr const char* kKindNames[5] = {"key", "render", "settled", "present", "dos-settled"};

void free_run() {
  host_free(g_mirror.capture);
  host_free(g_mirror.dos_capture);
  host_free(g_mirror.replica);
  host_free(g_mirror.op_log);
  host_free(g_mirror.key_set);
  g_mirror = MirrorState{};
}

int16_t wrap_column(int32_t x) {
  if (x < 0) x += kColumns;
  if (x >= kColumns) x -= kColumns;
  return static_cast<int16_t>(x);
}

void key_set_add(uint64_t value) {
  if (g_mirror.key_count >= kMirrorKeyLimit) return;
  uint32_t slot = static_cast<uint32_t>((value * kGoldenRatio) >> 50);
  for (;;) {
    uint64_t& at = g_mirror.key_set[slot];
    if (at == value) return;
    if (at == 0) {
      at = value;
      ++g_mirror.key_count;
      return;
    }
    slot = (slot + 1) % kMirrorKeySlots;
  }
}

void key_check(const CallEvent& e) {
  const int16_t x = g_mirror.tile_args[0], y = g_mirror.tile_args[1];
  const int16_t px = g_mirror.tile_args[2], py = g_mirror.tile_args[3];
  const WorldSnapshot* world = zoom_routines.world_snapshot();
  const uint32_t ours = zoom_routines.zoom_world_terrain_key(world, wrap_column(x), y);
  const uint32_t core = core_call_arg32(e, 0);
  const uint8_t variant = static_cast<uint8_t>(core_call_arg16(e, 2));
  key_set_add((static_cast<uint64_t>(core) << 8 | variant) + 1);
  const int32_t differ = core != ours ? 1 : 0;
  mirror_check_report(kMirrorKey, px, py, static_cast<int16_t>(px + kSquare), static_cast<int16_t>(py + kSquare),
                      static_cast<uint32_t>(differ), differ, x, y, core, ours);
}

void render_check(const CallEvent& e) {
  zoom_routines.zoom_square_build();
  const uint32_t key = core_call_arg32(e, 0);
  const uint16_t variant = core_call_arg16(e, 2);
  const uint16_t handle = core_call_arg16(e, 3);
  uint32_t address = 0, size = 0;
  uint8_t core[kTileBytes] = {};
  const bool have = core_global_info(handle, &address, &size) != 0;
  const bool whole = have && size >= kTileBytes && core_read_block(address, core, kTileBytes) == kTileBytes;
  const bool headed = whole && (core[0] | core[1] << 8) == kSquare && (core[2] | core[3] << 8) == kSquare;
  if (!headed) {
    mirror_check_report(kMirrorRender, 0, 0, kSquare, kSquare, 1, 1, -1, -1, have ? size : 0, kSquare);
    return;
  }
  uint8_t ours[kSquare * kSquare];
  zoom_routines.zoom_square_quarters(key, variant & 0xFF, ours);
  const uint8_t* pixels = core + 4;
  uint32_t differing = 0;
  int32_t first = -1;
  for (int32_t i = 0; i < kSquare * kSquare; ++i) {
    if (pixels[i] == ours[i]) continue;
    if (first < 0) first = i;
    ++differing;
  }
  if (first < 0) {
    mirror_check_report(kMirrorRender, 0, 0, kSquare, kSquare, 0, 0, 0, 0, 0, 0);
    return;
  }
  mirror_check_report(kMirrorRender, 0, 0, kSquare, kSquare, differing, 1, first % kSquare, first / kSquare,
                      pixels[first], ours[first]);
}

// Appends to a text of the given capacity, keeping it terminated when cut.
void append(char* text, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
void append(char* text, size_t capacity, const char* format, ...) {
  const size_t used = std::strlen(text);
  if (used + 1 >= capacity) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, capacity - used, format, args);
  va_end(args);
}

}  // namespace

int32_t mirror_checks_start(int32_t type, MirrorReportFn report, void* context) {
  if (type != 1 && type != 2) return -1;
  if (type == 2 && pres_registered_with(&PresentationOps::shows_dos_instances) == 0) return -1;
  mirror_checks_end();
  free_run();
  g_mirror.op_log = static_cast<MirrorOp*>(host_try_calloc(uint64_t{kMirrorOpLogSize} * sizeof(MirrorOp)));
  g_mirror.key_set = static_cast<uint64_t*>(host_try_calloc(uint64_t{kMirrorKeySlots} * sizeof(uint64_t)));
  if (g_mirror.op_log == nullptr || g_mirror.key_set == nullptr) {
    free_run();
    return -1;
  }
  g_mirror.report = report;
  g_mirror.context = context;
  g_mirror.type = type;
  if (type == 2) {
    if (zoom_routines.zoom_register_map_provider(1) != 0) {
      free_run();
      return -1;
    }
    zoom_routines.zoom_set_unexplained_log(report, context);
    const DosEngineOps* ops = dos_routines.current_ops();
    g_mirror.dos_baseline = ops != nullptr ? ops->bitmaps_stat(ops->engine, 1) : 0;
  }
  g_mirror.active = 1;
  return 0;
}

void mirror_checks_end() {
  if (g_mirror.active == 0) return;
  const MirrorState& m = g_mirror;
  char text[2048] = {};
  if (m.type == 2) {
    const DosEngineOps* ops = dos_routines.current_ops();
    const int32_t now = ops != nullptr ? ops->bitmaps_stat(ops->engine, 1) : 0;
    const ZoomCheckCounters z = zoom_routines.zoom_check_counters();
    const ZoomDosArtCounters a = zoom_routines.zoom_dos_art_counters();
    const uint32_t unexplained = z.unexplained + static_cast<uint32_t>(now - m.dos_baseline);
    zoom_routines.zoom_set_unexplained_log(nullptr, nullptr);
    append(text, sizeof text,
           "end mirror checks %u mismatches %u unexplained %u key %u render %u settled %u mismatched %u %u %u keys %u "
           "units %u cities %u present %u present_mismatched %u present_pixels %" PRIu64
           " present_skipped %u present_noshadow %u",
           m.checks, m.mismatched, unexplained, m.kind_checks[kMirrorKey], m.kind_checks[kMirrorRender],
           m.kind_checks[kMirrorSettled], m.kind_mismatched[kMirrorKey], m.kind_mismatched[kMirrorRender],
           m.kind_mismatched[kMirrorSettled], m.key_count, m.unit_looks, m.city_looks, m.kind_checks[kMirrorPresent],
           m.kind_mismatched[kMirrorPresent], m.present_pixels, static_cast<uint32_t>(m.present_skipped),
           static_cast<uint32_t>(m.present_noshadow));
    append(text, sizeof text,
           " squares %u unit_draws %u label_calls %u fills %u copies %u tiles %u tiles_outside %u replays %u bits %u "
           "dos_deferred %u scaled %u unsized %u resizes %u clipped %u nothing %u bevels %u",
           z.squares, z.unit_draws, z.label_calls, z.fills, z.copies, z.tiles, z.tiles_outside, z.replays, z.bits,
           z.dos_deferred, z.scaled, z.unsized, z.resizes, z.clipped, z.nothing, z.bevels);
    append(text, sizeof text,
           " dos_settled %u dos_mismatched %u dos_skipped %u dos_unexplained %u dos_squares %u dos_unit_draws %u "
           "dos_label_calls %u dos_fills %u dos_copies %u dos_tiles %u dos_tile_ctx %u dos_tile_unknown %u "
           "dos_tiles_outside %u dos_bits %u dos_nothing %u dos_scaled %u",
           m.kind_checks[kMirrorDosSettled], m.kind_mismatched[kMirrorDosSettled],
           static_cast<uint32_t>(m.dos_skipped), z.dos_unexplained, z.dos_squares, z.dos_unit_draws,
           z.dos_label_calls, z.dos_fills, z.dos_copies, z.dos_tiles, z.dos_tile_ctx, z.dos_tile_unknown,
           z.dos_tiles_outside, z.dos_bits, z.dos_nothing, z.dos_scaled);
    append(text, sizeof text,
           " dos_drawn_squares %u dos_drawn_units %u dos_labels %u dos_sprites %u dos_no_art %u dos_odd %u "
           "dos_elem_sets %u dos_elem_removes %u dos_clip_over %u",
           a.drawn_squares, a.drawn_units, a.labels, a.sprites, a.no_art, a.odd, a.elem_sets, a.elem_removes,
           a.clip_over);
  } else {
    append(text, sizeof text,
           "end mirror checks %u mismatches %u unexplained 0 key %u render %u settled %u mismatched %u %u %u keys %u "
           "units %u cities %u",
           m.checks, m.mismatched, m.kind_checks[kMirrorKey], m.kind_checks[kMirrorRender],
           m.kind_checks[kMirrorSettled], m.kind_mismatched[kMirrorKey], m.kind_mismatched[kMirrorRender],
           m.kind_mismatched[kMirrorSettled], m.key_count, m.unit_looks, m.city_looks);
  }
  if (m.report != nullptr) m.report(m.context, text);
  free_run();
}

void mirror_on_call(const CallEvent& e) {
  if (g_mirror.active == 0) return;
  switch (e.hook) {
    case kHookDrawMapTile:
      if (e.phase == 2) {
        if (g_mirror.tile_depth > 0) --g_mirror.tile_depth;
        return;
      }
      ++g_mirror.tile_depth;
      for (uint32_t i = 0; i < 4; ++i) g_mirror.tile_args[i] = static_cast<int16_t>(core_call_arg16(e, i));
      return;
    case kHookTileCacheLookup:
      if (e.phase != 2 && e.return_address == kLookupFromDrawMapTile && g_mirror.tile_depth > 0) key_check(e);
      return;
    case kHookTileCacheInsert:
      if (e.phase != 2 && e.return_address == kInsertFromDrawMapTile && g_mirror.tile_depth > 0) render_check(e);
      return;
    default:
      mirror_follow_redraw(e);
      return;
  }
}

void mirror_check_report(int32_t kind, int16_t left, int16_t top, int16_t right, int16_t bottom, uint32_t pixels,
                         int32_t mismatch, int32_t first_x, int32_t first_y, uint32_t core, uint32_t ours) {
  if (kind < 0 || kind > 4) return;
  ++g_mirror.checks;
  ++g_mirror.kind_checks[kind];
  if (mismatch) {
    ++g_mirror.mismatched;
    ++g_mirror.kind_mismatched[kind];
  }
  if (g_mirror.report == nullptr) return;
  char text[256];
  const auto virtual_us = static_cast<unsigned long long>(core_virtual_time());
  if (mismatch) {
    if (g_mirror.mismatch_lines >= kMirrorMismatchLines) return;
    ++g_mirror.mismatch_lines;
    std::snprintf(text, sizeof text,
                  "mirror %u virtual_us %llu kind %s rect %d %d %d %d MISMATCH pixels %u first %d %d core %X ours %X",
                  g_mirror.checks, virtual_us, kKindNames[kind], left, top, right, bottom, pixels, first_x, first_y,
                  core, ours);
  } else if (kind == kMirrorSettled) {
    std::snprintf(text, sizeof text, "mirror %u virtual_us %llu kind %s rect %d %d %d %d ok pixels %u", g_mirror.checks,
                  virtual_us, kKindNames[kind], left, top, right, bottom, pixels);
  } else {
    return;
  }
  if (kind == kMirrorSettled) append(text, sizeof text, " call %s", g_mirror.call_text);
  g_mirror.report(g_mirror.context, text);
}

MirrorCounts mirror_counts() {
  MirrorCounts c{};
  c.active = g_mirror.active;
  c.type = g_mirror.type;
  c.checks = g_mirror.checks;
  c.mismatched = g_mirror.mismatched;
  c.mismatch_lines = g_mirror.mismatch_lines;
  for (int32_t k = 0; k < 5; ++k) {
    c.kind_checks[k] = g_mirror.kind_checks[k];
    c.kind_mismatched[k] = g_mirror.kind_mismatched[k];
  }
  c.keys = g_mirror.key_count;
  c.tile_depth = g_mirror.tile_depth;
  return c;
}
