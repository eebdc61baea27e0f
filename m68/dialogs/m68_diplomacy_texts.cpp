// The diplomacy scene's pictures and words: the court composed by the leader's government, rank and
// identity, the face parts the game asks for played step by step, the output canvas of the request
// box and of the leader's messages, and each message's text: the edition's request and greeting
// strings, its king.txt sections with the game's substitutions, or the game's own words.
#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_source_internal.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_diplomacy.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"
#include "present/pres_translit.h"

namespace {

// menu_text uses t.mode, t.message_site and these constants to choose where a message's words come
// from; block 63 also holds the strings and the picture tables.
constexpr int32_t kDtBlock = 63;
// The last table word read is for portrait 13, at 1038 + 4 * 13 = 1090, so a block of 1092 bytes
// just covers it.
constexpr uint32_t kDtBlockBytes = 1092;
constexpr uint32_t kDtRetGreeting = 0x11602324, kDtRetThreat = 0x11601A28;
// The first limit counts characters in king.txt text; the second is a width measured in the font,
// and the third caps the lines of the game's own words.
constexpr int32_t kDtBreakColumn = 81, kDtGameWidth = 270, kDtGameBreaks = 6;

// Null when the block is absent or too short, so callers test the pointer once and then index
// fixed offsets without further bounds checks.
const uint8_t* dt_block(const M68DiplomacyModule* m) {
  uint32_t size = 0;
  const uint8_t* b = m68_source_program_block(m->scene.source, kDtBlock, &size);
  return b != nullptr && size >= kDtBlockBytes ? b : nullptr;
}

// The index counts 16-bit words. Callers set ok to 1, pass it through several reads and test it
// once before using any of the values.
int16_t dt_word(const GameGlobal& g, int32_t index, int32_t* ok) {
  return static_cast<int16_t>(m68_read16_ok(m68_far_add(g.base(), static_cast<uint16_t>(2 * index)), ok));
}

int32_t dt_append(char* text, int32_t* length, const char* s) {
  return m68_text_append(text, length, reinterpret_cast<const uint8_t*>(s), static_cast<int32_t>(std::strlen(s)));
}

// A 32-byte text of the game per slot (names, titles), converted.
int32_t dt_slot_name(const GameGlobal& g, int32_t slot, char* out) {
  // Slot 3 starts 96 bytes after the base. Callers supply a 128-byte buffer, since the conversion
  // may fill that much.
  return m68_diplomacy_read_game_name(m68_far_add(g.base(), static_cast<uint16_t>(32 * slot)), out);
}

int32_t dt_count_breaks(const char* text, int32_t length) {
  int32_t n = 0;
  for (int32_t i = 0; i < length; ++i)
    if (text[i] == '\n') ++n;
  return n;
}

// The order is that of state.subst: the token at index k is replaced by subst[k]. No token is the
// beginning of another, so the order of matching doesn't matter.
const char* const kDtTokens[5] = {"$US", "$THEM", "$BUCKS", "$RPLC1", "$RPLC2"};

}  // namespace

