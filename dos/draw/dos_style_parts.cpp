// STAND-IN(dos): the drawing room's services the engine's entries ask, each the least body of
// dos/dos_module_parts.h: no pointer unless a test set one.
#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"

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
