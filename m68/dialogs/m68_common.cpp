// The common dialogs scene: following the game's research, purchase, sale and launch dialogs
// through ShowTextDialog, MenuZ and its key polls, the edition's text of each, the box drawn over
// the picture behind the dialog, and the answer written as two clicks in separate polls.
#include "m68/dialogs/m68_common.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"

namespace {

// Each value is the address that one ShowTextDialog call returns to. m68_dialogs_on_call compares
// it with event->return_address to learn which dialog is opening; a call from another address is
// counted in text_depth but not followed.
constexpr uint32_t kCdRetResearch = 0x117029F1, kCdRetPurchase = 0x10305CD4, kCdRetSale = 0x10306291,
                   kCdRetLaunch = 0x10700F99;
// Control ids inside the game's dialog window. The choices are numbered upward from kCdChoiceBase,
// so the game's choice 1 is control 501.
constexpr uint16_t kCdOk = 101, kCdHelp = 102, kCdChoiceBase = 500;
// Highest advance number taken from the game's list. It bounds the string offset computed from it,
// 600 + 22 * 70 = 2140 at most.
constexpr int32_t kCdMaxAdvance = 70;
constexpr uint16_t kCdVkEnter = 13, kCdVkEscape = 27, kCdVkSpace = 32, kCdVkUp = 38, kCdVkDown = 40, kCdVkF1 = 112;

// One row for a followed dialog: the call site that identifies it, the kind stored in the tracker,
// and the position handed to m68_title_init for the list.
struct CdKind {
  uint32_t site;
  int32_t kind;
  int16_t x, y;
};
constexpr CdKind kCdKinds[] = {{kCdRetResearch, kM68DialogsResearch, 80, 64},
                               {kCdRetPurchase, kM68DialogsPurchase, 100, 80},
                               {kCdRetSale, kM68DialogsSale, 128, 80},
                               {kCdRetLaunch, kM68DialogsLaunch, 80, 100}};

// Null means the call site is not one of the followed dialogs, which m68_dialogs_on_call uses as
// its test for leaving a dialog alone.
const CdKind* cd_kind_of_site(uint32_t site) {
  for (const CdKind& k : kCdKinds)
    if (k.site == site) return &k;
  return nullptr;
}
const CdKind* cd_kind(int32_t kind) {
  for (const CdKind& k : kCdKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Item 0 is a real choice, so "none" has to be -1. That is why a zeroed tracker is not enough and
// m68_dialogs_reset calls this after its memset.
void cd_forget_answer(M68DialogsTracker& t) {
  t.pressed_item = -1;
  t.scheduled_item = -1;
}

// True while the innermost ShowTextDialog is the followed one and the innermost MenuZ is the one
// it started. A dialog nested inside raises text_depth above dialog_depth, which suspends drawing
// and answering until it returns. Before MenuZ begins both menu depths can be 0 and would compare
// equal, hence the last test.
bool cd_depths_match(const M68DialogsTracker& t) {
  return t.kind != kM68DialogsNone && t.text_depth == t.dialog_depth && t.menu_depth == t.menu_begin_depth &&
         t.menu_begin_depth != 0;
}

// Each edition has a module of its own, so this keeps the module of an edition that is not active
// from answering the game.
bool cd_own_kind(const M68DialogsModule* m) {
  return m->state.edition != nullptr && m68_screen_host.active_kind() == m->state.edition->traits->kind;
}
bool cd_shown(const M68DialogsModule* m) {
  return m68_screen_host.current_scene(m->state.edition) == kM68SceneCommonDialogs;
}
// One bit for each item: a mask of 4 disables item 2. Items outside 0 to 31 are reported as
// enabled, because a shift by 32 or more is undefined, so callers still need their own test for a
// negative item.
bool cd_disabled(const M68DialogsModule* m, int32_t item) {
  return item >= 0 && item < 32 && (m->state.choices.disabled_items >> item & 1u) != 0;
}
int32_t cd_items(const M68DialogsModule* m) { return m->state.choices.item_count; }

// The second word of the human player's known advances (bit 4: the new age's look).
uint16_t cd_advance_word(int32_t nation, int32_t* ok) {
  // Ten bytes belong to each nation and the wanted word is 2 bytes in, so nation 3 reads at offset
  // 32. Callers start ok at 1 and must test it before using the result.
  return static_cast<uint16_t>(
      m68_read16_ok(m68_far_add(gg::g_qorKnownAdvances.base(), static_cast<uint16_t>(2 + 10 * nation)), ok));
}

// The game's dialog text up to its NUL: 1, or 0 on a failed read or 2048 bytes without one.
int32_t cd_read_text(FarPtr at, char* out) {
  for (int32_t i = 0; i < kM68TextBuffer; ++i) {
    int32_t ok = 0;
    out[i] = static_cast<char>(m68_read8(m68_far_add(at, static_cast<uint16_t>(i)), &ok));
    if (ok == 0) return 0;
    if (out[i] == '\0') return 1;
  }
  // Text that fills the buffer without a NUL is refused, not cut. After a 0 the buffer is not a
  // terminated string and must not be used.
  return 0;
}

// Builds the research text from the advance numbers in the game's own list, not from the dialog's
// text; that text supplies just the number of choices. The result is a heading from block 16
// followed by one line for each advance.
int32_t cd_research_text(const M68DialogsModule* m, int32_t choices, char* text, int32_t* position) {
  int32_t ok = 1;
  const int32_t nation = m68_read16_ok(gg::g_humanPlayer.base(), &ok);
  const M68DialogsTracker& t = m->track;
  // research_list is nonzero only between CompleteResearch's entry and exit, so a zero here means
  // there is no list to read.
  if (ok == 0 || t.research_list == 0 || choices < 1 || choices > 16 || nation < 1 || nation > 7) return 0;
  const uint16_t advances = cd_advance_word(nation, &ok);
  if (ok == 0) return 0;
  // Bit 4 of the advance word selects the second heading string, the same bit that selects the
  // letter in the portrait's name, so heading and picture agree.
  if (m68_dialogs_append_string(m, text, position, 16, 338) == 0 ||
      m68_dialogs_append_string(m, text, position, 16, (advances & 0x10) != 0 ? 366 : 378) == 0 ||
      m68_dialogs_append_string(m, text, position, 16, 388) == 0)
    return 0;
  for (int32_t i = 0; i < choices; ++i) {
    // The list holds 16-bit words, so choice i lies 2 * i bytes in. A single bad number rejects
    // the whole dialog, since dropping one line would shift the choices after it.
    const int32_t advance = m68_read16_ok(m68_far_add(t.research_list, static_cast<uint16_t>(2 * i)), &ok);
    if (ok == 0 || advance < 0 || advance > kCdMaxAdvance) return 0;
    // Names lie 22 bytes apart from offset 600: advance 3 is read at 666.
    if (m68_dialogs_append_string(m, text, position, 113, 600 + 22 * advance) == 0) return 0;
    // The space after the line break begins the next choice's line, and the letter search in
    // m68_dialogs_input reads the character behind it. The last choice gets a bare line break, so
    // no further choice is started.
    const char* after = i + 1 < choices ? "\n " : "\n";
    if (m68_text_append(text, position, reinterpret_cast<const uint8_t*>(after),
                        static_cast<int32_t>(std::strlen(after))) == 0)
      return 0;
  }
  return 1;
}

// The game text's piece from `from` to the first `until` after it (null: none).
const char* cd_find(const char* from, const char* until) { return std::strstr(from, until); }

// Copies the half-open range from first up to but not including end. Callers pass digits as 1 for
// amounts and 0 for names.
int32_t cd_piece(char* text, int32_t* position, const char* first, const char* end, int32_t digits) {
  return m68_text_append_ascii(text, position, reinterpret_cast<const uint8_t*>(first),
                               reinterpret_cast<const uint8_t*>(end), digits);
}

bool cd_starts(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

void m68_dialogs_tile(M68Canvas* canvas, const M68Picture* sp299, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The last column and row are clipped to what is left: a width of 100 gives three cells of 32
  // and one of 4, a height of 20 gives rows of 16 and 4. A width or height of 0 draws nothing.
  for (int32_t r = 0; r < h; r += 16)
    for (int32_t c = 0; c < w; c += 32)
      m68_canvas_blit_picture(canvas, sp299, 288, 120, static_cast<int16_t>(w - c < 32 ? w - c : 32),
                              static_cast<int16_t>(h - r < 16 ? h - r : 16), static_cast<int16_t>(x + c + 1),
                              static_cast<int16_t>(y + r + 1), 0);
}

// Clears the state without freeing what it holds, so a module that already owns canvases has to be
// released first. The clearing comes before the canvases are made, so that the failure path can
// release both of them whether or not they were created.
int32_t m68_dialogs_init(M68Edition*, void* context, const EditionSource* source) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr) return 0;
  M68DialogsState& s = module->state;
  std::memset(&s, 0, sizeof s);
  s.source = source;
  s.edition = m68_edition(m68_source_edition(source));
  if (s.edition == nullptr || m68_canvas_create(s.edition, &s.canvas, 320, 200) == 0 ||
      m68_canvas_create(s.edition, &s.backdrop, 320, 200) == 0) {
    m68_dialogs_release(module);
    return 0;
  }
  m68_dialogs_reset(module);
  return 1;
}

// Zeroes the state after freeing the canvases. With edition null, update, input, poll and call
// handling return at once, so late events do nothing. The tracker is not touched here.
void m68_dialogs_release(void* context) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr) return;
  m68_canvas_free(&module->state.canvas);
  m68_canvas_free(&module->state.backdrop);
  std::memset(&module->state, 0, sizeof module->state);
}