// Builds the court in the audience canvas from back to front: background, attendants, leader.
// Every picture is checked before the canvas is touched, so a 0 leaves the old court standing.
int32_t m68_diplomacy_compose_picture(M68DiplomacyModule* module, int32_t nation) {
  if (module == nullptr) return 0;
  M68DiplomacyScene& s = module->scene;
  M68DiplomacyState& t = module->state;
  const uint8_t* block = dt_block(module);
  if (block == nullptr || nation < 1 || nation > 7) return 0;
  int32_t ok = 1;
  const int32_t identity = dt_word(gg::g_playerQorId, nation, &ok);
  const int32_t government = dt_word(gg::g_government, nation, &ok);
  const int32_t rank = dt_word(gg::g_qorRank, nation, &ok);
  // Each nation has five words here and the second is wanted: nation 3 reads index 16. Bit 0x10 of
  // it selects the 'm' pictures below.
  const uint16_t advances = static_cast<uint16_t>(dt_word(gg::g_qorKnownAdvances, 5 * nation + 1, &ok));
  if (ok == 0 || identity < 0 || identity > 15 || government < 0 || government > 5 || rank < 0 || rank > 7) return 0;
  const int32_t portrait = block[4 + identity];
  const int32_t code = block[20 + identity];
  // Code 2 takes font 3; other codes are shifted by 8, so 0 gives font 8 and 1 gives font 9.
  const int32_t font = code == 2 ? 3 : code + 8;
  if (portrait > 13 || m68_source_font(s.source, font) == nullptr) return 0;
  t.nation = nation;
  t.portrait = portrait;
  t.font = font;
  // Governments 0 and 1 share set 0, 2 takes set 1, 4 and 5 share set 2, and 3 has set 3 to
  // itself. Set 3 is asked for only with the letter 'a'.
  const int32_t set = government == 3 ? 3 : government / 2;
  const char letter = government != 3 && (advances & 0x10) != 0 ? 'm' : 'a';
  char name[24];
  std::snprintf(name, sizeof name, "ngovt%d%c.pix", set, letter);
  const M68Picture* sheet = m68_source_picture(s.source, name);
  std::snprintf(name, sizeof name, "back%d%c.pix", set, letter);
  const M68Picture* back = m68_source_picture(s.source, name);
  std::snprintf(name, sizeof name, "king%02d.pix", portrait);
  const M68Picture* king = m68_source_picture(s.source, name);
  const M68Picture* palette = m68_source_picture(s.source, "king00.pal");
  for (const M68Picture* p : {sheet, back, king})
    if (p == nullptr || p->width != 320 || p->height != 200) return 0;
  if (palette == nullptr) return 0;
  m68_canvas_set_palette(&s.audience, palette->palette);
  m68_canvas_blit_picture(&s.audience, back, 0, 0, 320, 200, 0, 0, 0);
  // Rank 0 has no attendants, ranks 1 and 2 have one, and rank 7 has four. The figures start at a
  // column chosen by nation and wrap: nation 3 takes columns 3, 0, 1, 2, so no figure repeats.
  for (int32_t i = 0; i < (rank + 1) / 2; ++i)
    m68_canvas_blit_picture(&s.audience, sheet, static_cast<int16_t>((nation + i) % 4 * 80 + 1), 101, 78, 99,
                            m68_be16(block, 908 + 2 * i), 34, 2);
  m68_canvas_blit_picture(&s.audience, king, 181, 67, 139, 133, 90, 0, 2);
  // The generation rises whenever the audience canvas is redrawn, here and in draw_frame_part.
  ++t.generation;
  // Face parts still waiting belong to the previous leader and must not be drawn onto this one; -1
  // stands for no part.
  t.pending_upper = t.pending_lower = t.shown_upper = t.shown_lower = -1;
  t.anim_pending = t.anim_phase = 0;
  return 1;
}

// Draws an upper part, a lower part or both over the face already in the audience canvas. A part
// of -1 is left as it is; a part or portrait out of range, or a missing picture, draws nothing and
// clears pictures_ready.
void m68_diplomacy_draw_frame_part(M68DiplomacyModule* module, int32_t upper, int32_t lower) {
  if (module == nullptr) return;
  M68DiplomacyState& t = module->state;
  const uint8_t* block = dt_block(module);
  char name[24];
  std::snprintf(name, sizeof name, "king%02d.pix", t.portrait);
  const M68Picture* king = block != nullptr ? m68_source_picture(module->scene.source, name) : nullptr;
  if (upper < -1 || upper > 13 || lower < -1 || lower > 13 || king == nullptr || t.portrait < 0 || t.portrait > 13) {
    t.pictures_ready = 0;
    return;
  }
  const int32_t p = t.portrait;
  // Two tables of 14 entries, each entry a pair of words, follow one another: x from 980 and y
  // from 1036. The portrait number picks the entry and the pair's difference gives the position.
  const int32_t x = m68_be16(block, 980 + 4 * p) - m68_be16(block, 982 + 4 * p) - 90;
  const int32_t y = m68_be16(block, 1036 + 4 * p) - m68_be16(block, 1038 + 4 * p) - 64;
  const int32_t parts[2] = {upper, lower};
  for (int32_t n = 0; n < 2; ++n) {
    const int32_t v = parts[n];
    if (v == -1) continue;
    // Parts sit in a grid of five columns, but the full portrait at (181, 67) covers the
    // right-hand two from the second row down. The numbering skips those cells: 0 to 7 stay, 8 to
    // 10 become 10 to 12, and 11 to 13 become 15 to 17.
    const int32_t k = v + (v >= 8 ? 2 : 0) + (v >= 11 ? 2 : 0);
    // Part 9 is cell 11, at x 61, with its upper piece at y 101 and its lower piece at y 121. On
    // the face the 20-row upper piece starts at y - 2, so the lower one at y + 18 joins it without
    // a gap.
    m68_canvas_blit_picture(&module->scene.audience, king, static_cast<int16_t>(k % 5 * 60 + 1),
                            static_cast<int16_t>(k / 5 * 50 + (n == 0 ? 1 : 21)), 59, n == 0 ? 20 : 29,
                            static_cast<int16_t>(x), static_cast<int16_t>(n == 0 ? y - 2 : y + 18), 2);
  }
  ++t.generation;
  t.shown_upper = upper;
  t.shown_lower = lower;
}

