// Code segment 1008: the game's fonts, the display test and the preferences file.
#include "game/shell/shell_prefs.h"

#include <utility>

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/shell/shell_about.h"
#include "game/shell/shell_hooks.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

// Records what the display can do, builds and deletes the table of game fonts, and moves one
// preferences record between memory and its file. CreateQorFonts starts a system enumeration that
// calls back into EnumFunc, which appends handles to g_qorFonts and advances g_qorFontCount;
// DeleteQorFonts later walks the same slots. LoadPreferences and SavePreferences share the record
// at g_preferences, whose copy of the game options is separate from the live g_gameOptions.
// shell_install_callbacks puts EnumFunc where the call-through table finds it, so it has to run
// before the fonts are enumerated.
constexpr int16_t kBitsPixel = 12, kPlanes = 14, kNumColors = 24, kRasterCaps = 38;
constexpr uint16_t kRcPalette = 0x0100;
constexpr uint16_t kRasterFontType = 1;
constexpr uint32_t kLogFontClipPrecision = 15, kLogFontFaceName = 18;
constexpr uint16_t kClipStrokeOnly = 0x0F;
constexpr uint16_t kPrefixLength = 3;
constexpr uint16_t kFontSlots = 30;
// Both the read and the write use this size, so the record's layout in memory is also the file's
// format.
constexpr uint16_t kRecordBytes = 26;
constexpr uint32_t kWindowRectInData = 20;
constexpr int16_t kHfileError = -1;

}  // namespace

uint32_t DetectDisplayCaps(uint32_t ret) {
  return fr_framed(VM_FN(DetectDisplayCaps), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(DetectDisplayCaps);
    const uint16_t dc = rt_call_pascal(GetDC_adapter, from, uint16_t{0});
    // Multiplying bits per pixel by planes gives the depth for packed and planar devices alike: 8
    // x 1 is 8, and 1 x 4 is 4.
    const int16_t depth = static_cast<int16_t>(rt_call_pascal(GetDeviceCaps_adapter, from, dc, kBitsPixel) *
                                               rt_call_pascal(GetDeviceCaps_adapter, from, dc, kPlanes));
    const auto raster = static_cast<uint16_t>(rt_call_pascal(GetDeviceCaps_adapter, from, dc, kRasterCaps));
    gg_set_word(gg::g_noPaletteDevice, (raster & kRcPalette) != 0 ? 0 : 1);
    uint16_t sixteen = 0;
    // Depth 4 settles the matter alone; at depth 8 the reported colour count must also be 16.
    // Other depths leave the flag 0.
    if (depth == 4) sixteen = 1;
    else if (rt_call_pascal(GetDeviceCaps_adapter, from, dc, kNumColors) == 16 && depth == 8) sixteen = 1;
    gg_set_word(gg::g_is16ColorDisplay, sixteen);
    rt_call_pascal(ReleaseDC_adapter, from, uint16_t{0}, dc);
  });
}

uint32_t DeleteQorFonts(uint32_t ret) {
  return fr_framed(VM_FN(DeleteQorFonts), ret, [](uint16_t) {
    // Walks all the slots, not just g_qorFontCount of them. A creation that returned 0 still took
    // a slot in EnumFunc, so zeros can lie between live handles.
    for (uint16_t i = 0; i < kFontSlots; ++i) {
      const uint16_t font = gg_read16(gg::g_qorFonts, i);
      if (font != 0) rt_call_pascal(DeleteObject_adapter, VM_FROM(DeleteQorFonts), font);
    }
  });
}

uint32_t LoadPreferences(uint32_t ret) {
  return fr_framed(VM_FN(LoadPreferences), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(LoadPreferences);
    // Taken from the record before the file is tried, so a file that does not open still leaves
    // the live options equal to the record's.
    gg_set_word(gg::g_gameOptions, gg_word(gg::g_prefGameOptions));
    const int16_t file = rt_call_pascal(_lopen_adapter, from, gg_addr(gg::g_strPrefsReadName), int16_t{0});
    if (file == kHfileError) return;
    rt_call_pascal(_lread_adapter, from, file, gg_addr(gg::g_preferences), kRecordBytes);
    rt_call_pascal(_lclose_adapter, from, file);
    // Copied again because the read may have replaced the options in the record.
    gg_set_word(gg::g_gameOptions, gg_word(gg::g_prefGameOptions));
  });
}

