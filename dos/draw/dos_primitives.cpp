// The least working bodies of the style-sheet and BASE.PIC pictures (STAND-IN(dos), listed in
// dos/README.md): none, until their Parts land.
#include "dos/draw/dos_primitives.h"


const DosPiece* dos_base_picture_hi(DosEngine*, int32_t) { return nullptr; }
const DosPicture* dos_base_picture_set(DosEngine*) { return nullptr; }
