// The records start-up keeps for the whole run: the command line, the program's places, where the
// editions' files come from and the sources opened on them. The start-up sequence fills them in
// order; the Options routines, the choosers and the host's routines read them afterwards. Main
// thread only.
#pragma once
#include <cstdint>

#include "formats/zip_memory.h"
#include "startup/intake/intake.h"
#include "startup/startup_cmdline.h"

// An edition's files opened at start (Amiga, Atari ST, PC-98) or by a chooser: a folder, or a ZIP
// held whole in memory with the folder part of its probe file.
struct StartupSource {
  char16_t path[260];    // the folder (as given, or ending in "\" when it came from a chosen file) or the ZIP
  uint8_t* zip_image;    // the whole ZIP (owned), null for a folder
  uint32_t zip_size;
  ZipArchive archive;    // over zip_image
  char prefix[256];      // the probe file's folder inside the ZIP with its final "/", "" at the top
};

// The program's places; both folders are zeroed before they are filled.
struct StartupPaths {
  char16_t program_folder[260];   // the folder of the running executable
  char16_t settings_folder[260];  // %LOCALAPPDATA%\qor64, empty when it cannot be found
  const char16_t* music_arg;      // CommandLineOptions' --music-sfx text
};

// Options data kinds (the Options window's numbering): 0 Windows, 1 DOS, 2 Amiga, 3 music and
// sound, 4 Atari ST, 5 PC-98, 6 SNES.
inline constexpr int32_t kOptionsDataKinds = 7;

struct StartupRun {
  CommandLineOptions options;
  StartupPaths paths;
  DataLocations locations;
  StartupSource amiga;
  StartupSource atari;
  StartupSource pc98;
  char16_t snes_path[260];                      // the SNES image's folder or ZIP once its sound bank loaded
  uint8_t changed_this_run[kOptionsDataKinds];  // files imported this run (they count from the next start)
  uint8_t* program_image;                       // the accepted qor.exe (owned), handed to the loader
  uint32_t program_size;
};

inline StartupRun startup_run{};
