// The setup pages and the briefing. The pages only mirror the game: what is highlighted, the
// name typed so far and its selection come from the game's menus and edit control, so the
// picture is rebuilt from the state at every redraw and keeps nothing of its own.
#include "modern/screens/modern_startup_pages.h"

#include <algorithm>
#include <cstring>

#include "game/game_globals.h"
#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup_art.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Start value and multiplier of the 32-bit FNV-1a hash, used to notice changes in the edit
// control.
constexpr uint32_t kMspFnvOffset = 0x811C9DC5u;
constexpr uint32_t kMspFnvPrime = 16777619u;
// These four repeat values of the kit's kMstartGrey, kMstartSelected, kMstartOver and
// kMstartPressed; a change there does not reach them.
constexpr uint32_t kMspNameBorderIdle = 0x686C68;
constexpr uint32_t kMspBandActive = 0x2D7775;
constexpr uint32_t kMspBandIdle = 0x2D3738;
constexpr uint32_t kMspCaret = 0x7FCEC2;

// Indexed by page_kind: 0 to 2 are the list pages, 3 and 4 the name pages.
constexpr const char* kMspHeadings[5] = {"Difficulty Level...", "Level of Competition...", "Pick your tribe...",
                                         "Name of your Tribe...", "Your Name..."};
constexpr const char* kMspDifficulties[5] = {"Chieftain (easiest)", "Warlord", "Prince", "King",
                                             "Emperor (toughest)"};
// Choice c stands for 7 - c, the number msp_tribe_of_item and mstart_page_item_count work with.
constexpr const char* kMspCompetitions[5] = {"7 Qorvanias", "6 Qorvanias", "5 Qorvanias", "4 Qorvanias",
                                             "3 Qorvanias"};
// By tribe id 0..15; id 8 has no tribe of its own.
constexpr const char* kMspTribes[16] = {"",         "Roman",  "Babylonian", "German",  "Egyptian", "American",
                                        "Greek",    "Indian", "",           "Russian", "Zulu",     "French",
                                        "Aztec",    "Chinese", "English",   "Mongol"};

constexpr Rect kMspHeads[5] = {
    {98, 20, 302, 207}, {331, 148, 535, 336}, {98, 267, 302, 456}, {331, 388, 535, 581}, {98, 525, 302, 726}};

// Choices outside 0..4 count as the first: more tribes than the game has would run past the panel.
int32_t msp_competition(int32_t choice) { return choice >= 0 && choice <= 4 ? choice : 0; }

// The tribe id of item i (1 and up) of the tribe page.
int32_t msp_tribe_of_item(int32_t competition, int32_t item) {
  // The list holds ids 1..n and then 9..8 + n, which skips id 8. For choice 2, n = 5: item 5 is id
  // 5, item 6 is 6 + 8 - 5 = 9, and the last item, 10, is id 13.
  const int32_t n = 7 - msp_competition(competition);
  if (item <= 0) return 0;
  return item <= n ? item : item + 8 - n;
}

// Xor first, then multiply; the unsigned product wraps by design.
uint32_t msp_fold(uint32_t hash, uint32_t value) { return (hash ^ value) * kMspFnvPrime; }

StartupPicture msp_whole(uint32_t* pixels) { return StartupPicture{kMstartWidth, kMstartHeight, pixels}; }

// A whole-canvas picture copied as it is, black where it is missing or smaller.
void msp_copy_picture(uint32_t* canvas, const StartupPicture& picture) {
  std::fill_n(canvas, static_cast<size_t>(kMstartWidth) * kMstartHeight, 0u);
  mstart_brightness(canvas, picture, 40);
}

