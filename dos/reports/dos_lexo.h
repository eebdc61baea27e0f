// The Qorlexicon module's data: the context gathered from the DOS tables and the game, the entry
// names and topics, the alphabetical index (built, drawn, hit and paged), an entry's place in the
// game's own list, and the fact lists of an entry page. Everything but the loader and the index
// drawing works on its arguments alone: the other looks call the same routines with contexts of
// their own (through dos_routines).
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"
#include "machine/vm_memory.h"

struct DosEngine;
struct DosScreen;

// The module's ways out: 1 the game's memory, 3 a DOS table, 4 a string of a DOS table. Reset
// fills them when the first is empty; tests put their own in first.
struct DosLexoReaders {
  uint32_t (*read_block)(FarPtr address, void* buffer, uint32_t length);  // bytes delivered
  const uint8_t* (*table)(int32_t n, uint32_t* size);
  const uint8_t* (*table_string)(int32_t n, uint32_t i, uint32_t* size);
};

// One instance's Qorlexicon state.
struct DosLexoModule {
  DosLexoReaders readers;
  DosLexoContext context;
};

// A caller's array of items with its capacity and the count in use.
struct DosLexoItemList {
  DosLexoItem* items;
  int32_t capacity;
  int32_t count;
};

inline constexpr int32_t kDosLexoItemCapacity = 56;  // the module's own list
inline constexpr int32_t kDosLexoMaxNames = 1024;

// ---- the module's own (instance state)
// Clears the context, fills the empty readers with the defaults and notes its part.
void dos_lexo_reset(DosEngine* engine);
// 1 when all five row tables were found. advance: the advance whose source is wanted, or -1.
int32_t dos_lexo_load_context(DosEngine* engine, DosLexoContext* context, int32_t advance);
// On port 0 of the screen, in the layout the index was built for.
void dos_lexo_draw_index(DosEngine* engine, DosScreen* screen, const DosLexoContext* context,
                         const DosLexoIndex* index);

// ---- the shared routines
const uint8_t* dos_lexo_name_field(const DosLexoContext* context, int32_t category, int32_t index, int32_t* length);
int32_t dos_lexo_entry_name(const DosLexoContext* context, int32_t category, int32_t index, char* buffer,
                            int32_t size);
int32_t dos_lexo_topic(int32_t kind, int32_t index, int32_t* category, int32_t* topic);
int32_t dos_name_compare(const char* a, const char* b);
void dos_lexo_build_index(const DosLexoContext* context, int32_t category, int32_t start, int32_t pc98,
                          DosLexoIndex* index);
void dos_lexo_build_index_vga(const DosLexoContext* context, int32_t category, int32_t start, DosLexoIndex* index);
// 0 nothing, 1 an entry (slot), 2 the more label's area, 3 exit.
int32_t dos_lexo_index_hit(const DosLexoIndex* index, int32_t right, int32_t x, int32_t y, int32_t* slot);
int32_t dos_lexo_next_page_start(const DosLexoIndex* index);
int32_t dos_lexo_find_entry(int32_t category, int32_t index, const int16_t* section_ids, const int16_t* section_ends,
                            int32_t count);
int32_t dos_lexo_heading_text(int32_t category, int32_t topic);
int32_t dos_lexo_icon_pos(int32_t improvement, int32_t* x, int32_t* y);

// The fact lists. dos_lexo_build_facts answers the items in use afterwards.
int32_t dos_lexo_build_facts(const DosLexoContext* context, int32_t category, int32_t topic, int32_t y, int32_t x,
                             int32_t colour, DosLexoItem* items, int32_t capacity);
void dos_lexo_advance_items(const DosLexoContext* context, int32_t advance, int16_t y, int16_t x, int32_t colour,
                            DosLexoItemList* list);
void dos_lexo_improvement_items(const DosLexoContext* context, int32_t improvement, int16_t y, DosLexoItemList* list);
void dos_lexo_unit_items(const DosLexoContext* context, int32_t unit, int16_t y, DosLexoItemList* list);
void dos_lexo_terrain_items(const DosLexoContext* context, int32_t terrain, int16_t y, DosLexoItemList* list);
// The position after the advance's name, appended while position + 1 < size; always terminated.
int32_t dos_lexo_append_advance(const DosLexoContext* context, char* line, int32_t position, int32_t size,
                                int32_t advance);
