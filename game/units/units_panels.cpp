// Code segment 1088, the status window's nation panels. Everything is drawn into the status
// window's back port and the window's client area copied from it at the end.
#include "game/units/units_panels.h"

#include <array>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_menuz.h"
#include "game/map/map_status_window.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint16_t kPanelFont = 1, kPanelsTransparent = 1, kWhiteStockBrush = 0;
constexpr uint16_t kPalaceColour = 6, kInfoColour = 13, kTextEga = 0;
// The shape table is laid out as variant, then size, then piece. kShownSizes is the highest size
// index, used as a clamp limit, not a count.
constexpr int16_t kSections = 9, kPalacePieces = 5, kPalaceSizes = 4, kShownSizes = 3;
constexpr uint16_t kNewsPicture = 4;
constexpr int16_t kNewsX = 100, kNewsY = 80;
constexpr uint32_t kGreen = 0x008000;

FarPtr panels_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
// The index counts words, so for a rectangle 0 is left, 1 top and 2 right.
int16_t panels_word_at(FarPtr p, uint32_t i) { return s16(vm_read16(vm_far_add(p, 2 * i))); }
FarPtr message() { return gg_addr(gg::g_messageText); }
FarPtr back_port() { return gg_addr(gg::g_statusBackPort); }
uint16_t back_dc() { return u16(vm_read16(vm_far_add(back_port(), gr_port::kDc))); }
int16_t clamp(uint32_t from, int16_t v, int16_t low, int16_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}
// g_messageText is the shared line under construction: text is added at its terminator, so a new
// line has to start with empty_message or a strcpy.
void panels_append(uint32_t from, FarPtr text) { rt_call_caller_pops(rt16::strcat, from, message(), text); }
// The digits pass through one shared buffer and are appended at once, which frees it for the next
// number.
void append_number(uint32_t from, int16_t n) {
  const FarPtr number = gg_addr(gg::g_numberTextBuffer);
  rt_call_caller_pops(rt16::itoa, from, u16(n), number, uint16_t{10});
  panels_append(from, number);
}
void empty_message() { vm_write8(message(), 0); }
// A game without a human player (-1) has no nation whose figures the panels could show.
bool is_nation(uint16_t n) { return n < kGgNations; }
// TextOut needs an explicit length; the count stops at the terminator or at the end of the buffer,
// whichever comes first.
void draw_line(int16_t x, int16_t y) {
  uint16_t length = 0;
  while (length < gg::g_messageText.count && vm_read8(vm_far_add(message(), length)) != 0) ++length;
  TextOut(back_dc(), x, y, message(), s16(length));
}

}  // namespace

