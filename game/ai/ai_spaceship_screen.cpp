// Code segment 1070, the spaceship screen: the dialog and its 512 x 320 port, the part tiles cut
// from picture 5581, the window procedure and its one-message pump, the two pixel routines and
// the star field that runs behind the ship. Every step is skipped for a ship that is not shown,
// and a screen whose dialog did not open is treated as not shown, so nothing draws into a port
// that was never made nor waits on a window that does not exist.
#include "game/ai/ai_spaceship.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_movie.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The watched palette call returns here.
constexpr uint32_t kPaletteCallReturn = 0x10700127;
// The screen's open, which the 68000 looks hold their picture over by where it returns to.
constexpr uint32_t kOpenCallReturn = 0x1070004C;
// The pump turns this far address into a procedure instance and hangs it on the dialog for the
// length of one message.
constexpr FarPtr kWndProcAddress = 0x107010CB;
constexpr uint16_t kTemplate = 148, kOpenFlags = 65, kBusyCursor = 132;
constexpr uint16_t kPartsPicture = 5581, kPartsFirstColour = 72, kPartsColours = 160;
constexpr int16_t kPortWidth = 512, kPortHeight = 320;
// With this bit set in g_gameOptions the ships of other nations are shown as well as the human
// player's own.
constexpr uint16_t kShownOption = 0x20;
// A part record has five words. Words 1 to 4 are the left, top and right edges and the height of
// its piece of the picture.
constexpr uint32_t kParts = 10, kStars = 20, kSpriteWords = 5;
// This table and the steps below are indexed by star number modulo 4, so stars 1, 5, 9, 13 and 17
// share one colour and one speed.
constexpr uint16_t kStarColourEga[4] = {7, 3, 12, 1};
constexpr int16_t kStarSteps[4] = {6, 5, 4, 3};
// A row drawn from 0 to 306 lands in 12 to 318, so the lower pixel of a big star, one row down,
// reaches at most 319, the last row of the port.
constexpr int16_t kStarLeft = 2, kStarRightmost = 383, kStarTop = 12, kStarRows = 307, kStarColumns = 372,
                  kStarFirstX = 6;
constexpr uint16_t kPmRemove = 1;
constexpr int16_t kGwlWndProc = -4;
constexpr uint16_t kWmChar = 0x102, kWmCommand = 0x111, kWmLButtonDown = 0x201, kWmLButtonUp = 0x202;

// Locals below BP: OpenSpaceshipScreen's picture port and rectangle; the window procedure's client
// rectangle.
constexpr uint16_t kOpenPicture = 62, kOpenRect = 70, kClientRect = 8;

FarPtr port() { return gg_addr(gg::g_spaceshipPort); }
FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
uint16_t port_word(FarPtr p, uint32_t field) { return static_cast<uint16_t>(vm_read16(vm_far_add(p, field))); }
int16_t sprite_word(uint32_t k, uint32_t w) { return s16(gg_read16(gg::g_spaceshipPartSprites, kSpriteWords * k + w)); }
int16_t star(const GameGlobal& g, uint32_t i) { return s16(gg_read16(g, i)); }
bool big_star(uint32_t i) { return i % 4 < 2; }

// A star's pixels: four for the big ones, one for the others.
template <class F>
bool each_star_pixel(uint32_t i, F f) {
  // The walk stops at the first pixel for which f returns false. The painters return true to reach
  // every pixel, while the background test gives up at the first pixel that differs.
  const int16_t x = star(gg::g_starX, i), y = star(gg::g_starY, i);
  if (!f(x, y)) return false;
  if (!big_star(i)) return true;
  return f(s16(x + 1), y) && f(s16(x + 1), s16(y + 1)) && f(x, s16(y + 1));
}

}  // namespace

// The human player's ship is shown whatever the options say; another nation's needs the option
// bit.
bool spaceship_shown(uint16_t nation) {
  return nation == gg_word(gg::g_humanPlayer) || (gg_word(gg::g_gameOptions) & kShownOption) != 0;
}

namespace {
// The window word is zero both after a failed open and after a close, so it doubles as the mark
// that there are a port and a dialog to release.
bool screen_open() { return spaceship_shown(gg_word(gg::g_spaceshipViewQor)) && gg_read32(gg::g_spaceshipWindow) != 0; }
}  // namespace

