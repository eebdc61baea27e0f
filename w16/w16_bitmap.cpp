// Bitmap tag planes. No bitmap objects exist yet, so there is nothing to free.
#include "w16/w16_bitmap.h"

void w16_free_bitmap_tags() {}