// Draws from top to bottom into the back port: the palace panel with its peace bar, then the info
// panel's three text lines and two icons. The population news follows, and only after it is the
// finished picture copied to the window. The port, font and text alignment found on entry are kept
// and put back at the end.
uint32_t DrawStatusQorPanels(uint32_t ret) {
  return fr_framed(VM_FN(DrawStatusQorPanels), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawStatusQorPanels);
    // Frame locals, packed downwards: a 4-byte port pointer and three rectangles of 8 bytes each.
    const FarPtr kept = panels_local(bp, 4), palace = panels_local(bp, 12), info = panels_local(bp, 20), bar = panels_local(bp, 28);
    rt_call_caller_pops(GetPort, from, kept);
    rt_call_caller_pops(SetGrPort, from, back_port());
    rt_call_caller_pops(SetQorFont, from, kPanelFont);
    const uint16_t dc = back_dc();
    const uint16_t kept_font = SelectObject(dc, gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)));
    SetBkMode(dc, kPanelsTransparent);
    // Alignment 0 makes the coordinates of each text line its top left corner.
    const uint16_t kept_align = SetTextAlign(dc, 0);
    const int16_t h = s16(rt_call_caller_pops(GetPortTextHeight, from));
    const uint16_t human = gg_word(gg::g_humanPlayer);

    rt_call_caller_pops(GetStatusPalaceRect, from, palace);
    rt_call_caller_pops(DrawSunkenPanel, from, palace, uint16_t{gg_read8(gg::g_uiColors, kPalaceColour)});
    const int16_t left = panels_word_at(palace, 0), top = panels_word_at(palace, 1), right = panels_word_at(palace, 2);
    const int16_t peace = s16(gg_word(gg::g_peaceTurns));
    if (peace > 1) {
      // Three pixels per peace turn, limited to the panel less 3 pixels on each side: 10 turns
      // give 30 pixels, and in a panel 100 wide the limit of 94 is reached at 32 turns.
      const int16_t w = clamp(from, s16(3 * peace), 0, s16(right - left - 6));
      for (uint32_t i = 0; const int16_t v : {s16(left + 3), s16(top + 1), s16(left + 3 + w), s16(top + 4)})
        vm_write16(vm_far_add(bar, 2 * i++), u16(v));
      // FillRect leaves out the right and bottom edges, so the bar is 3 pixels high. A stock brush
      // needs no deletion.
      FillRect(dc, bar, GetStockObject(kWhiteStockBrush));
    }
    rt_call_caller_pops(DrawMiniPalace, from, human, gg_word(gg::g_palaceImprovementCount), u16(left + 5), u16(top));

    rt_call_caller_pops(GetStatusInfoRect, from, info);
    rt_call_caller_pops(DrawSunkenPanel, from, info, uint16_t{gg_read8(gg::g_uiColors, kInfoColour)});
    rt_call_caller_pops(SetForeColor, from, uint16_t{gg_read8(gg::g_egaToSystemColor, kTextEga)});
    const int16_t il = panels_word_at(info, 0), it = panels_word_at(info, 1), ir = panels_word_at(info, 2);

    empty_message();
    const int16_t population = s16(rt_call_caller_pops(ComputeQorPopulation, from, human));
    panels_append(from, gg_addr(gg::g_strPopulationSuffix));
    // A population of 0 draws no line, but the number is still used for the news further down.
    if (population != 0) draw_line(s16(il + 4), s16(it + 2));

    empty_message();
    rt_call_caller_pops(AppendGameYearText, from);
    draw_line(s16(il + 4), s16(it + h + 2));

    const uint16_t key = gg_read8(gg::g_shapeTransparentColor);
    if (is_nation(human)) {
      const int16_t year = s16(gg_word(gg::g_gameYear));
      // The leading 1 keeps the divisor from being 0 for a nation without advances. With 10
      // advances, difficulty 2, no bonus and a year of 0 or later, the cost is 1 + 10 x 10 x 2 =
      // 201.
      const int16_t cost = s16(1 + s16(gg_read16(gg::g_qorTechCount, human)) *
                                       (6 + 2 * s16(gg_word(gg::g_difficultyLevel)) +
                                        s16(gg_word(gg::g_researchCostLeaderBonus))) *
                                       (year < 0 ? 1 : 2));
      // Progress in quarters of the cost, picking icon 0 to 3: progress 120 against a cost of 201
      // gives 480 / 201 = 2.
      const int16_t stage =
          clamp(from, vm_idiv16(s16(4 * s16(gg_read16(gg::g_qorResearchProgress, human))), cost), 0, 3);
      rt_call_caller_pops(DrawTile, from, gg_read16(gg::g_statusIconShapes, u16(stage)), back_port(), u16(ir - 40),
                          u16(it + h + 2), key);
    }
    // Icons 4 to 7 of the same table show the warming, one step per four levels: level 1 gives
    // icon 4, level 9 icon 6. Level 0 shows none.
    const int16_t warming = s16(gg_word(gg::g_globalWarmingLevel));
    if (warming != 0)
      rt_call_caller_pops(DrawTile, from, gg_read16(gg::g_statusIconShapes, u16(4 + clamp(from, s16(warming / 4), 0, 3))),
                          back_port(), u16(ir - 20), u16(it + h + 2), key);

    if (is_nation(human)) {
      empty_message();
      const int16_t tax = s16(gg_read16(gg::g_taxRate, human)), science = s16(gg_read16(gg::g_scienceRate, human));
      append_number(from, s16(gg_read16(gg::g_treasury, human)));
      panels_append(from, gg_addr(gg::g_strTreasurySuffix));
      panels_append(from, gg_addr(gg::g_strTreasuryRates));
      // Luxury is not read from a table but is what tax and science leave of ten: 4 and 5 leave 1.
      append_number(from, s16(10 - tax - science));
      panels_append(from, gg_addr(gg::g_strLuxurySuffix));
      append_number(from, tax);
      panels_append(from, gg_addr(gg::g_strTaxSuffix));
      append_number(from, science);
      draw_line(s16(il + 4), s16(it + 2 * h + 2));

      if (gg_word(gg::g_disablePopulationNews) == 0) {
        // One word holds two scales: tens up to a population of 99 (45 gives 4), and hundreds plus
        // 9 above that (250 gives 11), so the number keeps rising across the change. A falling
        // population does not lower it.
        const int16_t old = s16(gg_word(gg::g_populationMilestone));
        // The message buffer can be reused here because the treasury line has already been drawn.
        rt_call_caller_pops(rt16::strcpy, from, message(), gg_addr(gg::g_strPopulationNewsHead));
        panels_append(from, gg_addr(gg::g_qorAdjectives, human));
        panels_append(from, gg_addr(gg::g_strPopulationNewsMiddle));
        if (population > 99) {
          if (s16((old - 9) * 100) < population) {
            append_number(from, s16(population / 100));
            panels_append(from, gg_addr(gg::g_strPopulationHundreds));
            gg_set_word(gg::g_populationMilestone, u16(population / 100 + 9));
          }
        } else if (s16(old * 10) < population) {
          append_number(from, s16(population / 10));
          gg_set_word(gg::g_populationMilestone, u16(population / 10));
        }
        // The tests above also pass inside a step already reached: with milestone 11, a population
        // of 299 yields 11 again. Only a real rise opens the dialog. A load state below -1
        // suppresses it, yet the milestone is kept, so that step is not announced later.
        if (old < s16(gg_word(gg::g_populationMilestone)) && s16(gg_word(gg::g_postLoadTurnState)) >= -1) {
          panels_append(from, gg_addr(gg::g_strPopulationNewsTail));
          gg_set_word(gg::g_messagePicture, kNewsPicture);
          rt_call_caller_pops(ShowTextDialog, kPopulationNewsReturn, message(), u16(kNewsX), u16(kNewsY));
        }
      }
    }

    // Selected again after the possible dialog, so that the closing steps do not depend on the
    // port it leaves current.
    rt_call_caller_pops(SetGrPort, from, back_port());
    SetTextAlign(dc, kept_align);
    // The same rectangle serves as source and destination, so the picture lands at the coordinates
    // it was drawn at.
    const FarPtr client = vm_far_add(gg_addr(gg::g_statusWindowPort), 10);
    rt_call_caller_pops(CopyPortToWindow, from, back_port(), gg_addr(gg::g_statusWindowPort), client, client);
    SelectObject(dc, kept_font);
    rt_call_caller_pops(ForgetGrPort, from, back_port());
    rt_call_caller_pops(SetCurrentPort, from, vm_read32(kept));
  });
}