// Forgets what was learned from the game but keeps the canvases, source and edition, so the scene
// can go on following new dialogs without another init.
void m68_dialogs_reset(void* context) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr) return;
  std::memset(&module->track, 0, sizeof module->track);
  cd_forget_answer(module->track);
}

// Appends one of the edition's program strings, named by block and offset. position carries the
// write place from piece to piece; callers chain the calls and stop at the first 0.
int32_t m68_dialogs_append_string(const M68DialogsModule* module, char* text, int32_t* position, int32_t block,
                                  int32_t offset) {
  uint32_t length = 0;
  const char* s = m68_source_program_string(module->state.source, block, offset, &length);
  return m68_text_append(text, position, reinterpret_cast<const uint8_t*>(s), static_cast<int32_t>(length));
}

// Finds the names and numbers by the fixed words around them and joins them with the edition's
// strings. "Cost to complete Temple: $80\rTreasury: $120\r_No_Yes" with 2 choices yields Temple,
// 80 and 120. Text of another shape gives 0, which leaves list_built at 0 in m68_dialogs_on_call.
// length is written on success alone, while text may already hold some pieces on failure.
int32_t m68_dialogs_parse_text(const M68DialogsModule* module, const char* game_text, int32_t choices, char* text,
                               int32_t* length) {
  if (module == nullptr || game_text == nullptr || text == nullptr || length == nullptr) return 0;
  int32_t at = 0;
  text[0] = '\0';
  const M68DialogsModule* m = module;
  switch (module->track.kind) {
    case kM68DialogsPurchase: {
      static constexpr char kPrefix[] = "Cost to complete ";
      if (!cd_starts(game_text, kPrefix)) return 0;
      // sizeof counts the prefix's NUL, so one is taken off to land on the first character of the
      // name.
      const char* name = game_text + sizeof kPrefix - 1;
      const char* name_end = cd_find(name, ": $");
      if (name_end == nullptr) return 0;
      const char* cost = name_end + 3;
      const char* cost_end = cd_find(cost, "\rTreasury: $");
      if (cost_end == nullptr) return 0;
      // The 12 is the length of "\rTreasury: $"; it must change together with that string.
      const char* treasury = cost_end + 12;
      const char* treasury_end = std::strchr(treasury, '\r');
      if (treasury_end == nullptr) return 0;
      const char* rest = treasury_end + 1;
      if (m68_dialogs_append_string(m, text, &at, 19, 496) == 0 || cd_piece(text, &at, name, name_end, 0) == 0 ||
          m68_dialogs_append_string(m, text, &at, 19, 514) == 0 || cd_piece(text, &at, cost, cost_end, 1) == 0 ||
          m68_dialogs_append_string(m, text, &at, 19, 518) == 0 ||
          cd_piece(text, &at, treasury, treasury_end, 1) == 0 || m68_dialogs_append_string(m, text, &at, 19, 532) == 0)
        return 0;
      // The remainder after the treasury must agree with the number of choices: the disorder
      // notice with none, "_No_Yes" with two, or nothing at all with none. Any other pairing is
      // refused.
      if (choices == 0 && std::strcmp(rest, "CIVIL DISORDER\r") == 0) {
        if (m68_dialogs_append_string(m, text, &at, 19, 534) == 0) return 0;
      } else if (choices == 2 && std::strcmp(rest, "_No_Yes") == 0) {
        if (m68_dialogs_append_string(m, text, &at, 19, 550) == 0) return 0;
      } else if (!(choices == 0 && rest[0] == '\0')) {
        return 0;
      }
      break;
    }
    case kM68DialogsSale: {
      static constexpr char kPrefix[] = "Do you want to sell your ";
      if (choices != 2 || !cd_starts(game_text, kPrefix)) return 0;
      const char* name = game_text + sizeof kPrefix - 1;
      const char* name_end = cd_find(name, " for ");
      if (name_end == nullptr) return 0;
      const char* price = name_end + 5;
      const char* price_end = cd_find(price, "$?_No_Yes");
      // "$?_No_Yes" is 9 characters long, so the text has to end exactly there. "Do you want to
      // sell your Barracks for 40$?_No_Yes" gives Barracks and 40.
      if (price_end == nullptr || price_end[9] != '\0') return 0;
      if (m68_dialogs_append_string(m, text, &at, 19, 560) == 0 || cd_piece(text, &at, name, name_end, 0) == 0 ||
          m68_dialogs_append_string(m, text, &at, 19, 586) == 0 || cd_piece(text, &at, price, price_end, 1) == 0 ||
          m68_dialogs_append_string(m, text, &at, 19, 592) == 0)
        return 0;
      break;
    }
    case kM68DialogsLaunch: {
      static constexpr char kPrefix[] = "Confirm spaceship launch. (";
      static constexpr char kSuffix[] = "% chance of success)_No Launch_Launch CONFIRMED!";
      const size_t n = std::strlen(game_text), p = sizeof kPrefix - 1, q = sizeof kSuffix - 1;
      // The length test comes before n - q is used: these are unsigned, so a short text would
      // wrap, and prefix and suffix could overlap. What remains between them is the percentage, 85
      // in "(85% chance of success)".
      if (choices != 2 || n < p + q || !cd_starts(game_text, kPrefix) || std::strcmp(game_text + n - q, kSuffix) != 0)
        return 0;
      if (m68_dialogs_append_string(m, text, &at, 94, 678) == 0 ||
          cd_piece(text, &at, game_text + p, game_text + n - q, 1) == 0 ||
          m68_dialogs_append_string(m, text, &at, 94, 706) == 0)
        return 0;
      break;
    }
    // Research does not come through here, as m68_dialogs_build_list sends it to cd_research_text.
    default:
      return 0;
  }
  *length = at;
  return 1;
}

