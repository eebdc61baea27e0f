// The DOS data set: the one in-memory copy of the DOS edition's files that the DOS presentations
// draw from, opened once at start-up and then read by number. It also keeps the DOS engine's
// diagnostic counters and issue records, and the census of the game's file dialogs.
#pragma once
#include <cstdint>

#include "formats/dos/dosfmt_descriptor.h"
#include "formats/dos/dosfmt_exe.h"
#include "formats/dos/dosfmt_files.h"
#include "formats/dos/dosfmt_picture.h"
#include "formats/dos/dosfmt_sheet_builders.h"
#include "formats/dos/dosfmt_text.h"

enum DosDataStatus : int32_t {
  kDosUsable = 0,
  kDosNotFound = 1,
  kDosAbsent = 2,
  kDosOtherSize = 3,
  kDosOtherDigest = 4,
  kDosUnreadable = 5,
  kDosUndecodable = 6,
  kDosNoTable = 7,
};

inline constexpr int32_t kDosCounterCount = 33;
inline constexpr int32_t kDosIssueKinds = 5;
inline constexpr int32_t kDosIssueRecords = 32;
inline constexpr uint32_t kDosMessageBytes = 768;

enum DosCounter : int32_t {
  kDosCountFile = 2,
  kDosCountTable = 3,
  kDosCountFont = 4,
  kDosCountText = 5,
  kDosCountClosed = 6,
};

struct DosDataIssue {
  uint16_t key;                    // what the count hook returned
  uint32_t count[kDosIssueKinds];  // per issue kind
};

// The five pictures the style sheets are cut from: SP299.PIC, TER257.PIC, SP257.PIC, SPRITES.PIC,
// TORCH.PIC.
struct DosBinding {
  const DosPicture* pictures[5];
};

using DosCountHook = uint16_t (*)(int32_t issue_kind, const uint32_t* counters);

int32_t dos_data_open();
int32_t dos_data_status();
const char* dos_data_error_text();
int32_t dos_data_failed_file();
void dos_data_close();
const DosProgramImage* dos_data_set();
// The file index of the program in use: 0 (QOR.EXE) or 158 (QOR_UNP.EXE).
int32_t dos_data_program_file();
int32_t dos_data_bind(DosBinding* out, uint16_t main_colours[8], uint16_t second_colours[8]);

const uint8_t* dos_data_file(int32_t n, uint32_t* size);
int32_t dos_data_file_index(const char* name);
int32_t dos_data_file_valid(int32_t n);
int32_t dos_data_table_valid(int32_t n);
const DosPicture* dos_data_picture(int32_t n);
int32_t dos_data_picture_index(const DosPicture* picture);
const uint8_t* dos_data_table(int32_t n, uint32_t* size);
const uint8_t* dos_data_table_copy(int32_t n, uint32_t element, uint32_t* length);
uint16_t dos_data_table_word(int32_t n, uint32_t row);
uint8_t dos_data_table_byte(int32_t n, uint32_t offset);
int32_t dos_data_relocated(uint32_t linear_address);

const DosFont* dos_data_font(int32_t n);
int32_t dos_data_font_count();
int16_t dos_data_char_width(int32_t font, int32_t character);
int32_t dos_data_font_height(int32_t font);
uint16_t dos_data_glyph_row(int32_t font, int32_t character, int32_t row);
uint32_t dos_data_text_lines(int32_t file);
const uint8_t* dos_data_text_line(int32_t file, uint32_t line, uint32_t* length);
int32_t dos_data_text_topic(int32_t file, const char* key, const uint8_t** text, uint32_t* size);
const DosKeyedText* dos_data_keyed_text(int32_t file);

void dos_data_count(int32_t counter);
void dos_data_count_add(int32_t counter, uint32_t amount);
uint32_t dos_data_counter(int32_t counter);
const char* dos_data_counter_name(int32_t counter);
// The key of issue n and its five counts; 0 and zeros outside the recorded ones.
uint16_t dos_data_issue(int32_t n, uint32_t counts[kDosIssueKinds]);
const char* dos_data_issue_name(int32_t kind);
int32_t dos_data_issue_count();
void dos_data_reset_counters();
void dos_data_set_count_hook(DosCountHook hook);
const char* dos_data_decode_error_text(int32_t code);

// What the census needs of one w16 window; the caller fills it from the core window readers.
struct DosWindowFacts {
  char class_name[64];
  uint16_t id;   // control identifier
  uint8_t shown;
};

inline uint16_t dos_unset_first_child(uint16_t) { return 0; }
inline uint16_t dos_unset_next_sibling(uint16_t) { return 0; }
inline int32_t dos_unset_window_info(uint16_t, DosWindowFacts*) { return 0; }

// The core window readers the census walks with; the caller passes them in.
struct DosCoreReaders {
  uint16_t (*first_child)(uint16_t window) = dos_unset_first_child;
  uint16_t (*next_sibling)(uint16_t window) = dos_unset_next_sibling;
  int32_t (*window_info)(uint16_t window, DosWindowFacts* out) = dos_unset_window_info;
};

inline constexpr int32_t kDosCensusFlags = 11;
// Fills the eleven flags from the window's children; 1 when the chain ended, 0 at a 65th child
// or a child the reader refuses.
int32_t dos_dialog_census(const DosCoreReaders& readers, uint16_t window, uint8_t flags[kDosCensusFlags]);
