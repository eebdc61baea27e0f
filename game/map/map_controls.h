// Code segment 1058, the game's own control classes: a radio button with a diamond, a static text
// with an optional shadow, a user item and a region that draw nothing, the brushes and pens they
// share, and the check of one radio button of a range. The window procedures pop their 10 bytes;
// the rest is the game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The four classes, then the shared objects and the default styles; AX 1.
uint32_t RegisterRandomControlClasses(uint32_t ret);
// Every non-zero shared object deleted and its global set to 0.
uint32_t DeleteRandomControlObjects(uint32_t ret);
// Unchecks every existing control of first..last and checks the one whose id is check.
uint32_t CheckRandomRadioButton(uint32_t ret, uint16_t dialog, uint16_t first, uint16_t last, uint16_t check);
// colour: the text's (and, disabled, the diamond's) colour.
uint32_t PaintRandomRadio(uint32_t ret, uint16_t window, uint16_t dc, uint32_t colour);
uint32_t PaintRandomStatic(uint32_t ret, uint16_t window, uint16_t dc);
// They draw nothing and leave the DC's colours and background mode as they were.
uint32_t PaintRandomUser(uint32_t ret, uint16_t window, uint16_t dc);
uint32_t PaintRegion(uint32_t ret, uint16_t window, uint16_t dc);
uint32_t RandomRadioProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t RandomStaticProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t RandomUserProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t RegionProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);

// The four procedures into the call-through table's slots.
void map_install_control_procs();
