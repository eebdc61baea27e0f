// The zoom layer's one record and its renewal.
#include "zoom/zoom_state.h"

#include <memory>

#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_verify.h"

ZoomState zoom_state_record;

void zoom_state_renew() {
  // Each step frees its own blocks through its own release, as the layer's reset does.
  zoom_box_release();
  zoom_layer_release();
  zoom_ring_free();
  zoom_dos_view_free();
  zoom_copy_free();
  zoom_verify_free();
  zoom_cache_free();
  zoom_sprites_free();
  ZoomState& s = zoom_state();
  std::destroy_at(&s);
  std::construct_at(&s);
}
