// Code segment 11B8: the event animations. Both wait on TickCount from a start mark, so a slow
// machine shows frames late rather than fewer of them.
#include "game/scenes/scenes_events.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_startup.h"
#include "game/map/map_tiles.h"
#include "game/scenes/scenes_city_view.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_goto.h"
#include "game/units/units_standins.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using game_words::s16;
using game_words::u16;

// The calls of AnimatePaletteFromGrPort that the presentations watch.
constexpr uint32_t kExplosionPaletteCall = 0x11B80C90, kFoundingPaletteCall = 0x11B815A7;

constexpr uint16_t kExplosionPicture = 144, kExplosionColours = 72, kExplosionColourCount = 80;
constexpr uint16_t kExplosionSound = 42, kSoundEffectsOn = 0x10;
constexpr int32_t kExplosionFrames = 28, kFrameSide = 88, kFramePitch = 90, kFrameMargin = 2, kSquare = 32;
constexpr uint32_t kExplosionDelay = 170, kExplosionStep = 5;
constexpr int32_t kShortRun = 63, kLongRun = 139;

constexpr uint16_t kStoryDialog = 148, kStoryDialogFlags = 0x41, kBusyCursor = 132, kArrowCursor = 129;
constexpr uint16_t kGroundPicture = 3333, kFiguresPicture = 3347, kGroundColours = 72, kFigureColours = 168;
constexpr uint16_t kFigureColourCount = 64, kShownColourCount = 160, kAllColours = 256;
constexpr uint16_t kCaptionFont = 8, kPlainFont = 1, kCaptionColour = 14;
constexpr uint32_t kScreenFontField = 16;
constexpr int32_t kFirstStep = 80, kLastStep = 119, kStepTicks = 12, kGroupWidth = 128, kGroupHeight = 60;

// Local bytes (below BP). The founding's figure picture and its work picture share a place: the one
// is closed before the other opens.
constexpr uint16_t kBlastPicture = gr_port::kBytes, kBlastRect = kBlastPicture + 8, kBlastTarget = kBlastRect + 8;
constexpr uint16_t kBlastFrame = kBlastTarget + 8, kBlastClip = kBlastFrame + 8;
constexpr uint16_t kFoundGround = gr_port::kBytes, kFoundWork = kFoundGround + gr_port::kBytes;
constexpr uint16_t kFoundRect = kFoundWork + 8, kFoundPlace = kFoundRect + 8, kFoundWindow = kFoundPlace + 4;

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
uint16_t port_palette(FarPtr port) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kPalette))); }
int16_t port_word(FarPtr port, uint32_t offset) { return s16(vm_read16(vm_far_add(port, offset))); }
void set_rect(FarPtr r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetRect(r, s16(static_cast<uint32_t>(left)), s16(static_cast<uint32_t>(top)), s16(static_cast<uint32_t>(right)),
          s16(static_cast<uint32_t>(bottom)));
}
bool input_waiting(uint32_t from) {
  return (rt_call_caller_pops(IsKeyPending, from) & 0xFFu) != 0 || (rt_call_caller_pops(Button, from) & 0xFFFFu) != 0;
}

}  // namespace

