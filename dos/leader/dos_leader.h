// STAND-IN(dos): the newspaper's, arrival and spaceship screens' and custom-world screens' answers
// the input routing asks, read from the instance's DosModuleAnswers until those screens land.
#pragma once
#include <cstdint>

struct DosEngine;
struct DosMenu;

int32_t dos_news_waiting(const DosEngine* engine);
// The newspaper replica's state; 3 and 4 while it runs.
int32_t dos_news_state(const DosEngine* engine);
struct DosBitmapEntry;
// 1 when the bitmap-cache entry is the leader screen's.
int32_t dos_is_leader_bitmap(const DosEngine* engine, const DosBitmapEntry* entry);
uint16_t dos_news_window(const DosEngine* engine);
// STAND-IN(dos): the newspaper's part of the provider "report" until the newspaper lands: it claims
// nothing (0), owns no bitmap, and counts nothing it absorbs.
struct DosBitmapClaim;
int32_t dos_news_provider(DosEngine* engine, uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height,
                          uint32_t variant, DosBitmapClaim* out, void** out_data);
int32_t dos_is_news_bitmap(DosEngine* engine, const DosBitmapEntry* entry);
void dos_news_count_absorbed(DosEngine* engine);
// The leader replica's core window while the replica shows, else 0.
uint16_t dos_leader_replica_window(const DosEngine* engine);
// 1 with the shown leader's font code while a leader screen shows (the record's leader_font), else 0.
int32_t dos_leader_current(const DosEngine* engine, int32_t* font);
// 1 with the leader screen's slot (36, 139) for the window the leader replica covers, else 0.
int32_t dos_leader_slot_pos(const DosEngine* engine, uint16_t window, int16_t* x, int16_t* y);
// The box drawn over the leader screen: noted with its menu's x, y, first item row and item count.
void dos_leader_note_box(DosEngine* engine, int32_t x, int32_t y, int32_t first_row, int32_t items,
                         int32_t row_height, int32_t font);
int32_t dos_arrive_showing(const DosEngine* engine);
int32_t dos_arrive_kind(const DosEngine* engine);
int32_t dos_arrive_waiting(const DosEngine* engine);
// The colour schemes of the PC-98 leader screen, the newspaper and the arrival screen while each
// shows, else 0.
int32_t dos_leader_palette_shift(const DosEngine* engine);
int32_t dos_news_palette_shift(const DosEngine* engine);
int32_t dos_arrive_palette_shift(const DosEngine* engine);
// The arrival screen's core window while it waits, else 0.
uint16_t dos_space_window(const DosEngine* engine);
int32_t dos_space_state(const DosEngine* engine);
uint16_t dos_space_current(const DosEngine* engine);
// 1 the opening transition, 2 a question, 3 the help screen.
int32_t dos_custom_state(const DosEngine* engine);
int32_t dos_custom_value(const DosEngine* engine);
// 0-3, -1 when closed.
int32_t dos_custom_row(const DosEngine* engine);
DosMenu* dos_custom_row_record(const DosEngine* engine);
const int8_t* dos_custom_row_text(const DosEngine* engine, int32_t* length);

// The custom-world screens' input operations, each noting its call in the instance's
// DosModuleAnswers: a key passed on; the move to the next question (1 when it moved past one).
void dos_custom_key(DosEngine* engine, int32_t key);
int32_t dos_custom_next(DosEngine* engine, uint64_t time);

struct DosTitleState;
struct WindowEvent;
// STAND-IN(dos): the custom-world replica's entries the title module calls, until it lands: it never
// starts (dos_custom_step notes its call), and its frame, end, message and abandon do nothing.
void dos_custom_step(DosEngine* engine, const DosTitleState* state, uint64_t time);
void dos_custom_frame(DosEngine* engine, uint64_t time);
void dos_custom_end(DosEngine* engine, const DosTitleState* state, uint64_t time, int32_t phase);
void dos_custom_message(DosEngine* engine, const WindowEvent* event);
void dos_custom_abandon(DosEngine* engine, uint64_t time);
