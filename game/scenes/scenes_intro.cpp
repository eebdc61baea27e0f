// Code segment 11E0: the intro and the title menu. The intro movie's callback shows the title menu
// where the script asks for it and carries out the choice; a new game then plays the Birth movie
// while the world is made.
#include "game/scenes/scenes_intro.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "game/map/map_menuz.h"
#include "game/reports/reports_fame.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_movie.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_standins.h"
#include "game/units/units_unit_panel.h"
#include "game/world/world_customize.h"
#include "game/world/world_file_dialogs.h"
#include "game/world/world_new_game.h"
#include "game/world/world_setup.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

using namespace game_words;
namespace sp = sequence_player;
namespace me = movie_entry;

constexpr uint16_t kWmKeyDown = 0x0100, kIntroWmLButtonDown = 0x0201;
constexpr uint16_t kIntroPmRemove = 1;

// The watched calls' return addresses.
constexpr uint32_t kStoryOpenReturn = 0x11E00044, kPaletteReturn = 0x11E0006A, kIntroCreateReturn = 0x11E000A5,
                   kIntroDestroyReturn = 0x11E00114, kBirthSeekReturn = 0x11E001AA, kWorldReturn = 0x11E001B2,
                   kBirthDestroyReturn = 0x11E001E8, kSetupReturn = 0x11E0020A, kStoryCloseReturn = 0x11E00217,
                   kMenuOpenReturn = 0x11E006C5, kMenuReturn = 0x11E00729, kLoadReturn = 0x11E00807,
                   kCustomiseReturn = 0x11E00826, kHallOfFameReturn = 0x11E00847, kMenuSeekReturn = 0x11E00889,
                   kIntroCursorReturn = 0x11E008D7, kSkipSeekReturn = 0x11E00912, kBirthCursorReturn = 0x11E0094E;
constexpr FarPtr kIntroCallback = 0x11E00221, kBirthCallback = 0x11E0091E;

constexpr uint16_t kStoryWindow = 148, kMenuDialog = 139, kCentredAndShown = 0x41;
constexpr uint16_t kCursorWait = 129, kCursorPlaying = 131, kCursorSkipped = 132;
constexpr uint16_t kSoundIntro = 3, kSoundStop = 1;
constexpr int16_t kBlackBrush = 4;  // the stock object
constexpr int16_t kSwRestore = 9;
constexpr uint32_t kBirthStart = 1000, kPastTheEnd = 100000;
constexpr int32_t kSkipFrom = 140, kSkipTo = 1164;
constexpr int32_t kIntroSkipCheck = 20, kBirthSkipCheck = 30;
constexpr uint16_t kTitleMenuFont = 6, kMenuColour = 9;
constexpr int16_t kMenuTop = 180, kMonochromeMenuTop = 10;
constexpr int16_t kLoadCancelled = -1, kMenuAgain = -1;
constexpr int16_t kChoiceLoad = 1, kChoiceCustomise = 3, kChoiceHallOfFame = 4, kChoiceQuit = 5;
constexpr uint16_t kSpriteSheet = 200, kNoticeList = 137;
constexpr uint32_t kPortRectLeft = 10, kPortRectTop = 12;  // the window rectangle in a WindowPort
constexpr uint32_t kGrafDc = 2;
constexpr uint32_t kNoticeBufferBytes = 256;

// The callback kinds, in the command entry's first parameter.
constexpr int16_t kTitleMenu = 2, kPlacePicture = 3, kNoticeText = 4;

// RunIntroAndTitleMenu's frame: the story window's port, the player, the client rectangle.
constexpr uint16_t kStoryPortLocal = 4, kPlayerLocal = 8, kClientLocal = 16;
// IntroMovieCallback's frame.
constexpr uint16_t kSavedPortLocal = 4, kWindowRectLocal = 12, kMenuPortLocal = 16, kRectLocal = 24, kClientRectLocal = 32,
                   kPictureRectLocal = 40, kMetricsLocal = 72;

// The segment's frames save DS just below BP; the locals lie below it.
FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - 2 - below)); }
int16_t rect_word(FarPtr r, uint32_t i) { return word(vm_far_add(r, 2 * i)); }
uint16_t dc_of_window_port(FarPtr port) { return static_cast<uint16_t>(vm_read16(vm_far_add(port, 2))); }