uint32_t AnimateNuclearExplosion(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(AnimateNuclearExplosion), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(AnimateNuclearExplosion);
    const FarPtr picture = local(bp, kBlastPicture), r = local(bp, kBlastRect);
    const FarPtr target = local(bp, kBlastTarget), frame = local(bp, kBlastFrame), clip = local(bp, kBlastClip);
    // A picture that cannot be read leaves an open port without pixels: closed, and nothing more.
    if ((rt_call_caller_pops(GR_PicRead, from, kExplosionPicture, kExplosionColours, picture) & 0xFFFFu) != 0 ||
        vm_read16(vm_far_add(picture, gr_port::kPixels)) == 0) {
      rt_call_caller_pops(GR_PortClose, from, picture);
      return;
    }
    const FarPtr map_window = gg_addr(gg::g_mapWindowPort), scratch = gg_addr(gg::g_offscreenPort);
    const FarPtr map_picture = gg_addr(gg::g_mapOffscreenPort);
    rt_call_caller_pops(AnimatePaletteFromGrPort, kExplosionPaletteCall, map_window, picture, kExplosionColours,
                        kExplosionColourCount);
    rt_call_caller_pops(CopyPaletteEntries, from, port_palette(picture), kExplosionColours, port_palette(scratch),
                        kExplosionColours, kExplosionColourCount);
    const uint32_t t0 = rt_call_caller_pops(TickCount, from);
    rt_call_caller_pops(PlaySoundEffect, from, kExplosionSound, uint16_t{0});
    uint16_t frames[kExplosionFrames];
    for (int32_t k = 0; k < kExplosionFrames; ++k) {
      const int32_t left = (k % 7) * kFramePitch + kFrameMargin, top = (k / 7) * kFramePitch + kFrameMargin;
      set_rect(r, left, top, left + kFrameSide, top + kFrameSide);
      frames[k] = static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, picture, r));
    }
    rt_call_caller_pops(GR_PortClose, from, picture);

    const int32_t column = s16(rt_call_caller_pops(WrapMapX, from, u16(s16(x) - s16(gg_read16(gg::g_mapViewLeft)))));
    const int32_t sx = column * kSquare - s16(gg_read16(gg::g_mapScrollX)) - 28;
    const int32_t sy = (s16(y) - s16(gg_read16(gg::g_mapViewTop))) * kSquare - s16(gg_read16(gg::g_mapScrollY)) - 28;
    set_rect(target, sx, sy, sx + kFrameSide, sy + kFrameSide);
    set_rect(frame, 0, 0, kFrameSide, kFrameSide);

    while (rt_call_caller_pops(TickCount, from) < t0 + kExplosionDelay) {
    }
    const int32_t n = (gg_read16(gg::g_gameOptions) & kSoundEffectsOn) != 0 ? kLongRun : kShortRun;
    uint32_t t = rt_call_caller_pops(TickCount, from);
    rt_call_caller_pops(SetGrPort, from, scratch);
    rt_call_caller_pops(SetGrPort, from, map_picture);
    for (int32_t i = 0; i < n; ++i) {
      rt_call_caller_pops(CopyPortBits, from, map_picture, scratch, target, frame, uint32_t{0});
      const int32_t k = i < kExplosionFrames ? i : i % 7 + 21;
      rt_call_caller_pops(DrawTile, from, frames[k], scratch, uint16_t{0}, uint16_t{0}, uint16_t{0});
      rt_call_caller_pops(CopyPortToWindow, from, scratch, map_window, frame, target);
      t += kExplosionStep;
      while (rt_call_caller_pops(TickCount, from) < t) rt_call_caller_pops(UpdateActiveAnimation, from);
    }
    for (uint16_t tile : frames) rt_call_caller_pops(TileDispose, from, tile);
    rt_call_caller_pops(SetPort, from, map_window);
    set_rect(clip, 0, 0, 32767, 32767);
    rt_call_caller_pops(ClipRect, from, clip);
    rt_call_caller_pops(SetGrPort, from, map_picture);
  });
}

