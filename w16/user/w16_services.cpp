// System metrics, MessageBeep, sndPlaySound and WinHelp.
#include "w16/user/w16_services.h"

#include <cstdio>
#include <cstring>

#include "host/host_api.h"
#include "host/host_files.h"
#include "present/present_routines.h"
#include "sound/sound_routines.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_platform.h"

namespace {

constexpr uint32_t kSoundNameBytes = 16;  // an 8.3 name as the game passes it: 15 characters
constexpr uint32_t kHelpFileChars = 39;
constexpr uint16_t kMbIconAsterisk = 0x0040;

// The fixed metrics by index; the four screen entries are filled in from the screen in force.
constexpr int16_t kMetrics[] = {
    0,   0,   17, 17, 20, 1,  1,  4,  4,  17, 17, 32, 32, 32, 32, 18, 0,  0,  0,  1,  17, 17,
    0,   0,   0,  0,  0,  0,  100, 28, 18, 18, 3, 3, 100, 28, 4, 4, 64, 64, 0, 0, 0,
};
constexpr int16_t kMetricCount = static_cast<int16_t>(sizeof kMetrics / sizeof kMetrics[0]);

FarPtr scratch_string(const char* text) {
  // The count includes the terminating zero, so the copy in emulated memory is a complete string.
  const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
  const FarPtr p = w16_scratch_alloc(n);
  // A failed allocation is returned as 0 with nothing written. The caller sets the scratch mark
  // and releases it.
  if (p != 0) vm_write_bytes(p, text, n);
  return p;
}

// The 8.3 name of a sound as the emulated DOS resolves it (devices, other drives and folders
// outside the game's are refused); 0, or -1.
int32_t sound_file_name(FarPtr name, char* dos_name, uint32_t size) {
  // Zero-filled, and the loop writes at most 15 bytes, so a longer name is cut but still
  // terminated.
  char raw[kSoundNameBytes] = {};
  for (uint32_t i = 0; i + 1 < sizeof raw; ++i) {
    // Tested byte by byte, so memory past the terminator is not touched and an unreadable pointer
    // gives -1 instead of a fault.
    const uint8_t* c = vm_try_host(vm_far_add(name, i), 1);
    if (c == nullptr) return -1;
    raw[i] = static_cast<char>(*c);
    if (*c == 0) break;
  }
  const uint32_t mark = w16_scratch_mark();
  // The resolver takes a far pointer, so the bounded copy goes back into emulated memory first.
  const FarPtr copy = scratch_string(raw);
  const int32_t result = copy != 0 && w16_dos_file_name(copy, dos_name, size) == 0 ? 0 : -1;
  w16_scratch_release(mark);
  return result;
}

}  // namespace

int16_t GetSystemMetrics(int16_t index) {
  switch (index) {
    case 0:   // SM_CXSCREEN
    case 16:  // SM_CXFULLSCREEN
      return static_cast<int16_t>(w16_screen_width());
    case 1:  // SM_CYSCREEN
      return static_cast<int16_t>(w16_screen_height());
    case 17:  // SM_CYFULLSCREEN: below the caption
      // A 480-line screen gives 460.
      return static_cast<int16_t>(w16_screen_height() - 20);
    default:
      return index >= 0 && index < kMetricCount ? kMetrics[index] : 0;
  }
}

void w16_message_beep(uint16_t type) {
  present_routines.emit_sound(kW16SoundEventBeep, 0, type);
  host_beep();
}

void MessageBeep(uint16_t type) { w16_message_beep(type); }

int16_t sndPlaySound(FarPtr sound, uint16_t flags) {
  // Reported before any check, so requests that end up playing nothing are reported too.
  present_routines.emit_sound(kW16SoundEventPlay, sound, flags);
  if (sound == 0) {
    sound_routines.host_play_sound(nullptr, 0);
    return 1;
  }
  char name[kSoundNameBytes];
  if (sound_file_name(sound, name, sizeof name) != 0 || !host_file_exists(name)) {
    // Nothing is played for a refused or missing file; the program is told of the failure only if
    // it passed kW16SndNoDefault.
    return (flags & kW16SndNoDefault) != 0 ? 0 : 1;
  }
  sound_routines.host_play_sound(name, (flags & kW16SndAsync) != 0 ? 1 : 0);
  return 1;
}

int16_t WinHelp(uint16_t window, FarPtr help_file, uint16_t command, uint32_t) {
  char file[kHelpFileChars + 1];
  vm_read_string(help_file, file, sizeof file);
  char line[96];
  // The fixed text and number take 41 characters and the name at most 39, so the 80 fit the
  // buffer.
  std::snprintf(line, sizeof line, "WinHelp \"%s\" command %05u (no help viewer)", file, command);
  host_log(line);
  // Quitting help needs no viewer, so it succeeds before the message box is reached.
  if (command == kW16HelpQuit) return 1;
  const uint32_t mark = w16_scratch_mark();
  const FarPtr text = scratch_string(kW16HelpText);
  const FarPtr caption = scratch_string(kW16HelpCaption);
  MessageBox(window, text, caption, kMbIconAsterisk);
  // Released only after MessageBox returns, because the box uses both strings while it is open.
  w16_scratch_release(mark);
  return 1;
}
