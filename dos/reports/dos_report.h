// The report screens of one DOS engine instance: the sixteen report kinds the game opens, the
// report window and port claimed as bitmaps of the provider "report", their drawing mirrored onto
// the front screen, and the advisors' picture band.
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_sheet.h"
#include "dos/reports/dos_conquest.h"
#include "dos/reports/dos_rating.h"
#include "dos/reports/dos_history_replay.h"

struct DosEngine;
struct DosPicture;
struct DosPort;
struct DosScreen;
struct CallEvent;

// One report kind: the core screen it replaces, the game function that opens it (probe index),
// the return-to-map fade it asks for, the DOS program place it reproduces and its background
// colour (-1: from the opening call).
struct DosReportKind {
  uint16_t screen;
  uint16_t hook;
  uint8_t fade;
  DosPlaceMark mark;
  int8_t colour;
};

inline constexpr int32_t kDosReportKinds = 16;
extern const DosReportKind kDosReportKindTable[kDosReportKinds];
// The PC-98 colours of the DOS colours 0-15.
extern const uint8_t kDosReportPc98Colours[16];

// The module's way to outside data; each empty one is filled with its default on reset.
struct DosReportReaders {
  uint32_t (*read)(uint32_t address, void* buffer, uint32_t count);
  int32_t (*font)(DosEngine* engine, uint32_t call_site);
  const DosPicture* (*picture)(int32_t n);
  uint16_t (*table_word)(int32_t table, uint32_t row);
  uint8_t (*table_byte)(int32_t table, uint32_t offset);
};

// Cleared whole at every end.
struct DosReportState {
  const DosReportKind* kind;
  uint8_t shown, open_pending, colour;
  uint16_t window, port_bitmap;
  uint32_t port_pointer;
  uint8_t saved_25;
  int8_t saved_97;  // -1: none saved
  uint8_t fade, awaiting_click, nested;
  uint16_t nest_window, nest_port_bitmap;
  uint32_t nest_port_pointer;
  uint8_t nest_colour;
  uint8_t label_pending, label_colour;
  uint8_t portrait;  // 1 the portrait is animated, 2 its tile was drawn
  uint8_t tile_drawn;
  uint16_t refused[4];
  uint8_t refused_count;
  uint8_t quiet;
  int16_t rating_rank, rating, rating_score;
  // The replay: the log's length, the decoded event and where the next one starts (-1: none).
  uint8_t replay_drawn, territory_drawn, deferred;
  int16_t log_length, position, cursor;
  DosReplayEvent event;
  // The title, the pen and the captured city name (the report texts).
  char title[160];
  uint8_t title_pending;
  int32_t title_font;
  uint8_t pen_pending, pen_colour, pen_continues;
  int16_t pen_x, pen_y;
  int32_t pen_font;
  uint16_t names_city;
  uint8_t names_pending;
  int16_t names_x, names_y;
  int32_t names_font;
  char names[160];
  // The status lines, the city rows and the historian's palace.
  char status[160];
  int16_t status_width;
  uint8_t status_pending;
  int16_t row_y, row_counter;
  uint8_t new_row;
  int16_t step, group, last_tile_x, last_x, citizens, unhappy;
  uint8_t palace_capture;
  int16_t palace_x0, palace_y0;
  int16_t palace[9];
};

inline constexpr int32_t kDosReportLogBytes = 4160, kDosConquestText = 96;

// The conqueror ending's state, cleared at its start and at every end of the report.
struct DosConquestState {
  uint8_t active;
  DosConquestTrophies trophies;
  DosConquestPictures pictures;
  int16_t leader, face_x, face_y;
  uint8_t text_ready, dissolve_ready;
  char leader_text[2][kDosConquestText];
  char final_text[2][kDosConquestText];
  uint8_t bitmaps[8192];  // one bit per bitmap handle the game makes during the ending
  // The PC-98 screen's: the nation shown, its picture and head sheet, and the 16-colour fade.
  int16_t nation;
  uint8_t slam_loaded, sheet_parsed;
  DosSpriteSheet sheet;
  uint8_t slam_palette[48];
  uint8_t fade_down, fade_count;
  uint8_t work[48], accumulators[48], target[48];
};