// Draws the box, then the selection band, then the text over it, and the caret last. All positions
// are measured from x0 with the same atlas the text is drawn in.
void msp_name_box(uint32_t* canvas, const ModernStartupState& s) {
  const bool active = s.page_edit_flags != 0;
  mstart_box(canvas, Rect{714, 325, 1094, 387}, kMstartNameBox, active ? kMstartGold : kMspNameBorderIdle);
  const TextAtlas* atlas = mtext_startup_atlas(2);
  const uint64_t length = std::min<uint64_t>(s.page_name_length, kPageNameCodes);
  const int32_t w = mtext_width(atlas, s.page_name, length);
  // Short names start at 726. Longer ones are aligned to the right edge so that their end stays
  // visible: a width of 400 puts x0 at 682, and the first 44 pixels are clipped.
  const int32_t x0 = w < 352 ? 726 : 1082 - w;
  // The selection may run backwards, with its end before its start, so the two are put in order
  // and limited to the name's length.
  const uint64_t lo = std::min({s.page_selection_start, s.page_selection_end, length});
  const uint64_t hi = std::min(std::max(s.page_selection_start, s.page_selection_end), length);
  if (lo < hi && length > 0) {
    int32_t from = 726, to = 1082;
    // A partial selection is measured glyph by glyph and held inside the box, since x0 can lie
    // left of it. A full selection starts at the box edge and ends 6 pixels past the text, so a
    // width of 100 gives 726..832; a name wider than 355 fills the whole box.
    if (lo > 0 || hi < length) {
      from = std::max(726, x0 + mtext_width(atlas, s.page_name, lo));
      to = std::min(x0 + mtext_width(atlas, s.page_name, hi) + 2, 1082);
    } else if (w <= 355) {
      to = std::min(726 + w + 6, 1082);
    }
    const uint32_t band = active ? kMspBandActive : kMspBandIdle;
    mstart_box(canvas, Rect{from, 335, to, 377}, band, band);
  }
  const Rect box{726, 335, 1082, 377};
  Rect clip = box;
  // The 352 here must match the one that chose x0, or the band and caret would part from the
  // glyphs.
  mtext_draw(canvas, &clip, atlas, box, s.page_name, length, kMstartText,
             w < 352 ? kMtextOneLine | kMtextMiddle : kMtextOneLine | kMtextMiddle | kMtextRight);
  // The caret shows only when nothing is selected, during every other kStartupCaretMs interval of
  // the refresh time. Its x stops at 1080 to stay inside the box.
  if (active && lo == hi && (s.page_refresh_ms / kStartupCaretMs) % 2 == 0) {
    const uint64_t caret = std::min(s.page_caret, length);
    const int32_t x = std::min(x0 + mtext_width(atlas, s.page_name, caret) + 2, 1080);
    mstart_line(canvas, x, 338, x, 374, kMspCaret);
  }
}

void msp_brief_put(uint32_t* out, uint64_t* n, uint64_t capacity, uint32_t code) {
  // Codes beyond the capacity are dropped without a sign to the caller.
  if (*n < capacity) out[(*n)++] = code;
}

}  // namespace

// Brings the page fields in step with the phase record and sets dirty when something it compares
// has changed. An open name edit takes the first branch, a list page the second. The first call
// after page_synced is 0 sets dirty in any case.
void mstart_page_refresh_from(ModernStartupState& s, const W16EditInfo* edit) {
  const GamePhaseRecord& p = s.phase;
  const M68SetupBlock& b = p.setup;
  const bool first = s.page_synced == 0;
  // mstart_page_refresh decides with the same three conditions whether to read the edit control;
  // keep the two in step.
  if (p.text_input_open != 0 && p.selection_seen != 0 && p.edit_handle != 0) {
    const uint32_t kind = b.setup_step == 3 ? 3u : 4u;
    if (kind != s.page_kind || first) s.dirty = 1;
    s.page_kind = kind;
    // Name pages have no items to draw or hit.
    s.page_count = 0;
    // Without edit information the zeroed record stands in: an empty name, no selection and no
    // focus.
    W16EditInfo e{};
    if (edit != nullptr) e = *edit;
    const int32_t bytes = std::clamp<int32_t>(e.length, 0, kPageNameCodes);
    // Text, anchor, caret and focus go into one hash, so a redraw is asked for when any of them
    // alters it and not at every refresh.
    uint32_t hash = kMspFnvOffset;
    for (int32_t i = 0; i < bytes; ++i) hash = msp_fold(hash, static_cast<uint8_t>(e.text[i]));
    // Going through uint16_t keeps a negative anchor from spreading its sign over the upper half
    // of the hash input.
    hash = msp_fold(hash, static_cast<uint32_t>(static_cast<uint16_t>(e.anchor)));
    hash = msp_fold(hash, static_cast<uint32_t>(static_cast<uint16_t>(e.caret)));
    hash = msp_fold(hash, e.focus);
    s.page_name_length = mtext_from_cp1252(reinterpret_cast<const uint8_t*>(e.text), static_cast<uint64_t>(bytes),
                                           s.page_name, kPageNameCodes);
    // Negative positions become 0 and large ones the name's length. Anchor 0 and caret 4 on a
    // four-letter name select all of it.
    s.page_selection_start = std::min<uint64_t>(static_cast<uint64_t>(std::max<int16_t>(e.anchor, 0)),
                                                s.page_name_length);
    s.page_selection_end = std::min<uint64_t>(static_cast<uint64_t>(std::max<int16_t>(e.caret, 0)),
                                              s.page_name_length);
    s.page_caret = s.page_selection_end;
    s.page_edit_flags = e.focus;
    if (hash != s.page_edit_hash || first) {
      s.page_edit_hash = hash;
      s.dirty = 1;
    }
    // The blink clock of msp_name_box, moved on at each refresh even when the text is unchanged.
    s.page_refresh_ms = s.now_ms;
  } else {
    // A step outside 0..2 is shown as the first list page.
    const uint32_t kind = b.setup_step >= 0 && b.setup_step <= 2 ? static_cast<uint32_t>(b.setup_step) : 0u;
    if (kind != s.page_kind || first) {
      s.page_kind = kind;
      s.page_highlight = 0;
      // -1 makes the new page's first selection count as a change, even when its number equals the
      // old page's.
      s.page_last_selection = -1;
      s.dirty = 1;
    }
    int32_t count = mstart_page_item_count(kind, b.step1_answer);
    // The control count can shorten the list but not lengthen it past the texts that exist.
    if (p.control_count > 0 && p.control_count < count) count = p.control_count;
    s.page_count = count;
    // The highlight follows the game's selection when that changes; a repeated value leaves
    // page_highlight alone. A selection beyond the list is remembered but not shown.
    if (p.selection >= 0 && p.selection != s.page_last_selection) {
      s.page_last_selection = p.selection;
      if (p.selection < count) {
        s.page_highlight = p.selection;
        s.dirty = 1;
      }
    }
    // Keeps the highlight inside a list that has become shorter: 12 with 9 items left becomes 8.
    if (s.page_highlight >= count) {
      s.page_highlight = count > 0 ? count - 1 : 0;
      s.dirty = 1;
    }
  }
  s.page_competition = b.step1_answer;
  // A negative answer shows the first difficulty.
  s.page_difficulty = std::max(b.step0_answer, 0);
  s.page_tribe = b.step2_answer;
  s.page_custom = p.step2_zero;
  // Set last, because first was read from it at the top.
  s.page_synced = 1;
}