// Plays one requested pair of parts through its phases: 0 takes the request, 1 waits for the upper
// part, 2 waits for the lower, 3 holds until the step's time is up. A call returns at the first
// wait not yet over, and the next call resumes there.
void m68_diplomacy_animate(M68DiplomacyModule* module, uint64_t now) {
  if (module == nullptr) return;
  M68DiplomacyState& t = module->state;
  const M68Edition* e = module->scene.edition;
  // The second round lets a request that was waiting start in the same call that finishes the step
  // before it.
  for (int32_t round = 0; round < 2; ++round) {
    if (t.anim_phase == 0) {
      if (t.anim_pending == 0) return;
      t.current_upper = t.pending_upper;
      t.current_lower = t.pending_lower;
      t.pending_upper = t.pending_lower = -1;
      t.anim_pending = 0;
      t.anim_phase = 1;
      // The start only moves forward. A request made during a step begins at that step's end,
      // while one made after an idle spell begins at its own time.
      if (t.anim_pending_time > t.anim_start) t.anim_start = t.anim_pending_time;
    }
    const uint64_t ticks = m68_ticks_since(e, now, t.anim_start);
    const int32_t upper_set = t.current_upper != -1 ? 1 : 0, lower_set = t.current_lower != -1 ? 1 : 0;
    if (t.anim_phase == 1) {
      // An upper part waits one tick; with none the phase passes at once. The lower part then
      // waits for tick 2 if there was an upper part, otherwise for tick 1.
      if (ticks < static_cast<uint64_t>(upper_set)) return;
      if (upper_set != 0) m68_diplomacy_draw_frame_part(module, t.current_upper, -1);
      t.anim_phase = 2;
    }
    if (t.anim_phase == 2) {
      if (ticks < static_cast<uint64_t>(upper_set + lower_set)) return;
      if (lower_set != 0) m68_diplomacy_draw_frame_part(module, -1, t.current_lower);
      t.anim_phase = 3;
    }
    // With both parts the step lasts 240000, with one 220000, in the units of now.
    const uint64_t step = 200000 + 20000 * static_cast<uint64_t>(upper_set + lower_set);
    // The first test keeps the unsigned subtraction from wrapping when the start lies ahead of
    // now.
    if (now < t.anim_start || now - t.anim_start < step) return;
    // Adding the step, rather than taking now, keeps late calls from stretching the animation.
    t.anim_start += step;
    t.anim_phase = 0;
  }
}

