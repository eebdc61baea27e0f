// The record that the turn's stand-ins of every room keep of their calls, for the tests to read.
#pragma once
#include <cstdint>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

struct UnitsStandinNotes {
  // The turn's stand-ins of every room note their calls here, in order ("Name argument ...").
  std::vector<std::string> turn_calls;
};
extern UnitsStandinNotes units_standin_notes;
// Notes a turn stand-in's call: the name, then each argument as a signed number.
void note_turn_call(const char* name, std::initializer_list<int16_t> args = {});

