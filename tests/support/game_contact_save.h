// A saved game whose next end of turn brings a first contact with a computer nation, and with it
// that nation's emissary: a saved game loaded by the game's own loader into a fresh machine with a
// GameWorld over it, a unit of the first living computer nation (barbarians apart) that has not
// met the human put by the world builder two squares from the human's first city (over a free
// land square, and beside none of the human's units, which would meet it as the load resumes the
// human's turn), the two nations' contact bits cleared. At the end of the turn the computer moves
// its unit towards the city it sees; beside it, the unit's sight meets the human's units there and
// the game itself holds the audience. Saved again by the game's saver, with the checked program's
// snapshot of the image (game_checked_snapshot) for its load check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GameContactSave {
  std::vector<uint8_t> save;      // the saved file
  std::vector<uint8_t> snapshot;  // what the checked program writes beside it (".CHK")
  uint16_t human = 0, nation = 0, city = 0;
  uint16_t x = 0, y = 0;          // the stranger's square
};

// False, with the reason in *error, when the file does not load, the human has no city, no
// computer nation is left to meet, or no land square two squares from the city is free.
bool game_contact_save(const std::vector<uint8_t>& saved, GameContactSave* out, std::string* error);
