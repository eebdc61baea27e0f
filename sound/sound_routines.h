// What the lower layers call of sound/: the identity checks of the PC-98 sound driver and of the
// SNES cartridge image that start-up applies to the player's files, and the WAV player behind
// w16's sndPlaySound. Sound fills it once at start-up; until then every slot holds its least
// working body: the identity checks are already complete (size and pinned digest), the player
// plays nothing.
#pragma once
#include <cstdint>

#include "host/host_pinned.h"

// 1 when bytes are the PC-98 driver YSOUND.QRL (row 0 of the sound list).
inline int32_t sound_unset_pc98_identify(const uint8_t* bytes, uint32_t length) {
  // STAND-IN(sound): the sound driver's own identify replaces this; the answer stays the same
  const PinnedFile* rows = pinned_rows(PinnedList::sound, nullptr);
  return bytes != nullptr && rows != nullptr && pinned_match(&rows[0], bytes, length) == 0 ? 1 : 0;
}

// 1 when bytes are the SNES image (row 1), bare or behind a 512-byte copier header.
inline int32_t sound_unset_snes_identify(const uint8_t* bytes, uint32_t length) {
  // STAND-IN(sound): the SNES driver's own identify replaces this; the answer stays the same
  uint32_t count = 0;
  const PinnedFile* rows = pinned_rows(PinnedList::sound, &count);
  if (bytes == nullptr || rows == nullptr || count < 2) return 0;
  const uint32_t header = length == rows[1].size + 512 ? 512 : 0;
  return pinned_match(&rows[1], bytes + header, length - header) == 0 ? 1 : 0;
}

// Plays nothing: a run without the sound subsystem is silent.
inline void sound_unset_play_sound(const char*, int32_t) {
  // STAND-IN(sound): the WAV path of the sound subsystem plays the game's file or its replacement
}

// Only the game's own sounds (source 0) until the sound subsystem registers its sources.
inline int32_t sound_unset_source_availability(int32_t source) {
  // STAND-IN(sound): the sound output's availability bits of each source replace this
  return source == 0 ? 3 : source == 9 ? 1 : 0;
}
inline int32_t sound_unset_select_source(int32_t) { return 0; }

struct SoundRoutines {
  int32_t (*snd_pc98_identify)(const uint8_t* bytes, uint32_t length) = sound_unset_pc98_identify;
  int32_t (*snd_snes_identify)(const uint8_t* bytes, uint32_t length) = sound_unset_snes_identify;
  // The game's WAV file by its 8.3 name (one the host's game files hold), asynchronously when
  // async is 1; a null name stops the sound that plays.
  void (*host_play_sound)(const char* name, int32_t async) = sound_unset_play_sound;
  // The availability bits of an audio source 0-9 (bit 0 known, bit 1 usable; 9 is usable only
  // while an effect has a custom sound) and the switch to one: the source then in force.
  int32_t (*snd_source_availability)(int32_t source) = sound_unset_source_availability;
  int32_t (*snd_select_source)(int32_t source) = sound_unset_select_source;
};
inline SoundRoutines sound_routines;  // the table in force
