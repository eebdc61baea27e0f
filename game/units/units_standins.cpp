// The record of the turn's stand-in calls.
#include "game/units/units_standins.h"

#include <string>

UnitsStandinNotes units_standin_notes;

void note_turn_call(const char* name, std::initializer_list<int16_t> args) {
  std::string call = name;
  for (const int16_t a : args) {
    call += ' ';
    call += std::to_string(a);
  }
  units_standin_notes.turn_calls.push_back(call);
}