// Builds the screen in a fixed order: dialog, port with the dialog's colour table, palette, part
// tiles, stars. Later steps use the dialog and port made by earlier ones, so a failed dialog ends
// the routine at once.
uint32_t OpenSpaceshipScreen(uint32_t ret) {
  return fr_framed(VM_FN(OpenSpaceshipScreen), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(OpenSpaceshipScreen);
    if (!spaceship_shown(gg_word(gg::g_spaceshipViewQor))) return;
    rt_call_caller_pops(SetGameCursor, from, kBusyCursor);
    gg_write32(gg::g_spaceshipWindow, 0, 0);
    // The low byte of the answer tells the outcome, and anything but zero is a failure. The call
    // was given the address of the window word, so the word is cleared again whatever was left
    // there.
    if ((rt_call_caller_pops(GR_DialogOpen, kOpenCallReturn, kTemplate, kOpenFlags, gg_addr(gg::g_spaceshipWindow)) & 0xFFu) != 0) {
      gg_write32(gg::g_spaceshipWindow, 0, 0);
      return;
    }
    const FarPtr dialog = gg_read32(gg::g_spaceshipWindow);
    const FarPtr screen = gg_read32(gg::g_pScreenPort);
    rt_call_caller_pops(FillRectLogical, from, screen, uint16_t{0}, uint16_t{0}, uint16_t{320}, uint16_t{200}, uint16_t{0});
    rt_call_caller_pops(SetGameCursor, from, kBusyCursor);

    const FarPtr r = local(bp, kOpenRect);
    SetRect(r, 0, 0, kPortWidth, kPortHeight);
    const auto colours = static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, dialog));
    rt_call_caller_pops(GR_PortOpen, from, port(), r, colours, uint32_t{0});
    rt_call_caller_pops(SetGrPort, from, port());
    // This fill goes to the 320 by 200 screen port again, not to the spaceship port that has just
    // been opened and selected.
    rt_call_caller_pops(FillRectLogical, from, screen, uint16_t{0}, uint16_t{0}, uint16_t{320}, uint16_t{200}, uint16_t{0});

    // Without the picture there are no part tiles to cut; the ship is drawn without its parts.
    const FarPtr picture = local(bp, kOpenPicture);
    if (rt_call_caller_pops(GR_PicRead, from, kPartsPicture, kPartsFirstColour, picture) == 0) {
      // The range is entries 72 to 231. The dialog gets the picture's colours first, then the same
      // positions in the spaceship port's palette are filled.
      rt_call_caller_pops(AnimatePaletteFromGrPort, kPaletteCallReturn, dialog, picture, kPartsFirstColour, kPartsColours);
      rt_call_caller_pops(CopyPaletteEntries, from, port_word(picture, gr_port::kPalette), kPartsFirstColour,
                          port_word(port(), gr_port::kPalette), kPartsFirstColour, kPartsColours);
      for (uint32_t k = 0; k < kParts; ++k) {
        const int16_t left = sprite_word(k, 1), top = sprite_word(k, 2);
        // Word 3 is already the right edge, but word 4 is a height and is added to the top. A
        // record with left 10, top 20, right 50 and height 30 gives the rectangle 10, 20, 50, 50.
        // The port's rectangle is no longer needed, so its space is reused.
        SetRect(r, left, top, sprite_word(k, 3), s16(top + sprite_word(k, 4)));
        gg_write16(gg::g_spaceshipPartTiles, k, static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, picture, r)));
      }
      // The picture port lives in this call's stack frame and has to be closed before the frame
      // goes. The tile handles stay in g_spaceshipPartTiles until CloseSpaceshipScreen.
      rt_call_caller_pops(GR_PortClose, from, picture);
    }

    const bool mono = gg_word(gg::g_monochromeMode) != 0;
    for (uint32_t i = 0; i < kStars; ++i) {
      gg_write16(gg::g_starX, i, u16(s16(rt_call_caller_pops(RandomBelow, from, u16(kStarColumns))) + kStarFirstX));
      gg_write16(gg::g_starY, i, u16(s16(rt_call_caller_pops(RandomBelow, from, u16(kStarRows))) + kStarTop));
      // Nothing of the star is on the port yet, so the first animation step must not erase at its
      // position.
      gg_write8(gg::g_starDrawn, i, 0);
      // In monochrome all stars use index 1. Otherwise the EGA number is translated: star 5 has
      // remainder 1, EGA colour 3, and so takes entry 3 of g_egaToSystemColor.
      gg_write16(gg::g_starColors, i, mono ? 1 : gg_read8(gg::g_egaToSystemColor, kStarColourEga[i % 4]));
    }
  });
}

