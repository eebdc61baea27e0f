// Fills the lower layers' table of the zoom subsystem with what is built: the world snapshot and
// its square queries, the appearance key, the sprite library and the square picture. The slots of the parts still to come keep their bodies.
#include "zoom/world/zoom_key.h"
#include "zoom/world/zoom_square.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"

void zoom_install_routines() {
  ZoomRoutines& r = zoom_routines;
  r.world_snapshot = zoom_world_refresh;
  r.zoom_world_terrain_key = zoom_world_terrain_key;
  r.zoom_world_terrain = zoom_world_terrain;
  r.zoom_world_rows = zoom_world_rows;
  r.zoom_world_square_layers = zoom_world_square_layers;
  r.zoom_world_has_special = zoom_world_has_special;
  r.zoom_world_has_hut = zoom_world_has_hut;
  r.zoom_world_city_at = zoom_world_city_at;
  r.zoom_world_unit_at = zoom_world_unit_at;
  r.zoom_square_build = zoom_sprites_refresh;
  r.zoom_square_quarters = zoom_square_picture;
}
