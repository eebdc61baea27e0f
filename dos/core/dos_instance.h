// The entries of one DOS engine instance: the "dos" presentation record's routines with the order in
// which each hands its event to the engine's modules, the watches that end the entries (the window
// watch that may hold the replica, the windows watch that counts the game's windows over it, the
// bitmap watch) and the pointer update.
#pragma once
#include <cstdint>

#include "present/pres_ops.h"

struct DosEngine;
struct CallEvent;
struct WindowEvent;

// The entries as the multiplexer hands them on to an instance (DosEngine::entries): the "dos" record's
// routines, each taking the instance. All instances share kDosEntries; a test may hand one of its own.
struct DosEntries {
  int32_t (*available)(DosEngine* engine, const char** reason);
  void (*reset)(DosEngine* engine);
  void (*message)(DosEngine* engine, const WindowEvent* event);
  void (*call)(DosEngine* engine, const CallEvent* event);
  void (*invalidate)(DosEngine* engine, const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage);
  void (*frame)(DosEngine* engine, uint64_t virtual_us);
  int32_t (*follows_core_frames)(DosEngine* engine);
  Surface* (*surface_with_damage)(DosEngine* engine, Rect* damage);
  Surface* (*surface)(DosEngine* engine);
  int32_t (*pointer_image)(DosEngine* engine, PointerImage* out, int32_t* changed);
  int32_t (*picture)(DosEngine* engine, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette);
  uint8_t (*screen_kind)(DosEngine* engine);
  int32_t (*birth_running)(DosEngine* engine);  // null: 0
  int32_t (*in_game)(DosEngine* engine);        // null: 0
};
extern const DosEntries kDosEntries;

int32_t dos_available(DosEngine* engine, const char** reason);
void dos_engine_reset(DosEngine* engine);
void dos_engine_message(DosEngine* engine, const WindowEvent* event);
void dos_engine_call(DosEngine* engine, const CallEvent* event);
void dos_engine_invalidate(DosEngine* engine, int32_t width, int32_t height, const Rect* rect);
void dos_engine_frame(DosEngine* engine, uint64_t virtual_us);
int32_t dos_engine_follows_core_frames(DosEngine* engine);
Surface* dos_engine_surface_with_damage(DosEngine* engine, Rect* damage);
Surface* dos_engine_surface(DosEngine* engine);
int32_t dos_engine_pointer_image(DosEngine* engine, PointerImage* out, int32_t* changed);
int32_t dos_engine_picture(DosEngine* engine, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette);
uint8_t dos_engine_screen_kind(DosEngine* engine);
int32_t dos_engine_birth_running(DosEngine* engine);
int32_t dos_engine_in_game(DosEngine* engine);

int32_t dos_frame_held(DosEngine* engine);
int32_t dos_is_shown_instance(DosEngine* engine);
int32_t dos_m68k_presentation_current();
int32_t dos_bs_running();
void dos_note_frames(int32_t changed);
int32_t dos_host_flag();
void dos_update_pointer(DosEngine* engine);
void dos_window_watch(DosEngine* engine);
void dos_watch_windows(DosEngine* engine);
void dos_watch_bitmaps(DosEngine* engine);
// 1 when the core window is one the engine knows (its own screens', the map's, the lost replica's).
int32_t dos_window_accounted(DosEngine* engine, uint16_t window);
int32_t dos_foreign_window_up(DosEngine* engine);
// The map-ready test of title state 9.
int32_t dos_map_ready(DosEngine* engine);