// Turns the game's text into the list that is drawn and clicked. It needs track.kind set already,
// and for research also research_list. A 0 at any step means the dialog is not shown by this
// scene.
int32_t m68_dialogs_build_list(M68DialogsModule* module, FarPtr text_address) {
  if (module == nullptr || module->state.edition == nullptr) return 0;
  M68DialogsState& s = module->state;
  M68DialogsTracker& t = module->track;
  // Static, and the parsed pieces point into it, so one build has to finish before another begins.
  static char game[kM68TextBuffer];
  if (cd_read_text(text_address, game) == 0) return 0;
  int32_t choices = 0;
  // Each underscore in the game's text starts a choice: "_No_Yes" counts 2. More than
  // kM68DialogsItems would overrun choice_controls and item_map.
  for (const char* p = game; *p != '\0'; ++p)
    if (*p == '_') ++choices;
  if (choices > kM68DialogsItems) return 0;
  static char text[kM68TextBuffer];
  text[0] = '\0';
  int32_t length = 0;
  if (t.kind == kM68DialogsResearch) {
    if (cd_research_text(module, choices, text, &length) == 0) return 0;
  } else if (m68_dialogs_parse_text(module, game, choices, text, &length) == 0) {
    return 0;
  }
  const CdKind* k = cd_kind(t.kind);
  M68MenuList& list = s.choices;
  if (k == nullptr || m68_title_init(s.edition, &list, m68_source_font(s.source, 1), text, length, k->x, k->y) == 0)
    return 0;
  // The laid-out list must have as many items as the game has choices, or a click would reach the
  // wrong control. The extra 3 pixels on the right and below must also fit the screen: at x 100 a
  // width of 217 passes and 218 does not.
  if (list.item_count != choices || list.x + 3 + list.width > 320 || list.y + 3 + list.height > 200) return 0;
  // Maps a shown item to the game's choice number. The purchase box has its two answers in the
  // opposite order, so shown item 0 is the game's choice 1 (control 501) and item 1 is choice 0.
  for (int32_t i = 0; i < kM68DialogsItems; ++i) t.item_map[i] = t.kind == kM68DialogsPurchase ? 1 - i : i;
  // m68_dialogs_update lays the texture and the frame itself before it draws the list, so the list
  // must not paint its own over them.
  list.no_fill = 1;
  list.no_frame = 1;
  if (t.kind == kM68DialogsResearch) list.height = static_cast<int16_t>(list.height + 2);
  return 1;
}

