// The small USER and MMSYSTEM services: system metrics, the beep, WAV sounds and help requests.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_imports.h"  // GetSystemMetrics, MessageBeep, sndPlaySound, WinHelp

inline constexpr uint16_t kW16SndAsync = 0x0001;
inline constexpr uint16_t kW16SndNoDefault = 0x0002;
inline constexpr uint16_t kW16HelpQuit = 2;
inline constexpr uint16_t kW16SoundEventPlay = 29;
inline constexpr uint16_t kW16SoundEventBeep = 30;
inline constexpr const char* kW16HelpText =
    "Help is not available: Windows 10 and 11 have no viewer for Windows 3.1 help files, so QORHELP.HLP cannot be "
    "shown.";
inline constexpr const char* kW16HelpCaption = "Qorvania Help";

// MessageBeep: reported, then the host beeps; the type does not choose the sound.
void w16_message_beep(uint16_t type);
