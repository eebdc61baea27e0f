// The city screen's, city view's and palace's answers the input routing asks. The city screen's
// two are whole (dos_city_visits.cpp): 1 and the city window while a visit shows; so are the city
// view's (dos_cityview_module.cpp). STAND-IN(dos): the palace's, and the city screen's key and
// press, read the instance's DosModuleAnswers until their screens land.
#pragma once
#include <cstdint>

struct DosEngine;

int32_t dos_city_showing(const DosEngine* engine);
uint16_t dos_city_current(const DosEngine* engine);
int32_t dos_cityview_showing(const DosEngine* engine);
uint16_t dos_cityview_current(const DosEngine* engine);
int32_t dos_palace_showing(const DosEngine* engine);
// 1 in a selection wait, 2 while a choice is drawn or revealed, other values otherwise.
int32_t dos_palace_phase(const DosEngine* engine);
uint16_t dos_palace_window(const DosEngine* engine);

struct DosBitmapEntry;
// 1 when the bitmap-cache entry is the city view's (the city screen's: dos_city_screen.h).
int32_t dos_is_cityview_bitmap(const DosEngine* engine, const DosBitmapEntry* entry);

struct DosDialogAnswer;

// A key (its low byte and character word) or a press (right 1 for the right button) to the city
// screen, its answer written; each notes its call in the instance's DosModuleAnswers.
void dos_city_key(DosEngine* engine, int32_t key, uint16_t character, uint64_t time, DosDialogAnswer* answer);
void dos_city_press(DosEngine* engine, int32_t right, int32_t x, int32_t y, uint64_t time, DosDialogAnswer* answer);
