// Code segment 1070, the spaceships' rules: the attachment test, the evaluation and the drawing of
// the ship with its panel, the placing of parts by the computer's search and the human's choice,
// the launch and the menu's view. A grid cell holding a value past the ten subkinds (a damaged
// saved game) counts as empty, and a nation past the eight has no grid, so no table is read past
// its end.
#include "game/ai/ai_spaceship.h"

#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_screen.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_menuz.h"
#include "game/map/map_startup.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The grid is column-major: 12 rows for each of 15 columns make 180 bytes a nation. Changing kRows
// moves every cell of a stored grid, not only the lower ones.
constexpr uint32_t kSlots = 68, kColumns = 15, kRows = 12, kCellsPerNation = kColumns * kRows, kSubkinds = 10;
constexpr uint8_t kEmpty = 255, kLayoutEnd = 255;
// Slots before 33 form the front section and the rest the back one. 99 lies past the 68 slots, so
// it can never be mistaken for a real slot index.
constexpr uint32_t kBackSection = 33, kNoSlot = 99;
// g_spaceshipFlags holds two bytes of bits: bit n says nation n has launched, and bit n + 8 says
// it has begun a ship.
constexpr uint16_t kBegun = 8;
constexpr uint16_t kPartNames = 150, kComponentMask = 3, kModuleMask = 7;
constexpr uint16_t kFirstComponent = 3, kFirstModule = 6, kHabitation = 6, kFlame = 5, kHeavyMass = 80;
constexpr uint32_t kFirstPartImprovement = 22, kImprovementAdvance = 4;
constexpr int16_t kCloseYears = 15, kSlowFlight = 150, kSearchPast = 4;
constexpr uint16_t kPartKeyMono = 73, kPartKey = 188, kUnattachedEga = 4, kMonoEga = 15;
constexpr int16_t kTitleCut = 7;
constexpr uint16_t kPanelX = 242;
constexpr int16_t kButtonX = 402, kButtonY = 290, kButtonWidth = 100, kButtonHeight = 20;
constexpr uint32_t kChildStyle = 0x40000000;
constexpr uint16_t kWmSetFont = 0x30, kButtonFont = 17, kSpaceshipShow = 5;
constexpr int16_t kStarsLeft = 2, kStarsTop = 12, kStarsRight = 384, kStarsBottom = 320;
constexpr uint16_t kCursor = 129;

// Locals of EvaluateAndShowSpaceship below BP.
constexpr uint16_t kEvalRect = 8, kEvalResult = 10, kEvalButton = 12;
// The picture's calls, which the 68000 looks redraw the ship by, told apart by where they return to.
constexpr uint32_t kTitleBandFill = 0x10700413, kPartTile = 0x1070055E, kPartFrame = 0x1070068A,
                   kFlameTile = 0x10700716, kPanelFill = 0x1070075C, kPictureCopy = 0x10700DC2,
                   kWindowPump = 0x10700E48, kLaunchQuestion = 0x10700F99;

// One layout entry: the grid cell a part goes to and the one subkind that belongs there. Kinds are
// runs of three subkinds: 0-2 structures, 3-5 components, 6-8 modules.
struct Slot {
  uint8_t x, y, subkind;
};
// Entries are three packed bytes, so entry 5 starts at byte 15. There is no bounds check here;
// loops test layout_ends first.
Slot slot(uint32_t i) {
  const FarPtr p = gg_byte_addr(gg::g_spaceshipLayout, 3 * i);
  return {static_cast<uint8_t>(vm_read8(p)), static_cast<uint8_t>(vm_read8(vm_far_add(p, 1))),
          static_cast<uint8_t>(vm_read8(vm_far_add(p, 2)))};
}
// The index test must come first, since it keeps slot() from reading past entry 67 when the table
// has no end mark.
bool layout_ends(uint32_t i) { return i >= kSlots || slot(i).x == kLayoutEnd; }

// The coordinates are signed so that the left neighbour of column 0 or the upper one of row 0
// arrives as -1 and is refused instead of wrapping into another column.
bool on_grid(uint16_t nation, int32_t x, int32_t y) {
  return nation < kGgNations && x >= 0 && x < static_cast<int32_t>(kColumns) && y >= 0 && y < static_cast<int32_t>(kRows);
}
// Nation 2, x 3, y 4 gives 2 * 180 + 3 * 12 + 4 = 400. The caller must have passed on_grid first.
uint32_t cell_index(uint16_t nation, int32_t x, int32_t y) {
  return nation * kCellsPerNation + static_cast<uint32_t>(x) * kRows + static_cast<uint32_t>(y);
}
uint8_t cell(uint16_t nation, int32_t x, int32_t y) {
  return on_grid(nation, x, y) ? gg_read8(gg::g_spaceshipGrid, cell_index(nation, x, y)) : kEmpty;
}
// The subkind written is the slot's own, so a part always matches its layout entry. A cell off the
// grid is skipped without any report.
void set_cell(uint16_t nation, const Slot& s) {
  if (on_grid(nation, s.x, s.y)) gg_write8(gg::g_spaceshipGrid, cell_index(nation, s.x, s.y), s.subkind);
}
// The part in a slot's cell, or -1 when it is empty (or holds no subkind).
int16_t part_at(uint16_t nation, uint32_t i) {
  const Slot s = slot(i);
  const uint8_t k = cell(nation, s.x, s.y);
  return k < kSubkinds ? k : -1;
}