// The test reads the viewed nation and the option again, so both must still hold what they held at
// the open for the tiles, port and dialog to be released.
uint32_t CloseSpaceshipScreen(uint32_t ret) {
  return fr_framed(VM_FN(CloseSpaceshipScreen), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CloseSpaceshipScreen);
    if (!screen_open()) return;
    for (uint32_t k = 0; k < kParts; ++k) {
      if (const uint16_t tile = gg_read16(gg::g_spaceshipPartTiles, k); tile != 0) rt_call_caller_pops(TileDispose, from, tile);
      // A cleared slot keeps a disposed handle from being seen again, for instance when the next
      // open cannot read the picture and fills no slots.
      gg_write16(gg::g_spaceshipPartTiles, k, 0);
    }
    rt_call_caller_pops(GR_PortClose, from, port());
    rt_call_caller_pops(GR_DialogClose, from, gg_read32(gg::g_spaceshipWindow));
    gg_write32(gg::g_spaceshipWindow, 0, 0);
  });
}

// Takes at most one message and does not wait for one. The window procedure is replaced just for
// this call and reports through g_modalInputResult: 0 for nothing, 1 for a key or click, 2 for the
// launch button.
uint32_t PumpSpaceshipWindowMessage(uint32_t ret, FarPtr window, FarPtr result) {
  return fr_framed(VM_FN(PumpSpaceshipWindowMessage), ret, [&](uint16_t) {
    const uint16_t handle = u16(vm_read16(window));
    const FarPtr proc = MakeProcInstance(kWndProcAddress, gg_word(gg::g_hInstance));
    const int32_t previous = SetWindowLong(handle, kGwlWndProc, static_cast<int32_t>(proc));
    // Cleared before the dispatch, so an answer from an earlier message is not reported twice and
    // an empty queue gives 0.
    gg_set_word(gg::g_modalInputResult, 0);
    const FarPtr msg = gg_addr(gg::g_msg);
    if (PeekMessage(msg, 0, 0, 0, kPmRemove) != 0) {
      // TranslateMessage posts the character as a new message, so a key press ends the screen at a
      // later call of the pump, when WM_CHAR itself is taken.
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    vm_write16(result, gg_word(gg::g_modalInputResult));
    // The old procedure goes back before the instance is freed; the other way round the window
    // would point at a freed instance.
    SetWindowLong(handle, kGwlWndProc, previous);
    FreeProcInstance(proc);
  });
}

uint32_t SpaceshipWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(SpaceshipWndProc), ret, [&](uint16_t bp) -> uint32_t {
    // PtInRect takes the packed point as it comes in lparam, and it counts the right and bottom
    // edges as outside.
    const auto inside = [&] {
      const FarPtr r = local(bp, kClientRect);
      GetClientRect(window, r);
      return PtInRect(r, lparam) != 0;
    };
    switch (msg) {
      case kWmChar:
        gg_set_word(gg::g_modalInputResult, 1);
        return rt_set_dx_ax(1);
      case kWmCommand:
        // Commands of other controls leave the switch and get the default dialog handling.
        if (wparam != kSpaceshipLaunchButton) break;
        gg_set_word(gg::g_modalInputResult, 2);
        return rt_set_dx_ax(1);
      case kWmLButtonDown:
        // The column is the low word and the row the high word: 0x00640032 stores 50 and 100.
        gg_write16(gg::g_spaceshipClickPoint, 0, u16(static_cast<int32_t>(lparam & 0xFFFFu)));
        gg_write16(gg::g_spaceshipClickPoint, 1, u16(static_cast<int32_t>(lparam >> 16)));
        if (inside()) gg_set_word(gg::g_spaceshipMouseDown, 1);
        return rt_set_dx_ax(0);
      case kWmLButtonUp:
        gg_write16(gg::g_spaceshipClickPoint, 0, u16(static_cast<int32_t>(lparam & 0xFFFFu)));
        gg_write16(gg::g_spaceshipClickPoint, 1, u16(static_cast<int32_t>(lparam >> 16)));
        // A click needs both press and release inside the client area. The press is remembered in
        // a global because the two messages come through separate calls, and any release clears
        // it.
        if (gg_word(gg::g_spaceshipMouseDown) != 0 && inside()) gg_set_word(gg::g_modalInputResult, 1);
        gg_set_word(gg::g_spaceshipMouseDown, 0);
        return rt_set_dx_ax(0);
      default:
        break;
    }
    return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
  });
}

