// The spaceship module of one DOS engine instance: the spaceship screen replica, which follows the
// game's spaceship window from OpenSpaceshipScreen to the window's end, keeps its palette and colour
// cycles, and answers the scene classification. One DosSpaceModule per instance (DosEngine::space).
#pragma once
#include <cstdint>

#include "dos/city/dos_palace.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"

struct CallEvent;
struct DosBitmapEntry;
struct DosEngine;
struct DosPicture;
struct WindowEvent;

// What the module reads of the game and of the DOS data set; set at the first reset, kept after.
struct DosSpaceSource {
  uint32_t (*read)(uint32_t address, void* buffer, int32_t count);
  const DosPicture* (*picture)(int32_t n);
  uint16_t (*table_word)(int32_t table, uint32_t row);
  uint8_t (*table_byte)(int32_t table, uint32_t offset);
  const uint8_t* (*table_copy)(int32_t table, uint32_t element, uint32_t* length);
  int32_t (*text_topic)(int32_t file, const char* key, const uint8_t** text, uint32_t* length);
};

inline constexpr int32_t kDosSpaceStars = 20;
inline constexpr int32_t kDosSpaceTiles = 4;

// The spaceship screen, cleared at every reset and end (saved_97 then -1).
struct DosSpaceState {
  uint8_t armed;
  uint8_t showing;
  uint16_t window;
  uint16_t port_bitmap;
  uint16_t launch_control;
  uint8_t saved_25;
  int8_t saved_97;
  uint16_t nation;
  int16_t mode;
  uint8_t view_only;
  uint8_t erase_once;
  uint8_t tile_watch;
  uint16_t tile_bitmaps[kDosSpaceTiles];
  uint8_t tile_count;
  int16_t frame_x, frame_y, frame_w, frame_h;
  uint8_t frame_pending;
  uint8_t star_drawn[kDosSpaceStars];
  int16_t star_x[kDosSpaceStars], star_y[kDosSpaceStars];
};

// The replica's own stars between two copies of the game's port, in DOS pixels.
struct DosSpaceStars {
  uint8_t x[kDosSpaceStars];  // additions wrap modulo 256
  uint8_t y[kDosSpaceStars];
  uint8_t visible[kDosSpaceStars];
  uint16_t frame;
};

// The arrival's scene: the text in chunks ended by "^", the pan and the planet (dos_arrive_scene.cpp).
inline constexpr int32_t kDosArriveText = 544;
struct DosArriveScene {
  char text[kDosArriveText];
  int16_t length;
  int16_t cursor;       // the "^" (then NUL) ending the current chunk, or length; -1 after a new text
  int16_t chunk_start;  // -1 after a new text
  int16_t pan;          // picture columns slid in, 0-320
  int16_t planet_frame;
  int16_t dot_counter;
  uint8_t background;
  uint8_t flip;         // 16 colours: the pan alternates pages 0 and 3
  int8_t page;
  const DosPicture* sprites;
  uint32_t steps_drawn;
};

// The spaceship's arrival, cleared whole at the reset and at every end (dos_arrive.cpp).
inline constexpr int32_t kDosArriveBitmaps = 8;
struct DosArriveState {
  uint8_t armed;
  uint8_t awaiting_dialog;
  uint8_t palace_open;
  uint8_t active;
  uint8_t own_arrival;
  uint8_t text_loaded;
  uint8_t rested;
  uint8_t shown;
  uint8_t waiting;
  uint8_t mark_on;
  uint8_t saved_active[3];  // core screens 25, 104 and 130
  uint8_t direct;           // the PC-98 palace draws on the front screen
  uint8_t collecting;
  uint8_t bitmap_count;
  uint16_t bitmaps[kDosArriveBitmaps];
  int16_t nation;
  uint16_t dialog_window;
  uint16_t palace_window;
  uint32_t pan_steps;
  uint64_t last_step_time;
  uint32_t polls;
  uint32_t chunks_shown;
  DosPalaceSections palace_sections;
  DosArriveScene scene;
};

struct DosSpaceModule {
  DosSpaceSource source;
  DosSpaceState state;
  DosStepObserver observer;
  void* observer_data;
  DosSequencePlayer screen_player;
  DosSequencePlayer star_player;
  DosSequencePlayer arrive_player;
  DosSpaceStars stars;
  int32_t star_wait;     // frames between two motion frames
  uint32_t star_random;
  DosArriveState arrive;
  DosScreen arrive_screen;  // the PC-98 arrival's 320 x 200 drawing screen
  uint8_t arrive_screen_allocated;
  DosPalette black;         // the arrival's fade target
  DosFadeBuffer context;  // shared by the module's players
  int32_t (*chained)(struct DosReplayDraw* request, struct DosBitmapEntry* entry, void* data);  // the replay's filter before
  void* chained_data;
  uint8_t tags[3];        // their addresses mark the window, the port and the arrival's bitmaps
};