// Cells a part covers from its slot's cell: two along x for subkind 3, two by two for 6-8.
int16_t part_width(int16_t k) { return k == 3 || (k >= 6 && k <= 8) ? 2 : 1; }
int16_t part_height(int16_t k) { return k >= 6 && k <= 8 ? 2 : 1; }

uint16_t spaceship_human() { return gg_word(gg::g_humanPlayer); }
uint16_t flags() { return gg_word(gg::g_spaceshipFlags); }
bool launched(uint16_t nation) { return nation < 16 && (flags() >> nation & 1u) != 0; }
// The bit limit makes nation + kBegun harmless for a nation of 8 or more: nothing is set.
void set_flag(uint32_t bit) {
  if (bit < 16) gg_set_word(gg::g_spaceshipFlags, u16(flags() | 1u << bit));
}
bool mono() { return gg_word(gg::g_monochromeMode) != 0; }
// The value is cut to 16 bits before ClampInt sees it, so callers must keep it within that range.
// With a low bound of 1 the result also serves as a divisor that cannot be zero.
int16_t spaceship_clamp(uint32_t from, int32_t v, int32_t low, int32_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}
// A nation out of range reads as -1, the same value the placing search takes to mean that no
// arrival is known.
int16_t nation_word(const GameGlobal& g, uint16_t nation) { return nation < kGgNations ? s16(gg_read16(g, nation)) : -1; }
int16_t show_text(uint32_t from, uint16_t x, uint16_t y) {
  return s16(rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_messageText), x, y));
}
void spaceship_append(const GameGlobal& text) { append_message_text(gg_addr(text)); }
void spaceship_append_name(const GameGlobal& names, uint16_t nation) {
  if (nation < kGgNations) append_message_text(gg_addr(names, nation), kCityNameLimit);
}

FarPtr ship_port() { return gg_addr(gg::g_spaceshipPort); }
FarPtr ship_window() { return gg_read32(gg::g_spaceshipWindow); }
FarPtr screen() { return gg_read32(gg::g_pScreenPort); }

// One rectangle serves as source and destination, so the picture keeps its position. It has to lie
// in VM memory because the callee takes a far pointer.
void copy_to_window(uint32_t from, FarPtr r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  SetRect(r, left, top, right, bottom);
  rt_call_caller_pops(CopyPortToWindow, from, ship_port(), ship_window(), r, r);
}
void copy_whole_port(uint32_t from, FarPtr r) {
  const FarPtr p = ship_port();
  copy_to_window(from, r, 0, 0, s16(vm_read16(vm_far_add(p, gr_port::kWidth))),
                 s16(vm_read16(vm_far_add(p, gr_port::kHeight))));
}

// The panel's lines: pieces of text and decimal numbers drawn as one line at x 242.
struct Piece {
  // A null text marks the piece as a number, so number is read only in that case.
  const GameGlobal* text;
  int16_t number;
};
Piece text_piece(const GameGlobal& g) { return {&g, 0}; }
Piece number_piece(int16_t n) { return {nullptr, n}; }
// The line is built in the shared g_messageText, which destroys whatever message stood there. Any
// question or announcement must therefore be composed after the last panel line.
void panel_line(uint32_t from, uint16_t y, uint16_t colour, std::initializer_list<Piece> pieces) {
  vm_write8(gg_addr(gg::g_messageText), 0);
  for (const Piece& p : pieces) {
    if (p.text != nullptr) spaceship_append(*p.text);
    else append_message_number(from, u16(p.number));
  }
  rt_call_caller_pops(DrawScreenText, from, gg_addr(gg::g_messageText), kPanelX, y, colour);
}
// A supply ratio under 100 percent gets colour 4 as a warning; 100 itself already counts as
// enough.
uint16_t ratio_colour(int16_t ratio) { return ratio < 100 ? 4 : 0; }

uint16_t nation_colour(uint16_t nation) { return mono() ? kMonoEga : u16(nation + 16); }

