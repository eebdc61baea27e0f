// The title, birth, setup and play screen's parts of the engine's entries (dos/dos_module_parts.h),
// each handing the event to its module.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/dos_module_parts.h"
#include "dos/dos_routines.h"
#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_custom.h"
#include "dos/play/dos_play_overlays.h"
#include "dos/play/dos_birth.h"
#include "dos/play/dos_title.h"
#include "dos/play/dos_title_module.h"
#include "dos/reports/dos_reports.h"

int32_t dos_title_busy(DosEngine* e) {
  const DosTitleModule& m = e->title;
  if (dos_seq_running(&m.intro_player) || dos_seq_running(&m.birth_player) || dos_seq_running(&m.birth_player2) ||
      dos_custom_busy(e) || dos_fame_waiting(e))
    return 1;
  return m.load_filled && m.record.state != 9 ? 1 : 0;
}

// A game loaded from the title menu opens its map window in the map palette of its own nation.
int32_t dos_title_phase(DosEngine* e) { return dos_title_last_choice(e) == 1 ? 1 : 0; }
// The game's intro dialog is being opened: the title screen holds its frame from then on, before the
// dialog is known, so the game's own dialog never shows over it.
int32_t dos_title_value(DosEngine* e) { return dos_title_intro_opening(e); }

void dos_title_count_press(DosEngine* e) {
  e->title.press_count += 1;
}

void dos_title_set_enabled(DosEngine* e, int32_t flag) {
  e->title.keys_enabled = flag ? 1 : 0;
}

int32_t dos_birth_state(DosEngine* e, uint8_t* out32) {
  DosBirthState state{};
  const int32_t kind = dos_birth_state_of(&e->title.birth_player, &e->title.birth_player2, &state);
  if (out32) dos_birth_state_record(state, out32);
  return kind;
}

const char* dos_birth_step_name(DosEngine*, int32_t kind) { return dos_birth_kind_name(kind); }
int32_t dos_birth_running(DosEngine* e) {
  return e->title.birth_active && dos_birth_picture_phase(&e->title.birth_player) && !dos_setup_active(e) ? 1 : 0;
}

// The setup pages' parts (dos/play/dos_setup.h).

// The play screen module's parts (dos/play/dos_play_overlays.h).
int32_t dos_aplay_panels_ready(DosEngine* e, int32_t bits) {
  return dos_aplay_module_panels_ready(e, static_cast<uint32_t>(bits));
}