struct DosReportModule {
  DosReportReaders readers;
  DosReportState state;
  DosConquestState conquest;
  DosSequencePlayer player;  // the conqueror ending's steps over the front screen
  DosPalette black;          // the sixteen-colour fade's target
  // Beside the state: what the rating, replay, power graph and world map reports read.
  uint8_t log[kDosReportLogBytes];
  DosReplayMap replay_map;
  DosReplayCities replay_cities;
  DosRatingTexts rating_texts;
  DosPowerGraph graph;
  DosWorldMap world;
  DosStepObserver observer;
  void* observer_data;
  uint64_t last_time;
  int32_t copies;  // copies handled since reset
  // The provider data of the two claims.
  uint8_t window_marker, port_marker;
};

void dos_report_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// The row whose opening function the probe is, or null.
const DosReportKind* dos_report_kind_of(uint16_t hook);
// Shows the active kind on the opening call (the report frame's two routines).
void dos_report_open(DosEngine* engine, const CallEvent* event);
// Shows the active kind with its own colour (the rating, replay and conqueror kinds).
void dos_report_open_plain(DosEngine* engine);
void dos_report_end(DosEngine* engine, uint64_t time);
int32_t dos_report_awaiting_click(const DosEngine* engine);
// 1 when the human nation's era bit (its second known-advances word, bit 4) is set.
int32_t dos_report_player_flag(DosEngine* engine);
// The government's picture into the advisors' band (page 2 of the back screen at 160, 140); 1 drawn.
int32_t dos_report_load_government(DosEngine* engine);
// Advisor n's 40 x 60 cell of the band on page 2 of screen into port at (x, y).
void dos_report_draw_advisor(DosEngine* engine, DosScreen* screen, int32_t n, DosPort* port, int32_t x, int32_t y);
// 1 when the entry is the report window's or port's.
struct DosBitmapEntry;
int32_t dos_is_report_bitmap(DosEngine* engine, const DosBitmapEntry* entry);
struct DosReplayDraw;
// The screen replay's text provider: 1 the replay draws the (possibly changed) record, 0 the module
// drew it or dropped it.
int32_t dos_report_text_hook(DosReplayDraw* request, DosBitmapEntry* entry, void* data);
// The colour of nation n as the reports draw it (15 outside 0-7); an argument colour 16-23 names
// nation colour - 16, others pass as their low byte.
int32_t dos_report_nation_colour(DosEngine* engine, int32_t nation);
int32_t dos_report_argument_colour(DosEngine* engine, int32_t value);
// The pen's text drawn into the port entry from a text op; 1 drawn, 0 left to the cache.
struct DrawRecord;
int32_t dos_report_pen_text(DosEngine* engine, DosBitmapEntry* entry, const DrawRecord* record);
// The label box's and title's probes (entry and exit).
void dos_report_texts_call(DosEngine* engine, const CallEvent* event);
// The city rows', status lines', tiles' and palace's probes: 1 when the event is handled, with no
// common tail.
int32_t dos_report_rows_call(DosEngine* engine, const CallEvent* event);
// The game's memory through the module's reader: a word low byte first (0 on a short read), a
// byte, the call's argument word n, and a string (at most 159 characters, as ASCII) that a failed
// read ends early.
uint16_t dos_report_word(DosEngine* engine, uint32_t address);
uint8_t dos_report_byte(DosEngine* engine, uint32_t address);
uint16_t dos_report_arg(DosEngine* engine, const CallEvent* event, uint32_t n);
uint32_t dos_report_arg_far(DosEngine* engine, const CallEvent* event, uint32_t n);
void dos_report_string(DosEngine* engine, uint32_t address, char out[160]);
// The rating's, power graph's and replay's probes (the common tail's second handler).
void dos_report_history(DosEngine* engine, const CallEvent* event);
// The world map report into the report window (or page 0 of the front screen).
void dos_report_world(DosEngine* engine, uint64_t time);
// The conqueror ending: its probes (the common tail's last handler), its state cleared, its player
// set up, and the step routine the player runs.
void dos_report_conquest_call(DosEngine* engine, const CallEvent* event);
void dos_report_conquest_clear(DosEngine* engine);
void dos_report_conquest_init(DosEngine* engine);
int32_t dos_report_conquest_step(DosSequencePlayer* player, int32_t reason);
// The ending's bitmaps: created (1) sets, deleted (3) clears the handle's bit.
void dos_report_conquest_bitmap(DosEngine* engine, uint16_t handle, int32_t action);
int32_t dos_report_conquest_refuses(const DosEngine* engine, uint16_t handle);
// One step report to the module's observer (kind 1, count 0, the last event's time).
void dos_report_step(DosEngine* engine, const char* name, DosPlaceMark mark, int32_t value);
