// The answers of the leader room's screens the input routing asks: the newspaper's, the leader
// screen's and the custom-world screen's (dos/leader/dos_custom.h); the spaceship screen and its
// arrival answer in dos_space_module.h and dos_arrive.h.
#pragma once
#include <cstdint>

#include "dos/leader/dos_custom.h"

struct DosEngine;
struct DosMenu;

// The newspaper module's answers (dos_news.cpp, whole): waiting while it covers a window of its
// own; its state (0 off, 1 newspaper, 2 cabinet, 3 discovery); the covered window while it runs.
int32_t dos_news_waiting(const DosEngine* engine);
int32_t dos_news_state(const DosEngine* engine);
struct DosBitmapEntry;
// 1 when the bitmap-cache entry is the leader screen's.
int32_t dos_is_leader_bitmap(const DosEngine* engine, const DosBitmapEntry* entry);
uint16_t dos_news_window(const DosEngine* engine);
// The newspaper's part of the provider "report" (dos_news.cpp, whole): the covered window claimed in
// host units, the bitmaps the game made while it runs refused (-1); its entries; nothing counted.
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
// The colour schemes of the PC-98 leader screen, the newspaper (always 0) and the spaceship screen
// (dos_space_palette_shift) while each shows, else 0.
int32_t dos_leader_palette_shift(const DosEngine* engine);
int32_t dos_news_palette_shift(const DosEngine* engine);
int32_t dos_arrive_palette_shift(const DosEngine* engine);
// The custom-world screen's answers to the input routing (dos_custom.cpp, whole): its state (0
// closed, 5 opened, 1 the intro, 2 a question, 3 the help page, 4 ended); the chosen value, always 0
// (the game's answer comes back as the highlight); the question, -1 when closed; the standing
// question's box; its choice numbers as the input context's item map.
int32_t dos_custom_state(const DosEngine* engine);
int32_t dos_custom_value(const DosEngine* engine);
int32_t dos_custom_row(const DosEngine* engine);
DosMenu* dos_custom_row_record(DosEngine* engine);
const int8_t* dos_custom_row_text(const DosEngine* engine, int32_t* length);

// STAND-IN(dos): a key passed on to the custom-world screen, noted in the DosModuleAnswers the tests install.
void dos_custom_key(DosEngine* engine, int32_t key);