// Draws the ground line first, then fills a level and a variant for each of nine sections, and
// finally turns each section into one tile. The human's values come from stored tables; another
// nation's are worked out afresh on each call.
uint32_t DrawMiniPalace(uint32_t ret, uint16_t nation, uint16_t level, uint16_t x_arg, uint16_t y_arg) {
  return fr_framed(VM_FN(DrawMiniPalace), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawMiniPalace);
    const int16_t x = s16(x_arg), y = s16(y_arg);
    const uint16_t dc = u16(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2)));
    const uint16_t pen = CreatePen(0, 1, kGreen);
    const uint16_t kept_pen = SelectObject(dc, pen);
    MoveTo(dc, s16(x - 2), s16(y + 27));
    LineTo(dc, s16(x + 130), s16(y + 27));
    // The old pen goes back into the device context before the deletion, since a pen must not be
    // deleted while it is selected.
    SelectObject(dc, kept_pen);
    DeleteObject(pen);
    if (!is_nation(nation) || gg_read16(gg::g_qorCityCount, nation) == 0) return;

    std::array<int16_t, kSections> l{}, v{};
    // Level -1 marks a section that does not exist and 0 one that exists but is not drawn. The
    // three middle sections start at 0, so growth spreads outwards from them.
    l.fill(-1);
    l[3] = l[4] = l[5] = 0;
    if (nation == gg_word(gg::g_humanPlayer)) {
      for (uint32_t s = 0; s < kSections; ++s) {
        l[s] = s16(gg_read16(gg::g_palaceSectionLevel, s));
        v[s] = s16(gg_read16(gg::g_palaceSectionVariant, s));
      }
    } else {
      const int16_t n = clamp(from, s16(s16(level) + 3), 3, 36);
      // Seeded only by the world's seed and the nation, so the same level gives the same palace at
      // every redraw.
      auto r = static_cast<uint8_t>((gg_word(gg::g_randomSeed) & 0xFFu) * nation);
      for (int16_t step = 0; step < n; ++step) {
        int16_t s = 0, o = 0;
        for (int16_t tries = 0; tries < 999; ++tries) {
          // Runs in 8 bits: from 0 it goes 1, 6, 31, 156, which pick sections 1, 6, 4 and 3.
          r = static_cast<uint8_t>(5 * r + 1);
          s = s16(r % kSections);
          o = s16(l[s] + 1);
          // The height limit grows with the steps: level 2 gives n = 5 and limit 1, level 12 gives
          // n = 15 and limit 3.
          bool fits = o <= n / 5 && o <= 3;
          // A section may not rise above its neighbour on the centre side, and the opposite wing
          // must already reach to within one section of it: section 1 needs section 6, section 7
          // needs section 2.
          if (s < 4) fits = fits && l[s + 1] >= o && l[7 - s] != -1;
          if (s > 4) fits = fits && l[s - 1] >= o && l[9 - s] != -1;
          if (fits) break;
        }
        l[s] = o;
        v[s] = s16(nation % 3);
      }
    }

    const FarPtr port = gg_read32(gg::g_currentGrPort);
    const uint16_t key = gg_read8(gg::g_shapeTransparentColor);
    for (int16_t s = 0; s < kSections; ++s) {
      if (l[s] <= 0) continue;
      int16_t piece = 2;
      // Pieces 0 and 4 close the left and right wing, 1 and 3 continue it, and 2 is the centre.
      // Sections 1 and 7 always get the closing piece, 0 and 8 the continuing one; the others
      // close when their outer neighbour is at -1.
      if (s < 4) piece = (s == 1 || (s > 0 && l[s - 1] == -1)) ? 0 : 1;
      if (s > 4) piece = (s == 7 || (s < kSections - 1 && l[s + 1] == -1)) ? 4 : 3;
      const int16_t size = clamp(from, s16(l[s] - 1), 0, kShownSizes);
      // Twenty shapes per variant: variant 1, level 2 at the centre gives (1 x 4 + 1) x 5 + 2 =
      // 27.
      const auto tile = static_cast<uint32_t>((v[s] * kPalaceSizes + size) * kPalacePieces + piece);
      rt_call_caller_pops(DrawTile, from, gg_read16(gg::g_miniPalaceShapes, tile), port, u16(x + 14 * s),
                          u16(y - 4), key);
    }
  });
}

uint32_t AppendGameYearText(uint32_t ret) {
  return fr_framed(VM_FN(AppendGameYearText), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(AppendGameYearText);
    const int16_t year = s16(gg_word(gg::g_gameYear));
    // Only appends, so the caller must have a terminated text in the message. Year -4000 gives
    // 4000 with the negative era's text; year 0 counts as positive.
    append_number(from, s16(year < 0 ? -year : year));
    panels_append(from, gg_addr(year < 0 ? gg::g_strYearEraNegative : gg::g_strYearEraPositive));
  });
}

uint32_t GetPalaceSizeFromScore(uint32_t ret, uint16_t score) {
  return fr_framed(VM_FN(GetPalaceSizeFromScore), ret, [&](uint16_t) {
    int16_t k = 1, reached = 5;
    // The thresholds are 5, 15, 30, 50 and so on, and a score must exceed one to earn its size: 15
    // gives 1, 16 gives 2, and 5 or less gives 0.
    while (reached < s16(score)) {
      ++k;
      reached = s16(reached + 5 * k);
    }
    return rt_set_ax(u16(k - 1));
  });
}
