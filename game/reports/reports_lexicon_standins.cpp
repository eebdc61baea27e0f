// STAND-IN(game): ShowQorlexiconEntry until the Qorlexicon's segment arrives.
#include "game/reports/reports_lexicon_standins.h"

#include "machine/vm_frame.h"

ReportsLexiconStandinNotes reports_lexicon_standin_notes;

uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t section) {
  return fr_framed(VM_FN(ShowQorlexiconEntry), ret, [&](uint16_t) {
    reports_lexicon_standin_notes.pages.emplace_back(static_cast<int16_t>(entry), static_cast<int16_t>(section));
  });
}
