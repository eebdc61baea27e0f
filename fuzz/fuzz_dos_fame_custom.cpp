// Fuzzes the Hall of Fame's and the custom world's readers of the game's memory and the DOS
// tables: six random records converted and drawn in both layouts with any highlight, a random
// question text split into a box's lines and choices, and a random help key. The row texts stay
// within their buffers, the names within 16 characters, the lines within 6 and 160 bytes, and the
// choice numbers those of the question's answers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/leader/dos_custom.h"
#include "dos/reports/dos_fame.h"
#include "fuzz_bytes.h"
#include "fuzz_game_memory.h"

namespace {

void fame_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  uint8_t raw[kDosFameTableBytes];
  for (uint8_t& b : raw) b = static_cast<uint8_t>(in.take(1));
  DosFameEntry entries[kDosFameEntries];
  dos_fame_convert_entries(raw, entries);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(in.take(1) % 3));
  DosPort* port = dos_front_screen(e)->port;
  port->font = static_cast<uint16_t>(in.take(1) % 4);
  char lines[3][kDosFameLineBytes];
  for (int32_t i = 0; i < kDosFameEntries; ++i) {
    fame_check(std::strlen(entries[i].leader) <= 16 && std::strlen(entries[i].nation) <= 16);
    const int32_t n = dos_fame_entry_lines(port, &entries[i], i, lines);
    fame_check(n == 1 || n == 3);
    for (int32_t k = 0; k < n; ++k) fame_check(std::memchr(lines[k], 0, kDosFameLineBytes) != nullptr);
  }
  const int32_t highlight = static_cast<int16_t>(in.take(2));
  if (port->scale == 2)
    dos_fame_draw_pc98(e, port, entries, highlight, static_cast<int32_t>(in.take(1) & 1));
  else
    dos_fame_draw(e, port, entries, highlight);

  const int32_t question = static_cast<int32_t>(in.take(1) % 4);
  const uint32_t length = in.take(1);
  std::vector<uint8_t> text;
  for (uint32_t i = 0; i < length && in.at < in.size; ++i) text.push_back(static_cast<uint8_t>(in.take(1)));
  DosCustomRow row{};
  dos_custom_split(&row, question, text.data(), static_cast<uint32_t>(text.size()));
  fame_check(row.line_count >= 0 && row.line_count <= kDosCustomLines);
  fame_check(row.choice_count >= 0 && row.choice_count <= kDosCustomChoices);
  size_t used = 0;
  for (int32_t k = 0; k < row.line_count; ++k) used += std::strlen(row.lines[k]) + 1;
  fame_check(used <= static_cast<size_t>(kDosCustomTextBytes));
  for (int32_t k = 0; k < row.choice_count; ++k) fame_check(row.choices[k] == 4 * question + k);

  char key[kDosCustomKeyBytes];
  const uint32_t split = std::min<uint32_t>(static_cast<uint32_t>(text.size()), in.take(1) % 32);
  const uint32_t rest = std::min<uint32_t>(static_cast<uint32_t>(text.size()) - split, 32);
  if (dos_custom_help_key(text.data(), split, text.data() + split, rest, key))
    fame_check(std::strlen(key) <= static_cast<size_t>(kDosCustomKeyBytes - 1));
  return 0;
}