void mstart_page_refresh() {
  ModernStartupState& s = modern_startup_state();
  const GamePhaseRecord& p = s.phase;
  W16EditInfo edit{};
  const bool name = p.text_input_open != 0 && p.selection_seen != 0 && p.edit_handle != 0;
  // A failed read passes null, which shows as an empty name and not as half-filled data.
  const bool read = name && core_edit_info(static_cast<uint16_t>(p.edit_handle), &edit) != 0;
  mstart_page_refresh_from(s, read ? &edit : nullptr);
}

// Small rows are for the tribe page: its 15 items at most end at y = 599, inside the panel, which
// ends at 715.
Rect mstart_page_item_rect(int32_t i, int32_t small) {
  if (small != 0) return Rect{714, 179 + 28 * i, 1094, 207 + 28 * i};
  return Rect{714, 179 + 40 * i, 1094, 219 + 40 * i};
}

int32_t mstart_page_hit_in(const ModernStartupState& s, int32_t x, int32_t y) {
  // Kinds above 2 are the name pages, which have nothing to pick.
  if (s.page_kind > 2) return -1;
  for (int32_t i = 0; i < s.page_count; ++i) {
    const Rect r = mstart_page_item_rect(i, s.page_kind == 2 ? 1 : 0);
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return i;
  }
  return -1;
}

int32_t mstart_page_hit(int32_t x, int32_t y) { return mstart_page_hit_in(modern_startup_state(), x, y); }

const char* mstart_page_item_text(uint32_t kind, int32_t competition, int32_t i) {
  if (i < 0) return "";
  switch (kind) {
    case 0: return i < 5 ? kMspDifficulties[i] : "";
    case 1: return i < 5 ? kMspCompetitions[i] : "";
    case 2: {
      // Item 0 comes before the tribes, so tribe items count from 1.
      if (i == 0) return "Custom";
      const int32_t id = msp_tribe_of_item(competition, i);
      return id < 16 ? kMspTribes[id] : "";
    }
    default: return "";
  }
}

int32_t mstart_page_item_count(uint32_t kind, int32_t competition) {
  if (kind <= 1) return 5;
  // One "Custom" item plus two groups of 7 - c tribes: 15 items for choice 0, 7 for choice 4.
  if (kind == 2) return 15 - 2 * msp_competition(competition);
  return 0;
}

