// The screen modules' parts of the engine's entries (reset, window event, game call, invalidation,
// frame, busy), and the services of the drawing room the entries ask: the bitmap cache, the
// pointer, BASE.PIC, the EGA style sheets and the extra colours (the palette cycles and the return
// fade are dos/draw/dos_cycle.h and dos_fade.h).
// The entries tell the instance's part listener (dos/core/dos_part_listener.h) each part they hand an
// event to.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "dos/dos_map_source.h"  // DosMapDrawHook
#include "host/host_rect.h"

struct CallEvent;
struct WindowEvent;
struct DosEngine;
struct DosPaletteCycles;
struct DosPalette;
struct DosPicture;
struct DosBinding;
struct Pc98Picture;
struct DosPickerCommand;

// ---- room dos/draw: the pointer, the pictures and colours of a style, all whole (the pointer
// dos/draw/dos_pointer.h, the sheets dos_style_sheets.h and dos_base_pieces.h, the bitmap cache
// dos_bitmaps.h)
// The pointer image as the pointer module hands it out.
struct DosPointerImage {
  uint8_t hidden;
  int16_t width, height, hot_x, hot_y;
  uint32_t* pixels;
  uint32_t generation;
};
void dos_pointer_reset(DosEngine* engine);
void dos_pointer_update(DosEngine* engine);
const DosPointerImage* dos_pointer_image(DosEngine* engine);  // none while no pointer is set
void dos_set_pointer_hidden(DosEngine* engine, int32_t flag);
void dos_set_pointer_shape(DosEngine* engine, uint16_t cursor);

// Whole (dos/draw/dos_ega.cpp): the 16 colours of entries 16-31, or none; the back screen's EGA palette rebuilt.
void dos_set_extra_colours(DosEngine* engine, const Pc98Picture* picture);
// Whole (dos/draw): 1 when the back screen is in 16-colour mode.
int32_t dos_sixteen_colours(DosEngine* engine);
// Whole (dos/draw/dos_lines.cpp): dos_put_span_into with a union of its own, marked at the end.
void dos_put_span(DosEngine* engine, struct DosPort* port, int32_t x, int32_t y, const uint8_t* pixels, int32_t count);

// ---- room dos/menus: the menu bar and boxes, the replica dialogs, the screen replay
void dos_preskin_reset(DosEngine* engine);
void dos_preskin_message(DosEngine* engine, const WindowEvent* event);
void dos_preskin_call(DosEngine* engine, const CallEvent* event);
void dos_preskin_set_client_anchor(DosEngine* engine, int32_t flag);
void dos_preskin_invalidate(DosEngine* engine);
int32_t dos_preskin_has_box(DosEngine* engine, uint16_t window);
// Ops slots 10 to 20, whole (dos/menus/dos_menus_parts.cpp): the two statistics lines, the boxes on the
// host frame, the bar, the held windows, the popup covers, the drop-downs, the boxes shown by layer.
int32_t dos_preskin_stats(DosEngine* engine, char* out, int32_t capacity);
int32_t dos_preskin_stats2(DosEngine* engine, char* out, int32_t capacity);
int32_t dos_preskin_boxes(DosEngine* engine, Rect* out, int32_t capacity);
int32_t dos_preskin_boxes_flags(DosEngine* engine, Rect* out, uint8_t* flags, int32_t capacity);
struct W16Rect;
const W16Rect* dos_preskin_bar(DosEngine* engine);
int32_t dos_preskin_bar_pixel(DosEngine* engine, int32_t x, int32_t y, uint32_t* colour);
int32_t dos_preskin_held_windows(DosEngine* engine, uint16_t* out, int32_t capacity);
int32_t dos_preskin_box_for(DosEngine* engine, int32_t level);
int32_t dos_preskin_dropdowns(DosEngine* engine, Rect* out, int32_t capacity);
int32_t dos_preskin_box_count(DosEngine* engine);
int32_t dos_preskin_box_rects(DosEngine* engine, int32_t layer, Rect* out, int32_t capacity);
// The replica dialogs' parts and slot 52 are whole (dos/menus/dos_rdlg.h).
void dos_rdlg_reset(DosEngine* engine);
void dos_rdlg_message(DosEngine* engine, const WindowEvent* event);
void dos_rdlg_call(DosEngine* engine, const CallEvent* event);
void dos_rdlg_invalidate(DosEngine* engine);
void dos_rdlg_frame(DosEngine* engine, uint64_t time);
void dos_rdlg_set_draw_hook(DosEngine* engine, DosMapDrawHook hook);
// The screen replay's parts are whole (dos/menus/dos_screen_replay.h).
int32_t dos_replay_reset(DosEngine* engine);
void dos_replay_call(DosEngine* engine, const CallEvent* event);

