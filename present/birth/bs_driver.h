// The Birth driver and the Birth surface: when the game seeks its Birth movie to the start the
// driver builds the replica, paces it by the DOS engine's own Birth at every controller advance and
// composes the game's screen with the replica's movie window into the surface the windows
// presentation shows in its picture's place. Main thread only.
#pragma once
#include <cstdint>

#include "present/birth/bs_replica.h"
#include "present/pres_surface.h"
#include "w16/gdi/w16_region.h"

struct CallEvent;

enum BirthDriverState : int32_t { kBsOff = 0, kBsStart = 1, kBsOn = 2, kBsHold = 3, kBsDone = 4 };

struct BirthSurfaceState {
  Surface surface{};
  int32_t surface_made = 0;
  uint8_t* work = nullptr;  // 8-bit, grown, never shrunk
  uint64_t work_capacity = 0;
  int32_t shown = 0, shown_changed = 0;
  Rect pending{};
  // The last composition.
  uint8_t screen_palette[768] = {};
  int32_t frame = 0;
  uint8_t composed[768] = {};
  uint32_t draws = 0;
  int32_t origin_x = 0, origin_y = 0;
  W16Region region{};
};

struct BirthDriver {
  bool enabled = false;  // kept across bs_reset
  int32_t state = kBsOff;
  BirthReplicaSlot slot;
  int32_t positions[kBsPositions] = {};
  int32_t frame = 0;
  BirthSurfaceState surface;
  uint32_t starts = 0, offs = 0, shows = 0, advances = 0, fails = 0;
  char last_reason[160] = {};
};

// The one record, for the controller's queries and the tests.
const BirthDriver& bs_driver();

void bs_set_enabled(int32_t flag);
void bs_on_call(const CallEvent& event);
void bs_advance(uint64_t virtual_us);
int32_t bs_running();
// "bs enabled %d starts %u offs %u shows %u advances %u fails %u state %s f %ld" and the last
// reason when there is one.
const char* bs_diag_text();
// Frees the replica, the surface and the work buffer and clears the record but enabled.
void bs_reset();

// The Birth surface.
int32_t bs_compose();
void bs_note_damage(const Rect* damage);
int32_t bs_shown();
int32_t bs_take_shown_changed();
Surface* bs_surface();
Surface* bs_surface_with_damage(Rect* damage);