uint8_t pump(uint32_t from) { return static_cast<uint8_t>(rt_call_caller_pops(PumpMessagesCheckSkipInput, from)); }

// Plays the player until AdvanceMovie reports its end (or, with stop_on_skip, a skip was asked).
void play(uint32_t from, FarPtr player, bool stop_on_skip) {
  while (!(stop_on_skip && gg_word(gg::g_movieSkipRequested) != 0))
    if ((rt_call_caller_pops(AdvanceMovie, from, player) & 0xFFu) != 0) break;
}

// Replaces the port's colour table by a duplicate of the other's.
void copy_colour_table(uint32_t from, FarPtr port, FarPtr other) {
  const FarPtr table = vm_far_add(port, gr_port::kPalette);
  if (const uint16_t old = static_cast<uint16_t>(vm_read16(table)); old != 0) GlobalFree(old);
  vm_write16(table, vm_read16(vm_far_add(other, gr_port::kPalette)));
  rt_call_caller_pops(HandToHand, from, table);
}

void place_picture(uint32_t from, uint16_t bp, FarPtr player, FarPtr entry) {
  const FarPtr work = vm_far_add(player, sp::kFrontPort), background = vm_far_add(player, sp::kBackPort);
  const FarPtr window_port = vm_read32(player);
  const FarPtr area = vm_far_add(entry, me::kRect);
  const FarPtr client = local(bp, kClientRectLocal), r = local(bp, kPictureRectLocal);
  GetClientRect(static_cast<uint16_t>(vm_read16(window_port)), client);
  SetRect(r, 0, 0, s16(rect_word(area, 2) - rect_word(area, 0)), s16(rect_word(area, 3) - rect_word(area, 1)));
  const auto black = static_cast<uint16_t>(GetStockObject(kBlackBrush));
  FillRect(static_cast<uint16_t>(vm_read16(vm_far_add(work, gr_port::kDc))), client, black);
  constexpr uint32_t kColours = uint32_t{236} << 16;  // the copy's last argument words, 0 and 236
  rt_call_caller_pops(CopyPortBits, from, background, work, r, area, kColours);
  copy_colour_table(from, work, background);
  FillRect(dc_of_window_port(window_port), client, black);
  rt_call_caller_pops(CopyPortToWindow, from, work, window_port, area, area);
  rt_call_caller_pops(GR_PortClose, from, background);
  rt_call_caller_pops(GR_PortOpen, from, background, client, gg_word(gg::g_hGodPalette), uint32_t{0});
  rt_call_caller_pops(CopyPortBits, from, work, background, client, client, kColours);
  copy_colour_table(from, background, work);
}

void notice_text(uint32_t from, uint16_t bp, FarPtr player) {
  if (gg_word(gg::g_noPaletteDevice) != 1) return;
  const FarPtr t = local(bp, kRectLocal);
  SetRect(t, 4, 4, 512, 320);
  rt_call_caller_pops(SetPort, from, vm_read32(player));
  // The string list's entry may be 255 characters long: it gets a block of its own.
  const uint16_t block = GlobalAlloc(0x42, kNoticeBufferBytes);
  if (block == 0) return;
  const FarPtr buffer = GlobalLock(block);
  rt_call_caller_pops(GetIndString, from, buffer, kNoticeList, uint16_t{1});
  const FarPtr text = rt_call_caller_pops(PtoCstr, from, buffer);
  const uint16_t dc = static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), kGrafDc)));
  const uint16_t previous = SelectObject(dc, gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex)));
  const FarPtr metrics = local(bp, kMetricsLocal);
  GetTextMetrics(dc, metrics);
  const auto length = static_cast<int16_t>(rt16::rt_call_strlen(from, text));
  const auto width = static_cast<int16_t>(GetTextExtent(dc, text, length));
  const int16_t height = word(metrics);
  const auto x = s16(vm_idiv16(rect_word(t, 2) - rect_word(t, 0) - width, 2) + rect_word(t, 0));
  const auto y = s16(vm_idiv16(rect_word(t, 3) - rect_word(t, 1) - height, 2) + rect_word(t, 1));
  SetBkMode(dc, 1);
  SetTextAlign(dc, 0);
  SetTextColor(dc, 0x000080);
  TextOut(dc, s16(x + 1), s16(y + 2), text, length);
  TextOut(dc, s16(x + 2), s16(y + 2), text, length);
  SetTextColor(dc, 0x0000FF);
  TextOut(dc, x, y, text, length);
  SelectObject(dc, previous);
  GlobalUnlock(block);
  GlobalFree(block);
}