// Takes a picture name from the edition's strings and replaces two characters, position 4 by
// government and position 5 by the advance bit. Null keeps the research box from being drawn at
// all.
const M68Picture* m68_dialogs_portrait(const M68DialogsModule* module) {
  if (module == nullptr) return nullptr;
  int32_t ok = 1;
  const int32_t nation = m68_read16_ok(gg::g_humanPlayer.base(), &ok);
  uint32_t length = 0;
  const char* name = m68_source_program_string(module->state.source, 60, 546, &length);
  // The name needs at least 6 characters for position 5 to exist, and at most 23 so that it fits
  // copy together with its NUL.
  if (ok == 0 || nation < 1 || nation > 7 || name == nullptr || length < 6 || length > 23) return nullptr;
  const int32_t government =
      m68_read16_ok(m68_far_add(gg::g_government.base(), static_cast<uint16_t>(2 * nation)), &ok);
  if (ok == 0 || government < 0 || government > 5) return nullptr;
  char copy[24];
  std::memcpy(copy, name, length + 1);
  // Governments 0 and 1 give '0', 2 gives '1', 4 and 5 give '2'; 3 stands apart with '3' and the
  // fixed letter 'a'.
  copy[4] = government == 3 ? '3' : static_cast<char>('0' + government / 2);
  if (government == 3) {
    copy[5] = 'a';
  } else {
    const uint16_t advances = cd_advance_word(nation, &ok);
    if (ok == 0) return nullptr;
    copy[5] = (advances & 0x10) != 0 ? 'm' : 'a';
  }
  const M68Picture* p = m68_source_picture(module->state.source, copy);
  // m68_dialogs_update cuts a 40 x 60 piece starting at (120, 0), so a smaller picture could not
  // supply it.
  return p != nullptr && p->width >= 160 && p->height >= 60 ? p : nullptr;
}

