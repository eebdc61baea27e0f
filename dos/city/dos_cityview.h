// The city view of one DOS engine instance: the picture of one city the game shows with
// ShowCityView, composed the DOS way from the game's own layout grid, the founding picture with
// its walking settlers, the three city animations drawn over the view, and the claims on the
// game's view window and the bitmaps behind its ports. The module takes no input: it follows the
// game's calls and ends its view when the game leaves ShowCityView (in mode -2 when the window
// goes). One DosCityViewModule per instance (DosEngine::cityview).
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/draw/dos_sheet.h"

struct CallEvent;
struct DosBitmapEntry;
struct DosEngine;
struct DosPicture;
struct DosPort;
struct DosScreen;
struct DosSurface;
struct WindowEvent;

inline constexpr int32_t kDosViewGrid = 228;  // 19 columns x 12 rows, column-major
inline constexpr int32_t kDosViewText = 160;
inline constexpr int32_t kDosViewSheets = 16;
inline constexpr int32_t kDosViewPorts = 8;
inline constexpr int32_t kDosViewClaims = 16;
inline constexpr int32_t kDosViewWonders = 22;

// The module's way to outside data; all three get their defaults on reset when read is empty.
struct DosCityViewReaders {
  uint32_t (*read)(uint32_t address, void* buffer, uint32_t count);
  const DosPicture* (*picture)(int32_t n);
  uint16_t (*table_word)(int32_t table, uint32_t row);
};

// The game's layout of the city as ShowCityView computed it, with what the drawing needs of it.
struct DosCityViewLayout {
  int8_t grid[kDosViewGrid];
  uint32_t improvements;
  int32_t owner, size;
  uint16_t specialist_codes;
  int16_t wonder_cities[kDosViewWonders];
  int32_t building_style, road_style, citizen_style;
  int32_t happy, unhappy, specialists;
};

struct DosCityViewState {
  // the founding picture
  uint8_t found_active, found_drawn, found_view;
  int16_t found_city;
  uint16_t found_steps;
  // the city view
  uint8_t view_active, view_in_call, view_composed, view_ready, over_city_screen;
  int16_t view_city, view_mode;
  uint32_t view_frame;
  DosCityViewLayout layout;
  // the animation
  uint8_t anim_kind;
  uint16_t anim_screen, anim_frame;
  int32_t anim_sheet;
  // the window and the bitmaps
  uint8_t expect_window;
  uint16_t window;
  uint32_t watched_port;
  uint32_t ports[kDosViewPorts];
  uint8_t port_count;
  uint16_t claimed[kDosViewClaims];
  uint8_t claimed_count;
  // the replica flags taken
  uint8_t saved25_taken, saved88_taken, saved109_taken, anim_running;
  uint8_t saved25, saved88, saved109, anim_saved;
  char title_text[kDosViewText], subtitle_text[kDosViewText], message_text[kDosViewText], found_text[kDosViewText];
  uint8_t message_present;
  uint8_t seq_mode;  // 0 nothing, 1 a view, 2 the founding's end then the view, 3 the PC-98 founding fade-in
  uint8_t fade_current[48], fade_error[48], fade_target[48];
  uint8_t fade_out, fade_count;
};

// A rectangle of a DOS picture; picture negative: none.
struct DosPicturePart {
  int32_t picture;
  int16_t x, y, width, height;
};

// A frame of a PC-98 sprite sheet at (x, y) of the 640 x 400 page.
struct DosSheetSprite {
  const char* sheet;
  uint16_t frame;
  int16_t x, y;
};

struct DosCityViewSheet {
  const char* name;
  DosSpriteSheet sheet;
  uint8_t valid;
};

struct DosCityViewSheetCache {
  DosCityViewSheet entries[kDosViewSheets];
  int32_t count;
};

// One decoded grid cell: kind 1 road, 2 house, 3 improvement piece, 4 wonder; VGA units.
struct DosCityViewCell {
  uint8_t kind;
  int16_t value, x, y;
  uint8_t invalid;
};

struct DosCityViewRect {
  int16_t x, y, width, height;
};

struct DosCityViewModule {
  DosCityViewReaders readers;
  DosCityViewState state;
  uint8_t marker;  // its address is the provider data of every claim
  DosStepObserver observer;
  void* observer_data;
  DosSequencePlayer player;
  DosFadeBuffer data;
  DosCityViewSheetCache sheets;
};

// ---- the module (dos_cityview_module.cpp); reset, message, call, frame and busy are in
// dos/dos_module_parts.h, showing, current and the bitmap test in dos/city/dos_city.h
void dos_cityview_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
void dos_cityview_start(DosEngine* engine, const CallEvent* event);
void dos_cityview_end(DosEngine* engine, uint64_t time);
void dos_cityview_present(DosEngine* engine, DosScreen* screen);
int32_t dos_cityview_step(DosSequencePlayer* player, int32_t reason);
// One report to the module's observer (kind 1, count 0).
void dos_cityview_report(DosEngine* engine, const char* name, DosPlaceMark mark, uint64_t time, int32_t value);
// Taking and giving back a screen's replica flag (saved once while taken).
void dos_cityview_take(DosEngine* engine, int32_t screen, uint8_t* saved, uint8_t* taken);
void dos_cityview_give_back(DosEngine* engine, int32_t screen, uint8_t saved, uint8_t* taken);
int32_t dos_cityview_active(const DosEngine* engine);

