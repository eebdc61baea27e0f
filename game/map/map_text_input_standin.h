// STAND-IN(game): the name-entry dialog of segment 1220, until the dialogs' segment brings it. It
// shows nothing and answers from a script, so the routines that ask for a name can be followed.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/vm_memory.h"

struct TextInputStandinNotes {
  struct Answer {
    int16_t result = 1;  // 1 confirmed, -1 left with the second button
    std::string text;    // the typed text, copied into the buffer when confirmed
  };
  struct Call {
    std::string prompt, text;  // as the caller passed them
    int16_t prompt_rect[4], field_rect[4];
    FarPtr backdrop;
  };
  std::deque<Answer> answers;  // taken in order; none left: confirmed, the buffer kept
  std::vector<Call> calls;
};
extern TextInputStandinNotes text_input_standin_notes;

// STAND-IN(game): RunTextInputDialog (segment 1220) notes the call and answers the next scripted
// answer: AX 1 with its text (at most 63 characters) in the buffer, or -1 with the buffer kept.
uint32_t RunTextInputDialog(uint32_t ret, FarPtr port, FarPtr prompt, FarPtr text, uint32_t prompt_left_top,
                            uint32_t prompt_right_bottom, uint32_t field_left_top, uint32_t field_right_bottom,
                            FarPtr backdrop);
