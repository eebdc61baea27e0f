// The game's sound requests: every entry into its PlaySoundEffect that the game lets sound goes to
// the source in force, as the number the game asked for (before its own remapping), with the
// Atari ST and SNES slots given their mapping of it over the game's attribute words.
#include "game/game_globals.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "sound/out/snd_out.h"
#include "sound/snes/snd_snes.h"
#include "sound/st/snd_st.h"

int32_t snd_st_pending = -1;
int32_t snd_snes_pending = -1;

namespace {
constexpr uint8_t kPhaseEntry = 1;
constexpr uint16_t kSoundOptionBit = 0x10;
// The words at offsets 8 (A) and 6 (B) of the sixteen 10-byte entries of g_qorAttributes.
constexpr uint16_t kAttributeA = 8;
constexpr uint16_t kAttributeB = 6;
constexpr int32_t kAttributeEntries = static_cast<int32_t>(gg::g_qorAttributes.count);

// Both tables; false when any of the 32 reads failed.
bool read_attribute_tables(int16_t a[kAttributeEntries], int16_t b[kAttributeEntries]) {
  bool all = true;
  for (int32_t i = 0; i < kAttributeEntries; ++i) {
    int32_t ok_a = 0, ok_b = 0;
    const FarPtr entry = vm_far_add(gg::g_qorAttributes.base(), gg::g_qorAttributes.element_bytes * i);
    a[i] = static_cast<int16_t>(core_read16(vm_far_add(entry, kAttributeA), &ok_a));
    b[i] = static_cast<int16_t>(core_read16(vm_far_add(entry, kAttributeB), &ok_b));
    all = all && ok_a != 0 && ok_b != 0;
  }
  return all;
}
}  // namespace

int32_t snd_sound_request(const CallEvent& event) {
  if (event.hook != kHookPlaySoundEffect || event.phase != kPhaseEntry) return -1;
  const auto n = static_cast<int16_t>(core_call_arg16(event, 0));
  int32_t ok = 0;
  if (core_read16(gg::g_soundEnabled.base(), &ok) == 0 || ok == 0) return -1;
  if (static_cast<uint16_t>(n) > 1) {
    const uint16_t options = core_read16(gg::g_gameOptions.base(), &ok);
    if (ok == 0 || (options & kSoundOptionBit) == 0) return -1;
  }
  return n;
}

void startup_music_listener(void*, const CallEvent& event) {
  const int32_t n = snd_sound_request(event);
  if (n < 0) return;
  int16_t a[kAttributeEntries], b[kAttributeEntries];
  if (snd_st_ready() != 0) {
    snd_st_pending = read_attribute_tables(a, b) ? snd_st_map_id(n, event.return_address, a, b) : -1;
  } else {
    snd_st_pending = -1;
  }
  if (sound_routines.snd_snes_ready() != 0) {
    const bool read = read_attribute_tables(a, b);
    snd_snes_pending = snd_snes_map_id(n, read ? a : nullptr, read ? b : nullptr);
  } else {
    snd_snes_pending = -1;
  }
  host_music_play(n);
}