// Steps 1 to 3 of the drawing: the background, the title bar and its text.
void draw_background(uint32_t from, uint16_t nation) {
  rt_call_caller_pops(SetGameCursor, from, kCursor);
  rt_call_caller_pops(SetGrPort, from, ship_port());
  rt_call_caller_pops(FillRectLogical, from, screen(), uint16_t{0}, uint16_t{0}, uint16_t{320}, uint16_t{200}, uint16_t{0});
  rt_call_caller_pops(FillRectLogical, kTitleBandFill, screen(), uint16_t{0}, uint16_t{0}, uint16_t{320}, uint16_t{8},
                      nation_colour(nation));
  // The background colour is sampled after the fills and before the first part is drawn; later a
  // tile could cover the sampled pixel.
  gg_write8(gg::g_spaceBackgroundColor, 0,
            static_cast<uint8_t>(rt_call_caller_pops(GetPortPixelIndex, from, ship_port(), uint16_t{2}, uint16_t{13})));
  const FarPtr message = gg_addr(gg::g_messageText);
  set_message_text(gg_addr(gg::g_qorAdjectives, nation), kCityNameLimit);
  spaceship_append(gg::g_strSpaceshipTitleMiddle);
  const auto length = static_cast<int16_t>(rt16::rt_call_strlen(from, message));
  // The message's first character is copied over the one seven places from its end, index 13 in a
  // text of 20. The position is counted from the end of the title's middle text, so this has to
  // happen before the leader's name is appended.
  if (length >= kTitleCut) vm_write8(vm_far_add(message, static_cast<uint32_t>(length - kTitleCut)), vm_read8(message));
  spaceship_append_name(gg::g_leaderNames, nation);
  rt_call_caller_pops(DrawCenteredScreenText, from, message, uint16_t{160}, uint16_t{1}, uint16_t{0});
}

void draw_part(int16_t k, const Slot& s) {
  // A tile of 0 means the artwork is not loaded, and the part is then counted but not painted.
  // Cells are 24 port pixels wide with column 1 at the left edge: x 3, y 2 lands at 48, 68.
  const uint16_t tile = gg_read16(gg::g_spaceshipPartTiles, static_cast<uint32_t>(k));
  if (tile == 0) return;
  rt_call_caller_pops(DrawTile, kPartTile, tile, ship_port(), u16(24 * s.x - 24), u16(24 * s.y + 20),
                      mono() ? kPartKeyMono : kPartKey);
}

// The frame of an unattached part, round the tile's pixels (the frame takes port pixels).
void frame_part(int16_t k, const Slot& s) {
  rt_call_caller_pops(FrameRectDoubleDevice, kPartFrame, u16(24 * s.x - 24), u16(24 * s.y + 20), u16(24 * part_width(k)),
                      u16(24 * part_height(k)), mono() ? kMonoEga : kUnattachedEga);
}

// The parent handle is the first word of the record at ship_window(), so that pointer must not be
// null. The evaluation calls this only when the ship is shown, which includes that test.
uint16_t make_button() {
  return CreateWindow(gg_addr(gg::g_strSpaceshipButtonClass), gg_addr(gg::g_strSpaceshipButtonCaption), kChildStyle, kButtonX,
                      kButtonY, kButtonWidth, kButtonHeight, u16(vm_read16(ship_window())), kSpaceshipLaunchButton,
                      gg_word(gg::g_hInstance), 0);
}

// The button's place is repainted in the port, not in the window, so that later copies of the port
// do not bring back an unpainted patch. The colour is set before FillRect, which paints with
// g_hCurrentBrush.
void remove_button(uint32_t from, uint16_t nation, uint16_t button, FarPtr r) {
  rt_call_caller_pops(DestroyButtonWindow, from, button);
  const uint16_t light = mono() ? gg_read8(gg::g_egaToSystemColor, 15) : gg_read8(gg::g_qorLightColor, nation);
  rt_call_caller_pops(SetForeColor, from, light);
  SetRect(r, kButtonX, kButtonY, kButtonX + kButtonWidth, kButtonY + kButtonHeight);
  FillRect(u16(vm_read16(vm_far_add(ship_port(), gr_port::kDc))), r, gg_word(gg::g_hCurrentBrush));
}

}  // namespace

uint32_t IsSpaceshipStructureAt(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(IsSpaceshipStructureAt), ret, [&](uint16_t) {
    // The arguments are sign-extended again, so a neighbour passed as 65535 becomes -1 and falls
    // off the grid. An empty cell reads 255, which also fails the test.
    return rt_set_ax(cell(nation, s16(x), s16(y)) < kFirstComponent ? 1 : 0);
  });
}

