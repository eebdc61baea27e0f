// The About box's portable half: its dialog template and the licence text it shows (our own
// texts, then the library licence carried as resource 3). The dialog runs in win/host_about_win.cpp.
#pragma once
#include <cstdint>

#include "host/host_dialog_template.h"

inline constexpr uint16_t kHostAboutIconId = 201;
inline constexpr uint16_t kHostAboutLinkId = 202;
inline constexpr uint16_t kHostAboutLicenceId = 203;
inline constexpr uint16_t kHostAboutOkId = 1;
inline constexpr char16_t kHostAboutLink[] = u"https://qor64.example.org/";

// The licence buffer's size in characters with its terminating zero; appending stops two short of it.
inline constexpr int32_t kHostLicenceUnits = 60586;

// 260 x 196 units: icon, two credit lines, the link, "Licenses:", the licence box and OK.
void host_about_template(DialogTemplate* t);

// Our texts, then the resource's bytes (each byte one character: form feeds dropped, a lone LF
// given a CR), or a note when the resource is missing or empty; into out (kHostLicenceUnits
// units), terminated. The length without the zero.
int32_t host_about_assemble(const uint8_t* resource, uint32_t size, char16_t* out);
// The assembled text with the program's own resource 3 (Win32; the note elsewhere).
const char16_t* host_about_licences();
