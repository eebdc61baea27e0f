// Fuzzes the common dialogs' parsers of the game's purchase, sale and launch texts: the kind from
// the input's first byte, the game's text from the rest, its choice count from its "_" markers. An
// accepted text must have built the edition's wording within its buffer, with the game's pieces
// converted, and a refused one must leave nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_common.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "support/edition_m68.h"

namespace {

void dialog_check(bool ok) {
  if (!ok) std::abort();
}

M68DialogsModule* dialog_module() {
  static M68Reader reader{m68_edition_with_strings(false, {{19, 496, "Buy "},
                                                           {19, 514, " $"},
                                                           {19, 518, "?\nHave $"},
                                                           {19, 532, "\n"},
                                                           {19, 534, "Riots!\n"},
                                                           {19, 550, " Buy\n No\n"},
                                                           {19, 560, "Sell "},
                                                           {19, 586, " for "},
                                                           {19, 592, "?\n No\n Yes\n"},
                                                           {94, 678, "Launch? "},
                                                           {94, 706, "%\n Wait\n Go\n"}}),
                          {},
                          {},
                          {}};
  static char message[256];
  static EditionSource* source = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message,
                                                 sizeof message);
  static M68DialogsModule* module = [] {
    auto* m = static_cast<M68DialogsModule*>(host_calloc(sizeof(M68DialogsModule)));
    return source != nullptr && m68_dialogs_init(nullptr, m, source) != 0 ? m : nullptr;
  }();
  return module;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  M68DialogsModule* m = dialog_module();
  if (m == nullptr) return 0;
  const std::string game(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text_part = game.substr(0, game.find('\0')).substr(0, 2047);
  int32_t choices = 0;
  for (char c : text_part)
    if (c == '_') ++choices;
  m68_dialogs_reset(m);
  m->track.kind = kM68DialogsPurchase + data[0] % 3;
  static char text[kM68TextBuffer];
  int32_t length = -1;
  if (m68_dialogs_parse_text(m, text_part.c_str(), choices, text, &length) != 0) {
    dialog_check(length > 0 && length < kM68TextBuffer && std::strlen(text) == static_cast<size_t>(length));
    dialog_check(std::strchr(text, '_') == nullptr);
  } else {
    dialog_check(length == -1);
  }
  return 0;
}
