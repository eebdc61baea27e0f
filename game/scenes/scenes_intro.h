// Code segment 11E0: the intro and the title menu, and the skip test that the movies' callbacks
// share. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Plays the intro in the story window, runs the title menu from the intro's callback and, for a new
// game, plays the Birth movie while the world is made, then sets the game up. A movie that cannot be
// made counts as finished (the title menu is then not reached and the choice stays 0).
uint32_t RunIntroAndTitleMenu(uint32_t ret);
// The movies' callbacks (reached from the call-through table).
uint32_t IntroMovieCallback(uint32_t ret, FarPtr player, uint32_t position, FarPtr entry);
uint32_t BirthMovieCallback(uint32_t ret, FarPtr player, uint32_t position, FarPtr entry);
// Dispatches every waiting message; 1 in AL (AH kept) when one was a key-down or a left-button-down,
// else 0.
uint32_t PumpMessagesCheckSkipInput(uint32_t ret);
uint32_t LoadGameSpriteSheet(uint32_t ret);

// The movie callbacks' slots of game/game_routines.h.
void scenes_install_callbacks();