uint32_t ShowCityFoundedAnimation(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(ShowCityFoundedAnimation), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowCityFoundedAnimation);
    const FarPtr ground = local(bp, kFoundGround), work = local(bp, kFoundWork), r = local(bp, kFoundRect);
    const FarPtr place = local(bp, kFoundPlace), window_variable = local(bp, kFoundWindow);
    rt_call_caller_pops(SetGameCursor, from, kBusyCursor);
    if ((rt_call_caller_pops(GR_DialogOpen, from, kStoryDialog, kStoryDialogFlags, window_variable) & 0xFFFFu) != 0)
      return;
    const FarPtr window = vm_read32(window_variable);
    rt_call_caller_pops(FillRectLogical, from, gg_read32(gg::g_pScreenPort), uint16_t{0}, uint16_t{0}, uint16_t{320},
                        uint16_t{200}, uint16_t{1});
    rt_call_caller_pops(LoadPictureToPortBitmap, from, kGroundPicture, kGroundColours, ground);
    const FarPtr figures = work;
    rt_call_caller_pops(GR_PicRead, from, kFiguresPicture, kFigureColours, figures);
    rt_call_caller_pops(CopyPaletteEntries, from, port_palette(figures), kFigureColours, port_palette(ground),
                        kFigureColours, kFigureColourCount);
    rt_call_caller_pops(AnimatePaletteFromGrPort, kFoundingPaletteCall, window, ground, kGroundColours,
                        kShownColourCount);
    rt_call_caller_pops(SetGrPort, from, ground);
    uint16_t frames[4];
    for (int32_t k = 0; k < 4; ++k) {
      set_rect(r, 1, vm_idiv16((16 * k + 1) * 192, 100), 76, vm_idiv16((16 * k + 16) * 192, 100));
      frames[k] = static_cast<uint16_t>(rt_call_caller_pops(TileExtract, from, figures, r));
    }
    rt_call_caller_pops(GR_PortClose, from, figures);
    rt_call_caller_pops(SetGrPort, from, ground);

    const FarPtr message = gg_addr(gg::g_messageText);
    vm_write8(message, 0);
    rt_call_caller_pops(AppendCityName, from, city);
    rt_call_caller_pops(rt16::strcat, from, message, gg_addr(gg::g_strFoundedCaptionMiddle));
    rt_call_caller_pops(AppendGameYearText, from);
    rt_call_caller_pops(rt16::strcat, from, message, gg_addr(gg::g_strFoundedCaptionEnd));
    const FarPtr font = vm_far_add(gg_read32(gg::g_pScreenPort), kScreenFontField);
    vm_write16(font, kCaptionFont);
    rt_call_caller_pops(DrawCenteredShadowedScreenText, from, message, uint16_t{160}, uint16_t{4}, kCaptionColour);
    vm_write16(font, kPlainFont);
    set_rect(r, 0, 0, port_word(ground, gr_port::kWidth), port_word(ground, gr_port::kHeight));
    rt_call_caller_pops(CopyPortToWindow, from, ground, window, r, r);

    set_rect(r, 0, 0, kGroupWidth, kGroupHeight);
    rt_call_caller_pops(GR_PortOpen, from, work, r,
                        static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, window)), uint32_t{0});
    rt_call_caller_pops(SetGrPort, from, work);
    rt_call_caller_pops(CopyPaletteEntries, from, port_palette(ground), uint16_t{0}, port_palette(work), uint16_t{0},
                        kAllColours);

    rt_call_caller_pops(FlushInputEvents, from);
    uint32_t t = rt_call_caller_pops(TickCount, from);
    for (int32_t v = kFirstStep; v <= kLastStep; ++v) {
      set_rect(place, 0, 0, kGroupWidth, kGroupHeight);
      OffsetRect(place, vm_idiv16(16 * v, 10), 192);
      rt_call_caller_pops(CopyPortBits, from, ground, work, place, r, uint32_t{0});
      for (int32_t k = 0; k < 4; ++k)
        rt_call_caller_pops(DrawTile, from, frames[(k + v) % 4], work, u16(vm_idiv16(208 * k, 10)),
                            u16(vm_idiv16((10 * k % 16) * 192, 100)), uint16_t{0});
      rt_call_caller_pops(CopyPortToWindow, from, work, window, r, place);
      while (rt_call_caller_pops(TickCount, from) - t < static_cast<uint32_t>(kStepTicks)) {
      }
      t += kStepTicks;
      if (input_waiting(from)) break;
    }

    vm_write8(message, 0);
    for (uint16_t tile : frames) rt_call_caller_pops(TileDispose, from, tile);
    rt_call_caller_pops(GR_PortClose, from, work);
    rt_call_caller_pops(GR_PortClose, from, ground);
    rt_call_caller_pops(GR_DialogClose, from, window);
    rt_call_caller_pops(SetGameCursor, from, kArrowCursor);
    if ((rt_call_caller_pops(IsKeyPending, from) & 0xFFu) == 0) rt_call_caller_pops(ShowCityView, from, city, uint16_t{0xFFFD});
    rt_call_caller_pops(FlushInputEvents, from);
  });
}
