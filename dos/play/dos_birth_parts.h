// What the Birth story's two variants share beyond the public operations: the PC-98 variant's
// step area, which begins with the DOS fields so that the queries read either, the reported kind,
// the current text and the building stage, which differ only in where they report and how the
// text is centred.
#pragma once
#include <cstdint>

#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "dos/play/dos_birth.h"

struct DosSequencePlayer;

inline constexpr int32_t kDosBirthStoryFile = 157;  // STORY.TXT in the DOS file list

// The PC-98 variant's fields after the shared ones.
struct DosBirthPc98Area {
  DosBirthArea base;
  uint32_t anim_tick;  // a 16-bit tick count
  int32_t anim_index;  // 0-19 in the picture's animation record
  int32_t anim_steps;  // since the last move
  int32_t anim_frame;  // -1 none
  int32_t draw_page;
  int16_t anim_words[22];
  int8_t anim_delays[20];  // -1 ends the list early
  int8_t anim_frames[20];
  uint8_t target_palette[kDosPc98Levels];
  uint8_t current_palette[kDosPc98Levels];
  uint8_t fade_work[kDosPc98Levels];
  int32_t fade_direction;  // 1 toward black
  int32_t fade_steps;
  DosSpriteSheet sprite_sheet;
  uint32_t random_state;
};

struct DosBirthBuildingPlaces {
  const char* state;
  const char* clear;
  const char* building;
};

void dos_birth_set_kind(const DosSequencePlayer* player, DosBirthArea* area, int32_t kind, int32_t value,
                        int32_t length);
// The current text, zero-ended, and its length.
uint32_t dos_birth_current_text(const DosSequencePlayer* player, const DosBirthArea& area, char out[256]);
// The building stages and the blinking building text; centred_box draws it across 320 half units
// at y 160 (the double-size screen) instead of centred on x 160.
void dos_birth_building_stage(DosSequencePlayer* player, DosBirthArea* area, const DosBirthBuildingPlaces& places,
                              int32_t centred_box);

int32_t dos_birth_step_pc98(DosSequencePlayer* player, int32_t reason);