uint32_t EvaluateAndShowSpaceship(uint32_t ret, uint16_t nation, uint16_t wait, uint16_t offer_launch) {
  return fr_framed(VM_FN(EvaluateAndShowSpaceship), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(EvaluateAndShowSpaceship);
    // These locals live in the VM stack frame because the called functions write through far
    // pointers to them.
    const FarPtr r = vm_stack_ptr(u16(bp - kEvalRect)), result = vm_stack_ptr(u16(bp - kEvalResult));
    const FarPtr button_word = vm_stack_ptr(u16(bp - kEvalButton));
    vm_write16(button_word, 0);
    gg_write32(gg::g_currentDialogPort, 0, ship_window());
    // Everything drawn or awaited below depends on this, while the counting and most figures are
    // worked out either way. A missing window is treated like a hidden ship.
    const bool shown = spaceship_shown(nation) && ship_window() != 0;
    if (shown) draw_background(from, nation);

    int16_t count[kSubkinds] = {};
    for (uint32_t i = 0; !layout_ends(i); ++i) {
      const int16_t k = part_at(nation, i);
      if (k < 0) continue;
      const Slot s = slot(i);
      if (shown) draw_part(k, s);
      // Structures start attached and always count. Other parts must touch a structure along an
      // edge of one of their cells; diagonals do not help. A two by two module makes 16 tests, and
      // its own cells never match because their subkind is above 2.
      int16_t attached = k < kFirstComponent ? 1 : 0;
      for (int16_t dx = 0; dx < part_width(k); ++dx)
        for (int16_t dy = 0; dy < part_height(k); ++dy) {
          const int16_t x = s16(s.x + dx), y = s16(s.y + dy);
          for (const auto& [nx, ny] : {std::pair{x + 1, +y}, {x - 1, +y}, {+x, y + 1}, {+x, y - 1}})
            attached = s16(attached + s16(rt_call_caller_pops(IsSpaceshipStructureAt, from, nation, u16(nx), u16(ny))));
        }
      // An unattached part stays visible with a frame but adds nothing to mass, supplies or
      // success. The frame comes after the tile so that it lies on top.
      if (attached > 0) ++count[k];
      else if (shown) frame_part(k, s);
    }

    // Mass is in tenths, as the panel splits it by 10. Each subkind's mass is the first word of a
    // five-word record, hence the index 5 * k.
    int16_t mass = 0;
    for (uint32_t k = 0; k < kSubkinds; ++k)
      mass = s16(mass + count[k] * s16(gg_read16(gg::g_spaceshipPartSprites, 5 * k)));
    // The flame is drawn after all the parts at a fixed place, once the attached mass reaches 80
    // tenths.
    if (shown && mass >= kHeavyMass) {
      const uint16_t flame = gg_read16(gg::g_spaceshipPartTiles, kFlame);
      if (flame != 0) rt_call_caller_pops(DrawTile, kFlameTile, flame, ship_port(), uint16_t{228}, uint16_t{140}, mono() ? kPartKeyMono : kPartKey);
    }
    if (shown) {
      rt_call_caller_pops(FillRectLogical, kPanelFill, screen(), uint16_t{240}, uint16_t{8}, uint16_t{80}, uint16_t{192},
                          nation_colour(nation));
      rt_call_caller_pops(DrawScreenLine, from, uint16_t{0}, uint16_t{8}, uint16_t{0}, uint16_t{199}, uint16_t{0});
      rt_call_caller_pops(DrawScreenLine, from, uint16_t{0}, uint16_t{199}, uint16_t{240}, uint16_t{199}, uint16_t{0});
      panel_line(from, 16, 0, {text_piece(gg::g_strSpaceshipPanelHead)});
      panel_line(from, 24, 0, {number_piece(count[kHabitation]), text_piece(gg::g_strSpaceshipHabitationTail)});
    }

    // Life support enters the success figure only for a shown ship; for a hidden one m stays at
    // 100.
    int16_t m = 100;
    if (shown) {
      // Three of subkind 6 with two of subkind 7 give 200 / 3 = 66. With no subkind 6 the divisor
      // becomes 1. The panel shows the raw ratio, which may pass 100, while m is limited to 100 so
      // that a surplus earns nothing.
      const int16_t life = s16(s16(count[7] * 100) / spaceship_clamp(from, count[6], 1, 99));
      panel_line(from, 32, ratio_colour(life),
                 {text_piece(gg::g_strSpaceshipLifeHead), number_piece(life), text_piece(gg::g_strSpaceshipLifeTail)});
      m = spaceship_clamp(from, life, 0, 100);
    }
    // One part of subkind 8 supplies two of subkinds 6 and 7 together: with two of each and one
    // supplier, 200 / 4 = 50.
    const int16_t energy = s16(s16(count[8] * 200) / spaceship_clamp(from, count[6] + count[7], 1, 99));
    const int16_t e = spaceship_clamp(from, energy, 0, 100);
    // The two supplies multiply: 66 and 50 give 3300 / 100 = 33. Both factors are at most 100, so
    // the product fits 16 bits.
    int16_t p = s16(s16(m * e) / 100);
    // This ratio is only displayed; fuel affects the success through the thrust below.
    const int16_t fuel = s16(s16(count[4] * 100) / spaceship_clamp(from, count[3], 1, 99));
    if (shown) {
      panel_line(from, 40, ratio_colour(energy),
                 {text_piece(gg::g_strSpaceshipEnergyHead), number_piece(energy), text_piece(gg::g_strSpaceshipEnergyTail)});
      panel_line(from, 56, 0, {text_piece(gg::g_strSpaceshipMassHead)});
      panel_line(from, 64, 0,
                 {number_piece(s16(mass / 10)), text_piece(gg::g_strSpaceshipMassPoint), number_piece(s16(mass % 10)),
                  text_piece(gg::g_strSpaceshipMassTail)});
      panel_line(from, 72, ratio_colour(fuel),
                 {text_piece(gg::g_strSpaceshipFuelHead), number_piece(fuel), text_piece(gg::g_strSpaceshipFuelTail)});
    }

    // Subkinds 3 and 4 work in pairs, and the scarcer one sets the thrust: two of 3 with one of 4
    // give 10.
    const int16_t thrust = spaceship_clamp(from, 10 * count[3], 0, 10 * count[4]);
    // The product is kept to 16 bits, as the game keeps it: a heavy ship gets a negative flight time.
    const int16_t flight = s16(s16(50 * mass) / s16(thrust + 1));
    // Each full year beyond 15 costs one point: a flight of 454 takes off 30, so 33 becomes 3.
    if (flight > kSlowFlight) p = s16(p - s16(flight - kSlowFlight) / 10);
    // The returned chance may be 0, although the panel and the launch question show at least 1.
    const int16_t success = spaceship_clamp(from, p, 0, 100);
    if (shown) {
      panel_line(from, 80, 0, {text_piece(gg::g_strSpaceshipFlightHead)});
      panel_line(from, 88, 0,
                 {number_piece(s16(flight / 10)), text_piece(gg::g_strSpaceshipFlightPoint), number_piece(s16(flight % 10)),
                  text_piece(gg::g_strSpaceshipFlightTail)});
      panel_line(from, 104, 0, {text_piece(gg::g_strSpaceshipSuccessHead)});
      panel_line(from, 112, 0,
                 {text_piece(gg::g_strSpaceshipSuccessPre), number_piece(spaceship_clamp(from, success, 1, 100)),
                  text_piece(gg::g_strSpaceshipSuccessTail)});
    }
    const bool offer = offer_launch != 0 && count[kHabitation] != 0;
    // A negative wait and a wait of 0 both hold the screen until input, but only the negative one
    // allows the launch button.
    const bool asked_to_wait = s16(wait) < 0;
    if (launched(nation)) {
      if (shown)
        panel_line(from, 128, 0,
                   {text_piece(nation_word(gg::g_spaceshipArrivalYear, nation) < s16(gg_word(gg::g_gameYear))
                                   ? gg::g_strSpaceshipArrived
                                   : gg::g_strSpaceshipArriving)});
    } else {
      // Until the launch each evaluation moves the arrival year, shown or not: year 1990 with a
      // flight of 454 gives 2035. Once the launched bit is set this branch is skipped, which
      // freezes the year.
      if (nation < kGgNations)
        gg_write16(gg::g_spaceshipArrivalYear, nation, u16(s16(gg_word(gg::g_gameYear)) + flight / 10));
      if (shown && nation == spaceship_human() && asked_to_wait && offer) vm_write16(button_word, make_button());
    }

    // The result must be cleared even when nothing is shown, since the launch test below reads it
    // in either case.
    vm_write16(result, 0);
    if (shown) {
      rt_call_caller_pops(AnimateSpaceshipStarfield, from);
      copy_whole_port(kPictureCopy, r);
      if (const uint16_t button = u16(vm_read16(button_word)); button != 0) {
        SendMessage(button, kWmSetFont, gg_read16(gg::g_qorFonts, kButtonFont), 0);
        ShowWindow(button, kSpaceshipShow);
      }
      rt_call_caller_pops(FlushInputEvents, from);
      // The input flush before this keeps earlier keys from ending the wait at once.
      if (s16(wait) <= 0) {
        for (;;) {
          rt_call_caller_pops(PumpSpaceshipWindowMessage, kWindowPump, ship_window(), result);
          const int16_t got = s16(vm_read16(result));
          if (got == 1 || got == 2) break;
          // Only a launched ship has moving stars. The copy is limited to the star area, so the
          // title and panel are not copied again for each frame.
          if (launched(nation)) {
            rt_call_caller_pops(AnimateSpaceshipStarfield, from);
            copy_to_window(from, r, kStarsLeft, kStarsTop, kStarsRight, kStarsBottom);
          }
        }
      } else {
        rt_call_caller_pops(DelayTimerTicks, from, u16(2 * s16(wait)));
        rt_call_caller_pops(FlushInputEvents, from);
      }
      // The button goes before the launch question, so its window does not stay over the dialog or
      // outlive this call.
      if (const uint16_t button = u16(vm_read16(button_word)); button != 0) remove_button(from, nation, button, r);
    }

    // A result of 2 comes from the launch button, while 1 just closes the view. The other
    // conditions repeat those under which the button was made.
    if (nation == spaceship_human() && offer && asked_to_wait && s16(vm_read16(result)) == 2 && !launched(nation)) {
      set_message_text(gg_addr(gg::g_strSpaceshipLaunchAsk));
      append_message_number(from, u16(spaceship_clamp(from, success, 1, 100)));
      spaceship_append(gg::g_strSpaceshipLaunchAskTail);
      const int16_t answer = show_text(kLaunchQuestion, 80, 100);
      copy_whole_port(from, r);
      // Answers count from 0, so 1 is the second entry. LaunchSpaceship returns early for the
      // human, so it does not open this screen a second time.
      if (answer == 1) {
        rt_call_caller_pops(LaunchSpaceship, from, nation);
        copy_whole_port(from, r);
      }
    }
    // These counts are one shared set describing the ship evaluated last, whichever nation owns
    // it. The subkind 6 count is also kept per nation.
    for (uint32_t k = 0; k < kSubkinds; ++k) gg_write16(gg::g_spaceshipPartCounts, k, u16(count[k]));
    if (nation < kGgNations) gg_write16(gg::g_spaceshipHabitation, nation, u16(count[kHabitation]));
    return rt_set_ax(u16(success));
  });
}

