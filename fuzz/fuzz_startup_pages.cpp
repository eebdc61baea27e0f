// Fuzzes the Modern setup pages', briefing's and Hall of Fame's readers of the game's memory: a
// random briefing text laid out into paragraphs, a random edit control and setup record turned
// into the page state, a random Hall of Fame table into its entries and lines, and each picture
// drawn. Texts stay within their buffers, paragraphs have no blank at either end and no two blanks
// in a row, the name's selection and caret stay within the name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_bytes.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_fame.h"
#include "modern/screens/modern_startup_pages.h"
#include "w16/user/w16_observer_queries.h"

namespace {

void pages_check(bool ok) {
  if (!ok) std::abort();
}

bool pages_blank(uint32_t c) { return c == ' ' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  static std::vector<uint32_t> canvas(static_cast<size_t>(kMstartWidth) * kMstartHeight);
  ModernStartupState& s = modern_startup_state();

  // The briefing.
  const uint32_t length = in.take(2) % (kBriefBytes + 1);
  std::vector<uint8_t> bytes(length);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(in.take(1));
  const uint64_t n = mstart_briefing_text(bytes.data(), length, s.brief_text, kBriefCodes);
  pages_check(n <= static_cast<uint64_t>(kBriefCodes));
  if (n > 0) pages_check(!pages_blank(s.brief_text[0]) && !pages_blank(s.brief_text[n - 1]));
  for (uint64_t i = 1; i < n; ++i) pages_check(!(pages_blank(s.brief_text[i]) && pages_blank(s.brief_text[i - 1])));
  s.brief_length = n;
  s.brief_tribe = mstart_briefing_tribe(static_cast<int16_t>(in.take(2)), static_cast<int32_t>(in.take(2)),
                                        static_cast<int32_t>(in.take(1) & 1), static_cast<int16_t>(in.take(2)));
  pages_check(s.brief_tribe >= 0 && s.brief_tribe <= 15 && s.brief_tribe != 8);
  mstart_briefing_screen(canvas.data(), s.brief_tribe, s.brief_text, s.brief_length);

  // A page from the setup record, or the name dialog with a random edit.
  GamePhaseRecord& p = s.phase;
  p.setup.setup_step = static_cast<int16_t>(in.take(2));
  p.setup.step0_answer = static_cast<int16_t>(in.take(2));
  p.setup.step1_answer = static_cast<int16_t>(in.take(2));
  p.setup.step2_answer = static_cast<int16_t>(in.take(2));
  p.step2_zero = static_cast<int32_t>(in.take(1) & 1);
  p.selection = static_cast<int16_t>(in.take(2));
  p.control_count = static_cast<int32_t>(in.take(1)) - 8;
  p.text_input_open = p.selection_seen = static_cast<int32_t>(in.take(1) & 1);
  p.edit_handle = 9;
  s.page_synced = static_cast<int32_t>(in.take(1) & 1);
  s.now_ms = in.take(4);
  W16EditInfo edit{};
  edit.anchor = static_cast<int16_t>(in.take(2));
  edit.caret = static_cast<int16_t>(in.take(2));
  edit.focus = static_cast<uint8_t>(in.take(1));
  edit.length = static_cast<int16_t>(in.take(2));
  for (char& c : edit.text) c = static_cast<char>(in.take(1));
  mstart_page_refresh_from(s, (in.take(1) & 1) != 0 ? &edit : nullptr);
  pages_check(s.page_kind <= 4);
  pages_check(s.page_name_length <= static_cast<uint64_t>(kPageNameCodes));
  pages_check(s.page_selection_start <= s.page_name_length && s.page_selection_end <= s.page_name_length);
  pages_check(s.page_count >= 0 && s.page_count <= 15);
  pages_check(s.page_count == 0 || (s.page_highlight >= 0 && s.page_highlight < s.page_count));
  const StartupPointer pointer{static_cast<int16_t>(in.take(2)), static_cast<int16_t>(in.take(2)),
                               static_cast<int16_t>(in.take(1)) - 2, static_cast<int32_t>(in.take(1) % 4),
                               static_cast<int32_t>(in.take(1) & 1), static_cast<int32_t>(in.take(1) & 1)};
  mstart_page_screen(canvas.data(), s, pointer);

  // The Hall of Fame.
  uint8_t table[kFameTableBytes];
  for (uint8_t& b : table) b = static_cast<uint8_t>(in.take(1));
  mstart_fame_take(table, static_cast<uint32_t>(kFameTableBytes - (in.take(1) & 1)));
  pages_check(s.fame_count == 0 || s.fame_count == kFameEntries);
  for (int32_t i = 0; i < s.fame_count; ++i) {
    const FameEntry& e = s.fame[i];
    pages_check(e.leader_length <= kFameNameCodes && e.nation_length <= kFameNameCodes);
    uint32_t first[160], second[160];
    uint64_t n1 = 0, n2 = 0;
    const int32_t shown = mstart_fame_lines(e, first, &n1, second, &n2, 160);
    pages_check(n1 <= 160 && n2 <= 160 && (shown == 0) == (e.leader_length == 0));
  }
  mstart_fame_screen(canvas.data(), s.fame, s.fame_count);
  return 0;
}