void title_menu(uint32_t from, uint16_t bp, FarPtr player) {
  const FarPtr window_port = vm_read32(player);
  const auto window = static_cast<uint16_t>(vm_read16(window_port));
  rt_call_caller_pops(SetGameCursor, from, kCursorWait);
  rt_call_caller_pops(SetCurrentPort, from, window_port);
  const FarPtr story = local(bp, kWindowRectLocal);
  GetWindowRect(window, story);
  for (uint32_t i = 0; i < gg::g_bodySizes.bytes(); ++i) vm_write8(gg_byte_addr(gg::g_bodySizes, i), 0);
  gg_write32(gg::g_currentMovie, 0, 0);
  rt_call_caller_pops(LoadGameSpriteSheet, from);
  gg_write32(gg::g_currentMovie, 0, player);
  rt_call_caller_pops(SetQorFont, from, kTitleMenuFont);
  const auto choice = [] { return s16(gg_word(gg::g_mainMenuChoice)); };
  for (;;) {
    gg_set_word(gg::g_mainMenuChoice, 0);
    rt16::rt_call_strcpy(from, gg_addr(gg::g_messageText), gg_addr(gg::g_szTitleMenuItems));
    ShowWindow(window, kSwRestore);
    rt_call_caller_pops(RedrawSequenceWindow, from, player);
    const FarPtr menu_variable = local(bp, kMenuPortLocal);
    if ((rt_call_caller_pops(GR_DialogOpen, kMenuOpenReturn, kMenuDialog, uint16_t{0}, menu_variable) & 0xFFu) == 0) {
      const FarPtr menu = vm_read32(menu_variable);
      rt_call_caller_pops(SkipSequenceToEnd, from, player);
      gg_set_word(gg::g_menuSunkenFrameMode, 1);
      const int16_t top = gg_word(gg::g_monochromeMode) != 0 ? kMonochromeMenuTop : kMenuTop;
      const auto chosen = rt_call_caller_pops(MenuZ, kMenuReturn, menu, gg_addr(gg::g_messageText), uint16_t{0},
                                              u16(rect_word(story, 1) + top), uint16_t{gg_read8(gg::g_uiColors, kMenuColour)},
                                              uint16_t{1}, FarPtr{0});
      gg_set_word(gg::g_mainMenuChoice, chosen);
      const FarPtr r = local(bp, kRectLocal);
      GetWindowRect(static_cast<uint16_t>(vm_read16(menu)), r);
      OffsetRect(r, s16(-word(vm_far_add(window_port, kPortRectLeft))), s16(-word(vm_far_add(window_port, kPortRectTop))));
      rt_call_caller_pops(GR_DialogClose, from, menu);
      FillRect(dc_of_window_port(window_port), r, static_cast<uint16_t>(GetStockObject(kBlackBrush)));
      rt_call_caller_pops(PlaySoundEffect, from, kSoundStop, uint16_t{0});
      if (choice() == kChoiceQuit) {
        rt_call_caller_pops(GR_DialogClose, from, window_port);
        rt_call_caller_pops(DestroySequencePlayer, from, player);
        rt_call_caller_pops(ShutdownGame, from);
      }
    }
    rt_call_caller_pops(RedrawSequenceWindow, from, player);
    if (choice() == kChoiceLoad) {
      if (s16(rt_call_caller_pops(LoadGameFromFileDialog, kLoadReturn, window)) == kLoadCancelled)
        gg_set_word(gg::g_mainMenuChoice, u16(kMenuAgain));
    } else if (choice() == kChoiceCustomise) {
      if ((rt_call_caller_pops(CustomizeWorldDialog, kCustomiseReturn, gg_addr(gg::g_worldParams)) & 0xFFFFu) != 0)
        gg_set_word(gg::g_mainMenuChoice, u16(kMenuAgain));
    } else if (choice() == kChoiceHallOfFame) {
      rt_call_caller_pops(LoadHallOfFame, from);
      rt_call_caller_pops(ShowHallOfFame, kHallOfFameReturn, u16(-1));
    }
    rt_call_caller_pops(RedrawSequenceWindow, from, player);
    if (choice() >= 0 && choice() <= kChoiceCustomise) break;
  }
  rt_call_caller_pops(SeekSequence, kMenuSeekReturn, player, kPastTheEnd);
  rt_call_caller_pops(SetGameCursor, from, kCursorPlaying);
}

}  // namespace