uint32_t AiPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind) {
  return fr_framed(VM_FN(AiPlaceSpaceshipPart), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AiPlaceSpaceshipPart);
    // Cleared first, so the value stays 0 on the paths that place nothing.
    gg_set_word(gg::g_spaceshipSuccessPct, 0);
    const int16_t d = s16(kind), year = s16(gg_word(gg::g_gameYear));
    const int16_t arrival = nation_word(gg::g_spaceshipArrivalYear, nation);
    const int16_t human_arrival = nation_word(gg::g_spaceshipArrivalYear, spaceship_human());
    // True when the nation has an arrival year less than 15 years off that beats the human's, or
    // the human has none. In 1980 an arrival in 1994 qualifies and one in 1995 does not.
    const bool near = arrival != -1 && s16(arrival - year) < kCloseYears && (arrival < human_arrival || human_arrival == -1);
    // Modules, and any part of a nation in that leading position, are sought from slot 33 on, so
    // free slots in the front section are not considered.
    uint32_t i = d == 2 || near ? kBackSection : 0;
    int32_t higher = -1, taken = -1;
    bool ended = layout_ends(i);
    while (!ended) {
      const Slot s = slot(i);
      if (part_at(nation, i) < 0) {
        // Remembers the first free slot meant for a later kind. For structures that is subkind 3
        // or more, for components 6 or more.
        if (higher < 0 && s.subkind >= 3 * (d + 1)) higher = static_cast<int32_t>(i);
        if (s.subkind / 3 == d) {
          taken = static_cast<int32_t>(i);
          break;
        }
      }
      ++i;
      if (layout_ends(i)) {
        ended = true;
        break;
      }
      // Slots are filled roughly in layout order. If the first free slot of a later kind is four
      // or more entries back, and the nation knows the advance of the next part, the search gives
      // up so that the later kind can catch up. With that slot at 10, the test starts at 14.
      if (higher >= 0 && static_cast<int32_t>(i) - higher >= kSearchPast && d != 2) {
        const uint32_t next = kFirstPartImprovement + 1 + static_cast<uint32_t>(d);
        const uint16_t advance =
            vm_read16(gg_byte_addr(gg::g_improvementTypes, next * gg::g_improvementTypes.element_bytes + kImprovementAdvance));
        if (rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance) != 0) break;
      }
    }
    // 2 requires the whole walk to have ended without a free slot for this or a later kind. Giving
    // up early, or leaving a later kind's slot open, returns 1.
    if (taken < 0) return rt_set_ax(ended && higher < 0 ? 2 : 1);

    set_message_text(gg_addr(gg::g_qorPluralNames, nation < kGgNations ? nation : 0), kCityNameLimit);
    spaceship_append(gg::g_strSpaceshipPartPlaced);
    show_text(from, 0, 0);
    gg_set_word(gg::g_spaceshipViewQor, nation);
    rt_call_caller_pops(OpenSpaceshipScreen, from);
    // The cell is filled before the evaluation, so the picture and the stored chance include the
    // new part. The wait of -1 comes with no launch offer.
    set_cell(nation, slot(static_cast<uint32_t>(taken)));
    gg_set_word(gg::g_spaceshipSuccessPct,
                u16(rt_call_caller_pops(EvaluateAndShowSpaceship, from, nation, u16(-1), uint16_t{0})));
    set_flag(nation + kBegun);
    rt_call_caller_pops(FlushInputEvents, from);
    rt_call_caller_pops(CloseSpaceshipScreen, from);
    return rt_set_ax(0);
  });
}

