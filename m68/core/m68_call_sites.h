#include "present/probe_tables.h"
// The places of the game the 68000-edition core and its phase tracker compare: the hook rows of the
// watched functions (present/probe_tables.cpp's order) and the return addresses of the calls they
// wait for, each named by the function that holds the call and the return address's offset.
#pragma once
#include <cstdint>

// Hook rows.

// Return addresses (segment:offset of the instruction after the call).
inline constexpr uint32_t kM68RetRunIntroAndTitleMenu0044 = 0x11E00044;  // GR_DialogOpen (dialog 148)
inline constexpr uint32_t kM68RetRunIntroAndTitleMenu00A5 = 0x11E000A5;  // CreateSequencePlayer
inline constexpr uint32_t kM68RetRunIntroAndTitleMenu01AA = 0x11E001AA;  // SeekSequence
inline constexpr uint32_t kM68RetRunIntroAndTitleMenu01E8 = 0x11E001E8;  // DestroySequencePlayer
inline constexpr uint32_t kM68RetRunIntroAndTitleMenu020A = 0x11E0020A;  // RunNewGameSetup
inline constexpr uint32_t kM68RetRunIntroAndTitleMenu0217 = 0x11E00217;  // GR_DialogClose
inline constexpr uint32_t kM68RetIntroMovieCallback06C5 = 0x11E006C5;    // GR_DialogOpen
inline constexpr uint32_t kM68RetIntroMovieCallback0729 = 0x11E00729;    // MenuZ (the title menu)
inline constexpr uint32_t kM68RetIntroMovieCallback0807 = 0x11E00807;    // LoadGameFromFileDialog
inline constexpr uint32_t kM68RetIntroMovieCallback0826 = 0x11E00826;    // CustomizeWorldDialog
inline constexpr uint32_t kM68RetIntroMovieCallback0847 = 0x11E00847;    // ShowHallOfFame
inline constexpr uint32_t kM68RetIntroMovieCallback08D7 = 0x11E008D7;    // SetGameCursor
inline constexpr uint32_t kM68RetBirthMovieCallback094E = 0x11E0094E;    // SetGameCursor
inline constexpr uint32_t kM68RetRunNewGameSetup0528 = 0x10E80528;       // MenuZ (the setup menus)
inline constexpr uint32_t kM68RetRunNewGameSetup056F = 0x10E8056F;       // RunTextInputDialog
inline constexpr uint32_t kM68RetRunNewGameSetup1256 = 0x10E81256;       // WaitForKeyOrClick, compared directly
inline constexpr uint32_t kM68RetWaitForKeyOrClick0C3D = 0x10380C3D;     // FlushInputEvents
inline constexpr uint32_t kM68RetMenuZ0AA5 = 0x12200AA5;                 // IsKeyPending
inline constexpr uint32_t kM68RetShowTextDialog0102 = 0x12200102;        // GR_DialogOpen
inline constexpr uint32_t kM68RetShowTextDialog0130 = 0x12200130;        // MenuZ
inline constexpr uint32_t kM68RetWinMain0210 = 0x10080210;               // WdwMapOpen
inline constexpr uint32_t kM68RetRequestLeaderAudience21EF = 0x116021EF;  // ShowTextDialog
inline constexpr uint32_t kM68RetRunListBoxDialog1934 = 0x10981934;      // GR_DialogOpen (dialogs 130, 131)
inline constexpr uint32_t kM68RetCustomizeWorldDialog0290 = 0x11080290;  // GR_DialogOpen (dialog 143)
inline constexpr uint32_t kM68RetShowTextNoteDialog03C7 = 0x10E003C7;    // GR_DialogOpen (dialog 135)
inline constexpr uint32_t kM68RetShowTextNoteDialog0655 = 0x10E00655;    // TextBoxDrawAndClose
inline constexpr uint32_t kM68RetShowUnitStackDialog32A4 = 0x11C032A4;   // DrawUnitStackList
inline constexpr uint32_t kM68RetChooseCityProduction1C27 = 0x11701C27;  // RunModalDialogLoop