// Redraws the whole box on each call from the saved backdrop, the laid-out list and the highlight.
// It returns 0 until a MenuZ key poll has found the controls and set ready, and again whenever
// another dialog or window is on top.
int32_t m68_dialogs_update(void* context, uint64_t) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr || module->state.edition == nullptr) return 0;
  M68DialogsState& s = module->state;
  const M68DialogsTracker& t = module->track;
  const M68Picture* sp299 = m68_source_picture(s.source, "sp299.pix");
  if (t.list_built == 0 || t.ready == 0 || !cd_depths_match(t) || m68_window_is_active(t.dialog_window) == 0)
    return 0;
  const M68Picture* portrait = nullptr;
  if (t.kind == kM68DialogsResearch && (portrait = m68_dialogs_portrait(module)) == nullptr) return 0;
  m68_canvas_restore(&s.canvas, &s.backdrop);
  const M68MenuList& l = s.choices;
  int32_t x = l.x, y = l.y, w = l.width, h = l.height;
  const M68Font* font = l.font;
  uint32_t title_length = 0;
  const char* title = m68_source_program_string(s.source, 39, 94, &title_length);
  const int32_t title_width = m68_text_width(s.edition, font, title, static_cast<int32_t>(title_length));
  // The research box grows 42 to the left for the portrait and 8 upward for the title, and never
  // gets lower than 61. A list at (80, 64) of 100 x 40 with a title 120 wide becomes a box at (38,
  // 56) of 170 x 61.
  if (t.kind == kM68DialogsResearch) {
    x = l.x - 42;
    y = l.y - 8;
    w = (l.width > title_width + 8 ? l.width : title_width + 8) + 42;
    h = l.height >= 53 ? l.height + 8 : 61;
  }
  if (m68_map_capture_around(&s.canvas, &s.backdrop, t.dialog_window, x, y, w + 3, h + 3, 0) == 0) return 0;
  m68_dialogs_tile(&s.canvas, sp299, x, y, w, h);
  m68_framed_box(&s.canvas, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                 static_cast<int16_t>(h), 0);
  if (t.kind == kM68DialogsResearch) {
    // Above a list height of 53 the box grows downward, and the portrait moves by the same amount
    // to stay at its bottom edge: a height of 60 lifts by 7.
    const int32_t lift = l.height - 53 > 0 ? l.height - 53 : 0;
    m68_canvas_blit_picture(&s.canvas, portrait, 120, 0, 40, 60, static_cast<int16_t>(l.x - 40),
                            static_cast<int16_t>(l.y + lift - 6), 0);
    m68_canvas_draw_text(&s.canvas, font, static_cast<int16_t>(l.x + 5), static_cast<int16_t>(l.y - 4), title,
                         static_cast<int32_t>(title_length), 15, 0, 0);
    m68_fill(&s.canvas, l.x + 5, l.y + 3, title_width + 1, 1, 11);
    uint32_t hint_length = 0;
    const char* hint = m68_source_program_string(s.source, 39, 150, &hint_length);
    m68_canvas_draw_text(&s.canvas, m68_source_font(s.source, 2), static_cast<int16_t>(x + w - 74),
                         static_cast<int16_t>(l.y + l.height - 4), hint, static_cast<int32_t>(hint_length), 10, 0, 0);
  }
  m68_title_draw(&s.canvas, &l, t.highlight);
  return 1;
}

// Stops drawing as soon as the game's window is gone, even before ShowTextDialog returns. The kind
// and the depths stay, because the exits still to come are matched against them. Handle 0 is
// refused since dialog_window is 0 when no window is known.
void m68_dialogs_on_message(void* context, const WindowEvent* event) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68DialogsTracker& t = module->track;
  if (event->kind != kWinEvDestroyed || event->handle == 0 || event->handle != t.dialog_window) return;
  t.ready = t.list_built = 0;
  cd_forget_answer(t);
  t.dialog_window = 0;
}

