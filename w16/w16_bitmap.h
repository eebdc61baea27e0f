// Bitmaps: the game's off-screen pictures, one byte per pixel, with chrome tag planes for the
// 8-bit ones. Only the tag hook that chrome tagging calls exists so far; the bitmap objects
// and their bits come with the GDI objects.
#pragma once

// Frees the tag planes of every bitmap; called when chrome tagging is switched off.
void w16_free_bitmap_tags();