// Rebuilds the output from scratch on each call. Mode 1 puts the request box over the backdrop;
// other modes use the audience, with the message's lines on it once the menu is ready.
int32_t m68_diplomacy_draw(M68DiplomacyModule* module) {
  if (module == nullptr) return 0;
  M68DiplomacyScene& s = module->scene;
  const M68DiplomacyState& t = module->state;
  m68_canvas_restore(&s.output, t.mode == 1 ? &s.backdrop : &s.audience);
  if (t.mode == 0 || t.menu_ready == 0) return 1;
  M68MenuList& l = s.menu;
  if (t.mode == 1) {
    if (m68_map_capture_around(&s.output, &s.backdrop, t.menu_window, l.x, l.y, l.width + 3, l.height + 3, 0) == 0)
      return 0;
    m68_dialogs_tile(&s.output, m68_source_picture(s.source, "sp299.pix"), l.x, l.y, l.width, l.height);
    // The tile just drawn is the box's background, so the title is drawn on top of it and without
    // a fill.
    l.no_fill = 1;
    m68_title_draw(&s.output, &l, t.highlighted);
    return 1;
  }
  for (int32_t i = 0; i < l.line_count && i < kM68MenuLines; ++i) {
    const M68MenuLine& line = l.lines[i];
    // Plain lines have a negative item and must be sorted out first, as the shift needs an item
    // number of 0 or more.
    const int32_t colour = line.item < 0 ? 15 : (l.disabled_items >> line.item & 1u) != 0 ? 3 : 0;
    // The spacing of 8 matches the y_size that menu_text gives the font for layout.
    const int16_t y = static_cast<int16_t>(l.y + 8 * i + 5);
    m68_canvas_draw_text(&s.output, l.font, static_cast<int16_t>(l.x + 5), y, l.text + line.start, line.length,
                         static_cast<uint8_t>(colour), 0, 0);
    if (line.item >= 0 && line.item == t.highlighted) {
      const int16_t x0 = static_cast<int16_t>(l.x + 3), y0 = static_cast<int16_t>(l.y + 8 * i + 4);
      const int16_t w = static_cast<int16_t>(l.width - 3);
      // The highlight swaps two colours within the line's strip instead of filling it, so the text
      // already drawn stays readable.
      m68_canvas_replace_colour(&s.output, x0, y0, w, 8, 7, 11);
      m68_canvas_replace_colour(&s.output, x0, y0, w, 8, 18, 9);
    }
  }
  return 1;
}

int32_t m68_diplomacy_append_program_string(const M68DiplomacyModule* module, char* text, int32_t* length,
                                            int32_t offset) {
  uint32_t n = 0;
  const char* s = m68_source_program_string(module->scene.source, kDtBlock, offset, &n);
  return m68_text_append(text, length, reinterpret_cast<const uint8_t*>(s), static_cast<int32_t>(n));
}

// Returns 1 only if the terminator is found within size bytes, so a 32-byte buffer accepts at most
// 31 characters. After a failed read the buffer may lack a terminator, so its contents must not be
// used on 0.
int32_t m68_diplomacy_read_game_string(FarPtr address, char* out, int32_t size) {
  if (out == nullptr || size <= 0) return 0;
  for (int32_t i = 0; i < size; ++i) {
    int32_t ok = 0;
    out[i] = static_cast<char>(m68_read8(m68_far_add(address, static_cast<uint16_t>(i)), &ok));
    if (ok == 0) return 0;
    if (out[i] == '\0') return 1;
  }
  out[size - 1] = '\0';
  return 0;
}

// The output must hold 128 bytes. It is emptied first, so a failed read leaves an empty name.
int32_t m68_diplomacy_read_game_name(FarPtr address, char* out) {
  char raw[32];
  if (out == nullptr) return 0;
  out[0] = '\0';
  if (m68_diplomacy_read_game_string(address, raw, sizeof raw) == 0) return 0;
  pres_text_to_ascii(raw, static_cast<int32_t>(std::strlen(raw)), out, 128);
  return 1;
}

// Joins the edition's strings around the nation's plural name. The string at 598 is added only for
// three choices, so that the items laid out agree with the count menu_text expects.
int32_t m68_diplomacy_request_text(M68DiplomacyModule* module, int32_t choices, char* text, int32_t* length) {
  M68DiplomacyState& t = module->state;
  char plural[128];
  if ((choices != 2 && choices != 3) || t.request_nation < 1 || t.request_nation > 7 ||
      dt_slot_name(gg::g_qorPluralNames, t.request_nation, plural) == 0)
    return 0;
  if (m68_diplomacy_append_program_string(module, text, length, 514) == 0 || dt_append(text, length, plural) == 0 ||
      m68_diplomacy_append_program_string(module, text, length, 536) == 0 ||
      m68_diplomacy_append_program_string(module, text, length, 564) == 0 ||
      (choices == 3 && m68_diplomacy_append_program_string(module, text, length, 598) == 0))
    return 0;
  // menu_text sets this to 0 before calling, so the request alone gets item 1.
  t.escape_item = 1;
  return 1;
}