uint32_t RunIntroAndTitleMenu(uint32_t ret) {
  return fr_framed(VM_FN(RunIntroAndTitleMenu), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(RunIntroAndTitleMenu);
    const FarPtr port_variable = local(bp, kStoryPortLocal), player_variable = local(bp, kPlayerLocal);
    vm_write32(player_variable, 0);
    // Without the story window no movie can play: both count as finished, and the rest goes on.
    const bool window = (rt_call_caller_pops(GR_DialogOpen, kStoryOpenReturn, kStoryWindow, kCentredAndShown,
                                             port_variable) & 0xFFu) == 0;
    const FarPtr port = window ? vm_read32(port_variable) : FarPtr{0};
    if (window) rt_call_caller_pops(SetCurrentPort, from, port);
    rt_call_caller_pops(SetGodPaletteEntries, kPaletteReturn, gg_addr(gg::g_clut129Colors), uint16_t{0}, uint16_t{5},
                        uint16_t{0});
    // A movie that cannot be made counts as finished: no garbage player is advanced.
    const bool intro = window && rt_call_caller_pops(CreateSequencePlayer, kIntroCreateReturn, port, uint32_t{0},
                                                     uint16_t{0}, gg_addr(gg::g_introMovieScript), kIntroCallback,
                                                     player_variable) == 0;
    gg_set_word(gg::g_movieSkipRequested, 0);
    rt_call_caller_pops(PlaySoundEffect, from, kSoundIntro, uint16_t{0});
    if (window) {
      const FarPtr client = local(bp, kClientLocal);
      GetClientRect(static_cast<uint16_t>(vm_read16(port)), client);
      FillRect(dc_of_window_port(port), client, gg_word(gg::g_hBlackBrush));
    }
    rt_call_caller_pops(SetGameCursor, from, kCursorPlaying);
    if (intro) play(from, vm_read32(player_variable), false);
    rt_call_caller_pops(DestroySequencePlayer, kIntroDestroyReturn, intro ? vm_read32(player_variable) : FarPtr{0});
    rt_call_caller_pops(PlaySoundEffect, from, kSoundStop, uint16_t{0});
    const int16_t choice = s16(gg_word(gg::g_mainMenuChoice));
    if (choice != 0 && choice != 2 && choice != 3) {
      if (window) rt_call_caller_pops(GR_DialogClose, kStoryCloseReturn, port);
      return;
    }
    gg_set_word(gg::g_movieSkipRequested, 0);
    rt_call_caller_pops(FlushInputEvents, from);
    vm_write32(player_variable, 0);
    const FarPtr script =
        gg_word(gg::g_monochromeMode) != 0 ? gg_addr(gg::g_emptyMovieScript) : gg_addr(gg::g_birthMovieScript);
    const bool birth = window && rt_call_caller_pops(CreateSequencePlayer, from, port, uint32_t{0}, uint16_t{0},
                                                     script, kBirthCallback, player_variable) == 0;
    const FarPtr player = birth ? vm_read32(player_variable) : FarPtr{0};
    if (birth) rt_call_caller_pops(SeekSequence, kBirthSeekReturn, player, kBirthStart);
    rt_call_caller_pops(BeginWorldCreation, kWorldReturn);
    rt_call_caller_pops(SetGameCursor, from, kCursorWait);
    if (birth) play(from, player, true);
    rt_call_caller_pops(DestroySequencePlayer, kBirthDestroyReturn, player);
    rt_call_caller_pops(PlaySoundEffect, from, kSoundStop, uint16_t{0});
    if (window) rt_call_caller_pops(GR_DialogClose, from, port);
    rt_call_caller_pops(RunNewGameSetup, kSetupReturn);
  });
}

