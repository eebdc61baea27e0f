// The editions' sources the presentations and the sound code read from (Amiga, Atari ST, PC-98),
// the SNES image search, and the routines the Options window's data page calls: where each kind's
// files come from, whether they are usable, and the choosers that import new ones.
#pragma once
#include <cstdint>

#include "startup/startup_run.h"

// Closes what source holds and opens it on path: a folder (nothing is checked) or a ZIP read whole
// that holds exactly one file whose base name is probe. 0, or -1 with everything closed and freed
// (the path stays).
int32_t startup_source_open(StartupSource* source, const char16_t* path, const char* probe);
// Frees the archive and image and zeroes the record; harmless on a zeroed one.
void startup_source_close(StartupSource* source);
// Opens source from the command-line path, else the settings value (moved into GameData first),
// else the edition's archive in GameData. -1 only for the value "none" (source untouched).
int32_t startup_source_from_setting(StartupSource* source, const char16_t* command_line_path, const char* key,
                                    uint32_t edition_kind, const char* probe);
// A location kept in the settings, moved into GameData: the path to use (path itself, or out).
const char16_t* startup_migrate_setting_path(uint32_t edition_kind, const char* key, const char16_t* path,
                                             char16_t out[260]);
// One named file of a StartupSource: its size (also without a buffer), or -1.
int64_t intake_source_read_file(void* source, const char* name, uint8_t* buffer, uint64_t capacity);
// The SNES cartridge image in a folder, a file or a ZIP: an owned buffer (host_free), or null;
// size receives its size (0 when none was found).
uint8_t* intake_find_snes_image(const char16_t* path, uint32_t* size);

// The Options data page (kinds as kOptionsDataKinds numbers them).
int32_t startup_choose_data_files(int32_t data_kind, void* owner);
const char16_t* startup_data_path_configured(int32_t data_kind);
const char16_t* startup_data_path_in_use(int32_t data_kind);
int32_t startup_data_state(int32_t data_kind);
// The host commands that locate the DOS and the Amiga files.
int32_t startup_locate_dos();
int32_t startup_locate_amiga();