// Appends piece by piece; a 0 can leave part of the greeting in text, and menu_text then drops the
// message.
int32_t m68_diplomacy_greeting_text(M68DiplomacyModule* module, char* text, int32_t* length) {
  const M68DiplomacyState& t = module->state;
  int32_t ok = 1;
  const int32_t n = t.nation;
  const int32_t human = m68_read16_ok(gg::g_humanPlayer.base(), &ok);
  const int32_t government = dt_word(gg::g_government, n, &ok);
  if (ok == 0 || human < 1 || human > 7 || n < 1 || n > 7 || government < 0 || government > 5 || t.greeting < 0 ||
      t.greeting > 3)
    return 0;
  // The status table has eight words per nation: nation 2 towards human player 3 is index 19. The
  // read waits until both numbers are known to be in range.
  const int32_t status = dt_word(gg::g_diplomacyStatus, n * 8 + human, &ok);
  const int32_t nuclear =
      m68_read16_ok(m68_far_add(gg::g_activeNuclearUnits.base(), static_cast<uint16_t>(56 * n)), &ok);
  char leader[128], plural[128], title[128];
  if (ok == 0 || dt_slot_name(gg::g_leaderNames, n, leader) == 0 || dt_slot_name(gg::g_qorPluralNames, n, plural) == 0 ||
      dt_slot_name(gg::g_leaderTitles, government, title) == 0)
    return 0;
  auto str = [&](int32_t offset) { return m68_diplomacy_append_program_string(module, text, length, offset) != 0; };
  auto add = [&](const char* s) { return dt_append(text, length, s) != 0; };
  // From here the first append that fails stops all later ones through the && chains.
  bool good = str((status & 8) != 0 ? 620 : 676);
  if (t.greeting == 1) {
    good = good && add(leader) && str(716) && add(title) && str(730);
  } else {
    // Greeting 1 names the leader before the title and is handled above, so its 0 is never used.
    // Greetings 0 and 2 put the title first, and 3 leaves it out.
    static constexpr int32_t kOpening[4] = {692, 0, 732, 754};
    good = good && str(kOpening[t.greeting]);
    if (t.greeting != 3) good = good && add(title) && str(710);
    good = good && add(leader) && str(714);
  }
  good = good && str(788) && add(plural) && str(796) && (nuclear == 0 || str(802));
  return good ? 1 : 0;
}

// Finds the header line, joins the section's lines with the tokens replaced, then breaks the
// result into new lines. The work is done in raw and copied at the end, so on failure text is
// empty and length is 0. The caller's buffer needs kM68TextBuffer bytes.
int32_t m68_diplomacy_king_section_of(const uint8_t* bytes, uint32_t size, const char* key, int32_t threat,
                                      const char (*subst)[128], char* text, int32_t* length) {
  if (text == nullptr || length == nullptr || key == nullptr) return 0;
  *length = 0;
  text[0] = '\0';
  const AmigaBuffer file{const_cast<uint8_t*>(bytes), size};
  char header[32];
  std::snprintf(header, sizeof header, "*%s", threat != 0 ? "THREAT" : key);
  const size_t header_length = std::strlen(header);
  int32_t line = 0;
  const uint8_t* start = nullptr;
  uint32_t n = 0;
  for (;; ++line) {
    if (m68_source_buffer_line(&file, line, &start, &n) == 0) return 0;
    // The lengths must agree too, so a header that merely begins with the key is passed over.
    if (n == header_length && std::memcmp(start, header, n) == 0) break;
  }
  char raw[kM68TextBuffer];
  int32_t at = 0;
  raw[0] = '\0';
  // A section ends at an empty line, at the next line starting with '*', or at the end of the
  // file.
  for (++line; m68_source_buffer_line(&file, line, &start, &n) != 0 && n > 0 && start[0] != '*'; ++line) {
    for (uint32_t i = 0; i < n;) {
      int32_t token = -1;
      for (int32_t k = 0; k < 5 && subst != nullptr; ++k) {
        const size_t tl = std::strlen(kDtTokens[k]);
        // The length test keeps the comparison inside the line, so a token split over two lines is
        // not recognised. With a null subst the tokens are copied as they stand.
        if (tl <= n - i && std::memcmp(start + i, kDtTokens[k], tl) == 0) {
          token = k;
          break;
        }
      }
      if (token >= 0) {
        if (dt_append(raw, &at, subst[token]) == 0) return 0;
        i += static_cast<uint32_t>(std::strlen(kDtTokens[token]));
      } else {
        if (m68_text_append(raw, &at, start + i, 1) == 0) return 0;
        ++i;
      }
    }
    // The space keeps the last word of one line apart from the first word of the next; the file's
    // own line ends are not kept.
    if (dt_append(raw, &at, " ") == 0) return 0;
  }
  if (at == 0) return 0;
  int32_t column = 0;
  // Breaks are written over existing characters, so the length doesn't change. A '^' and the
  // character after it become a space and a newline. Otherwise the line breaks at the first space
  // from column 81 on, the last one in a run: with spaces at columns 78 and 84 it breaks at 84.
  for (int32_t i = 0; i < at; ++i) {
    const char c = raw[i];
    if (c == '\n') {
      column = 0;
    } else if (c == '^') {
      if (i + 1 >= at) return 0;
      raw[i] = ' ';
      raw[++i] = '\n';
      column = 0;
    } else if (++column >= kDtBreakColumn && c == ' ' && (i + 1 >= at || raw[i + 1] != ' ')) {
      raw[i] = '\n';
      column = 0;
    }
  }
  if (raw[at - 1] != '\n' && dt_append(raw, &at, "\n") == 0) return 0;
  std::memcpy(text, raw, static_cast<size_t>(at) + 1);
  *length = at;
  return 1;
}