namespace {

// The first empty slot and the last placed one of a section: the structure's and the others'.
struct SectionEnds {
  int32_t free_structure = kNoSlot, last_other = -1;
};
// Covers slots from first up to but not including end. Whether a slot is structural is judged by
// the layout, not by the value in its cell.
SectionEnds section_ends(uint16_t nation, uint32_t first, uint32_t end) {
  SectionEnds ends;
  for (uint32_t i = first; i < end && !layout_ends(i); ++i) {
    const Slot s = slot(i);
    const bool placed = part_at(nation, i) >= 0;
    if (!placed && s.subkind < kFirstComponent && ends.free_structure == static_cast<int32_t>(kNoSlot))
      ends.free_structure = static_cast<int32_t>(i);
    if (placed && s.subkind >= kFirstComponent) ends.last_other = static_cast<int32_t>(i);
  }
  return ends;
}

}  // namespace

uint32_t HumanPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind) {
  return fr_framed(VM_FN(HumanPlaceSpaceshipPart), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(HumanPlaceSpaceshipPart);
    gg_set_word(gg::g_spaceshipViewQor, nation);
    rt_call_caller_pops(OpenSpaceshipScreen, from);
    // A first look at the ship without the new part, for 30 ticks, before any menu is put over it.
    rt_call_caller_pops(EvaluateAndShowSpaceship, from, nation, uint16_t{15}, uint16_t{0});
    rt_call_caller_pops(FlushInputEvents, from);
    // The closing evaluation lets the human launch at once and stores the chance. Only cancelling
    // the menu leaves without it.
    const auto finish = [&] {
      gg_set_word(gg::g_humanSpaceshipSuccessPct,
                  u16(rt_call_caller_pops(EvaluateAndShowSpaceship, from, nation, u16(-1), uint16_t{1})));
      rt_call_caller_pops(FlushInputEvents, from);
      rt_call_caller_pops(CloseSpaceshipScreen, from);
    };

    if (kind == 1 || kind == 2) {
      const uint32_t w = kind - 1u;
      // One bit per variant: two components fill mask 3, three modules fill mask 7. A kind whose
      // variants are all exhausted ends the function with nothing placed.
      const uint16_t full = kind == 1 ? kComponentMask : kModuleMask;
      const uint16_t first = kind == 1 ? kFirstComponent : kFirstModule;
      int32_t taken = -1;
      while (taken < 0) {
        const uint16_t exhausted = gg_read16(gg::g_exhaustedPartTypes, w);
        // The exhausted bits double as the menu's disabled entries, so both must use the same
        // order as the choices.
        gg_set_word(gg::g_menuDisabledMask, exhausted);
        if (exhausted == full) {
          finish();
          return;
        }
        set_message_text(gg_addr(kind == 1 ? gg::g_strSpaceshipComponentMenu : gg::g_strSpaceshipModuleMenu));
        const int16_t choice = show_text(from, 100, 80);
        if (choice == -1) {
          rt_call_caller_pops(FlushInputEvents, from);
          rt_call_caller_pops(CloseSpaceshipScreen, from);
          return;
        }
        // Choices 0 and 1 become component subkinds 3 and 4; choices 0 to 2 become modules 6 to 8.
        const int16_t subkind = s16(choice + first);
        for (uint32_t i = 0; !layout_ends(i) && taken < 0; ++i)
          if (slot(i).subkind == subkind && part_at(nation, i) < 0) taken = static_cast<int32_t>(i);
        if (taken >= 0) break;
        // The variant has no free slot left, so it is marked and the menu comes up again. The mark
        // is global and outlasts this call.
        if (choice >= 0 && choice < 16)
          gg_write16(gg::g_exhaustedPartTypes, w, u16(exhausted | 1u << static_cast<uint32_t>(choice)));
        set_message_text(gg_addr(gg::g_strSpaceshipNoSlotHead));
        // The index combines kind and subkind: component 4 reads string 3 * 1 + 4 = 7, module 8
        // reads 3 * 2 + 8 = 14.
        append_message_text(rt_call_caller_pops(GetIndCString, from, kPartNames, u16(3 * kind + subkind)));
        spaceship_append(gg::g_strSpaceshipNoSlotTail);
        show_text(from, 120, 80);
      }
      set_cell(nation, slot(static_cast<uint32_t>(taken)));
    } else {
      const SectionEnds front = section_ends(nation, 0, kBackSection), back = section_ends(nation, kBackSection, kSlots);
      const int32_t u = front.free_structure, a = front.last_other, l = back.free_structure, rr = back.last_other;
      // The structure goes to the section whose other parts reach farther past its first free
      // structure slot. Free 5 and last part 9 in front give 4, against 40 and 41 behind giving 1,
      // so slot 5 wins; a tie goes to the back. With no other parts placed, free slots 0 and 33
      // give -1 and -34, so the front comes first.
      const int32_t taken = rr - l < a - u ? u : l;
      if (taken != static_cast<int32_t>(kNoSlot)) set_cell(nation, slot(static_cast<uint32_t>(taken)));
    }

    // Runs only for the nation's first part. The contact turns of nations 1-7 that have begun a
    // ship are reset before this nation's own bit is set, so its own entry is left alone.
    if (nation < 8 && (flags() >> (nation + kBegun) & 1u) == 0) {
      for (uint16_t other = 1; other < kGgNations; ++other)
        if ((flags() >> (other + kBegun) & 1u) != 0) gg_write16(gg::g_qorContactTurn, other, 0);
      set_flag(nation + kBegun);
    }
    finish();
  });
}

