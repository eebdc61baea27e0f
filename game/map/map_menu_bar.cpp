// Code segment 1048: HandleMenuCommand, UpdateGameMenus, BuildShowHideMenuLabel, OpenGameHelp.
#include "game/map/map_menu_bar.h"

#include "game/ai/ai_spaceship.h"
#include "game/cities/cities_score.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_menuz.h"
#include "game/map/map_small_map.h"
#include "game/map/map_status_window.h"
#include "game/map/map_strings.h"
#include "game/reports/reports_advisors.h"
#include "game/reports/reports_lexicon.h"
#include "game/reports/reports_fame.h"
#include "game/reports/reports_history.h"
#include "game/reports/reports_world.h"
#include "game/shell/shell_about.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_main.h"
#include "game/world/world_file_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// The calls the presentations watch, and the one call that queues every key, by their return
// addresses.
constexpr uint32_t kQuitQuestionReturn = 0x1048027D, kEnqueueReturn = 0x104803B4, kHelpReturn = 0x104803BC;

// Entries of one string list: 4 or 5 starts a tool window's menu label, depending on whether the
// window is shown, and 7 or 8 supplies its name.
constexpr uint16_t kLabelList = 136, kHiddenWord = 4, kShownWord = 5, kSmMapName = 7, kStatusName = 8;
// Items 105 to 112 stand for bits 0 to 7 of the options word, in that order.
constexpr uint16_t kFirstOption = 105, kOptionCount = 8;
constexpr uint16_t kSmMapItem = 207, kStatusItem = 208, kSpaceshipItem = 506;
constexpr uint16_t kMfChecked = 8, kMfGrayed = 1, kMfEnabled = 0, kMfByCommandString = 0;
constexpr uint16_t kSpaceshipNations = 0xFE00;  // nations 1 to 7; bit 8 is nation 0's
constexpr uint16_t kHelpContents = 3;
constexpr uint16_t kQuitKey = 369, kPassKey = 0xFFFE;
// Byte offset in a window's data record; a non-zero byte there counts as shown.
constexpr uint32_t kDataShown = 44;
// Enough for a length byte and the 255 characters it can count.
constexpr uint16_t kLabelBytes = 256;

// The first word of a window port is its window handle.
uint16_t map_window() { return static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort))); }

void queue_key(uint16_t key) { rt_call_caller_pops(EnqueueKey, kEnqueueReturn, key); }

// The letter each of the map commands 701 to 709 queues.
constexpr char kMapLetters[] = "acbvrihmq";

}  // namespace

// Handles the ranges of related ids first and single ids in the switch. AX is 1 only when a quit
// was requested; every other command, and an unknown id, gives 0.
uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t) {
  return fr_framed(VM_FN(HandleMenuCommand), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(HandleMenuCommand);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    uint16_t result = 0;
    if (id >= kFirstOption && id < kFirstOption + kOptionCount) {
      // Flips one option: id 107 toggles bit 2, value 4. The menu refresh that follows sets the
      // check marks from the new word.
      gg_set_word(gg::g_gameOptions, gg_word(gg::g_gameOptions) ^ static_cast<uint16_t>(1u << (id - kFirstOption)));
      rt_call_caller_pops(UpdateGameMenus, from);
    } else if ((id >= 301 && id <= 313) || id == 315 || id == 316 || id == 318) {
      // 301 is sent as 0, 313 as 12 and 318 as 17. The gaps 314 and 317 reach the switch and do
      // nothing.
      rt_call_caller_pops(PostOrderMenuKey, from, u16(id - 301));
    } else if (id >= 601 && id <= 606) {
      rt_call_caller_pops(ShowQorlexiconSection, from, u16(id - 601));
    } else if (id >= 701 && id <= 709) {
      // The range test keeps the index within 0 to 8, so the string's terminating zero is not
      // queued: 701 queues a and 709 queues q.
      queue_key(static_cast<uint8_t>(kMapLetters[id - 701]));
    } else if ((id >= 201 && id <= 205) || id == 802) {
      rt_call_caller_pops(DebugBreakHook, from);
    } else {
      switch (id) {
        case 101: rt_call_caller_pops(SaveGameAsDialog, from); break;
        case 102: queue_key('='); break;
        case 103: queue_key('-'); break;
        case 104: queue_key('?'); break;
        case 113: queue_key(kPassKey); break;
        case 114:
          // This item quits without a question and stores 2; the confirmed quit below stores 1, so
          // readers of the global can tell them apart.
          gg_set_word(gg::g_quitRequested, 2);
          result = 1;
          queue_key(kQuitKey);
          break;
        case 115: {
          const FarPtr text = gg_addr(gg::g_messageText);
          // Emptying the buffer first makes the append start at its beginning, so no earlier
          // message precedes the question.
          vm_write8(text, 0);
          rt16::rt_call_strcat(from, text, gg_addr(gg::g_szQuitConfirmMenu));
          const auto answer = static_cast<uint16_t>(
              rt_call_caller_pops(ShowTextDialog, kQuitQuestionReturn, text, uint16_t{0}, uint16_t{0}));
          // Any answer other than 1 queues nothing and leaves the quit flag as it was.
          if (answer == 1) {
            queue_key(kQuitKey);
            gg_set_word(gg::g_quitRequested, 1);
            result = 1;
          }
          break;
        }
        case kSmMapItem: rt_call_caller_pops(ToggleSmMapWindow, from); break;
        case kStatusItem: rt_call_caller_pops(ToggleStatusWindow, from); break;
        case 401: rt_call_caller_pops(ShowCityStatus, from, human); break;
        case 402: rt_call_caller_pops(ShowMilitaryReport, from, human); break;
        case 403: rt_call_caller_pops(ShowIntelligenceAdvisor, from); break;
        case 404: rt_call_caller_pops(ShowAttitudeAdvisor, from, human); break;
        case 405: rt_call_caller_pops(ShowTradeReport, from, human); break;
        case 406: rt_call_caller_pops(ShowScienceReport, from, human); break;
        case 501: rt_call_caller_pops(ShowWondersOfTheWorld, from); break;
        case 502: rt_call_caller_pops(ShowTopFiveCities, from); break;
        case 503: rt_call_caller_pops(ShowQorvaniaScore, from, human, uint16_t{1}); break;
        case 504: rt_call_caller_pops(ShowWorldMap, from, uint16_t{1}); break;
        case 505: rt_call_caller_pops(ShowDemographicsReport, from, human); break;
        case kSpaceshipItem: rt_call_caller_pops(ShowSpaceshipOfChosenNation, from); break;
        case 801: rt_call_caller_pops(OpenGameHelp, kHelpReturn); break;
        case 803: rt_call_caller_pops(ShowAboutBox, from); break;
        default: break;
      }
    }
    return rt_set_ax(result);
  });
}