// On the tribe page the portrait follows the highlight; on the name pages it follows the answer
// already given. 0 stands for a custom tribe and for pages without one.
int32_t mstart_page_tribe(const ModernStartupState& s) {
  if (s.page_kind == 2) return s.page_highlight == 0 ? 0 : msp_tribe_of_item(s.page_competition, s.page_highlight);
  if (s.page_kind == 3 || s.page_kind == 4) return s.page_custom != 0 ? 0 : s.page_tribe;
  return 0;
}

int32_t mstart_page_button_enabled(const ModernStartupState& s, int32_t button) {
  // OK waits for at least one character on the name pages and is enabled on the others.
  if (button == 3) return (s.page_kind == 3 || s.page_kind == 4) && s.page_name_length == 0 ? 0 : 1;
  // The first page has nothing to go back to.
  if (button == 2) return s.page_kind != 0 ? 1 : 0;
  return 0;
}

void mstart_page_screen(uint32_t* canvas, const ModernStartupState& s, const StartupPointer& pointer) {
  const StartupArt& art = startup_art;
  msp_copy_picture(canvas, art.pictures[kArtMenuBackground]);
  const StartupPicture& sheet = art.pictures[kArtDifficulty];
  const uint32_t kind = s.page_kind;
  if (kind == 0) {
    for (int32_t i = 0; i < 5; ++i) mstart_head(canvas, sheet, i, kMspHeads[i]);
  } else if (kind == 1) {
    // A difficulty outside the five heads draws none.
    if (s.page_difficulty >= 0 && s.page_difficulty <= 4)
      mstart_head(canvas, sheet, s.page_difficulty, Rect{68, 335, 270, 524});
  } else {
    // The frame goes first; the portrait then fills its inside, 7 pixels in from each edge.
    mstart_frame(canvas, StartupPicture{art.tint_width, art.tint_height, art.tint}, Rect{97, 225, 434, 606});
    mstart_portrait(canvas, art.pictures[kArtPortraits], mstart_page_tribe(s), Rect{104, 232, 427, 599}, 0);
  }
  mstart_panel(canvas, msp_whole(art.dimmed), Rect{694, 102, 1114, 715});
  mstart_page_title(canvas, kind < 5 ? kMspHeadings[kind] : "", art.prompt_state);
  if (kind == 3 || kind == 4) {
    msp_name_box(canvas, s);
  } else {
    const int32_t small = kind == 2 ? 1 : 0;
    // Taken once through the hit test, so the item shown under the pointer is the one a click
    // would find.
    const int32_t over = mstart_page_hit_in(s, pointer.x, pointer.y);
    for (int32_t i = 0; i < s.page_count; ++i) {
      const int32_t highlighted = i == s.page_highlight ? 1 : 0;
      mstart_item(canvas, mstart_page_item_rect(i, small), mstart_page_item_text(kind, s.page_competition, i),
                  highlighted, over == i ? 1 : 0, pointer.hover_item == i ? 1 : 0,
                  pointer.focus != 0 && highlighted != 0 ? 1 : 0, small);
    }
  }
  mstart_button(canvas, 2, "Go Back", mstart_page_button_enabled(s, 2), &pointer);
  mstart_button(canvas, 3, "OK", mstart_page_button_enabled(s, 3), &pointer);
}

// The game's briefing through its paragraph rules: single line ends and tabs are spaces, an empty
// line or "^" starts a paragraph, runs of blanks collapse.
uint64_t mstart_briefing_text(const uint8_t* bytes, uint32_t count, uint32_t* out, uint64_t capacity) {
  // Text that runs through every byte without its end is none the game meant to show.
  if (bytes == nullptr || std::memchr(bytes, 0, count) == nullptr) return 0;
  uint64_t n = 0;
  // The rules below look at the last code written, not the last byte read, which is how runs of
  // blanks and breaks collapse.
  const auto ends_in = [&](uint32_t code) { return n > 0 && out[n - 1] == code; };
  for (uint32_t i = 0; i < count && bytes[i] != 0; ++i) {
    const uint8_t c = bytes[i];
    const uint8_t next = i + 1 < count ? bytes[i + 1] : 0;
    // Dropping carriage returns lets CR LF pairs act as single line ends. In "A", CR LF, CR LF,
    // "B" the first line feed sees a CR next and starts a paragraph; the second would give a
    // space, but the output already ends in a break.
    if (c == '\r') continue;
    const bool paragraph = c == '^' || (c == '\n' && (next == '\n' || next == '\r'));
    if (paragraph) {
      // A blank before a paragraph break is taken back, and no break is written at the start or
      // after another break.
      if (ends_in(' ')) --n;
      if (n > 0 && !ends_in('\n')) msp_brief_put(out, &n, capacity, '\n');
    } else if (c == '\t' || c == '\n' || c == ' ') {
      if (n > 0 && !ends_in(' ') && !ends_in('\n')) msp_brief_put(out, &n, capacity, ' ');
    } else if (n < capacity) {
      // One byte at a time, with the room that is left.
      n += mtext_from_cp1252(&c, 1, out + n, capacity - n);
    }
  }
  while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\n')) --n;
  // The result is a count of codes; no terminator is written.
  return n;
}