inline constexpr int32_t kDosSpaceWindowTag = 0, kDosSpacePortTag = 1, kDosSpaceArriveTag = 2, kDosSpaceNoTag = -1;

// Reset, message, call, frame and busy are the engine's parts (dos/dos_module_parts.h).
void dos_space_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// The arrival's private PC-98 screen given back, as the engine goes.
void dos_space_free(DosEngine* engine);
void dos_space_open(DosEngine* engine, uint64_t time);
void dos_space_end(DosEngine* engine, uint64_t time);
int32_t dos_space_cycles_step(DosSequencePlayer* player, int32_t reason);
// The reported call's argument word n; 0 when it cannot be read.
uint16_t dos_call_arg_word(DosEngine* engine, const CallEvent* event, uint32_t n);
// The bitmap handle of the game's spaceship port; 0 when it cannot be read.
uint16_t dos_space_port_handle(DosEngine* engine);
void dos_space_stop_stars(DosEngine* engine, uint64_t time);
// A report of the module's own (not a player's) to its observer.
void dos_space_report(DosEngine* engine, const char* name, DosPlaceMark mark, uint64_t time, int32_t value);

// ---- the star field (dos_space_stars.cpp)
struct DosPort;
void dos_space_draw_stars(DosEngine* engine);
void dos_space_start_stars(DosEngine* engine, const CallEvent* event);
int32_t dos_space_stars_step(DosSequencePlayer* player, int32_t reason);
void dos_space_move_stars(DosEngine* engine, DosSpaceStars* stars, DosPort* port, uint32_t* random);
// DOS pixels: one surface pixel on a scale-2 port (read as 1 outside it).
void dos_space_port_plot(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t colour);
int32_t dos_space_port_pixel(const DosPort* port, int32_t x, int32_t y);
void dos_space_copy_pixel(DosEngine* engine, DosBitmapEntry* port_bitmap, DosBitmapEntry* window_bitmap, int32_t x,
                          int32_t y);

// ---- the provider "space" (dos_space_provider.cpp)
struct DosBitmapClaim;
struct DosBitmapEntry;
struct DrawRecord;
void dos_space_add_provider(DosEngine* engine);
// The tag an entry of the module carries, kDosSpaceNoTag for any other.
int32_t dos_space_bitmap_tag(DosEngine* engine, const DosBitmapEntry* entry);
int32_t dos_space_provider_make(DosEngine* engine, uint8_t kind, uint16_t id, int32_t host_width,
                                int32_t host_height, uint32_t variant, DosBitmapClaim* out, void** out_data);
int32_t dos_space_provider_draw(DosEngine* engine, DosBitmapEntry* entry, const DrawRecord* record);
int32_t dos_space_provider_copy(DosEngine* engine, DosBitmapEntry* target, DosBitmapEntry* source,
                                const DrawRecord* record);
struct DosReplayDraw;
void dos_space_add_filter(DosEngine* engine);
int32_t dos_space_replay_filter(DosEngine* engine, DosReplayDraw* request, DosBitmapEntry* entry);
// A replayed colour: 16-23 the nation's DOS colour (QOR_MAIN_COLOUR, on PC-98 its 4-bit one).
int32_t dos_space_colour(DosEngine* engine, int32_t colour);
// While showing, the bitmap's rectangle (DOS units) onto the front screen where the two differ.
void dos_space_show_rect(DosEngine* engine, DosBitmapEntry* entry, int32_t left, int32_t top, int32_t right,
                         int32_t bottom);

// ---- the part pieces (dos_space_parts.cpp)
// The DOS grid cell of a part the game places at (x, y) in its port.
void dos_space_grid(int32_t x, int32_t y, int32_t* column, int32_t* row);
void dos_space_draw_tile(DosEngine* engine, const CallEvent* event);
// 1 when part kind n was drawn with its top-left at (x, y).
int32_t dos_space_blit_part(DosEngine* engine, DosPort* port, int32_t n, int32_t x, int32_t y);
int32_t dos_space_blit_part98(DosEngine* engine, DosPort* port, int32_t n, int32_t x, int32_t y);
// SPACE_LAUNCH and its box into the port bitmap, on the launch control's creation.
void dos_space_launch_label(DosEngine* engine, uint64_t time);

// The scene classification's answers.
int32_t dos_space_showing(const DosEngine* engine);
uint16_t dos_space_screen_window(const DosEngine* engine);
uint16_t dos_space_launch_control(const DosEngine* engine);
int32_t dos_space_view_only(const DosEngine* engine);
int32_t dos_space_palette_shift(const DosEngine* engine);