uint32_t SavePreferences(uint32_t ret) {
  return fr_framed(VM_FN(SavePreferences), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(SavePreferences);
    // _chdrive counts drives from 1 (3 is C:), so 0 or less skips both changes and the file goes
    // to the current folder.
    const auto drive = static_cast<int16_t>(gg_word(gg::g_startupDrive));
    // A drive that cannot be chosen leaves the file to the current folder; a folder that cannot be
    // entered keeps it from being written anywhere else.
    if (drive > 0 && rt_call_caller_pops(rt16::_chdrive, from, static_cast<uint16_t>(drive)) == 0 &&
        rt_call_caller_pops(rt16::chdir, from, gg_addr(gg::g_startupDir)) != 0)
      return;
    // _lcreat empties an existing file, so from here on the old preferences are gone.
    const int16_t file = rt_call_pascal(_lcreat_adapter, from, gg_addr(gg::g_strPrefsWriteName), int16_t{0});
    if (file == kHfileError) return;
    gg_set_word(gg::g_prefGameOptions, gg_word(gg::g_gameOptions));
    // Each pair names a window's data handle and the place of its rectangle in the record; the map
    // window's rectangle opens the record.
    const std::pair<const GameGlobal*, const GameGlobal*> windows[] = {
        {&gg::g_hWorldMapWindowData, &gg::g_prefWorldMapWindowRect},
        {&gg::g_hMapWindowData, &gg::g_preferences},
        {&gg::g_hStatusWindowData, &gg::g_prefStatusWindowRect}};
    for (const auto& [handle_global, rect] : windows) {
      const uint16_t handle = gg_word(*handle_global);
      // The block's address holds only while it is locked, so the four rectangle words are copied
      // before the unlock.
      const FarPtr data = rt_call_pascal(GlobalLock_adapter, from, handle);
      for (uint32_t i = 0; i < 8; i += 2)
        vm_write16(vm_far_add(gg_addr(*rect), i), vm_read16(vm_far_add(data, kWindowRectInData + i)));
      if (handle != 0) rt_call_pascal(GlobalUnlock_adapter, from, handle);
    }
    rt_call_pascal(_llseek_adapter, from, file, int32_t{0}, int16_t{0});
    rt_call_pascal(_lwrite_adapter, from, file, gg_addr(gg::g_preferences), kRecordBytes);
    rt_call_pascal(_lclose_adapter, from, file);
  });
}

// Runs inside the EnumFonts call of CreateQorFonts. Both exits answer 1, because 0 would end the
// enumeration before the remaining faces were seen.
uint32_t EnumFunc(uint32_t ret, FarPtr logfont, FarPtr, uint16_t font_type, uint32_t) {
  return fr_framed(VM_FN(EnumFunc), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(EnumFunc);
    if ((font_type & kRasterFontType) == 0) return rt_set_ax(1);
    const uint32_t same = rt_call_caller_pops(rt16::strncmp, from, vm_far_add(logfont, kLogFontFaceName),
                                              gg_addr(gg::g_strQorFontPrefix), kPrefixLength);
    // The table ends after its 30 slots: a face past them is neither made nor counted, where the
    // game's own loop would write into the globals that follow.
    const uint16_t count = gg_word(gg::g_qorFontCount);
    if (static_cast<uint16_t>(same) == 0 && count < kFontSlots) {
      // Changed in the system's LOGFONT before the creation reads it; the size, weight and face
      // name stay as enumerated.
      vm_write8(vm_far_add(logfont, kLogFontClipPrecision), kClipStrokeOnly);
      gg_write16(gg::g_qorFonts, count, rt_call_pascal(CreateFontIndirect_adapter, from, logfont));
      gg_set_word(gg::g_qorFontCount, static_cast<uint16_t>(count + 1));
    }
    rt_call_caller_pops(DebugBreakHook, from);
    return rt_set_ax(1);
  });
}

uint32_t CreateQorFonts(uint32_t ret) {
  return fr_framed(VM_FN(CreateQorFonts), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(CreateQorFonts);
    const uint16_t dc = rt_call_pascal(GetDC_adapter, from, uint16_t{0});
    const FarPtr proc =
        rt_call_pascal(MakeProcInstance_adapter, from, FarPtr{VM_FN(EnumFunc)->address}, gg_word(gg::g_hInstance));
    gg_write32(gg::g_lpfnEnumFontProc, 0, proc);
    // With a null face name EnumFonts reports one font of each typeface. It calls proc before
    // returning, so the instance thunk can be freed only afterwards.
    rt_call_pascal(EnumFonts_adapter, from, dc, FarPtr{0}, proc, uint32_t{0});
    rt_call_pascal(FreeProcInstance_adapter, from, proc);
    rt_call_pascal(ReleaseDC_adapter, from, uint16_t{0}, dc);
  });
}

void shell_install_callbacks() {
  game_routines.enum_func = EnumFunc;
  game_routines.movie_callbacks[kGameAboutMovieCallback] = AboutMovieCallback;
}