// ---- the claims (dos_cityview_module.cpp)
void dos_cityview_watch_port(DosEngine* engine, uint32_t port);
void dos_cityview_claim_bitmap(DosEngine* engine, uint16_t handle);
uint16_t dos_cityview_arg_word(DosEngine* engine, const CallEvent* event, uint32_t n);
uint32_t dos_cityview_arg_far(DosEngine* engine, const CallEvent* event, uint32_t n);
int32_t dos_cityview_call_is_own(const DosEngine* engine, const CallEvent* event);
void dos_cityview_clear_watch(DosEngine* engine);

// ---- the layout reader and the drawing helpers (dos_cityview_layout.cpp)
// The game's word at a far address (0 on a short read); *ok cleared on a failure when given.
uint16_t dos_cityview_word(DosEngine* engine, uint32_t address, int32_t* ok);
int32_t dos_cityview_read_layout(DosEngine* engine, DosCityViewLayout* layout, int32_t city);
int32_t dos_cityview_read_advances(DosEngine* engine, int32_t nation, uint16_t words[5]);
void dos_cityview_read_text(DosEngine* engine, uint32_t address, char* buffer, int32_t size);
void dos_cityview_wonder_rects(DosEngine* engine, DosCityViewRect rects[kDosViewWonders]);
int32_t dos_cityview_road_mask(const int8_t* grid, int32_t column, int32_t row, const int16_t* dx, const int16_t* dy);
int32_t dos_cityview_draw_picture(DosEngine* engine, DosSurface* surface, int32_t picture);
void dos_cityview_draw_improvement(DosEngine* engine, DosSurface* surface, int32_t piece, int32_t x, int32_t y,
                                   const DosCityViewLayout* layout);
// A picture byte as a surface of an EGA screen shows it (the pair by parity), else unchanged.
uint8_t dos_cityview_map_pixel(const DosPicture* picture, uint8_t value, int32_t parity, int32_t ega);

// ---- the composition (dos_cityview_compose.cpp)
void dos_cityview_compose(DosEngine* engine, int32_t reveal);
void dos_cityview_compose_pc98(DosEngine* engine, int32_t reveal);
int32_t dos_cityview_draw_part(DosEngine* engine, DosSurface* surface, int32_t x, int32_t y, const DosPicturePart& part);
int32_t dos_cityview_draw_sprite(DosEngine* engine, DosSurface* surface, const DosSheetSprite& sprite);
// Decodes grid cell (c, r); 0 for a cell that draws nothing, skip set for a revealed one.
int32_t dos_cityview_decode_cell(const DosCityViewLayout* layout, int32_t city, int32_t column, int32_t row,
                                 int32_t reveal, const DosCityViewRect* rects, const int16_t* dx, const int16_t* dy,
                                 DosCityViewCell* cell);
void dos_cityview_draw_cell(DosEngine* engine, DosSurface* surface, const DosCityViewCell& cell,
                            const DosCityViewLayout* layout, const DosCityViewRect* rects);
void dos_cityview_draw_cell_pc98(DosEngine* engine, DosSurface* surface, const DosCityViewCell& cell,
                                 const DosCityViewLayout* layout);
struct DosCitizenItem {
  uint8_t kind;
  int16_t x;
};
int32_t dos_cityview_citizen_layout(int32_t variant, int32_t size, int32_t happy, int32_t unhappy, int32_t specialists,
                                    uint16_t codes, int32_t start_x, int32_t width, DosCitizenItem* items,
                                    int32_t max_items);
void dos_cityview_citizens(DosEngine* engine, DosSurface* surface);
void dos_cityview_citizens_pc98(DosEngine* engine, DosSurface* surface);
void dos_cityview_text_box(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y);
// Splits a message into at most 8 lines (buffer changed in place); their number.
int32_t dos_cityview_split_lines(char* text, char* lines[8]);
void dos_cityview_sheets_clear(DosEngine* engine);

// ---- the animations, the founding picture and the PC-98 fade (dos_cityview_anim.cpp)
int32_t dos_cityview_anim_part(int32_t sheet, int32_t frame, DosPicturePart* part);
void dos_cityview_anim_start(DosEngine* engine, const CallEvent* event, int32_t kind, int32_t screen);
void dos_cityview_anim_frame(DosEngine* engine, int32_t n);
void dos_cityview_anim_end(DosEngine* engine, uint64_t time);
void dos_cityview_found_start(DosEngine* engine, const CallEvent* event);
void dos_cityview_found_draw(DosEngine* engine, uint64_t time);
void dos_cityview_found_draw_pc98(DosEngine* engine, uint64_t time);
void dos_cityview_settlers_frame(DosEngine* engine, int32_t x0);
void dos_cityview_found_end(DosEngine* engine, uint64_t time);
void dos_cityview_close(DosEngine* engine, uint64_t time, const char* name, DosPlaceMark mark, int32_t back_to_city);
void dos_cityview_fade_setup(DosEngine* engine, const uint8_t target[48], int32_t out);
void dos_cityview_hill_palette16(DosEngine* engine, uint8_t out[48]);
int32_t dos_cityview_fade_step(DosSequencePlayer* player, int32_t step, DosPlaceMark mark);
