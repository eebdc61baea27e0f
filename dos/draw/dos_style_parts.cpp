// STAND-IN(dos): the drawing room's services the engine's entries ask, each the least body of
// dos/dos_module_parts.h: an empty bitmap cache, no pointer unless a test set one, no BASE.PIC
// pieces, EGA sheets that build at once.
#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"

DOS_PART_PLAIN(dos_bitmaps_reset)
DOS_PART_MESSAGE(dos_bitmaps_message)
DOS_PART_CALL(dos_bitmaps_call)

void dos_bitmaps_set_top(DosEngine* e, uint16_t window) {
  DOS_PART_NOTE(e, "dos_bitmaps_set_top");
  e->answers.bitmaps_top = window;
}

int32_t dos_is_followed_dialog(int32_t id) {
  return id == 130 || (id >= 142 && id <= 144) || (id >= 146 && id <= 148) || id == 151 ? 1 : 0;
}

const void* dos_bitmaps_overlay_data(DosEngine*, uint32_t) { return nullptr; }
const void* dos_bitmap_data(DosEngine*, const DosBitmapEntry*) { return nullptr; }
uint32_t dos_bitmaps_overlay_bits(DosEngine*, uint16_t) { return 0; }
DosBitmapEntry* dos_bitmap_find(DosEngine*, uint32_t) { return nullptr; }
DosBitmapEntry* dos_bitmap_get(DosEngine*, uint32_t) { return nullptr; }
int32_t dos_bitmaps_add_provider(DosEngine*, const void*) { return -1; }
int32_t dos_bitmaps_set_rules(DosEngine*, const void*, const void*, int32_t) { return -1; }
uint8_t dos_bitmap_variant(DosEngine*, uint32_t key) { return static_cast<uint8_t>(key >> 24); }
DosSurface* dos_bitmap_surface(DosEngine*, const DosBitmapEntry*) { return nullptr; }
int32_t dos_bitmaps_stat(DosEngine*, int32_t) { return 0; }
void dos_bitmaps_remove_provider(DosEngine*, const void*) {}
int32_t dos_bitmaps_overlay_count(DosEngine*, int32_t) { return 0; }

DOS_PART_PLAIN(dos_pointer_reset)
DOS_PART_PLAIN(dos_pointer_update)

const DosPointerImage* dos_pointer_image(DosEngine* e) {
  static thread_local DosPointerImage image;
  if (!e->answers.pointer_set) return nullptr;
  image = DosPointerImage{e->answers.pointer_hidden, 16, 16, 0, 0, nullptr, e->answers.pointer_generation};
  return &image;
}

void dos_set_pointer_hidden(DosEngine* e, int32_t flag) {
  DOS_PART_NOTE(e, flag ? "dos_set_pointer_hidden(1)" : "dos_set_pointer_hidden(0)");
  e->answers.pointer_hidden = flag ? 1 : 0;
}

void dos_set_pointer_shape(DosEngine* e, uint16_t cursor) {
  DOS_PART_NOTE(e, "dos_set_pointer_shape");
  e->answers.pointer_shape = cursor;
}

DOS_PART_PLAIN(dos_base_pictures_clear)

int32_t dos_base_pictures_cut(DosEngine* e, const Pc98Picture*, int32_t* count) {
  DOS_PART_NOTE(e, "dos_base_pictures_cut");
  if (count) *count = 0;
  return 0;
}

int32_t dos_style_sheets_ega_built(DosEngine* e) { return e->answers.ega_sheets_built; }

int32_t dos_style_sheets_build_ega(DosEngine* e, const DosBinding*, const uint16_t*, const uint16_t*,
                                   int32_t* failing_sheet) {
  DOS_PART_NOTE(e, "dos_style_sheets_build_ega");
  if (failing_sheet) *failing_sheet = -1;
  e->answers.ega_sheets_built = 1;
  return 0;
}

int32_t dos_nation_colour(DosEngine*, int32_t) { return 0; }