// ---- room dos/play: title, intro and birth, setup pages, saved-game picker, play screen
void dos_title_reset(DosEngine* engine);  // also resets the press records of the input routing
void dos_title_message(DosEngine* engine, const WindowEvent* event);
void dos_title_call(DosEngine* engine, const CallEvent* event);
void dos_title_frame(DosEngine* engine, uint64_t time);
int32_t dos_title_busy(DosEngine* engine);
int32_t dos_title_phase(DosEngine* engine);
int32_t dos_title_value(DosEngine* engine);
void dos_title_count_press(DosEngine* engine);
void dos_title_set_enabled(DosEngine* engine, int32_t flag);
// The 32-byte state of the running birth sequence (zeros: none runs) and a step kind's name.
int32_t dos_birth_state(DosEngine* engine, uint8_t* out32);
const char* dos_birth_step_name(DosEngine* engine, int32_t kind);
int32_t dos_birth_running(DosEngine* engine);
void dos_setup_reset(DosEngine* engine);
void dos_setup_message(DosEngine* engine, const WindowEvent* event);
void dos_saves_reset(DosEngine* engine);
void dos_saves_call(DosEngine* engine, const CallEvent* event);
void dos_saves_close(DosEngine* engine);
int32_t dos_saves_input(DosEngine* engine, const DosPickerCommand* command, char* result13);
int32_t dos_saves_showing(DosEngine* engine);
int32_t dos_saves_open(DosEngine* engine);
int32_t dos_saves_mode(DosEngine* engine);
void dos_aplay_reset(DosEngine* engine);
void dos_aplay_message(DosEngine* engine, const WindowEvent* event);
void dos_aplay_call(DosEngine* engine, const CallEvent* event);
void dos_aplay_invalidate(DosEngine* engine);
void dos_aplay_frame(DosEngine* engine, uint64_t time);
void dos_aplay_set_zoom(DosEngine* engine, int32_t on, int32_t left, int32_t top, int32_t right, int32_t bottom);
void dos_aplay_map_palette(DosEngine* engine);
int32_t dos_aplay_panels_ready(DosEngine* engine, int32_t bits);

// ---- room dos/city: the city screen (whole: dos/city/dos_city_screen.h), city view and palace
void dos_city_reset(DosEngine* engine);
void dos_city_message(DosEngine* engine, const WindowEvent* event);
void dos_city_call(DosEngine* engine, const CallEvent* event);
void dos_city_frame(DosEngine* engine, uint64_t time);
void dos_city_watch(DosEngine* engine, uint64_t time);
int32_t dos_city_busy(DosEngine* engine);
struct DosMapSource;
void dos_city_set_map_source(DosEngine* engine, const DosMapSource* source);
void dos_cityview_reset(DosEngine* engine);
void dos_cityview_message(DosEngine* engine, const WindowEvent* event);
void dos_cityview_call(DosEngine* engine, const CallEvent* event);
void dos_cityview_frame(DosEngine* engine, uint64_t time);
int32_t dos_cityview_busy(DosEngine* engine);
void dos_palace_reset(DosEngine* engine);
void dos_palace_message(DosEngine* engine, const WindowEvent* event);
void dos_palace_call(DosEngine* engine, const CallEvent* event);
void dos_palace_frame(DosEngine* engine, uint64_t time);
int32_t dos_palace_busy(DosEngine* engine);

// ---- room dos/reports: reports and the Qorlexicon
void dos_report_reset(DosEngine* engine);
void dos_report_message(DosEngine* engine, const WindowEvent* event);
void dos_report_call(DosEngine* engine, const CallEvent* event);
void dos_report_frame(DosEngine* engine, uint64_t time);
int32_t dos_report_busy(DosEngine* engine);
// Whole (dos/reports/dos_lexo.h): clears the context and fills the empty readers.
void dos_lexo_reset(DosEngine* engine);
void dos_lexo_message(DosEngine* engine, const WindowEvent* event);
void dos_lexo_call(DosEngine* engine, const CallEvent* event);
int32_t dos_lexo_busy(DosEngine* engine);

// ---- room dos/leader: leaders, newspaper, spaceship
void dos_leader_reset(DosEngine* engine);
void dos_leader_message(DosEngine* engine, const WindowEvent* event);
void dos_leader_call(DosEngine* engine, const CallEvent* event);
int32_t dos_leader_busy(DosEngine* engine);
void dos_news_reset(DosEngine* engine);
void dos_news_message(DosEngine* engine, const WindowEvent* event);
void dos_news_call(DosEngine* engine, const CallEvent* event);
void dos_news_invalidate(DosEngine* engine);
void dos_news_frame(DosEngine* engine, uint64_t time);
int32_t dos_news_busy(DosEngine* engine);
void dos_space_reset(DosEngine* engine);
void dos_space_message(DosEngine* engine, const WindowEvent* event);
void dos_space_call(DosEngine* engine, const CallEvent* event);
void dos_space_frame(DosEngine* engine, uint64_t time);
int32_t dos_space_busy(DosEngine* engine);

// ---- the screens' picture rectangles the element hooks cut (x, y, width, height in the picture)
struct DosPieceRect {
  int32_t x, y, w, h;
};
// room dos/city: a piece of the palace (part 0-4, variant bits 0 right half, 1 lower half, wide).
int32_t dos_palace_piece_rect(int32_t part, int32_t variant, int32_t wide, DosPieceRect* out);
// room dos/leader: the attendants, faces, government pictures and portrait of the leader screens,
// and the spaceship's parts read from the data set's SPACE_PARTS table.
int32_t dos_leader_attendant_rect(int32_t row, int32_t column, DosPieceRect* out);
int32_t dos_leader_picture_index(uint32_t i);
int32_t dos_leader_face_rect(uint32_t i, int32_t lower, DosPieceRect* out);
int32_t dos_leader_govt_pictures(uint32_t n, int32_t* picture, int32_t* second, int32_t* third);
int32_t dos_leader_picture_ids(uint32_t n, int32_t* first, int32_t* second);
// A leader's face inside the portrait from its two rows of the face tables: (a - b - 90, c - d - 64).
void dos_leader_face_offset(int32_t a, int32_t b, int32_t c, int32_t d, int16_t* x, int16_t* y);
void dos_leader_portrait_rect(DosPieceRect* out);
int32_t dos_space_part_rect(uint32_t kind, DosPieceRect* out);
