// What the engine core asks of the report, Qorlexicon and Hall of Fame screens of one DOS engine
// instance.
#pragma once
#include <cstdint>

struct DosEngine;

// Whole (dos_report.cpp): 1 while a report shows or is quiet; 1 while it shows; 1 while it shows
// awaiting the intelligence report's click; the report window's handle while it shows or is quiet.
int32_t dos_report_showing(const DosEngine* engine);
int32_t dos_report_normal(const DosEngine* engine);
int32_t dos_report_closing(const DosEngine* engine);
int32_t dos_report_kind(const DosEngine* engine);
// Whole (dos_lexo_replica.cpp): 0 nothing shows, 1 the index with its list dialog active, 2 an
// entry or the index waiting, 3 an entry page, 4 a page waiting for its turn; with the entry's
// dialog, else the section's list dialog.
int32_t dos_lexo_current(const DosEngine* engine, uint16_t* window);
// 1 with the section's list dialog and its list box while both are known.
int32_t dos_lexo_index_cursor(const DosEngine* engine, uint16_t* window, uint16_t* listbox);
struct DosBitmapEntry;
// 1 when the bitmap-cache entry is one the Qorlexicon claimed.
int32_t dos_is_lexo_bitmap(const DosEngine* engine, const DosBitmapEntry* entry);
// Whole (dos_fame.cpp): 1 while the Hall of Fame shows; the game's Hall of Fame dialog while it
// shows, else 0.
int32_t dos_fame_showing(const DosEngine* engine);
int32_t dos_fame_value(const DosEngine* engine);

struct DosDialogAnswer;

// Whole: a key (kind 0), a press (1) or another event (2) to the Qorlexicon, its answer written
// (type the action, value the list item, handle the window).
void dos_lexo_input(DosEngine* engine, int32_t kind, int32_t key, int32_t right, int32_t x, int32_t y, uint64_t time,
                    DosDialogAnswer* answer);

struct CallEvent;
struct WindowEvent;
// The Hall of Fame's entries the title module calls (dos_fame.cpp): the start with the entry to
// highlight (0xFFFF none) drawing the screen, the highlight of a probed ShowHallOfFame (its first
// argument), the end, the two names of "shows and waits for a key", the window tracking.
void dos_fame_start(DosEngine* engine, uint16_t entry, int32_t waits, uint64_t time);
int32_t dos_fame_read(DosEngine* engine, const CallEvent* event);
void dos_fame_end(DosEngine* engine, uint64_t time);
int32_t dos_fame_waiting_key(const DosEngine* engine);
int32_t dos_fame_waiting(const DosEngine* engine);
void dos_fame_message(DosEngine* engine, const WindowEvent* event);