int32_t m68_diplomacy_king_section(M68DiplomacyModule* module, const char* key, char* text, int32_t* length) {
  uint32_t size = 0;
  const uint8_t* bytes = m68_source_text(module->scene.source, "king.txt", &size);
  const int32_t threat = std::strcmp(key, "THREAT") == 0 ? 1 : 0;
  return m68_diplomacy_king_section_of(bytes, size, key, threat, module->state.subst, text, length);
}

// First turns the game's breaks and '_' marks into lines, then wraps them by pixel width. For
// example, "Hi\r\n_Yes" becomes "Hi\n Yes\n": repeated breaks collapse, and a choice starts its
// line with a space. On 0 length is untouched and text may be half done.
int32_t m68_diplomacy_game_text(const M68Edition* edition, const char* game_text, const M68Font* font, char* text,
                                int32_t* length) {
  if (game_text == nullptr || text == nullptr || length == nullptr) return 0;
  int32_t at = 0;
  text[0] = '\0';
  for (const char* p = game_text; *p != '\0'; ++p) {
    const bool after_break = at == 0 || text[at - 1] == '\n';
    if (*p == '\r' || *p == '\n') {
      if (!after_break && dt_append(text, &at, "\n") == 0) return 0;
    } else if (*p == '_') {
      if ((!after_break && dt_append(text, &at, "\n") == 0) || dt_append(text, &at, " ") == 0) return 0;
    } else if (dt_append(text, &at, pres_char_to_ascii(static_cast<uint8_t>(*p))) == 0) {
      return 0;
    }
  }
  if (at == 0) return 0;
  if (text[at - 1] != '\n' && dt_append(text, &at, "\n") == 0) return 0;
  int32_t line_start = 0, last_space = -1, sum = 0;
  for (int32_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      line_start = i + 1;
      last_space = -1;
      sum = 0;
      continue;
    }
    sum += m68_text_width(edition, font, text + i, 1);
    // A leading space marks a choice, so it is not taken as a place to break.
    if (text[i] == ' ' && i != line_start) last_space = i;
    if (sum <= kDtGameWidth) continue;
    // Choice lines are never wrapped; one that is too wide fails the whole text, as does a line
    // without a space to break at.
    if (text[line_start] == ' ' || last_space < 0) return 0;
    text[last_space] = '\n';
    line_start = last_space + 1;
    last_space = -1;
    // The characters after the break now open the new line, so their width is measured again up to
    // and including this one.
    sum = m68_text_width(edition, font, text + line_start, i + 1 - line_start);
  }
  *length = at;
  return 1;
}