uint32_t LaunchSpaceship(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(LaunchSpaceship), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(LaunchSpaceship);
    // The bit is set first, so the evaluation below treats the ship as launched and keeps the
    // arrival year from the last evaluation, the same one announced here.
    set_flag(nation);
    set_message_text(gg_addr(gg::g_qorPluralNames, nation < kGgNations ? nation : 0), kCityNameLimit);
    spaceship_append(gg::g_strSpaceshipLaunched);
    spaceship_append(gg::g_strSpaceshipArrivalHead);
    append_message_number(from, u16(nation_word(gg::g_spaceshipArrivalYear, nation)));
    spaceship_append(gg::g_strSpaceshipArrivalTail);
    show_text(from, 0, 0);
    if (nation < kGgNations) gg_write16(gg::g_spaceshipLaunchYear, nation, gg_word(gg::g_gameYear));
    // The human launches from inside the evaluation, where the screen is already open and still
    // needed by the caller.
    if (nation == spaceship_human()) return;
    gg_set_word(gg::g_spaceshipViewQor, nation);
    rt_call_caller_pops(OpenSpaceshipScreen, from);
    rt_call_caller_pops(EvaluateAndShowSpaceship, from, nation, u16(-1), uint16_t{0});
    rt_call_caller_pops(FlushInputEvents, from);
    rt_call_caller_pops(WaitForKeyOrClick, from);
    rt_call_caller_pops(CloseSpaceshipScreen, from);
  });
}

