// The Qorlexicon module's own part of its data: the readers it reaches the game and the DOS data
// through, the context gathered from both, and the index page drawn on a DOS screen.
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_primitives.h"
#include "dos/reports/dos_lexo.h"
#include "game/game_globals.h"
#include "present/pres_translit.h"

namespace {

// The DOS tables the context is taken from.
constexpr int32_t kLexoAdvanceNames = 25, kLexoImprovements = 64, kLexoUnits = 91, kLexoTexts = 94,
                  kLexoConcepts = 95, kLexoTerrain = 96, kLexoTerrainRules = 97;

// A read counts only when every byte came back.
bool lexo_context_read(const DosLexoReaders& r, FarPtr address, void* buffer, uint32_t length) {
  // A missing reader makes this false before anything is called, and a short read counts as a
  // failure, so the buffer must not be used unless this returns true.
  return r.read_block && r.read_block(address, buffer, length) == length;
}

}  // namespace

// Rebuilds the context from nothing and returns 1 when the five tables were found; absent texts,
// concepts or memory reads leave gaps but do not fail the load. The table and string pointers are
// stored as the readers gave them, not copied, so that data has to outlive the context.
int32_t dos_lexo_load_context(DosEngine* engine, DosLexoContext* context, int32_t advance) {
  if (!engine || !context) return 0;
  const DosLexoReaders& r = engine->lexo.readers;
  *context = DosLexoContext{};
  // These three arrays run in parallel: the same position in each must mean the same table.
  const uint8_t** const tables[5] = {&context->advances, &context->improvements, &context->units, &context->terrain,
                                     &context->terrain_rules};
  uint32_t* const sizes[5] = {&context->advances_size, &context->improvements_size, &context->units_size,
                              &context->terrain_size, &context->terrain_rules_size};
  const int32_t numbers[5] = {kLexoAdvanceNames, kLexoImprovements, kLexoUnits, kLexoTerrain, kLexoTerrainRules};
  for (int32_t t = 0; t < 5; ++t) {
    uint32_t size = 0;
    const uint8_t* data = r.table ? r.table(numbers[t], &size) : nullptr;
    *tables[t] = data;
    *sizes[t] = data ? size : 0;
  }
  for (int32_t i = 0; i < kDosLexoConcepts; ++i) {
    uint32_t size = 0;
    context->concepts[i] = r.table_string
                               ? reinterpret_cast<const char*>(r.table_string(kLexoConcepts, static_cast<uint32_t>(i), &size))
                               : nullptr;
  }
  for (int32_t i = 0; i < kDosLexoTexts; ++i) {
    uint32_t size = 0;
    context->texts[i] =
        r.table_string ? reinterpret_cast<const char*>(r.table_string(kLexoTexts, static_cast<uint32_t>(i), &size))
                       : nullptr;
  }

  // Stays -1 when no source could be read, a value for which dos_lexo_advance_items adds no words.
  context->source = -1;
  uint8_t word[2] = {};
  if (lexo_context_read(r, gg::g_humanPlayer.base(), word, 2)) {
    // Low byte first: bytes 3 and 0 give 3.
    context->human = static_cast<int16_t>(word[0] | word[1] << 8);
    const int32_t human = context->human;
    if (human >= 0 && human <= 7 && advance >= 0 && advance <= 71) {
      uint8_t byte = 0;
      // One byte per advance in rows of 72: human 2 with advance 10 reads byte 154. The range
      // check above keeps the offset within 8 such rows.
      const FarPtr at = gg::g_advanceSource.base() + static_cast<uint32_t>(human * 72 + advance);
      if (!lexo_context_read(r, at, &byte, 1)) {
        // Clearing human makes the test for 1 to 7 further down fail, so the advance bits are not
        // read either.
        context->human = 0;
      } else {
        context->source = static_cast<int8_t>(byte);
        if (context->source >= 1 && context->source <= 7) {
          char name[33] = {};
          const FarPtr name_at = gg::g_qorPluralNames.base() + static_cast<uint32_t>(32 * context->source);
          // A short read is accepted here, and the name ends where the bytes did. The 33rd byte
          // leaves room for the terminator after a full 32.
          const uint32_t got = r.read_block ? r.read_block(name_at, name, 32) : 0;
          name[got < 32 ? got : 32] = 0;
          pres_text_to_ascii(name, static_cast<int32_t>(std::strlen(name)), context->source_name,
                             static_cast<int32_t>(sizeof context->source_name));
        }
      }
    }
    // Stands outside the advance check, so a load for an advance of -1 still learns whether the
    // nation knows advance 37.
    if (context->human >= 1 && context->human <= 7) {
      // Advance 37 is bit 5 of the nation's third word of advance bits.
      const FarPtr bits_at = gg::g_qorKnownAdvances.base() + 4 + static_cast<uint32_t>(10 * context->human);
      // For nation 3 the address is base + 4 + 30. The third word covers advances 32 to 47, so 37
      // is found in its low byte under mask 0x20.
      uint8_t bits[2] = {};
      context->knows_advance_37 = lexo_context_read(r, bits_at, bits, 2) && (bits[0] & 0x20) != 0 ? 1 : 0;
    }
  }
  for (int32_t t = 0; t < 5; ++t)
    if (!*tables[t]) return 0;
  return 1;
}

namespace {

// The index page's colours in the 256- and 16-colour DOS looks (0) and the PC-98 look (1).
struct LexoIndexColours {
  uint16_t ground, paper, title, label;
};
constexpr LexoIndexColours kLexoIndexColours[2] = {{14, 15, 10, 12}, {5, 13, 6, 4}};

}  // namespace

void dos_lexo_draw_index(DosEngine* engine, DosScreen* screen, const DosLexoContext* context,
                         const DosLexoIndex* index) {
  if (!engine || !screen || !index) return;
  DosPort* port = dos_screen_port(screen, 0);
  if (!port) return;
  port->font = 1;
  const bool pc98 = index->pc98 != 0;
  const LexoIndexColours& c = kLexoIndexColours[pc98 ? 1 : 0];
  dos_fill_rect(engine, port, 0, 0, 320, 200, c.ground);
  dos_fill_rect(engine, port, 60, 2, 200, 9, c.paper);
  const char* const* texts = context ? context->texts : nullptr;
  // Drawn before text 2, which lands one pixel to the left and one up and has to come out on top.
  if (texts && texts[1]) dos_draw_text_centred(engine, port, texts[1], 161, 4, 0);
  if (texts && texts[2]) dos_draw_text_centred(engine, port, texts[2], 160, 3, c.title);
  if (texts && texts[3]) dos_draw_text_plain(engine, port, texts[3], 286, 4, c.label);
  // PC-98 columns of 22 rows cannot hold all advances or improvements on one page.
  const bool more_label = index->category == -1 || (pc98 && (index->category == 0 || index->category == 1));
  if (texts && texts[4] && more_label) dos_draw_text_plain(engine, port, texts[4], 8, 4, c.label);
  dos_fill_rect(engine, port, 2, 14, 316, 184, c.paper);
  const int32_t count = index->count < kDosLexoSlots ? index->count : kDosLexoSlots;
  for (int32_t s = 0; s < count; ++s) {
    char name[kDosLexoNameBytes];
    // dos_fit_text gets a private copy because the index is const, and the forced NUL keeps an
    // unterminated name from running on.
    std::memcpy(name, index->name[s], sizeof name);
    name[kDosLexoNameBytes - 1] = 0;
    dos_fit_text(port, name, index->column_width);
    dos_draw_text_plain(engine, port, name, index->x[s], index->y[s], 0);
  }
}
