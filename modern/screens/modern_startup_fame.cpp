// The Hall of Fame picture: the game's six leaders as two lines each over the "fame" picture (or
// the briefing's frame when the pack has none). Leaders without a name are places not yet won.
#include "modern/screens/modern_startup_fame.h"

#include <algorithm>
#include <cstring>

#include "game/game_globals.h"
#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"
#include "present/core_read.h"

namespace {

// Room to spare for both lines: the first needs at most 32 + 8 + 32 = 72 codes with " of the "
// between the names.
constexpr uint64_t kMsfLineCodes = 160;
constexpr const char* kMsfDifficulties[5] = {"Chieftain", "Warlord", "Prince", "King", "Emperor"};

// Low byte first, then sign-extended: the bytes 60 F0 (hex) make 0xF060, which is -4000. Reading
// by bytes also frees the caller from alignment.
int32_t msf_i16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// A zero-terminated name of at most 32 bytes.
uint64_t msf_name(const uint8_t* p, uint32_t* out) {
  // A name that fills its field has no zero, so the search stops at 32 bytes and the whole field
  // is taken.
  const void* end = std::memchr(p, 0, kFameNameCodes);
  const uint64_t bytes = end != nullptr ? static_cast<uint64_t>(static_cast<const uint8_t*>(end) - p) : kFameNameCodes;
  return mtext_from_cp1252(p, bytes, out, kFameNameCodes);
}

void msf_draw(uint32_t* canvas, int32_t atlas, Rect box, const uint32_t* codes, uint64_t count, uint32_t colour,
              int32_t flags) {
  Rect clip{0, 0, kMstartWidth, kMstartHeight};
  mtext_draw(canvas, &clip, mtext_startup_atlas(atlas), box, codes, count, colour, flags);
}

}  // namespace

// Unpacks the packed records into entries. The count is zeroed before the size test, so a null or
// short read leaves no entries to draw rather than stale ones.
void mstart_fame_take(const uint8_t* bytes, uint32_t count) {
  ModernStartupState& s = modern_startup_state();
  s.fame_count = 0;
  // Needs the full 6 * 78 = 468 bytes; a partial table is refused whole.
  if (bytes == nullptr || count < static_cast<uint32_t>(kFameTableBytes)) return;
  for (int32_t i = 0; i < kFameEntries; ++i) {
    const uint8_t* p = bytes + i * kFameEntryBytes;
    FameEntry& e = s.fame[i];
    e.score = msf_i16(p);
    e.difficulty = msf_i16(p + 2);
    e.year = msf_i16(p + 6);
    // Unlike the fields above it, this one is read unsigned, so 40,000 stays 40,000 and does not
    // turn negative.
    e.population = static_cast<uint16_t>(p[12] | p[13] << 8);
    // The two 32-byte name fields lie back to back: 14 to 45 and 46 to 77, which ends the 78-byte
    // record.
    e.leader_length = msf_name(p + 14, e.leader);
    e.nation_length = msf_name(p + 46, e.nation);
  }
  // Unnamed records are counted too; mstart_fame_lines turns them away when the picture is drawn.
  s.fame_count = kFameEntries;
  s.dirty = 1;
}

void mstart_fame_read() {
  uint8_t bytes[kFameTableBytes] = {};
  const uint32_t got = core_read_block(gg::g_hallOfFame.base(), bytes, kFameTableBytes);
  mstart_fame_take(bytes, got);
}

// Both lengths are zeroed before the name test, so they are valid even when 0 is returned. The
// appends then advance them.
int32_t mstart_fame_lines(const FameEntry& entry, uint32_t* first, uint64_t* first_length, uint32_t* second,
                          uint64_t* second_length, uint64_t capacity) {
  *first_length = *second_length = 0;
  if (entry.leader_length == 0) return 0;
  mtext_append_codes(first, first_length, capacity, entry.leader, std::min<uint64_t>(entry.leader_length, kFameNameCodes));
  if (entry.nation_length > 0) {
    mtext_append_bytes(first, first_length, capacity, " of the ");
    mtext_append_codes(first, first_length, capacity, entry.nation,
                       std::min<uint64_t>(entry.nation_length, kFameNameCodes));
  }
  mtext_append_bytes(second, second_length, capacity, "Score ");
  mtext_append_int(second, second_length, capacity, entry.score);
  // A difficulty outside the name table is left out with its comma, so the line still reads well:
  // "Score 812, 1850 AD".
  if (entry.difficulty >= 0 && entry.difficulty <= 4) {
    mtext_append_bytes(second, second_length, capacity, ", ");
    mtext_append_bytes(second, second_length, capacity, kMsfDifficulties[entry.difficulty]);
  }
  mtext_append_bytes(second, second_length, capacity, ", ");
  // The sign becomes the era: -4000 gives "4000 BC" and 1850 gives "1850 AD".
  mtext_append_int(second, second_length, capacity, entry.year < 0 ? -entry.year : entry.year);
  mtext_append_bytes(second, second_length, capacity, entry.year < 0 ? " BC" : " AD");
  return 1;
}

void mstart_fame_screen(uint32_t* canvas, const FameEntry* entries, int32_t count) {
  const StartupArt& art = startup_art;
  const StartupPicture& fame = art.pictures[kArtFame];
  // Decides between the pack's picture and the briefing frame; a picture with pixels but no area
  // counts as absent.
  const bool own = fame.pixels != nullptr && fame.width > 0 && fame.height > 0;
  std::fill_n(canvas, static_cast<size_t>(kMstartWidth) * kMstartHeight, 0u);
  mstart_brightness(canvas, own ? fame : art.pictures[kArtBriefingFrame], 40);
  uint32_t heading[16];
  const uint64_t heading_length = mtext_from_utf8("Hall of Fame", heading, 16);
  msf_draw(canvas, art.prompt_state == 2 ? 2 : 1, Rect{375, 160, 905, 210}, heading, heading_length, kMstartText,
           kMtextCentre | kMtextOneLine);
  int32_t drawn = 0;
  const int32_t n = entries != nullptr ? std::min(count, kFameEntries) : 0;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t first[kMsfLineCodes], second[kMsfLineCodes];
    uint64_t first_length = 0, second_length = 0;
    if (mstart_fame_lines(entries[i], first, &first_length, second, &second_length, kMsfLineCodes) == 0) continue;
    // Placed by entries drawn, not by table index, so a skipped entry leaves no gap. The sixth
    // would start at 226 + 78 * 5 = 616 and end at 674.
    const int32_t top = 226 + 78 * drawn;
    msf_draw(canvas, 2, Rect{375, top, 905, top + 30}, first, first_length, kMstartText,
             kMtextCentre | kMtextMiddle | kMtextOneLine);
    msf_draw(canvas, 3, Rect{375, top + 30, 905, top + 58}, second, second_length, kMstartGold,
             kMtextCentre | kMtextMiddle | kMtextOneLine);
    ++drawn;
  }
  // Reached for a null table, a count of zero, and a table in which no leader has a name.
  if (drawn == 0) {
    uint32_t empty[32];
    const uint64_t length = mtext_from_utf8("The Hall of Fame is empty.", empty, 32);
    msf_draw(canvas, 2, Rect{375, 400, 905, 440}, empty, length, kMstartText,
             kMtextCentre | kMtextMiddle | kMtextOneLine);
  }
}