// Follows the dialog through nested calls. ShowTextDialog's entry sets the kind and saves the
// backdrop, MenuZ's entry builds the list, and its key polls set ready; the exits undo this in
// reverse order. Each exit is compared with the recorded depth before the counter is lowered, so
// only the matching one ends the dialog.
void m68_dialogs_on_call(void* context, const CallEvent* event, M68Canvas* backdrop) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr || event == nullptr || module->state.edition == nullptr) return;
  M68DialogsTracker& t = module->track;
  const bool entry = event->phase == 1;
  switch (event->hook) {
    case kHookCompleteResearch:
      // The list lies in CompleteResearch's stack frame, 88 bytes below its arguments; the cast
      // relies on the 16-bit offset wrapping. The address is worthless once the call returns, so
      // the exit clears it.
      t.research_list = entry ? m68_far_add(event->args, static_cast<uint16_t>(-88)) : 0;
      return;
    case kHookShowTextDialog:
      if (entry) {
        // Counted before the call site is tested, so that the exits of dialogs that are not
        // followed balance too.
        ++t.text_depth;
        const CdKind* k = cd_kind_of_site(event->return_address);
        if (t.kind == kM68DialogsNone && backdrop != nullptr && backdrop->pixels != nullptr && k != nullptr) {
          t.kind = k->kind;
          t.dialog_depth = t.text_depth;
          t.ready = t.list_built = t.highlight = 0;
          cd_forget_answer(t);
          m68_canvas_set_palette(&module->state.backdrop, backdrop->palette);
          // Copied at entry, because this is the picture as it was before the dialog covered it.
          // The box is drawn over this copy for as long as the dialog lasts.
          m68_canvas_copy(&module->state.backdrop, backdrop, 0, 0, 320, 200, 0, 0);
        }
        return;
      }
      if (t.kind != kM68DialogsNone && t.text_depth == t.dialog_depth) {
        t.kind = kM68DialogsNone;
        t.ready = t.list_built = 0;
        cd_forget_answer(t);
        t.dialog_window = 0;
        t.menu_begin_depth = 0;
      }
      // After a reset in the middle of a dialog an exit can arrive without a counted entry; the
      // counter must not go below 0.
      if (t.text_depth > 0) --t.text_depth;
      return;
    case kHookMenuZ:
      if (entry) {
        ++t.menu_depth;
        if (t.kind != kM68DialogsNone && t.text_depth == t.dialog_depth && t.ready == 0 &&
            event->return_address == kM68RetShowTextDialog0130) {
          t.menu_begin_depth = t.menu_depth;
          int32_t ok = 1;
          // Argument numbers count 16-bit words. Words 0 and 1 are a far pointer to the window
          // handle, which is why the handle is read through it, and the text's far pointer follows
          // at word 2.
          t.dialog_window = static_cast<uint16_t>(m68_read16_ok(m68_game_reads.call_arg32(*event, 0), &ok));
          t.list_built = ok != 0 && t.dialog_window != 0
                             ? m68_dialogs_build_list(module, m68_game_reads.call_arg32(*event, 2))
                             : 0;
        }
        return;
      }
      if (t.menu_depth == t.menu_begin_depth) {
        t.menu_begin_depth = t.ready = 0;
        cd_forget_answer(t);
      }
      if (t.menu_depth > 0) --t.menu_depth;
      return;
    case kHookIsKeyPending: {
      // Only polls made by MenuZ itself for the followed menu count. Each one shows that the
      // game's loop went round once more, which m68_dialogs_poll_input needs between its two
      // clicks.
      if (!entry || event->return_address != kM68RetMenuZ0AA5 || t.list_built == 0 ||
          t.menu_depth != t.menu_begin_depth)
        return;
      int32_t ok = 1;
      t.game_selection = m68_read16_ok(gg::g_menuSelection.base(), &ok);
      ++t.menu_polls;
      bool complete = true;
      uint32_t disabled = 0;
      for (int32_t i = 0; i < cd_items(module) && i < kM68DialogsItems; ++i) {
        const uint16_t control =
            m68_find_control(t.dialog_window, static_cast<uint16_t>(kCdChoiceBase + t.item_map[i]));
        W16WindowInfo info{};
        // One missing control makes the whole poll incomplete: ready drops and a pending answer is
        // forgotten, so no click goes to an outdated handle.
        if (control == 0 || m68_game_reads.window_info(control, &info) == 0) {
          complete = false;
          break;
        }
        t.choice_controls[i] = control;
        if (info.enabled == 0) disabled |= 1u << i;
      }
      if (disabled != module->state.choices.disabled_items) module->state.choices.disabled_items = disabled;
      if (ok == 0 || !complete) {
        t.ready = 0;
        cd_forget_answer(t);
      } else {
        t.ready = 1;
      }
      return;
    }
    default:
      return;
  }
}

