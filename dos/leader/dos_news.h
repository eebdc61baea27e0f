// The newspaper module of one DOS engine instance: the game's newspaper (ShowNewspaper), the
// cabinet of a new government (ShowNewspaper -2) and the science discovery page (the dialog
// CompleteResearch opens) redrawn from the DOS edition's pictures, tables and KING.TXT. It follows
// the game through probe events and reads of its memory and never changes it. One DosNewsModule
// per instance (DosEngine::news); the engine's entries are in dos/dos_module_parts.h, the answers
// the input routing asks in dos/leader/dos_leader.h.
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_palette.h"
#include "host/host_rect.h"

struct CallEvent;
struct WindowEvent;
struct DosBitmapClaim;
struct DosBitmapEntry;
struct DosEngine;
struct DosMenu;
struct DosPicture;
struct DosPiece;
struct DosPort;
struct DosScreen;

enum : uint8_t { kDosNewsOff = 0, kDosNewsPaper = 1, kDosNewsCabinet = 2, kDosNewsDiscovery = 3 };

inline constexpr int32_t kDosNewsBody = 1024;
inline constexpr int32_t kDosNewsLine = 128;

// The texts of a page, NUL-terminated and converted for the DOS fonts.
struct DosNewsPage {
  uint8_t cabinet;
  char body[kDosNewsBody];
  char title[kDosNewsLine];
  char corner[kDosNewsLine];
  char right_line[kDosNewsLine];
  char left_line[kDosNewsLine];
  char top_line[kDosNewsBody];
  char left_ornament[8];
  char right_ornament[8];
};

// Cleared whole at the reset and at every end.
struct DosNewsState {
  uint8_t state;         // kDosNewsOff ...
  uint8_t waiting;       // from a start until the game's dialog was seen
  uint8_t over_map;      // newspaper only: shown as overlays over the game's own screen
  uint8_t shown;
  uint8_t front_saved;   // page 0 of the front screen is restored at the end
  uint8_t variant2;      // the discovery's dialog is 147
  uint8_t dos_top_line;  // KING.TXT gave the top line; the game's is not captured
  uint8_t mark_count;
  uint16_t marks[3];
  uint8_t previous[3];
  uint16_t expected_dialog;
  uint16_t window;
  int16_t paper_argument;
  int32_t serial;
  uint8_t bitmap_set[65536 / 8];  // bitmaps the game made while the module was active
  char cabinet_title[kDosNewsLine];
  DosNewsPage page;
};

// The module's way to outside data; all six get their defaults on the first reset. The five data
// sources answer nothing while the DOS data set is not usable.
struct DosNewsSources {
  uint32_t (*read)(uint32_t address, void* buffer, int32_t n);
  const DosPicture* (*picture)(int32_t n);
  const uint8_t* (*table)(int32_t n, uint32_t* size);
  const uint8_t* (*row)(int32_t table, uint32_t row, uint32_t* length);
  int32_t (*topic)(int32_t file, const char* key, const uint8_t** text, uint32_t* length);
  const DosPiece* (*style)(DosEngine* engine, int32_t sheet, int32_t n);
};

struct DosNewsModule {
  DosNewsState state;
  int16_t research_nation;  // CompleteResearch's nation while it runs, else -1
  char raw_message[kDosNewsBody];
  DosSurface saved_front;   // the front page at its own size
  DosSurface page_surface, strip_surface, press_surface;  // the over-map overlays
  int32_t rect_count;
  Rect rects[2];
  DosSequencePlayer player;  // the discovery fade
  DosFadeBuffer fade_buffer;
  DosPalette fade_target;
  uint8_t fade_step;         // the fade was started
  int32_t box_scheme;        // the text box's PC-98 colour scheme, 0 the default
  char discovery_text[kDosNewsBody];
  DosStepObserver observer;
  void* observer_data;
  DosNewsSources sources;
  uint8_t token;  // its address is the provider data of every claim; never read
};

