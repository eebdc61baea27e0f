// The Qorlexicon module's data: the context gathered from the DOS tables and the game, the entry
// names and topics, the alphabetical index (built, drawn, hit and paged), an entry's place in the
// game's own list, and the fact lists of an entry page. Everything but the loader and the index
// drawing works on its arguments alone: the other looks call the same routines with contexts of
// their own (through dos_routines).
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_routines.h"
#include "machine/vm_memory.h"

struct DosEngine;
struct DosScreen;
struct DosPort;
struct DosPicture;
struct DosPiece;
struct DosBitmapEntry;
struct DosBitmapClaim;
struct CallEvent;
struct WindowEvent;

// The module's ways out, each empty one filled with its default on reset (tests put their own in
// first): 1 the game's memory (bytes delivered); 2 a DOS picture, 3 a DOS table, 4 a table's
// string, 5 a text topic (0 or more: found), all from the DOS data set while it is usable; 6 a style
// picture; 7 a list box's count and 8 its item text; 9 the active window; 10 a dialog's list box
// (control 103); 11 1 when the focus is the dialog's button 101; 12 the core screen's size.
struct DosLexoReaders {
  uint32_t (*read_block)(FarPtr address, void* buffer, uint32_t length);
  const DosPicture* (*picture)(int32_t n);
  const uint8_t* (*table)(int32_t n, uint32_t* size);
  const uint8_t* (*table_string)(int32_t n, uint32_t i, uint32_t* size);
  int32_t (*text_topic)(int32_t file, const char* key, const uint8_t** text, uint32_t* size);
  const DosPiece* (*style_picture)(DosEngine* engine, int32_t kind, int32_t n);
  int32_t (*listbox_count)(uint16_t listbox);
  int32_t (*listbox_text)(uint16_t listbox, int32_t item, char* buffer, int32_t size);
  uint16_t (*active_window)();
  uint16_t (*find_listbox)(uint16_t window);
  int32_t (*focus_is_button)(uint16_t window);
  int32_t (*screen_size)(int32_t* width, int32_t* height);
};

inline constexpr int32_t kDosLexoKeyBytes = 34;
inline constexpr int32_t kDosLexoTextBytes = 2048;
inline constexpr int32_t kDosLexoItemCapacity = 56;  // the module's own list
inline constexpr int32_t kDosLexoMaxNames = 1024;
inline constexpr int32_t kDosLexoSnapshotBytes = 256000;

// The entry page as its frame left it, read by the bodies.
struct DosLexoPage {
  int8_t category;
  int16_t topic;  // improvements 1-45
  uint8_t no_picture, wants_text, has_text;
  uint8_t background;
  int16_t heading_x;
  uint8_t pc98;
  uint8_t text_colour;
  int16_t text_top;
  char key[kDosLexoKeyBytes];  // the key prefix and the name in capitals
};

// A rectangle of a picture to show: file is a DOS file number (VGA and EGA) or the index of the
// PC-98 set's name (dos_lexo_cell_pc98).
struct DosLexoCell {
  int32_t file;
  const char* name;  // the PC-98 picture, none for DOS cells
  int32_t source_x, source_y, width, height, x, y;
};

// The replica's own state, cleared whole by reset.
struct DosLexoState {
  uint8_t section_active;
  int8_t category;
  uint8_t index_shown;
  int16_t index_start;
  uint8_t entry_active, entry_from_production, whole_screen, entry_page_drawn;
  uint8_t port_watch, page_shown, page_facts, turn_pending;
  uint8_t saved_79, saved_11, saved_99;
  uint8_t claimed_79, claimed_11_99;
  uint16_t list_window, entry_window, port_bitmap;
  uint8_t snapshot_taken;  // this entry's start saved the front screen
  DosLexoIndex index;
  DosLexoPage page;
};

// The two overlay items that put the page over the game's screen during a stand-alone entry.
struct DosLexoCovers {
  DosSurface copy;    // the front screen's page, layer 1
  DosSurface scaled;  // centred in the core screen's half size, layer 2
  uint8_t rgb[768];
  int32_t generation;
  uint8_t shown;
};

// One instance's Qorlexicon state.
struct DosLexoModule {
  DosLexoReaders readers;
  DosLexoContext context;
  DosLexoState state;
  char text[kDosLexoTextBytes];
  DosLexoItem items[kDosLexoItemCapacity];
  uint8_t snapshot[kDosLexoSnapshotBytes];
  DosPalette snapshot_palette;
  DosLexoCovers covers;
  DosStepObserver observer;
  void* observer_data;
  int32_t absorbed;
  uint8_t provider_tag;  // its address marks the bitmap-cache entries the module claims
};

