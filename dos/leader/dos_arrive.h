// The spaceship's arrival, a part of the spaceship module (dos_space_module.h): the game's
// ShowSpaceshipArrival followed from its dialog to its return, the PLANET1 pan with its text line,
// then SPACEST (the human player's ship) or the palace (another nation's), and the remaining text
// one chunk at a time. dos_arrive.cpp follows the game; dos_arrive_scene.cpp draws.
#pragma once
#include <cstdint>

#include "dos/leader/dos_space_module.h"

struct CallEvent;
struct DosEngine;
struct DosMessageTexts;
struct DosPicture;
struct DosPort;
struct DosScreen;
struct WindowEvent;

// ---- following the game (dos_arrive.cpp)
void dos_arrive_reset(DosEngine* engine);
void dos_arrive_on_entry(DosEngine* engine, const CallEvent* event);
void dos_arrive_on_exit(DosEngine* engine, const CallEvent* event);
// The windows and bitmaps of the arrival, while armed.
void dos_arrive_message(DosEngine* engine, const WindowEvent* event);
// The pan between the game's steps, each frame.
void dos_arrive_frame(DosEngine* engine, uint64_t time);
void dos_arrive_end(DosEngine* engine, uint64_t time);
void dos_arrive_rest(DosEngine* engine, uint64_t time);
void dos_arrive_poll(DosEngine* engine, uint64_t time);
void dos_arrive_wait(DosEngine* engine, uint64_t time);
void dos_arrive_load_text(DosEngine* engine);
int32_t dos_arrive_pan_target(const DosEngine* engine, uint64_t time);
void dos_arrive_pan_to(DosEngine* engine, int32_t x);
int32_t dos_arrive_step(DosSequencePlayer* player, int32_t reason);
void dos_arrive_present(DosEngine* engine);
DosScreen* dos_arrive_target(DosEngine* engine);
// The handle's place in the kept bitmaps, -1 when not kept or not armed.
int32_t dos_arrive_bitmap_index(const DosEngine* engine, uint16_t handle);
// The PC-98 private screen freed when it is held.
void dos_arrive_free_screen(DosEngine* engine);
// The answers: the replica shows; the window it covers (the palace's over the dialog) while it shows.
int32_t dos_arrive_active(const DosEngine* engine);
uint16_t dos_arrive_window(const DosEngine* engine);

// ---- the scene (dos_arrive_scene.cpp)
// 1 when the picture went into page 1.
int32_t dos_arrive_scene_setup(DosEngine* engine, DosArriveScene* scene, DosScreen* screen, const DosPicture* picture,
                               const DosPicture* sprites);
void dos_arrive_scene_set_text(DosArriveScene* scene, const char* text, int32_t length, const DosMessageTexts* texts);
// 0 when the pan is complete.
int32_t dos_arrive_scene_pan_step(DosEngine* engine, DosArriveScene* scene, DosScreen* screen);
void dos_arrive_scene_next_chunk(DosArriveScene* scene);
// 1 when a "^" ended the next chunk.
int32_t dos_arrive_scene_has_chunk(DosArriveScene* scene);
void dos_arrive_scene_drop_shown(DosArriveScene* scene);
void dos_arrive_scene_show_chunk(DosEngine* engine, DosArriveScene* scene, DosScreen* screen);
void dos_arrive_scene_mark(DosEngine* engine, DosScreen* screen, int32_t on);
void dos_arrive_scene_show_page0(DosArriveScene* scene, DosScreen* screen);
int32_t dos_screen_picture_to_page1(DosEngine* engine, DosScreen* screen, const DosPicture* picture);
void dos_arrive_scene_show_picture(DosEngine* engine, DosScreen* screen, const DosPicture* picture);
void dos_arrive_scene_copy_page(DosEngine* engine, DosScreen* screen);
void dos_arrive_scene_planet(DosEngine* engine, DosArriveScene* scene, DosPort* port, int32_t frame, int32_t x,
                             int32_t y);
void dos_arrive_scene_finish(DosEngine* engine, DosScreen* screen, const DosPicture* picture);