// The index is found from the pixel's RGB value rather than read from the bitmap, so callers
// compare against what the colour lookup returns.
uint32_t GetPortPixelIndex(uint32_t ret, FarPtr p, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(GetPortPixelIndex), ret, [&](uint16_t) {
    const uint32_t colour = GetPixel(port_word(p, gr_port::kDc), s16(x), s16(y));
    return rt_set_ax(static_cast<uint16_t>(rt_call_caller_pops(FindGodPaletteIndexForRGB, VM_FROM(GetPortPixelIndex), colour)));
  });
}

uint32_t SetPortPixelIndex(uint32_t ret, FarPtr p, uint16_t x, uint16_t y, uint16_t colour) {
  return fr_framed(VM_FN(SetPortPixelIndex), ret, [&](uint16_t) {
    // Only the low byte of the colour selects an entry, so 0x0107 paints as 7.
    const uint32_t rgb = rt_call_caller_pops(GetColorIndexRGB, VM_FROM(SetPortPixelIndex), u16(colour & 0xFFu));
    return rt_set_dx_ax(SetPixel(port_word(p, gr_port::kDc), s16(x), s16(y), rgb));
  });
}

// Each star is erased, moved and redrawn before the next one is touched. A star therefore meets
// the new pixels of lower-numbered stars and the old ones of higher-numbered stars.
uint32_t AnimateSpaceshipStarfield(uint32_t ret) {
  return fr_framed(VM_FN(AnimateSpaceshipStarfield), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AnimateSpaceshipStarfield);
    rt_call_caller_pops(EmptyHook_102D, from);
    const uint16_t background = gg_read8(gg::g_spaceBackgroundColor);
    // The subtraction wraps within a byte: a background of 20 erases with 10, and one of 5 with
    // 251.
    const auto erase = static_cast<uint16_t>(static_cast<uint8_t>(background - 10));
    const bool odd_frame = (gg_word(gg::g_starfieldFrame) & 1u) != 0;
    for (uint32_t i = 0; i < kStars; ++i) {
      const auto paint = [&](uint16_t colour) {
        return [&, colour](int16_t x, int16_t y) {
          rt_call_caller_pops(SetPortPixelIndex, from, port(), u16(x), u16(y), colour);
          return true;
        };
      };
      // Erasing comes before the move because the pixels are worked out from the stored position.
      // A star that was hidden has nothing to erase, and painting there would cut holes in the
      // ship.
      if (gg_read8(gg::g_starDrawn, i) != 0) {
        each_star_pixel(i, paint(erase));
        gg_write8(gg::g_starDrawn, i, 0);
      }
      // Big stars move on every call, by 6 or 5. Small ones move on odd frames alone, so their
      // steps of 4 and 3 average 2 and 1.5 and they seem farther away.
      if (big_star(i) || odd_frame) gg_write16(gg::g_starX, i, u16(star(gg::g_starX, i) + kStarSteps[i % 4]));
      // A star at 380 with step 6 reaches 386, passes the limit of 383 and starts again at column
      // 2 on a new random row.
      if (star(gg::g_starX, i) > kStarRightmost) {
        gg_write16(gg::g_starX, i, u16(kStarLeft));
        gg_write16(gg::g_starY, i, u16(s16(rt_call_caller_pops(RandomBelow, from, u16(kStarRows))) + kStarTop));
        gg_write8(gg::g_starDrawn, i, 0);
      }
      // The star is drawn only where all its pixels show background, which puts it behind the
      // ship. The erase must come first: a small star stands still on even frames and would
      // otherwise be blocked by its own pixel.
      const bool empty = each_star_pixel(i, [&](int16_t x, int16_t y) {
        return rt_call_caller_pops(GetPortPixelIndex, from, port(), u16(x), u16(y)) == background;
      });
      if (empty) {
        each_star_pixel(i, paint(gg_read16(gg::g_starColors, i)));
        gg_write8(gg::g_starDrawn, i, 1);
      }
    }
    // The counter may wrap from 65535 to 0, since just its lowest bit is used and the parity still
    // alternates.
    gg_set_word(gg::g_starfieldFrame, u16(gg_word(gg::g_starfieldFrame) + 1));
  });
}

void ai_install_spaceship_procs() { game_routines.window_procs[kGameSpaceshipWndProc] = SpaceshipWndProc; }