// A caller's array of items with its capacity and the count in use.
struct DosLexoItemList {
  DosLexoItem* items;
  int32_t capacity;
  int32_t count;
};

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

// ---- the entry page (one design for the three looks: PC-98 on a double-size screen, VGA on a
// 256-colour one, else EGA)
// Clears and fills the page record and draws the frame, the picture, the heading and the name.
void dos_lexo_draw_frame(DosEngine* engine, DosScreen* screen, const DosLexoContext* context, int32_t category,
                         int32_t topic, int32_t no_picture, int32_t wants_text, const uint8_t* palette16,
                         uint32_t* random, DosLexoPage* page);
// 1 with the topic in the module's text buffer (cut to 2047 bytes); the buffer is emptied first.
int32_t dos_lexo_load_text(DosEngine* engine, int32_t category, const char* key);
// The description in the text buffer on port 0, from the page's text top.
void dos_lexo_draw_text(DosEngine* engine, DosScreen* screen, const DosLexoPage* page);
void dos_lexo_draw_facts(DosEngine* engine, DosScreen* screen, const DosLexoContext* context, const DosLexoPage* page);
// An item's colour on a PC-98 page of the category.
int32_t dos_lexo_pc98_colour(int32_t category, int32_t colour);
void dos_lexo_draw_item(DosEngine* engine, DosScreen* screen, DosPort* port, const DosLexoItem* item);
int32_t dos_lexo_cell(int32_t category, int32_t slot, DosLexoCell* cell);
int32_t dos_lexo_cell_pc98(int32_t category, int32_t slot, DosLexoCell* cell);
// The slot of the topic in the category's picture order (DOS tables 7, 8, 9), or -1.
int32_t dos_lexo_slot(DosEngine* engine, int32_t category, int32_t topic);
void dos_lexo_fit_cell(int32_t x, int32_t y, int32_t width, int32_t height, int32_t centre_x, int32_t centre_y,
                       int32_t right, int32_t bottom, DosLexoCell* cell);
void dos_lexo_copy_cell(DosEngine* engine, DosPort* port, const DosPicture* picture, int32_t source_x,
                        int32_t source_y, int32_t width, int32_t height, int32_t x, int32_t y, int32_t transparent);
void dos_lexo_draw_picture_pc98(DosEngine* engine, DosPort* port, const DosLexoContext* context, int32_t category,
                                int32_t topic);

// ---- the replica: the game's section browser, its entry pages and its stand-alone entries
void dos_lexo_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// The cover surfaces freed (an engine's end).
void dos_lexo_free(DosEngine* engine);
void dos_lexo_index(DosEngine* engine, uint64_t time);
void dos_lexo_section_end(DosEngine* engine, uint64_t time);
void dos_lexo_page(DosEngine* engine, const CallEvent* event);
void dos_lexo_turn(DosEngine* engine, uint64_t time);
void dos_lexo_end(DosEngine* engine, uint64_t time);
void dos_lexo_cover(DosEngine* engine);
int32_t dos_lexo_plain_screen(const DosScreen* screen);
// The item of the game's list box that shows the entry of an index slot, or -1.
int32_t dos_lexo_list_item(DosEngine* engine, int32_t slot);
// The answer to the input router: 0 nothing (swallowed), 1 choose the item of the list box in the
// window, 4 the window's one-step answer, 8 close the window, 9 pass the key on.
struct DosLexoAnswer {
  uint8_t action;
  int16_t item;
  uint16_t window;
};
// Type 0 a key (its low byte), 1 a press (right for the right button; x, y DOS pixels), 2 another event.
void dos_lexo_answer(DosEngine* engine, int32_t type, int32_t key, int32_t right, int32_t x, int32_t y, uint64_t time,
                     DosLexoAnswer* answer);
// The bitmap-cache claims the palace provider asks after the leader module's.
int32_t dos_lexo_provider(DosEngine* engine, uint8_t kind, uint16_t id, int32_t width, int32_t height,
                          uint32_t variant, DosBitmapClaim* out);
const void* dos_lexo_provider_data(const DosEngine* engine);
void dos_lexo_count_absorbed(DosEngine* engine);
