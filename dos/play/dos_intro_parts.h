// What the intro's two variants share inside dos/play: the credit events, the work area behind a
// player and the current port's page.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dos/play/dos_intro.h"

struct DosIntroCreditEvent {
  uint16_t column;
  uint8_t kind;  // 0 the next line, 1 clear the line, 2 font 5 and the next line
  const char* place;
};

// One entry of a step routine: its player, engine, screen, work area and a copy of its step area.
struct DosIntroRun {
  DosSequencePlayer* p;
  DosEngine* e;
  DosScreen* s;
  DosIntroData* d;
  DosIntroArea a;
};
// Runs a variant's steps with the area loaded and stored again; a player without a screen ends.
int32_t dos_intro_step_with(DosSequencePlayer* player, int32_t (*run)(DosIntroRun& r));

DosIntroData* dos_intro_data(DosSequencePlayer* player);
// The page the screen's current port draws on, and aiming it at another.
int32_t dos_intro_port_page(const DosScreen* screen);
void dos_intro_aim(DosScreen* screen, int32_t page);
// Runs the table's rows at the area's column in table order, taking lines while fewer than `lines`
// were taken.
void dos_intro_credit_events(DosSequencePlayer* player, DosIntroArea* area, const DosIntroCreditEvent* table,
                             size_t rows, uint32_t lines, const char* font_place);