uint32_t IntroMovieCallback(uint32_t ret, FarPtr player, uint32_t position, FarPtr entry) {
  return fr_framed(VM_FN(IntroMovieCallback), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(IntroMovieCallback);
    if (entry != 0) {
      const FarPtr saved = local(bp, kSavedPortLocal);
      rt_call_caller_pops(GetPort, from, saved);
      switch (word(vm_far_add(entry, me::kParam1))) {
        case kTitleMenu: title_menu(from, bp, player); break;
        case kPlacePicture: place_picture(from, bp, player, entry); break;
        case kNoticeText: notice_text(from, bp, player); break;
        default: break;
      }
      rt_call_caller_pops(SetPort, from, vm_read32(saved));
    }
    if (vm_imod32(static_cast<int32_t>(position), kIntroSkipCheck) == 0 && pump(from) == 1) {
      gg_set_word(gg::g_movieSkipRequested, 1);
      rt_call_caller_pops(SetGameCursor, kIntroCursorReturn, kCursorSkipped);
    }
    const auto at = static_cast<int32_t>(vm_read32(vm_far_add(player, sp::kPosition)));
    if (gg_word(gg::g_movieSkipRequested) != 0 && at > kSkipFrom && at < kSkipTo)
      rt_call_caller_pops(SeekSequence, kSkipSeekReturn, player, static_cast<uint32_t>(kSkipTo));
  });
}

uint32_t BirthMovieCallback(uint32_t ret, FarPtr, uint32_t position, FarPtr) {
  return fr_framed(VM_FN(BirthMovieCallback), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(BirthMovieCallback);
    if (vm_imod32(static_cast<int32_t>(position), kBirthSkipCheck) != 0 || pump(from) != 1) return;
    rt_call_caller_pops(SetGameCursor, kBirthCursorReturn, kCursorSkipped);
    gg_set_word(gg::g_movieSkipRequested, 1);
  });
}

uint32_t PumpMessagesCheckSkipInput(uint32_t ret) {
  return fr_framed(VM_FN(PumpMessagesCheckSkipInput), ret, [&](uint16_t) {
    const FarPtr msg = gg_addr(gg::g_msg);
    bool seen = false;
    while (PeekMessage(msg, 0, 0, 0, kIntroPmRemove) != 0) {
      const uint16_t message = gg_word(gg::g_msgMessage);
      if (message == kWmKeyDown || message == kIntroWmLButtonDown) seen = true;
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    vm_regs.ax = static_cast<uint16_t>((vm_regs.ax & 0xFF00u) | (seen ? 1u : 0u));
    return static_cast<uint32_t>(vm_regs.ax);
  });
}

uint32_t LoadGameSpriteSheet(uint32_t ret) {
  return fr_framed(VM_FN(LoadGameSpriteSheet), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(LoadGameSpriteSheet);
    rt_call_caller_pops(SetGameCursor, from, kCursorSkipped);
    rt_call_caller_pops(GR_PicRead, from, kSpriteSheet, uint16_t{0}, gg_addr(gg::g_picturePort));
    rt_call_caller_pops(ExtractGameSpriteShapes, from);
    gg_set_word(gg::g_hColorTable, rt_call_caller_pops(GetPortColorTable, from, gg_addr(gg::g_picturePort)));
    rt_call_caller_pops(HandToHand, from, gg_addr(gg::g_hColorTable));
    rt_call_caller_pops(GR_PortClose, from, gg_addr(gg::g_picturePort));
  });
}

void scenes_install_callbacks() {
  game_routines.movie_callbacks[kGameIntroMovieCallback] = IntroMovieCallback;
  game_routines.movie_callbacks[kGameBirthMovieCallback] = BirthMovieCallback;
}