// Reads the game's message, chooses the words to show for it and lays them out in scene.menu.
// Request, greeting and threat must succeed with their own text; only a king.txt section that
// can't be built falls back to the game's words.
int32_t m68_diplomacy_menu_text(M68DiplomacyModule* module, FarPtr text_address) {
  if (module == nullptr) return 0;
  M68DiplomacyScene& s = module->scene;
  M68DiplomacyState& t = module->state;
  const M68Font* font = m68_source_font(s.source, t.mode == 1 ? 1 : t.font);
  if (font == nullptr) return 0;
  // This buffer and text below are static, so the function must not be entered again while it
  // runs.
  static char game[kM68TextBuffer];
  if (m68_diplomacy_read_game_string(text_address, game, sizeof game) == 0) return 0;
  int32_t count = 0;
  // Each '_' in the game's message begins one choice.
  for (const char* p = game; *p != '\0'; ++p)
    if (*p == '_') ++count;
  if (count > kM68DiplomacyLineItems) return 0;
  t.choice_count = count;
  // Maps each item of the menu shown to the game's item number, with -1 for one the game doesn't
  // offer. The two agree except in the threat message.
  for (int32_t i = 0; i < kM68DiplomacyLineItems; ++i) t.line_items[i] = i;
  t.escape_item = 0;
  static char text[kM68TextBuffer];
  text[0] = '\0';
  int32_t length = 0;
  int32_t expected = count;
  bool built = false;
  if (t.mode == 1) {
    if (m68_diplomacy_request_text(module, count, text, &length) == 0) return 0;
    built = true;
  } else if (t.message_site == kDtRetGreeting) {
    if (count != 0 || m68_diplomacy_greeting_text(module, text, &length) == 0) return 0;
    built = true;
  } else if (t.message_site == kDtRetThreat) {
    const int32_t t1 = t.threat_flags & 1, t2 = t.threat_flags >> 1 & 1;
    // The flags serve one message and are cleared even if it then fails.
    t.threat_flags = 0;
    if (count != 1 + t1 + t2 || m68_diplomacy_king_section(module, "THREAT", text, &length) == 0) return 0;
    // The edition's section has three items, while the game lists only the flagged ones. With just
    // the second flag set, item 1 is disabled and item 2 stands for the game's item 1.
    t.line_items[1] = t1 != 0 ? 1 : -1;
    t.line_items[2] = t2 != 0 ? t1 + 1 : -1;
    expected = 3;
    built = true;
  } else if (t.subst_ready != 0 && std::strcmp(game, t.message_text) == 0) {
    // The substitutions belong to one prepared message, so they are used only if the game shows
    // exactly that text.
    built = m68_diplomacy_king_section(module, t.king_key, text, &length) != 0;
  }
  if (!built && (m68_diplomacy_game_text(s.edition, game, font, text, &length) == 0 ||
                 dt_count_breaks(text, length) > kDtGameBreaks))
    return 0;
  M68MenuList& l = s.menu;
  int32_t laid = 0;
  if (t.mode == 1) {
    laid = m68_title_init(s.edition, &l, font, text, length, 100, 80);
  } else {
    // The copy gives the layout its line height of 8 without changing the shared font. It dies
    // with this block, so the list must be pointed back at the lasting font.
    M68Font eight = *font;
    eight.y_size = 8;
    laid = m68_title_init(s.edition, &l, &eight, text, length, 36, 139);
    l.font = font;
  }
  // A differing item count would send clicks to the wrong answers. The extra 3 pixels are the
  // margin m68_diplomacy_draw captures around the box.
  if (laid == 0 || l.item_count != expected || l.x + l.width + 3 > 320 || (t.mode == 1 && l.y + l.height + 3 > 200))
    return 0;
  // One bit per item; the 21 items fit in 32 bits. A threat without its first flag sets bit 1, and
  // draw shows that line in colour 3.
  uint32_t disabled = 0;
  for (int32_t i = 0; i < kM68DiplomacyLineItems; ++i)
    if (t.line_items[i] < 0) disabled |= 1u << i;
  l.disabled_items = disabled;
  t.highlighted = 0;
  return 1;
}
