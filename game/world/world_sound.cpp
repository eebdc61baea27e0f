// Code segments 1150 and 1148: sound effects. The stop (numbers 0 and 1, taken unsigned) comes
// before the player's sound option is looked at; -1 is not a stop.
#include "game/world/world_sound.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

// Plays a sound effect by turning its number into a wave file name and giving that to
// sndPlaySound. PlaySoundEffect checks the switches, handles stops, and adds 128 to get the code
// that GetSoundEffectFileName looks up; an empty name means silence, otherwise PlayWaveFileAsync
// starts the file.
constexpr uint16_t kCodeBase = 128;
constexpr uint16_t kSndAsync = 1;
// A file name and its NUL must fit in these 16 bytes.
constexpr uint16_t kNameBufferBytes = 16;

// The file name of each code that has one.
struct SoundName {
  uint16_t code;
  const GameGlobal* text;
};
// Codes missing here, such as 132 and 169, have no sound of their own.
constexpr SoundName kSoundNames[] = {
    {131, &gg::g_strOpeningWav},  {133, &gg::g_strThemeWav5},   {134, &gg::g_strThemeWav6},
    {135, &gg::g_strThemeWav7},   {136, &gg::g_strThemeWav8},   {137, &gg::g_strThemeWav9},
    {138, &gg::g_strThemeWav10},  {139, &gg::g_strThemeWav11},  {140, &gg::g_strThemeWav12},
    {141, &gg::g_strThemeWav13},  {142, &gg::g_strThemeWav14},  {143, &gg::g_strThemeWav15},
    {144, &gg::g_strThemeWav16},  {145, &gg::g_strThemeWav17},  {146, &gg::g_strThemeWav18},
    {162, &gg::g_strWinTuneWav},  {163, &gg::g_strLoseWav},     {165, &gg::g_strBeepWav},
    {166, &gg::g_strTheyDieWav},  {167, &gg::g_strWeDieWav},    {168, &gg::g_strLandWav},
    {170, &gg::g_strAirNukeWav},  {171, &gg::g_strCannonWav},
};

// The fold: the leader themes' second numbers onto their first, the two duplicates onto theirs.
uint16_t folded(uint16_t n) {
  // 19 becomes 5 and 32 becomes 18, which are codes 133 to 146 in the table.
  if (n >= 19 && n <= 32) return static_cast<uint16_t>(n - 14);
  if (n == 4) return 3;
  if (n == 41) return 40;
  return n;
}

}  // namespace

uint32_t PlaySoundEffect(uint32_t ret, uint16_t number, uint16_t) {
  return fr_framed(VM_FN(PlaySoundEffect), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(PlaySoundEffect);
    // With this off even a stop request does nothing.
    if (gg_read16(gg::g_soundEnabled) == 0) return;
    const int16_t drive = static_cast<int16_t>(gg_read16(gg::g_startupDrive));
    // The directory is changed only if the drive change succeeds, so that file names are looked up
    // from the start directory.
    if (drive > 0 && rt_call_caller_pops(rt16::_chdrive, from, static_cast<uint16_t>(drive)) == 0)
      rt_call_caller_pops(rt16::chdir, from, gg_addr(gg::g_startupDir));
    if (number <= 1) {
      // A null name makes sndPlaySound stop the current sound.
      rt_call_pascal(sndPlaySound_adapter, from, FarPtr{0}, uint16_t{0});
      return;
    }
    if ((gg_read16(gg::g_gameOptions) & kSoundOptionBit) == 0) return;
    // Without the remap number 19 becomes code 147, which has no file, and stays silent.
    const uint16_t n = gg_read16(gg::g_soundIdRemap) != 0 ? folded(number) : number;
    const FarPtr buffer = vm_stack_ptr(static_cast<uint16_t>(bp - kNameBufferBytes));
    rt_call_caller_pops(GetSoundEffectFileName, from, buffer, static_cast<uint16_t>(n + kCodeBase));
    if (vm_read8(buffer) != 0) rt_call_caller_pops(PlayWaveFileAsync, from, buffer);
  });
}

uint32_t GetSoundEffectFileName(uint32_t ret, FarPtr buffer, uint16_t code) {
  return fr_framed(VM_FN(GetSoundEffectFileName), ret, [&](uint16_t) {
    for (const SoundName& s : kSoundNames) {
      if (s.code != code) continue;
      rt16::rt_call_strcpy(VM_FROM(GetSoundEffectFileName), buffer, gg_addr(*s.text));
      return;
    }
    // Callers test the first byte to learn that no file exists.
    vm_write8(buffer, 0);
  });
}

uint32_t PlayWaveFileAsync(uint32_t ret, FarPtr name) {
  return fr_framed(VM_FN(PlayWaveFileAsync), ret, [&](uint16_t) {
    // Returns while the sound is still playing.
    rt_call_pascal(sndPlaySound_adapter, VM_FROM(PlayWaveFileAsync), name, kSndAsync);
  });
}

uint32_t DebugTraceFunction(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(DebugTraceFunction), ret, [](uint16_t) {});
}