// Claims the events that end something the scene began: the repeat or release of a key it saw go
// down, and moves and releases while a button is held. This holds even after the dialog has
// closed, so that keys_down and buttons get cleared.
int32_t m68_dialogs_wants_input(const void* context, const InputEvent* event) {
  const M68DialogsModule* module = static_cast<const M68DialogsModule*>(context);
  if (module == nullptr || event == nullptr) return 0;
  const M68DialogsTracker& t = module->track;
  if (event->kind == kInputKeyDown || event->kind == kInputKeyUp) return t.keys_down[event->vk & 0xFF] != 0 ? 1 : 0;
  if (t.buttons == 0) return 0;
  return event->kind == kInputMouseMove || event->kind == kInputLeftUp || event->kind == kInputRightUp ? 1 : 0;
}

// Records an answer for m68_dialogs_poll_input to carry out, replacing any earlier one. Both times
// count from now: at 1000000 a delayed answer is due from 1400000 and lapses at 6000000.
void m68_dialogs_schedule(M68DialogsModule* module, int32_t item, int32_t control, int32_t delayed) {
  M68DialogsTracker& t = module->track;
  const uint64_t now = m68_screen_host.clock_now(module->state.edition);
  t.scheduled_item = item;
  t.scheduled_control = control;
  t.choice_clicked = 0;
  t.due_from = now + (delayed != 0 ? kM68AnswerDelayUs : 0);
  t.due_until = now + kM68AnswerDeadlineUs;
}

int32_t m68_dialogs_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  (void)out;
  (void)capacity;
  if (module == nullptr || event == nullptr || module->state.edition == nullptr) return 0;
  M68DialogsTracker& t = module->track;
  const M68MenuList& list = module->state.choices;
  const uint8_t k = static_cast<uint8_t>(event->vk & 0xFF);
  const int32_t under = m68_title_item_at(module->state.edition, &list, event->x, event->y);
  const bool usable = under >= 0 && !cd_disabled(module, under);
  const bool own = event->target == module->state.edition->traits->screen_kind;
  // Input acts on the dialog only while it is ready, visible and active, and no answer is pending.
  // The pending test keeps a second click or key from replacing an answer whose first click may
  // already be out.
  const bool acting = t.ready != 0 && own && t.scheduled_item < 0 && cd_shown(module) && cd_own_kind(module) &&
                      m68_window_is_active(t.dialog_window) != 0;
  switch (event->kind) {
    // Releases are handled before the acting test; otherwise a key or button let go after the
    // dialog closed would stay recorded as held.
    case kInputKeyUp:
      t.keys_down[k] = 0;
      return 0;
    case kInputRightUp:
      t.buttons &= ~2;
      return 0;
    case kInputLeftUp:
      t.buttons &= ~1;
      // The choice is the item under the pointer at release. The press only has to have begun on
      // some item, so dragging from one choice to another picks the second.
      if (acting && event->character != 1 && cd_depths_match(t) && t.pressed_item >= 0 && usable) {
        t.highlight = under;
        m68_dialogs_schedule(module, under, kCdOk, 1);
      }
      t.pressed_item = -1;
      return 0;
    default:
      break;
  }
  if (!acting) return 0;
  const int32_t items = cd_items(module);
  // The shown item that means No. It is 1 for a purchase, whose order is reversed by item_map, and
  // 0 otherwise; in the research dialog that is simply the first advance.
  const int32_t no_answer_item = t.kind == kM68DialogsPurchase ? 1 : 0;
  switch (event->kind) {
    case kInputLeftDown:
    case kInputRightDown:
      t.buttons |= event->kind == kInputLeftDown ? 1 : 2;
      // A dialog without choices is closed by either button; item 0 is then a mere placeholder,
      // and the poll clicks the OK control alone.
      if (items == 0) {
        m68_dialogs_schedule(module, 0, kCdOk, 0);
      } else if (event->kind == kInputRightDown) {
        if (t.kind == kM68DialogsResearch) {
          m68_dialogs_schedule(module, t.highlight, kCdHelp, 1);
        } else {
          m68_dialogs_schedule(module, no_answer_item, kCdOk, 0);
        }
      } else {
        t.pressed_item = under;
        if (usable) t.highlight = under;
      }
      return 0;
    case kInputMouseMove:
      if ((t.buttons & 1) != 0 && usable) t.highlight = under;
      return 0;
    case kInputKeyDown:
      break;
    default:
      return 0;
  }
  // A held key repeats its key-down. Only the first acts, until the release clears the entry.
  if (t.keys_down[k] != 0) return 0;
  t.keys_down[k] = 1;
  // The virtual keys for Shift, Ctrl, Alt, Caps Lock and Num Lock: they are recorded as held but
  // must not close a dialog without choices.
  if (k == 16 || k == 17 || k == 18 || k == 20 || k == 144) return 0;
  if (items == 0) {
    m68_dialogs_schedule(module, 0, kCdOk, 0);
  } else if (k == kCdVkEscape) {
    t.highlight = no_answer_item;
    m68_dialogs_schedule(module, no_answer_item, kCdOk, 0);
  } else if (k == kCdVkF1 && t.kind == kM68DialogsResearch) {
    m68_dialogs_schedule(module, t.highlight, kCdHelp, 1);
  } else if (k == kCdVkUp && t.highlight > 0) {
    --t.highlight;
  } else if (k == kCdVkDown && t.highlight < items - 1) {
    ++t.highlight;
  } else if (k == kCdVkEnter || k == kCdVkSpace) {
    if (!cd_disabled(module, t.highlight)) m68_dialogs_schedule(module, t.highlight, kCdOk, 1);
  } else {
    // Jumps to the next item below the highlight whose first letter matches, without wrapping to
    // the top. Letter keys have the capital's character code as key code, so the letter is raised
    // first. Pressing B repeatedly walks down through the choices that start with B.
    for (uint16_t i = 0; i < list.line_count && i < kM68MenuLines; ++i) {
      const M68MenuLine& line = list.lines[i];
      if (line.item <= t.highlight || line.length < 2) continue;
      char c = list.text[line.start + 1];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (static_cast<uint8_t>(c) == k) {
        t.highlight = line.item;
        break;
      }
    }
  }
  return 0;
}

