// The layer's reset, which installs it, and its one-line statistics for the diagnostics dump.
#include <cinttypes>
#include <cstdio>

#include "zoom/layer/zoom_box.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_verify.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

// The release and free steps run before the records are overwritten, because ZoomLayerState holds
// the buffer and mapping table pointers and clearing it first would lose them. The returned value
// is that of the map surface provider's install.
int32_t zoom_reset() {
  zoom_steps().box_release();
  zoom_steps().layer_release();
  zoom_steps().ring_free();
  zoom_steps().dos_view_free();
  zoom_world_copy_clear();
  zoom_world_stats() = ZoomWorldStats{};
  zoom_copy_free();
  zoom_verify_free();
  zoom_layer() = ZoomLayerState{};
  zoom_step_counters() = ZoomStepCounters{};
  zoom_levels_clear();
  // Besides zeroing the view's state this sets its installed flag, without which zoom_on_call,
  // zoom_on_window_event, zoom_take_core_frame and zoom_sync return at once.
  zoom_view_clear();
  // Zero is itself an art number (kZoomArtWindows), so the freshly zeroed record needs a value
  // outside the art numbers here.
  zoom_layer().forced_art = -1;
  zoom_steps().press_reset();
  return zoom_steps().pmap_install(0);
}

// The text is rebuilt in one shared record and the pointer leads into it, so the next call
// overwrites what an earlier caller still holds.
const char* zoom_stats_line() {
  ZoomStatsLine& s = zoom_state().stats_line;
  s.used = 0;
  s.text[0] = 0;
  s.write("%s", "pmap");
  const ZoomStepCounters& l = zoom_step_counters();
  const ZoomWorldStats& w = zoom_world_stats();
  const ZoomLevelCounters& c = *zoom_level_counters();
  // The value is printed unsigned, so the level is shifted by two first: level -1 prints as 1 and
  // level 0 as 2, where a bare -1 would become a huge number.
  s.put("level_plus2", uint64_t(zoom_level() + 2));
  s.put("active", uint64_t(zoom_layer().active));
  s.put("rgn_overflow", l.rgn_overflow);
  s.put("size_wait", l.size_wait);
  s.put("no_view", l.no_view);
  s.put("port_size", zoom_port_size_count());
  // Two counters add up here: failed reads counted by the view and those counted by the world's
  // statistics.
  s.put("bad_read", uint64_t(zoom_bad_reads()) + w.bad_read);
  s.put("too_small", c.too_small);
  s.put("renders", l.renders);
  s.put("render_px", l.render_px);
  s.put("follow", c.follow);
  s.put("ring_press", l.ring_press);
  s.put("ring_refused", l.ring_refused);
  s.put("map_no_memory", l.map_no_memory);
  s.put("snaps", w.snaps);
  s.put("snap_us", w.snap_us);
  s.put("turns", w.turns);
  s.put("sight_turn_max", w.sight_turn_max);
  s.put("snap_turn_max", w.snap_turn_max);
  s.put("snap_turn_max_us", w.snap_turn_max_us);
  s.put("world_updates", l.world_updates);
  s.put("world_squares", l.world_squares);
  s.put("world_res", l.world_res);
  s.put("world_us", l.world_us);
  s.put("world_max_us", l.world_max_us);
  const ZoomMapWindow& mw = *zoom_map_window();
  s.word("map");
  for (const int32_t v : {mw.x, mw.y, mw.width, mw.height}) s.put_signed(v);
  const ZoomMapView& v = *zoom_view();
  s.word("view");
  for (const int32_t n : {v.x, v.y, v.width, v.height}) s.put_signed(n);
  const ZoomLayerMapping& m = zoom_layer().mapping;
  const bool valid = m.valid != 0;
  s.word("layer");
  // Without a valid mapping zeros are printed instead of old coordinates, and the count of numbers
  // after the word stays the same.
  for (const int32_t n : {m.left, m.top, m.right, m.bottom}) s.put_signed(valid ? n : 0);
  s.word("origin");
  for (const int32_t n : {m.origin_x, m.origin_y}) s.put_signed(valid ? n : 0);
  s.put("live", uint64_t(zoom_layer().live));
  s.put("drawn_dos", l.drawn_dos);
  s.put("dos_frame", l.dos_frame);
  s.put("dos_wait", l.dos_wait);
  s.put("layout_wait", l.layout_wait);
  s.put("dos_port_size", l.dos_port_size);
  s.put("dos_fills", l.dos_fills);
  s.put("dos_reconverts", l.dos_reconverts);
  s.put("world_dos_updates", l.world_dos_updates);
  s.put("world_dos_squares", l.world_dos_squares);
  s.put("world_dos_us", l.world_dos_us);
  s.put("drawn_snes", l.drawn_snes);
  s.put("snes_wait", l.snes_wait);
  s.put("snes_reconverts", l.snes_reconverts);
  const ZoomBoxStats& b = zoom_box_stats();
  s.word("smrect");
  for (const int32_t n : b.box) s.put_signed(n);
  s.put("smrect_patches", b.patches);
  s.put("smrect_frames", b.frames);
  s.put("smrect_unknown", b.unknown);
  s.put("smrect_no_screen", b.no_screen);
  s.put("smrect_ink", b.ink);
  s.put("smrect_hidden", b.hidden);
  s.word("smframe");
  for (const int32_t n : b.frame) s.put_signed(n);
  s.word("smimage");
  for (const int32_t n : {b.image_x, b.image_y, b.scale}) s.put_signed(n);
  s.put("centre_view", l.centre_view);
  s.put("centre_unit", c.centre_unit);
  return s.text;
}
