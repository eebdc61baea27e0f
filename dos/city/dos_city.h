// The city screen's, city view's and palace's answers the input routing asks. The city screen's
// are whole: showing and current (dos_city_visits.cpp), 1 and the city window while a visit shows;
// the key and press answers (dos_city_input.cpp); so are the city view's (dos_cityview_module.cpp)
// and the palace's (dos_palace_module.cpp).
#pragma once
#include <cstdint>

struct DosEngine;

int32_t dos_city_showing(const DosEngine* engine);
uint16_t dos_city_current(const DosEngine* engine);
int32_t dos_cityview_showing(const DosEngine* engine);
uint16_t dos_cityview_current(const DosEngine* engine);
int32_t dos_palace_showing(const DosEngine* engine);
// 0 nothing shown; 1 in a selection wait, 2 while a choice is drawn or revealed, 3 the view or the revealed palace.
int32_t dos_palace_phase(const DosEngine* engine);
uint16_t dos_palace_window(const DosEngine* engine);

struct DosBitmapEntry;
// 1 when the bitmap-cache entry is the city view's (the city screen's: dos_city_screen.h).
int32_t dos_is_cityview_bitmap(const DosEngine* engine, const DosBitmapEntry* entry);

// What the game is to get for a key or press of the city screen: kind 0 nothing, 1 the character
// typed, 2 a click at (x, y) of its city window in its own units, 3 the end of its city screen.
// submode_open: a cursor stays open after a key, so its repeats ask again.
struct DosCityAnswer {
  uint8_t kind;
  uint8_t character;
  int16_t x, y;
  uint8_t submode_open;
  uint8_t spare;
};
static_assert(sizeof(DosCityAnswer) == 8);

// key: the virtual key; character: 0x8000 with its low byte when there is one. Both answer
// nothing unless a visit is active and shown.
void dos_city_key(DosEngine* engine, int32_t key, uint16_t character, uint64_t time, DosCityAnswer* answer);
// right 1 for the right button; x, y in the DOS screen's 320 x 200.
void dos_city_press(DosEngine* engine, int32_t right, int32_t x, int32_t y, uint64_t time, DosCityAnswer* answer);
