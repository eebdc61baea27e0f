// STAND-IN(game): the name-entry dialog answers from its script; see the header.
#include "game/map/map_text_input_standin.h"

#include <algorithm>

#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

// The script and the log are shared by all calls: answers are taken from the front, while calls
// only grows here.
TextInputStandinNotes text_input_standin_notes;

namespace {

constexpr uint32_t kTextBytes = 63;

std::string c_text(FarPtr p) {
  std::string out;
  if (p == 0) return out;
  // Stops at the zero byte or after 256 characters, so a string without a terminator cannot run
  // on.
  for (uint8_t c; (c = static_cast<uint8_t>(vm_read8(p))) != 0 && out.size() < 256; p = vm_far_add(p, 1))
    out.push_back(static_cast<char>(c));
  return out;
}

// The order is left, top, right, bottom; each cast keeps the low 16 bits as a signed coordinate.
void unpack(int16_t* r, uint32_t left_top, uint32_t right_bottom) {
  r[0] = static_cast<int16_t>(left_top);
  r[1] = static_cast<int16_t>(left_top >> 16);
  r[2] = static_cast<int16_t>(right_bottom);
  r[3] = static_cast<int16_t>(right_bottom >> 16);
}

}  // namespace

uint32_t RunTextInputDialog(uint32_t ret, FarPtr, FarPtr prompt, FarPtr text, uint32_t prompt_left_top,
                            uint32_t prompt_right_bottom, uint32_t field_left_top, uint32_t field_right_bottom,
                            FarPtr backdrop) {
  return fr_framed(VM_FN(RunTextInputDialog), ret, [&](uint16_t) {
    TextInputStandinNotes& n = text_input_standin_notes;
    // Noted before any answer is written, so the record holds the text as it was passed in.
    TextInputStandinNotes::Call call{c_text(prompt), c_text(text), {}, {}, backdrop};
    unpack(call.prompt_rect, prompt_left_top, prompt_right_bottom);
    unpack(call.field_rect, field_left_top, field_right_bottom);
    n.calls.push_back(call);
    if (n.answers.empty()) return rt_set_ax(1);
    const TextInputStandinNotes::Answer a = n.answers.front();
    n.answers.pop_front();
    if (a.result != 1) return rt_set_ax(static_cast<uint16_t>(a.result));
    const std::string typed = a.text.substr(0, std::min<size_t>(a.text.size(), kTextBytes));
    // The extra byte is the terminating zero: 70 scripted characters are cut to 63 and 64 bytes
    // are written.
    vm_write_bytes(text, typed.c_str(), static_cast<uint32_t>(typed.size() + 1));
    return rt_set_ax(1);
  });
}
