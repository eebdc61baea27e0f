// The world-creation story the title module's two Birth players play while the game makes its
// world: STORY.TXT line by line in the text strip at y 160, empty lines bringing the next of nine
// pictures, the blinking building text while the world is still being made, and the closing part
// that leaves the play screen's palette, cycles and dialog texture behind. The DOS variant serves
// the VGA and EGA instances, the PC-98 variant (dos_birth_pc98.cpp) the double-size one; their step
// kinds are what the other looks follow (ops slots 7 and 8).
#pragma once
#include <cstdint>

#include "dos/dos_birth_state.h"

struct DosEngine;
struct DosFadeBuffer;
struct DosScreen;
struct DosSequencePlayer;
struct DosTableDescriptor;

// The Birth data the title module owns and both players share.
struct DosBirthData {
  uint8_t world_ready;   // BeginWorldCreation has returned
  uint8_t map_backdrop;  // the title choice was 2: the prepare step loads MAP.PIC
};

// The step kinds the other looks follow.
enum : int32_t {
  kDosBirthNone = 0,
  kDosBirthPre = 1,
  kDosBirthFadeOut = 2,
  kDosBirthFadeIn = 3,
  kDosBirthPic = 4,
  kDosBirthText = 5,
  kDosBirthClear = 6,
  kDosBirthBuilding = 7,
  kDosBirthPostFade = 8,
  kDosBirthSetup = 9,
  kDosBirthAbandoned = 10,
};

// The step routine's own fields, kept in the player's step area in this order.
struct DosBirthArea {
  int32_t state;  // 0 not opened, 1 story, 2 story ended, 3-5 building stages
  int32_t next_picture;
  int32_t cycle_pos;
  int32_t cycle_count;
  int32_t elapsed;  // ticks at the last tick; in the building stage whole 60-frame periods
  int32_t lines_shown;
  int32_t next_line;    // -1 none
  int32_t due;
  int32_t text_source;  // a line, -1 none, -2 the shared target palette's bytes, -3 two 0xFF
  int32_t line_status;  // 0 before the first line, 1 a line taken, -1 none left
  int32_t mark;
  int32_t waiting;
  int32_t building_shown;
  int32_t picture;
  int32_t post;
  int32_t story_end_frame;  // -1 none
  int32_t setup_frame;      // -1 none
  int32_t kind;
  int32_t kind_value;
  uint32_t kind_frame;
  int32_t kind_length;
  int32_t picture_shown;
};

extern const DosTableDescriptor kDosBirthStateTable;     // four words: state, next picture, cycle pos, count
extern const DosTableDescriptor kDosBirthBuildingText;  // the building text

DosBirthArea dos_birth_area(const DosSequencePlayer* player);

// The DOS routine, or on a double-size screen the PC-98 one; a null data uses a zeroed pair.
void dos_birth_player_init(DosEngine* engine, DosSequencePlayer* player, DosScreen* screen, DosFadeBuffer* shared,
                           DosBirthData* data);
void dos_birth_start(DosSequencePlayer* player, uint64_t time);         // the whole story
void dos_birth_start_second(DosSequencePlayer* player, uint64_t time);  // the closing part only
int32_t dos_birth_is_player(const DosSequencePlayer* player);
int32_t dos_birth_finished(const DosSequencePlayer* player);
int32_t dos_birth_in_post(const DosSequencePlayer* player);
int32_t dos_birth_picture_phase(const DosSequencePlayer* player);
// Over a main and a second player (either may be null): the record and its kind.
int32_t dos_birth_state_of(const DosSequencePlayer* main, const DosSequencePlayer* second, DosBirthState* out);
void dos_birth_state_record(const DosBirthState& state, uint8_t out[kDosBirthStateBytes]);
const char* dos_birth_kind_name(int32_t kind);

int32_t dos_birth_step(DosSequencePlayer* player, int32_t reason);
