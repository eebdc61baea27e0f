/*
 * Runs each zoom query between the begin and the end of a nest and hands back the query's own
 * return code unchanged. While the query runs, the images it lacks gather in a list of the calling
 * thread, and the end of the outermost nest passes them on to the shared set. The services at the
 * bottom stand outside the nests and work on the tag or on the compositor's record alone.
 */
#include "modern/compose/compose_zoom_entries.h"

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"

namespace {

// The query between a nest's begin and end.
template <typename Query>
int32_t zen_nested(Query query) {
  compose_zoom_nest_begin();
  const int32_t answer = query();
  // Must follow each begin on the same thread: the depth is counted per thread, and a missed end
  // would keep it from reaching 0 again, so no later image would be handed on.
  compose_zoom_nest_end();
  return answer;
}

}  // namespace

int32_t compose_zoom_entry_city(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, uint32_t fx, uint32_t fy,
                                double scale, const ComposeTagReader* reader, uint32_t* out) {
  return zen_nested([&] { return compose_zoom_city_pixel(tag, pixel, x, y, fx, fy, scale, reader, out); });
}

int32_t compose_zoom_entry_assets(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                  const ComposeTagReader* reader, uint32_t base, uint32_t* out) {
  return zen_nested([&] { return compose_zoom_assets(x, y, fx, fy, scale, reader, base, out); });
}

int32_t compose_zoom_entry_pixel(uint32_t tag, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                 const ComposeTagReader* reader, const ComposeTagReader* second, uint32_t* out) {
  return zen_nested([&] { return compose_zoom_pixel(tag, x, y, fx, fy, scale, reader, second, out); });
}

int32_t compose_zoom_entry_tag(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, const ComposeTagReader* reader,
                               uint32_t fx, uint32_t fy, double scale, uint32_t base, uint32_t* out) {
  return zen_nested([&] { return compose_zoom_tag_colour(tag, pixel, x, y, reader, fx, fy, scale, base, out); });
}

int32_t compose_zoom_entry_terrain(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                   const int32_t pattern[5], uint32_t* out) {
  return zen_nested([&] { return compose_zoom_terrain_pixel(x, y, fx, fy, scale, pattern, out); });
}

int32_t compose_zoom_entry_labels(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale, int32_t out_x,
                                  int32_t out_y, const ComposeTagReader* reader, uint32_t* colour) {
  return zen_nested([&] { return compose_zoom_labels(x, y, fx, fy, scale, out_x, out_y, reader, colour); });
}

int32_t compose_zoom_background_tag(uint32_t tag, uint8_t pixel) {
  if (pixel != 0) return 0;
  // A fill passes only with a low byte of 0: 0x80000000 and 0x9FFFFF00 give 1, 0x80000001 gives 0.
  return tag == 0 || (tag >= 0x80000000u && tag <= 0x9FFFFFFFu && (tag & 0xFF) == 0) ? 1 : 0;
}

void compose_zoom_generation_bump() {
  ComposeRecord& rec = compose_self();
  // Wraps through the negative values, as a counter of 32 bits does.
  rec.zoom_generation = static_cast<int32_t>(static_cast<uint32_t>(rec.zoom_generation) + 1u);
  // Zero is skipped because a cleared entry of the zoom pixel cache has generation 0 and must not
  // look current; -1 is therefore followed by 1.
  if (rec.zoom_generation == 0) rec.zoom_generation = 1;
}

uint32_t compose_zoom_count() { return compose_self().epoch; }