uint32_t UpdateGameMenus(uint32_t ret) {
  return fr_framed(VM_FN(UpdateGameMenus), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(UpdateGameMenus);
    // The label lives on the machine's stack because the called routines take far pointers; both
    // tool entries reuse it.
    const FarPtr label = vm_stack_ptr(u16(bp - kLabelBytes));
    const uint16_t window = map_window();
    const uint16_t menu = GetMenu(window);
    const uint16_t options = gg_word(gg::g_gameOptions);
    // Sets or clears every check mark from the options word, so the result does not depend on the
    // menu's previous state.
    for (uint16_t i = 0; i < kOptionCount; ++i)
      CheckMenuItem(menu, u16(kFirstOption + i), ((options >> i) & 1u) != 0 ? kMfChecked : 0);
    const struct {
      const GameGlobal* port;
      uint16_t name, item;
    } kTools[] = {{&gg::g_worldMapWindowPort, kSmMapName, kSmMapItem}, {&gg::g_statusWindowPort, kStatusName, kStatusItem}};
    for (const auto& t : kTools) {
      rt_call_caller_pops(BuildShowHideMenuLabel, from, gg_addr(*t.port), t.name, label);
      // The label is built with a leading length byte, but ModifyMenu needs a zero-terminated
      // string, so it is converted in place first.
      rt_call_caller_pops(PtoCstr, from, label);
      // The item's own id is passed again as the new id, so it keeps sending the same command
      // after the text changes.
      ModifyMenu(menu, t.item, kMfByCommandString, t.item, label);
    }
    // Nation n has bit 8 + n, so nation 3 is 0x0800. Bit 8 alone leaves the item grayed.
    EnableMenuItem(menu, kSpaceshipItem, (gg_word(gg::g_spaceshipFlags) & kSpaceshipNations) != 0 ? kMfEnabled : kMfGrayed);
    // Windows does not redraw a changed menu bar by itself.
    DrawMenuBar(window);
  });
}

// Builds the label as a length-prefixed string: state word, space, window name. A port without a
// window gives an empty label.
uint32_t BuildShowHideMenuLabel(uint32_t ret, FarPtr port, uint16_t name_index, FarPtr label) {
  return fr_framed(VM_FN(BuildShowHideMenuLabel), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(BuildShowHideMenuLabel);
    const FarPtr blank = vm_stack_ptr(u16(bp - kLabelBytes)), name = vm_stack_ptr(u16(bp - 2 * kLabelBytes));
    const FarPtr space = gg_addr(gg::g_pstrSpace);
    const uint8_t length = vm_read8(space);
    // Copies the length byte as well as the text, hence the inclusive bound. The 32-bit counter
    // lets a length of 255 end the loop, where a byte counter would wrap.
    for (uint32_t i = 0; i <= length; ++i) vm_write8(vm_far_add(blank, i), vm_read8(vm_far_add(space, i)));
    vm_write8(label, 0);
    if (vm_read16(port) == 0) return;
    const auto data = static_cast<uint16_t>(rt_call_caller_pops(GetWindowDataHandle, from, port));
    // The hidden word is the default, and it stays when the window has no data record; the shown
    // word replaces it only when the record's byte is set.
    rt_call_caller_pops(GetIndString, from, label, kLabelList, kHiddenWord);
    if (data != 0) {
      // The byte is read while the record is locked, and the lock is released before any further
      // string call.
      const bool shown = vm_read8(vm_far_add(GlobalLock(data), kDataShown)) != 0;
      GlobalUnlock(data);
      if (shown) rt_call_caller_pops(GetIndString, from, label, kLabelList, kShownWord);
    }
    rt_call_caller_pops(GetIndString, from, name, kLabelList, name_index);
    // The order matters, because each call appends to what the label already holds.
    rt_call_caller_pops(PStrCat, from, label, blank);
    rt_call_caller_pops(PStrCat, from, label, name);
  });
}

uint32_t OpenGameHelp(uint32_t ret) {
  return fr_framed(VM_FN(OpenGameHelp), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(OpenGameHelp);
    const auto drive = s16(gg_word(gg::g_startupDrive));
    // _chdrive counts drives from 1, so 3 is C, and returns 0 on success. The startup directory is
    // entered only after its drive was selected; zero or a negative value skips both steps.
    if (drive > 0 && rt_call_caller_pops(rt16::_chdrive, from, u16(drive)) == 0)
      rt_call_caller_pops(rt16::chdir, from, gg_addr(gg::g_startupDir));
    // Help is opened whether or not the drive and directory could be changed.
    WinHelp(map_window(), gg_addr(gg::g_szHelpFileName), kHelpContents, 0);
  });
}
