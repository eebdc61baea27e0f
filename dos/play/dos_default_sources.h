// The default data sources of the leader and spaceship screens: the game's memory as read by the
// core, and the DOS data set's pictures and topics, answered at once (none, -1, nothing counted)
// while the DOS data set is not usable. They keep no state; those modules install them at their resets.
#pragma once
#include <cstdint>

struct DosPicture;

// The bytes copied from the game's memory at seg:off; 0 for n 0 or less.
uint32_t dos_leader_default_read(uint32_t address, void* buffer, int32_t n);
const DosPicture* dos_leader_default_picture(int32_t n);
// A DOS table and one row of it (size and length 0 with none).
const uint8_t* dos_default_table(int32_t n, uint32_t* size);
const uint8_t* dos_default_table_row(int32_t table, uint32_t row, uint32_t* length);
uint32_t dos_space_default_read(uint32_t address, void* buffer, int32_t n);
const DosPicture* dos_space_default_picture(int32_t n);
// The topic named key of keyed text file n, or -1; text and length are left alone while the DOS data set
// is not usable.
int32_t dos_space_default_topic(int32_t n, const char* key, const uint8_t** text, uint32_t* length);
