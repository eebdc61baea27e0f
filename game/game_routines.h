// What the lower layers call of the game. The game fills it once at start-up; until then every
// slot holds its least working body.
#pragma once
#include <cstdint>

#include "machine/vm_callthru.h"
#include "machine/vm_fault.h"
#include "machine/vm_memory.h"

inline constexpr FarPtr kGameWinMainAddress = 0x10080000;

// Without the game the call stops where its WinMain would have been entered.
inline uint32_t game_unset_win_main(uint32_t, uint16_t, uint16_t, FarPtr, uint16_t) {
  vm_fault(kVmFaultUnsupported, kGameWinMainAddress, "call of a function that is not ported yet");
}

// The unit callbacks that the call-through table's class-9 rows reach, in the rows' order.
enum GameUnitCallback : uint32_t {
  kGameDeleteUnit,
  kGameRateDefenderCallback,
  kGameAccumulateStackStatCallback,
  kGameCountUnitOfTypeCallback,
  kGameCountUnitWithRoleCallback,
  kGameAccumulateCargoSpaceCallback,
  kGameWakeSentryUnlessCarriedCallback,
  kGameActivateCargoUnitCallback,
  kGameWakeShipCallback,
  kGameWakeUnitClearOrders,
  kGameDeleteLandUnitCallback,
  kGameDeleteNonLandUnitCallback,
  kGameDeleteAirUnitCallback,
  kGameUnitCallbackCount
};

// The game's window and dialog procedures that the call-through table's class-5 and class-7 rows
// reach, in the rows' order.
enum GameWindowProc : uint32_t {
  kGameRandomRadioProc,
  kGameRandomStaticProc,
  kGameRandomUserProc,
  kGameRegionProc,
  kGameLexoDialogSubclassProc,
  kGameDlgProc,
  kGameQorDialogProc,
  kGameListDialogSubclassProc,
  kGameUnitStackDialogSubclassProc,
  kGameModalDialogSubclassProc,
  kGameWdwMapProc,
  kGameWdwSmMapProc,
  kGameWdwStatusProc,
  kGameMenuZSubclassWndProc,
  kGameNameDialogWndProc,
  kGameTextInputSubclassWndProc,
  kGameCustomizeWorldWndProc,
  kGameCityScreenWndProc,
  kGameSpaceshipWndProc,
  kGameWindowProcCount
};
// The colour comparators that the call-through table's class-8 rows of the colour matching reach,
// in the rows' order (red, green, blue).
enum GameColourComparator : uint32_t {
  kGameCompareByRed,
  kGameCompareByGreen,
  kGameCompareByBlue,
  kGameComparatorCount
};

// The movie callbacks that the call-through table's class-4 rows reach, in the rows' order.
enum GameMovieCallback : uint32_t {
  kGameAboutMovieCallback,
  kGameIntroMovieCallback,
  kGameBirthMovieCallback,
  kGameMovieCallbackCount
};

struct GameRoutines {
  // WinMain as the runtime's start-up calls it: the Win16 arguments already pushed (Pascal order,
  // the callee pops 10 bytes), the exit code in AX.
  uint32_t (*win_main)(uint32_t ret, uint16_t instance, uint16_t prev_instance, FarPtr command_line,
                       uint16_t show) = game_unset_win_main;
  // The units' segment fills these when it is part of the program; a null slot faults 8 at the
  // callback's address, as a row without a native function does.
  VmUnitCallbackFn unit_callbacks[kGameUnitCallbackCount] = {};
  // The rooms that own the procedures fill these; an empty slot faults 8 at the row's address too.
  VmWindowProcFn window_procs[kGameWindowProcCount] = {};
  // The shell's clock timer procedure, filled by its segment in the same way.
  VmTimerProcFn timer_proc = nullptr;
  // The shell's font enumeration procedure and the colour matching's comparators, filled by their
  // segments in the same way.
  VmEnumProcFn enum_func = nullptr;
  VmCompareFn colour_comparators[kGameComparatorCount] = {};
  // The screens that play movies fill their callbacks in the same way.
  VmMovieCallbackFn movie_callbacks[kGameMovieCallbackCount] = {};
  // The find-city dialog's comparator of name pointers, filled by the map's string segment.
  VmCompareFn string_comparator = nullptr;
  // The Qorlexicon's list callback, filled by the reports' segment.
  VmListCallbackFn list_callback = nullptr;
};
inline GameRoutines game_routines;  // the table in force