uint32_t ShowSpaceshipOfChosenNation(uint32_t ret) {
  return fr_framed(VM_FN(ShowSpaceshipOfChosenNation), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ShowSpaceshipOfChosenNation);
    // Bits 9-15 are the begun bits of nations 1-7. Nation 0 has no menu entry, so its bit 8 is
    // left out.
    if ((flags() & 0xFE00u) == 0) return;
    set_message_text(gg_addr(gg::g_strSpaceshipViewMenu));
    uint16_t disabled = 0;
    for (uint16_t n = 1; n < kGgNations; ++n) {
      spaceship_append(gg::g_strSpaceshipViewItem);
      spaceship_append_name(gg::g_qorAdjectives, n);
      // Entry n - 1 belongs to nation n, matching the choice + 1 below. Every nation is listed,
      // with those without a ship disabled, so the positions never shift.
      if ((flags() >> (n + kBegun) & 1u) == 0) disabled = u16(disabled | 1u << (n - 1));
    }
    gg_set_word(gg::g_menuDisabledMask, disabled);
    const int16_t choice = show_text(from, 100, 80);
    if (choice < 0 || choice >= static_cast<int16_t>(kGgNations - 1)) return;
    const uint16_t nation = u16(choice + 1);
    gg_set_word(gg::g_spaceshipViewQor, nation);
    rt_call_caller_pops(OpenSpaceshipScreen, from);
    // The launch offer is passed for any nation, but the evaluation makes the button only for the
    // human's own unlaunched ship.
    rt_call_caller_pops(EvaluateAndShowSpaceship, from, nation, u16(-1), uint16_t{1});
    rt_call_caller_pops(CloseSpaceshipScreen, from);
  });
}
