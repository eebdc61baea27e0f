// Invalidate, reset and shutdown over every cache, memo, plane and record of the compositor.
#include "modern/compose/compose_services.h"

#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_images.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_tiles.h"
#include "modern/compose/compose_track.h"
#include "modern/compose/compose_zoom_art.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_routines.h"

void compose_invalidate() {
  ComposeRecord& rec = compose_self();
  rec.full_reason_code = 6;
  rec.repaint_wanted = 1;
  compose_request_full("invalidate");
  rec.layout_dirty = 1;
  rec.epoch += 1;
  if (compose_is_on() != 0) return;
  // Off, the compositor gives back what it holds for a frame.
  compose_mirror_release();
  compose_memo_free_banks();
  compose_prepared_free();
  compose_text_mask_free();
  compose_sample_memo_free();
  compose_asset_mask_free();
  compose_reuse_release();
  compose_entry_free_columns();
  compose_place_free();
  rec.cover_queue_count = 0;
  rec.cover_list_count = 0;
  // The zoom state's release between the cache's entries and its table, so that nothing made in
  // between holds a cell of the old table.
  compose_record_cache_free();
  compose_zoom_release();
  compose_cell_slots_table_free();
  compose_asset_first_use_resize(0);
  pack_routines.glyph_free();
  // The mirror's release cleared the repaint and layout marks with the rest of its record; the
  // full compose asked for above needs both.
  rec.repaint_wanted = 1;
  rec.layout_dirty = 1;
}

void compose_reset() {
  ComposeRecord& rec = compose_self();
  pack_routines.glyph_free();
  compose_record_cache_free();
  compose_change_tables_free();
  compose_sample_free();
  compose_square_map_free();
  compose_zoom_release();
  compose_asset_mask_free();
  rec.walls_asset.store(-1);
  rec.layout_dirty = 1;
  rec.epoch += 1;
  compose_memo_tick();
  rec.full_reason_code = 7;
  compose_request_full("reset");
  compose_prepared_free();
  compose_place_clear();
  rec.cover_queue_count = 0;
  rec.cover_list_count = 0;
  compose_asset_first_use_resize(0);
  rec.anim_rect = Rect{0, 0, 0, 0};
  rec.anim_pending = 0;
  compose_grid_clear();
  rec.wake_deadline = -1;
  rec.repaint_wanted = 1;
}

void compose_close() {
  compose_finish_pending();
  compose_entry_free();
  pres_scaler_reset(&compose_self().async_scaler);
  compose_memo_free_banks();
  compose_sample_memo_free();
  compose_record_cache_free();
  compose_cell_slots_table_free();
  compose_sample_free();
  compose_terrain_free();
  compose_square_records_free();
  compose_cities_free();
  compose_labels_free();
  compose_text_mask_free();
  compose_tiles_free();
  compose_merge_free();
  compose_mirror_release();
  compose_reuse_release();
  compose_steady_free();
  compose_palette_work_free();
  compose_place_free();
  compose_shift_scratch_free();
  compose_projection_free();
  compose_ring_reset();
  compose_change_tables_free();
  compose_prepared_free();
  compose_asset_mask_free();
  compose_zoom_release();
  compose_zoom_background_free();
  compose_square_map_free();
  compose_zoom_art_free();
  compose_asset_first_use_resize(0);
}
