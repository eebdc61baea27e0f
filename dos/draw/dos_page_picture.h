// Whole pictures of the DOS files decoded into a page the way each style's edition showed them:
// 256 colours unchanged, 16 colours through the screen's dither map, and in the PC-98 style the
// PC-98 edition's own 640 x 400 picture of the same screen. Each refusal counts "dos_file".
#pragma once
#include <cstdint>

struct DosEngine;
struct DosPicture;
struct DosScreen;
struct Pc98Picture;

// 1 on success (also when nothing was to be drawn), 0 on a refusal.
int32_t dos_page_load_picture(DosEngine* engine, DosScreen* screen, int32_t page, const DosPicture* picture,
                              int32_t draw, int32_t palette);
// The PC-98 form alone, for a picture the caller already holds; the double-size flag is not read.
int32_t dos_page_show_picture_raw(DosEngine* engine, DosScreen* screen, int32_t page, const Pc98Picture* picture,
                                  int32_t draw, int32_t palette);