int32_t mstart_briefing_tribe(int32_t human_nation, int32_t alternates, int32_t custom, int32_t tribe) {
  if (custom != 0) return 0;
  // Bit n of alternates moves nation n to its second tribe, 8 ids on: nation 3 is tribe 3
  // (German), or 11 (French) when bit 3 is set.
  if (human_nation >= 1 && human_nation <= 7)
    return human_nation + ((alternates >> human_nation) & 1 ? 8 : 0);
  // Without a usable nation the setup answer decides, and id 8, which has no tribe, becomes 0.
  return tribe >= 0 && tribe <= 15 && tribe != 8 ? tribe : 0;
}

int32_t mstart_briefing_read(int16_t window) {
  ModernStartupState& s = modern_startup_state();
  uint8_t bytes[kBriefBytes] = {};
  // When the bytes obtained hold no terminating zero, mstart_briefing_text yields length 0 and the
  // briefing has no text.
  const uint32_t got = core_read_block(gg::g_messageText.base(), bytes, kBriefBytes);
  s.brief_length = mstart_briefing_text(bytes, got, s.brief_text, kBriefCodes);
  s.brief_window = window;
  int32_t human_ok = 0, mask_ok = 0;
  const uint16_t human = core_read16(gg::g_humanPlayer.base(), &human_ok);
  const uint16_t mask = core_read16(gg::g_altQorSetMask.base(), &mask_ok);
  const bool both = human_ok != 0 && mask_ok != 0;
  // Nation and mask count only when both could be read. Otherwise -1 sends mstart_briefing_tribe
  // to the setup answer, so a nation is not paired with a mask that is unknown.
  s.brief_tribe = mstart_briefing_tribe(both ? static_cast<int16_t>(human) : -1, mask_ok != 0 ? mask : 0,
                                        s.phase.step2_zero, s.phase.setup.step2_answer);
  s.dirty = 1;
  return s.brief_tribe;
}

void mstart_briefing_screen(uint32_t* canvas, int32_t tribe, const uint32_t* text, uint64_t length) {
  const StartupArt& art = startup_art;
  msp_copy_picture(canvas, art.pictures[kArtBriefingFrame]);
  mstart_portrait(canvas, art.pictures[kArtPortraits], tribe, Rect{554, 89, 727, 281}, 1);
  // The portrait's border: the first head's frame on the "difficulty" sheet, its 12-pixel edges
  // kept and its middle stretched.
  const StartupPicture& sheet = art.pictures[kArtDifficulty];
  if (sheet.pixels != nullptr && sheet.width > 0 && sheet.height > 0) {
    for (int32_t y = 77; y < 293; ++y) {
      const int32_t b = y - 77;
      // The outer 12 rows map one to one, 24..35 at the top and 244..255 at the bottom; the 192
      // between them sample the 208 source rows from 36 on. The half-pixel terms align pixel
      // centres. Columns work alike, with 173 over 231.
      const double sy = b < 12 ? b + 24.0 : b >= 204 ? 256.0 - (216 - b) : 208.0 * (b - 12 + 0.5) / 192 + 36 - 0.5;
      for (int32_t x = 542; x < 739; ++x) {
        // Skips exactly the portrait's rectangle, which is already drawn, and leaves a ring 12
        // pixels wide.
        if (x >= 554 && x <= 726 && y >= 89 && y <= 280) continue;
        const int32_t a = x - 542;
        const double sx =
            a < 12 ? a + 120.0 : a >= 185 ? 375.0 - (197 - a) : 231.0 * (a - 12 + 0.5) / 173 + 132 - 0.5;
        canvas[y * kMstartWidth + x] = art_sample(sheet, sx, sy) & 0xFFFFFFu;
      }
    }
  }
  if (text != nullptr && length > 0) mtext_draw_fit(canvas, Rect{375, 315, 905, 704}, text, length, kMstartText, 1);
}
