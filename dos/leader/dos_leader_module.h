// The leader audience of one DOS engine instance: the court, the attendants and the leader's
// portrait drawn from the DOS edition's pictures in place of the game's leader screen, the
// attendants' and the face's animation while the audience goes on, and the claims on the
// leader dialog and the bitmap behind the game's leader port. The module follows the game through
// probe events and reads of its memory and never changes it. One DosLeaderState per instance
// (DosEngine::leader); the engine's entries are in dos/dos_module_parts.h, the answers the input
// routing asks in dos/leader/dos_leader.h.
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/draw/dos_sheet.h"

struct CallEvent;
struct DosBitmapClaim;
struct DosBitmapEntry;
struct DosEngine;
struct DosPicture;
struct DosScreen;
struct DosSurface;
struct WindowEvent;
struct DosPieceRect;

enum : uint8_t { kDosLeaderIdle = 0, kDosLeaderArmed = 1, kDosLeaderShowing = 2 };

struct DosLeaderCourt {
  int16_t nation, tribe, picture, style, rank;
};

// The module's way to outside data; all four get their defaults on the first reset.
struct DosLeaderReaders {
  uint32_t (*read)(uint32_t address, void* buffer, int32_t n);
  const DosPicture* (*picture)(int32_t n);
  uint16_t (*table_word)(int32_t table, uint32_t element);
  uint8_t (*table_byte)(int32_t table, uint32_t offset);
};

struct DosLeaderState {
  uint8_t phase, busy;
  uint8_t saved19, saved100;
  int8_t last_frame;
  uint16_t window, port_bitmap;
  DosLeaderCourt court;
  uint8_t token;  // its address is the provider data of every claim; never read
  DosStepObserver observer;
  void* observer_data;
  DosLeaderReaders readers;
  // the PC-98 drawing
  uint8_t pc98_loaded, pc98_slot, pc98_series;
  DosSpriteSheet court_sheet, leader_sheet, face_sheet;
};

// The five pictures of a court: government, background, background palette, leader, leader palette.
struct DosLeaderPictures {
  const DosPicture* govt;
  const DosPicture* back;
  const DosPicture* back_palette;
  const DosPicture* leader;
  const DosPicture* leader_palette;
};

void dos_leader_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
// The game's word at seg:off + delta (the offset wrapping within its segment) through the module's
// reader; 0 with *ok cleared on a short read.
uint16_t dos_leader_word(const DosEngine* engine, uint32_t address, uint32_t delta, int32_t* ok);

// ---- queries (the menu-bar and box module's)
int32_t dos_leader_showing(const DosEngine* engine);
uint16_t dos_leader_window(const DosEngine* engine);

// ---- the claims the palace screen's provider asks first
int32_t dos_leader_provider(DosEngine* engine, uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height,
                            uint32_t variant, DosBitmapClaim* out);
void* dos_leader_provider_data(DosEngine* engine);
// Counts nothing: the game's drawing into the leader's bitmaps is left to the cache.
void dos_leader_count_absorbed(DosEngine* engine);

// ---- the derived values of a court
int32_t dos_leader_attendants(int32_t rank);
int32_t dos_leader_variant(int32_t nation, int32_t slot);
// The attendant table row of a court style, -1 for none.
int32_t dos_leader_style_row(int32_t style);

// ---- the drawing (dos_leader_draw.cpp)
int32_t dos_leader_compose(DosEngine* engine, DosScreen* screen, const DosLeaderCourt* court);
int32_t dos_leader_load_pictures(DosEngine* engine, const DosLeaderCourt* court, DosLeaderPictures* out);
void dos_leader_animate(DosEngine* engine, const CallEvent* event);
void dos_leader_draw_frames(DosEngine* engine, DosScreen* screen, const DosLeaderCourt* court, int32_t upper,
                            int32_t lower, int32_t attendant, int8_t* last);
int32_t dos_leader_draw_backdrop(DosEngine* engine, DosSurface* surface, const DosPicture* picture);
void dos_leader_draw_piece(DosEngine* engine, DosSurface* surface, int32_t x, int32_t y, const DosPicture* picture,
                           const DosPieceRect* rect);
void dos_leader_end(DosEngine* engine, uint64_t time);

// ---- the PC-98 drawing (dos_leader_pc98.cpp)
// The PC-98 leader slot of a court (14 for tribe 10), -1 for none; the court series of a slot, -1.
int32_t dos_leader_pc98_slot(const DosLeaderCourt* court);
int32_t dos_leader_pc98_series(int32_t slot);
int32_t dos_leader_pc98_compose(DosEngine* engine, DosScreen* screen, const DosLeaderCourt* court);
void dos_leader_pc98_frames(DosEngine* engine, DosScreen* screen, const DosLeaderCourt* court, int32_t upper,
                            int32_t lower, int32_t attendant, int8_t* last);
