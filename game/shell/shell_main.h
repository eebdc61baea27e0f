// Code segment 1008: the game's entry WinMain, which runs the whole game, its orderly end
// ShutdownGame with the two freeing routines it uses, the clock timer's procedure and the lookup of a
// game window's data block. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The runtime's start calls it with the Win16 arguments pushed (the callee pops 10 bytes). Answers 0
// when another instance runs or no timer is left; otherwise the game ends in ShutdownGame.
uint32_t WinMain(uint32_t ret, uint16_t instance, uint16_t prev_instance, FarPtr command_line, uint16_t show);
// Puts NumLock back, stops the timers, saves the window places (only once the map window exists),
// frees every game resource and ends the process with the wParam of the last message retrieved.
[[noreturn]] uint32_t ShutdownGame(uint32_t ret);
uint32_t FreeGdiObjectsAndWindowData(uint32_t ret);
uint32_t FreeAllShapes(uint32_t ret);
// The clock timer's procedure (callee pops 10 bytes): counts g_delayTicks down to 0; answers 0.
uint32_t TimerProc(uint32_t ret, uint16_t window, uint16_t message, uint16_t timer_id, uint32_t time);
// The data-block handle of the map, small-map or status window port; 0 for any other pointer.
uint32_t GetWindowDataHandle(uint32_t ret, FarPtr port);

// Makes the shell the program's game: WinMain for the runtime's start, TimerProc for its row of the
// call-through table.
void shell_install_routines();
// Every routine slot of the game that the lower layers call through: WinMain and the timer, the
// callbacks, and the window and dialog procedures of every room (the program at start-up, and a
// test that runs the program whole).
void shell_install_game();