// The surfaces the module keeps across its screens, freed.
void dos_news_free(DosEngine* engine);
void dos_news_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// A report to the observer with the place mark of the state given.
void dos_news_report(DosEngine* engine, const char* name, int32_t state, uint64_t time, int32_t value);
// The game's word at seg:off + 2n, the offset wrapping within its segment; 0 when unreadable.
uint16_t dos_news_arg(const DosEngine* engine, const CallEvent* event, int32_t n);
void dos_news_end(DosEngine* engine, uint64_t time);
void dos_news_save_front(DosEngine* engine, uint64_t time);
void dos_news_mark(DosEngine* engine, uint16_t id);
const DosNewsState* dos_news_record(const DosEngine* engine);
int32_t dos_news_boxes(const DosEngine* engine, Rect* out, int32_t count);

// ---- the texts (dos_news_text.cpp)
// Converts a game text for the DOS fonts: CR LF and a lone CR or LF give one "\n"; stops at the NUL
// or before a piece that does not fit with the closing NUL. The bytes written, NUL not counted.
int32_t dos_news_convert(const char* text, int32_t length, char* out, int32_t size);
// A NUL-ended string of the game's memory, at most limit bytes; the bytes read.
int32_t dos_news_read_string(const DosEngine* engine, uint32_t address, char* out, int32_t limit);
void dos_news_capture_text(DosEngine* engine, const CallEvent* event, char* slot, int32_t size);
void dos_news_load_text(DosEngine* engine, const CallEvent* event);
int32_t dos_news_king_text(DosEngine* engine, const char* key, char* out, int32_t size);
int32_t dos_news_discovery_text(DosEngine* engine, int32_t nation, char* out, int32_t size);
// The pieces A to D are the game's texts the message is matched against; 1 with the name between
// C and D (and the variant: 1 when B followed the adjective) when the message has their shape.
int32_t dos_news_match_discovery(const char* message, int32_t length, const char* adjective, const char* const pieces[4],
                                 char* name, int32_t name_size, int32_t* variant);
// A row of a DOS table cut to limit characters; an empty text when it is missing.
void dos_news_table_row(DosEngine* engine, int32_t table, uint32_t row, char* out, int32_t limit);
// The discovery page's text: the DOS sentence, else the game's message wrapped in font 6.
void dos_news_discovery_page_text(DosEngine* engine, char* out, int32_t size);

// ---- the page and cabinet (dos_news_draw.cpp)
void dos_news_show(DosEngine* engine, const CallEvent* event);
void dos_news_build_overlays(DosEngine* engine);
void dos_news_place_overlays(DosEngine* engine, int32_t x, int32_t y);
// 1 with the over-map position when the module is shown over the map and the window can be placed.
int32_t dos_news_placement(DosEngine* engine, int32_t* x, int32_t* y);
void dos_news_remove_overlays(DosEngine* engine);
int32_t dos_news_draw_masthead(DosEngine* engine, DosPort* port, const DosNewsPage* page, const DosPiece* edge,
                               uint32_t* random);
void dos_news_draw_edge(DosEngine* engine, DosPort* port, const DosPiece* edge, uint32_t* random, int32_t row);
int32_t dos_news_draw_press(DosEngine* engine, DosPort* port, int32_t x, int32_t y);
int32_t dos_news_text_box(DosEngine* engine, DosScreen* screen, DosPort* port, const char* text, int32_t font, int32_t x,
                          int32_t y, int32_t force_pattern, DosMenu* menu_out);
void dos_news_draw_cabinet(DosEngine* engine, DosScreen* front, DosScreen* back, const char* title,
                           const char captions[4][40]);

// ---- the discovery page (dos_news_discovery.cpp)
struct DosNewsCell {
  int16_t picture;  // DOS file 52 + page
  int16_t sx, sy, w, h, dx, dy;
};
void dos_news_start(DosEngine* engine, const CallEvent* event);
int32_t dos_news_icon_cell(int32_t position, int32_t cx, int32_t cy, DosNewsCell* out);
int32_t dos_news_draw_discovery(DosEngine* engine, DosScreen* front, const DosPicture* picture, int32_t variant2,
                                const char* text, const DosPicture* cell_picture, const DosNewsCell* cell);
void dos_news_draw_cell(DosEngine* engine, DosPort* port, const DosPicture* picture, const DosNewsCell* cell);
void dos_news_copy_picture(DosEngine* engine, DosSurface* surface, const DosPicture* picture);
int32_t dos_news_fade_step(DosSequencePlayer* player, int32_t reason);