// Carries out the pending answer over several polls: first the choice's control, then the OK or
// help button once the game has taken the choice over. A dialog without choices needs just the
// button.
int32_t m68_dialogs_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68DialogsModule* module = static_cast<M68DialogsModule*>(context);
  if (module == nullptr || out == nullptr || module->state.edition == nullptr) return 0;
  M68DialogsTracker& t = module->track;
  if (t.scheduled_item < 0) return 0;
  const uint64_t now = m68_screen_host.clock_now(module->state.edition);
  // The answer is dropped if the dialog is no longer on top, shown and active, or if the deadline
  // has come, so it cannot reach a later dialog.
  if (t.ready == 0 || !cd_depths_match(t) || !cd_shown(module) || !cd_own_kind(module) ||
      m68_window_is_active(t.dialog_window) == 0 || now >= t.due_until) {
    t.scheduled_item = -1;
    return 0;
  }
  if (now < t.due_from) return 0;
  const uint16_t button = m68_find_control(t.dialog_window, static_cast<uint16_t>(t.scheduled_control));
  if (cd_items(module) == 0) {
    t.scheduled_item = -1;
    return m68_click_control(m68_find_control(t.dialog_window, kCdOk), out, capacity);
  }
  const int32_t item = t.scheduled_item;
  if (item >= cd_items(module) || item >= kM68DialogsItems) {
    t.scheduled_item = -1;
    return 0;
  }
  if (t.choice_clicked == 0) {
    // A click that could not be written leaves choice_clicked at 0, and the next poll tries again
    // until the deadline.
    if (m68_click_control(t.choice_controls[item], out, capacity) == 0) return 0;
    t.polls_at_click = t.menu_polls;
    t.choice_clicked = 1;
    return 3;
  }
  // The button waits until MenuZ has polled again and its selection is the wanted choice; pressed
  // earlier, it would confirm the old selection. For a purchase, shown item 0 waits for selection
  // 1.
  if (t.menu_polls == t.polls_at_click || t.game_selection != t.item_map[item]) return 0;
  t.scheduled_item = -1;
  return m68_click_control(button, out, capacity);
}

// ---- the common dialogs' screen, scene 8
M68Canvas* m68_dialogs_canvas(void* context) {
  M68DialogsModule* m = static_cast<M68DialogsModule*>(context);
  return m != nullptr ? &m->state.canvas : nullptr;
}

// Brought up by the game's ShowTextDialog, CompleteResearch.
constexpr M68Screen kM68CommonDialogsScreen = {
    .name = "common dialogs",
    .state_size = sizeof(M68DialogsModule),
    .init = m68_dialogs_init,
    .release = m68_dialogs_release,
    .reset = m68_dialogs_reset,
    .update = m68_dialogs_update,
    .canvas = m68_dialogs_canvas,
    .on_message = m68_dialogs_on_message,
    .on_call = m68_dialogs_on_call,
    .wants_input = m68_dialogs_wants_input,
    .input = m68_dialogs_input,
    .idle_input = m68_dialogs_poll_input,
};
